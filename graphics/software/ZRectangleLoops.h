#pragma once
// The software loops of the rectangle shapes, each written once as a
// template over the blend mode (ZBlendPixels.h says how the drawer is put
// together): the one-pixel outline, the plain fill, and the rounded outline
// and fill with smoothed corners. Every loop takes its rectangle in order
// (left <= right, top <= bottom), paints only inside the target's clip
// rectangle, paints every pixel of its shape once, and returns whether it
// wrote; the caller marks the target changed.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZScanFill.h"
#include "graphics/software/ZShapePixels.h"

namespace zrect {

// The corner radius of a rounded shape: at most half the shorter side
// (halves rounded down), never negative, never beyond kMaxShapeRadius.
inline int32_t EffectiveRadius(const ZRect& r, int32_t radius) {
    const int64_t half = std::min(((int64_t)r.right - r.left) / 2, ((int64_t)r.bottom - r.top) / 2);
    return (int32_t)std::clamp<int64_t>(std::min<int64_t>(half, radius), 0, kMaxShapeRadius);
}

// Row y from x0 to x1 cut to the clip and painted at full coverage. True
// when it painted.
template <int32_t M>
inline bool SolidSpan(ZBitmap& target, int64_t y, int64_t x0, int64_t x1, const ZColor& color) {
    const ZRect& clip = target.GetClipRect();
    if (y < clip.top || y > clip.bottom) return false;
    x0 = std::max<int64_t>(x0, clip.left);
    x1 = std::min<int64_t>(x1, clip.right);
    if (x0 > x1) return false;
    BlendSolidRow<M>(target.GetRow((int32_t)y) + x0, (int32_t)(x1 - x0 + 1), color);
    return true;
}

// Column x from y0 to y1 cut to the clip and painted at full coverage.
template <int32_t M>
inline bool SolidColumn(ZBitmap& target, int64_t x, int64_t y0, int64_t y1, const ZColor& color) {
    const ZRect& clip = target.GetClipRect();
    if (x < clip.left || x > clip.right) return false;
    y0 = std::max<int64_t>(y0, clip.top);
    y1 = std::min<int64_t>(y1, clip.bottom);
    for (int64_t y = y0; y <= y1; ++y)
        PaintCovered<M>(target, (int32_t)x, (int32_t)y, color, 255);
    return y0 <= y1;
}

// The smoothed fill's half-width of a corner row d rows from its arc row.
inline int64_t CornerHalfWidth(int32_t m, int64_t d) {
    const float o = std::fabs((float)d) - 0.5f;
    return (int64_t)(std::sqrt((float)((int64_t)m * m) - o * o) + 0.99f);
}

// The smoothed fill's coverage of a pixel (dx, dy) from its arc centre.
inline uint32_t CornerCoverage(int32_t m, int64_t dx, int64_t dy) {
    float v = ((float)m - std::sqrt((float)(dx * dx + dy * dy))) + 1.0f;
    v = std::min(v, 1.0f);
    if (v < 0.0f) v = 0.0f;
    return (uint32_t)(int32_t)std::nearbyint(v * 255.0f);
}

} // namespace zrect

// The one-pixel outline: the top row, the bottom row when lower, and the side
// columns between them (the right one when right of the left one), so a
// rectangle one pixel high is one row and one pixel wide one column.
template <int32_t M> struct RectangleLoop {
    static bool Run(ZBitmap& target, const ZRect& r, const ZColor& color) {
        if (!zscan::IsDrawable(target)) return false;
        const ZRect& clip = target.GetClipRect();
        bool wrote = false;
        auto row = [&](int32_t y) {
            if constexpr (M == kBlendDecContrast) {
                if (y < clip.top || y > clip.bottom ||
                    std::max(r.left, clip.left) > std::min(r.right, clip.right))
                    return;
                HorizontalLineDecContrast(target, r.left, y, r.right, color);
                wrote = true;
            } else {
                wrote |= zrect::SolidSpan<M>(target, y, r.left, r.right, color);
            }
        };
        row(r.top);
        if (r.bottom > r.top) row(r.bottom);
        if ((int64_t)r.bottom - r.top < 2) return wrote;
        // The vertical runs cut themselves to the clip.
        wrote |= zscan::VerticalRun<M>::Run(target, r.left, r.top + 1, r.bottom - 1, color);
        if (r.right > r.left)
            wrote |= zscan::VerticalRun<M>::Run(target, r.right, r.top + 1, r.bottom - 1, color);
        return wrote;
    }
};

