// The disc and ring tables of the small shapes, and their painters.

#include "graphics/software/ZShapeStamps.h"

#include "graphics/ZDrawer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZRectangleLoops.h"
#include "graphics/software/ZShapePixels.h"
#include "graphics/software/ZStampRowKernels.h"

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
                if (four != 0) s.chunks[q].push_back({start, row, four});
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

// The phase of a row's left pixel, as BlendAlignedMaskAlphaBlend takes it.
int32_t PhaseOf(const ZColor* left) {
    return (int32_t)((reinterpret_cast<uintptr_t>(left) >> 2) & 3);
}

void PaintAligned(ZBitmap& target, const AlignedStamp& stamp, ZPoint centre, int32_t r, ZColor color) {
    ZColor* const left = target.GetRow(centre.y - r) + centre.x - r;
    const int64_t stride = target.GetWidth();
    const int32_t first = PhaseOf(left);
    if (stride % 4 == 0)
        if (const int32_t* offsets = stamp.Offsets(first, stride)) {
            AlphaBlendGroupPairs(reinterpret_cast<uint32_t*>(left), offsets, stamp.PairWeights(first, color),
                                 (int32_t)stamp.chunks[first].size());
            return;
        }
    ZAlignedMask mask;
    // Four rows meet every phase the shape's rows have.
    for (int32_t y = 0; y < std::min(4, 2 * r + 1); ++y) {
        const int32_t q = PhaseOf(left + y * stride);
        if (mask.weights[q]) continue;
        mask.chunks[q] = stamp.chunks[q].data();
        mask.rowBegin[q] = stamp.rowBegin[q].data();
        mask.count[q] = (int32_t)stamp.chunks[q].size();
        mask.weights[q] = stamp.Weights(q, color);
    }
    BlendAlignedMaskAlphaBlend(left, stride, 2 * r + 1, mask);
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

// Larger rectangles are rare and would hold a stamp each for little gain.
constexpr int64_t kLargestRoundStamp = 512 * 512;
constexpr size_t kRoundStampsKept = 64;

// The loop's pixels of an unclipped rectangle at the origin, recorded, then
// put in rows; false where a pixel is painted twice or lies outside the
// rectangle (then the loop paints it).
bool MakeRound(ZSize size, int32_t m, bool outline, RoundStamp& s) {
    const ZRect r{0, 0, size.width - 1, size.height - 1};
    constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 2;
    const ZRect clip{-kFar, -kFar, kFar, kFar};
    // A run: a single smoothed pixel, or pixels of full coverage.
    struct Run {
        int32_t y, x, length;
        uint32_t coverage;
    };
    std::vector<Run> runs;
    std::vector<uint8_t> hits((size_t)size.width * size.height, 0);
    bool once = true;
    auto add = [&](int64_t y, int64_t x, int64_t length, uint32_t coverage) {
        if (length <= 0) return;
        if (y < 0 || y >= size.height || x < 0 || x + length > size.width) {
            once = false;
            return;
        }
        for (int64_t i = 0; i < length; ++i)
            once &= ++hits[(size_t)(y * size.width + x + i)] == 1;
        runs.push_back({(int32_t)y, (int32_t)x, (int32_t)length, coverage & 255});
    };
    auto span = [&](int64_t y, int64_t x0, int64_t x1) { add(y, x0, x1 - x0 + 1, 255); };
    auto pixel = [&](int64_t x, int64_t y, uint32_t coverage) { add(y, x, 1, coverage); };
    if (outline) {
        zrect::WalkRoundOutline(
            r, m, clip, span,
            [&](int64_t x, int64_t y0, int64_t y1) {
                for (int64_t y = y0; y <= y1; ++y)
                    add(y, x, 1, 255);
            },
            pixel);
    } else {
        zrect::WalkRoundFill(r, m, clip, span, pixel);
    }
    if (!once || runs.empty()) return false;
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // Neighbouring runs of full coverage in a row become one.
    std::vector<Run> merged;
    for (const Run& run : runs) {
        if (!merged.empty()) {
            Run& last = merged.back();
            if (last.y == run.y && last.coverage == 255 && run.coverage == 255 &&
                last.x + last.length == run.x) {
                last.length += run.length;
                continue;
            }
        }
        merged.push_back(run);
    }
    // Runs of full coverage under one alike in the row above join its block.
    std::vector<size_t> above, here;
    int32_t row = -1;
    for (const Run& run : merged) {
        if (run.y != row) {
            above = run.y == row + 1 ? std::move(here) : std::vector<size_t>();
            here.clear();
            row = run.y;
        }
        if (run.coverage != 255) {
            (run.coverage != 0 ? s.pixels : s.untouched).push_back({run.y, run.x, run.coverage});
            continue;
        }
        auto alike = std::find_if(above.begin(), above.end(), [&](size_t i) {
            const RoundStamp::Block& b = s.blocks[i];
            return b.x == run.x && b.length == run.length && b.y + b.rows == run.y;
        });
        if (alike != above.end()) {
            ++s.blocks[*alike].rows;
            here.push_back(*alike);
            continue;
        }
        here.push_back(s.blocks.size());
        s.blocks.push_back({run.y, run.x, run.length, 1});
    }
    s.bounds = ZRect{size.width, size.height, -1, -1};
    auto reach = [&](int32_t x, int32_t y, int32_t length, int32_t rows) {
        s.bounds.left = std::min(s.bounds.left, x);
        s.bounds.right = std::max(s.bounds.right, x + length - 1);
        s.bounds.top = std::min(s.bounds.top, y);
        s.bounds.bottom = std::max(s.bounds.bottom, y + rows - 1);
    };
    for (const RoundStamp::Block& b : s.blocks)
        reach(b.x, b.y, b.length, b.rows);
    for (const auto* pixels : {&s.pixels, &s.untouched})
        for (const RoundStamp::Pixel& p : *pixels)
            reach(p.x, p.y, 1, 1);
    return true;
}

struct KeptRound {
    int32_t width, height, m;
    bool outline;
    std::unique_ptr<RoundStamp> stamp; // null: none is kept for this shape
};

// The groups of the discs and rings made so far by radius, null where none is
// made or its groups cannot stand for it: what the painters look at first.
// Plain pointers need no guard on each use; the tables below own them.
thread_local const AlignedStamp* madeDiscs[kMaxStampRadius + 1];
thread_local const AlignedStamp* madeRings[kMaxStampRadius + 1];
// The narrow rectangles' groups, once made.
struct NarrowGroups;
thread_local NarrowGroups* madeNarrow;

template <class Stamp, Stamp (*Make)(int32_t)> const Stamp* Get(int32_t radius, const AlignedStamp** made) {
    if (radius < 1 || radius > kMaxStampRadius) return nullptr;
    thread_local std::array<std::unique_ptr<Stamp>, kMaxStampRadius + 1> stamps;
    std::unique_ptr<Stamp>& s = stamps[radius];
    if (!s) {
        s = std::make_unique<Stamp>(Make(radius));
        if (!s->aligned.Empty()) made[radius] = &s->aligned;
    }
    return s.get();
}

inline uint32_t Weight(ZColor color, uint32_t coverage) {
    return ((color.A() + 1u) * coverage) >> 8;
}

inline void Mix(ZColor& p, ZColor color, uint32_t e) {
    p.value = MixPixel(p.value, color.value, e);
}

// The groups of a narrow rectangle's rows, per phase of their left pixel,
// and their weights for a colour.
struct NarrowGroups {
    uint32_t color = 0;
    bool made[4] = {};
    int32_t count[4] = {};
    ZMaskChunk chunks[4][kMaxGroupedWidth / 4 + 2];
    ZMixWeights weights[4][kMaxGroupedWidth / 4 + 2];
    // For rows of one phase: each group's dx and its weights in both halves
    // of a pair, two rows a step.
    int32_t dx[4][kMaxGroupedWidth / 4 + 2];
    ZPairMixWeights pairs[4][(kMaxGroupedWidth / 4 + 3) / 2];
};

// The smoothed pixels of a stamp from its top left corner, on their own
// so that the loop keeps its values in registers.
__attribute__((noinline)) void MixPixels(ZColor* corner, int64_t stride, const RoundStamp::Pixel* pixels,
                                         size_t count, ZColor color) {
    const uint32_t a = color.A() + 1u, c = color.value;
    for (size_t i = 0; i < count; ++i) {
        ZColor& p = corner[pixels[i].y * stride + pixels[i].x];
        p.value = MixPixel(p.value, c, (a * pixels[i].coverage) >> 8);
    }
}

// The same cut to the target's clip (a state's part, as a bar's filled
// length); true when one lies in it.
__attribute__((noinline)) bool MixPixelsInClip(ZBitmap& target, ZPoint at, const RoundStamp::Pixel* pixels,
                                               size_t count, ZColor color) {
    const ZRect& clip = target.GetClipRect();
    const uint32_t a = color.A() + 1u, c = color.value;
    bool wrote = false;
    for (size_t i = 0; i < count; ++i) {
        const int64_t x = (int64_t)at.x + pixels[i].x, y = (int64_t)at.y + pixels[i].y;
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) continue;
        ZColor& p = target.At((int32_t)x, (int32_t)y);
        p.value = MixPixel(p.value, c, (a * pixels[i].coverage) >> 8);
        wrote = true;
    }
    return wrote;
}

} // namespace

