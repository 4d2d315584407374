/*
 * Checks how the values that carry a unit turn typed text, control positions, steps and tap
 * intervals into stored numbers, and how they show those numbers again. A case builds a value on a
 * reference that holds its own number, changes it by one route and reads it back through Get,
 * GetText or GetPosition. Tables of factories run the same checks over many types. The recorder of
 * entry panel requests and the installed shape formatter outlive a single value, so the tests that
 * use them reset them at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "tests/values/ValueTestUtil.h"
#include "values/ZUnitValues.h"
#include "values/ZValueServices.h"

namespace {

using valuetest::Element;
using valuetest::Text;
using valuetest::Utf8;

using Factory = std::function<std::unique_ptr<ZDoubleValue>()>;

// The number is captured by value, so a factory can be called again later and each call gives a
// fresh object with the same start and default. The round trip test depends on this to get two
// equal values.
template <class V> Factory Make(double initial) {
    return [initial] { return std::make_unique<V>(ZValueRef<double>(initial)); };
}

// One typed text per type: what it stores and the texts around it.
TEST(ZUnitValues, ReadAndShowTheirUnits) {
    // A null show marks a type that stores the base 10 logarithm of its frequency, so the expected
    // text comes from 10 to the power of the stored number: 3.0 is shown as 1000 Hz would be. For
    // a row that is not accepted, stored repeats the initial number, because refused text must
    // leave the value alone.
    struct Case {
        const char* name;
        Factory make;
        const char* typed;
        bool accepted;
        double stored;
        ZString (*show)(double);
    } cases[] = {
        {"percent", Make<ZPercentValue>(0), "50", true, 0.5, FormatPercent},
        {"phase", Make<ZPhaseValue>(0), "90", true, 0.25, FormatPhase},
        {"volume", Make<ZVolumeValue>(1), "-6", true, 0.50118723362727224, FormatDecibels},
        {"panorama", Make<ZPanoramaValue>(0), "-25", true, -0.25, FormatPanorama},
        {"time", Make<ZTimeValue>(1), "250", true, 0.25, FormatMilliseconds},
        {"curved time", Make<ZCurvedTimeValue>(1), "62.5", true, 0.0625, FormatMilliseconds},
        {"linear frequency", Make<ZLinearFrequencyValue>(1000), "1.5 kHz", true, 1500, FormatFrequency},
        {"linear frequency below", Make<ZLinearFrequencyValue>(1000), "-5", true, 20, FormatFrequency},
        {"frequency", Make<ZFrequencyValue>(0), "440", true, 440, FormatFrequency},
        {"log frequency", Make<ZLogFrequencyValue>(ZLogFrequencyValue::kLog10Of440), "1 kHz", true, 3.0,
         nullptr},
        {"log frequency zero", Make<ZLogFrequencyValue>(ZLogFrequencyValue::kLog10Of440), "0", false,
         ZLogFrequencyValue::kLog10Of440, nullptr},
        {"log frequency negative", Make<ZLogFrequencyValue>(ZLogFrequencyValue::kLog10Of440), "-5", false,
         ZLogFrequencyValue::kLog10Of440, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ZDoubleValue> v = c.make();
        // Read after construction, since a type may already have limited the initial number: the
        // frequency row starts at 0 but holds 20.
        const double before = v->Get();
        const double position = v->TextToNormalized(Text(c.typed));
        // SetFromText reports whether the number changed, not merely whether the text could be
        // read.
        EXPECT_EQ(v->SetFromText(Text(c.typed)), c.accepted && c.stored != before) << c.name;
        EXPECT_NEAR(v->Get(), c.stored, 1e-12) << c.name;
        // Accepted text maps to the position the value takes after SetFromText, limits included:
        // -5 typed into the linear frequency ends at 20. Refused text maps to position 0, wherever
        // the value itself stands.
        EXPECT_NEAR(position, c.accepted ? v->GetPosition() : 0.0, 1e-12) << c.name;
        const double shown = c.show ? v->Get() : std::pow(10.0, v->Get());
        const ZString expected = c.show ? c.show(shown) : FormatFrequency(shown);
        EXPECT_EQ(Utf8(v->GetText()), Utf8(expected)) << c.name;
        EXPECT_EQ(Utf8(v->NormalizedToText(v->GetPosition())), Utf8(expected)) << c.name;
    }
}

// Zero is shown as a bare "0", without sign or decimals, and so is a number as near to it as
// 1e-11, which would otherwise read "+0.00". Other numbers get a sign and two decimals. Zero sits
// at position 0.5, which is also the origin.
TEST(ZPitchValue, ShowsZeroPlainly) {
    ZPitchValue pitch(ZValueRef<double>(0.0));
    EXPECT_EQ(Utf8(pitch.GetText()), "0");
    EXPECT_EQ(Utf8(pitch.NormalizedToText(0.5)), "0");
    EXPECT_EQ(pitch.GetOriginPosition(), 0.5);
    pitch.ref.Set(1e-11);
    EXPECT_EQ(Utf8(pitch.GetText()), "0");
    pitch.ref.Set(1.5);
    EXPECT_EQ(Utf8(pitch.GetText()), "+1.50");
    pitch.ref.Set(-3.25);
    EXPECT_EQ(Utf8(pitch.GetText()), "-3.25");
    EXPECT_EQ(Utf8(pitch.NormalizedToText(1.0)), "+12.00");
    EXPECT_TRUE(pitch.SetFromText(ZString("+7.5")));
    EXPECT_EQ(pitch.Get(), 7.5);

    ZPanoramaValue pan(ZValueRef<double>(0.0));
    EXPECT_EQ(Utf8(pan.GetText()), "center");
    EXPECT_EQ(pan.GetOriginPosition(), 0.5);
}

// A tap interval is a time in seconds. The time value stores it as it is, the linear frequency
// stores its reciprocal, and the logarithmic one stores the logarithm of the reciprocal. Zero and
// negative intervals are refused, as they have no usable reciprocal.
TEST(ZUnitValues, TapIntervals) {
    ZTimeValue time(ZValueRef<double>(1.0));
    EXPECT_TRUE(time.SetFromTapInterval(0.25));
    EXPECT_EQ(time.Get(), 0.25);
    ZLinearFrequencyValue linear(ZValueRef<double>(1000.0));
    EXPECT_TRUE(linear.SetFromTapInterval(0.25));
    EXPECT_EQ(linear.Get(), 20.0); // 4 Hz, clamped
    EXPECT_FALSE(linear.SetFromTapInterval(0.0));
    ZLogFrequencyValue log(ZValueRef<double>(2.0));
    // 0.01 s is 100 Hz, whose base 10 logarithm is the 2.0 already held. The call still returns
    // true, so here the result means that the interval was taken, not that the number changed.
    EXPECT_TRUE(log.SetFromTapInterval(0.01));
    EXPECT_DOUBLE_EQ(log.Get(), 2.0);
    EXPECT_FALSE(log.SetFromTapInterval(-1.0));
    ZDoubleValue plain(ZValueRef<double>(0.0));
    // A plain number has no unit of time, so it takes no tap.
    EXPECT_FALSE(plain.SetFromTapInterval(0.5));
}

// With the range 20 to 20000 the position is ln(value / 20) / ln(1000). For 1000 that is 3.912 /
// 6.908 = 0.5663, and the middle position gives the geometric mean of the ends, about 632.5.
TEST(ZFrequencyValue, MapsPositionsLogarithmically) {
    ZFrequencyValue f(ZValueRef<double>(0.0));
    EXPECT_EQ(f.Get(), 20.0);
    // The default stays at the 0 it was given while the number is raised to 20. IsDefault is
    // therefore false from the start, and ResetToDefault lands on 20 again.
    EXPECT_EQ(f.defaultValue, 0.0);
    EXPECT_FALSE(f.IsDefault());
    f.SetFromText(ZString("1000"));
    EXPECT_TRUE(f.ResetToDefault());
    EXPECT_EQ(f.Get(), 20.0);
    EXPECT_NEAR(f.ValueToPosition(1000), 0.5663, 1e-4);
    EXPECT_NEAR(f.ValueToPosition(440), 0.4475, 1e-4);
    EXPECT_NEAR(f.ValueToPosition(30000), 1.0587, 1e-4); // not limited above
    EXPECT_EQ(f.ValueToPosition(5), 0.0);
    // Numbers below the range and NaN both go to position 0, so no NaN reaches a control.
    EXPECT_EQ(f.ValueToPosition(std::nan("")), 0.0);
    EXPECT_NEAR(f.PositionToValue(0.5), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_DOUBLE_EQ(f.step, (20000 - 20) * 0.00025);

    // A layout range from 0 Hz keeps every position a number.
    ZFrequencyValue zero(ZValueRef<double>(0.0));
    zero.LoadXML(*Element("<value type=\"frequency\" min=\"0\" max=\"1000\" value=\"10\"/>"));
    // The logarithm of 0 is minus infinity and would turn positions into NaN, so lnMin has to stay
    // finite for this range.
    EXPECT_TRUE(std::isfinite(zero.lnMin));
    EXPECT_TRUE(std::isfinite(zero.GetPosition()));
    EXPECT_EQ(zero.ValueToPosition(0), 0.0);
    EXPECT_NEAR(zero.PositionToValue(zero.GetPosition()), 10, 1e-9);
}

// The wide range steps by 1 and 100 Hz. The narrow one spans 50 Hz and steps by a hundredth and a
// tenth of that, 0.5 and 5.
TEST(ZLinearFrequencyValue, StepsByHertzOrByPercent) {
    ZLinearFrequencyValue wide(ZValueRef<double>(1000.0));
    EXPECT_EQ(wide.step, 1.0);
    EXPECT_EQ(wide.bigStep, 100.0);
    ZLinearFrequencyValue narrow(ZValueRef<double>(1.0), 0.5, 50.5);
    EXPECT_DOUBLE_EQ(narrow.step, 0.5);
    EXPECT_DOUBLE_EQ(narrow.bigStep, 5.0);
    // Four steps of 0.00025 move the position by 0.001, and 0.001 of the 19980 Hz range is 19.98
    // Hz.
    EXPECT_TRUE(wide.Nudge(4)); // fine: 0.001 of the position
    EXPECT_NEAR(wide.Get(), 1000 + 19.98, 1e-9);
}

// The curved time is the fourth power of the position: 0.5 gives 0.0625. The square law is 1 + 255
// times the squared position, so 64.75 lies at 0.5 and position 0.25 gives 16.9375.
TEST(ZCurvedTimeValue, PositionIsTheFourthRoot) {
    ZCurvedTimeValue t(ZValueRef<double>(0.0625));
    EXPECT_DOUBLE_EQ(t.GetPosition(), 0.5);
    EXPECT_DOUBLE_EQ(t.PositionToValue(0.5), 0.0625);
    EXPECT_TRUE(t.Nudge(4));
    EXPECT_DOUBLE_EQ(t.GetPosition(), 0.501);
    ZSquareLawValue s(ZValueRef<double>(64.75), 1, 256);
    EXPECT_DOUBLE_EQ(s.GetPosition(), 0.5);
    // A negative share has no real square root, so it is taken as position 0.
    EXPECT_DOUBLE_EQ(s.LinearToPosition(-0.5), 0.0);
    EXPECT_TRUE(s.SetPosition(0.25));
    EXPECT_DOUBLE_EQ(s.Get(), 1 + 255 / 16.0);
}

// Steps move the position, not the value: n steps are n x 0.00025 of it,
// clamped to the ends.
TEST(ZUnitValues, SquareLawStepsAlongThePosition) {
    struct Case {
        int32_t steps;
        double position;
    } cases[] = {{4000, 1.0},  {-4000, 0.0}, {1000, 0.75}, {-1000, 0.25},
                 {1, 0.50025}, {0, 0.5},     {40000, 1.0}};
    for (const Case& c : cases) {
        // A new value per row, because Nudge starts from the current position. From 0.5, 1000
        // steps add 0.25 and reach 0.75, while 4000 would reach 1.5 and stop at 1.
        ZSquareLawValue s(ZValueRef<double>(64.75), 1, 256);
        ASSERT_DOUBLE_EQ(s.GetPosition(), 0.5);
        s.Nudge(c.steps);
        EXPECT_NEAR(s.GetPosition(), c.position, 1e-12) << c.steps;
        EXPECT_NEAR(s.Get(), 1 + 255 * c.position * c.position, 1e-9) << c.steps;
    }
}

// The array forms give what the scalar mapping gives, element by element.
TEST(ZUnitValues, ArraysMapLikeSinglePositions) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ZDoubleValue>()> make;
    } cases[] = {
        {"double", [] { return std::make_unique<ZDoubleValue>(ZValueRef<double>(0.0), -3, 5); }},
        {"curved", [] { return std::make_unique<ZCurvedTimeValue>(ZValueRef<double>(0.0), 0, 4); }},
        {"frequency", [] { return std::make_unique<ZFrequencyValue>(ZValueRef<double>(0.0)); }},
        {"square", [] { return std::make_unique<ZSquareLawValue>(ZValueRef<double>(0.0), 1, 256); }},
        {"step", [] { return std::make_unique<ZStepDoubleValue>(ZValueRef<double>(0.0)); }},
    };
    std::vector<double> positions;
    // Counts in whole numbers and divides, so both ends, 0 and 1, are hit exactly.
    for (int i = 0; i <= 100; ++i)
        positions.push_back(i / 100.0);
    for (const Case& c : cases) {
        std::unique_ptr<ZDoubleValue> v = c.make();
        // The array forms overwrite their input with the results, so each works on its own copy
        // and positions stays available for the scalar call.
        std::vector<double> d = positions;
        std::vector<float> f(positions.begin(), positions.end());
        v->PositionsToValuesD(d.data(), (int32_t)d.size());
        v->PositionsToValuesF(f.data(), (int32_t)f.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            const double expected = v->PositionToValue(positions[i]);
            // The 1 + |expected| factor makes the tolerance relative for large numbers and
            // absolute near zero. The float form gets a wider one, as a float carries only about
            // seven digits.
            EXPECT_NEAR(d[i], expected, 1e-12 * (1 + std::fabs(expected))) << c.name << " " << positions[i];
            EXPECT_NEAR(f[i], expected, 2e-6 * (1 + std::fabs(expected))) << c.name << " " << positions[i];
        }
    }
}

TEST(ZUnitValues, AskForTheirEntryPanels) {
    ZRecordingEntryExtras& recorder = GetRecordingEntryExtras();
    // The recorder is shared, so requests left by earlier code would upset the count below.
    recorder.requests.clear();
    ZValueEntryDialog* dialog = reinterpret_cast<ZValueEntryDialog*>(&recorder);

    ZLinearFrequencyValue(ZValueRef<double>(100.0)).AttachEntryExtras(dialog);
    ZFrequencyValue(ZValueRef<double>(100.0), 10, 20).AttachEntryExtras(dialog);       // max not above 20
    ZFrequencyValue(ZValueRef<double>(100.0), 20000, 30000).AttachEntryExtras(dialog); // min not below 20000
    ZFrequencyValue(ZValueRef<double>(100.0), 19999, 30000).AttachEntryExtras(dialog);
    ZLogFrequencyValue(ZValueRef<double>(2.0)).AttachEntryExtras(dialog);
    ZTimeValue(ZValueRef<double>(0.5)).AttachEntryExtras(dialog);
    ZDoubleValue(ZValueRef<double>(0.5)).AttachEntryExtras(dialog);

    // Seven values were asked and four made a request: the linear frequency, the range from 19999,
    // the logarithmic frequency and the time. A frequency range asks only if it overlaps 20 to
    // 20000 with more than an end point, and the plain number asks for nothing.
    ASSERT_EQ(recorder.requests.size(), 4u);
    EXPECT_EQ(recorder.requests[0].kind, ZRecordingEntryExtras::kNoteToFrequency);
    EXPECT_EQ(recorder.requests[0].dialog, dialog);
    EXPECT_EQ(recorder.requests[0].minHertz, 20.0);
    EXPECT_EQ(recorder.requests[0].maxHertz, 20000.0);
    EXPECT_EQ(recorder.requests[1].minHertz, 19999.0);
    // The logarithmic type converts its limits back to hertz, which brings small rounding errors,
    // hence the tolerance.
    EXPECT_NEAR(recorder.requests[2].minHertz, 20.0, 1e-9);
    EXPECT_NEAR(recorder.requests[2].maxHertz, 20000.0, 1e-8);
    EXPECT_EQ(recorder.requests[3].kind, ZRecordingEntryExtras::kTempoSync);
    recorder.requests.clear();
}

TEST(ZSignalShapeValue, NamesShapesThroughTheInstalledFormatter) {
    ZSignalShapeValue shape(ZValueRef<double>(5.0));
    EXPECT_EQ(shape.max, 15.0);
    EXPECT_EQ(Utf8(shape.GetText()), "5.0000");
    // The formatter is installed for the whole program, not for this object. It is taken out again
    // below, so that the fallback with four decimals returns for other tests.
    SetShapeMixFormatter([](double s) { return ZFormat("shape {0.1}", s); });
    EXPECT_EQ(Utf8(shape.GetText()), "shape 5.0");
    EXPECT_EQ(Utf8(shape.NormalizedToText(1.0)), "shape 15.0");
    SetShapeMixFormatter(nullptr);
    ASSERT_TRUE(shape.SetFromText(ZString("7.123")));
    // Typed text is brought to two decimals: 7.123 is stored as 7.12.
    EXPECT_DOUBLE_EQ(shape.Get(), 7.12);
}

// Every type saves a value away from its default and loads it back.
TEST(ZUnitValues, ExchangeRoundTrips) {
    const Factory types[] = {
        Make<ZDoubleValue>(0),
        Make<ZStepDoubleValue>(0),
        Make<ZSignalShapeValue>(5),
        Make<ZPercentValue>(0),
        Make<ZPhaseValue>(0),
        Make<ZVolumeValue>(1),
        Make<ZPanoramaValue>(0),
        Make<ZPitchValue>(0),
        Make<ZTimeValue>(1),
        Make<ZCurvedTimeValue>(1),
        Make<ZLogFrequencyValue>(ZLogFrequencyValue::kLog10Of440),
        Make<ZLinearFrequencyValue>(1000),
        Make<ZFrequencyValue>(0),
        Make<ZSquareLawValue>(0),
    };
    for (const Factory& make : types) {
        std::unique_ptr<ZDoubleValue> v = make();
        v->name = "Knob";
        // The number has to leave its default here, because a value equal to its default writes no
        // attribute and the count below would be 0.
        ASSERT_TRUE(v->SetPosition(0.3));
        ZXMLItem item(ZString("preset"));
        v->Exchange({ZValueExchange::kSave, &item});
        ASSERT_EQ(item.GetAttributeCount(), 1);
        std::unique_ptr<ZDoubleValue> back = make();
        // Differs from the saved name only in case, which the lookup ignores.
        back->name = "knob";
        back->Exchange({0, &item});
        // The tolerance is relative, since the number passes through text on its way back.
        EXPECT_NEAR(back->Get(), v->Get(), 1e-9 * std::fabs(v->Get())) << Utf8(v->ToStoredText());
    }
}

} // namespace
