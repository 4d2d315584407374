// Painting knobs and rotators (image for the value, arc, pointer, name and
// value texts) and trackers and progress bars (track, selected range,
// pointers), and measuring a knob's texts.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/ZLock.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZColorChange.h"
#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/styles/ZValueControlView.h"
#include "gui/styles/ZValueStyles.h"
#include "gui/tree/ZControl.h"

namespace {

// Positions from presets or state files may lie outside 0..1 or be no
// number at all; the painters only place what lies on the control.
double Clamped(double position) {
    // Infinity gives 0 as well, not 1, because the finite test comes before the clamp.
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

// ZRect's right and bottom are the last pixels inside, hence the - 1: left 10 with width 5 ends at
// 14.
ZRect Rect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ZRect{left, top, left + width - 1, top + height - 1};
}

// A knob text's colour: the control's tint when the record colorizes and
// the control has one, else the style's main colours.
ZColor TextColor(ZColor color, ZColor tint, const ZColorChange& change, const ZTexturedStyleBase& style) {
    if (change.colorizeAmount > 0 && tint.A() != 0) {
        ZColor t = tint;
        // The amount weakens the tint through its alpha: an opaque tint with amount 128 gets 256 *
        // 128 >> 8 = 128. Amounts above 255 count as 255, which keeps the tint's alpha.
        t.SetA((uint8_t)(((tint.A() + 1) * std::min(change.colorizeAmount, 255)) >> 8));
        ColorizeColor(color, t, change.tintUseTintSaturation != 0, change.adjustValue != 0, change.algorithm);
        return color;
    }
    return change.ApplyMainColors(color, style, 0);
}

// Restores the control's upper-case flag and font when a knob text is done.
class TextFlagsScope {
public:
    explicit TextFlagsScope(ZControl* control)
        : control_(control), upperCase_(control->flags.upperCaseText) {}
    // Running in the destructor, this also covers the early returns in PaintTexts.
    ~TextFlagsScope() { control_->flags.upperCaseText = upperCase_; }
    TextFlagsScope(const TextFlagsScope&) = delete;
    TextFlagsScope& operator=(const TextFlagsScope&) = delete;

private:
    ZControl* control_;
    bool upperCase_;
};

// A drawer that measures for the control: the window's paint context's, or
// one of the software drawer's.
std::unique_ptr<ZDrawer> MeasuringDrawer(ZControl* control) {
    // The caller owns the drawer in both cases. The software drawer lets a control be measured
    // before it has a window or a paint context.
    ZControl* window = control->GetWindow();
    if (window && window->PaintContext) return window->PaintContext->CreateDrawer(control);
    return std::make_unique<ZDrawerToZBitmap>(control, control->GetScaledStyle());
}

} // namespace

// --- Knobs ---

void ZKnobStyle::Paint(ZTexturedStyleBase& style, ZDrawer& drawer, ZControl* control, uint8_t state) {
    const ZValueControlView* view = ZValueControlView::Of(control);
    const bool hasValue = view && view->GetValueCount() > 0;
    const double v = hasValue ? Clamped(view->GetValuePosition(0)) : 0;
    const Geometry g = GetGeometry(style, control->GetEffectiveSize());
    if (hasValueButton) valueButton.Paint(control, drawer, g.valueButton, state, true);
    const ZRect square{g.left, g.top, g.right, g.top + g.side - 1};
    if (hasBackground) background.Paint(control, drawer, square, state, true);

    // The image is fitted into the dial's width and side, then centred on centreY, but never
    // starts above the dial's top.
    const ZSize fitted = FitSize(ZSize{g.imageWidth, g.imageHeight}, ZSize{g.right - g.left + 1, g.side});
    const int32_t top = std::max(g.centreY - fitted.height / 2, g.top);
    const ZRect knob{g.left, top, g.right, top + fitted.height - 1};
    // Kept in the record because PaintPointer reads value from there and not from a parameter, so
    // it must be set before the pointer is painted. Afterwards the record still holds the position
    // of the knob painted last.
    value = v;
    origin = hasValue ? Clamped(view->GetDefaultPosition(0)) : 0;
    // A default in the middle of the range picks the centre image. The tolerance absorbs rounding
    // in the position; a control without values has origin 0 and gets the plain image.
    const bool centred = hasCenterImage && std::fabs(origin - 0.5) < 0.00001;
    (centred ? centerImage : image).Paint(control, drawer, knob, state, true);
    if (hasArc) arc.Paint(control, drawer, knob, state, true);
    if (hasPointer) PaintPointer(drawer, control, g, fitted, state);
    PaintTexts(style, drawer, control, TextArea(g, control->GetEffectiveSize()));
}

