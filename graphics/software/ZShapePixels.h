#pragma once
// What the solid shapes (rectangles, rounded rectangles, circles, lines)
// share: a pixel painted under a coverage in every mode, the clip test of a
// single pixel, and the walker of the smoothed quarter arcs that the rounded
// rectangle's corners and the circle's ring are made of.
//
// Coverage arithmetic is single precision with every operation rounded to
// float (the build never contracts into FMA): the coverages are part of the
// drawing's result and must come out value for value.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"

// Radii at or above this overflow the 32-bit squares the coverages were
// defined with; the shapes clamp their radius to it.
inline constexpr int32_t kMaxShapeRadius = 46340;

// Pixel (x, y), inside the clip, painted with the colour under a coverage
// (its low byte): the mode's weight ((A + 1) * C) >> 8. Copy stores the
// colour's B, G and R with that weight as alpha, at coverage 0 too.
template <int32_t M> inline void PaintCoveredPixel(ZColor& p, const ZColor& color, uint32_t coverage) {
    const uint32_t e = ((color.A() + 1u) * (coverage & 255)) >> 8;
    if constexpr (M == kBlendAlphaBlend) {
        // The weight lies in 0..255, where the word mix is the mode's.
        p.value = zblend::MixPixel(p.value, color.value, e);
    } else {
        BlendMode<M>(p, color, (int32_t)e);
    }
}

template <int32_t M>
inline void PaintCovered(ZBitmap& target, int32_t x, int32_t y, const ZColor& color, uint32_t coverage) {
    PaintCoveredPixel<M>(target.At(x, y), color, coverage);
}

inline bool InsideClip(const ZRect& clip, int64_t x, int64_t y) {
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

// One step c (from 1) along a smoothed arc of radius m: the outer pixel lies
// h away from the centre across the arc, the inner one h - 1; the outer
// coverage is what the arc leaves of 255, the inner one the rest.
struct ZArcStep {
    int32_t h = 0;
    uint32_t outer = 0;

    ZArcStep(int64_t m, int64_t c) {
        const float a = std::sqrt((float)((m + c) * (m - c)));
        h = (int32_t)(1.0f + a);
        const float e = std::fabs((float)h - a);
        outer = (uint32_t)(int32_t)(255.0f - 255.0f * e) & 255;
    }
    uint32_t Inner() const { return 255 - outer; }
};

// The four arc centres: columns left and right, rows top and bottom. A
// circle has all four at its centre.
struct ZArcCentres {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Walks the four quarter arcs of radius m (1 to kMaxShapeRadius) around the
// centres and calls paint(x, y, coverage) for each arc pixel inside the clip,
// in the drawing order: per step the eight outer pixels (the four near the
// level runs, then the four near the upright runs), then the eight inner
// ones unless the outer coverage is 255; the last step closes the diagonal,
// painting each of its pixels once.
template <class Paint> void WalkArcs(int32_t m, const ZArcCentres& at, const ZRect& clip, Paint&& paint) {
    if (m < 1 || m > kMaxShapeRadius) return;
    const int64_t xl = at.left, xr = at.right, yt = at.top, yb = at.bottom;
    // Past this step every column xr + c and xl - c and every row yb + c and
    // yt - c lies outside the clip, and so does each later step's pixel.
    const int64_t lastVisible =
        std::max({(int64_t)clip.right - xr, xl - clip.left, (int64_t)clip.bottom - yb, yt - clip.top});
    auto put = [&](int64_t x, int64_t y, uint32_t coverage) {
        if (InsideClip(clip, x, y)) paint((int32_t)x, (int32_t)y, coverage);
    };
    auto level = [&](int64_t c, int64_t h, uint32_t coverage) {
        put(xr + c, yb + h, coverage);
        put(xr + c, yt - h, coverage);
        put(xl - c, yb + h, coverage);
        put(xl - c, yt - h, coverage);
    };
    auto upright = [&](int64_t c, int64_t h, uint32_t coverage) {
        put(xr + h, yb + c, coverage);
        put(xr + h, yt - c, coverage);
        put(xl - h, yb + c, coverage);
        put(xl - h, yt - c, coverage);
    };
    int64_t c = 1;
    ZArcStep step(m, c);
    for (; c + 1 < step.h; step = ZArcStep(m, ++c)) {
        if (c > lastVisible) return;
        level(c, step.h, step.outer);
        upright(c, step.h, step.outer);
        if (step.outer == 255) continue;
        level(c, step.h - 1, step.Inner());
        upright(c, step.h - 1, step.Inner());
    }
    if (c > lastVisible) return;
    if (c < step.h) {
        level(c, step.h, step.outer);
        upright(c, step.h, step.outer);
        // The upright inner pixels are the same four diagonal pixels.
        if (step.outer != 255) level(c, step.h - 1, step.Inner());
    } else {
        level(c, step.h, step.outer);
    }
}