const RoundStamp* GetRoundStamp(ZSize size, int32_t m, bool outline) {
    if (m < 1 || size.width < 1 || size.height < 1 || (int64_t)size.width * size.height > kLargestRoundStamp)
        return nullptr;
    thread_local std::vector<KeptRound> kept;
    // A state's fill and its outline come by turns: the last of each.
    thread_local size_t lastHits[2] = {0, 0};
    size_t& lastHit = lastHits[outline];
    auto same = [&](const KeptRound& k) {
        return k.width == size.width && k.height == size.height && k.m == m && k.outline == outline;
    };
    if (lastHit < kept.size() && same(kept[lastHit])) return kept[lastHit].stamp.get();
    for (size_t i = 0; i < kept.size(); ++i)
        if (same(kept[i])) {
            lastHit = i;
            return kept[i].stamp.get();
        }
    if (kept.size() >= kRoundStampsKept) kept.clear();
    auto stamp = std::make_unique<RoundStamp>();
    if (!MakeRound(size, m, outline, *stamp)) stamp.reset();
    kept.push_back({size.width, size.height, m, outline, std::move(stamp)});
    lastHit = kept.size() - 1;
    return kept.back().stamp.get();
}

bool PaintRoundStamp(ZBitmap& target, const RoundStamp& stamp, ZPoint at, ZColor color) {
    const ZRect& clip = target.GetClipRect();
    const uint32_t solid = color.A();
    const int64_t stride = target.GetWidth();
    // A block of rows at full coverage.
    auto fill = [&](ZColor* p, int32_t length, int32_t rows) {
        if (solid == 255) {
            // Opaque: the colour with each pixel's own alpha, as the blend gives.
            FillRowsKeepingAlpha(reinterpret_cast<uint32_t*>(p), stride, length, rows,
                                 color.value & 0x00FFFFFFu);
        } else if (length >= 8) {
            for (int32_t r = 0; r < rows; ++r, p += stride)
                BlendSolidRowAlphaBlend(p, length, color);
        } else {
            for (int32_t r = 0; r < rows; ++r, p += stride)
                for (int32_t i = 0; i < length; ++i)
                    Mix(p[i], color, solid);
        }
    };
    const int64_t left = (int64_t)at.x + stamp.bounds.left, right = (int64_t)at.x + stamp.bounds.right;
    const int64_t top = (int64_t)at.y + stamp.bounds.top, bottom = (int64_t)at.y + stamp.bounds.bottom;
    const bool any = !stamp.blocks.empty() || !stamp.pixels.empty() || !stamp.untouched.empty();
    if (left >= clip.left && right <= clip.right && top >= clip.top && bottom <= clip.bottom) {
        if (solid == 0) return any;
        ZColor* const corner = target.GetRow(at.y) + at.x;
        MixPixels(corner, stride, stamp.pixels.data(), stamp.pixels.size(), color);
        for (const RoundStamp::Block& b : stamp.blocks)
            fill(corner + b.y * stride + b.x, b.length, b.rows);
        return any;
    }
    // Cut to the clip: the loop paints the same pixels less those outside.
    bool wrote = MixPixelsInClip(target, at, stamp.pixels.data(), stamp.pixels.size(), color);
    for (const RoundStamp::Block& b : stamp.blocks) {
        const int64_t y0 = std::max<int64_t>((int64_t)at.y + b.y, clip.top);
        const int64_t y1 = std::min<int64_t>((int64_t)at.y + b.y + b.rows - 1, clip.bottom);
        const int64_t x0 = std::max<int64_t>((int64_t)at.x + b.x, clip.left);
        const int64_t x1 = std::min<int64_t>((int64_t)at.x + b.x + b.length - 1, clip.right);
        if (x0 > x1 || y0 > y1) continue;
        if (solid != 0) fill(target.GetRow((int32_t)y0) + x0, (int32_t)(x1 - x0 + 1), (int32_t)(y1 - y0 + 1));
        wrote = true;
    }
    // Coverage 0 leaves each pixel as it was.
    return wrote || MixPixelsInClip(target, at, stamp.untouched.data(), stamp.untouched.size(), color);
}

