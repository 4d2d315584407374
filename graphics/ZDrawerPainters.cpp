// The composite painters of ZDrawer: bitmap layouts, nine-part bitmaps,
// gradients and frames, made only of the drawer's own slots so that every
// drawer paints them the same way.

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZPixelMath.h"

void ZDrawer::DrawBitmapLayout(const ZRect& rect, const ZBitmap& bitmap, const ZRect& sourceRect,
                               uint32_t layout, uint8_t alpha, ZBlendMode mode) {
    // The disabled bit is tested before the switch, so a disabled layout returns quietly even when
    // its low byte would otherwise throw.
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1 || (layout & kLayoutDisabled)) return;
    switch (layout & 0xFF) {
    case kLayoutStretch:
        return StretchBlt(rect, bitmap, sourceRect, alpha, mode);
    // The slot is named after the axis it stretches and the layout after the axis it repeats
    // along, hence the crossed H and V in these two cases.
    case kLayoutHPattern:
        return StretchBltV(rect, bitmap, sourceRect, alpha, mode);
    case kLayoutVPattern:
        return StretchBltH(rect, bitmap, sourceRect, alpha, mode);
    case kLayoutPattern:
        return PatBlt(rect, bitmap, sourceRect, alpha, mode);
    default:
        throw ZException("Invalid bitmap layout flags specified for processing.", 0);
    }
}

void ZDrawer::FitBorders(const ZRect& rect, bool& scaled, ZSize& borders, double scale) {
    const int64_t width = (int64_t)rect.right - rect.left + 1, height = (int64_t)rect.bottom - rect.top + 1;
    // Borders that do not fit are scaled even when scale is 1. When they fit and scale is 1 they
    // stay untouched, and a destination exactly twice the border wide then has no middle column
    // left.
    if (width < 2 * (int64_t)borders.width || height < 2 * (int64_t)borders.height) {
        scaled = true;
    } else {
        scaled = std::fabs(scale - 1) >= 1e-10;
        if (!scaled) return;
    }
    // One factor serves both axes, so corners keep their proportions. Dividing right - left, not
    // the pixel count, leaves at least one pixel between the borders: 9 pixels with borders of 8
    // give 8 / 16 = 0.5, so 4 + 4 and one in the middle. The tests for > 0 avoid dividing by zero.
    double f = scale;
    if (borders.width > 0) f = std::min(f, (double)((int64_t)rect.right - rect.left) / (2.0 * borders.width));
    if (borders.height > 0)
        f = std::min(f, (double)((int64_t)rect.bottom - rect.top) / (2.0 * borders.height));
    borders = {zpixel::TruncToInt(f * borders.width), zpixel::TruncToInt(f * borders.height)};
}

