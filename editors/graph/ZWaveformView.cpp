/*
 * Draws one cycle of a signal generator's table and turns mouse input on it into changes of a
 * phase value that the view points to but doesn't own. A rendered-table event does no drawing
 * itself: it asks for a repaint, and Paint then fetches the table, completes its guard samples and
 * hands over to PaintWaveform. The oscillator reads that same table through a pointer set in the
 * constructor. Drag and wheel both end in ShiftPhase, and nothing is editable until a phase is
 * bound.
 */
#include "editors/graph/ZWaveformView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZQuantity.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/ZTwoColorSource.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZStyle.h"

namespace {

constexpr int32_t kViewerContentHeight = 92;
constexpr int32_t kViewerStackSamples = 2048;
constexpr double kViewerSmallestDepth = 1e-8;

ZColor ViewerAlpha(ZColor color, int32_t alpha) {
    color.SetA((uint8_t)alpha);
    return color;
}

} // namespace

ZWaveformView::ZWaveformView(ZControl* parent, const ZString& name, ZSignalGenerator* generator)
    : ZControl(parent, name), Generator(generator) {
    Oscillator.Table = Table;
    MinClientSize.y = kMinimumHeight;
    if (Generator) Generator->TableRenderedEvent().Connect(this, &ZWaveformView::OnTableRendered);
}

ZWaveformView::~ZWaveformView() = default;

void ZWaveformView::OnTableRendered(ZSignalGeneratorEventArgs& args) {
    (void)args;
    Invalidate();
}

void ZWaveformView::MeasureContent(int32_t& width, int32_t& height) {
    ZStyle* style = GetScaledStyle();
    width = 1;
    height = style ? style->ScaleX(kViewerContentHeight) : kViewerContentHeight;
}

void ZWaveformView::Paint(ZDrawer* drawer) {
    if (!drawer) return;
    const ZRect r = Rect;
    if (r.right < r.left || r.bottom < r.top) return;
    const ZColor c = drawer->GetColor(kColorShape);
    const int32_t a = c.A() + 1;
    // With an opaque colour a is 256, which gives centre 80, fill 100, outline 200 and marker 78.
    // None exceeds 255, so the cast in ViewerAlpha can't wrap.
    const int32_t centreAlpha = (a * 5 / 16) & 127, fillAlpha = (a * 100 / 256) & 127;
    const int32_t outlineAlpha = a * 200 / 256, markAlpha = ((a * 200 / 256 + 1) * 100 / 256) & 127;

    const int32_t y0 = (r.top + r.bottom) / 2;
    drawer->Line(ZPoint{r.left + 5, y0}, ZPoint{r.right - 5, y0},
                 ZPen{ViewerAlpha(c, centreAlpha), 1, kBlendAlphaBlend});
    if (Generator) {
        Generator->RenderPreview(Table);
        // The guards continue the cycle past both ends, so reads just outside it wrap. They must
        // be copied after RenderPreview has refreshed the samples.
        Table[-1] = Table[kWavetableLength - 1];
        Table[kWavetableLength] = Table[0];
        Table[kWavetableLength + 1] = Table[1];
    }
    // Rect includes its right and bottom edges. These limits leave PaintWaveform at least one
    // column and a half-height of at least 1.
    if ((r.right - 1) - (r.left + 1) > 7 && (r.bottom - 1) - (r.top + 1) > 8)
        PaintWaveform(drawer, r, c, y0, (uint8_t)fillAlpha, (uint8_t)outlineAlpha);

    if (!Generator) return;
    double p = Generator->highlightPosition;
    if (GetShowHighlightPosition() && p >= 0) {
        // A position of exactly 1 stays at the right end, while 1.25 wraps to 0.25. A negative
        // position draws no marker.
        if (p > 1) p -= std::floor(p);
        const int32_t x = r.left + 5 + (int32_t)std::lround((r.right - r.left - 9) * p);
        drawer->FillRectangle(ZRect{x, r.top + 1, x, r.bottom - 1}, ViewerAlpha(c, markAlpha),
                              kBlendAlphaBlend);
    }
    const double depth = Generator->target.customDepth;
    if (depth > kViewerSmallestDepth)
        if (ZFont* font = drawer->GetFont(0))
            drawer->AlignedTextOut(*font, ZRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                                   ZString("Custom sample depth: ") + FormatPercent(depth), kTextBottom,
                                   drawer->GetColor(kColorRed), kBlendAlphaBlend);
}

