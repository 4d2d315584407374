/*
 * Tests the window generator against formulas written out here, and the overlap analyzer against
 * frames and spectra worked out by hand. An analyzer takes its frame length and overlap in Update,
 * then gathers fed samples until a frame is full, hands it on raw, windowed and transformed, and
 * keeps the overlapping tail for the next frame. A small subclass records these three stages, so
 * the tests can compare them with values computed separately through the window and the FFT.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/ZOverlapAnalyzer.h"
#include "audio/ZSignalWindow.h"
#include "base/ZException.h"

namespace {

TEST(ZSignalWindow, GeneratesEachTypeByItsFormula) {
    const int n = 9;
    const double d = n - 1;
    // Formulas span d = n - 1 = 8 steps, so both ends lie on the curve and the odd length puts
    // index 4 exactly in the middle.
    struct Case {
        int type;
        double (*value)(int i, double d);
    } cases[] = {
        {0, [](int, double) { return 1.0; }},
        {1, [](int i, double d) { return 0.53836 - 0.46164 * std::cos(2 * M_PI * i / d); }},
        {2, [](int i, double d) { return 0.5 - 0.5 * std::cos(2 * M_PI * i / d); }},
        {3,
         [](int i, double d) {
             return 0.42 - 0.5 * std::cos(2 * M_PI * i / d) + 0.08 * std::cos(4 * M_PI * i / d);
         }},
        {4, [](int i, double d) { return std::sin(M_PI * i / d); }},
        {5,
         [](int i, double d) {
             // At i = 4, v is 2 * 4 / 8 - 1 = 0 and sin(v) / v would be 0 / 0, so the limit 1 is
             // expected there.
             double v = 2 * i / d - 1;
             return std::fabs(v) < 1e-10 ? 1.0 : std::sin(v) / v;
         }},
        {6, [](int i, double d) { return 1 - std::fabs(2 * i / d - 1); }},
        {7,
         [](int i, double d) {
             double v = 5 * (i - d / 2) / d;
             return std::exp(-0.5 * v * v);
         }},
    };
    for (const auto& c : cases) {
        ZSignalWindow w;
        w.Generate(n, c.type, false);
        ASSERT_EQ(w.GetLength(), n);
        double sum = 0, sum2 = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(w.Values()[i], c.value(i, d), 1e-6) << "type " << c.type << " i " << i;
            sum += w.Values()[i];
            sum2 += w.Values()[i] * w.Values()[i];
        }
        EXPECT_NEAR(w.GetSum(), sum, 1e-5);
        EXPECT_NEAR(w.GetSumOfSquares(), sum2, 1e-5);
    }
}

TEST(ZSignalWindow, KaiserIsFlatBelow20DecibelsAndPeaksAtTheMiddle) {
    ZSignalWindow w;
    w.kaiserAttenuation = 19.9;
    w.Generate(8, kWindowKaiser, false);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(w.Values()[i], 1.0f);
    w.kaiserAttenuation = 60;
    w.Generate(8, kWindowKaiser, false);
    // With 8 values the peak is at index 4, half the length, and not between 3 and 4 as a span of
    // n - 1 would put it.
    EXPECT_FLOAT_EQ(w.Values()[4], 1.0f);
    EXPECT_LT(w.Values()[1], w.Values()[2]);
    // I0(beta / 2) for a 60 dB window, beta / 2 = 0.0551 * 60 - 0.47937.
    const double h = 0.0551 * 60 - 0.47937;
    EXPECT_NEAR(w.Values()[0], 1 / std::cyl_bessel_i(0.0, 2 * h), 1e-6);
}

// The second half stays as generated, so values four apart add up to one: comp[i] + comp[4 + i] =
// 1.
TEST(ZSignalWindow, ComplementaryMakesTheFirstHalfOneMinusTheSecond) {
    ZSignalWindow plain, comp;
    plain.Generate(8, kWindowHann, false);
    comp.Generate(8, kWindowHann, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(comp.Values()[i], 1 - plain.Values()[4 + i]);
    for (int i = 4; i < 8; ++i)
        EXPECT_FLOAT_EQ(comp.Values()[i], plain.Values()[i]);
}

TEST(ZSignalWindow, EdgeLengthsAndTypes) {
    ZSignalWindow w;
    w.Generate(0, kWindowHann, false);
    EXPECT_EQ(w.GetLength(), 0);
    EXPECT_EQ(w.GetSum(), 0);
    // One value has no span to shape: every type gives 1, never NaN.
    for (int type = 0; type < 9; ++type) {
        w.Generate(1, type, false);
        EXPECT_EQ(w.Values()[0], 1.0f) << type;
    }
    try {
        w.Generate(4, 9, false);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Unknown signal window type.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    // Nothing to generate, nothing to complain about.
    EXPECT_NO_THROW(w.Generate(0, 9, false));
}

// The 42 written into the values shows whether they were generated again. It outlives a change of
// the complementary flag alone, so such a change leaves the old shape in place.
TEST(ZSignalWindow, UpdateRegeneratesOnlyOnTypeOrLength) {
    ZSignalWindow w;
    w.Update(16, kWindowHann, false);
    w.values[3] = 42;
    w.Update(16, kWindowHann, true);
    EXPECT_EQ(w.Values()[3], 42);
    w.Update(16, kWindowBlackman, false);
    EXPECT_NE(w.Values()[3], 42);
}

class CountingAnalyzer : public ZOverlapAnalyzer {
public:
    int frames = 0, windowed = 0, spectra = 0;
    std::vector<std::vector<float>> raw;
    std::vector<float> lastSpectrum;

protected:
    // Copies the frame before windowing, so it can be compared with the fed samples themselves.
    void OnFrame(int32_t length, float* f) override {
        ++frames;
        raw.emplace_back(f, f + length);
    }
    void OnWindowedFrame(int32_t, float*) override { ++windowed; }
    void OnSpectrum(int32_t length, float* s) override {
        ++spectra;
        lastSpectrum.assign(s, s + length);
    }
};

TEST(ZOverlapAnalyzer, TransformsEachFullFrameAndKeepsTheOverlap) {
    CountingAnalyzer a;
    a.frameLength = 16;
    a.overlap = 0.5;
    a.Update();
    EXPECT_EQ(a.keptSamples, 8);
    EXPECT_DOUBLE_EQ(a.keptFraction, 0.5);
    EXPECT_DOUBLE_EQ(a.advanceFraction, 0.5);
    std::vector<float> samples(40);
    for (int i = 0; i < 40; ++i)
        samples[i] = (float)i;
    // 2.5 frames in pieces of uneven length: frames after 16, 24, 32, 40.
    a.Feed(samples.data(), 7);
    EXPECT_EQ(a.frames, 0);
    a.Feed(samples.data() + 7, 20);
    EXPECT_EQ(a.frames, 2);
    a.Feed(samples.data() + 27, 13);
    EXPECT_EQ(a.frames, 4);
    EXPECT_EQ(a.windowed, 4);
    EXPECT_EQ(a.spectra, 4);
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(a.raw[f][i], 8 * f + i);
    // The 8 kept samples already count towards the next frame, which needs only 8 more.
    EXPECT_EQ(a.fillPosition, 8);

    // The last spectrum is the windowed last frame's.
    ZSignalWindow w;
    // No window was chosen above, so this also pins Hann as the analyzer's default. The last frame
    // starts at sample 3 * 8 = 24.
    w.Generate(16, kWindowHann, false);
    std::vector<float> expect(16);
    for (int i = 0; i < 16; ++i)
        expect[i] = (24 + i) * w.Values()[i];
    ZFFT fft;
    fft.SetSize(16);
    fft.Forward(expect.data(), expect.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(a.lastSpectrum[i], expect[i]);
}

// Kept samples stop at length - 1, so each frame moves on by at least one sample even at full
// overlap. A negative overlap counts as none, and 10 * 0.99 = 9.9 gives 9.
TEST(ZOverlapAnalyzer, KeptSamplesStayBelowTheFrame) {
    struct Case {
        int32_t length;
        double overlap;
        int32_t kept;
    } cases[] = {{10, 1.0, 9}, {10, 0.99, 9}, {10, -0.5, 0}, {10, 0.0, 0}, {1000, 0.75, 750}};
    for (const auto& c : cases) {
        ZOverlapAnalyzer a;
        a.frameLength = c.length;
        a.overlap = c.overlap;
        a.Update();
        EXPECT_EQ(a.keptSamples, c.kept) << c.length << " " << c.overlap;
    }
}

TEST(ZOverlapAnalyzer, ResetStartsANewFrameAndAnEmptyAnalyzerTakesNothing) {
    CountingAnalyzer a;
    float samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    a.Feed(samples, 8); // no frame length: nothing, and no endless loop
    EXPECT_EQ(a.frames, 0);
    a.frameLength = 8;
    a.overlap = 0.25;
    a.Update();
    a.Feed(samples, 5);
    // Without the reset, the 5 samples held here and the next 7 would complete a frame of 8 too
    // early.
    a.Reset();
    EXPECT_EQ(a.fillPosition, 0);
    a.Feed(samples, 7);
    EXPECT_EQ(a.frames, 0);
    a.Feed(samples, 1);
    EXPECT_EQ(a.frames, 1);
    EXPECT_EQ(a.raw[0][0], 1);
    EXPECT_EQ(a.raw[0][7], 1);
}

} // namespace
