// The disc and ring tables of the small shapes, and their painters.

#include "graphics/software/ZShapeStamps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZShapePixels.h"

namespace zstamp {

namespace {

// The pixels of a square of side 2r + 1 around the centre (painted[i] for
// column i % side, row i / side), each blended once: per phase q of the
// square's left column, each row's groups start q columns left of it and
// every fourth column on; a lane outside the square or not painted gets
// coverage 0, and a group of coverage 0 is left out.
AlignedStamp MakeAligned(int32_t r, const std::vector<bool>& painted, const std::vector<uint8_t>& cover) {
    AlignedStamp s;
    const int32_t side = 2 * r + 1;
    for (int32_t q = 0; q < 4; ++q) {
        for (int32_t row = 0; row < side; ++row) {
            s.rowBegin[q].push_back((int32_t)s.chunks[q].size());
            for (int32_t start = -q; start < side; start += 4) {
                uint32_t four = 0;
                for (int32_t lane = 0; lane < 4; ++lane) {
                    const int32_t column = start + lane;
                    if (column >= 0 && column < side && painted[(size_t)row * side + column])
                        four |= (uint32_t)cover[(size_t)row * side + column] << (8 * lane);
                }
                if (four != 0) s.chunks[q].push_back({start, 0, four});
            }
        }
        s.rowBegin[q].push_back((int32_t)s.chunks[q].size());
    }
    return s;
}

// Whether the groups of a shape of radius r around c lie in the clip.
bool GroupsInsideClip(const ZRect& clip, ZPoint c, int32_t r) {
    return (int64_t)c.x - r - 3 >= clip.left && (int64_t)c.x + r + 3 <= clip.right;
}

void PaintAligned(ZBitmap& target, const AlignedStamp& stamp, ZPoint centre, int32_t r, ZColor color) {
    ZAlignedMask mask;
    for (int32_t q = 0; q < 4; ++q) {
        mask.chunks[q] = stamp.chunks[q].data();
        mask.rowBegin[q] = stamp.rowBegin[q].data();
        mask.count[q] = (int32_t)stamp.chunks[q].size();
    }
    BlendAlignedMaskAlphaBlend(target.GetRow(centre.y - r) + centre.x - r, target.GetWidth(), 2 * r + 1, mask,
                               color);
}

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
    std::vector<bool> painted((size_t)side * side, false);
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t i = -s.halfWidth[dy + r]; i <= s.halfWidth[dy + r]; ++i)
            painted[(size_t)(dy + r) * side + (i + r)] = true;
    s.aligned = MakeAligned(r, painted, s.coverage);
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
    const int32_t side = 2 * r + 1;
    std::vector<bool> painted((size_t)side * side, false);
    std::vector<uint8_t> cover((size_t)side * side, 0);
    for (const RingStamp::Pixel& p : s.pixels) {
        const size_t at = (size_t)(p.dy + r) * side + (p.dx + r);
        if (painted[at]) return s; // blended twice: only the pixel order gives its bytes
        painted[at] = true;
        cover[at] = (uint8_t)p.coverage;
    }
    s.aligned = MakeAligned(r, painted, cover);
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
    if (!stamp.aligned.Empty() && GroupsInsideClip(target.GetClipRect(), centre, stamp.radius)) {
        PaintAligned(target, stamp.aligned, centre, stamp.radius, color);
        return true;
    }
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
    if (!stamp.aligned.Empty() && GroupsInsideClip(target.GetClipRect(), centre, stamp.radius)) {
        PaintAligned(target, stamp.aligned, centre, stamp.radius, color);
        return true;
    }
    for (const RingStamp::Pixel& p : stamp.pixels)
        Mix(target.At(centre.x + p.dx, centre.y + p.dy), color, Weight(color, p.coverage));
    return !stamp.pixels.empty();
}

void PaintNarrowRectangle(ZBitmap& target, const ZRect& r, ZColor color) {
    // Each row as at most seven groups of four on 16-byte boundaries, by
    // the phase of its left pixel: coverage 255 gives the colour's own
    // alpha, a lane outside the rectangle keeps its pixel.
    const ZRect& clip = target.GetClipRect();
    const int32_t width = r.right - r.left + 1;
    if (width >= 1 && width <= kMaxGroupedWidth && (int64_t)r.left - 3 >= clip.left &&
        (int64_t)r.right + 3 <= clip.right) {
        ZMaskChunk chunks[4][kMaxGroupedWidth / 4 + 2];
        ZAlignedMask mask;
        ZColor* const left = target.GetRow(r.top) + r.left;
        // With rows a multiple of four pixels long every row has the first
        // row's phase; the groups of the others are not needed.
        const int32_t first = (int32_t)((reinterpret_cast<uintptr_t>(left) >> 2) & 3);
        const bool onePhase = target.GetWidth() % 4 == 0;
        for (int32_t q = 0; q < 4; ++q) {
            if (onePhase && q != first) continue;
            int32_t n = 0;
            for (int32_t start = -q; start < width; start += 4) {
                const uint32_t below = start < 0 ? (uint32_t)-start : 0, above = std::min(4, width - start);
                // Lanes below..above-1 lie in the rectangle.
                const uint32_t four =
                    (uint32_t)((0xFFFFFFFFull >> (32 - 8 * (above - below))) << (8 * below));
                chunks[q][n++] = {start, 0, four};
            }
            mask.chunks[q] = chunks[q];
            mask.count[q] = n;
        }
        BlendAlignedMaskAlphaBlend(left, target.GetWidth(), r.bottom - r.top + 1, mask, color);
        return;
    }
    const uint32_t e = color.A();
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        ZColor* row = target.GetRow(y);
        for (int32_t x = r.left; x <= r.right; ++x)
            Mix(row[x], color, e);
    }
}

} // namespace zstamp