// The outline in Copy, for code that frames a bitmap of its own; marks the
// bitmap changed when it wrote.
inline void RectangleCopy(ZBitmap& target, const ZRect& rect, const ZColor& color) {
    if (RectangleLoop<kBlendCopy>::Run(target, rect, color)) target.SetChanged();
}

// Every pixel of the rectangle inside the clip at full coverage.
template <int32_t M> struct FillRectangleLoop {
    static bool Run(ZBitmap& target, ZRect r, const ZColor& color) {
        if (!zscan::IsDrawable(target) || target.IntersectClip(r)) return false;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            BlendSolidRow<M>(target.GetRow(y) + r.left, r.right - r.left + 1, color);
        return true;
    }
};

namespace zrect {

// The rounded outline's pixels at effective radius m (at least 1), for the
// loop and for the kept stamps alike: span(y, x0, x1) and column(x, y0, y1)
// at full coverage, not yet cut to the clip, then pixel(x, y, coverage) for
// each far end and arc pixel inside the clip, in the drawing order.
template <class Span, class Column, class Pixel>
void WalkRoundOutline(const ZRect& r, int32_t m, const ZRect& clip, Span&& span, Column&& column,
                      Pixel&& pixel) {
    const int32_t xl = r.left + m, xr = r.right - m, yt = r.top + m, yb = r.bottom - m;
    span(r.top, xl, xr - 1);
    span(r.bottom, xl, xr - 1);
    column(r.left, yt, yb - 1);
    column(r.right, yt, yb - 1);
    const ZPoint farEnds[] = {{xr, r.bottom}, {xr, r.top}, {r.right, yb}, {r.left, yb}};
    for (const ZPoint& p : farEnds)
        if (InsideClip(clip, p.x, p.y)) pixel(p.x, p.y, 255u);
    WalkArcs(m, {xl, yt, xr, yb}, clip, pixel);
}

// The rounded fill's pixels at effective radius m (at least 1): span(y, x0,
// x1) for rows inside the clip at full coverage, not yet cut to the clip's
// columns, and pixel(x, y, coverage) for the smoothed ones, not yet cut to
// the clip either; full spans first, then the corner rows with one smoothed
// pixel at each end, then the first and last rows' smoothed runs.
template <class Span, class Pixel>
void WalkRoundFill(const ZRect& r, int32_t m, const ZRect& clip, Span&& span, Pixel&& pixel) {
    // Rows a..b of the shape that lie inside the clip.
    auto visibleRows = [&](int64_t a, int64_t b, auto&& each) {
        for (int64_t y = std::max<int64_t>(a, clip.top); y <= std::min<int64_t>(b, clip.bottom); ++y)
            each(y);
    };
    const int64_t xl = (int64_t)r.left + m, xr = (int64_t)r.right - m;
    visibleRows(r.top, (int64_t)r.top + m - 1, [&](int64_t y) { span(y, xl, xr - 1); });
    visibleRows((int64_t)r.bottom - m, r.bottom, [&](int64_t y) { span(y, xl, xr - 1); });
    visibleRows((int64_t)r.top + m, (int64_t)r.bottom - m - 1, [&](int64_t y) { span(y, r.left, r.right); });
    // Row y, d rows from its arc row (d < m): one smoothed pixel at each end.
    auto cornerRow = [&](int64_t y, int64_t d) {
        const int64_t h = CornerHalfWidth(m, d);
        const uint32_t c = CornerCoverage(m, h, d);
        pixel(xl - h, y, c);
        span(y, xl - h + 1, xl - 1);
        span(y, xr, xr + h - 1);
        pixel(xr + h, y, c);
    };
    // The first or last row: runs of smoothed pixels out from the arc columns,
    // only those inside the clip's columns.
    auto endRow = [&](int64_t y) {
        if (y < clip.top || y > clip.bottom) return;
        const int64_t n = CornerHalfWidth(m, m);
        for (int64_t j = std::min(n, xl - clip.left); j >= std::max<int64_t>(1, xl - clip.right); --j)
            pixel(xl - j, y, CornerCoverage(m, j, m));
        for (int64_t j = std::max<int64_t>(0, clip.left - xr); j <= std::min(n, clip.right - xr); ++j)
            pixel(xr + j, y, CornerCoverage(m, j, m));
    };
    endRow(r.top);
    visibleRows((int64_t)r.top + 1, (int64_t)r.top + m - 1,
                [&](int64_t y) { cornerRow(y, (int64_t)r.top + m - y); });
    visibleRows((int64_t)r.bottom - m, (int64_t)r.bottom - 1,
                [&](int64_t y) { cornerRow(y, y - ((int64_t)r.bottom - m)); });
    endRow(r.bottom);
}

} // namespace zrect

