// The waveform view of the signal generator in a window of the headless
// system: the sine of the default shape against its formula, the alphas of
// an opaque colour, the smallest views, the position mark, the custom
// sample text, phase editing by drag (the pointer put back), wheel and
// double click, the cursors, the size, and the repaint on a rendered table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZQuantity.h"
#include "editors/graph/ZWaveformView.h"
#include "tests/editors/graph/AudioViewFixture.h"

namespace {

// Records what the view draws, with opaque style colours.
class ViewRecorder : public audioviewtest::StretchRecorder {
public:
    using StretchRecorder::StretchRecorder;
    // Index 1 is blue and all others are green, so a colour built on 3060C0 proves that the view
    // asked for index 1.
    ZColor GetColor(int32_t index) override { return index == 1 ? ZColor(0xFF3060C0) : ZColor(0xFF10E010); }
    void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) override {
        // Each override stores what the tests need and then passes the call on, so the records of
        // the base class stay complete.
        lineCalls.push_back(
            {ZPointD{(double)from.x, (double)from.y}, ZPointD{(double)to.x, (double)to.y}, pen});
        StretchRecorder::Line(from, to, pen);
    }
    void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override {
        // The points are copied, because the array belongs to the caller and may change after the
        // call.
        curve.assign(points.Data(), points.Data() + points.Count());
        curvePen = pen;
        StretchRecorder::PaintHorizontalPolyLine(points, pen, offset);
    }
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override {
        ZColor c;
        // The colour source is asked for one position only, which is enough as long as the fill
        // has the same colour along the curve.
        colors.GetCurveColor(c, 0);
        fillColour = c;
        fillBaseline = baseline;
        ++graphs;
        StretchRecorder::PaintHorizontalGraph(points, baseline, colors, mode, offset);
    }
    std::vector<LineCall> lineCalls;
    std::vector<ZPointD> curve;
    ZPen curvePen;
    ZColor fillColour;
    int32_t fillBaseline = 0, graphs = 0;
};

// Counts the repaint requests and still passes them on, so the view behaves as usual.
struct CountingView : ZWaveformView {
    using ZWaveformView::ZWaveformView;
    void Invalidate() override {
        ++invalidations;
        ZWaveformView::Invalidate();
    }
    int32_t invalidations = 0;
};

struct ViewChangeCount : ZEventReceiver {
    void On(ZNotifyEventArgs&) { ++count; }
    int32_t count = 0;
};

// The view sits in a real window for the mouse tests, while the drawing tests paint it into a
// ViewRecorder at a rectangle of their own choice through PaintAt.
class WaveformView : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        view = new CountingView(window.get(), ZString("Viewer"), &generator);
        window->Layouts.back()->InsertControl(view);
        view->OnChange().Connect(&changes, &ViewChangeCount::On);
        window->Size = ZPoint{320, 240};
        Show();
        SetShowHighlightPosition(true);
    }
    void TearDown() override {
        // The switch is shared by the program and not held by a view. One test turns it off, so it
        // is put back for the tests that follow.
        SetShowHighlightPosition(true);
        ControlTest::TearDown();
    }
    // Paints the view into a recorder as if its rectangle were r.
    void PaintAt(ViewRecorder& d, ZRect r) {
        // The rectangle is swapped just for the painting and then restored, so the layout of the
        // window is left as it was.
        const ZRect before = view->Rect;
        view->Rect = r;
        view->Paint(&d);
        view->Rect = before;
    }
    ZPoint Win(ZPoint local) const { return ZPoint{local.x + view->Origin.x, local.y + view->Origin.y}; }
    // Both edges of a rectangle belong to it, hence the 1: from 0 to 208 is 209 pixels.
    int32_t Width() const { return view->Rect.right - view->Rect.left + 1; }

    ZSignalGenerator generator;
    CountingView* view = nullptr;
    ViewChangeCount changes;
    double phase = 0;
};

