/*
 * Checks how a generator turns its settings into an 8192-sample wave table. Edits go into target,
 * CommitSettings copies them to current, and RenderTable builds the table from current and from
 * sources, which tests change directly. Expected waves come from the shape tables or from formulas
 * written out in the tests. Other tests cover presets and their name prompt, posted events,
 * locking, rendering on several threads, and the smoothing filter. The random state, the event
 * queue, the name prompt, the highlight switch and the pool of FFT work cells are shared by the
 * whole process, so tests that touch them restore them, drain them first or count from a starting
 * value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZLock.h"
#include "base/ZRandom.h"
#include "io/ZXMLItem.h"
#include "values/ZUnitValues.h"

namespace {

// A quarter of the cycle is 2048 samples, and one of the eight default steps is 1024; many of the
// indices below come from these two.
constexpr int32_t N = 8192;

// Returns a copy, so a result stays comparable after the generator renders again.
std::vector<float> TableOf(const ZSignalGenerator& g) {
    return std::vector<float>(g.Table(), g.Table() + N);
}

std::vector<float> Shape(int32_t k) {
    // The shape tables must be built before they are read. Repeating the call is fine, as this
    // helper makes it each time.
    InitSignalShapes();
    return std::vector<float>(SignalShapeTable(k), SignalShapeTable(k) + N);
}

// Renders target settings changed by edit (committed first).
template <class Edit> std::vector<float> Render(ZSignalGenerator& g, Edit edit) {
    // Edits stay in the generator, so a later call in the same test starts from the settings the
    // earlier calls left behind.
    edit(g);
    g.CommitSettings();
    g.RenderTable();
    return TableOf(g);
}

TEST(SignalGenerator, NewGeneratorHoldsTheSineWithGuardSamples) {
    ZSignalGenerator g;
    EXPECT_EQ(TableOf(g), Shape(5));
    const float* t = g.Table();
    // The samples just outside the cycle let an interpolating reader cross its ends without
    // wrapping the index. With interpolate10 on they continue the cycle; with it off they repeat
    // the nearest edge sample, as checked further down.
    EXPECT_EQ(t[-1], t[N - 1]);
    EXPECT_EQ(t[N], t[0]);
    EXPECT_EQ(t[N + 1], t[1]);
    EXPECT_EQ(g.phaseScale[0], 1.0);
    EXPECT_EQ(g.phaseScale[1], 8192.0);
    g.interpolate10 = false;
    g.RenderTable();
    EXPECT_EQ(t[-1], t[0]);
    EXPECT_EQ(t[N], t[N - 1]);
    EXPECT_EQ(t[N + 1], t[N - 1]);
    EXPECT_TRUE(g.IsDefaultEnvelope());
    EXPECT_EQ(static_cast<ZRecordingGeneratorPresets&>(g.Presets()).className.ToStdString(),
              "ZSignalGenerator");
    EXPECT_EQ(g.target.stepValue[3], -1);
    EXPECT_EQ(g.currentHarmonics.magnitude[0], 1.0f);
    EXPECT_EQ(g.currentHarmonics.FundamentalMinimum, 0.75);
    EXPECT_EQ(g.harmonicsSample.count, 32);
}

TEST(SignalGenerator, PositionsMorphAndAreWrittenBack) {
    ZSignalGenerator g;
    g.normalize = false;
    const auto sine = Shape(5), harmonics = Shape(6);
    // A fractional position mixes the two neighbouring shapes, so 5.5 is half of shape 5 and half
    // of shape 6.
    const auto half = Render(g, [](ZSignalGenerator& s) { s.target.position = 5.5; });
    for (int32_t n = 0; n < N; n += 7)
        ASSERT_NEAR(half[n], (sine[n] + harmonics[n]) / 2, 1e-6) << n;
    EXPECT_EQ(g.shapeFraction, 0.5);
    EXPECT_EQ(Render(g, [](ZSignalGenerator& s) { s.target.position = 15; }), Shape(15));
    // Positions are limited to 0..15 and the limited value is written back to current, so 20 is
    // stored as 15 and -2 as 0. NaN ends up at the upper limit.
    EXPECT_EQ(Render(g, [](ZSignalGenerator& s) { s.target.position = 20; }), Shape(15));
    EXPECT_EQ(g.current.position, 15);
    EXPECT_EQ(Render(g, [](ZSignalGenerator& s) { s.target.position = -2; }), Shape(0));
    EXPECT_EQ(g.current.position, 0);
    EXPECT_EQ(Render(g, [](ZSignalGenerator& s) { s.target.position = NAN; }), Shape(15));
}

TEST(SignalGenerator, StepsRenderBlocksAndShapes) {
    ZSignalGenerator g;
    g.normalize = false;
    // Eight steps of 1024 samples alternate between 1 and -1 by default.
    auto steps = Render(g, [](ZSignalGenerator& s) { s.target.stepDepth = 1; });
    for (int32_t n = 0; n < N; ++n)
        ASSERT_EQ(steps[n], (n / 1024) % 2 == 0 ? 1.0f : -1.0f) << n;
    // A step of value 1 shaped "Linear up" from the lowest base rises from -1.
    g.sources.stepShapes[0] = 1;
    steps = Render(g, [](ZSignalGenerator&) {});
    EXPECT_EQ(steps[0], -1.0f);
    EXPECT_NEAR(steps[1023], 1.0f, 0.01);
    EXPECT_LT(steps[500], steps[600]);
    // Without the lowest base a shaped step starts at 0, so the same rising step now covers 0 to 1
    // instead of -1 to 1.
    g.sources.stepBaseLowest = false;
    steps = Render(g, [](ZSignalGenerator&) {});
    EXPECT_EQ(steps[0], 0.0f);
    // Counts outside 1..32 and shape numbers outside 0..36 stay in range.
    g.sources.stepShapes[0] = 99;
    g.sources.stepShapes[1] = -5;
    // A count of 1000 is held to 32, which makes steps of 256 samples. Sample 256 opens the second
    // step and the last sample belongs to the 32nd, and both of these steps have the value -1.
    g.sources.stepCount = 1000;
    steps = Render(g, [](ZSignalGenerator&) {});
    EXPECT_EQ(steps[0], 1.0f);
    EXPECT_EQ(steps[256], -1.0f);
    EXPECT_EQ(steps[N - 1], -1.0f);
    // A count of 0 is raised to 1, so the first step, of value 1, fills the cycle.
    g.sources.stepCount = 0;
    steps = Render(g, [](ZSignalGenerator&) {});
    EXPECT_EQ(steps, std::vector<float>(N, 1.0f));
}

TEST(SignalGenerator, PhaseRotatesAndHarmonicsAdd) {
    ZSignalGenerator g;
    g.normalize = false;
    const auto sine = Shape(5);
    // A phase of 0.25 delays the wave by 2048 samples. A phase of -0.25 wraps to 0.75, a delay of
    // 6144.
    auto out = Render(g, [](ZSignalGenerator& s) { s.target.phase = 0.25; });
    for (int32_t n = 0; n < N; ++n)
        ASSERT_EQ(out[n], sine[(n - 2048 + N) % N]);
    out = Render(g, [](ZSignalGenerator& s) { s.target.phase = -0.25; });
    for (int32_t n = 0; n < N; ++n)
        ASSERT_EQ(out[n], sine[(n - 6144 + N) % N]);
    out = Render(g, [](ZSignalGenerator& s) {
        s.target.phase = 0;
        // The fundamental is not in this array, so index 0 is the second harmonic.
        s.target.harmonicAmplitude[0] = 1;
    });
    for (int32_t n = 0; n < N; ++n)
        ASSERT_NEAR(out[n], std::sin(2 * M_PI * n / N) + std::sin(4 * M_PI * n / N), 1e-6) << n;
    // The shift is a quarter of the harmonic's own cycle. Its sign runs opposite to the main
    // phase: -0.25 moves the harmonic's read position back by 2048, while the same value moves
    // that of the whole wave forward by 2048.
    out = Render(g, [](ZSignalGenerator& s) { s.target.harmonicPhase[0] = -0.25; });
    for (int32_t n = 0; n < N; ++n)
        ASSERT_NEAR(out[n], std::sin(2 * M_PI * n / N) + std::sin(2 * M_PI * (2.0 * n - 2048) / N), 1e-5)
            << n;
}

TEST(SignalGenerator, NormalizePostAndInvert) {
    ZSignalGenerator g;
    g.sources.customLoaded = true;
    // A peak of 0.05 would need a gain of 20 to reach full scale, but the gain stops at 10.
    for (int32_t n = 0; n < N; ++n)
        g.sources.customTable[n] = 0.05f * (float)std::sin(2 * M_PI * n / N);
    auto out = Render(g, [](ZSignalGenerator& s) { s.target.customDepth = 1; });
    EXPECT_NEAR(out[2048], 0.5f, 1e-6); // times 10, not 20
    g.sources.customLoaded = false;
    out = Render(g, [](ZSignalGenerator&) {});
    // Without a loaded custom sample its depth counts as 0. This is written to current, although
    // target still asks for 1.
    EXPECT_EQ(g.current.customDepth, 0);
    const auto sine = Shape(5);
    EXPECT_EQ(out, sine);
    out = Render(g, [](ZSignalGenerator& s) {
        s.target.postEnable = true;
        // The offset is doubled before it is added, so 0.5 raises the wave by 1. With wrapping
        // off, anything above 1 is cut to 1.
        s.target.postAdd = 0.5;
    });
    for (int32_t n = 0; n < N; n += 5)
        ASSERT_EQ(out[n], std::fmin(sine[n] + 1, 1.0f)) << n;
    out = Render(g, [](ZSignalGenerator& s) { s.target.postWrap = true; });
    for (int32_t n = 0; n < N; n += 5) {
        // Wrapping moves the value by whole multiples of 2 into -1..1. For 1.5 the quotient 0.75
        // rounds to 1 and the result is -0.5; for exactly 1 the quotient 0.5 rounds to the even 0
        // and the value stays 1.
        const float v = sine[n] + 1;
        ASSERT_EQ(out[n], v - 2 * std::nearbyint(v / 2)) << n;
    }
    g.invert = true;
    const auto inverted = Render(g, [](ZSignalGenerator&) {});
    // Comparing sign bits also covers zero samples, where 0 and -0 would pass as equal in a plain
    // comparison.
    for (int32_t n = 0; n < N; ++n)
        ASSERT_TRUE(std::signbit(inverted[n]) != std::signbit(out[n]) &&
                    std::fabs(inverted[n]) == std::fabs(out[n]));
}

TEST(SignalGenerator, WarpsOfAnySizeStayInsideTheCycle) {
    ZSignalGenerator g;
    g.normalize = false;
    const auto sine = Shape(5);
    // Halve beyond its range renders as 1: parts of 8190 and 2 samples.
    auto out = Render(g, [](ZSignalGenerator& s) { s.target.halve = 5; });
    // The first half of the sine now spans samples 0 to 8189 and the second half the last two.
    // Each part starts and ends on the end samples of its own half.
    EXPECT_EQ(out[0], sine[0]);
    EXPECT_EQ(out[8189], sine[4095]);
    EXPECT_EQ(out[8190], sine[4096]);
    EXPECT_EQ(out[8191], sine[8191]);
    out = Render(g, [](ZSignalGenerator& s) { s.target.halve = 0.25; });
    EXPECT_NEAR(out[2559], 1.0f, 1e-3); // the first half stretched to 5119 samples
    // Huge or broken warps read position 0 instead of converting NaN or infinity.
    for (double skew : {1e300, -1e300, (double)NAN}) {
        out = Render(g, [skew](ZSignalGenerator& s) {
            s.target.halve = 0;
            s.target.skew = skew;
        });
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
    }
    out = Render(g, [](ZSignalGenerator& s) {
        s.target.skew = 0;
        // The exponent of this warp is 10 to the power of the setting, as the curve tests below
        // show for 0.5, so 400 overflows a double to infinity.
        s.target.fullSkew = 400;
    });
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
    out = Render(g, [](ZSignalGenerator& s) {
        s.target.fullSkew = 0;
        // A phase of 1e300 is far outside the range of an integer, so it must be reduced to one
        // cycle before it can become an index.
        s.target.phase = 1e300;
        s.target.harmonicAmplitude[2] = 0.5;
        s.target.harmonicPhase[2] = 1e300;
    });
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
}

// Each warp alone against its formula, read from the sine at the warped
// position (the linear read of a sine table is within 3e-7 of the sine).
TEST(SignalGenerator, SkewFullSkewAndTransformFollowTheirCurves) {
    ZSignalGenerator g;
    g.normalize = false;
    auto sineAt = [](double p) { return std::sin(2 * M_PI * p / N); };
    auto out = Render(g, [](ZSignalGenerator& s) { s.target.skew = 1; });
    for (int32_t n = 0; n < N; n += 31) {
        const double t = n / 8191.0;
        // The curve passes through 0, 0.5 and 1 at the same values of t and is flat in the middle,
        // so the read lingers around the centre of the cycle. At t = 0.25 it gives 0.0625 - 0.375
        // + 0.75 = 0.4375. The cast to float matches the precision of the rendered curve.
        const double h = (float)(4 * t * t * t - 6 * t * t + 3 * t);
        ASSERT_NEAR(out[n], sineAt(h * 8191), 1e-6) << n;
    }
    out = Render(g, [](ZSignalGenerator& s) {
        s.target.skew = 0;
        s.target.fullSkew = -0.5;
    });
    for (int32_t n = 0; n < N; n += 31)
        ASSERT_NEAR(out[n], sineAt(8191 - std::pow(1 - n / 8191.0, std::sqrt(10.0)) * 8191), 1e-6) << n;
    g.sources.transformEnable = true;
    g.sources.amplitudeTransformEnable = true; // the identity line
    // The curve's value is scaled by 8192, not by 8191 as in the skews, so its end value of 1
    // points one past the last sample and wraps to the first.
    out = Render(g, [](ZSignalGenerator& s) { s.target.fullSkew = 0; });
    for (int32_t n = 0; n < N; n += 31)
        ASSERT_NEAR(out[n], sineAt((float)(n / 8191.0) * 8192.0), 1e-5) << n;
    EXPECT_EQ(out[N - 1], out[0]); // a curve value of 1 reads the first sample
}

TEST(SignalGenerator, SmoothnessSoftensARectangle) {
    ZSignalGenerator g;
    g.normalize = false;
    const auto hard = Render(g, [](ZSignalGenerator& s) { s.target.position = 11; });
    // The rectangle from the previous render is still selected, because position stays in target.
    // Its edge lies between samples 4095 and 4096, and the filter is symmetric, so these two end
    // up with opposite values.
    const auto soft = Render(g, [](ZSignalGenerator& s) { s.target.smoothness = 0.5; });
    EXPECT_EQ(hard[100], 1.0f);
    EXPECT_NEAR(soft[2048], 1.0f, 1e-4); // far from the edges
    EXPECT_GT(soft[4100], -0.9f);        // the edge is spread
    EXPECT_NEAR(soft[4095] + soft[8191 - 4095], 0.0f, 1e-3);
}

TEST(SignalGenerator, EnvelopeDepthAndDefaultEnvelope) {
    ZSignalGenerator g;
    g.normalize = false;
    // The default envelope is a triangle: it rises to 1 at a quarter of the cycle, falls to -1 at
    // three quarters and returns to 0. Sample 1024 is halfway up the first slope.
    const auto out = Render(g, [](ZSignalGenerator& s) { s.target.envelopeDepth = 1; });
    EXPECT_NEAR(out[2048], 1.0f, 1e-6);
    EXPECT_NEAR(out[6144], -1.0f, 1e-6);
    EXPECT_NEAR(out[1024], 0.5f, 1e-6);
    // The comparison is exact, so even a shift of 1e-9 makes the envelope count as edited.
    g.sources.shapeEnvelope[1].x += 1e-9;
    EXPECT_FALSE(g.IsDefaultEnvelope());
    g.ResetEnvelope();
    EXPECT_TRUE(g.IsDefaultEnvelope());
    // The new point lies on the default line, which is 0 at x = 0.5. The curve keeps its form, yet
    // the additional point is enough to make it count as edited.
    g.sources.shapeEnvelope.InsertPoint(2, ZEnvelopePoint(0.5, 0, 0));
    EXPECT_FALSE(g.IsDefaultEnvelope());
}

// first (1 - w) + second w in float, as every partial mix is formed.
float MixOf(float first, float second, double w) {
    return first * (float)(1 - w) + second * (float)w;
}

// The partial mixes of step 4: morph, envelope, steps and custom sample in
// that order, and which of them a full depth replaces.
TEST(SignalGenerator, PartialDepthsMixInOrder) {
    ZSignalGenerator g;
    g.normalize = false;
    g.sources.customLoaded = true;
    // A ramp that repeats after 100 samples is unlike the other three sources, so a mix in the
    // wrong order or with the wrong weight shows up.
    for (int32_t n = 0; n < N; ++n)
        g.sources.customTable[n] = (float)(n % 100) / 100;
    const auto sine = Shape(5);
    auto envelope = [](int32_t n) { // the default envelope at n / 8192
        const double x = n / 8192.0;
        return (float)(x < 0.25 ? 4 * x : x < 0.75 ? 1 - 4 * (x - 0.25) : -1 + 4 * (x - 0.75));
    };
    // The depth acts twice on the steps: it scales their values here and is then the mixing weight
    // in MixOf. At depth 0.5 a step of 1 enters as 0.5 and adds 0.25 to half of the wave.
    auto steps = [](int32_t n, double depth) { return (float)(((n / 1024) % 2 == 0 ? 1 : -1) * depth); };
    struct Case {
        double e, s, c;
        float (*expected)(float sine, float env, float step, float custom);
    };
    const Case cases[] = {
        {0.5, 0, 0, [](float w, float e, float, float) { return MixOf(w, e, 0.5); }},
        {0, 0.5, 0, [](float w, float, float s, float) { return MixOf(w, s, 0.5); }},
        {0, 0, 0.5, [](float w, float, float, float c) { return MixOf(w, c, 0.5); }},
        {0.25, 0.5, 0.75,
         [](float w, float e, float s, float c) { return MixOf(MixOf(MixOf(w, e, 0.25), s, 0.5), c, 0.75); }},
        // A full envelope replaces the morph, yet the steps still mix in.
        {1, 0.5, 0, [](float, float e, float s, float) { return MixOf(e, s, 0.5); }},
        // Full steps with a partial custom sample leave no envelope.
        {0.5, 1, 0.5, [](float, float, float s, float c) { return MixOf(s, c, 0.5); }},
        {1, 0, 0.5, [](float, float e, float, float c) { return MixOf(e, c, 0.5); }},
        {0.3, 0.6, 1, [](float, float, float, float c) { return c; }},
    };
    // All three depths are set for each case, since the values of the case before would otherwise
    // remain in target.
    for (const Case& k : cases) {
        const auto out = Render(g, [&k](ZSignalGenerator& x) {
            x.target.envelopeDepth = k.e;
            x.target.stepDepth = k.s;
            x.target.customDepth = k.c;
        });
        for (int32_t n = 0; n < N; n += 13) {
            const float expected = k.expected(sine[n], envelope(n), steps(n, k.s), g.sources.customTable[n]);
            ASSERT_NEAR(out[n], expected, 2e-6) << k.e << " " << k.s << " " << k.c << " at " << n;
        }
    }
}

TEST(SignalGenerator, StepCountsAndShapesWithoutTheLowestBase) {
    ZSignalGenerator g;
    g.normalize = false;
    g.sources.stepCount = 3;
    g.sources.stepBaseLowest = false;
    g.sources.stepShapes[1] = 2; // "Linear down"
    // Step values belong to target and need the commit that Render makes, while the count, base
    // and shapes above are read straight from sources.
    g.target.stepValue[1] = 0.5;
    const auto out = Render(g, [](ZSignalGenerator& s) { s.target.stepDepth = 1; });
    const float* down = StepShapeTable(2);
    // The steps end at trunc(8192 (i + 1) / 3): 2730, 5461, 8192.
    for (int32_t n = 0; n < 2730; ++n)
        ASSERT_EQ(out[n], 1.0f) << n;
    // The middle step has 5461 - 2730 = 2731 samples, one more than the first. Its shape table has
    // 1024 entries and is read without interpolation; the last sample, j = 2730, reads entry 2730
    // * 1024 / 2731 = 1023.
    for (int32_t j = 0; j < 2731; ++j)
        ASSERT_EQ(out[2730 + j], (float)(down[(j * 1024) / 2731] * 0.5)) << j;
    for (int32_t n = 5461; n < N; ++n)
        ASSERT_EQ(out[n], 1.0f) << n;
}

TEST(SignalGenerator, PositiveFullSkewAndFundamental) {
    ZSignalGenerator g;
    g.normalize = false;
    auto sineAt = [](double p) { return std::sin(2 * M_PI * p / N); };
    auto out = Render(g, [](ZSignalGenerator& s) { s.target.fullSkew = 0.5; });
    for (int32_t n = 0; n < N; n += 31)
        ASSERT_NEAR(out[n], sineAt(std::pow(n / 8191.0, std::sqrt(10.0)) * 8191), 1e-6) << n;
    // The fundamental scales the unshifted wave only when harmonics are added.
    g.sources.fundamental = 0.5;
    out = Render(g, [](ZSignalGenerator& s) { s.target.fullSkew = 0; });
    EXPECT_EQ(out, Shape(5));
    out = Render(g, [](ZSignalGenerator& s) { s.target.harmonicAmplitude[1] = 0.25; });
    for (int32_t n = 0; n < N; n += 7)
        ASSERT_NEAR(out[n], 0.5 * sineAt(n) + 0.25 * sineAt(3.0 * n), 1e-6) << n;
}

TEST(SignalGenerator, CurvesWarpPhaseAndAmplitude) {
    ZSignalGenerator g;
    g.normalize = false;
    g.sources.transformEnable = true;
    // The curve now ends at 0.5, so the cycle reads the positive half of the sine once and never
    // goes below 0 by more than rounding.
    g.sources.transformCurve.ResetToLine(0, 0.5); // the first half stretched over the cycle
    auto out = Render(g, [](ZSignalGenerator&) {});
    for (int32_t n = 0; n < N; n += 17)
        ASSERT_NEAR(out[n], std::sin(M_PI * n / 8191.0), 1e-5) << n;
    g.sources.transformEnable = false;
    g.sources.amplitudeTransformEnable = true;
    // This curve runs over inputs from -1 to 1, so a line from 0 to 1 sends -1 to 0, 0 to 0.5 and
    // 1 to 1.
    g.sources.amplitudeTransformCurve.ResetToLine(0, 1); // x to (x + 1) / 2
    out = Render(g, [](ZSignalGenerator&) {});
    const auto sine = Shape(5);
    for (int32_t n = 0; n < N; n += 17)
        ASSERT_NEAR(out[n], (sine[n] + 1) / 2, 1e-6) << n;
}

// Smoothness s sets the smoother to width s 256 (at least 1, at most 256).
TEST(SignalGenerator, SmoothnessIsTheFilterOfItsWidth) {
    ZSignalGenerator g;
    g.normalize = false;
    const auto rectangle = Shape(11);
    for (double smoothness : {0.002, 0.1, 0.25, 1.0, 3.0}) {
        const auto out = Render(g, [smoothness](ZSignalGenerator& s) {
            s.target.position = 11;
            s.target.smoothness = smoothness;
        });
        // The smallest and the largest smoothness reach the limits: 0.002 * 256 = 0.512 becomes 1,
        // and 3 * 256 = 768 becomes 256. A smoothness of 0.25 gives 64.
        ZSmoothingFilter filter(std::clamp(smoothness * 256, 1.0, 256.0));
        std::vector<float> expected(N);
        filter.Apply(expected.data(), rectangle.data(), N, true);
        EXPECT_EQ(out, expected) << smoothness;
    }
}

TEST(SignalGenerator, NormalizeDividesByThePeak) {
    ZSignalGenerator g;
    const auto out = Render(g, [](ZSignalGenerator& s) { s.target.harmonicAmplitude[0] = 1; });
    float peak = 0, raw = 0;
    for (int32_t n = 0; n < N; ++n) {
        peak = std::fmax(peak, std::fabs(out[n]));
        // The unscaled sum of the two sines peaks at about 1.76. This shows that the peak of 1 in
        // the table comes from the division and not from clipping or from a wave that already
        // fitted.
        raw = std::fmax(raw, (float)std::fabs(std::sin(2 * M_PI * n / N) + std::sin(4 * M_PI * n / N)));
    }
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_GT(raw, 1.7f);
}

TEST(SignalGenerator, ResetsAndCommit) {
    ZSignalGenerator g;
    g.target.position = 13;
    g.target.postScale = 3;
    g.targetHarmonics.magnitude[5] = 0.5f;
    g.targetHarmonics.Harmonize = 0.7;
    g.CommitSettings();
    EXPECT_EQ(g.current.position, 13);
    EXPECT_EQ(g.current.postScale, 3);
    EXPECT_EQ(g.currentHarmonics.magnitude[5], 0.5f);
    EXPECT_EQ(g.currentHarmonics.Harmonize, 0.7);
    EXPECT_EQ(TableOf(g), Shape(5)); // the copy alone renders nothing
    g.RenderTable();
    EXPECT_EQ(TableOf(g), Shape(13));
    // These changes spread over mode, sources and curves, so the checks below show that Reset
    // reaches beyond target and current.
    g.mode = ZSignalGenerator::kModeHarmonics;
    g.sources.stepCount = 5;
    g.sources.transformCurve.ResetToLine(1, 1);
    g.sources.shapeEnvelope.InsertPoint(1, ZEnvelopePoint(0.1, 0.5, 0));
    // With false the settings return to their defaults but the table keeps shape 13, so it is out
    // of step with them until the next render.
    g.Reset(false); // nothing rendered
    EXPECT_EQ(g.mode, ZSignalGenerator::kModeNormal);
    EXPECT_EQ(g.sources.stepCount, 8);
    EXPECT_EQ(g.current.position, 5);
    EXPECT_EQ(g.currentHarmonics.Harmonize, 0);
    EXPECT_TRUE(g.IsDefaultEnvelope());
    EXPECT_EQ(TableOf(g), Shape(13));
    const ZEnvelope& transform = g.sources.transformCurve;
    ASSERT_EQ(transform.Count(), 2);
    EXPECT_EQ(transform[0].y, 0);
    EXPECT_EQ(transform[1].y, 1);
    const ZEnvelope& amplitude = g.sources.amplitudeTransformCurve;
    EXPECT_EQ(amplitude.MinX, -1);
    EXPECT_EQ(amplitude.MinY, -1);
    ASSERT_EQ(amplitude.Count(), 2);
    EXPECT_EQ(amplitude[0].x, -1);
    EXPECT_EQ(amplitude[0].y, -1);
    EXPECT_EQ(amplitude[1].y, 1);
    const ZEnvelope& shape = g.sources.shapeEnvelope;
    EXPECT_EQ(shape.MinY, -1);
    // The end points are restricted: the first may not leave its height and the last may not leave
    // its place in x. The inner points can move up and down.
    EXPECT_NE(shape[0].flags & ZEnvelopePoint::kFixedY, 0);
    EXPECT_NE(shape[3].flags & ZEnvelopePoint::kFixedX, 0);
    EXPECT_EQ(shape[1].flags & ZEnvelopePoint::kFixedY, 0);
    g.Reset(true);
    EXPECT_EQ(TableOf(g), Shape(5));
}

TEST(SignalGenerator, TheEditorsChangeHandlerCommitsAndRenders) {
    ZSignalGenerator g;
    g.target.position = 13;
    g.targetHarmonics.Harmonize = 0.7;
    // This one call does both steps that the other tests make separately, the commit and the
    // render.
    g.ApplyEditedSettings();
    EXPECT_EQ(g.current.position, 13);
    EXPECT_EQ(g.currentHarmonics.Harmonize, 0.7);
    EXPECT_EQ(TableOf(g), Shape(13));
}

TEST(SignalGenerator, ShapePositionsAreNamedByTheirMixOnceAGeneratorExists) {
    ZSignalGenerator g;
    // The text depends on shape names that are available after a generator has been constructed,
    // so the one above must come first.
    ZSignalShapeValue position(ZValueRef<double>(5.5));
    EXPECT_EQ(position.GetText().ToStdString(), "50% Sine, 50% Harmonics");
    EXPECT_EQ(position.NormalizedToText(0.0).ToStdString(), "Exponential");
    // Normalized values are multiplied by 15, the highest position. The result 5.25 is a quarter
    // of the way from shape 5 to shape 6; a whole position such as 0 gives a single name without
    // percentages.
    EXPECT_EQ(position.NormalizedToText(5.25 / 15).ToStdString(), "75% Sine, 25% Harmonics");
}

// Each reset draws the seed from the shared generator; its one value that
// does not fit the seed's range, 0xFFFFFFFF, becomes 0.
TEST(SignalGenerator, SeedsComeFromTheSharedGenerator) {
    constexpr uint64_t kMask = 0xFFFFFFFFFFFFull, kMultiplier = 0x5DEECE66Dull;
    // An odd number is its own inverse modulo 8, so the start value is right in 3 bits. Each round
    // doubles that: 6, 12, 24, 48 and then more than the 64 needed.
    uint64_t inverse = kMultiplier; // Newton's iteration for the inverse modulo 2^64
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - kMultiplier * inverse;
    // The three envelopes of the sources draw their change counters first.
    constexpr int kEarlierDraws = 3;
    const uint64_t saved = RandomState.load();
    uint64_t state = (0xFFFFFFFFull << 16) | 0x1234; // the state whose output is all ones
    // Steps the generator backwards by undoing the addition of 11 and then the multiplication. It
    // goes back four steps, three for the envelopes and one for the seed, so the fourth draw lands
    // on the chosen state.
    for (int i = 0; i <= kEarlierDraws; ++i)
        state = ((state - 11) * inverse) & kMask;
    RandomState.store(state);
    ZSignalGenerator full;
    EXPECT_EQ(full.harmonicsSample.seed, 0);
    state = 12345;
    RandomState.store(state);
    ZSignalGenerator plain;
    // Replays the three envelope draws on the local copy. The next step must then give the seed
    // the constructor drew.
    for (int i = 0; i < kEarlierDraws; ++i)
        StepRandom(state);
    EXPECT_EQ(plain.harmonicsSample.seed, (int64_t)StepRandom(state));
    // Puts the shared state back, so later tests in this process continue from where it was.
    RandomState.store(saved);
}

TEST(SignalGenerator, PresetsCarryTheZoomAndAName) {
    ZSignalGenerator g;
    g.zoom.MinX = 0.25;
    g.zoom.LockY = true;
    ZXMLItem preset(ZString("preset"));
    // A silent save writes the settings and no name.
    EXPECT_TRUE(g.SavePreset(preset, 4, nullptr, true, ZString("Ignored")));
    ASSERT_NE(preset.FindSubItem(ZString("Zoom")), nullptr);
    ZString name("unchanged");
    // Without a name attribute the call returns false and leaves the caller's string alone.
    EXPECT_FALSE(g.ReadPresetName(preset, name, nullptr));
    EXPECT_EQ(name.ToStdString(), "unchanged");
    ZSignalGenerator other;
    EXPECT_TRUE(other.LoadPreset(preset));
    EXPECT_EQ(other.zoom.MinX, 0.25);
    EXPECT_TRUE(other.zoom.LockY);
    // The presence of the attribute decides the result, so this call succeeds and a default text
    // stands in for the blank name.
    preset.SetAttribute(ZHashedName("name"), ZVariant(ZString()));
    EXPECT_TRUE(other.ReadPresetName(preset, name, nullptr));
    EXPECT_EQ(name.ToStdString(), "Unnamed preset");
    preset.SetAttribute(ZHashedName("name"), ZVariant(ZString("Bright")));
    EXPECT_TRUE(other.ReadPresetName(preset, name, nullptr));
    EXPECT_EQ(name.ToStdString(), "Bright");
}

namespace {

// The name dialog as a script: each call takes the next answer.
struct PromptScript {
    struct Answer {
        bool confirm;
        const char* name;
        const char* info;
    };
    std::vector<Answer> answers;
    std::vector<std::string> offeredNames, offeredInfos;
    size_t next = 0;
};
// The prompt is a plain function without a context argument, so it finds its script here. One
// script can be active at a time.
PromptScript* g_script = nullptr;

// Name and info carry the offered texts in and the answers out, so the offers are recorded before
// they are overwritten.
bool ScriptedPrompt(ZControl*, const ZString& prompt, ZString& name, const ZString& infoLabel,
                    ZString& info) {
    EXPECT_EQ(prompt.ToStdString(), "Enter the name of the new preset");
    EXPECT_EQ(infoLabel.ToStdString(), "Information");
    g_script->offeredNames.push_back(name.ToStdString());
    g_script->offeredInfos.push_back(info.ToStdString());
    // The checked access throws when the code asks more often than the script has answers, instead
    // of reading past the end.
    const PromptScript::Answer& answer = g_script->answers.at(g_script->next++);
    name = ZString::FromNarrow(answer.name);
    info = ZString::FromNarrow(answer.info);
    return answer.confirm;
}

// Installs a script for the length of a block. The script must be declared before the scope, so
// that it is destroyed after it.
struct ScriptedPromptScope {
    explicit ScriptedPromptScope(PromptScript& script) {
        g_script = &script;
        SetPresetNamePrompt(ScriptedPrompt);
    }
    ~ScriptedPromptScope() {
        // The prompt is removed before the pointer is cleared, so an installed prompt never finds
        // a null script.
        SetPresetNamePrompt(nullptr);
        g_script = nullptr;
    }
};

} // namespace

TEST(SignalGenerator, SavingAPresetAsksForItsNameFirst) {
    ZSignalGenerator g;
    g.zoom.MinX = 0.25;
    {
        // Cancelled: false, and the element stays as it was.
        PromptScript script;
        script.answers = {{false, "x", "y"}};
        ScriptedPromptScope scope(script);
        ZXMLItem preset(ZString("preset"));
        preset.SetAttribute(ZHashedName("info"), ZVariant(ZString("old info")));
        // The preset index counts from 0 and the offered name from 1, so index 0 offers "Preset
        // 1".
        EXPECT_FALSE(g.SavePreset(preset, 0, nullptr, false, ZString()));
        EXPECT_EQ(script.offeredNames, std::vector<std::string>{"Preset 1"});
        EXPECT_EQ(script.offeredInfos, std::vector<std::string>{"old info"});
        EXPECT_EQ(preset.FindSubItem(ZString("Zoom")), nullptr);
        EXPECT_EQ(preset.FindAttribute(ZHashedName("name")), nullptr);
        EXPECT_EQ(preset.GetAttributeText(ZHashedName("info")).ToStdString(), "old info");
    }
    {
        // An empty name asks again; the confirmed name and info are written before the settings.
        PromptScript script;
        script.answers = {{true, "", "first"}, {true, "Warm pad", ""}};
        ScriptedPromptScope scope(script);
        ZXMLItem preset(ZString("preset"));
        EXPECT_TRUE(g.SavePreset(preset, 6, nullptr, false, ZString("Proposal")));
        // The second prompt offers what the first one returned, not the proposal again.
        EXPECT_EQ(script.offeredNames, (std::vector<std::string>{"Proposal", ""}));
        EXPECT_EQ(preset.GetAttributeText(ZHashedName("name")).ToStdString(), "Warm pad");
        ASSERT_NE(preset.FindAttribute(ZHashedName("info")), nullptr);
        EXPECT_EQ(preset.GetAttributeText(ZHashedName("info")).ToStdString(), "");
        EXPECT_NE(preset.FindSubItem(ZString("Zoom")), nullptr);
    }
    // Without a dialog the offered name is taken as confirmed.
    ZXMLItem preset(ZString("preset"));
    EXPECT_TRUE(g.SavePreset(preset, 41, nullptr, false, ZString()));
    EXPECT_EQ(preset.GetAttributeText(ZHashedName("name")).ToStdString(), "Preset 42");
}

TEST(SignalGenerator, HighlightSwitchIsProcessWide) {
    EXPECT_TRUE(GetShowHighlightPosition());
    SetShowHighlightPosition(false);
    EXPECT_FALSE(GetShowHighlightPosition());
    // The switch outlives this test, so it goes back to the default that the first line expects.
    SetShowHighlightPosition(true);
    ZSignalGenerator g;
    EXPECT_EQ(g.highlightPosition, -1);
    EXPECT_TRUE(g.interpolateShapeChanges && g.assignable && g.interpolate10);
    EXPECT_EQ(g.editorData, nullptr);
}

TEST(SignalGenerator, PreviewLeavesTheTableAlone) {
    ZSignalGenerator g;
    g.target.position = 13;
    std::vector<float> preview(N);
    // The preview is built from target without a commit, so shape 13 appears in the caller's
    // buffer while the table keeps the sine.
    g.RenderPreview(preview.data());
    EXPECT_EQ(TableOf(g), Shape(5));
    EXPECT_NEAR(preview[0], 1.0f, 1e-6);
    EXPECT_NEAR(preview[4096], 0.0f, 1e-6);
}

// Counts the events it receives. A handler runs when the pending queue is executed, so the counts
// stay at 0 until then.
class Counter : public ZEventReceiver {
public:
    void OnEvent(ZSignalGeneratorEventArgs&) { ++runs; }
    int runs = 0;
};

TEST(SignalGenerator, ChangesCoalesceAndRendersCountOnce) {
    // Runs whatever earlier tests left in the queue, so that it cannot mix with the events counted
    // here.
    ZPendingEventQueue::Global().ExecuteAll();
    ZSignalGenerator g;
    Counter changes, renders;
    g.ChangedEvent().Connect(&changes, &Counter::OnEvent);
    g.TableRenderedEvent().Connect(&renders, &Counter::OnEvent);
    auto& presets = static_cast<ZRecordingGeneratorPresets&>(g.Presets());
    ZEventArgs args;
    // Two changes before the queue runs are merged into one notification, while each of the two
    // renders below is reported separately.
    presets.changeEvent.ExecuteImmediately(args);
    presets.changeEvent.ExecuteImmediately(args);
    EXPECT_TRUE(g.changed);
    EXPECT_TRUE(g.harmonicsDirty);
    g.RenderTable();
    g.RenderTable();
    EXPECT_EQ(changes.runs + renders.runs, 0); // posted, not run
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(changes.runs, 1);
    EXPECT_EQ(renders.runs, 2);
    // Applying loaded settings clears both flags and renders once, which brings the render count
    // to 3.
    g.ApplyLoadedSettings();
    EXPECT_FALSE(g.changed);
    EXPECT_FALSE(g.harmonicsDirty);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(renders.runs, 3);
}

TEST(SignalGenerator, RendersWhileItsThreadHoldsTheLock) {
    ZSignalGenerator g;
    // The lock can be taken again by the thread that holds it. Without that, the commit and render
    // below would block forever.
    AcquireLock guard(g.Lock());
    g.target.position = 1;
    g.CommitSettings();
    g.RenderTable();
    EXPECT_EQ(TableOf(g), Shape(1));
}

TEST(SignalGenerator, GeneratorsRenderOnTwoThreads) {
    ZSignalGenerator a, b;
    // Set in current directly, because these threads render without a commit. The two values give
    // filter widths of 128 and 76.8, so the tables must differ.
    a.current.smoothness = 0.5;
    b.current.smoothness = 0.3;
    std::thread ta([&] {
        for (int i = 0; i < 5; ++i)
            a.RenderTable();
    });
    std::thread tb([&] {
        for (int i = 0; i < 5; ++i)
            b.RenderTable();
    });
    ta.join();
    tb.join();
    EXPECT_NE(TableOf(a), TableOf(b));
    EXPECT_NE(a.harmonicsSample.seed, b.harmonicsSample.seed);
}

// Run alone (as ctest runs each test), the two constructors are the first
// users of the shapes and build them together.
TEST(SignalGeneratorFirst, TwoThreadsConstructTheFirstGenerators) {
    std::barrier both(2);
    std::vector<float> tables[2];
    auto make = [&](int32_t i) {
        // Holds both threads until the other has arrived, so the two constructors start as close
        // together as possible.
        both.arrive_and_wait();
        ZSignalGenerator g;
        // The threads write to separate elements, and the join comes before the reads, so the
        // array needs no lock.
        tables[i] = TableOf(g);
    };
    std::thread a(make, 0), b(make, 1);
    a.join();
    b.join();
    for (const auto& t : tables) {
        for (int32_t n = 0; n < N; n += 7)
            ASSERT_NEAR(t[n], std::sin(2 * M_PI * n / N), 1e-7) << n;
    }
    EXPECT_EQ(tables[0], tables[1]);
}

// Harmonics-mode renders take their FFT work buffers from the shared pool:
// a render while another buffer is in use takes a second cell, and both
// cells are free again afterwards; renders on two threads at once never
// need more than two.
TEST(SignalGenerator, HarmonicsRendersShareTheWorkCells) {
    ZSignalGenerator a, b;
    for (ZSignalGenerator* g : {&a, &b}) {
        g->mode = ZSignalGenerator::kModeHarmonics;
        // One render at a time lets the second generator reuse the cell the first gave back.
        g->RenderTable(); // a first cell exists
    }
    const int32_t before = FFTWorkCellCount();
    ASSERT_EQ(FreeFFTWorkCellCount(), before);
    ZFFTWorkCell* held = AcquireFFTWorkCell(); // another render in progress
    // The render runs to its end while this thread keeps its cell, so it has to take another one.
    std::thread([&] { a.RenderTable(); }).join();
    ReleaseFFTWorkCell(held);
    // Earlier tests in the same process may already have made more than two cells, and the pool
    // does not shrink.
    const int32_t two = std::max(before, 2);
    EXPECT_EQ(FFTWorkCellCount(), two);
    EXPECT_EQ(FreeFFTWorkCellCount(), two);
    std::barrier both(2);
    auto render = [&](ZSignalGenerator& g) {
        both.arrive_and_wait();
        for (int i = 0; i < 20; ++i)
            g.RenderTable();
    };
    std::thread ta(render, std::ref(a)), tb(render, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_EQ(FFTWorkCellCount(), two);
    EXPECT_EQ(FreeFFTWorkCellCount(), two);
    // Both generators have the same settings, so sharing cells across threads must not change a
    // single sample.
    EXPECT_EQ(TableOf(a), TableOf(b));
}

TEST(SignalGenerator, FFTWorkCellsAreKeptAndReused) {
    const int32_t before = FFTWorkCellCount();
    std::barrier both(2);
    auto user = [&] {
        ZFFTWorkCell* cell = AcquireFFTWorkCell();
        // Without this wait one thread could finish before the other starts, and a single cell
        // would serve both.
        both.arrive_and_wait(); // both hold a cell at once
        ReleaseFFTWorkCell(cell);
        // Releasing also sets the caller's pointer to null, so the cell cannot be used by accident
        // afterwards.
        EXPECT_EQ(cell, nullptr);
    };
    std::thread t1(user), t2(user);
    t1.join();
    t2.join();
    const int32_t made = FFTWorkCellCount() - before;
    // Cells that were free beforehand are used first, so fewer than two may be new.
    EXPECT_LE(made, 2);
    EXPECT_GE(FreeFFTWorkCellCount(), 2);
    ZFFTWorkCell* again = AcquireFFTWorkCell();
    EXPECT_EQ(FFTWorkCellCount() - before, made);
    ReleaseFFTWorkCell(again);
}

// The smoother directly and through the transform, against the circular
// convolution in double.
TEST(SmoothingFilter, DirectAndTransformAgree) {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> wave(N);
    for (float& v : wave)
        v = value(rng);
    for (double w : {30.5, 31.0, 47.2, 64.0, 100.0, 255.3, 256.0}) {
        ZSmoothingFilter filter(w);
        // The kernel has 2d + 1 values with its centre at index d.
        const int32_t d = filter.HalfLength();
        std::vector<float> direct(N), viaFFT(N), inPlace = wave;
        filter.Apply(direct.data(), wave.data(), N, false);
        filter.Apply(viaFFT.data(), wave.data(), N, true);
        // Source and destination are the same buffer here, and the result must equal that of
        // separate buffers exactly.
        filter.Apply(inPlace.data(), inPlace.data(), N, true);
        EXPECT_EQ(inPlace, viaFFT);
        const float* k = filter.Kernel();
        for (int32_t n = 0; n < N; n += 97) {
            double expected = 0;
            // Indices before the start wrap to the end of the cycle: for n = 0 and j = 0 the read
            // is at N - d. The inner addition of N is needed because the remainder of a negative
            // number is negative in C++.
            for (int32_t j = 0; j <= 2 * d; ++j)
                expected += k[j] * wave[(size_t)(((n + j - d) % N + N) % N)];
            ASSERT_NEAR(direct[n], expected, 1e-5) << w << " " << n;
            ASSERT_NEAR(viaFFT[n], expected, 1e-5) << w << " " << n;
        }
    }
    // A width of 1 is the lower limit and passes the wave through unchanged, even with the
    // transform allowed.
    ZSmoothingFilter narrow(1.0);
    std::vector<float> copy(N);
    narrow.Apply(copy.data(), wave.data(), N, true);
    EXPECT_EQ(copy, wave);
}

} // namespace
