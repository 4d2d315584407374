// Rectangle, RoundRect, Ellipse and DrawFocusRect.

#include <cmath>

#include "platform/gdi/GdiInternal.h"

namespace platform {

namespace {

// Whether the point (X, Y), in half pixels from the centre, lies inside or on
// the ellipse of w x h pixels: X^2 / w^2 + Y^2 / h^2 <= 1.
bool InsideEllipse(int64_t X, int64_t Y, int64_t w, int64_t h) {
    // Multiplying the inequality through by w^2 * h^2 avoids division and rounding. With sides
    // below 2^31 and X and Y no larger than them, each product is under 2^124 and the sum fits in
    // 128 bits. Larger boxes use floating point.
    if (w < (int64_t{1} << 31) && h < (int64_t{1} << 31)) {
        using U = unsigned __int128;
        const U lhs =
            (U)(uint64_t)(X * X) * (U)(uint64_t)(h * h) + (U)(uint64_t)(Y * Y) * (U)(uint64_t)(w * w);
        return lhs <= (U)(uint64_t)(w * w) * (U)(uint64_t)(h * h);
    }
    const long double x = (long double)X / w, y = (long double)Y / h;
    return x * x + y * y <= 1;
}

// How far row j of the w x h ellipse starts from its left edge; -1 when the
// row has no pixel centre inside.
int64_t EllipseRowInset(int64_t w, int64_t h, int64_t j) {
    // The row's centre in half pixels from the ellipse's centre: row 0 of 4 gives -3.
    const int64_t Y = 2 * j + 1 - h;
    const long double f = 1 - ((long double)Y / h) * ((long double)Y / h);
    // The square root is only an estimate. The loops below move X to the largest value that
    // InsideEllipse accepts, so that rounding does not decide an edge pixel.
    int64_t X =
        (int64_t)std::clamp<long double>(w * std::sqrt(std::max<long double>(f, 0)), 0, (long double)w);
    while (X + 1 <= w && InsideEllipse(X + 1, Y, w, h))
        ++X;
    while (X >= 0 && !InsideEllipse(X, Y, w, h))
        --X;
    // Pixel i has its centre at X = 2i + 1 - w, so X and w + 1 agree in parity.
    if (X >= 0 && (X & 1) != ((w + 1) & 1)) --X;
    if (X < 0) return -1;
    return (w - 1 - X) / 2;
}

// Sets the top byte whatever the pen or brush holds: 0x00123456 is drawn as 0xFF123456.
ZColor Opaque(ZColor c) {
    return ZColor(c.value | 0xFF000000u);
}

// Overwrites pixels without blending. Row32 needs a 32-bit surface, which OpenTarget has checked.
void FillSpan(const GdiSurface& s, const GdiClipper& clip, int64_t y, int64_t x0, int64_t x1, ZColor color) {
    clip.ForSpans(y, x0, x1,
                  [&](int64_t a, int64_t b) { std::fill(s.Row32(y) + a, s.Row32(y) + b, color.value); });
}

// The context and surface of a drawing call; false ends the call with
// `result`.
struct DrawTarget {
    GdiDCImpl* dc = nullptr;
    GdiSurface surface;
};

// Sets `result` on every path: false for a dead handle or a surface that is not 32-bit, true when
// the context merely has no pixels, as drawing nothing counts as success.
bool OpenTarget(GdiDC handle, DrawTarget& target, bool& result) {
    target.dc = FindGdiDC(handle);
    result = target.dc != nullptr;
    if (!target.dc || !GetDCSurface(*target.dc, target.surface)) return false;
    if (target.surface.bitsPerPixel != 32) {
        result = GdiFail(kGdiErrorNotSupported);
        return false;
    }
    return true;
}

// Works row by row: takes the shape's span, finds the part more than a pen's width from the edge,
// then paints brush inside and pen around it. No pixel is painted twice.
bool DrawShape(GdiDC handle, const GdiRect& box, int64_t cornerWidth, int64_t cornerHeight) {
    DrawTarget t;
    bool result;
    if (!OpenTarget(handle, t, result)) return result;
    if (box.right <= box.left || box.bottom <= box.top) return true;
    const auto* pen = static_cast<const GdiPenImpl*>(t.dc->pen);
    const auto* brush = static_cast<const GdiBrushImpl*>(t.dc->brush);
    const bool outline = pen && pen->style != kGdiPenNull;
    const bool fill = brush && !brush->hollow;
    // Without an outline the width is 0, so the inside below is the whole span.
    const int64_t w = outline ? std::max(pen->width, 1) : 0;
    cornerWidth = std::clamp<int64_t>(cornerWidth, 0, (int64_t)box.right - box.left);
    cornerHeight = std::clamp<int64_t>(cornerHeight, 0, (int64_t)box.bottom - box.top);
    const GdiClipper clip(*t.dc, t.surface);
    // Only visible rows are walked, so a huge box costs no more than the surface's height.
    const int64_t top = std::max<int64_t>(box.top, clip.Top());
    const int64_t bottom = std::min<int64_t>(box.bottom, clip.Bottom());
    for (int64_t y = top; y < bottom; ++y) {
        int64_t s0, s1;
        if (!GdiShapeRowSpan(box, cornerWidth, cornerHeight, y, s0, s1)) continue;
        // The inside: in the spans w rows above and below, w pixels in.
        int64_t i0 = s0 + w, i1 = s1 - w;
        // In a 4 x 4 ellipse with a pen of 1, row 1 spans 0 to 4 and shrinks to 1 to 3; its
        // neighbours, 1 to 3 and 0 to 4, cut no more, so two pixels are filled.
        for (int64_t other : {y - w, y + w}) {
            int64_t o0, o1;
            if (w == 0) break;
            // A neighbour outside the shape means this row lies within the pen's width of the
            // edge, so all of it is outline.
            if (!GdiShapeRowSpan(box, cornerWidth, cornerHeight, other, o0, o1)) {
                i1 = i0;
                break;
            }
            i0 = std::max(i0, o0);
            i1 = std::min(i1, o1);
        }
        // A wide pen's sides can cross: in a 10-pixel row a pen of 6 gives 6 and 4. Making them
        // equal has the row painted once, all in pen.
        if (i1 < i0) i1 = i0;
        if (fill && i0 < i1) FillSpan(t.surface, clip, y, i0, i1, Opaque(brush->color));
        if (!outline) continue;
        if (i0 < i1) {
            FillSpan(t.surface, clip, y, s0, i0, Opaque(pen->color));
            FillSpan(t.surface, clip, y, i1, s1, Opaque(pen->color));
        } else {
            FillSpan(t.surface, clip, y, s0, s1, Opaque(pen->color));
        }
    }
    return true;
}

} // namespace

bool GdiShapeRowSpan(const GdiRect& box, int64_t cornerWidth, int64_t cornerHeight, int64_t y, int64_t& x0,
                     int64_t& x1) {
    if (y < box.top || y >= box.bottom || box.right <= box.left) return false;
    int64_t inset = 0;
    if (cornerWidth > 0 && cornerHeight > 0) {
        const int64_t fromTop = y - box.top, fromBottom = (int64_t)box.bottom - 1 - y;
        int64_t j = -1;
        // The first cornerHeight / 2 rows use the ellipse's upper half and the last ones its lower
        // half; rows between keep inset 0. With cornerHeight 4 in a box of 10 rows, row 9 takes
        // ellipse row 3. The middle row of an odd height is the widest, so 0 suits it too.
        if (fromTop < cornerHeight / 2)
            j = fromTop;
        else if (fromBottom < cornerHeight / 2)
            j = cornerHeight - 1 - fromBottom;
        if (j >= 0) inset = EllipseRowInset(cornerWidth, cornerHeight, j);
        // The ellipse has no pixel in this row, so neither has the box.
        if (inset < 0) return false;
    }
    x0 = box.left + inset;
    x1 = box.right - inset;
    return x0 < x1;
}

bool Rectangle(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!EnterGdiCall("Rectangle", {left, top, right, bottom})) return false;
    return DrawShape(dc, {left, top, right, bottom}, 0, 0);
}