TEST_F(WaveformView, DrawsOnePeriodOfTheSineAgainstItsFormula) {
    // The formula below holds only for a sine, so the test stops here if the default shape is
    // another.
    ASSERT_DOUBLE_EQ(generator.target.position, ShapePositionSine);
    ViewRecorder d(view);
    const ZRect r{0, 0, 208, 108};
    PaintAt(d, r);
    // Five pixels stay free on each side. For this rectangle n = 208 - 9 = 199 columns and t = 99
    // / 2 = 49 pixels of height, which puts the centre at 108 - 49 - 5 = 54.
    const int32_t n = r.right - r.left - 9, t = (r.bottom - r.top - 9) / 2;
    ASSERT_EQ((int32_t)d.curve.size(), n);
    double worst = 0;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(d.curve[i].x, r.left + 5 + i);
        const double expected = (r.bottom - t - 5) - std::sin(2 * M_PI * i / n) * t;
        worst = std::max(worst, std::fabs(d.curve[i].y - expected));
    }
    EXPECT_LT(worst, 1.0);
    // The table carries the generator's preview with its guards.
    std::vector<float> preview(8192);
    generator.RenderPreview(preview.data());
    // The table has one extra sample in front and two behind, which wrap around: -1 repeats the
    // last sample, 8192 and 8193 the first two.
    EXPECT_EQ(view->GetTable()[100], preview[100]);
    EXPECT_EQ(view->GetTable()[-1], preview[8191]);
    EXPECT_EQ(view->GetTable()[8192], preview[0]);
    EXPECT_EQ(view->GetTable()[8193], preview[1]);
}

// All parts take the same style colour and differ only in alpha: 80 for the centre line, 100 for
// the fill, 200 for the curve and 78 for the position mark.
TEST_F(WaveformView, AnOpaqueColourGivesTheFourAlphas) {
    // A position of 0.5 is needed for the mark to be drawn at all.
    generator.highlightPosition = 0.5;
    ViewRecorder d(view);
    PaintAt(d, ZRect{0, 0, 208, 108});
    ASSERT_EQ(d.lineCalls.size(), 1u); // the centre line
    EXPECT_EQ(d.lineCalls[0].pen.color, ZColor(0x503060C0));
    EXPECT_EQ(d.lineCalls[0].from.x, 5);
    // The line ends 5 pixels inside the right edge: 208 - 5 = 203. It shares its height of 54 with
    // the baseline of the fill.
    EXPECT_EQ(d.lineCalls[0].to.x, 203);
    EXPECT_EQ(d.lineCalls[0].from.y, 54);
    EXPECT_EQ(d.fillColour, ZColor(0x643060C0));
    EXPECT_EQ(d.fillBaseline, 54);
    EXPECT_EQ(d.curvePen.color, ZColor(0xC83060C0));
    EXPECT_EQ(d.curvePen.width, d.ScaleX(3));
    ASSERT_EQ(d.fillColors.size(), 1u); // the position mark
    EXPECT_EQ(d.fillColors[0], ZColor(0x4E3060C0));
}

TEST_F(WaveformView, SmallViewsShowNoWaveform) {
    // A width of 11 leaves 10 - 9 = 1 column and a height of 12 leaves (11 - 9) / 2 = 1 pixel of
    // swing, the least that can be drawn. One pixel less either way gives 0, and the waveform is
    // left out.
    const struct {
        int32_t width, height;
        bool waveform;
    } cases[] = {{11, 12, true}, {10, 12, false}, {11, 11, false}, {3, 3, false}};
    // The mark and the text are switched on so that the test can show they are drawn even where
    // the waveform is not.
    generator.highlightPosition = 0.5;
    generator.sources.customLoaded = true; // the depth counts only with a sample
    generator.target.customDepth = 0.25;
    for (const auto& c : cases) {
        ViewRecorder d(view);
        PaintAt(d, ZRect{0, 0, c.width - 1, c.height - 1});
        EXPECT_EQ(d.graphs, c.waveform ? 1 : 0) << c.width << "x" << c.height;
        EXPECT_EQ(d.curve.empty(), !c.waveform);
        EXPECT_EQ(d.lineCalls.size(), 1u);
        EXPECT_EQ(d.fillColors.size(), 1u);
        EXPECT_EQ(d.texts.size(), 1u);
    }
    ViewRecorder none(view);
    // A right edge of -1 is a width of 0, and then nothing is drawn, not even the centre line.
    PaintAt(none, ZRect{0, 0, -1, 10});
    EXPECT_TRUE(none.lineCalls.empty());
}

