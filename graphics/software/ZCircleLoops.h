#pragma once
// The circle painters of the software drawer, each written once as a
// template over the blend mode (ZBlendPixels.h): the smoothed ring (the arc
// walker of the rounded rectangle around one centre) and the disc with a
// smoothed rim. Run returns whether a pixel was painted; the caller marks
// the target changed.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZScanFill.h"
#include "graphics/software/ZShapePixels.h"

namespace zcircle {

// The circle's square around the centre misses the clip.
inline bool OutsideClip(const ZRect& clip, ZPoint c, int64_t r) {
    return c.x - r > clip.right || c.x + r < clip.left || c.y - r > clip.bottom || c.y + r < clip.top;
}

// Half the width of disc row dy, or -1 when the row is empty.
inline int64_t DiscHalfWidth(double squaredRadius, int64_t dy) {
    const double o = (double)std::fabs((float)dy) - 0.5;
    const double difference = squaredRadius - o * o;
    if (difference < 0) return -1;
    return (int64_t)(std::sqrt((float)difference) + 0.5f);
}

// The rim coverage of pixel (i, dy) from the centre.
inline uint32_t DiscCoverage(int64_t r, int64_t i, int64_t dy) {
    const float d = std::sqrt((float)(i * i + dy * dy));
    float c = ((float)r - d) + 1.0f;
    c = std::min(c, 1.0f);
    c = std::max(c, 0.0f);
    return (uint32_t)(int32_t)std::nearbyint(c * 255.0f);
}

} // namespace zcircle

// The ring: the four axis pixels at full coverage, then the smoothed arcs
// octant by octant. A negative radius draws its absolute value's ring when the
// square around it lies inside the clip; above kMaxShapeRadius nothing.
template <int32_t M> struct CircleLoop {
    static bool Run(ZBitmap& target, ZPoint centre, int32_t radius, const ZColor& color) {
        if (!zscan::IsDrawable(target)) return false;
        const ZRect clip = target.GetClipRect();
        const int64_t r = radius, x = centre.x, y = centre.y;
        if (zcircle::OutsideClip(clip, centre, r) || std::abs(r) > kMaxShapeRadius) return false;
        bool wrote = false;
        auto paint = [&](int64_t px, int64_t py, uint32_t coverage) {
            if (!InsideClip(clip, px, py)) return;
            PaintCovered<M>(target, (int32_t)px, (int32_t)py, color, coverage);
            wrote = true;
        };
        paint(x, y + r, 255);
        paint(x, y - r, 255);
        paint(x + r, y, 255);
        paint(x - r, y, 255);
        WalkArcs((int32_t)std::abs(r), {centre.x, centre.y, centre.x, centre.y}, clip, paint);
        return wrote;
    }
};

// The disc row by row inside the clip: cap rows (the first row when above
// the centre, and the last) give every pixel its own coverage, body rows only
// their two ends. Every pixel once.
template <int32_t M> struct FillCircleLoop {
    static bool Run(ZBitmap& target, ZPoint centre, int32_t radius, const ZColor& color) {
        if (!zscan::IsDrawable(target)) return false;
        const ZRect clip = target.GetClipRect();
        const int64_t r = radius, cx = centre.x, cy = centre.y;
        if (zcircle::OutsideClip(clip, centre, r)) return false;
        const int64_t first = std::max(-r, clip.top - cy), last = std::min(clip.bottom - cy, r);
        const double squaredRadius = (double)(r * r);
        bool wrote = false;
        auto pixel = [&](int64_t i, int64_t dy, uint32_t coverage) {
            PaintCovered<M>(target, (int32_t)(cx + i), (int32_t)(cy + dy), color, coverage);
            wrote = true;
        };
        // The row's span cut to the clip's columns; false when empty.
        auto span = [&](int64_t dy, int64_t& left, int64_t& right) {
            const int64_t w = zcircle::DiscHalfWidth(squaredRadius, dy);
            if (w < 0) return false;
            left = std::max(-w, clip.left - cx);
            right = std::min(w, clip.right - cx);
            return left <= right;
        };
        auto capRow = [&](int64_t dy) {
            int64_t left, right;
            if (!span(dy, left, right)) return;
            for (int64_t i = left; i <= right; ++i)
                pixel(i, dy, zcircle::DiscCoverage(r, i, dy));
        };
        auto bodyRow = [&](int64_t dy) {
            int64_t left, right;
            if (!span(dy, left, right)) return;
            pixel(left, dy, zcircle::DiscCoverage(r, left, dy));
            if (right - left > 1)
                BlendSolidRow<M>(target.GetRow((int32_t)(cy + dy)) + (cx + left + 1),
                                 (int32_t)(right - left - 1), color);
            if (right > left) pixel(right, dy, zcircle::DiscCoverage(r, right, dy));
        };
        int64_t next = first;
        if (first < 0 && first <= last) capRow(next++);
        if (next < last) {
            for (; next < last; ++next)
                bodyRow(next);
        }
        if (next <= last) capRow(last);
        return wrote;
    }
};