void ZDrawer::DrawBitmapBorders(const ZRect& d, const ZBitmap& bitmap, const ZRect& s, ZSize borders,
                                int32_t middleLayout, int32_t horizontalLayout, int32_t verticalLayout,
                                uint8_t alpha, ZBlendMode mode, double scale) {
    if (bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1) return;
    const bool unscaled = std::fabs(scale - 1) < 1e-10;
    // At equal size and scale 1 the nine parts would land where they came from, so one copy
    // replaces them. The three layouts are not looked at on this path.
    if (d.Width() == s.Width() && d.Height() == s.Height() &&
        ((borders.width == 0 && borders.height == 0) || unscaled)) {
        BitBlt(d, bitmap, {s.left, s.top}, alpha, mode);
        return;
    }
    // Limits each border so that the two together leave at least one column and row of the bitmap
    // for the middle: a width of 9 allows at most 4. The limit comes from the bitmap's size, not
    // from the source rectangle.
    const int32_t bx = std::min(borders.width, (bitmap.GetWidth() - 1) / 2);
    const int32_t by = std::min(borders.height, (bitmap.GetHeight() - 1) / 2);
    if (bx == 0 && by == 0) {
        DrawBitmapLayout(d, bitmap, s, (uint32_t)middleLayout, alpha, mode);
        return;
    }
    // From here bx and by measure the borders in the source, L and H in the destination. They are
    // equal unless FitBorders sets scaled.
    bool scaled = false;
    ZSize fitted{bx, by};
    FitBorders(d, scaled, fitted, scale);
    const int32_t L = fitted.width, H = fitted.height;
    // Fitting can truncate a border to 0, so each pair of edges is drawn only if something is left
    // of it, and the corners only if both are.
    if (H >= 1) {
        DrawBitmapLayout({d.left + L, d.top, d.right - L, d.top + H - 1}, bitmap,
                         {s.left + bx, s.top, s.right - bx, s.top + by - 1}, (uint32_t)horizontalLayout,
                         alpha, mode);
        DrawBitmapLayout({d.left + L, d.bottom - H + 1, d.right - L, d.bottom}, bitmap,
                         {s.left + bx, s.bottom - by + 1, s.right - bx, s.bottom}, (uint32_t)horizontalLayout,
                         alpha, mode);
        if (L >= 1) DrawBitmapCorners(d, bitmap, s, {bx, by}, {L, H}, scaled, alpha, mode);
    }
    // The side strips leave out the rows of the top and bottom strips, so no destination pixel is
    // blended twice. Across 0..99 with L = 10 the parts are 0..9, 10..89 and 90..99.
    if (L >= 1) {
        DrawBitmapLayout({d.left, d.top + H, d.left + L - 1, d.bottom - H}, bitmap,
                         {s.left, s.top + by, s.left + bx - 1, s.bottom - by}, (uint32_t)verticalLayout,
                         alpha, mode);
        DrawBitmapLayout({d.right - L + 1, d.top + H, d.right, d.bottom - H}, bitmap,
                         {s.right - bx + 1, s.top + by, s.right, s.bottom - by}, (uint32_t)verticalLayout,
                         alpha, mode);
    }
    // If H or L came out as 0, the middle reaches to the destination's edge on that axis, while
    // its source part still leaves out the bitmap's border.
    DrawBitmapLayout({d.left + L, d.top + H, d.right - L, d.bottom - H}, bitmap,
                     {s.left + bx, s.top + by, s.right - bx, s.bottom - by}, (uint32_t)middleLayout, alpha,
                     mode);
}

void ZDrawer::DrawBitmapCorners(const ZRect& d, const ZBitmap& bitmap, const ZRect& s, ZSize source,
                                ZSize size, bool scaled, uint8_t alpha, ZBlendMode mode) {
    const int32_t bx = source.width, by = source.height, L = size.width, H = size.height;
    // Top left, bottom left, top right, bottom right.
    const ZRect to[4] = {{d.left, d.top, d.left + L - 1, d.top + H - 1},
                         {d.left, d.bottom - H + 1, d.left + L - 1, d.bottom},
                         {d.right - L + 1, d.top, d.right, d.top + H - 1},
                         {d.right - L + 1, d.bottom - H + 1, d.right, d.bottom}};
    // Unscaled, L and H equal the source borders, so they can also locate the source corners, and
    // a copy needs only the origin of each.
    if (!scaled) {
        const ZPoint from[4] = {{s.left, s.top},
                                {s.left, s.bottom - H + 1},
                                {s.right - L + 1, s.top},
                                {s.right - L + 1, s.bottom - H + 1}};
        for (int i = 0; i < 4; ++i)
            BitBlt(to[i], bitmap, from[i], alpha, mode);
        return;
    }
    // Scaled corners take the full bx by by source area and squeeze or enlarge it to L by H. The
    // order must match that of the destination array, since both are indexed together.
    const ZRect from[4] = {{s.left, s.top, s.left + bx - 1, s.top + by - 1},
                           {s.left, s.bottom - by + 1, s.left + bx - 1, s.bottom},
                           {s.right - bx + 1, s.top, s.right, s.top + by - 1},
                           {s.right - bx + 1, s.bottom - by + 1, s.right, s.bottom}};
    for (int i = 0; i < 4; ++i)
        StretchBlt(to[i], bitmap, from[i], alpha, mode);
}

