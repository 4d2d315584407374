/*
 * Pins down how integer values of 16, 32 and 64 bits stay within a range while they are set from
 * text, layout attributes, steps and positions from 0 to 1. A typical case builds a value from an
 * initial number and a range, changes it in one way and reads it back. Setters such as Step and
 * SetPosition return whether the value really changed, so that result is checked too. The limits
 * of each width serve as inputs where a plain sum or difference would overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/values/ValueTestUtil.h"
#include "values/ZIntegerValue.h"

namespace {

using valuetest::Element;
using valuetest::Text;
using valuetest::Utf8;

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// The expected steps agree with range / 4000 rounded down, at least 1, and a big step of ten
// steps: 100000 / 4000 = 25 and 4294967295 / 4000 = 1073741. A range of 32 is still discrete, 33
// is not. An initial 50 in 0..10 is clamped to 10, while the default keeps 50.
TEST(ZIntegerValue, DerivesStepsAndDiscreteFromTheRange) {
    struct Case {
        int32_t min, max, initial;
        int32_t value, step, bigStep;
        bool discrete;
    } cases[] = {
        {0, 127, 0, 0, 1, 10, false},
        {0, 100000, 0, 0, 25, 250, false},
        {0, 32, 0, 0, 1, 10, true},
        {0, 33, 0, 0, 1, 10, false},
        {0, 10, 50, 10, 1, 10, true},
        {-5, 5, -9, -5, 1, 10, true},
        // The whole int32 range: max - min does not fit int32.
        {kMin32, kMax32, 0, 0, 1073741, 10737410, false},
    };
    for (const Case& c : cases) {
        ZIntegerValue v(ZValueRef<int32_t>(c.initial), c.min, c.max);
        EXPECT_EQ(v.Get(), c.value) << c.min << ".." << c.max;
        EXPECT_EQ(v.defaultValue, c.initial);
        EXPECT_EQ(v.step, c.step) << c.min << ".." << c.max;
        EXPECT_EQ(v.bigStep, c.bigStep);
        EXPECT_EQ(v.discrete, c.discrete);
    }
    // This range has 2^32 items, more than int32_t holds, so the count stops at its maximum.
    ZIntegerValue whole(ZValueRef<int32_t>(0), kMin32, kMax32);
    EXPECT_EQ(whole.GetItemCount(), kMax32);
}

// Expected state after LoadXML has run on a value built as 0 in 0..1. A bound that the text leaves
// out keeps that start, and a value given without a default becomes the default as well.
struct LoadCase {
    const char* xml;
    int32_t value, defaultValue, min, max, step, bigStep;
    bool discrete;
};

TEST(ZIntegerValue, LoadsLayoutAttributesInOrder) {
    const LoadCase cases[] = {
        {"<value type=\"int\" max=\"127\"/>", 0, 0, 0, 127, 1, 10, false},
        {"<value max=\"20\" default=\"5\" value=\"7\"/>", 7, 5, 0, 20, 1, 10, true},
        {"<value max=\"20\" value=\"7\"/>", 7, 7, 0, 20, 1, 10, true},
        // "inc" and "maxinc" are read, then the range rule sets both steps.
        {"<value max=\"100000\" inc=\"5\" maxinc=\"50\"/>", 0, 0, 0, 100000, 25, 250, false},
        // Only min given: above max, the value is clamped to max, then to min.
        {"<value min=\"10\"/>", 10, 0, 10, 1, 1, 10, true},
        // Attribute texts read as decimal integers.
        {"<value max=\"9.5\" value=\"2.5\"/>", 2, 2, 0, 9, 1, 10, true},
        // Numbers beyond the width land on its limits.
        {"<value min=\"-99999999999\" max=\"99999999999999999999999\"/>", 0, 0, kMin32, kMax32, 1073741,
         10737410, false},
    };
    for (const LoadCase& c : cases) {
        ZIntegerValue v(ZValueRef<int32_t>(0), 0, 1);
        v.LoadXML(*Element(c.xml));
        EXPECT_EQ(v.Get(), c.value) << c.xml;
        EXPECT_EQ(v.defaultValue, c.defaultValue) << c.xml;
        EXPECT_EQ(v.min, c.min) << c.xml;
        EXPECT_EQ(v.max, c.max) << c.xml;
        EXPECT_EQ(v.step, c.step) << c.xml;
        EXPECT_EQ(v.bigStep, c.bigStep) << c.xml;
        EXPECT_EQ(v.discrete, c.discrete) << c.xml;
    }
}

TEST(ZIntegerValue, WidthsLoadAndSaturateTheirOwnRange) {
    ZInt16Value narrow(ZValueRef<int16_t>(0), 0, 1);
    narrow.LoadXML(*Element("<value type=\"int16\" min=\"-40000\" max=\"100000\" value=\"70000\"/>"));
    EXPECT_EQ(narrow.min, -32768);
    EXPECT_EQ(narrow.max, 32767);
    EXPECT_EQ(narrow.Get(), 32767);
    narrow.FromStoredText(ZString("-40000"));
    EXPECT_EQ(narrow.Get(), -32768);

    // 1234567890123 needs more than 32 bits, so it would come back changed if loading or storing
    // went through int32_t.
    ZInt64Value wide(ZValueRef<int64_t>(0), 0, 1);
    wide.LoadXML(*Element("<value min=\"-9223372036854775808\" max=\"99999999999999999999\" "
                          "value=\"1234567890123\"/>"));
    EXPECT_EQ(wide.min, kMin64);
    EXPECT_EQ(wide.max, kMax64);
    EXPECT_EQ(wide.Get(), 1234567890123);
    EXPECT_EQ(Utf8(wide.ToStoredText()), "1234567890123");
    EXPECT_EQ(wide.GetItemCount(), kMax32);
}

// An empty format reads leading decimal digits and takes text without digits as 0, while a format
// with a placeholder rejects text that has no number in its place. {0x} shows and reads
// hexadecimal, so 1f gives 31. With a second placeholder nothing is read, and 1-2 leaves 5.
TEST(ZIntegerValue, FormatsAndReadsText) {
    struct Case {
        const char* format;
        int32_t value;
        const char* shown;
        const char* typed;
        bool accepted;
        int32_t after;
    } cases[] = {
        {"", -5, "-5", "12", true, 12},
        {"", 3, "3", "-12abc", true, -12},
        {"", 3, "3", "abc", true, 0},
        {"{0x}", 255, "FF", "1f", true, 31},
        {"{0} Hz", 5, "5 Hz", "8 Hz", true, 8},
        {"{0} Hz", 5, "5 Hz", "Hz", false, 5},
        {"{0:03} st", 7, "007 st", "x st", false, 7},
        {"{0}-{1}", 5, "5-", "1-2", false, 5},
        // An unclosed placeholder neither formats nor parses.
        {"{0", 5, "5", "6", false, 5},
    };
    for (const Case& c : cases) {
        ZIntegerValue v(ZValueRef<int32_t>(c.value), -1000, 1000);
        v.format = ZString::FromUTF8(c.format);
        EXPECT_EQ(Utf8(v.GetText()), c.shown) << c.format;
        EXPECT_EQ(v.SetFromText(Text(c.typed)), c.accepted && c.after != c.value)
            << c.format << " " << c.typed;
        EXPECT_EQ(v.Get(), c.after) << c.format << " " << c.typed;
        // The position comes from the typed text: 12 in -1000..1000 gives 1012 / 2000 = 0.506, and
        // rejected text gives 0.
        const double position = v.TextToNormalized(Text(c.typed));
        EXPECT_DOUBLE_EQ(position, c.accepted ? (c.after + 1000) / 2000.0 : 0.0) << c.typed;
    }
    ZIntegerValue v(ZValueRef<int32_t>(0), 0, 10);
    EXPECT_EQ(v.TextToNormalized(ZString("50")), 1.0);
    EXPECT_EQ(v.GetInputFilter(), &IntegerCharacters);
    EXPECT_EQ(v.GetInputFilter()->GetKinds(), 2);
}

// Each level doubles the step until the big step caps it: with steps 2 and 10, level 1 moves 4 per
// count, so -2 turns 50 into 42, and level 3 moves 10 instead of 16. A nudge other than 0 moves at
// least one step, so counts 2 and 4 both move 2, while 40 moves 20.
TEST(ZIntegerValue, StepsAndNudges) {
    struct Case {
        int32_t start;
        bool nudge;
        int32_t count, level;
        int32_t after;
    } cases[] = {
        {50, false, 1, 0, 52}, {50, false, -2, 1, 42}, {50, false, 1, 3, 60}, {50, false, 2, 31, 70},
        {50, true, 4, 0, 52},  {50, true, 2, 0, 52},   {50, true, -9, 0, 46}, {50, true, 0, 0, 50},
        {50, true, 40, 0, 70}, {99, false, 1, 0, 100}, {1, true, -1, 0, 0},
    };
    for (const Case& c : cases) {
        ZIntegerValue v(ZValueRef<int32_t>(c.start), 0, 100);
        // Set after construction, which derives steps of 1 and 10 for this range.
        v.step = 2;
        v.bigStep = 10;
        const bool changed = c.nudge ? v.Nudge(c.count) : v.Step(c.count, c.level);
        EXPECT_EQ(v.Get(), c.after) << c.start << (c.nudge ? " nudge " : " step ") << c.count << "/"
                                    << c.level;
        EXPECT_EQ(changed, c.after != c.start);
    }
}

// Near the limits of the width the sums land on the limits, not beyond.
TEST(ZIntegerValue, StepsNearTheLimitsSaturate) {
    ZIntegerValue v32(ZValueRef<int32_t>(kMax32 - 1), kMin32, kMax32);
    v32.step = kMax32;
    v32.bigStep = kMax32;
    EXPECT_TRUE(v32.Step(kMax32, 31));
    EXPECT_EQ(v32.Get(), kMax32);
    // kMin32 has no positive counterpart in int32_t, so this count cannot be negated in its own
    // width.
    EXPECT_TRUE(v32.Nudge(kMin32));
    EXPECT_EQ(v32.Get(), kMin32);
    EXPECT_FALSE(v32.Step(-3, 0));
    EXPECT_EQ(v32.Get(), kMin32);

    ZInt64Value v64(ZValueRef<int64_t>(0), kMin64, kMax64);
    v64.step = kMax64;
    v64.bigStep = kMax64;
    EXPECT_TRUE(v64.Step(kMax32, 31));
    EXPECT_EQ(v64.Get(), kMax64);
    // The fall from kMax64 to kMin64 is 2^64 - 1, more than int64_t can hold as a difference.
    EXPECT_TRUE(v64.Nudge(-400));
    EXPECT_EQ(v64.Get(), kMin64);

    ZInt16Value v16(ZValueRef<int16_t>(0), -32768, 32767);
    v16.step = 32767;
    v16.bigStep = 32767;
    EXPECT_TRUE(v16.Step(kMax32, 30));
    EXPECT_EQ(v16.Get(), 32767);
}

// Positions scale to the range and round to the nearest value: 0.44 gives 4.4 and so 4, 0.45 gives
// 4.5 and so 5. PositionToValue keeps only to the width, while SetPosition also clamps to the
// range; a minimum of kMin64 + 1 makes the two differ.
TEST(ZIntegerValue, PositionsRoundToTheNearestValue) {
    ZIntegerValue v(ZValueRef<int32_t>(3), 0, 10);
    EXPECT_DOUBLE_EQ(v.GetPosition(), 0.3);
    EXPECT_EQ(v.PositionToValue(0.44), 4);
    EXPECT_EQ(v.PositionToValue(0.45), 5);
    EXPECT_TRUE(v.SetPosition(0.96));
    EXPECT_EQ(v.Get(), 10);
    EXPECT_EQ(v.GetDisplayPosition(), 1.0);
    EXPECT_EQ(Utf8(v.NormalizedToText(0.26)), "3");

    // Far-off and NaN positions land on the limits; NaN gives min.
    ZInt64Value wide(ZValueRef<int64_t>(5), kMin64 + 1, kMax64);
    EXPECT_EQ(wide.PositionToValue(std::nan("")), kMin64 + 1);
    EXPECT_EQ(wide.PositionToValue(1e300), kMax64);
    EXPECT_EQ(wide.PositionToValue(-1e300), kMin64); // beyond the range, within the width
    EXPECT_TRUE(wide.SetPosition(-1e300));
    EXPECT_EQ(wide.Get(), kMin64 + 1);
    // Back to 5 so that the NaN position changes the value again; from the minimum, SetPosition
    // would report no change.
    wide.ref.Set(5);
    EXPECT_TRUE(wide.SetPosition(std::nan("")));
    EXPECT_EQ(wide.Get(), kMin64 + 1);
    ZIntegerValue narrow(ZValueRef<int32_t>(0), kMin32, kMax32);
    // Position 2.0 stands for -2147483648 + 2 * 4294967295 = 6442450942, beyond int32_t.
    EXPECT_EQ(narrow.PositionToValue(2.0), kMax32);
    EXPECT_EQ(narrow.PositionToValue(std::numeric_limits<double>::infinity()), kMax32);
}

TEST(ZIntegerValue, ConvertsPositionArraysWithoutRounding) {
    ZIntegerValue v(ZValueRef<int32_t>(0), -10, 10);
    std::vector<double> d = {0.0, 0.25, 0.44, 1.0};
    v.PositionsToValuesD(d.data(), (int32_t)d.size());
    const double expected[] = {-10.0, -5.0, -1.2, 10.0};
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-12);
    std::vector<float> f = {0.0f, 0.5f, 0.75f};
    v.PositionsToValuesF(f.data(), (int32_t)f.size());
    EXPECT_EQ(f, (std::vector<float>{-10.0f, 0.0f, 5.0f}));
}

} // namespace