namespace {

// The kept weights of the colour, else the older of the two made again for
// it.
template <class Weights, class Make>
const Weights* KeptFor(AlignedStamp::Kept<Weights> (&kept)[2], uint8_t& older, ZColor color, Make make) {
    for (AlignedStamp::Kept<Weights>& k : kept)
        if (k.made && k.color == color.value) {
            older = (uint8_t)(&k == &kept[0]);
            return k.weights.data();
        }
    AlignedStamp::Kept<Weights>& k = kept[older];
    older = (uint8_t)(older ^ 1);
    make(k.weights);
    k.made = true;
    k.color = color.value;
    return k.weights.data();
}

} // namespace

const ZMixWeights* AlignedStamp::Weights(int32_t q, ZColor color) const {
    return KeptFor(kept[q], older[q], color, [&](std::vector<ZMixWeights>& weights) {
        weights.resize(chunks[q].size());
        MakeMixWeights(chunks[q].data(), (int32_t)chunks[q].size(), color, weights.data());
    });
}

const ZPairMixWeights* AlignedStamp::PairWeights(int32_t q, ZColor color) const {
    return KeptFor(keptPairs[q], olderPairs[q], color, [&](std::vector<ZPairMixWeights>& weights) {
        const std::vector<ZMaskChunk>& groups = chunks[q];
        std::vector<uint64_t> coverage((groups.size() + 1) / 2, 0);
        for (size_t i = 0; i < groups.size(); ++i)
            coverage[i / 2] |= (uint64_t)groups[i].coverage << (32 * (i & 1));
        weights.resize((coverage.size() + 1) / 2);
        MakePairMixWeights(coverage.data(), (int32_t)coverage.size(), color.value, weights.data());
    });
}

const ZPairMixWeights* AlignedStamp::KeptPairWeights(int32_t q, ZColor color) const {
    for (Kept<ZPairMixWeights>& k : keptPairs[q])
        if (k.made && k.color == color.value) {
            olderPairs[q] = (uint8_t)(&k == &keptPairs[q][0]);
            return k.weights.data();
        }
    return nullptr;
}

const int32_t* AlignedStamp::Offsets(int32_t q, int64_t stride) const {
    if (stride != offsetStride) {
        offsetStride = stride;
        // Rows reach 2 kMaxStampRadius down, groups three pixels past the side.
        const bool fits =
            stride >= 0 && stride <= (INT32_MAX - 4 * kMaxStampRadius) / (2 * kMaxStampRadius + 1);
        for (int32_t p = 0; p < 4; ++p) {
            offsets[p].clear();
            if (!fits) continue;
            for (const ZMaskChunk& chunk : chunks[p])
                offsets[p].push_back((int32_t)(chunk.dy * stride + chunk.dx));
        }
    }
    return offsets[q].empty() ? nullptr : offsets[q].data();
}

const DiscStamp* GetDiscStamp(int32_t radius) {
    return Get<DiscStamp, MakeDisc>(radius, madeDiscs);
}

const RingStamp* GetRingStamp(int32_t radius) {
    return Get<RingStamp, MakeRing>(radius, madeRings);
}