TEST_F(WaveformView, ThePositionMarkUsesTheFractionAboveOne) {
    // The mark is at 5 + fraction * 200. Above 1 only the fraction counts, so 2.25 gives 5 + 50
    // and 3.0 starts again at 5, while exactly 1.0 is not wrapped and stands at 205. A negative
    // position gives no mark.
    const struct {
        double position;
        bool show;
        int32_t column; // -1: no mark
    } cases[] = {{2.25, true, 5 + 50}, {0.25, true, 5 + 50}, {1.0, true, 5 + 200}, {0.0, true, 5},
                 {3.0, true, 5},       {-0.5, true, -1},     {0.5, false, -1}};
    for (const auto& c : cases) {
        generator.highlightPosition = c.position;
        SetShowHighlightPosition(c.show);
        ViewRecorder d(view);
        PaintAt(d, ZRect{0, 0, 209, 108}); // 200 pixels of period
        if (c.column < 0) {
            EXPECT_TRUE(d.fills.empty()) << c.position;
            continue;
        }
        ASSERT_EQ(d.fills.size(), 1u) << c.position;
        // The mark is a single column, as left and right are equal, and it leaves one pixel free
        // at the top and at the bottom.
        EXPECT_EQ(d.fills[0], (ZRect{c.column, 1, c.column, 107})) << c.position;
    }
}

TEST_F(WaveformView, TheCustomSampleDepthIsShownAboveAHundredMillionth) {
    generator.sources.customLoaded = true; // the depth counts only with a sample
    for (double depth : {0.0, 1e-9, 1e-8, 0.375}) {
        generator.target.customDepth = depth;
        ViewRecorder d(view);
        PaintAt(d, ZRect{0, 0, 208, 108});
        // The limit itself still counts as no depth, so 1e-8 shows no text.
        if (depth <= 1e-8) {
            EXPECT_TRUE(d.texts.empty()) << depth;
            continue;
        }
        ASSERT_EQ(d.texts.size(), 1u);
        EXPECT_EQ(d.texts[0].text, "Custom sample depth: " + FormatPercent(depth).ToStdString());
        EXPECT_EQ(d.texts[0].rect, (ZRect{1, 1, 207, 107}));
        EXPECT_EQ(d.texts[0].layout, 4);
    }
}

TEST_F(WaveformView, DraggingByTheFullWidthShiftsOnePeriodAndPutsThePointerBack) {
    // Binding is what turns editing on: the view writes straight into this variable.
    view->BindPhase(&phase);
    headless->warps.clear();
    auto in = Input();
    const ZPoint start = Win(ZPoint{10, 20});
    in.Press(start);
    EXPECT_EQ(view->GetCursorAt(ZPoint{10, 20}, nullptr), 13);
    in.MoveTo(ZPoint{start.x + Width() / 4, start.y}, kButtonLeft);
    // Width() / 4 drops the remainder, so the expected phase is worked out from the same whole
    // pixels and not taken as 0.25.
    EXPECT_NEAR(phase, (double)(Width() / 4) / Width(), 1e-12);
    ASSERT_EQ(headless->warps.size(), 1u);
    const ZRect r = headless->GetWindowRect(window.get());
    // The warp is in screen coordinates, so the position of the window is added to the point of
    // the press.
    EXPECT_EQ(headless->warps[0], (ZPoint{r.left + start.x, r.top + start.y}));
    // Starting from about 0.25, a full width to the right would lead to 1.25, so the phase stops
    // at 1. The full width to the left then takes it back to 0.
    in.MoveTo(ZPoint{start.x + Width(), start.y}, kButtonLeft);
    EXPECT_DOUBLE_EQ(phase, 1.0); // clamped
    in.MoveTo(ZPoint{start.x - Width(), start.y}, kButtonLeft);
    EXPECT_DOUBLE_EQ(phase, 0.0);
    in.Release(start);
    // Each of the three moves raises one change. The press and the release raise none.
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(view->GetCursorAt(ZPoint{10, 20}, nullptr), 12);
    // A move without a press edits nothing.
    in.MoveTo(ZPoint{start.x + 30, start.y});
    EXPECT_EQ(phase, 0.0);
    // A full width from 0 is exactly one period.
    in.Press(start);
    in.MoveTo(ZPoint{start.x + Width(), start.y}, kButtonLeft);
    EXPECT_DOUBLE_EQ(phase, 1.0);
    in.Release(start);
}

