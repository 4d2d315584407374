#pragma once
// The geometry every stretching loop shares: a destination rectangle cut to
// the target's clip and a source rectangle cut to the source's size, so the
// positions the loop reads stay inside the source.

#include <cmath>
#include <cstdint>

#include "base/ZGeometry.h"
#include "graphics/ZPixelMath.h"

namespace zpixel {

// Where a stretch reads: destination pixel (x, y) of rect takes the source
// position ((x - rect.left) * kx + x0, (y - rect.top) * ky + y0).
struct ZStretchWalk {
    ZRect rect;
    float x0 = 0, y0 = 0, kx = 0, ky = 0;
};

// Maps end pixels to end pixels and clips; false when nothing is left to draw
// (the walk's rectangle is still the clipped one then).
inline bool ClipStretch(ZStretchWalk& walk, const ZRect& clip, ZSize source, float x1, float y1) {
    ZRect& rect = walk.rect;
    float& x0 = walk.x0;
    float& y0 = walk.y0;
    if (rect.right < rect.left || rect.bottom < rect.top || x0 > x1 || y0 > y1) return false;
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return false;
    // A source rectangle that lies wholly beside the source has nothing to read.
    if (x0 > source.width - 1 || y0 > source.height - 1 || x1 < 0 || y1 < 0) return false;

    int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const float kx = right == left ? 0.0f : (x1 - x0) / (float)(right - left);
    const float ky = bottom == top ? 0.0f : (y1 - y0) / (float)(bottom - top);
    if (left < clip.left) {
        x0 += (float)(clip.left - left) * kx;
        left = clip.left;
    }
    if (top < clip.top) {
        y0 += (float)(clip.top - top) * ky;
        top = clip.top;
    }
    const float ix = kx == 0 ? 0.0f : 1 / kx;
    const float iy = ky == 0 ? 0.0f : 1 / ky;
    if (x0 < 0) {
        left -= TruncToInt(x0 * ix);
        x0 = 0;
    }
    if (y0 < 0) {
        top -= TruncToInt(y0 * iy);
        y0 = 0;
    }
    if (right > clip.right) {
        x1 -= (float)(right - clip.right) * kx;
        right = clip.right;
    }
    if (bottom > clip.bottom) {
        y1 -= (float)(bottom - clip.bottom) * ky;
        bottom = clip.bottom;
    }
    if (x1 >= (float)source.width) right = left + TruncToInt(((float)(source.width - 1) - x0) * ix);
    if (y1 >= (float)source.height) bottom = top + TruncToInt(((float)(source.height - 1) - y0) * iy);
    rect = {ClampToInt32(left), ClampToInt32(top), ClampToInt32(right), ClampToInt32(bottom)};
    walk.kx = kx;
    walk.ky = ky;
    return right >= left && bottom >= top;
}

} // namespace zpixel
