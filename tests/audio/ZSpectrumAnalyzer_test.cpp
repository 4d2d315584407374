#include "audio/ZSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/ZAudioSamples.h"
#include "graphics/ZBitmap.h"
#include "tests/support/CatchException.h"

namespace {

void MakeSine(ZAudioSamples& s, double rate, double frequency, int32_t length, double amplitude = 1.0) {
    s.SetFormat(1, rate, length, false);
    for (int32_t i = 0; i < length; ++i)
        s.Channel(0)[i] = (float)(amplitude * std::sin(2 * M_PI * frequency * i / rate));
}

// The row of the 1024-row scale nearest to a frequency.
double RowOf(double frequency) {
    return (std::log10(frequency) - std::log10(20.0)) / (std::log10(20000.0) - std::log10(20.0)) * 1023;
}

// The brightest pixel of column x (time along x): its y counted from the bottom.
int32_t BrightestFromBottom(const ZBitmap& b, int32_t x) {
    int32_t best = 0;
    uint32_t level = 0;
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        const ZColor c = b.GetRow(y)[x];
        const uint32_t sum = c.R() + c.G() + c.B() + c.A();
        if (sum > level) level = sum, best = b.GetHeight() - 1 - y;
    }
    return best;
}

// The middle of the rows drawn in the last colour (full level) in column x,
// counted from the bottom; -1 when there are none.
double FullLevelCentre(const ZBitmap& b, int32_t x) {
    double sum = 0;
    int32_t count = 0;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        if (b.GetRow(y)[x].value == 0xFFFFFFFFu) sum += b.GetHeight() - 1 - y, ++count;
    return count ? sum / count : -1;
}

} // namespace

TEST(ZSpectrumAnalyzer, BitmapAndSampleChecks) {
    ZSpectrumAnalyzer analyzer;
    ZAudioSamples s;
    MakeSine(s, 44100, 440, 1000);
    ZBitmap empty;
    const ZException e = testsupport::CatchZException([&] { analyzer.Render(s, empty); });
    EXPECT_EQ(e.GetMessage(), ZString("Bitmap is not initialized."));
    EXPECT_EQ(e.GetCode(), 0);
    ZBitmap bitmap;
    bitmap.SetSize({8, 16});
    ZAudioSamples none;
    none.SetFormat(1, 44100, 0, false);
    analyzer.Render(none, bitmap);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(bitmap.GetRow(y)[x].value, 0u);
    // A rate that is not a positive number draws nothing either.
    bitmap.Fill(ZColor(0xFF00FF00));
    s.SampleRate = 0;
    analyzer.Render(s, bitmap);
    EXPECT_EQ(bitmap.GetRow(3)[3].value, 0u);
    EXPECT_TRUE(analyzer.Tasks.IsEmpty());
}

TEST(ZSpectrumAnalyzer, FftSizesAndGradient) {
    EXPECT_EQ(ZSpectrumAnalyzer::FftSizeFor(48000), 4096);
    EXPECT_EQ(ZSpectrumAnalyzer::FftSizeFor(44100), 4096);
    EXPECT_EQ(ZSpectrumAnalyzer::FftSizeFor(8000), 512);
    EXPECT_EQ(ZSpectrumAnalyzer::FftSizeFor(1e15), 1 << 18);
    ZSpectrumAnalyzer a;
    EXPECT_EQ(a.GradientColor(0).value, 0x00000000u);
    EXPECT_EQ(a.GradientColor(-3).value, 0x00000000u);
    EXPECT_EQ(a.GradientColor(0.2f).value, 0xFF143C78u);
    EXPECT_EQ(a.GradientColor(0.8f).value, 0xFFFFFFFFu);
    EXPECT_EQ(a.GradientColor(5).value, 0xFFFFFFFFu);
    // Halfway between the second and third colours, channel by channel.
    const ZColor mid = a.GradientColor(0.3f);
    EXPECT_EQ(mid.R(), (0x14 * 127 + 0xBE * 128) >> 8);
    EXPECT_EQ(mid.B(), (0x78 * 127 + 0x00 * 128) >> 8);
}

