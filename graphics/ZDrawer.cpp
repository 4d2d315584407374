/*
 * Answers a drawer's questions about style, breaks compound drawing calls into simpler ones and
 * manages a temporary clip rectangle. Lookups go through Style(), many with the control and the
 * state flags taken at construction. A state set later therefore affects icons, bitmaps and
 * colours, but not the text shadow alpha, which the constructor works out once. ZDrawerClip
 * remembers the clip rectangle it found, and Restore puts it back.
 */
#include "graphics/ZDrawer.h"

#include <algorithm>
#include <cmath>

#include "graphics/ZPixelMath.h"

// Factors within 0.01 of 1 count as no scaling: 1000 at 1.005 stays 1000.
int32_t ZDrawerStyle::ScaleLength(int32_t length, double scale) {
    if (std::fabs(scale - 1) < 0.01) return length;
    return zpixel::RoundToInt(length * scale);
}

// Control and style may each be null; the state is then 0 without a control, and the shadow alpha
// 0 if either is missing.
ZDrawer::ZDrawer(ZDrawerControl* control, ZDrawerStyle* style)
    : control(control), style(style), controlState(control ? control->GetStateFlags() : 0),
      textShadowAlpha(control && style && control->DrawsTextShadow() ? style->GetTextShadowAlpha(control)
                                                                     : 0) {}

ZDrawer::~ZDrawer() = default;

ZDrawerStyle& ZDrawer::Style() const {
    // One instance serves all drawers without a style, so a change made through the returned
    // reference reaches them all.
    static ZDrawerStyle plain;
    return style ? *style : plain;
}

ZAlphaMask* ZDrawer::GetIcon(int32_t index) {
    return Style().GetStdIcon(index, control, controlState);
}

ZBitmap* ZDrawer::GetBitmap(int32_t index) {
    return Style().GetStdBitmap(index, control, controlState);
}

ZFont* ZDrawer::GetFont(int32_t index) {
    // Index -1 asks for the control's own font, or font 0 without a control.
    if (index == -1) index = control ? control->GetFontIndex() : 0;
    return Style().GetFont(index, control);
}

ZColor ZDrawer::GetColor(int32_t index) {
    return Style().GetColor(index, control, controlState);
}

ZColor ZDrawer::AdjustColor(ZColor color) {
    return Style().GetContrastColor(color, control, controlState);
}

int32_t ZDrawer::GetMetric(int32_t index) {
    return Style().GetMetric(index);
}

int32_t ZDrawer::ScaleX(int32_t length) {
    return Style().ScaleX(length);
}

int32_t ZDrawer::ScaleY(int32_t length) {
    return Style().ScaleY(length);
}

uint8_t ZDrawer::GetControlState() {
    return controlState;
}

void ZDrawer::SetControlState(uint8_t state) {
    controlState = state;
}

// ends holds exclusive end indexes into the whole array, in rising order, and i carries on between
// runs: 3 and 5 draw points 0 to 2, then 3 and 4.
void ZDrawer::LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) {
    for (int32_t r = 0, i = 0; r < runs; ++r) {
        for (; i < ends[r]; ++i)
            LineToF(points[i], pen);
        EndLineTo();
    }
}

void ZDrawer::DrawSmallShapes(const ZSmallShape* shapes, int32_t count, ZBlendMode mode) {
    for (int32_t i = 0; i < count; ++i) {
        const ZSmallShape& s = shapes[i];
        switch (s.kind) {
        case ZSmallShape::kFillRectangle:
            FillRectangle(s.rect, s.color, mode);
            break;
        case ZSmallShape::kFillCircle:
            FillCircle(s.centre, s.radius, s.color, mode);
            break;
        case ZSmallShape::kCircle:
            Circle(s.centre, s.radius, s.color, mode);
            break;
        }
    }
}

void ZDrawer::StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                         ZBlendMode mode) {
    // Each edge is rounded by itself, so rectangles that share an edge still meet. The ZRect then
    // selects the integer overload.
    const ZRect whole{zpixel::RoundToInt(rect.left), zpixel::RoundToInt(rect.top),
                      zpixel::RoundToInt(rect.right), zpixel::RoundToInt(rect.bottom)};
    StretchBlt(whole, source, sourceRect, alpha, mode);
}

void ZDrawer::AlphaMaskRef(const ZRect& rect, const ZAlphaMask& mask, ZPoint origin, const ZColor& color,
                           ZBlendMode mode) {
    AlphaMask(rect, mask, origin, color, mode);
}

void ZDrawer::BitBltRef(const ZRect& rect, const ZBitmap& source, ZPoint origin, uint8_t alpha,
                        ZBlendMode mode) {
    BitBlt(rect, source, origin, alpha, mode);
}

ZDrawerClip::ZDrawerClip(ZDrawer* drawer, const ZRect& rect, bool intersect)
    : drawer(drawer), saved(drawer->GetClipRect()) {
    Set(rect, intersect);
}

// Intersects with the saved rectangle, not the current one, so a later call may widen an earlier
// clip.
void ZDrawerClip::Set(const ZRect& rect, bool intersect) {
    ZRect r = rect;
    if (intersect) {
        r.left = std::max(r.left, saved.left);
        r.top = std::max(r.top, saved.top);
        r.right = std::min(r.right, saved.right);
        r.bottom = std::min(r.bottom, saved.bottom);
    }
    if (r.IsEmpty()) {
        // The drawer's clip stays as it was, so callers must check this flag before drawing.
        nothingVisible = true;
        return;
    }
    nothingVisible = false;
    clipSet = true;
    drawer->SetClipRect(r);
}

void ZDrawerClip::Restore() {
    // Clearing clipSet makes a second call do nothing, until Set changes the clip again.
    if (!clipSet) return;
    drawer->SetClipRect(saved);
    clipSet = false;
}
