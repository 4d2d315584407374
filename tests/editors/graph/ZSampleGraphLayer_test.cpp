// The sample graph layer in a graph editor of the headless system: the
// bitmap's size and lazy rendering, the samples a zoom selects, one channel
// borrowed, the stretch with the layer's alpha, the colours, the duration
// label of a sox-made stereo file, the Y zoom and the spectrogram.

#include <gtest/gtest.h>

#include <cmath>

#include "editors/graph/ZSampleGraphLayer.h"
#include "graphics/ZSampleCurves.h"
#include "tests/editors/graph/AudioViewFixture.h"

namespace {

using audioviewtest::FillSamples;

// Pixels lie row by row with no padding between rows. Coordinates are not checked, so callers stay
// within the bitmap's size.
ZColor Px(const ZBitmap& b, int32_t x, int32_t y) {
    return b.GetPixels()[(size_t)y * b.GetWidth() + x];
}
using audioviewtest::StretchRecorder;

// Fixture that drives the layer directly: a test sets a source and a plot, renders or paints, and
// compares the layer's bitmap with one painted here. No source is set at first, so each test picks
// its own.
class SampleLayer : public graphtest::GraphEditorTest {
protected:
    void SetUp() override {
        GraphEditorTest::SetUp();
        ShowAt(ZPoint{400, 300});
        editor->AddLayer(&layer, false);
    }
    void TearDown() override {
        // The layer is a fixture member, so it has to leave the editor before the base class
        // clears up.
        editor->RemoveLayer(&layer, false);
        GraphEditorTest::TearDown();
    }
    // A fixed plot, mapped again as a layout would.
    void UsePlot(ZRect plot) {
        editor->plot = plot;
        layer.UpdateMapping(editor);
    }
    // The arguments are fractions of the full ranges. With linear scaling a Y fraction f stands
    // for the sample value 2f - 1, so 0.25..0.75 shows -0.5..0.5.
    void Zoom(double x0, double x1, double y0, double y1) {
        editor->xStart.Set(x0), editor->xEnd.Set(x1), editor->yStart.Set(y0), editor->yEnd.Set(y1);
        layer.UpdateMapping(editor);
    }
    // Calls Render without Paint: the bitmap is brought up to date if a render is pending, and
    // nothing is stretched to the screen.
    void RenderNow() {
        RecordingDrawerFor d(editor);
        layer.Render(editor, &d.drawer);
    }
    struct RecordingDrawerFor {
        explicit RecordingDrawerFor(ZControl* c) : drawer(c) {}
        StretchRecorder drawer;
    };
    // What the curve painter makes of the samples for the bitmap's size.
    ZBitmap Expected(const ZAudioSamples& s, int32_t first, int32_t last, double low, double high) {
        // The size is taken from the layer's bitmap, so call this after a render. A wrong size
        // would go unnoticed here, which is why tests check it separately.
        ZBitmap expected(ZSize{layer.GetBitmap().GetWidth(), layer.GetBitmap().GetHeight()});
        expected.Fill(ZColor(0x00FFFFFF));
        StretchRecorder d(editor);
        ZColor c = layer.GetColor(editor, &d);
        // The picture is made with opaque colours. The layer's alpha is applied later, when the
        // bitmap is stretched.
        c.SetA(255);
        ZColor even = c, odd = c;
        uint8_t h, sat, v;
        RGBToHSV(c, h, sat, v);
        // Without a custom colour the layer's colour supplies just the brightness: even channels
        // get hue 0 and odd ones hue 96, both fully saturated. The floor of 64 keeps the curve
        // visible if the layer's colour is very dark, so a brightness of 20 becomes 64.
        HSVToRGB(even, 0, 255, std::max<uint8_t>(v, 64));
        HSVToRGB(odd, 96, 255, std::max<uint8_t>(v, 64));
        PaintSampleCurves(s.GetSampleView(), expected, false, first, last, low, high, even, odd, 0);
        return expected;
    }
    static bool SamePixels(const ZBitmap& a, const ZBitmap& b) {
        // Sizes are compared first, since the loops below would otherwise read outside the smaller
        // bitmap.
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x)
                if (Px(a, x, y) != Px(b, x, y)) return false;
        return true;
    }
    // Counts pixels with any alpha. The fill 0x00FFFFFF has none, so an untouched bitmap gives 0.
    static int32_t PaintedPixels(const ZBitmap& b) {
        int32_t n = 0;
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            for (int32_t x = 0; x < b.GetWidth(); ++x)
                n += Px(b, x, y).A() != 0;
        return n;
    }