TEST(ZSpectrumAnalyzer, SinesLandInTheirRows) {
    ZSpectrumAnalyzer analyzer;
    analyzer.MinLevel = -140;
    analyzer.MaxLevel = 0;
    analyzer.EndSample = 44099;
    for (double f : {100.0, 1000.0, 5000.0}) {
        ZAudioSamples s;
        MakeSine(s, 44100, f, 44100);
        ZBitmap bitmap;
        bitmap.SetSize({16, 1024});
        analyzer.Render(s, bitmap);
        for (int32_t x = 2; x < 14; ++x) {
            // The level falls off slower in bins than in rows at low frequencies.
            EXPECT_NEAR(FullLevelCentre(bitmap, x), RowOf(f), f < 500 ? 6 : 2.5) << f << " column " << x;
            // Full scale: about -6 dB after the window, in the last colour.
            EXPECT_EQ(bitmap.GetRow(1023 - (int32_t)std::lround(RowOf(f)))[x].value, 0xFFFFFFFFu) << f;
        }
    }
}

TEST(ZSpectrumAnalyzer, AtEightKilohertzTheRowsAboveNyquistAreDark) {
    ZSpectrumAnalyzer analyzer;
    analyzer.EndSample = 7999;
    ZAudioSamples s;
    MakeSine(s, 8000, 1000, 8000);
    for (int32_t i = 0; i < 8000; ++i) // some noise everywhere
        s.Channel(0)[i] += (float)(((i * 7919) % 101) / 101.0 - 0.5) * 0.1f;
    ZBitmap bitmap;
    bitmap.SetSize({4, 1024});
    analyzer.Render(s, bitmap);
    const int32_t nyquistRow = (int32_t)std::ceil(RowOf(3999));
    for (int32_t row = nyquistRow + 2; row < 1024; ++row)
        ASSERT_EQ(bitmap.GetRow(1023 - row)[1].value, 0u) << row;
    EXPECT_NE(bitmap.GetRow(1023 - nyquistRow + 20)[1].value, 0u);
}

TEST(ZSpectrumAnalyzer, OneTaskAndManyDrawTheSameAndOneLineUsesOneTask) {
    ZAudioSamples s;
    MakeSine(s, 22050, 300, 30000);
    for (int32_t i = 0; i < 30000; ++i)
        s.Channel(0)[i] *= (float)(i / 30000.0);
    ZSpectrumAnalyzer many, one;
    many.EndSample = one.EndSample = 29999;
    one.Tasks.Add(std::make_unique<ZSpectrumTask>(one));
    for (bool vertical : {false, true}) {
        many.Vertical = one.Vertical = vertical;
        ZBitmap a, b;
        a.SetSize({37, 53});
        b.SetSize({37, 53});
        many.Render(s, a);
        one.Render(s, b);
        for (int32_t y = 0; y < 53; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_EQ(a.GetRow(y)[x].value, b.GetRow(y)[x].value) << vertical << " " << x << "," << y;
    }
    EXPECT_GE(many.Tasks.Count(), 1);
    // The drawing shows the rising level: dark early, bright late.
    many.Vertical = 0;
    ZBitmap wide;
    wide.SetSize({20, 64});
    many.Render(s, wide);
    EXPECT_LT(BrightestFromBottom(wide, 0), BrightestFromBottom(wide, 19) + 1);
    EXPECT_EQ(FullLevelCentre(wide, 0), -1);
    EXPECT_GT(FullLevelCentre(wide, 19), 0);
    // One time line: one task, placed at the start sample.
    ZBitmap line;
    line.SetSize({1, 64});
    many.Vertical = 0;
    many.StartSample = 15000;
    many.Render(s, line);
    EXPECT_NE(line.GetRow(40)[0].value, 0u);
}