void ZKnobStyle::PaintPointer(ZDrawer& drawer, ZControl* control, const Geometry& g, ZSize fitted,
                              uint8_t state) {
    // baseAngle is the gap on each side of straight down that the pointer leaves free. With pi/4,
    // value 0 gives theta -pi/4 (lower left), 0.5 gives pi/2 (straight up) and 1 gives 5pi/4
    // (lower right), so the pointer turns clockwise.
    const double theta = baseAngle - std::numbers::pi / 2 + (2 * std::numbers::pi - 2 * baseAngle) * value;
    const ZSize p = GetFirstImageDisplaySize(selector);
    // Cut to whole pixels on the image's half width first, then drawn in by selectorRatio and
    // rounded. For width 41, -cos(theta) = 0.707 and ratio 0.8: 14.14 becomes 14, then 11.2
    // becomes 11.
    const int32_t dx =
        (int32_t)std::nearbyint(selectorRatio * std::trunc(-std::cos(theta) * (fitted.width / 2)));
    const int32_t dy =
        (int32_t)std::nearbyint(selectorRatio * std::trunc(-std::sin(theta) * (fitted.height / 2)));
    const int32_t x0 = (g.left + g.right) / 2;
    selector.Paint(control, drawer,
                   Rect(x0 - p.width / 2 + dx, g.centreY - p.height / 2 + dy, p.width, p.height), state,
                   true);
}

// Without a value button the dial stands in the middle and the texts go
// above and below it, over the whole control. With one the dial stands at
// the left, so the texts share the dial's rows beside it, over the button.
ZRect ZKnobStyle::TextArea(const Geometry& g, ZSize size) const {
    const ZRect whole{0, 0, size.width - 1, size.height - 1};
    if (!hasValueButton || g.side <= 0) return whole;
    // Starts right of the dial even where the button reaches under it: g.right 39 and a button
    // from 36 give 40. The rows are cut to those of the control.
    return ZRect{std::max(g.right + 1, g.valueButton.left), std::max(g.top, 0), whole.right,
                 std::min(g.top + g.side - 1, whole.bottom)};
}

void ZKnobStyle::PaintTexts(ZTexturedStyleBase& style, ZDrawer& drawer, ZControl* control,
                            const ZRect& area) {
    ZKnobTextView* texts = ZKnobTextView::Of(control);
    if (!texts) return;
    // Held to the end of the method, since name is a reference into the captions and
    // RefreshValueText rewrites the value caption.
    AcquireLock lock(texts->GetCaptionLock());
    texts->RefreshValueText();
    const ZCaptionPtr& name = texts->GetNameCaption();
    const int32_t bx = ZCaptions::GetBorderX(name.Get(), drawer);
    // Both boxes include the middle row: an area of rows 0 to 59 gives the name 0 to 29 and the
    // value 29 to 59.
    const int32_t middle = (area.top + area.bottom) / 2;
    const ZRect nameBox{area.left + bx, area.top, area.right - bx, middle};
    const ZRect valueBox{area.left + bx, middle, area.right - bx, area.bottom};
    const ZColor tint = control->GetColorizeColor();
    const ZColor shape = drawer.GetColor(kColorShape);
    const uint8_t layout = centerText ? 0x19 : 0x18;
    TextFlagsScope restore(control);

    // The record can only switch upper case off for the name, never on for a control that lacks
    // the flag.
    control->flags.upperCaseText = control->flags.upperCaseText && upperCaseName;
    if (const ZFont* font = drawer.GetFont(nameFont))
        drawer.AlignedTextOut(*font, nameBox, ZCaptions::GetText(name), layout,
                              TextColor(shape, tint, nameColors, style), kBlendAlphaBlend);

    control->flags.upperCaseText = false;
    ZColor color = shape;
    color.SetA((uint8_t)(((shape.A() + 1) * std::clamp(valueAlpha, 0, 255)) >> 8));
    if (valueLightness) color = AdjustLightness(color, valueLightness);
    // The same as (alpha + 1) * 180 / 256, so a value text with alpha 255 goes into TextColor with
    // 180 and stands back behind the name.
    color.SetA((uint8_t)((color.A() * 180 + 180) >> 8));
    color = TextColor(color, tint, valueColors, style);
    const ZFont* font = drawer.GetFont(valueFont);
    // The name is already drawn here, so a missing value font costs only the value text.
    if (!font) return;
    const ZString text = ZCaptions::GetText(texts->GetValueCaption());
    if (texts->ValueTextOverflows()) {
        drawer.AlignedTextOut(*font, valueBox, text, layout, color, kBlendAlphaBlend);
        return;
    }
    ZDrawerClip clip(&drawer, valueBox, true);
    if (!clip.IsNothingVisible())
        drawer.AlignedTextOut(*font, valueBox, text, layout, color, kBlendAlphaBlend);
}