void ZDrawer::PaintGradientLine(const ZRect& r, ZColor first, ZColor second, int32_t direction,
                                ZBlendMode mode) {
    if (r.IsEmpty()) return;
    // Only strips inside the clip are visited, but the colour is still taken from the rectangle's
    // own ends, so a partial repaint matches a full one. With 0..99 and a clip of 40..59, 20
    // strips are filled and the first has the colour of position 40 in 0..99.
    const ZRect clip = GetClipRect();
    if (direction == kGradientLeftToRight) {
        for (int32_t x = std::max(r.left, clip.left); x <= std::min(r.right, clip.right); ++x)
            FillRectangle({x, r.top, x, r.bottom}, zpixel::GradientColorAt(first, second, x, r.left, r.right),
                          mode);
    } else {
        for (int32_t y = std::max(r.top, clip.top); y <= std::min(r.bottom, clip.bottom); ++y)
            FillRectangle({r.left, y, r.right, y}, zpixel::GradientColorAt(first, second, y, r.top, r.bottom),
                          mode);
    }
}

void ZDrawer::FillGradient(const ZRect& r, ZColor first, ZColor second, int32_t kind, ZBlendMode mode) {
    // The tests below read the kind as bits: 1 swaps the colours, 2 mirrors, and 4 or more runs
    // left to right. Kind 7 is therefore horizontal, double and inverted. Reordering ZGradientKind
    // would break this, and the range check keeps other values away from the bit tests.
    if (kind < kGradientVertical || kind > kGradientHorizontalDoubleInverted) return;
    const int32_t direction = kind < kGradientHorizontal ? kGradientTopToBottom : kGradientLeftToRight;
    // The kinds come in pairs (plain, inverted) and double each pair.
    const bool swapped = kind & 1;
    const ZColor a = swapped ? second : first, b = swapped ? first : second;
    if (kind & 2)
        FillRectangleGradientMirrored(r, a, b, direction, mode);
    else
        FillRectangleGradient(r, a, b, direction, mode);
}

void ZDrawer::FillRectangleGradientMirrored(const ZRect& r, ZColor edge, ZColor middle, int32_t direction,
                                            ZBlendMode mode) {
    if (direction == kGradientTopToBottom) {
        // The sum is taken in 64 bits so that large coordinates cannot overflow. The halves share
        // no row: 0..10 splits into 0..5 and 6..10. A single row goes wholly to the first half and
        // leaves the second rectangle empty.
        const int32_t half = (int32_t)(((int64_t)r.top + r.bottom) / 2);
        FillRectangleGradient({r.left, r.top, r.right, half}, edge, middle, direction, mode);
        FillRectangleGradient({r.left, half + 1, r.right, r.bottom}, middle, edge, direction, mode);
    } else {
        const int32_t half = (int32_t)(((int64_t)r.left + r.right) / 2);
        FillRectangleGradient({r.left, r.top, half, r.bottom}, edge, middle, direction, mode);
        FillRectangleGradient({half + 1, r.top, r.right, r.bottom}, middle, edge, direction, mode);
    }
}

// The bars lie inside the rectangle, borderWidth pixels thick. The inset shortens them at both
// ends, which lets the caller leave corners to another painter or avoid covering them twice.
void ZDrawer::PaintSideBarsV(const ZFrameStyle& f, int32_t inset, bool left, bool right) {
    const ZRect& r = f.rect;
    const int32_t w = f.borderWidth;
    if (left)
        FillRectangle({r.left, r.top + inset, r.left + w - 1, r.bottom - inset}, f.borderColor, f.borderMode);
    if (right)
        FillRectangle({r.right - w + 1, r.top + inset, r.right, r.bottom - inset}, f.borderColor,
                      f.borderMode);
}

// The same bars turned by a quarter; here the inset shortens them at the left and right ends.
void ZDrawer::PaintSideBarsH(const ZFrameStyle& f, int32_t inset, bool top, bool bottom) {
    const ZRect& r = f.rect;
    const int32_t w = f.borderWidth;
    if (top)
        FillRectangle({r.left + inset, r.top, r.right - inset, r.top + w - 1}, f.borderColor, f.borderMode);
    if (bottom)
        FillRectangle({r.left + inset, r.bottom - w + 1, r.right - inset, r.bottom}, f.borderColor,
                      f.borderMode);
}