    ZSampleGraphLayer layer;
    ZAudioSamples samples;
};

TEST_F(SampleLayer, RendersOncePerChangeIntoABitmapOfThePlotsInclusiveSize) {
    EXPECT_FLOAT_EQ(layer.alphaFactor, 0.75f);
    FillSamples(samples, 1, 1000, 48000, [](int32_t, int32_t i) { return (float)std::sin(i * 0.05); });
    layer.SetSource(&samples);
    EXPECT_TRUE(layer.IsRenderPending());
    UsePlot(ZRect{10, 10, 310, 130});
    RenderNow();
    ZBitmap& b = layer.GetBitmap();
    // Plot edges are inclusive: 310 - 10 + 1 = 301 wide and 130 - 10 + 1 = 121 high.
    ASSERT_EQ(b.GetWidth(), 301);
    ASSERT_EQ(b.GetHeight(), 121);
    EXPECT_FALSE(layer.IsRenderPending());
    EXPECT_EQ(Px(b, 0, 0), ZColor(0x00FFFFFF)); // the fill outside the curve
    EXPECT_GT(PaintedPixels(b), 300);
    // A repaint without a change leaves the picture as it is.
    b.GetPixels()[0] = ZColor(0x12345678);
    RenderNow();
    EXPECT_EQ(Px(b, 0, 0), ZColor(0x12345678));
    // Every mapping renders again, a zoom of Y alone included.
    Zoom(0, 1, 0.25, 0.75);
    EXPECT_TRUE(layer.IsRenderPending());
    RenderNow();
    EXPECT_EQ(Px(b, 0, 0), ZColor(0x00FFFFFF));
    // Sample indices are inclusive, so all 1000 samples are 0..999.
    EXPECT_TRUE(SamePixels(b, Expected(samples, 0, 999, -0.5, 0.5)));
    // A plot of another size renders even without a mapping.
    editor->plot = ZRect{0, 0, 99, 49};
    RenderNow();
    EXPECT_EQ(b.GetWidth(), 100);
    EXPECT_EQ(b.GetHeight(), 50);
}

TEST_F(SampleLayer, TheXZoomPicksTheSamplesShown) {
    // A ramp from -1 to 1: zoomed to the second half, the curve starts in
    // the middle and ends at the top.
    FillSamples(samples, 1, 1000, 48000, [](int32_t, int32_t i) { return (float)(-1 + 2.0 * i / 999); });
    layer.SetSource(&samples);
    UsePlot(ZRect{10, 10, 310, 130});
    Zoom(0.5, 1, 0, 1);
    RenderNow();
    ZBitmap& b = layer.GetBitmap();
    // 0.5 x 1000 = 500 is the first sample shown and 999 the last.
    EXPECT_TRUE(SamePixels(b, Expected(samples, 500, 999, -1, 1)));
    EXPECT_FALSE(SamePixels(b, Expected(samples, 0, 999, -1, 1)));
    // The topmost painted row of a column, or -1 if the column is empty.
    auto paintedRow = [&](int32_t x) {
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            if (Px(b, x, y).A() != 0) return y;
        return -1;
    };
    // Sample 500 is -1 + 1000 / 999, about 0.001, so it falls on the middle one of 121 rows, row
    // 60. The last sample is 1 and touches the top.
    EXPECT_NEAR(paintedRow(0), 60, 2);
    EXPECT_LE(paintedRow(300), 1);
}

TEST_F(SampleLayer, OneChannelIsBorrowedAndAMissingOneShowsNothing) {
    // One channel is silent and the other a sine, so showing the wrong channel cannot pass.
    FillSamples(samples, 2, 500, 48000,
                [](int32_t c, int32_t i) { return c == 0 ? 0.0f : (float)std::sin(i * 0.1) * 0.5f; });
    layer.SetSource(&samples);
    UsePlot(ZRect{0, 0, 199, 99});
    layer.channel = 1;
    RenderNow();
    ZAudioSamples second;
    FillSamples(second, 1, 500, 48000, [&](int32_t, int32_t i) { return samples.Channel(1)[i]; });
    // The reference has a single channel, so a channel shown alone is painted in the even colour,
    // whatever its own index.
    EXPECT_TRUE(SamePixels(layer.GetBitmap(), Expected(second, 0, 499, -1, 1)));
    EXPECT_EQ(samples.StoredChannels(), 2); // the source is left as it was

    layer.channel = 2;
    // Changing the channel field does not by itself start a render; the mapping marks one as
    // pending.
    layer.UpdateMapping(editor);
    StretchRecorder d(editor);
    layer.Paint(editor, &d);
    // With channels 0 and 1 stored, index 2 does not exist. The bitmap shrinks to nothing, so the
    // picture of channel 1 cannot linger.
    EXPECT_EQ(layer.GetBitmap().GetWidth(), 0);
    EXPECT_TRUE(d.stretches.empty());
}