// Gives the larger of the two texts in each direction, not their sum. Without a text view the
// arguments stay untouched, and without a value text the incoming sizes take part in the maximum,
// so the caller must set them first.
void ZKnobStyle::MeasureTexts(ZControl* control, int32_t& width, int32_t& height) const {
    ZKnobTextView* texts = ZKnobTextView::Of(control);
    if (!texts) return;
    AcquireLock lock(texts->GetCaptionLock());
    std::unique_ptr<ZDrawer> drawer = MeasuringDrawer(control);
    control->Actualise();
    if (texts->ShowsValueText()) {
        control->SetFont(valueFont);
        ZCaptions::Measure(texts->GetValueCaption(), *drawer, width, height);
    }
    control->SetFont(nameFont);
    TextFlagsScope restore(control);
    control->flags.upperCaseText = control->flags.upperCaseText && upperCaseName;
    // Measured into separate variables so that the name's size can be compared with the value's.
    int32_t w = 0, h = 0;
    ZCaptions::Measure(texts->GetNameCaption(), *drawer, w, h);
    width = std::max(width, w);
    height = std::max(height, h);
}

// --- Trackers and progress bars ---

bool ZTrackerStyle::Paint(ZStyle& style, ZControl* control, ZDrawer& drawer, double first, double second,
                          const ZRect& rect, uint8_t state, bool valueButtonShown) {
    // Anything from kNoValue upwards means that this end is not set; NaN fails the comparison too
    // and counts as not set.
    const bool hasFirst = first < kNoValue, hasSecond = second < kNoValue;
    const Layout layout = GetLayout(style, rect, valueButtonShown);
    if (!layout.valueButton.IsEmpty()) valueButton.Paint(control, drawer, layout.valueButton, state, true);
    ZRect r = layout.track;
    // The - 1 makes position 1 land on the last pixel before end: start 10 and end 110 give f =
    // 99, so 0.5 lands on 59 and 1 on 109.
    const int32_t f = layout.end - layout.start - 1;
    auto along = [&](double v) { return layout.start + (int32_t)std::trunc(f * Clamped(v)); };
    int32_t a, b;
    // The selected range runs from a to b in pixel order. On a vertical track the first value is
    // the lower end and so becomes b. An end that is not set reaches to the edge of the track.
    if (vertical) {
        b = hasFirst ? along(first) : r.bottom;
        a = hasSecond ? along(second) : r.top;
    } else {
        a = hasFirst ? along(first) : r.left;
        b = hasSecond ? along(second) : r.right;
    }
    if (hasPointer && resizePointerY == 0) {
        // Narrows the track to the image's own thickness and centres it: rows 0 to 29 with an
        // image 10 high become 10 to 19.
        const ZSize thickness = GetFirstImageDisplaySize(image);
        if (vertical)
            r.left += (r.Width() - thickness.width) / 2, r.right = r.left + thickness.width - 1;
        else
            r.top += (r.Height() - thickness.height) / 2, r.bottom = r.top + thickness.height - 1;
    }
    // Parts of the track along the axis: before a, after b, and [a, b].
    auto part = [&](int32_t from, int32_t to) {
        return vertical ? ZRect{r.left, from, r.right, to} : ZRect{from, r.top, to, r.bottom};
    };
    const int32_t low = vertical ? r.top : r.left, high = vertical ? r.bottom : r.right;
    {
        // The block ends the clip's lifetime before the control and its pointers are painted.
        ZDrawerClip clip(&drawer, drawer.GetClipRect(), false);
        if (selectorOverlay) {
            image.Paint(control, drawer, r, state, true);
        } else {
            // Image and selector are painted over the full track rectangle and only clipped to
            // their parts, so neither is squeezed as the value moves. On a track of 0 to 99 with a
            // = 20 and b = 59, the image shows in 0 to 19 and 60 to 99. With selectorOverlay it
            // also lies beneath the selector.
            for (const ZRect& outside : {part(low, a - 1), part(b + 1, high)}) {
                clip.Set(outside, true);
                if (!clip.IsNothingVisible()) image.Paint(control, drawer, r, state, true);
            }
        }
        clip.Set(part(a, b), true);
        if (!clip.IsNothingVisible()) selector.Paint(control, drawer, r, state, true);
    }
    // True means that control->Paint has not been called here, false that it has.
    if (control->ControlType == 21 || !hasPointer) return true;

    // Comes before the loop so that the pointers lie on top of what the control draws.
    control->Paint(&drawer);
    const ZValueControlView* view = ZValueControlView::Of(control);
    const int32_t count = view ? view->GetValueCount() : 0;
    const ZSize p = layout.pointer;
    for (int32_t i = 0; i < count; ++i) {
        // Each value of the control gets a pointer, not just first and second. Its centre stays on
        // the track, but its edges may pass the end: centre 10 with width 9 covers 6 to 14.
        const int32_t at = along(view->GetValuePosition(i));
        const ZRect marker =
            vertical ? Rect(r.left + (r.Width() - p.width) / 2, at - p.height / 2, p.width, p.height)
                     : Rect(at - p.width / 2, r.top + (r.Height() - p.height) / 2, p.width, p.height);
        pointer.Paint(control, drawer, marker, state, true);
    }
    return false;
}