void ZDrawer::PaintFrameFill(const ZFrameStyle& f) {
    if (f.fillColor.A() == 0) return;
    ZRect r = f.rect;
    // With a visible border the fill stops inside it, so a translucent border does not blend with
    // the fill. With a border of alpha 0 the width is ignored and the fill takes the whole
    // rectangle.
    if (f.borderColor.A() != 0) {
        const int32_t b = f.borderWidth;
        r = {r.left + b, r.top + b, r.right - b, r.bottom - b};
    }
    if (f.fillColor2 == f.fillColor)
        FillRectangle(r, f.fillColor2, f.fillMode);
    else
        FillGradient(r, f.fillColor, f.fillColor2, f.gradientKind, f.fillMode);
}

// Shape 9 with a border narrower than the chamfer.
void ZDrawer::PaintChamferedFrame(const ZFrameStyle& f) {
    const ZRect& r = f.rect;
    // PaintFrame comes here only with b < c, so the inner edge of the border still has a chamfer.
    const int32_t b = f.borderWidth, c = f.cornerSize;
    const bool border = f.borderColor.A() != 0, fill = f.fillColor.A() != 0;
    auto polygon = [&](std::initializer_list<ZPoint> points, ZColor color, ZBlendMode mode) {
        ZPointArray array;
        for (const ZPoint& p : points)
            array.Add(p);
        FillPolygon(array, color, mode, ZPoint{0, 0});
    };
    // A wide border is built from pieces: the inner octagon for the fill, a slanted band at each
    // corner, then straight bars between the bands.
    if (b > 1) {
        if (fill)
            polygon({{r.left + b, r.top + c},
                     {r.left + b, r.bottom - c},
                     {r.left + c, r.bottom - b},
                     {r.right - c, r.bottom - b},
                     {r.right - b + 1, r.bottom - c},
                     {r.right - b + 1, r.top + c},
                     {r.right - c, r.top + b - 1},
                     {r.left + c, r.top + b - 1}},
                    f.fillColor, f.fillMode);
        if (!border) return;
        // Each band joins the end of a vertical bar to the end of a horizontal one and is b wide
        // at both. With the corner at (0, 0), b = 2 and c = 6, its points are (0, 6), (2, 6), (7,
        // 2) and (7, 0).
        polygon({{r.left, r.top + c},
                 {r.left + b, r.top + c},
                 {r.left + c + 1, r.top + b},
                 {r.left + c + 1, r.top}},
                f.borderColor, f.borderMode);
        polygon({{r.left, r.bottom - c - 1},
                 {r.left + b, r.bottom - c - 1},
                 {r.left + c + 1, r.bottom - b},
                 {r.left + c + 1, r.bottom}},
                f.borderColor, f.borderMode);
        polygon({{r.right, r.bottom - c - 1},
                 {r.right - b, r.bottom - c - 1},
                 {r.right - c, r.bottom - b},
                 {r.right - c, r.bottom}},
                f.borderColor, f.borderMode);
        polygon(
            {{r.right, r.top + c}, {r.right - b, r.top + c}, {r.right - c, r.top + b}, {r.right - c, r.top}},
            f.borderColor, f.borderMode);
        // The inset of c + 1 starts the bars where the bands' horizontal ends lie, at left + 7 in
        // the example above.
        PaintSideBarsV(f, c + 1, true, true);
        PaintSideBarsH(f, c + 1, true, true);
        return;
    }
    // The points run down the left side, along the bottom, up the right side and back along the
    // top. Neighbours must stay adjacent, because the same list serves as fill and as outline.
    const ZPoint octagon[8] = {{r.left, r.top + c},     {r.left, r.bottom - c},  {r.left + c, r.bottom},
                               {r.right - c, r.bottom}, {r.right, r.bottom - c}, {r.right, r.top + c},
                               {r.right - c, r.top},    {r.left + c, r.top}};
    ZPointArray points;
    for (const ZPoint& p : octagon)
        points.Add(p);
    if (fill) FillPolygon(points, f.fillColor, f.fillMode, ZPoint{0, 0});
    if (!border) return;
    // Repeating the first point draws the last edge, the top left chamfer. It is added after the
    // fill, which takes the eight points alone. The outline is one pixel wide even for a
    // borderWidth of 0.
    points.Add(octagon[0]);
    ZPen pen;
    pen.color = f.borderColor;
    pen.width = 1;
    pen.blendMode = f.borderMode;
    PolyLine(points, pen, ZPoint{0, 0});
}

