/*
 * Checks the floating-point value types: plain double and float, the one that snaps to a grid and
 * the one with fine nudges. The tests cover clamping, step sizes, positions from 0 to 1, layout
 * attributes and two kinds of text, the stored one and the one shown through `format`. A value is
 * built over a ZValueRef, driven through its calls and read back with Get. Several tests keep one
 * object through a run of steps, so an expected number there depends on the lines before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "tests/support/CommaLocale.h"
#include "tests/values/ValueTestUtil.h"
#include "values/ZDoubleValue.h"

namespace {

using valuetest::Element;
using valuetest::Text;
using valuetest::Utf8;

// The step is the range times 0.00025: -12..12 spans 24 and gives 0.006. A NaN start value ends at
// max here, whereas a NaN position, tested further down, ends at min.
TEST(ZDoubleValue, ConstructsClampedWithStepsFromTheRange) {
    struct Case {
        double min, max, initial;
        double value, step;
    } cases[] = {
        {0, 1, 0, 0, 0.00025},
        {0, 1, 5, 1, 0.00025},
        {-12, 12, 0, 0, 0.006},
        {2, 2, 0, 2, 1.0}, // an empty range steps by 1
        {0, 1, std::nan(""), 1, 0.00025},
    };
    for (const Case& c : cases) {
        ZDoubleValue v(ZValueRef<double>(c.initial), c.min, c.max);
        EXPECT_EQ(v.Get(), c.value) << c.min << ".." << c.max << " " << c.initial;
        EXPECT_DOUBLE_EQ(v.step, c.step);
        EXPECT_DOUBLE_EQ(v.bigStep, 10 * c.step);
        EXPECT_FALSE(v.discrete);
        EXPECT_EQ(v.GetItemCount(), 0);
    }
    // With min equal to max a position would be 0 divided by 0; it has to come out as 0, not NaN.
    ZDoubleValue empty(ZValueRef<double>(2.0), 2, 2);
    EXPECT_EQ(empty.GetPosition(), 0.0);
    EXPECT_EQ(empty.ValueToPosition(2.0), 0.0);
}

// A double is stored with up to ten significant digits, a float with eight fixed decimals. So 1e-7
// as a float is stored as zero, and 12345678901 shows the nearest float, 12345678848.
TEST(ZDoubleValue, StoresTextsAtFullPrecision) {
    struct Case {
        double value;
        const char* doubleText;
        const char* floatText;
    } cases[] = {
        {0.1, "0.1", "0.10000000"},    {1.0 / 3, "0.3333333333", "0.33333334"},
        {1e-5, "1e-05", "0.00001000"}, {1e-7, "1e-07", "0.00000000"},
        {-0.5, "-0.5", "-0.50000000"}, {12345678901.0, "1.23456789e+10", "12345678848.00000000"},
    };
    for (const Case& c : cases) {
        ZDoubleValue d(ZValueRef<double>(c.value), -1e12, 1e12);
        EXPECT_EQ(Utf8(d.ToStoredText()), c.doubleText);
        ZFloatValue f(ZValueRef<float>((float)c.value), -1e12f, 1e12f);
        EXPECT_EQ(Utf8(f.ToStoredText()), c.floatText);
    }
    // Stored text may use a decimal comma. The 7 then ends at 1, the upper limit when no range is
    // given.
    ZDoubleValue v(ZValueRef<double>(0.0));
    v.FromStoredText(ZString("0,25"));
    EXPECT_EQ(v.Get(), 0.25);
    v.FromStoredText(ZString("7"));
    EXPECT_EQ(v.Get(), 1.0);
}

TEST_F(CommaLocale, StoredValueTextsIgnoreTheProcessLocale) {
    // Without this probe the test would also pass where the comma locale could not be set, and
    // prove nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale is really in force
    ZDoubleValue d(ZValueRef<double>(0.0));
    ZXMLItem item(ZString("state"));
    ASSERT_TRUE(d.SetFromText(ZString("0.375")));
    // No name was set, so the text goes to the attribute "value". Without kSave, as in the
    // exchange below, the value is read from the item instead.
    d.Exchange({ZValueExchange::kSave, &item});
    EXPECT_EQ(Utf8(item.GetAttributeText(ZHashedName("value"))), "0.375");
    EXPECT_EQ(Utf8(d.GetText()), "0.3750");

    ZDoubleValue back(ZValueRef<double>(0.0));
    back.Exchange({0, &item});
    EXPECT_EQ(back.Get(), 0.375);

    ZFloatValue f(ZValueRef<float>(0.0f));
    f.FromStoredText(ZString("0.5"));
    EXPECT_EQ(f.Get(), 0.5f);
    EXPECT_EQ(Utf8(f.ToStoredText()), "0.50000000");
}

// A refused text leaves the value alone, as "level 3" does under the format "gain {0.1}". Text
// without a number, such as "abc", is accepted as 0.
TEST(ZDoubleValue, FormatsAndReadsText) {
    struct Case {
        const char* format;
        double value;
        const char* shown;
        const char* typed;
        bool accepted;
        double after;
    } cases[] = {
        {"", 0.5, "0.5000", "2.25", true, 2.25},
        {"", 0.5, "0.5000", "1,5", true, 1.5},
        {"", 0.0000001, "0.0000", "abc", true, 0.0},
        {"{0.1}x", 2.5, "2.5x", "3.5x", true, 3.5},
        {"{0;+.02}", 1.5, "+1.50", "-2", true, -2.0},
        {"gain {0.1}", 2.5, "gain 2.5", "level 3", false, 2.5},
        {"{0} {1}", 2.5, "2.5000 ", "1 2", false, 2.5},
    };
    for (const Case& c : cases) {
        ZDoubleValue v(ZValueRef<double>(c.value), -10, 10);
        v.format = ZString::FromUTF8(c.format);
        EXPECT_EQ(Utf8(v.GetText()), c.shown) << c.format;
        // SetFromText reports a change, not mere acceptance, hence the second condition.
        EXPECT_EQ(v.SetFromText(Text(c.typed)), c.accepted && c.after != c.value)
            << c.format << " " << c.typed;
        EXPECT_EQ(v.Get(), c.after) << c.format << " " << c.typed;
        // The range is -10..10, so 2.25 maps to 12.25 / 20 = 0.6125. Refused text gives 0, the
        // same as the position of min.
        EXPECT_DOUBLE_EQ(v.TextToNormalized(Text(c.typed)), c.accepted ? (c.after + 10) / 20 : 0.0)
            << c.typed;
    }
    ZDoubleValue v(ZValueRef<double>(0.0));
    EXPECT_EQ(v.GetInputFilter(), &NumberCharacters);
    EXPECT_EQ(v.GetInputFilter()->GetKinds(), 6);
}

TEST(ZDoubleValue, StepsNudgesAndClamps) {
    ZDoubleValue v(ZValueRef<double>(0.5), 0, 1);
    v.step = 0.01;
    v.bigStep = 0.05;
    // The expected numbers fit a step that doubles with each level, is capped at bigStep and then
    // multiplied by the count: level 3 gives 0.08, capped to 0.05, and two of those lead from 0.49
    // to 0.59.
    EXPECT_TRUE(v.Step(1, 0));
    EXPECT_DOUBLE_EQ(v.Get(), 0.51);
    EXPECT_TRUE(v.Step(-1, 33)); // the level counts modulo 32: 0.02
    EXPECT_DOUBLE_EQ(v.Get(), 0.49);
    EXPECT_TRUE(v.Step(2, 3)); // 0.08 is above the big step
    EXPECT_DOUBLE_EQ(v.Get(), 0.59);
    EXPECT_TRUE(v.Nudge(4)); // a wheel notch moves four steps
    EXPECT_DOUBLE_EQ(v.Get(), 0.63);
    EXPECT_TRUE(v.Step(1000, 0));
    EXPECT_EQ(v.Get(), 1.0);
    // Already at max, so nothing moves and the call reports no change.
    EXPECT_FALSE(v.Nudge(1));
    // A NaN position ends at min.
    EXPECT_TRUE(v.SetPosition(std::nan("")));
    EXPECT_EQ(v.Get(), 0.0);
    EXPECT_TRUE(v.ref.valid);

    v.defaultValue = 0.25;
    // The comparison with the default has a tolerance: a difference of 1e-11 still counts as the
    // default, 1e-9 does not.
    v.ref.Set(0.25 + 1e-11);
    EXPECT_TRUE(v.IsDefault());
    v.ref.Set(0.25 + 1e-9);
    EXPECT_FALSE(v.IsDefault());
    // The change is told before the clamp.
    v.defaultValue = 3.0;
    EXPECT_TRUE(v.ResetToDefault());
    EXPECT_EQ(v.Get(), 1.0);
}

TEST(ZDoubleValue, SnapsTheDisplayPositionAndUsesItsOrigin) {
    ZDoubleValue v(ZValueRef<double>(0.3), 0, 1);
    EXPECT_DOUBLE_EQ(v.GetDisplayPosition(), 0.3);
    // Five display positions lie 0.25 apart: 0.3 is 1.2 of these steps and rounds to 1.
    v.displayCount = 5;
    EXPECT_DOUBLE_EQ(v.GetDisplayPosition(), 0.25);
    v.ref.Set(0.375); // 1.5 quarter steps: the tie goes to the even step
    EXPECT_DOUBLE_EQ(v.GetDisplayPosition(), 0.5);
    v.origin = 0.5;
    EXPECT_EQ(v.GetOriginPosition(), 0.5);
}

TEST(ZDoubleValue, LoadsLayoutAttributes) {
    ZDoubleValue v(ZValueRef<double>(0.0));
    // There is no "value" attribute, so the default also becomes the current value.
    v.LoadXML(*Element(
        "<value type=\"double\" min=\"-2\" max=\"6\" default=\"1,5\" inc=\"0.5\" format=\"{0.1}\"/>"));
    EXPECT_EQ(v.min, -2.0);
    EXPECT_EQ(v.max, 6.0);
    EXPECT_EQ(v.defaultValue, 1.5);
    EXPECT_EQ(v.Get(), 1.5);
    EXPECT_DOUBLE_EQ(v.step, 0.002); // the range rule, not "inc"
    EXPECT_EQ(Utf8(v.GetText()), "1.5");

    ZFloatValue f(ZValueRef<float>(0.0f));
    f.LoadXML(*Element("<value type=\"float\" max=\"4\" value=\"9\"/>"));
    // The value is clamped to max, but the default taken from the same attribute stays at 9.
    EXPECT_EQ(f.Get(), 4.0f);
    EXPECT_EQ(f.defaultValue, 9.0f);
    EXPECT_EQ(f.step, 4.0f * 0.00025f);
}

TEST(ZStepDoubleValue, SnapsEveryValueToTheGrid) {
    ZStepDoubleValue v(ZValueRef<double>(0.0));
    EXPECT_DOUBLE_EQ(v.step, 0.01);
    EXPECT_DOUBLE_EQ(v.bigStep, 0.1);
    ASSERT_TRUE(v.SetFromText(ZString("0.123")));
    EXPECT_DOUBLE_EQ(v.Get(), 0.12);
    // 0.125 is 12.5 grid steps and goes up to 13, unlike the display position above, where a tie
    // goes to the even step.
    ASSERT_TRUE(v.SetFromText(ZString("0.125")));
    EXPECT_DOUBLE_EQ(v.Get(), 0.13);
    // A grid coarser than 1 % of the range steps by 1 % and 10 %.
    ZStepDoubleValue coarse(ZValueRef<double>(0.0), 0.5, 0, 10);
    EXPECT_DOUBLE_EQ(coarse.step, 0.1);
    EXPECT_DOUBLE_EQ(coarse.bigStep, 1.0);

    struct Case {
        const char* xml;
        double grid;
        const char* typed;
        double after;
    } cases[] = {
        {"<value type=\"stepdouble\" max=\"4\" step=\"0.25\"/>", 0.25, "1.3", 1.25},
        // A grid of 0 or below is ignored: values stay on the constructor's grid.
        {"<value type=\"stepdouble\" max=\"4\" step=\"0\"/>", 0.01, "1.303", 1.3},
        {"<value type=\"stepdouble\" max=\"4\" step=\"-1\"/>", 0.01, "1.303", 1.3},
        {"<value type=\"stepdouble\" max=\"4\" step=\"1e-320\"/>", 0.01, "1.303", 1.3},
    };
    for (const Case& c : cases) {
        ZStepDoubleValue s(ZValueRef<double>(0.0));
        s.LoadXML(*Element(c.xml));
        // The tiny 1e-320 is above 0 yet is ignored too; dividing by it would overflow to
        // infinity. After loading, `step` follows the range rule, 4 * 0.00025 = 0.001, whatever
        // the grid.
        EXPECT_DOUBLE_EQ(s.gridStep, c.grid) << c.xml;
        EXPECT_DOUBLE_EQ(s.step, 0.001) << c.xml;
        s.SetFromText(ZString::FromUTF8(c.typed));
        EXPECT_DOUBLE_EQ(s.Get(), c.after) << c.xml;
    }
    ZStepDoubleValue quarters(ZValueRef<double>(0.0));
    quarters.LoadXML(*Element(cases[0].xml));
    // 0.3 of 0..4 is 1.2, or 4.8 quarters, which snaps to 5 quarters.
    EXPECT_TRUE(quarters.SetPosition(0.3));
    EXPECT_EQ(quarters.Get(), 1.25);
}

TEST(ZFineDoubleValue, NudgesByAFixedShareOfThePosition) {
    ZFineDoubleValue v(ZValueRef<double>(50.0), 0, 100);
    // One unit moves 0.00025 of the range, so 4 units add 0.1 on 0..100. The largest int32 count
    // below must stop at max and not wrap.
    EXPECT_TRUE(v.Nudge(4));
    EXPECT_DOUBLE_EQ(v.Get(), 50.1);
    EXPECT_TRUE(v.Nudge(-8));
    EXPECT_DOUBLE_EQ(v.Get(), 49.9);
    EXPECT_TRUE(v.Nudge(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(v.Get(), 100.0);
}

} // namespace