TEST_F(SampleLayer, StretchesWithTheLayersAlphaAndDrawsNothingWithoutASource) {
    StretchRecorder none(editor);
    layer.Paint(editor, &none);
    EXPECT_TRUE(none.stretches.empty());

    FillSamples(samples, 1, 100, 48000, [](int32_t, int32_t i) { return i % 2 ? 0.5f : -0.5f; });
    layer.SetSource(&samples);
    UsePlot(ZRect{10, 10, 310, 130});
    StretchRecorder d(editor);
    layer.Paint(editor, &d);
    ASSERT_EQ(d.stretches.size(), 1u);
    EXPECT_EQ(d.stretches[0].rect, (ZRect{10, 10, 310, 130}));
    // Source and target are both 301 x 121 inclusive, so the picture is copied one to one.
    EXPECT_EQ(d.stretches[0].source, (ZRect{0, 0, 300, 120}));
    EXPECT_EQ(d.stretches[0].alpha, layer.GetColor(editor, &d).A());
    EXPECT_LT(d.stretches[0].alpha, 255);
}

TEST_F(SampleLayer, ACustomColourTurnsTheOddChannelsHueBy40) {
    FillSamples(samples, 2, 300, 48000, [](int32_t c, int32_t) { return c == 0 ? 0.5f : -0.5f; });
    layer.customColor = ZColor(0xFF2040C0);
    layer.SetSource(&samples);
    UsePlot(ZRect{0, 0, 99, 99});
    RenderNow();
    ZBitmap& b = layer.GetBitmap();
    // The even channel at 0.5 (row 25), the odd one at -0.5 (row 74).
    auto colourInColumn = [&](int32_t x, int32_t from, int32_t to) {
        // Looks for full alpha, so a blended edge pixel is not taken for the curve's colour. If
        // there is none, the zero colour returned fails the comparison.
        for (int32_t y = from; y <= to; ++y)
            if (Px(b, x, y).A() == 255) return Px(b, x, y);
        return ZColor(0);
    };
    StretchRecorder d(editor);
    ZColor c = layer.GetColor(editor, &d);
    c.SetA(255);
    ZColor odd = c;
    uint8_t h, s, v;
    RGBToHSV(c, h, s, v);
    // The hue is a byte, so the cast lets it wrap: 230 + 40 becomes 14. Saturation and brightness
    // stay as they are, unlike in the default colours.
    HSVToRGB(odd, (uint8_t)(h + 40), s, v);
    EXPECT_EQ(colourInColumn(50, 20, 30).RGB(), c.RGB());
    EXPECT_EQ(colourInColumn(50, 70, 80).RGB(), odd.RGB());
}

TEST_F(SampleLayer, TheDurationLabelOfASoxStereoFile) {
    testsupport::TempFolder folder;
    audioviewtest::SoxSamples(samples, folder, "stereo", 44100, 2, {"1.5", "sine", "440"});
    ASSERT_EQ(samples.StoredChannels(), 2);
    EXPECT_EQ(FormatSampleDuration(samples.Length, samples.SampleRate).ToStdString(), "1.500");
    layer.SetSource(&samples);
    layer.sampleFlags |= ZSampleGraphLayer::kDurationLabel;
    UsePlot(ZRect{10, 10, 310, 130});
    StretchRecorder d(editor);
    layer.Paint(editor, &d);
    ASSERT_EQ(d.Texts(), std::vector<std::string>{"1.500"});
    EXPECT_EQ(d.texts[0].rect, (ZRect{10, 10, 310, 130}));
    EXPECT_TRUE(d.texts[0].layout & kTextRight);
    // Whole seconds and milliseconds to the nearest.
    EXPECT_EQ(FormatSampleDuration(48000 * 62 + 24, 48000).ToStdString(), "62.001");
    EXPECT_EQ(FormatSampleDuration(0, 48000).ToStdString(), "0.000");
    // A rate of 0 gives a zero duration instead of a division by it.
    EXPECT_EQ(FormatSampleDuration(100, 0).ToStdString(), "0.000");
}