// Quarter discs of radius b in the four corner squares, then the bars.
void ZDrawer::PaintRoundCornerFrame(const ZFrameStyle& f) {
    const ZRect& r = f.rect;
    const int32_t b = f.borderWidth;
    const ZRect squares[4] = {{r.left, r.top, r.left + b - 1, r.top + b - 1},
                              {r.left, r.bottom - b + 1, r.left + b - 1, r.bottom},
                              {r.right - b + 1, r.bottom - b + 1, r.right, r.bottom},
                              {r.right - b + 1, r.top, r.right, r.top + b - 1}};
    // Each centre lies one pixel diagonally inside its square, so the part of the disc within the
    // square curves round the frame's outer corner.
    const ZPoint centres[4] = {{r.left + b, r.top + b},
                               {r.left + b, r.bottom - b},
                               {r.right - b, r.bottom - b},
                               {r.right - b, r.top + b}};
    for (int i = 0; i < 4; ++i) {
        // The clip keeps the other three quarters of the disc off the frame. It ends with each
        // pass of the loop, so the next square is cut to the caller's clip and not to the previous
        // square.
        ZDrawerClip clip(this, squares[i], true);
        // When nothing is visible the drawer's clip has not been narrowed, so drawing here would
        // paint the disc under the caller's clip.
        if (!clip.IsNothingVisible()) FillCircle(centres[i], b, f.borderColor, f.borderMode);
    }
    PaintSideBarsV(f, b, true, true);
    PaintSideBarsH(f, b, true, true);
}

void ZDrawer::PaintFrame(const ZFrameStyle& f) {
    const bool border = f.borderColor.A() != 0, fill = f.fillColor.A() != 0;
    if (!border && !fill) return;
    const ZRect& r = f.rect;
    const int32_t b = f.borderWidth, c = f.cornerSize, shape = f.shape;
    // The conditional applies to the whole "or": round and triangle shapes need a corner size, the
    // others a border wider than one pixel. A round frame with cornerSize 0 thus falls through to
    // the plain border.
    const bool special =
        shape != kFrameNormal && (shape == kFrameRound || shape == kFrameTriangle ? c > 0 : b > 1);
    // The round outline takes no width, so borderWidth has no effect on this shape.
    if (special && shape == kFrameRound) {
        if (fill) FillRoundRectangle(r, c, f.fillColor, f.fillMode);
        if (border) RoundRectangle(r, c, f.borderColor, f.borderMode);
        return;
    }
    if (special && shape == kFrameTriangle && b < c) {
        PaintChamferedFrame(f);
        return;
    }
    PaintFrameFill(f);
    if (!border) return;
    // These ranges rely on the order of ZFrameShape. Each side is painted unless the shape names
    // only the opposite one, so the two-sided shape passes both tests. The line shapes do not
    // depend on special and also work with a border of 1.
    if (shape >= kFrameRoundLeftLine && shape <= kFrameRoundLeftRightLine) {
        PaintSideBarsV(f, b, shape != kFrameRoundRightLine, shape != kFrameRoundLeftLine);
    } else if (shape >= kFrameRoundTopLine && shape <= kFrameRoundTopBottomLine) {
        PaintSideBarsH(f, b, shape != kFrameRoundBottomLine, shape != kFrameRoundTopLine);
    } else if (special) {
        if (shape == kFrameRoundExterior) {
            PaintRoundCornerFrame(f);
        } else if (shape == kFrameTriangleExterior) {
            // Rows are painted from the outer edge inwards, top and bottom together, each starting
            // a pixel further left: with b = 3 and left = 0 they start at 2, 1 and 0. That steps
            // the corners. The min and max keep the rectangle ordered when the frame is too narrow
            // for both borders.
            for (int32_t k = 0; k < b; ++k) {
                const int32_t x1 = r.left + b - 1 - k, x2 = r.right - b + k;
                for (int32_t y : {r.top + k, r.bottom - k})
                    FillRectangle({std::min(x1, x2), y, std::max(x1, x2), y}, f.borderColor, f.borderMode);
            }
            // The rows above already cover the top and bottom borders, so only the sides between
            // them remain.
            PaintSideBarsV(f, b, true, true);
        }
        // A triangle with a border as wide as its chamfer, and shapes past
        // the last: no border.
    } else if (b > 1) {
        // The vertical bars take the full height and the horizontal ones stop short by b, so a
        // translucent border has no darker corners.
        PaintSideBarsV(f, 0, true, true);
        PaintSideBarsH(f, b, true, true);
    } else {
        // This is also reached with a borderWidth of 0: a visible border colour still gives a
        // one-pixel outline, then drawn over the fill.
        Rectangle(r, f.borderColor, f.borderMode);
    }
}