void ZWaveformView::PaintWaveform(ZDrawer* drawer, const ZRect& r, ZColor c, int32_t y0, uint8_t fillAlpha,
                                  uint8_t outlineAlpha) {
    const int32_t n = r.right - r.left - 9;
    if (n <= 0) return;
    // The storage stays from paint to paint.
    Points.Clear();
    Points.Reserve(n);
    // One period in n samples, on the stack unless the view is very wide.
    float onStack[kViewerStackSamples];
    std::unique_ptr<float[]> onHeap;
    float* samples = onStack;
    if (n > kViewerStackSamples) {
        onHeap = std::make_unique<float[]>((size_t)n);
        samples = onHeap.get();
    }
    RenderOscillatorBlock(Oscillator, OscillatorType, samples, 0.0, 1.0 / n, ShapeParameter, 0.0, n, false);
    // Half the height in pixels for a sample of 1. With top 0 and bottom 109, t is 50 and base is
    // 54, so samples from 1 to -1 run from y 4 to 104, centred on y0.
    const int32_t t = (r.bottom - r.top - 9) / 2;
    const double base = (double)(r.bottom - t - 5);
    for (int32_t i = 0; i < n; ++i)
        Points.Add(ZPointD{(double)(r.left + 5 + i), base - (double)samples[i] * t});
    ZTwoColorSource fill(ViewerAlpha(c, fillAlpha), ViewerAlpha(c, fillAlpha));
    drawer->PaintHorizontalGraph(Points, y0, fill, kBlendAlphaBlend, ZPoint{0, 0});
    // Drawn after the fill so that the outline lies on top of it.
    drawer->PaintHorizontalPolyLine(
        Points, ZPen{ViewerAlpha(c, outlineAlpha), drawer->ScaleX(3), kBlendAlphaBlend}, ZPoint{0, 0});
}

// Needs a bound Phase, which OnEvent checks first. The phase stops at -1 and 1 instead of
// wrapping, and the change handler runs even when the value stays the same.
void ZWaveformView::ShiftPhase(double delta) {
    *Phase = std::clamp(*Phase + delta, -1.0, 1.0);
    ExecuteOnChange();
}

int32_t ZWaveformView::OnEvent(ZInputEvent& event) {
    if (!Phase) return ZControl::OnEvent(event);
    // Positions are kept relative to the view's origin, the same frame as LastPoint.
    const ZPoint at{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    case EventLeftDown:
        Dragging = true;
        LastPoint = at;
        return 1;
    case EventLeftUp:
        Dragging = false;
        return 1;
    case EventLeftDoubleClick:
        *Phase = 0;
        ExecuteOnChange();
        return 1;
    case EventMouseMove: {
        if (!Dragging) break;
        const int32_t width = Rect.right - Rect.left + 1;
        // A move of 20 pixels in a view 200 pixels wide adds 0.1.
        ShiftPhase(width > 0 ? (double)(at.x - LastPoint.x) / width : 0.0);
        // LastPoint takes what SetMousePosition returns, not simply the event's point, so the next
        // delta is measured from there.
        if (at.x != LastPoint.x || at.y != LastPoint.y)
            LastPoint = SetMousePosition(LastPoint, at, event.contact > 0);
        return 1;
    }
    case EventMouseWheel: {
        if (event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift)) break;
        const int32_t w = event.wheel;
        // Full notches count in units of 120, so 240 gives 2 steps. Smaller non-zero turns still
        // count as one step in their direction: 40 gives 1 and -40 gives -1.
        const int32_t steps = std::abs(w) > 119 ? w / 120 : (w > 0) - (w < 0);
        ShiftPhase(steps * kWheelStep);
        return 1;
    }
    default:
        break;
    }
    return ZControl::OnEvent(event);
}

int32_t ZWaveformView::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    if (Dragging) return kCursorDragging;
    if (Phase) return kCursorEditable;
    return ZControl::GetCursorAt(point, custom);
}
