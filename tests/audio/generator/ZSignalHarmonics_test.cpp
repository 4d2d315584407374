/*
 * Checks how a ZSignalGenerator turns harmonic magnitudes and phases into an 8192-sample table and
 * how it obtains those harmonics: from a seed, from a stored sample, by random parameters, or by
 * analysing a table. Expected values come from independent code here, a plain sine sum for
 * rendering and a re-written random sequence for generation, so the order of draws is part of what
 * is checked. Tests build their own generator, edit its public fields, call a step and compare
 * targetHarmonics, currentHarmonics or the table. RandomState is shared by the whole process, so
 * tests that predict or fix its draws store a known value first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZRandom.h"

namespace signal_harmonics_test {

// N samples hold one cycle of harmonic 1, so index 2048 is a quarter cycle, where a pure sine
// peaks. Harmonic h sits at array index h - 1.
constexpr int32_t N = 8192;
constexpr int32_t H = 256;

// The direct sum the synthesis stands for, scaled to a peak of 1.
std::vector<double> DirectSum(const ZHarmonics& r, int32_t count) {
    std::vector<double> out(N, 0.0);
    for (int32_t h = 1; h <= count; ++h) {
        // Amplitude is the square of the magnitude, so 0.5 contributes 0.25. Phase is counted in
        // cycles, hence the factor 2 pi below.
        const double a = (double)r.magnitude[h - 1] * r.magnitude[h - 1];
        if (a == 0) continue;
        for (int32_t t = 0; t < N; ++t)
            out[t] += a * std::sin(2 * M_PI * h * t / N + 2 * M_PI * r.phase[h - 1]);
    }
    double peak = 0;
    for (double v : out)
        peak = std::fmax(peak, std::fabs(v));
    // At least one of the first count magnitudes must be non-zero, or this divides by a zero peak.
    for (double& v : out)
        v /= peak;
    return out;
}

void ExpectNear(const std::vector<float>& got, const std::vector<double>& want, double tolerance) {
    // The fatal size check comes first because the loop indexes want with got's length.
    ASSERT_EQ(got.size(), want.size());
    double worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::fmax(worst, std::fabs(got[i] - want[i]));
    EXPECT_LT(worst, tolerance);
}

std::vector<float> Rendered(ZSignalGenerator& g, const ZHarmonics& r) {
    std::vector<float> out(N);
    g.RenderHarmonics(out.data(), r);
    return out;
}

// The generation's 64-bit sequence, written out again for the checks.
struct Sequence {
    uint64_t state;
    // The products wrap modulo 2^64, which unsigned arithmetic defines, so large seeds are fine. A
    // signed seed converts to its 64-bit pattern.
    explicit Sequence(uint64_t seed) : state(seed * (seed + 1) * 0xABCDEF12ull) {}
    double Next() {
        state = state * 214013ull + 2531011ull;
        // Steps first, then scales the new state by 2^-64, so 2^63 gives 0.5. The all-ones state
        // is mapped to 0 instead of rounding up to 1.
        return state == ~0ull ? 0.0 : std::ldexp((double)state, -64);
    }
};

// A generator whose sample harmonics are the whole input (SampleRatio 1).
void UseSample(ZSignalGenerator& g, const std::vector<float>& magnitudes) {
    g.harmonicsSample.sampleAvailable = true;
    // Clearing first removes what an earlier call left beyond the new values; one test calls this
    // twice on the same generator. The vector must not be longer than sampleMagnitude, as the copy
    // has no bound of its own.
    std::memset(g.harmonicsSample.sampleMagnitude, 0, sizeof g.harmonicsSample.sampleMagnitude);
    std::memcpy(g.harmonicsSample.sampleMagnitude, magnitudes.data(), magnitudes.size() * sizeof(float));
    g.targetHarmonics.SampleRatio = 1;
}

TEST(SignalHarmonics, ResetHarmonicsRenderAPureSineFromZero) {
    ZSignalGenerator g;
    g.mode = ZSignalGenerator::kModeHarmonics;
    g.RenderTable();
    const float* t = g.Table();
    EXPECT_NEAR(t[0], 0.0f, 1e-6);
    EXPECT_NEAR(t[2048], 1.0f, 1e-6);
    for (int32_t i = 0; i < N; i += 97)
        EXPECT_NEAR(t[i], std::sin(2 * M_PI * i / N), 1e-5) << i;
    EXPECT_EQ(t[N], t[0]); // guard samples
}

TEST(SignalHarmonics, EveryHarmonicAddsItsSquaredMagnitudeAsASine) {
    ZSignalGenerator g;
    ZHarmonics r;
    uint64_t state = 12345;
    for (int32_t i = 0; i < H; ++i) {
        r.magnitude[i] = (float)(StepRandom(state) / 4294967296.0);
        r.phase[i] = (float)(StepRandom(state) / 4294967296.0);
    }
    // The same 256 random harmonics are cut off at different counts, so entries past count must
    // have no influence on the result.
    for (int32_t count : {1, 7, 32, 256}) {
        g.harmonicsSample.count = count;
        ExpectNear(Rendered(g, r), DirectSum(r, count), 2e-5);
    }
    // Half the magnitude is a quarter of the amplitude.
    ZHarmonics two;
    two.magnitude[0] = 1;
    two.magnitude[2] = 0.5f;
    two.phase[2] = 0.25f;
    g.harmonicsSample.count = 3;
    std::vector<double> want(N);
    for (int32_t t = 0; t < N; ++t)
        want[t] = std::sin(2 * M_PI * t / N) + 0.25 * std::cos(2 * M_PI * 3 * t / N);
    const auto got = Rendered(g, two);
    // want is not scaled to a peak of 1, so the scale is taken from one sample. Index 100 works
    // because want is about 0.32 there, well away from zero.
    const double peak = got[100] / want[100];
    for (int32_t t = 0; t < N; t += 61)
        EXPECT_NEAR(got[t], want[t] * peak, 2e-5);
}

TEST(SignalHarmonics, PeakRuleAndInvert) {
    ZSignalGenerator g;
    ZHarmonics r;
    r.magnitude[0] = 0.5f;
    // Normalised or not, a wave above 1/4096 comes out at a peak of 1.
    for (bool normalize : {true, false}) {
        g.normalize = normalize;
        const auto out = Rendered(g, r);
        EXPECT_NEAR(out[2048], 1.0f, 1e-6);
    }
    // Without normalize a tiny wave is raised by 4096 only.
    g.normalize = false;
    r.magnitude[0] = 0.01f; // amplitude 1e-4
    EXPECT_NEAR(Rendered(g, r)[2048], 1e-4 * 4096, 1e-5);
    g.normalize = true;
    EXPECT_NEAR(Rendered(g, r)[2048], 1.0f, 1e-5);
    // Silence must stay exact zeros even with normalize on, where dividing by the peak would give
    // NaN.
    r.magnitude[0] = 0;
    for (float v : Rendered(g, r))
        ASSERT_EQ(v, 0.0f);
    r.magnitude[0] = 1;
    g.invert = true;
    EXPECT_NEAR(Rendered(g, r)[2048], -1.0f, 1e-6);
}

// A fresh generator and fresh harmonics per call leave the seed and the edit as the only inputs.
// edit is a plain function pointer, so lambdas passed here cannot capture.
ZHarmonics Generated(int64_t seed, void (*edit)(ZHarmonics&) = nullptr) {
    ZSignalGenerator g;
    g.harmonicsSample.seed = seed;
    ZHarmonics r;
    if (edit) edit(r);
    g.GenerateHarmonics(r);
    return r;
}

bool Same(const ZHarmonics& a, const ZHarmonics& b) {
    // Compares bit patterns, not values within a tolerance, and covers magnitudes and phases but
    // none of the parameters.
    return std::memcmp(a.magnitude, b.magnitude, sizeof a.magnitude) == 0 &&
           std::memcmp(a.phase, b.phase, sizeof a.phase) == 0;
}

TEST(SignalHarmonics, TheSameSeedGivesTheSameHarmonicsOnEveryThread) {
    auto busy = [](ZHarmonics& r) {
        // Non-zero settings for the later steps put those under the repeatability check too, not
        // just the plain draws.
        r.Sharpen = 0.3;
        r.Noise = 0.2;
        r.Clean = 0.1;
        r.Compress = 0.4;
        r.Harmonize = 0.3;
    };
    const ZHarmonics first = Generated(987654321, busy);
    ZHarmonics fromThreads[4];
    std::vector<std::thread> threads;
    // Each thread writes its own array element, and all are joined before the results are read, so
    // the test itself shares no mutable data.
    for (auto& r : fromThreads)
        threads.emplace_back([&r, busy] { r = Generated(987654321, busy); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : fromThreads)
        EXPECT_TRUE(Same(first, r));
    EXPECT_FALSE(Same(first, Generated(987654322, busy)));
    for (int32_t i = 0; i < H; ++i) {
        ASSERT_GE(first.magnitude[i], 0.0f);
        ASSERT_LE(first.magnitude[i], 1.0f);
    }
}

TEST(SignalHarmonics, NeutralParametersLeaveTheRandomLevels) {
    // Harmonicity 0 gives P = 1, Slope 0 gives S = 1, Fullness 1 keeps the
    // level as drawn, so the magnitudes are the draws themselves.
    const int64_t seed = 4242;
    const ZHarmonics r = Generated(seed, [](ZHarmonics& h) {
        h.Harmonicity = 0;
        h.Slope = 0;
        h.Fullness = 1;
        h.FundamentalMinimum = 0.25;
    });
    Sequence s(seed);
    std::vector<double> level(H), phase(H, 0.0);
    // The fundamental takes one draw, squeezed into the range from FundamentalMinimum to 1: a draw
    // of 0.5 gives 0.25 + 0.75 * 0.5 = 0.625. It has no phase draw, so its phase stays 0.
    level[0] = 0.25 + 0.75 * s.Next();
    for (int32_t h = 2; h <= H; ++h) {
        // Phase is drawn before level for each higher harmonic. Swapping the two lines would shift
        // every expectation after the fundamental.
        phase[h - 1] = s.Next();
        level[h - 1] = s.Next();
    }
    double largest = 0;
    for (double v : level)
        largest = std::fmax(largest, (double)(float)v);
    // Generated magnitudes are divided by the largest one, so the raw draws need the same scaling.
    // Phases are not scaled.
    for (int32_t i = 0; i < H; ++i) {
        EXPECT_NEAR(r.magnitude[i], (float)level[i] / largest, 1e-6) << i;
        EXPECT_NEAR(r.phase[i], phase[i], 1e-7) << i;
    }
}

TEST(SignalHarmonics, ConsonanceAndSlopeShapeTheSpectrum) {
    // Harmonicity 1 gives w^5: the octaves (w = 1) keep their level, a
    // harmonic 1 semitone away (17: y = 49.05) nearly nothing.
    const ZHarmonics r = Generated(77, [](ZHarmonics& h) {
        h.Harmonicity = 1;
        h.Slope = 0;
        h.Fullness = 1;
    });
    Sequence s(77);
    std::vector<double> drawn(H);
    drawn[0] = 0.75 + 0.25 * s.Next();
    for (int32_t h = 2; h <= H; ++h) {
        // Skips the phase draw to stay in step with the sequence.
        s.Next();
        drawn[h - 1] = s.Next();
    }
    // Ratios of two magnitudes cancel the normalisation, so the largest level need not be known.
    // Indices 1 and 3 are harmonics 2 and 4, both octaves.
    EXPECT_NEAR(r.magnitude[1] / r.magnitude[3], drawn[1] / drawn[3], 1e-5);
    const double y = 12 * std::log2(17.0), k = std::nearbyint(y);
    // With y = 49.05 the distance to the nearest semitone is 0.0496, so w is 0.1 - 0.0098 = 0.0902
    // and its fifth power about 6e-6.
    const double w17 = 0.1 - 4 * (y - k) * (y - k);
    EXPECT_NEAR(r.magnitude[16] / r.magnitude[1], drawn[16] * std::pow(std::fmax(w17, 0.0), 5) / drawn[1],
                1e-6);
    // Slope -1: S = (1 - (h - 1) / 256)^10.
    const ZHarmonics sloped = Generated(77, [](ZHarmonics& h) {
        h.Harmonicity = 0;
        h.Slope = -1;
        h.Fullness = 1;
    });
    // Harmonic 100 gets (157 / 256)^10, about 0.0075, and harmonic 2 about 0.96. The draws from
    // above are reused because the seed is the same and the parameters do not change the sequence.
    const double s100 = std::pow(1 - 99 / 256.0, 10), s2 = std::pow(1 - 1 / 256.0, 10);
    EXPECT_NEAR(sloped.magnitude[99] / sloped.magnitude[1], drawn[99] * s100 / (drawn[1] * s2), 1e-5);
}

TEST(SignalHarmonics, SampleHarmonicsAndPostSteps) {
    ZSignalGenerator g;
    // The loudest entry is 0.5, so normalising doubles the list to 1, 0.5, 0.25, 0.1, the values
    // the cases below start from.
    UseSample(g, {0.5f, 0.25f, 0.125f, 0.05f});
    g.harmonicsSample.samplePhase[1] = 0.3f;
    struct Case {
        // The wanted values follow these rules: sharpen 0.5 squares and sharpen -1 takes the
        // fourth root. Clean c ramps from 0 at 0.9c up to c, so with 0.26 the level 0.25 becomes
        // about 0.16. Compress 1 squeezes 0.001..1 into 0.999..1.
        const char* name;
        void (*edit)(ZHarmonics&);
        std::vector<float> want;
    } cases[] = {
        {"none", [](ZHarmonics&) {}, {1, 0.5f, 0.25f, 0.1f}},
        {"sharpen 0.5", [](ZHarmonics& h) { h.Sharpen = 0.5; }, {1, 0.25f, 0.0625f, 0.01f}},
        {"sharpen -1", [](ZHarmonics& h) { h.Sharpen = -1; }, {1, 0.840896f, 0.707107f, 0.562341f}},
        {"clean 0.5", [](ZHarmonics& h) { h.Clean = 0.5; }, {1, 0.5f, 0, 0}},
        {"clean 0.26", [](ZHarmonics& h) { h.Clean = 0.26; }, {1, 0.5f, (0.25f - 0.234f) * 9.99999809f, 0}},
        {"compress 1",
         [](ZHarmonics& h) { h.Compress = 1; },
         {(1 - 0.001f) * 0.001f / 0.999f + 0.999f, (0.5f - 0.001f) * 0.001f / 0.999f + 0.999f,
          (0.25f - 0.001f) * 0.001f / 0.999f + 0.999f, (0.1f - 0.001f) * 0.001f / 0.999f + 0.999f}},
    };
    for (const Case& c : cases) {
        // Generation writes into the same object that holds the parameters, so each case starts
        // from a reset; otherwise a sharpen setting would carry over into the clean cases.
        g.targetHarmonics.Reset();
        c.edit(g.targetHarmonics);
        g.GenerateHarmonics(g.targetHarmonics);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(g.targetHarmonics.magnitude[i], c.want[i], 2e-6) << c.name << " " << i;
        // An empty harmonic must stay at exactly 0, even under full compress, which lifts the
        // others to about 1. The sample's phase must pass through unchanged.
        EXPECT_EQ(g.targetHarmonics.magnitude[10], 0.0f) << c.name;
        EXPECT_EQ(g.targetHarmonics.phase[1], 0.3f) << c.name;
    }
}

TEST(SignalHarmonics, HarmonizeFeedsOctavesUpToTheLastHarmonic) {
    ZSignalGenerator g;
    UseSample(g, {1});
    g.targetHarmonics.Harmonize = 0.5;
    g.GenerateHarmonics(g.targetHarmonics);
    std::vector<float> want(H, 0.0f);
    want[0] = 1;
    // Each octave is fed by the one below after that has been fed itself: 1, 0.5, 0.25 and so on
    // down to 1/256 at harmonic 256. Powers of two are exact in float, so the comparison can be
    // exact.
    float v = 1;
    for (int32_t number = 2; number <= 256; number *= 2)
        want[number - 1] = v *= 0.5f;
    for (int32_t i = 0; i < H; ++i)
        EXPECT_EQ(g.targetHarmonics.magnitude[i], want[i]) << i;
    // Everything full: every index stays inside, all clamp to 1.
    UseSample(g, std::vector<float>(H, 1.0f));
    g.targetHarmonics.Harmonize = 1;
    g.GenerateHarmonics(g.targetHarmonics);
    for (float m : g.targetHarmonics.magnitude)
        EXPECT_EQ(m, 1.0f);
}

TEST(SignalHarmonics, HalfSampleRatioBlendsSampleAndGenerated) {
    ZSignalGenerator g;
    g.harmonicsSample.seed = 5;
    ZHarmonics generated;
    generated.Fullness = 1;
    generated.Harmonicity = 0;
    // Runs before UseSample, so this reference is made without a sample, from the same seed as the
    // blend below.
    g.GenerateHarmonics(generated);
    UseSample(g, {1});
    g.targetHarmonics.Fullness = 1;
    g.targetHarmonics.Harmonicity = 0;
    g.targetHarmonics.SampleRatio = 0.5;
    g.GenerateHarmonics(g.targetHarmonics);
    // Before normalising: 0.5 sample + 0.5 generated (unnormalised); the
    // shape of the upper harmonics is the generated one's.
    EXPECT_NEAR(g.targetHarmonics.magnitude[20] / g.targetHarmonics.magnitude[30],
                generated.magnitude[20] / generated.magnitude[30], 1e-5);
    // The sample's phase here is 0, so the blend leaves half the generated phase.
    EXPECT_NEAR(g.targetHarmonics.phase[5], 0.5 * generated.phase[5], 1e-6);
}

TEST(SignalHarmonics, RandomizeDrawsInOrder) {
    const uint64_t start = 0x123456789ABull;
    RandomState.store(start);
    ZSignalGenerator g;
    // Stored again after construction so that draws made while building the generator cannot shift
    // the expected sequence.
    RandomState.store(start);
    g.RandomizeHarmonicsGenerator(1.0);
    uint64_t s = start;
    // Maps a 32-bit draw to 0..1 by dividing by 2^32 - 1; the all-ones draw, which would give 1,
    // becomes 0 instead. V does the same for -1..1, with all ones giving -1.
    auto U = [&s] {
        const uint32_t n = StepRandom(s);
        return n == 0xFFFFFFFFu ? 0.0 : n * 2.3283064370807974e-10;
    };
    auto V = [&s] {
        const uint32_t n = StepRandom(s);
        return n == 0xFFFFFFFFu ? -1.0 : n * 4.6566128741615948e-10 - 1;
    };
    const ZHarmonics& r = g.targetHarmonics;
    EXPECT_DOUBLE_EQ(r.Harmonicity, 2 * std::sqrt(U()) - 1);
    // Held in a variable because calling U twice for the square would use up two draws.
    const double slope = U();
    EXPECT_DOUBLE_EQ(r.Slope, 2 * slope * slope - 1);
    EXPECT_DOUBLE_EQ(r.Fullness, U());
    EXPECT_DOUBLE_EQ(r.FundamentalMinimum, std::sqrt(U()));
    EXPECT_EQ(g.harmonicsSample.seed, (int64_t)StepRandom(s));
    // The second draw is taken only when the first is at most 0.5, so the number of draws depends
    // on their values. The loop below follows the same pattern.
    const double sharpen = U() > 0.5 ? -1.0 : V();
    EXPECT_DOUBLE_EQ(r.Sharpen, sharpen);
    for (double value : {r.Noise, r.Clean, r.Compress, r.Harmonize, r.SampleRatio}) {
        const double expected = U() > 0.5 ? 0.0 : U();
        EXPECT_DOUBLE_EQ(value, expected);
    }
    // Equal states prove that the generator used exactly as many draws as predicted, with none
    // left over.
    EXPECT_EQ(RandomState.load(), s);

    // A partial amount moves every parameter by V x amount, clamped.
    const int64_t seed = g.harmonicsSample.seed;
    ZHarmonics before;
    // r refers to the live target, which the next call changes, so the old values must be copied
    // first.
    before.CopyFrom(r);
    g.RandomizeHarmonicsGenerator(0.5);
    const double* old[10] = {
        &before.Harmonicity, &before.Slope,      &before.Fullness, &before.FundamentalMinimum,
        &before.Sharpen,     &before.Noise,      &before.Clean,    &before.Compress,
        &before.Harmonize,   &before.SampleRatio};
    const double now[10] = {r.Harmonicity, r.Slope, r.Fullness, r.FundamentalMinimum, r.Sharpen,
                            r.Noise,       r.Clean, r.Compress, r.Harmonize,          r.SampleRatio};
    for (int32_t i = 0; i < 10; ++i) {
        // Harmonicity, Slope and Sharpen range over -1..1, the others over 0..1. For example, an
        // old value of 0.9 with V = 0.6 moves to 1.2 and is clamped to 1.
        const double lo = i == 0 || i == 1 || i == 4 ? -1 : 0;
        EXPECT_DOUBLE_EQ(now[i], std::fmin(std::fmax(*old[i] + V() * 0.5, lo), 1.0)) << i;
    }
    // A partial amount keeps the seed; the full amount above drew a new one.
    EXPECT_EQ(g.harmonicsSample.seed, seed);
    for (int32_t i = 0; i < 200; ++i) {
        g.RandomizeHarmonicsGenerator(0.5);
        ASSERT_GE(r.Harmonicity, -1);
        ASSERT_LE(r.Harmonicity, 1);
    }
}

TEST(SignalHarmonics, AnalysisOfTheSineGivesTheFundamental) {
    ZSignalGenerator g;
    std::vector<float> sine(g.Table(), g.Table() + N);
    float magnitude[H], phase[H];
    g.AnalyzeTable(sine.data(), magnitude, phase);
    EXPECT_NEAR(magnitude[0], 1.0f, 1e-6);
    EXPECT_NEAR(phase[0], 0.0f, 1e-4);
    // The bound is loose because the square root enlarges rounding noise: an amplitude error of
    // 1e-6 already shows as a magnitude of 0.001.
    for (int32_t i = 1; i < H; ++i)
        EXPECT_LT(magnitude[i], 0.01f) << i;
    EXPECT_EQ(g.mode, ZSignalGenerator::kModeHarmonics);
    EXPECT_EQ(g.harmonicsSample.count, 256);
    // A cosine is a sine a quarter cycle on; without normalize the magnitude
    // is |X| / 4096 before the root.
    std::vector<float> cosine(N);
    for (int32_t t = 0; t < N; ++t)
        cosine[t] = (float)(0.25 * std::cos(2 * M_PI * 5 * t / N));
    g.normalize = false;
    g.AnalyzeTable(cosine.data(), magnitude, phase);
    // Five cycles land in harmonic 5, index 4. An amplitude of 0.25 gives |X| = 0.25 * 4096 =
    // 1024, so the magnitude is the root of 0.25, which is 0.5.
    EXPECT_NEAR(magnitude[4], std::sqrt(0.25 * 4096 / 4096), 1e-5);
    EXPECT_NEAR(phase[4], 0.25f, 1e-5);
    EXPECT_EQ(phase[0], 0.0f); // magnitude at most 0.001
}

TEST(SignalHarmonics, ConvertingARenderedTableGivesItsHarmonicsBack) {
    ZSignalGenerator g;
    g.target.position = ShapePositionSaw;
    g.CommitSettings();
    g.RenderTable();
    // A copy is needed, since the switch replaces the table and a pointer would end up comparing
    // the new wave with itself.
    const std::vector<float> saw(g.Table(), g.Table() + N);
    g.SwitchToHarmonics();
    EXPECT_EQ(g.mode, ZSignalGenerator::kModeHarmonics);
    EXPECT_EQ(0, std::memcmp(g.currentHarmonics.magnitude, g.targetHarmonics.magnitude, sizeof(float) * H));
    // 256 harmonics of the saw rebuild its shape.
    double dot = 0, a2 = 0, b2 = 0;
    for (int32_t t = 0; t < N; ++t) {
        dot += (double)g.Table()[t] * saw[t];
        a2 += (double)g.Table()[t] * g.Table()[t];
        b2 += (double)saw[t] * saw[t];
    }
    // This is the cosine of the angle between the two waves: it ignores a difference in scale, and
    // 1 means the same shape.
    EXPECT_GT(dot / std::sqrt(a2 * b2), 0.99);
    // Only Normal mode converts.
    ZHarmonics kept;
    kept.CopyFrom(g.targetHarmonics);
    // A marker value: a second conversion would overwrite it, so its survival shows that the call
    // did nothing in harmonics mode.
    g.targetHarmonics.magnitude[0] = 0.123f;
    g.SwitchToHarmonics();
    EXPECT_EQ(g.targetHarmonics.magnitude[0], 0.123f);
}

TEST(SignalHarmonics, DirtyHarmonicsRegenerateBeforeARender) {
    ZSignalGenerator g;
    g.mode = ZSignalGenerator::kModeHarmonics;
    g.harmonicsSample.seed = 31337;
    g.harmonicsDirty = true;
    g.RenderTable();
    EXPECT_FALSE(g.harmonicsDirty);
    const ZHarmonics want = Generated(31337);
    EXPECT_TRUE(Same(g.currentHarmonics, want));
    std::vector<float> preview(N);
    // The preview must also regenerate when dirty, here into targetHarmonics, and must match the
    // rendered table bit for bit.
    g.harmonicsDirty = true;
    g.RenderPreview(preview.data());
    EXPECT_TRUE(Same(g.targetHarmonics, want));
    EXPECT_EQ(0, std::memcmp(preview.data(), g.Table(), sizeof(float) * N));
}

TEST(SignalHarmonics, RandomPresetInHarmonicsModeGeneratesAndCommits) {
    ZSignalGenerator g;
    g.PostProcessRandomPreset();
    EXPECT_EQ(g.targetHarmonics.Harmonicity, 0.5); // Normal mode: nothing
    g.mode = ZSignalGenerator::kModeHarmonics;
    // A fixed state makes the run repeatable, so the check that Harmonicity moved away from 0.5
    // cannot fail by chance.
    RandomState.store(99);
    g.PostProcessRandomPreset();
    EXPECT_NE(g.targetHarmonics.Harmonicity, 0.5);
    EXPECT_TRUE(Same(g.currentHarmonics, g.targetHarmonics));
    // Same does not look at parameters, so Slope is compared separately to show that they are
    // committed along with the levels.
    EXPECT_EQ(g.currentHarmonics.Slope, g.targetHarmonics.Slope);
}

} // namespace signal_harmonics_test
