/*
 * Forwards each drawing call to the inner drawer after adding offset_ to the destination; source
 * rectangles, bitmap origins, radii, angles and colours go through unchanged. Calls that already
 * take an offset get the shift added to it, so their points need no copy. The clip is translated
 * both ways, added when set and subtracted when read. The proxy has no surface, clip or line state
 * of its own, so whatever these calls change in the inner drawer is seen by others who draw there.
 * With no inner drawer the drawing calls return at once.
 */
#include "gui/tree/ZDrawerProxy.h"

#include <algorithm>
#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"

// Width and height stay 0 here, so the size follows the inner drawer until ForControl or SetSize
// gives one.
ZDrawerProxy::ZDrawerProxy(ZControl* control, ZStyle* style, ZDrawer* inner)
    : ZDrawer(control, style), inner_(inner) {}

// Origin and size are read once. A proxy kept while its control moves or changes size goes on with
// the old values until SetOffset and SetSize are called.
std::unique_ptr<ZDrawerProxy> ZDrawerProxy::ForControl(ZControl* control, ZDrawer* windowDrawer) {
    ZStyle* style = control->GetScaledStyle();
    auto proxy = std::make_unique<ZDrawerProxy>(control, style, windowDrawer);
    proxy->offset_ = control->Origin;
    const ZSize size = control->GetEffectiveSize();
    proxy->width_ = size.width;
    proxy->height_ = size.height;
    return proxy;
}

// An unset width is what remains right of the offset: an inner width of 800 and an offset of 100
// give 700. Height is decided on its own, so one may be fixed while the other follows.
int32_t ZDrawerProxy::GetWidth() {
    if (width_) return width_;
    return inner_ ? inner_->GetWidth() - offset_.x : 0;
}

int32_t ZDrawerProxy::GetHeight() {
    if (height_) return height_;
    return inner_ ? inner_->GetHeight() - offset_.y : 0;
}

// The reverse of SetClipRect: an inner clip from 100 to 299 with offset 100 reads as 0 to 199.
// Without an inner drawer the result is a default rectangle.
ZRect ZDrawerProxy::GetClipRect() {
    if (!inner_) return ZRect();
    const ZRect r = inner_->GetClipRect();
    return ZRect{r.left - offset_.x, r.top - offset_.y, r.right - offset_.x, r.bottom - offset_.y};
}

// Sets the inner drawer's own clip and does not cut it to the control's size. It outlasts this
// proxy, so a caller that narrows it has to put the former one back.
void ZDrawerProxy::SetClipRect(const ZRect& rect) {
    if (inner_) inner_->SetClipRect(Shift(rect));
}

// sourceRect counts in the bitmap's own pixels, so shifting it would pick another part of the
// image.
void ZDrawerProxy::PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                          ZBlendMode mode) {
    if (inner_) inner_->PatBlt(Shift(rect), source, sourceRect, alpha, mode);
}

void ZDrawerProxy::BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha, ZBlendMode mode) {
    if (inner_) inner_->BitBlt(Shift(rect), source, origin, alpha, mode);
}

// The mask's origin stays as given; only the place it is painted at moves.
void ZDrawerProxy::AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color,
                             ZBlendMode mode) {
    if (inner_) inner_->AlphaMask(Shift(rect), mask, origin, color, mode);
}

void ZDrawerProxy::StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                              ZBlendMode mode) {
    if (inner_) inner_->StretchBlt(Shift(rect), source, sourceRect, alpha, mode);
}

void ZDrawerProxy::StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                              ZBlendMode mode) {
    if (!inner_) return;
    // Shifted by hand, as Shift has no form for ZRectD. The fractional parts of the edges are
    // kept.
    const ZRectD shifted{rect.left + offset_.x, rect.top + offset_.y, rect.right + offset_.x,
                         rect.bottom + offset_.y};
    inner_->StretchBlt(shifted, source, sourceRect, alpha, mode);
}

void ZDrawerProxy::StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                               ZBlendMode mode) {
    if (inner_) inner_->StretchBltH(Shift(rect), source, sourceRect, alpha, mode);
}

void ZDrawerProxy::StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                               ZBlendMode mode) {
    if (inner_) inner_->StretchBltV(Shift(rect), source, sourceRect, alpha, mode);
}

// The rectangle moves as a whole, so the angle needs no change.
void ZDrawerProxy::RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle, uint8_t alpha,
                              ZBlendMode mode) {
    if (inner_) inner_->RotatedBlt(Shift(rect), source, sourceRect, angle, alpha, mode);
}

void ZDrawerProxy::StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1,
                                 double angle2, uint8_t alpha, ZBlendMode mode) {
    if (inner_) inner_->StretchBltArc(Shift(rect), source, sourceRect, angle1, angle2, alpha, mode);
}

void ZDrawerProxy::AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                  ZColor color, ZBlendMode mode) {
    if (inner_) inner_->AlignedTextOut(font, Shift(rect), text, layout, color, mode);
}