TEST_F(SampleLayer, ScaleModesMapTheValueWindowOnlyInLinearMode) {
    FillSamples(samples, 1, 400, 48000, [](int32_t, int32_t i) { return (float)std::sin(i * 0.03); });
    layer.SetSource(&samples);
    UsePlot(ZRect{0, 0, 199, 99});
    for (int32_t mode : {1, 2, 3, 4}) {
        layer.scaleMode = mode;
        // The mode is a plain field, so the mapping is renewed to make the next RenderNow paint
        // again.
        layer.UpdateMapping(editor);
        RenderNow();
        ZBitmap expected(ZSize{200, 100});
        expected.Fill(ZColor(0x00FFFFFF));
        StretchRecorder d(editor);
        ZColor c = layer.GetColor(editor, &d);
        c.SetA(255);
        ZColor even = c, odd = c;
        uint8_t h, s, v;
        RGBToHSV(c, h, s, v);
        HSVToRGB(even, 0, 255, std::max<uint8_t>(v, 64));
        HSVToRGB(odd, 96, 255, std::max<uint8_t>(v, 64));
        // Painted by hand because Expected passes mode 0. In these modes the Y window goes to the
        // painter as plain fractions, 0..1 at full zoom, where linear mode would get -1..1.
        PaintSampleCurves(samples.GetSampleView(), expected, false, 0, 399, 0, 1, even, odd, mode);
        EXPECT_TRUE(SamePixels(layer.GetBitmap(), expected)) << mode;
    }
}

TEST_F(SampleLayer, TheSpectrogramGetsTheWindowsAndLevels) {
    FillSamples(samples, 1, 48000, 48000, [](int32_t, int32_t i) { return (float)std::sin(i * 0.2); });
    layer.SetSource(&samples);
    layer.sampleFlags |= ZSampleGraphLayer::kSpectrogram;
    layer.decibelFloor = -90;
    UsePlot(ZRect{0, 0, 99, 63});
    Zoom(0.25, 0.75, 0.1, 0.9);
    RenderNow();
    // 0.25 and 0.75 of 48000 samples.
    EXPECT_EQ(layer.spectrogram.StartSample, 12000);
    EXPECT_EQ(layer.spectrogram.EndSample, 36000);
    // The zoom passes through float on its way, so the expected value is the widened 0.1f; a
    // double 0.1 would not compare equal.
    EXPECT_DOUBLE_EQ(layer.spectrogram.FrequencyFrom, (double)0.1f);
    EXPECT_DOUBLE_EQ(layer.spectrogram.FrequencyTo, (double)0.9f);
    EXPECT_EQ(layer.spectrogram.MinLevel, -90);
    EXPECT_EQ(layer.spectrogram.Vertical, 0);
    EXPECT_GT(PaintedPixels(layer.GetBitmap()), 100);
    // Vertical: the windows are exchanged.
    layer.sampleFlags |= ZSampleGraphLayer::kVertical;
    layer.UpdateMapping(editor);
    RenderNow();
    EXPECT_EQ(layer.spectrogram.Vertical, 1);
    // The sample window now comes from the Y zoom: 0.1 and 0.9 of 48000 give 4800 and 43200.
    EXPECT_EQ(layer.spectrogram.StartSample, 4800);
    EXPECT_EQ(layer.spectrogram.EndSample, 43200);
}

TEST_F(SampleLayer, AnEmptySourceLeavesTheFill) {
    layer.SetSource(&samples);
    UsePlot(ZRect{0, 0, 49, 49});
    RenderNow();
    // A source without samples still gets a bitmap of the plot's size, unlike a missing channel,
    // whose bitmap is empty.
    EXPECT_EQ(layer.GetBitmap().GetWidth(), 50);
    EXPECT_EQ(PaintedPixels(layer.GetBitmap()), 0);
    // A bitmap of the caller's is rendered into instead.
    ZBitmap mine;
    FillSamples(samples, 1, 100, 48000, [](int32_t, int32_t) { return 0.25f; });
    layer.SetSource(&samples, &mine);
    // SetSource marks a render as pending, so no new mapping is needed, and the caller's empty
    // bitmap is brought to the plot's size.
    RenderNow();
    EXPECT_EQ(mine.GetWidth(), 50);
    EXPECT_GT(PaintedPixels(mine), 0);
}

} // namespace