namespace {

// PaintDisc's and PaintRing's groups in one phase, where they go: the
// square in the clip, its groups too, rows a multiple of four pixels long.
inline bool PaintMade(ZBitmap& target, const AlignedStamp* const* made, ZPoint c, int32_t r, ZColor color) {
    if ((uint32_t)r - 1u >= (uint32_t)kMaxStampRadius) return false;
    const AlignedStamp* stamp = made[r];
    const ZRect& clip = target.GetClipRect();
    const int64_t stride = target.GetWidth();
    if (!stamp || stride % 4 != 0 || !target.GetPixels() || target.IsEmpty() ||
        (int64_t)c.x - r - 3 < clip.left || (int64_t)c.x + r + 3 > clip.right ||
        (int64_t)c.y - r < clip.top || (int64_t)c.y + r > clip.bottom)
        return false;
    ZColor* const left = target.GetRow(c.y - r) + c.x - r;
    const int32_t q = PhaseOf(left);
    const int32_t* offsets = stamp->Offsets(q, stride);
    if (!offsets) return false;
    AlphaBlendGroupPairs(reinterpret_cast<uint32_t*>(left), offsets, stamp->PairWeights(q, color),
                         (int32_t)stamp->chunks[q].size());
    target.SetChanged();
    return true;
}

} // namespace

bool PaintMadeDisc(ZBitmap& target, ZPoint centre, int32_t radius, ZColor color) {
    return PaintMade(target, madeDiscs, centre, radius, color);
}

bool PaintMadeRing(ZBitmap& target, ZPoint centre, int32_t radius, ZColor color) {
    return PaintMade(target, madeRings, centre, radius, color);
}