// The caller's kept layout is handed on by reference along with the shifted rectangle, so the
// inner drawer works on it in window coordinates.
void ZDrawerProxy::AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                      ZColor color, ZBlendMode mode, ZKeptTextLayout& kept) {
    if (inner_) inner_->AlignedTextOutKept(font, Shift(rect), text, layout, color, mode, kept);
}

// The proxy remembers no earlier point, so the offset should stay the same through a run of calls,
// or its later points land displaced against the earlier ones.
void ZDrawerProxy::LineTo(const ZPoint& point, const ZPen& pen) {
    if (inner_) inner_->LineTo(Shift(point), pen);
}

void ZDrawerProxy::Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) {
    if (inner_) inner_->Line(Shift(from), Shift(to), pen);
}

void ZDrawerProxy::LineToF(ZPointD point, const ZPen& pen) {
    if (inner_) inner_->LineToF(Shift(point), pen);
}

void ZDrawerProxy::LineF(ZPointD from, ZPointD to, const ZPen& pen) {
    if (inner_) inner_->LineF(Shift(from), Shift(to), pen);
}

// Has nothing to shift but must still be passed on, because the inner drawer is the one that
// received the points.
void ZDrawerProxy::EndLineTo() {
    if (inner_) inner_->EndLineTo();
}

void ZDrawerProxy::LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) {
    if (!inner_) return;
    // With no shift the caller's array can go on as it is, which saves the copy.
    if (offset_.x == 0 && offset_.y == 0) {
        inner_->LineToFRuns(points, ends, runs, pen);
        return;
    }
    // Each entry in ends is the index after a run's last point, so the largest is the number of
    // points to copy: ends of 3 and 7 mean points 0 to 6.
    int32_t count = 0;
    for (int32_t r = 0; r < runs; ++r)
        count = std::max(count, ends[r]);
    // Kept per thread so that its memory is reused between calls. The next call overwrites it, so
    // the inner drawer must not hold on to the pointer. An inner proxy shares this buffer; its
    // count is the same, so resize moves nothing and the points are shifted in place.
    thread_local std::vector<ZPointD> shifted;
    shifted.resize((size_t)count);
    for (int32_t i = 0; i < count; ++i)
        shifted[(size_t)i] = Shift(points[i]);
    inner_->LineToFRuns(shifted.data(), ends, runs, pen);
}

void ZDrawerProxy::Rectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->Rectangle(Shift(rect), color, mode);
}

void ZDrawerProxy::FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->FillRectangle(Shift(rect), color, mode);
}

void ZDrawerProxy::FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                                         ZBlendMode mode) {
    if (inner_) inner_->FillRectangleGradient(Shift(rect), first, second, direction, mode);
}

void ZDrawerProxy::RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->RoundRectangle(Shift(rect), radius, color, mode);
}

void ZDrawerProxy::FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->FillRoundRectangle(Shift(rect), radius, color, mode);
}

// The radius is a length, so moving the centre is enough.
void ZDrawerProxy::Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->Circle(Shift(centre), radius, color, mode);
}

void ZDrawerProxy::FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->FillCircle(Shift(centre), radius, color, mode);
}

void ZDrawerProxy::FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) {
    if (inner_) inner_->FillTriangle(Shift(a), Shift(b), Shift(c), color, mode);
}

// The points may be shared and stay untouched; the shift joins the offset instead. An offset of 5,
// 0 with the control at 100, 50 goes on as 105, 50.
void ZDrawerProxy::PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) {
    if (inner_) inner_->PolyLine(points, pen, Shift(offset));
}

void ZDrawerProxy::PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) {
    if (inner_) inner_->PolyLineF(points, pen, Shift(offset));
}

void ZDrawerProxy::FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode,
                               const ZPoint& offset) {
    if (inner_) inner_->FillPolygon(points, color, mode, Shift(offset));
}

// Adding to the whole-number offset leaves the fractional points exactly as they were.
void ZDrawerProxy::FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                               const ZPoint& offset) {
    if (inner_) inner_->FillPolygon(points, color, mode, Shift(offset));
}

void ZDrawerProxy::PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen,
                                           const ZPoint& offset) {
    if (inner_) inner_->PaintHorizontalPolyLine(points, pen, Shift(offset));
}

// The baseline goes on unshifted next to the points, so the offset alone carries the control's
// position.
void ZDrawerProxy::PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors,
                                        ZBlendMode mode, const ZPoint& offset) {
    if (inner_) inner_->PaintHorizontalGraph(points, baseline, colors, mode, Shift(offset));
}

// Both curves share the one offset and so keep their distance from each other.
void ZDrawerProxy::PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                                ZBlendMode mode, const ZPoint& offset) {
    if (inner_) inner_->PaintHorizontalIntervalGraph(upper, lower, color, mode, Shift(offset));
}

void ZDrawerProxy::SetPixel(const ZPoint& point, ZColor color) {
    if (inner_) inner_->SetPixel(Shift(point), color);
}