// A notch is 120 units and moves the phase by 0.01. Less than a notch still counts as a whole one
// in its direction, so 30 gives 0.01 and -1 gives -0.01.
TEST_F(WaveformView, TheWheelStepsOneHundredthANotchWithoutModifiers) {
    view->BindPhase(&phase);
    const ZPoint at = Win(ZPoint{20, 20});
    const struct {
        int32_t wheel;
        uint8_t modifiers;
        double change;
    } cases[] = {{120, 0, 0.01}, {30, 0, 0.01},           {-240, 0, -0.02},         {-1, 0, -0.01},
                 {0, 0, 0.0},    {120, kModifierCtrl, 0}, {120, kModifierShift, 0}, {120, kModifierAlt, 0},
                 {360, 0, 0.03}};
    for (const auto& c : cases) {
        // Starting from the middle each time keeps the ends of the range out of the way.
        phase = 0.5;
        const int32_t before = changes.count;
        auto in = Input();
        in.Wheel(at, c.wheel, c.modifiers);
        EXPECT_NEAR(phase, 0.5 + c.change, 1e-12) << c.wheel << " " << (int)c.modifiers;
        // Without modifiers even a wheel of 0 raises a change although the phase stays put. With
        // Ctrl, Shift or Alt the event is left alone.
        EXPECT_EQ(changes.count - before, c.modifiers ? 0 : 1) << c.wheel;
    }
    // 0.995 + 0.01 would pass the end, so the result is held at 1.
    phase = 0.995;
    Input().Wheel(at, 120);
    EXPECT_DOUBLE_EQ(phase, 1.0);
}

TEST_F(WaveformView, ADoubleClickResetsThePhase) {
    view->BindPhase(&phase);
    phase = 0.3;
    Input().DoubleClick(Win(ZPoint{30, 30}));
    EXPECT_EQ(phase, 0.0);
    // A double click also brings presses and releases with it, so the test asks for at least one
    // change and not for an exact number.
    EXPECT_GE(changes.count, 1);
    // Unbound, the view edits nothing and leaves the cursor to the base.
    view->BindPhase(nullptr);
    phase = 0.3;
    Input().DoubleClick(Win(ZPoint{30, 30}));
    Input().Wheel(Win(ZPoint{30, 30}), 120);
    EXPECT_EQ(phase, 0.3);
    // 12 and 13 are the cursors for a bound phase, at rest and while dragging, so neither may
    // appear here.
    EXPECT_NE(view->GetCursorAt(ZPoint{30, 30}, nullptr), 12);
    EXPECT_NE(view->GetCursorAt(ZPoint{30, 30}, nullptr), 13);
}

TEST_F(WaveformView, MeasuresItsContentAndRepaintsOnARenderedTable) {
    EXPECT_EQ(view->MinClientSize.y, 170);
    for (double scale : {1.0, 2.0}) {
        // The height follows the scale, from 92 to 184, while the width stays at 1 because the
        // view asks for no width of its own.
        style->scale = scale;
        int32_t w = 0, h = 0;
        view->MeasureContent(w, h);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, (int32_t)(92 * scale));
    }
    const int32_t before = view->invalidations;
    generator.ApplyEditedSettings();
    ZPendingEventQueue::Global().ExecuteAll(); // the event is posted
    // Only an increase is required, since the number of repaint requests for one render is not
    // fixed here.
    EXPECT_GT(view->invalidations, before);
}

} // namespace