bool RoundRect(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
               int32_t cornerHeight) {
    if (!EnterGdiCall("RoundRect", {left, top, right, bottom, cornerWidth, cornerHeight})) return false;
    return DrawShape(dc, {left, top, right, bottom}, cornerWidth, cornerHeight);
}

bool Ellipse(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!EnterGdiCall("Ellipse", {left, top, right, bottom})) return false;
    return DrawShape(dc, {left, top, right, bottom}, (int64_t)right - left, (int64_t)bottom - top);
}

// Inverts every other pixel of a one-pixel frame, so drawing the same rectangle again restores
// what was there. Pen and brush play no part.
bool DrawFocusRect(GdiDC handle, const GdiRect& r) {
    if (!EnterGdiCall("DrawFocusRect", {r.left, r.top, r.right, r.bottom})) return false;
    DrawTarget t;
    bool result;
    if (!OpenTarget(handle, t, result)) return result;
    if (r.right <= r.left || r.bottom <= r.top) return true;
    const GdiClipper clip(*t.dc, t.surface);
    // Inverts the pixels of [x0, x1) on row y whose distance from the corner is even.
    auto invert = [&](int64_t y, int64_t x0, int64_t x1) {
        clip.ForSpans(y, x0, x1, [&](int64_t a, int64_t b) {
            uint32_t* row = t.surface.Row32(y);
            // The parity is counted from the rectangle's corner, not from the clipped start, so
            // partial redraws fit together. With r.left = 10 on the top row, a span starting at 13
            // begins at 14.
            for (int64_t x = a + (((a - r.left) + (y - r.top)) & 1); x < b; x += 2)
                row[x] ^= 0x00FFFFFFu;
        });
    };
    const int64_t top = std::max<int64_t>(r.top, clip.Top());
    const int64_t bottom = std::min<int64_t>(r.bottom, clip.Bottom());
    for (int64_t y = top; y < bottom; ++y) {
        if (y == r.top || y == (int64_t)r.bottom - 1) {
            invert(y, r.left, r.right);
        } else {
            invert(y, r.left, (int64_t)r.left + 1);
            // In a rectangle one pixel wide both edges are the same column, and inverting it twice
            // would undo it.
            if ((int64_t)r.right - 1 > r.left) invert(y, (int64_t)r.right - 1, r.right);
        }
    }
    return true;
}

} // namespace platform
