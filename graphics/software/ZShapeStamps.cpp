// The disc and ring tables of the small shapes, and their painters.

#include "graphics/software/ZShapeStamps.h"

#include <array>
#include <limits>
#include <memory>

#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZShapePixels.h"

namespace zstamp {

namespace {

// FillCircleLoop of an unclipped disc: the first and last rows are cap rows
// (every pixel its coverage), the rows between body rows (their two ends).
DiscStamp MakeDisc(int32_t r) {
    DiscStamp s;
    s.radius = r;
    const int32_t side = 2 * r + 1;
    s.halfWidth.assign(side, -1);
    s.coverage.assign((size_t)side * side, 0);
    const double squaredRadius = (double)((int64_t)r * r);
    for (int64_t dy = -r; dy <= r; ++dy) {
        const int64_t w = zcircle::DiscHalfWidth(squaredRadius, dy);
        if (w < 0) continue;
        s.halfWidth[dy + r] = (int32_t)w;
        uint8_t* row = s.coverage.data() + (dy + r) * side + r;
        const bool cap = dy == -r || dy == r;
        for (int64_t i = -w; i <= w; ++i)
            row[i] = (uint8_t)(cap || i == -w || i == w ? zcircle::DiscCoverage(r, i, dy) : 255);
    }
    return s;
}

// CircleLoop of an unclipped ring: the four axis pixels, then the arcs.
RingStamp MakeRing(int32_t r) {
    RingStamp s;
    s.radius = r;
    s.pixels.push_back({0, r, 255});
    s.pixels.push_back({0, -r, 255});
    s.pixels.push_back({r, 0, 255});
    s.pixels.push_back({-r, 0, 255});
    constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 2;
    WalkArcs(r, {0, 0, 0, 0}, ZRect{-kFar, -kFar, kFar, kFar}, [&](int32_t x, int32_t y, uint32_t coverage) {
        s.pixels.push_back({x, y, coverage & 255});
    });
    return s;
}

template <class Stamp, Stamp (*Make)(int32_t)> const Stamp* Get(int32_t radius) {
    if (radius < 1 || radius > kMaxStampRadius) return nullptr;
    thread_local std::array<std::unique_ptr<Stamp>, kMaxStampRadius + 1> stamps;
    std::unique_ptr<Stamp>& s = stamps[radius];
    if (!s) s = std::make_unique<Stamp>(Make(radius));
    return s.get();
}

inline uint32_t Weight(ZColor color, uint32_t coverage) {
    return ((color.A() + 1u) * coverage) >> 8;
}

inline void Mix(ZColor& p, ZColor color, uint32_t e) {
    p.value = MixPixel(p.value, color.value, e);
}

} // namespace

const DiscStamp* GetDiscStamp(int32_t radius) {
    return Get<DiscStamp, MakeDisc>(radius);
}

const RingStamp* GetRingStamp(int32_t radius) {
    return Get<RingStamp, MakeRing>(radius);
}

bool PaintDisc(ZBitmap& target, const DiscStamp& stamp, ZPoint centre, ZColor color) {
    const int32_t r = stamp.radius, side = 2 * r + 1;
    bool wrote = false;
    for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t w = stamp.halfWidth[dy + r];
        if (w < 0) continue;
        const uint8_t* coverage = stamp.coverage.data() + (dy + r) * side + r;
        BlendMaskRowAlphaBlend(target.GetRow(centre.y + dy) + centre.x - w, coverage - w, 2 * w + 1, color);
        wrote = true;
    }
    return wrote;
}

bool PaintRing(ZBitmap& target, const RingStamp& stamp, ZPoint centre, ZColor color) {
    for (const RingStamp::Pixel& p : stamp.pixels)
        Mix(target.At(centre.x + p.dx, centre.y + p.dy), color, Weight(color, p.coverage));
    return !stamp.pixels.empty();
}

void PaintNarrowRectangle(ZBitmap& target, const ZRect& r, ZColor color) {
    const uint32_t e = color.A();
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        ZColor* row = target.GetRow(y);
        for (int32_t x = r.left; x <= r.right; ++x)
            Mix(row[x], color, e);
    }
}

} // namespace zstamp