namespace {

// One axis of a fitted mask: its start inside first..first + span - 1 by the
// flags (start, end or full span; centred otherwise).
int32_t PlaceFitted(int32_t first, int32_t span, int32_t& size, uint32_t flags, uint32_t start, uint32_t end,
                    uint32_t full) {
    // Sizes here are pixel counts, not the extents of DrawBitmapFitted. In 100..149 a size of 20
    // with the end flag starts at 130 and ends on 149. Centring rounds down: 5 in 10 starts at 2.
    if (flags & full) {
        size = span;
        return first;
    }
    if (flags & start) return first;
    if (flags & end) return first + span - size;
    return first + (span - size) / 2;
}

} // namespace

ZRect ZDrawer::DrawAlphaMaskFitted(const ZRect& rect, const ZAlphaMask& mask, const ZRect& sourceRect,
                                   uint32_t flags, ZColor color, ZBlendMode mode, const ZSize* size) {
    const ZRect none{0, 0, -1, -1};
    if (mask.GetWidth() < 1 || mask.GetHeight() < 1 || rect.IsEmpty() || sourceRect.IsEmpty()) return none;
    const int32_t spanX = rect.Width(), spanY = rect.Height();
    // Any size passed in is used as it is, so one below 1 draws nothing instead of falling back to
    // the source rectangle.
    int32_t w = size ? size->width : sourceRect.Width(), h = size ? size->height : sourceRect.Height();
    if (w < 1 || h < 1) return none;
    // Larger than the destination: shrunk with the aspect ratio kept.
    if (w > spanX || h > spanY) {
        // The smaller ratio decides: 40 by 20 into 20 by 20 gives 0.5 and so 20 by 10. The lower
        // limit of 1 keeps thin masks from vanishing, as 100 by 1 in 10 by 10 would truncate to a
        // height of 0.
        const double f = std::min((double)spanX / w, (double)spanY / h);
        w = std::max(1, zpixel::TruncToInt(w * f));
        h = std::max(1, zpixel::TruncToInt(h * f));
    }
    // Placement may widen w or h to the full span, so it has to come before the drawn rectangle
    // and the test for an unscaled mask.
    const int32_t x = PlaceFitted(rect.left, spanX, w, flags, 1, 2, 4);
    const int32_t y = PlaceFitted(rect.top, spanY, h, flags, 8, 0x10, 0x20);
    const ZRect drawn{x, y, x + w - 1, y + h - 1};
    if (w == sourceRect.Width() && h == sourceRect.Height()) {
        AlphaMask(drawn, mask, {sourceRect.left, sourceRect.top}, color, mode);
    } else {
        // The tinted copy is a cache of the mask's pixels, so a const mask
        // keeps one too.
        const ZBitmap* tinted = const_cast<ZAlphaMask&>(mask).GetTintedBitmap(color);
        StretchBlt(drawn, *tinted, sourceRect, 255, mode);
    }
    return drawn;
}

void DrawPolylineOffset(ZDrawer& drawer, const ZPointDArray& points, ZPointD offset, ZColor color) {
    const int32_t n = points.Count();
    // This returns before EndLineTo, so a run the caller has open stays open when there is nothing
    // to draw.
    if (n < 2) return;
    const ZPen pen{color, 1, kBlendAdd};
    // A run open from earlier would draw a line to the first point.
    drawer.EndLineTo();
    for (int32_t i = 0; i < n; ++i)
        drawer.LineToF(ZPointD{points[i].x + offset.x, points[i].y + offset.y}, pen);
    // Without this, the next LineTo or LineToF on the drawer would continue from the last point.
    drawer.EndLineTo();
}