namespace {

// A batch's groups by place. A list of shapes painted again as it was
// (the same shapes byte for byte, clip and picture) is mixed place by
// place: each group read once, its shapes' mixes applied in their order,
// four places side by side, where mixing shape by shape makes each group a
// load, a mix and a store and puts the shapes' overlaps one after another.
// Only what meets which place is kept: every mix is made again each paint.
struct PlacePass {
    const ZColor* pixels = nullptr;
    int64_t stride = 0;
    int32_t height = 0;
    ZRect clip;
    // The shapes it covers and the one that stopped it, if any (then the
    // list may go on as it likes: the scan stops there again).
    std::vector<ZSmallShape> shapes;
    bool whole = false;   // the list ended with its shapes
    bool made = false;    // else only seen
    int32_t seen = 0;     // paints of the list before it was made
    bool refused = false; // too many weights or places for the pass
    int32_t covered = 0;  // the shapes it paints, from the first
    uint64_t used = 0;
    std::vector<ZGroupMixWeights> table; // 0: weight 0
    std::vector<int32_t> places;
    std::vector<uint16_t> counts, mixes;
    // Sets of four places whose steps are alike, one entry a step.
    std::vector<int32_t> sharedPlaces;
    std::vector<uint16_t> sharedCounts, sharedMixes;
};

// Lists come a few to a paint (the points', then the dots' between them),
// cut where a shape lies near the clip's sides; shorter runs of shapes than
// this are left to their jobs.
constexpr size_t kPassesKept = 16;
constexpr int32_t kShortestPass = 32;
// Making a pass costs about twenty of the paints it then spares (its
// mixes recorded and sorted by place): a list edited every few paints is
// left to its jobs.
constexpr int32_t kPaintsBeforePass = 8;
thread_local std::vector<std::unique_ptr<PlacePass>> passes;
thread_local uint64_t passClock = 0;
thread_local size_t nextPass = 0;

bool SameRect(const ZRect& a, const ZRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool PassFor(const PlacePass& p, const ZBitmap& target, const ZSmallShape* shapes, int32_t count) {
    const size_t keyed = p.shapes.size();
    return p.pixels == target.GetPixels() && p.stride == target.GetWidth() &&
           p.height == target.GetHeight() && (p.whole ? keyed == (size_t)count : keyed <= (size_t)count) &&
           SameRect(p.clip, target.GetClipRect()) &&
           std::memcmp(p.shapes.data(), shapes, sizeof(ZSmallShape) * keyed) == 0;
}

PlacePass* FindPass(const ZBitmap& target, const ZSmallShape* shapes, int32_t count) {
    for (size_t k = 0; k < passes.size(); ++k) {
        const size_t at = (nextPass + k) % passes.size();
        PlacePass& p = *passes[at];
        if (PassFor(p, target, shapes, count)) {
            p.used = ++passClock;
            nextPass = at + 1;
            return &p;
        }
    }
    return nullptr;
}

// A list painted whole by groups for the first time: noted, nothing made.
void NotePass(const ZBitmap& target, const ZSmallShape* shapes, int32_t count, int32_t covered) {
    PlacePass* p;
    if (passes.size() < kPassesKept) {
        passes.push_back(std::make_unique<PlacePass>());
        p = passes.back().get();
    } else {
        p = std::min_element(passes.begin(), passes.end(), [](const auto& a, const auto& b) {
                return a->used < b->used;
            })->get();
    }
    p->pixels = target.GetPixels();
    p->stride = target.GetWidth();
    p->height = target.GetHeight();
    p->clip = target.GetClipRect();
    p->whole = covered == count;
    p->shapes.assign(shapes, shapes + (p->whole ? count : covered + 1));
    p->made = p->refused = false;
    p->seen = 1;
    p->used = ++passClock;
    p->table.clear();
    p->places.clear();
    p->counts.clear();
    p->mixes.clear();
    p->sharedPlaces.clear();
    p->sharedCounts.clear();
    p->sharedMixes.clear();
}

// The mixes of a list's jobs in their order, each a group's place (pixels
// from the picture's first) and its weights' entry.
struct PassRecorder {
    struct Mix {
        int32_t place;
        uint32_t entry;
    };
    std::vector<Mix> mixes;
    std::vector<ZGroupMixWeights> table;
    // Each job's weights copied once: the first entry of each table seen.
    struct Copied {
        const ZPairMixWeights* weights;
        bool rows;
        int32_t n;
        uint32_t first;
    };
    std::vector<Copied> copied;

    void Start() {
        mixes.clear();
        table.assign(1, ZGroupMixWeights{});
        ZGroupMixWeights& none = table[0];
        for (int32_t k = 0; k < 8; ++k)
            none.lowMul[k] = none.highMul[k] = 256;
        copied.clear();
    }
    // Tables made again in place: their entries are copied anew.
    void Forget() { copied.clear(); }
    uint32_t Entries(const ZGroupJob& job) {
        const bool rows = job.rows != 0;
        for (const Copied& c : copied)
            if (c.weights == job.weights && c.rows == rows && c.n == job.n) return c.first;
        const uint32_t first = (uint32_t)table.size();
        for (int32_t i = 0; i < job.n; ++i) {
            // Group i's lanes: at rows the (i % 4)th of element i / 4, down
            // rows the (i % 2)th pair of element i / 2.
            const ZPairMixWeights& w = job.weights[rows ? i / 2 : i / 4];
            const int32_t lane = rows ? 16 * (i % 2) : 8 * (i % 4);
            ZGroupMixWeights& e = table.emplace_back();
            std::memcpy(e.lowMul, w.lowMul + lane, sizeof e.lowMul);
            std::memcpy(e.lowAdd, w.lowAdd + lane, sizeof e.lowAdd);
            std::memcpy(e.highAdd, w.highAdd + lane, sizeof e.highAdd);
            std::memcpy(e.highMul, w.highMul + lane, sizeof e.highMul);
        }
        copied.push_back({job.weights, rows, job.n, first});
        return first;
    }
    void Add(const ZGroupJob& job, const ZColor* pixels, int64_t stride) {
        const uint32_t first = Entries(job);
        const int64_t left = reinterpret_cast<const ZColor*>(job.left) - pixels;
        if (job.rows == 0) {
            for (int32_t i = 0; i < job.n; ++i)
                mixes.push_back({(int32_t)(left + job.places[i]), first + (uint32_t)i});
        } else {
            for (int32_t i = 0; i < job.n; ++i)
                for (int32_t y = 0; y < job.rows; ++y)
                    mixes.push_back({(int32_t)(left + job.places[i] + y * stride), first + (uint32_t)i});
        }
    }
};
thread_local PassRecorder recorder;

// The pass from the recorded mixes: places by bands of columns, in a band
// by their count of mixes, most first, so that a set's four take as many
// steps and the steps' counts repeat; a shorter place's last steps weigh 0.
void MakePass(PlacePass& p) {
    PassRecorder& r = recorder;
    p.refused = true;
    if (r.table.size() > 65536 || r.mixes.empty()) return;
    // Scratch kept on the thread: a pass is made again for each list an
    // edit changed, and fresh blocks of this size come as fresh pages.
    struct Scratch {
        std::vector<uint16_t> slotOf; // a place's id + 1 by its 16 bytes
        std::vector<int32_t> placeOf, countOf, start, fill, byKey, order, alike, rest;
        std::vector<int32_t> slot, next, last, heads; // places by their steps
        std::vector<uint16_t> ids, entries, sameAs;
        std::vector<uint8_t> shared;
    };
    thread_local Scratch m;
    const size_t slots = (size_t)(p.stride * p.height) / 4 + 2;
    if (m.slotOf.size() < slots) m.slotOf.assign(slots, 0);
    const uintptr_t first = reinterpret_cast<uintptr_t>(p.pixels) >> 4;
    auto slot = [&](int32_t place) { return (reinterpret_cast<uintptr_t>(p.pixels + place) >> 4) - first; };
    m.placeOf.clear();
    m.countOf.clear();
    m.ids.resize(r.mixes.size());
    bool full = false;
    for (size_t k = 0; k < r.mixes.size(); ++k) {
        uint16_t& id = m.slotOf[slot(r.mixes[k].place)];
        if (id == 0) {
            if (m.placeOf.size() == 65535) {
                full = true;
                break;
            }
            m.placeOf.push_back(r.mixes[k].place);
            m.countOf.push_back(0);
            id = (uint16_t)m.placeOf.size();
        }
        m.ids[k] = (uint16_t)(id - 1);
        ++m.countOf[id - 1];
    }
    for (int32_t place : m.placeOf)
        m.slotOf[slot(place)] = 0;
    if (full) return;
    const int32_t n = (int32_t)m.placeOf.size();
    const int32_t* const countOf = m.countOf.data();
    const int32_t* const placeOf = m.placeOf.data();
    // Each place's mixes in order.
    m.start.assign(n + 1, 0);
    for (int32_t id = 0; id < n; ++id)
        m.start[id + 1] = m.start[id] + countOf[id];
    m.entries.resize(r.mixes.size());
    m.fill.assign(m.start.begin(), m.start.end() - 1);
    // Entries alike byte for byte are one, so that places their shapes meet
    // alike take the same steps.
    const std::vector<ZGroupMixWeights>& table = r.table;
    auto compare = [&](int32_t a, int32_t b) { return std::memcmp(&table[a], &table[b], sizeof table[a]); };
    m.rest.resize(table.size());
    for (size_t e = 0; e < table.size(); ++e)
        m.rest[e] = (int32_t)e;
    std::sort(m.rest.begin(), m.rest.end(), [&](int32_t a, int32_t b) {
        const int32_t c = compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    m.sameAs.resize(table.size());
    for (size_t i = 0; i < m.rest.size(); ++i) {
        const int32_t e = m.rest[i];
        m.sameAs[e] = i > 0 && compare(m.rest[i - 1], e) == 0 ? m.sameAs[m.rest[i - 1]] : (uint16_t)e;
    }
    for (size_t k = 0; k < r.mixes.size(); ++k)
        m.entries[m.fill[m.ids[k]]++] = m.sameAs[r.mixes[k].entry];
    const int32_t most = *std::max_element(countOf, countOf + n);
    if (most > 65535) return;
    p.refused = false;
    const uint16_t* const entries = m.entries.data();
    const int32_t* const start = m.start.data();
    // Places of the same steps, four at a time, share each step's weights;
    // the rest go by bands of 64 columns, in a band by their count of
    // mixes, most first, so that a set's four take as many steps and the
    // steps' counts repeat. Within a count, the places keep their order.
    auto steps = [&](int32_t id) { return entries + start[id]; };
    auto same = [&](int32_t a, int32_t b) {
        return countOf[a] == countOf[b] &&
               std::memcmp(steps(a), steps(b), sizeof(uint16_t) * countOf[a]) == 0;
    };
    // Each place joins the first place of its steps (found by a hash of
    // them) at the end of its list; lists go in the order they start.
    size_t buckets = 64;
    while (buckets < 2 * (size_t)n)
        buckets *= 2;
    m.slot.assign(buckets, -1);
    m.next.assign(n, -1);
    m.last.resize(n);
    m.heads.clear();
    for (int32_t id = 0; id < n; ++id) {
        uint64_t h = 1469598103934665603ull ^ (uint64_t)countOf[id];
        for (int32_t k = 0; k < countOf[id]; ++k)
            h = (h ^ steps(id)[k]) * 1099511628211ull;
        for (size_t at = (h ^ (h >> 29)) & (buckets - 1);; at = (at + 1) & (buckets - 1)) {
            const int32_t head = m.slot[at];
            if (head < 0) {
                m.slot[at] = m.last[id] = id;
                m.heads.push_back(id);
                break;
            }
            if (same(head, id)) {
                m.next[m.last[head]] = id;
                m.last[head] = id;
                break;
            }
        }
    }
    // A list's places four at a time share their steps, the sets by their
    // count of steps, most first; the rest in their order.
    m.alike.clear();
    m.shared.assign(n, 0);
    for (int32_t head : m.heads) {
        int32_t in = 0;
        for (int32_t id = head; id >= 0; id = m.next[id])
            ++in;
        for (int32_t id = head; in >= 4; in -= 4)
            for (int32_t j = 0; j < 4; ++j, id = m.next[id]) {
                m.alike.push_back(id);
                m.shared[id] = 1;
            }
    }
    const int32_t sets = (int32_t)m.alike.size() / 4;
    m.byKey.assign((size_t)most + 2, 0);
    m.order.resize(sets);
    for (int32_t s = 0; s < sets; ++s)
        ++m.byKey[most - countOf[m.alike[4 * s]] + 1];
    for (int32_t c = 0; c <= most; ++c)
        m.byKey[c + 1] += m.byKey[c];
    for (int32_t s = 0; s < sets; ++s)
        m.order[m.byKey[most - countOf[m.alike[4 * s]]]++] = s;
    p.sharedPlaces.clear();
    p.sharedCounts.clear();
    p.sharedMixes.clear();
    for (int32_t i = 0; i < sets; ++i) {
        const int32_t* const set = m.alike.data() + 4 * m.order[i];
        for (int32_t j = 0; j < 4; ++j)
            p.sharedPlaces.push_back(placeOf[set[j]]);
        p.sharedCounts.push_back((uint16_t)countOf[set[0]]);
        p.sharedMixes.insert(p.sharedMixes.end(), steps(set[0]), steps(set[0]) + countOf[set[0]]);
    }
    m.rest.clear();
    for (int32_t id = 0; id < n; ++id)
        if (!m.shared[id]) m.rest.push_back(id);
    const int32_t left = (int32_t)m.rest.size();
    const int32_t bands = (int32_t)(p.stride / 64) + 1;
    auto key = [&](int32_t id) { return (placeOf[id] % p.stride) / 64 * (most + 1) + most - countOf[id]; };
    m.byKey.assign((size_t)bands * (most + 1) + 1, 0);
    m.order.resize(left);
    for (int32_t id : m.rest)
        ++m.byKey[key(id) + 1];
    for (size_t c = 0; c + 1 < m.byKey.size(); ++c)
        m.byKey[c + 1] += m.byKey[c];
    for (int32_t id : m.rest)
        m.order[m.byKey[key(id)]++] = id;
    const int32_t* const order = m.order.data();
    p.places.resize(left);
    p.counts.clear();
    p.mixes.clear();
    for (int32_t s = 0; s * 4 < left; ++s) {
        // A set may start in one band and end in the next.
        int32_t steps = 0;
        const int32_t in = std::min(4, left - 4 * s);
        for (int32_t j = 0; j < in; ++j)
            steps = std::max(steps, countOf[order[4 * s + j]]);
        p.counts.push_back((uint16_t)steps);
        const size_t at = p.mixes.size();
        p.mixes.resize(at + 4 * (size_t)steps, 0);
        uint16_t* const out = p.mixes.data() + at;
        for (int32_t j = 0; j < in; ++j) {
            const int32_t id = order[4 * s + j];
            const uint16_t* const from = entries + start[id];
            for (int32_t k = 0; k < countOf[id]; ++k)
                out[4 * k + j] = from[k];
        }
    }
    for (int32_t at = 0; at < left; ++at)
        p.places[at] = placeOf[order[at]];
    // The recorder's table is made anew for the next list.
    std::swap(p.table, r.table);
    p.made = true;
}

// Whether the scan below may take the shape by groups as far as its bytes
// and the clip tell. A pass is noted only after the scan took its first
// shapes under its clip, so a list whose first shape fails this has none.
bool MayGroup(const ZSmallShape& shape, const ZRect& clip) {
    if (shape.kind == ZSmallShape::kFillRectangle) {
        const int64_t l = std::min(shape.rect.left, shape.rect.right),
                      r = std::max(shape.rect.left, shape.rect.right);
        const int64_t t = std::min(shape.rect.top, shape.rect.bottom),
                      b = std::max(shape.rect.top, shape.rect.bottom);
        return r - l + 1 <= kMaxGroupedWidth && l - 3 >= clip.left && r + 3 <= clip.right && t >= clip.top &&
               b <= clip.bottom;
    }
    if (shape.kind != ZSmallShape::kFillCircle && shape.kind != ZSmallShape::kCircle) return false;
    const int64_t radius = shape.radius, x = shape.centre.x, y = shape.centre.y;
    return radius >= 1 && radius <= kMaxStampRadius && x - radius - 3 >= clip.left &&
           x + radius + 3 <= clip.right && y - radius >= clip.top && y + radius <= clip.bottom;
}

} // namespace

int32_t PaintMadeShapes(ZBitmap& target, const ZSmallShape* shapes, int32_t count) {
    const int64_t stride = target.GetWidth();
    if (count <= 0 || stride % 4 != 0 || !target.GetPixels() || target.IsEmpty()) return 0;
    const ZRect& clip = target.GetClipRect();
    ZColor* const pixels = target.GetPixels();
    // A list too short to cover a pass's shapes is not looked up, nor one
    // the scan stops at first (the rest of a list after a shape the clip
    // cuts, each time).
    const bool passable = count >= kShortestPass && (int64_t)stride * target.GetHeight() <= INT32_MAX &&
                          MayGroup(shapes[0], clip);
    PlacePass* const pass = passable ? FindPass(target, shapes, count) : nullptr;
    if (pass && pass->made) {
        uint32_t* const base = reinterpret_cast<uint32_t*>(pixels);
        if (!pass->sharedPlaces.empty())
            AlphaBlendSharedGroupPlaces(base, pass->sharedPlaces.data(), (int32_t)pass->sharedPlaces.size(),
                                        pass->sharedCounts.data(), pass->sharedMixes.data(),
                                        pass->table.data());
        if (!pass->places.empty())
            AlphaBlendGroupPlaces(base, pass->places.data(), (int32_t)pass->places.size(),
                                  pass->counts.data(), pass->mixes.data(), pass->table.data());
        target.SetChanged();
        return pass->covered;
    }
    // Seen long enough: its mixes recorded as they go, for a pass next time.
    if (pass && pass->seen < kPaintsBeforePass) ++pass->seen;
    const bool record = pass && !pass->refused && pass->seen == kPaintsBeforePass;
    if (record) recorder.Start();
    constexpr int32_t kJobs = 128;
    ZGroupJob jobs[kJobs];
    int32_t pending = 0;
    auto flush = [&] {
        if (pending > 0) {
            AlphaBlendGroupJobs(jobs, pending, stride);
            if (record)
                for (int32_t j = 0; j < pending; ++j)
                    recorder.Add(jobs[j], pixels, stride);
        }
        pending = 0;
    };
    // The discs' and the rings' last lookups per phase: a batch's circles
    // are of a radius or two and a colour or two.
    struct Last {
        const AlignedStamp* stamp = nullptr;
        uint32_t color = 0;
        const int32_t* offsets = nullptr;
        const ZPairMixWeights* weights = nullptr;
        int32_t n = 0;
    } last[2][4];
    int32_t i = 0;
    for (; i < count; ++i) {
        const ZSmallShape& shape = shapes[i];
        if (shape.kind == ZSmallShape::kFillRectangle) {
            const int64_t l = std::min(shape.rect.left, shape.rect.right),
                          r = std::max(shape.rect.left, shape.rect.right);
            const int64_t t = std::min(shape.rect.top, shape.rect.bottom),
                          b = std::max(shape.rect.top, shape.rect.bottom);
            const int64_t width = r - l + 1;
            if (!madeNarrow || width > kMaxGroupedWidth || l - 3 < clip.left || r + 3 > clip.right ||
                t < clip.top || b > clip.bottom)
                break;
            const NarrowGroups& g = madeNarrow[width];
            ZColor* const left = pixels + t * stride + l;
            const int32_t q = PhaseOf(left);
            if (g.color != shape.color.value || !g.made[q]) break;
            jobs[pending++] = {reinterpret_cast<uint32_t*>(left), g.dx[q], g.pairs[q], g.count[q],
                               (int32_t)(b - t + 1)};
        } else if (shape.kind == ZSmallShape::kFillCircle || shape.kind == ZSmallShape::kCircle) {
            const bool ring = shape.kind == ZSmallShape::kCircle;
            const int32_t radius = shape.radius;
            if ((uint32_t)radius - 1u >= (uint32_t)kMaxStampRadius) break;
            const AlignedStamp* stamp = (ring ? madeRings : madeDiscs)[radius];
            const ZPoint c = shape.centre;
            if (!stamp || (int64_t)c.x - radius - 3 < clip.left || (int64_t)c.x + radius + 3 > clip.right ||
                (int64_t)c.y - radius < clip.top || (int64_t)c.y + radius > clip.bottom)
                break;
            ZColor* const left = pixels + ((int64_t)c.y - radius) * stride + c.x - radius;
            const int32_t q = PhaseOf(left);
            Last& kept = last[ring][q];
            if (kept.stamp != stamp || kept.color != shape.color.value) {
                const int32_t* offsets = stamp->Offsets(q, stride);
                if (!offsets) break;
                const ZPairMixWeights* weights = stamp->KeptPairWeights(q, shape.color);
                if (!weights) {
                    // Made in place of older weights that a waiting shape may use.
                    flush();
                    recorder.Forget();
                    weights = stamp->PairWeights(q, shape.color);
                }
                kept = {stamp, shape.color.value, offsets, weights, (int32_t)stamp->chunks[q].size()};
            }
            jobs[pending++] = {reinterpret_cast<uint32_t*>(left), kept.offsets, kept.weights, kept.n, 0};
        } else {
            break;
        }
        if (pending == kJobs) flush();
    }
    flush();
    if (i > 0) target.SetChanged();
    if (passable && i >= kShortestPass) {
        if (record) {
            pass->covered = i;
            MakePass(*pass);
        } else if (!pass) {
            NotePass(target, shapes, count, i);
        }
    }
    return i;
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
        // Handles draw many rectangles of a few widths in one colour: each
        // width's groups and weights are kept for the colour used last.
        thread_local std::unique_ptr<NarrowGroups[]> kept;
        if (!kept) {
            kept = std::make_unique<NarrowGroups[]>(kMaxGroupedWidth + 1);
            madeNarrow = kept.get();
        }
        NarrowGroups& g = kept[width];
        if (g.color != color.value) {
            g.color = color.value;
            g.made[0] = g.made[1] = g.made[2] = g.made[3] = false;
        }
        ZColor* const left = target.GetRow(r.top) + r.left;
        const int64_t stride = target.GetWidth();
        // With rows a multiple of four pixels long every row has the first
        // row's phase; the groups of the others are not needed.
        const int32_t first = PhaseOf(left);
        const bool onePhase = stride % 4 == 0;
        auto groups = [&](int32_t q) {
            if (!g.made[q]) {
                int32_t n = 0;
                for (int32_t start = -q; start < width; start += 4) {
                    const uint32_t below = start < 0 ? (uint32_t)-start : 0,
                                   above = std::min(4, width - start);
                    // Lanes below..above-1 lie in the rectangle.
                    const uint32_t four =
                        (uint32_t)((0xFFFFFFFFull >> (32 - 8 * (above - below))) << (8 * below));
                    g.chunks[q][n] = {start, 0, four};
                    g.dx[q][n++] = start;
                }
                MakeMixWeights(g.chunks[q], n, color, g.weights[q]);
                uint64_t both[kMaxGroupedWidth / 4 + 2];
                for (int32_t i = 0; i < n; ++i)
                    both[i] = g.chunks[q][i].coverage * 0x100000001ull;
                MakePairMixWeights(both, n, color.value, g.pairs[q]);
                g.count[q] = n;
                g.made[q] = true;
            }
        };
        if (onePhase) {
            groups(first);
            AlphaBlendGroupPairRows(reinterpret_cast<uint32_t*>(left), stride, r.bottom - r.top + 1,
                                    g.dx[first], g.pairs[first], g.count[first]);
            return;
        }
        ZAlignedMask mask;
        for (int32_t q = 0; q < 4; ++q) {
            groups(q);
            mask.chunks[q] = g.chunks[q];
            mask.weights[q] = g.weights[q];
            mask.count[q] = g.count[q];
        }
        BlendAlignedMaskAlphaBlend(left, target.GetWidth(), r.bottom - r.top + 1, mask);
        return;
    }
    // Near the clip's sides (a handle at the plot's edge): each row through
    // the solid row, whose mix is MixPixel's.
    for (int32_t y = r.top; y <= r.bottom; ++y)
        BlendSolidRowAlphaBlend(target.GetRow(y) + r.left, width, color);
}

bool PaintMadeNarrowRectangle(ZBitmap& target, const ZRect& r, ZColor color) {
    // PaintNarrowRectangle's groups of one phase, made for the colour: the
    // rectangle uncut by the clip and its groups in it.
    const int32_t width = r.right - r.left + 1;
    const ZRect& clip = target.GetClipRect();
    const int64_t stride = target.GetWidth();
    if (!madeNarrow || width < 1 || width > kMaxGroupedWidth || stride % 4 != 0 || !target.GetPixels() ||
        target.IsEmpty() || (int64_t)r.left - 3 < clip.left || (int64_t)r.right + 3 > clip.right ||
        r.top < clip.top || r.bottom > clip.bottom || r.bottom < r.top)
        return false;
    const NarrowGroups& g = madeNarrow[width];
    ZColor* const left = target.GetRow(r.top) + r.left;
    const int32_t q = PhaseOf(left);
    if (g.color != color.value || !g.made[q]) return false;
    AlphaBlendGroupPairRows(reinterpret_cast<uint32_t*>(left), stride, r.bottom - r.top + 1, g.dx[q],
                            g.pairs[q], g.count[q]);
    target.SetChanged();
    return true;
}

} // namespace zstamp