// The rounded outline: straight edges and their four far-end pixels at full
// coverage, the corners as smoothed quarter arcs of the effective radius.
// At radius 0 it is the plain outline, each border pixel once.
template <int32_t M> struct RoundRectangleLoop {
    static bool Run(ZBitmap& target, const ZRect& r, int32_t radius, const ZColor& color) {
        const int32_t m = zrect::EffectiveRadius(r, radius);
        if (m == 0) return RectangleLoop<M>::Run(target, r, color);
        if (!zscan::IsDrawable(target)) return false;
        bool wrote = false;
        zrect::WalkRoundOutline(
            r, m, target.GetClipRect(),
            [&](int64_t y, int64_t x0, int64_t x1) {
                wrote |= zrect::SolidSpan<M>(target, y, x0, x1, color);
            },
            [&](int64_t x, int64_t y0, int64_t y1) {
                wrote |= zrect::SolidColumn<M>(target, x, y0, y1, color);
            },
            [&](int32_t x, int32_t y, uint32_t coverage) {
                PaintCovered<M>(target, x, y, color, coverage);
                wrote = true;
            });
        return wrote;
    }
};

// The rounded fill: full spans, then the corner rows with one smoothed pixel
// at each end, and the first and last rows with smoothed runs of pixels.
template <int32_t M> struct FillRoundRectangleLoop {
    static bool Run(ZBitmap& target, const ZRect& r, int32_t radius, const ZColor& color) {
        if (!zscan::IsDrawable(target)) return false;
        const int32_t m = zrect::EffectiveRadius(r, radius);
        const ZRect& clip = target.GetClipRect();
        bool wrote = false;
        auto span = [&](int64_t y, int64_t x0, int64_t x1) {
            wrote |= zrect::SolidSpan<M>(target, y, x0, x1, color);
        };
        if (m == 0) {
            for (int64_t y = std::max<int64_t>(r.top, clip.top);
                 y <= std::min<int64_t>(r.bottom, clip.bottom); ++y)
                span(y, r.left, r.right);
            return wrote;
        }
        zrect::WalkRoundFill(r, m, clip, span, [&](int64_t x, int64_t y, uint32_t coverage) {
            if (!InsideClip(clip, x, y)) return;
            PaintCovered<M>(target, (int32_t)x, (int32_t)y, color, coverage);
            wrote = true;
        });
        return wrote;
    }
};
