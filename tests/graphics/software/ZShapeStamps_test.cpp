// The drawer's small AlphaBlend shapes taken from their tables (discs, rings,
// narrow rectangles) give the bytes of the loops they stand for: the same
// shape drawn through the drawer and through the loop itself, over a
// background of every byte value, at every radius the tables keep and past
// them, with colours of low, middle and full alpha, inside the clip and
// across each of its edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZPixelMath.h"
#include "graphics/software/ZBlendRowKernels.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZRectangleLoops.h"
#include "graphics/software/ZShapeStamps.h"
#include "graphics/software/ZStampRowKernels.h"

namespace kernels::avx512_emulated {
ZGroupPairsKernel AlphaBlendGroupPairs;
ZGroupPairRowsKernel AlphaBlendGroupPairRows;
ZGroupJobsKernel AlphaBlendGroupJobs;
ZGroupPlacesKernel AlphaBlendGroupPlaces;
ZSharedGroupPlacesKernel AlphaBlendSharedGroupPlaces;
} // namespace kernels::avx512_emulated

namespace {

constexpr int32_t kSide = 96;
const ZRect kClip{10, 12, 85, 80};
const uint32_t kColors[] = {0x01FFFFFFu, 0x80123456u, 0xC8FF8040u, 0xFE00FF7Fu, 0xFFABCDEFu, 0x00FFFFFFu};

// The group kernels' bodies: the generic one first, the AVX-512 one on the
// emulation layer, and those the processor runs.
struct GroupBodies {
    const char* name;
    ZGroupPairsKernel* pairs;
    ZGroupPairRowsKernel* rows;
    ZGroupJobsKernel* jobs;
};

std::vector<GroupBodies> EveryGroupBody() {
    std::vector<GroupBodies> bodies{
        {"generic", &kernels::generic::AlphaBlendGroupPairs, &kernels::generic::AlphaBlendGroupPairRows,
         &kernels::generic::AlphaBlendGroupJobs},
        {"AVX-512 emulated", &kernels::avx512_emulated::AlphaBlendGroupPairs,
         &kernels::avx512_emulated::AlphaBlendGroupPairRows, &kernels::avx512_emulated::AlphaBlendGroupJobs}};
    if (GetCPULevel() >= 8)
        bodies.push_back({"AVX2", &kernels::avx2::AlphaBlendGroupPairs,
                          &kernels::avx2::AlphaBlendGroupPairRows, &kernels::avx2::AlphaBlendGroupJobs});
    if (GetCPULevel() > 8)
        bodies.push_back({"AVX-512", &kernels::avx512::AlphaBlendGroupPairs,
                          &kernels::avx512::AlphaBlendGroupPairRows, &kernels::avx512::AlphaBlendGroupJobs});
    return bodies;
}

// Pixels of every colour and alpha, the same for the same seed.
ZBitmap Noise(ZSize size, uint32_t seed) {
    ZBitmap b(size);
    uint32_t state = seed;
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x) {
            state = state * 1103515245u + 12345u;
            b.At(x, y) = ZColor(state ^ (state >> 13));
        }
    return b;
}

ZBitmap Background() {
    ZBitmap b = Noise(ZSize{kSide, kSide}, 12345);
    b.SetClipRect(kClip);
    return b;
}

// The first pixel where the two differ, or -1.
int32_t FirstDifference(const ZBitmap& a, const ZBitmap& b) {
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if (a.At(x, y).value != b.At(x, y).value) return y * kSide + x;
    return -1;
}

template <class Drawn, class Loop> void ExpectSameBytes(Drawn drawn, Loop loop, const char* what, int32_t r) {
    ZBitmap byDrawer = Background(), byLoop = Background();
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&byDrawer);
    drawer.SetClipRect(kClip);
    drawn(drawer);
    loop(byLoop);
    const int32_t at = FirstDifference(byDrawer, byLoop);
    EXPECT_EQ(at, -1) << what << " " << r << " differs at (" << at % kSide << ", " << at / kSide << ")";
}

// Centres inside the clip, and across its left, right, top and bottom edges.
std::vector<ZPoint> Centres(int32_t r) {
    return {{48, 46},
            {kClip.left + r, kClip.top + r},
            {kClip.right - r, kClip.bottom - r},
            {kClip.left + r - 1, 40},
            {kClip.right - r + 1, 40},
            {50, kClip.top + r - 1},
            {50, kClip.bottom - r + 1}};
}

// A pass's table entry: one half (the first group or the second) of the
// weights MakePairMixWeights gives a pair's coverage.
ZGroupMixWeights GroupEntry(uint64_t coverage, uint32_t color, int32_t half) {
    ZPairMixWeights w[1];
    MakePairMixWeights(&coverage, 1, color, w);
    ZGroupMixWeights g;
    std::memcpy(g.lowMul, w[0].lowMul + 8 * half, sizeof g.lowMul);
    std::memcpy(g.lowAdd, w[0].lowAdd + 8 * half, sizeof g.lowAdd);
    std::memcpy(g.highAdd, w[0].highAdd + 8 * half, sizeof g.highAdd);
    std::memcpy(g.highMul, w[0].highMul + 8 * half, sizeof g.highMul);
    return g;
}

} // namespace

TEST(ShapeStamps, DiscsAndRingsMatchTheirLoops) {
    for (int32_t r = 1; r <= zstamp::kMaxStampRadius + 2; ++r)
        for (uint32_t c : kColors)
            for (ZPoint at : Centres(r)) {
                const ZColor color(c);
                ExpectSameBytes([&](ZDrawer& d) { d.FillCircle(at, r, color, kBlendAlphaBlend); },
                                [&](ZBitmap& b) { FillCircleLoop<kBlendAlphaBlend>::Run(b, at, r, color); },
                                "disc radius", r);
                ExpectSameBytes([&](ZDrawer& d) { d.Circle(at, r, color, kBlendAlphaBlend); },
                                [&](ZBitmap& b) { CircleLoop<kBlendAlphaBlend>::Run(b, at, r, color); },
                                "ring radius", r);
            }
}

// Many overlapping handles in drawing order, as an envelope's points draw
// them: each shape blends over what the earlier ones left.
TEST(ShapeStamps, OverlappingHandlesMatchTheirLoops) {
    const ZColor color(0xC8405060u);
    ExpectSameBytes(
        [&](ZDrawer& d) {
            for (int32_t i = 0; i < 40; ++i) {
                const ZPoint at{12 + i * 2, 30 + (i * 7) % 30};
                d.FillRectangle(ZRect{at.x - 8, at.y - 1, at.x + 8, at.y + 1}, color, kBlendAlphaBlend);
                d.FillRectangle(ZRect{at.x - 9, at.y - 5, at.x - 7, at.y + 5}, color, kBlendAlphaBlend);
                d.FillCircle(at, 3, color, kBlendAlphaBlend);
                d.FillCircle(at, 4, color, kBlendAlphaBlend);
                d.Circle(at, 4, color, kBlendAlphaBlend);
            }
        },
        [&](ZBitmap& b) {
            for (int32_t i = 0; i < 40; ++i) {
                const ZPoint at{12 + i * 2, 30 + (i * 7) % 30};
                ZRect bar{at.x - 8, at.y - 1, at.x + 8, at.y + 1},
                    tick{at.x - 9, at.y - 5, at.x - 7, at.y + 5};
                FillRectangleLoop<kBlendAlphaBlend>::Run(b, bar, color);
                FillRectangleLoop<kBlendAlphaBlend>::Run(b, tick, color);
                FillCircleLoop<kBlendAlphaBlend>::Run(b, at, 3, color);
                FillCircleLoop<kBlendAlphaBlend>::Run(b, at, 4, color);
                CircleLoop<kBlendAlphaBlend>::Run(b, at, 4, color);
            }
        },
        "handles of radius", 3);
}

// An opaque colour fills whole rows (its own path, alpha stored), so only the
// translucent ones.
TEST(ShapeStamps, NarrowRectanglesMatchTheirLoop) {
    for (uint32_t c : kColors)
        for (int32_t w = 1; w <= zstamp::kMaxGroupedWidth + 2 && c >> 24 != 255; ++w)
            for (ZPoint at :
                 {ZPoint{40, 40}, ZPoint{kClip.left - 2, kClip.top - 3}, ZPoint{kClip.right - 1, 70}}) {
                const ZColor color(c);
                ZRect rect{at.x, at.y, at.x + w - 1, at.y + 6};
                ExpectSameBytes([&](ZDrawer& d) { d.FillRectangle(rect, color, kBlendAlphaBlend); },
                                [&](ZBitmap& b) { FillRectangleLoop<kBlendAlphaBlend>::Run(b, rect, color); },
                                "rectangle width", w);
            }
}

// Styled controls' rounded states: every size and radius class (one pixel
// wide or high, radius 0, radii past half the shorter side), inside the clip,
// across each of its edges and outside it.
TEST(ShapeStamps, RoundRectanglesMatchTheirLoops) {
    const int32_t widths[] = {1, 2, 3, 5, 8, 9, 17, 56};
    const int32_t heights[] = {1, 2, 3, 5, 11, 32};
    const int32_t radii[] = {0, 1, 2, 4, 5, 15, 40};
    // Translucent and opaque by turns (opaque rows take their own step).
    const uint32_t colors[][2] = {
        {0x01FFFFFFu, 0xFFABCDEFu}, {0x80123456u, 0xFF00FF7Fu}, {0xFE00FF7Fu, 0xFF102030u}};
    int32_t turn = 0;
    for (int32_t w : widths)
        for (int32_t h : heights) {
            const ZPoint corners[] = {{30, 30},
                                      {kClip.left - w / 2, 30},
                                      {kClip.right - w / 2, 40},
                                      {20, kClip.top - h / 2},
                                      {20, kClip.bottom - h / 2},
                                      {kClip.right + 2, kClip.bottom + 2}};
            for (int32_t radius : radii)
                for (uint32_t c : colors[turn++ % 3])
                    for (ZPoint at : corners) {
                        const ZColor color(c);
                        const ZRect rect{at.x, at.y, at.x + w - 1, at.y + h - 1};
                        const int32_t m = zrect::EffectiveRadius(rect, radius);
                        ExpectSameBytes(
                            [&](ZDrawer& d) { d.FillRoundRectangle(rect, radius, color, kBlendAlphaBlend); },
                            [&](ZBitmap& b) {
                                FillRoundRectangleLoop<kBlendAlphaBlend>::Run(b, rect, m, color);
                            },
                            "round fill radius", radius);
                        ExpectSameBytes(
                            [&](ZDrawer& d) { d.RoundRectangle(rect, radius, color, kBlendAlphaBlend); },
                            [&](ZBitmap& b) {
                                RoundRectangleLoop<kBlendAlphaBlend>::Run(b, rect, radius, color);
                            },
                            "round outline radius", radius);
                        if (HasFailure()) {
                            ADD_FAILURE()
                                << "size " << w << " x " << h << " at (" << at.x << ", " << at.y << ")";
                            return;
                        }
                    }
        }
}

// A styled control's states fill its whole surface: rounded rectangles as
// wide as their bitmap (rows that run on into the next one) and in a bitmap
// wider than them, at each column phase, filled and outlined over one
// another as a state is painted, in opaque and translucent colours.
TEST(ShapeStamps, RoundRectanglesFillingTheirBitmapMatchTheirLoops) {
    const ZSize sizes[] = {{3, 5}, {4, 4}, {5, 9}, {7, 3}, {8, 8}, {9, 6}, {16, 11}, {23, 17}, {56, 32}};
    const uint32_t fills[] = {0xFF283038u, 0xFE00FF7Fu, 0x80123456u};
    for (ZSize size : sizes)
        for (int32_t extra : {0, 1, 2, 3, 9})
            for (int32_t radius : {1, 2, 4, 40})
                for (uint32_t fill : fills) {
                    auto background = [&] {
                        return Noise(ZSize{size.width + extra, size.height},
                                     99u + (uint32_t)(size.width * 31 + extra));
                    };
                    const ZRect rect{extra / 2, 0, extra / 2 + size.width - 1, size.height - 1};
                    const ZColor inner(fill), border(0xFF8090A0u), small(0xFFE0E0E0u);
                    const ZRect part{rect.left + 1, 1, rect.left + size.width / 2, size.height - 1};
                    ZBitmap byDrawer = background(), byLoop = background();
                    ZDrawerToZBitmap drawer;
                    drawer.SetTarget(&byDrawer);
                    drawer.FillRoundRectangle(rect, radius, inner, kBlendAlphaBlend);
                    drawer.RoundRectangle(rect, radius, border, kBlendAlphaBlend);
                    drawer.FillRoundRectangle(part, radius, small, kBlendAlphaBlend);
                    FillRoundRectangleLoop<kBlendAlphaBlend>::Run(
                        byLoop, rect, zrect::EffectiveRadius(rect, radius), inner);
                    RoundRectangleLoop<kBlendAlphaBlend>::Run(byLoop, rect, radius, border);
                    FillRoundRectangleLoop<kBlendAlphaBlend>::Run(
                        byLoop, part, zrect::EffectiveRadius(part, radius), small);
                    int32_t at = -1;
                    for (int32_t y = 0; y < size.height && at < 0; ++y)
                        for (int32_t x = 0; x < size.width + extra && at < 0; ++x)
                            if (byDrawer.At(x, y).value != byLoop.At(x, y).value) at = y * 1000 + x;
                    ASSERT_EQ(at, -1) << "size " << size.width << " x " << size.height << " in " << extra
                                      << " more, radius " << radius << ", fill " << std::hex << fill;
                }
}

// The opaque blocks' rows through each body the processor can run: every
// pixel in them takes the colour and keeps its alpha, the pixels beside
// and between them stay, and rows as wide as the stride run on as one.
TEST(ShapeStamps, OpaqueBlocksKeepEachPixelsAlpha) {
    std::vector<ZKeepAlphaFillKernel*> bodies{&kernels::generic::FillRowsKeepingAlpha};
    if (GetCPULevel() >= 8) bodies.push_back(&kernels::avx2::FillRowsKeepingAlpha);
    constexpr uint32_t kRgb = 0x00A1B2C3u;
    for (int32_t stride : {24, 40})
        for (size_t b = 0; b < bodies.size(); ++b)
            for (int32_t start : {0, 3})
                for (int32_t n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 21, 24})
                    for (int32_t rows : {1, 2, 7}) {
                        if (start + n > stride) continue;
                        std::vector<uint32_t> target((size_t)stride * (rows + 2));
                        uint32_t seed = 4321u + (uint32_t)(n * 7 + rows);
                        for (uint32_t& p : target) {
                            seed = seed * 1103515245u + 12345u;
                            p = seed ^ (seed >> 15);
                        }
                        std::vector<uint32_t> out = target;
                        bodies[b](out.data() + stride + start, stride, n, rows, kRgb);
                        for (size_t i = 0; i < out.size(); ++i) {
                            const int32_t y = (int32_t)i / stride - 1, x = (int32_t)i % stride - start;
                            const bool inside = y >= 0 && y < rows && x >= 0 && x < n;
                            ASSERT_EQ(out[i], inside ? (target[i] & 0xFF000000u) | kRgb : target[i])
                                << "body " << b << " stride " << stride << " start " << start << " length "
                                << n << " rows " << rows << " at " << i;
                        }
                    }
}

TEST(ShapeStamps, MixPixelIsTheChannelMix) {
    for (uint32_t p : {0x00000000u, 0xFFFFFFFFu, 0x7F80FF01u, 0x12345678u})
        for (uint32_t c : {0x00000000u, 0xFFFFFFFFu, 0xA1B2C3D4u})
            for (int32_t e = 0; e <= 255; ++e) {
                ZColor expected(p);
                BlendAlphaBlend(expected, ZColor(c), e);
                ASSERT_EQ(zstamp::MixPixel(p, c, (uint32_t)e), expected.value)
                    << std::hex << p << " " << c << " " << e;
            }
}

// The stamps blend groups of four pixels on 16-byte boundaries, so a row's
// phase depends on the bitmap's width and the shape's column: widths that
// are not a multiple of four give every row another phase, and the shapes
// sit at every column phase, near the clip's edge and inside it.
TEST(ShapeStamps, EveryRowPhaseMatchesTheLoops) {
    const ZColor color(0xC8405060u);
    for (int32_t width : {64, 65, 66, 67}) {
        auto background = [&] { return Noise(ZSize{width, 40}, 777u + (uint32_t)width); };
        const ZRect clip{3, 2, width - 4, 37};
        for (int32_t x = clip.left; x <= clip.right; ++x) {
            ZBitmap byDrawer = background(), byLoop = background();
            ZDrawerToZBitmap drawer;
            drawer.SetTarget(&byDrawer);
            drawer.SetClipRect(clip);
            byLoop.SetClipRect(clip);
            for (int32_t r = 1; r <= 5; ++r) {
                const ZPoint at{x, 6 + 2 * r + (x % 3)};
                drawer.FillCircle(at, r, color, kBlendAlphaBlend);
                drawer.Circle(at, r, color, kBlendAlphaBlend);
                FillCircleLoop<kBlendAlphaBlend>::Run(byLoop, at, r, color);
                CircleLoop<kBlendAlphaBlend>::Run(byLoop, at, r, color);
                ZRect rect{x, 20 + r, x + r + 2, 26 + r}; // widths 4 to 8
                ZRect narrow{x, 30, x + r - 1, 33};       // widths 1 to 5
                ZRect bar{x - 8, 34, x + 8 + r, 35};      // widths 18 to 22, cut by the clip near its edges
                for (ZRect* each : {&rect, &narrow, &bar}) {
                    drawer.FillRectangle(*each, color, kBlendAlphaBlend);
                    FillRectangleLoop<kBlendAlphaBlend>::Run(byLoop, *each, color);
                }
            }
            bool same = true;
            for (int32_t y = 0; y < 40 && same; ++y)
                for (int32_t i = 0; i < width && same; ++i)
                    same = byDrawer.At(i, y).value == byLoop.At(i, y).value;
            EXPECT_TRUE(same) << "width " << width << ", shapes at column " << x;
        }
    }
}

// The line loops' truncation, compared with truncating and clamping as it
// was written first, over the ends of the range, fractions and non-numbers.
TEST(ShapeStamps, TruncToIntIsTruncationClampedToTheRange) {
    const double big = 2147483648.0;
    const double values[] = {0.0,
                             -0.0,
                             0.4,
                             0.999999,
                             1.0,
                             -0.4,
                             -0.999999,
                             -1.5,
                             123456.75,
                             -123456.75,
                             big - 1.0,
                             big - 0.5,
                             big,
                             big + 0.5,
                             1e300,
                             -big,
                             -big + 0.5,
                             -big - 0.5,
                             -big - 1.0,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan(""),
                             -std::nan(""),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min()};
    for (double v : values) {
        const int32_t expected =
            std::isnan(v) ? 0 : (int32_t)std::clamp(std::trunc(v), (double)INT32_MIN, (double)INT32_MAX);
        EXPECT_EQ(zpixel::TruncToInt(v), expected) << v;
    }
}

// The weights a pair of groups is mixed with, against the channel mix
// itself, through each body the processor can run: every coverage byte in
// every lane of both groups, every channel value, colours from alpha 0 to
// opaque, a pair and a lone group; the destination's alpha stays.
TEST(ShapeStamps, MixWeightsGiveTheChannelMix) {
    std::vector<ZGroupPairsKernel*> bodies;
    for (const GroupBodies& b : EveryGroupBody())
        bodies.push_back(b.pairs);
    for (ZGroupPairsKernel* body : bodies)
        for (uint32_t c : {0x00FFFFFFu, 0x01FFFFFFu, 0x7F00FF80u, 0x80123456u, 0xFE00FF7Fu, 0xFFABCDEFu}) {
            const ZColor color(c);
            for (uint32_t first = 0; first < 256; first += 4) {
                // Lanes in turn: coverage first, first + 1, ... (lane 0 low
                // byte), the second group's from 255 - first down.
                uint32_t coverage[8];
                for (uint32_t lane = 0; lane < 4; ++lane)
                    coverage[lane] = first + lane, coverage[4 + lane] = 255 - first - lane;
                uint64_t both = 0;
                for (int32_t lane = 0; lane < 8; ++lane)
                    both |= (uint64_t)coverage[lane] << (8 * lane);
                ZPairMixWeights weights;
                MakePairMixWeights(&both, 1, color.value, &weights);
                for (int32_t count = 1; count <= 2; ++count)
                    for (uint32_t p = 0; p < 256; ++p) {
                        // The second group apart from the first.
                        alignas(16) ZColor pixels[12], expected[12];
                        for (int32_t i = 0; i < 12; ++i) {
                            // Each channel another value, the alpha one more.
                            const uint32_t v = (p + 85u * (uint32_t)i) & 255;
                            pixels[i] = expected[i] =
                                ZColor(((v ^ 0x5A) << 24) | (v << 16) | ((255 - v) << 8) | (v * 7 & 255));
                        }
                        const int32_t at[2] = {0, 8};
                        for (int32_t lane = 0; lane < 4 * count; ++lane)
                            BlendAlphaBlend(expected[at[lane / 4] + lane % 4], color,
                                            (int32_t)(((color.A() + 1) * coverage[lane]) >> 8));
                        body(reinterpret_cast<uint32_t*>(pixels), at, &weights, count);
                        for (int32_t i = 0; i < 12; ++i)
                            ASSERT_EQ(pixels[i].value, expected[i].value)
                                << std::hex << "colour " << c << std::dec << ", first coverage " << first
                                << ", groups " << count << ", pixel " << i << std::hex << " "
                                << expected[i].value << (body == bodies[0] ? " (generic)" : " (wide)");
                    }
            }
        }
}

// A shape's groups at their rows (an even and an odd count) and groups down
// an even and an odd number of rows, through each body: every lane of every
// group mixed once by its own coverage, and the pixels between, beside,
// above and below them left as they were.
TEST(ShapeStamps, GroupBodiesMixEachGroupOnce) {
    std::vector<ZGroupPairsKernel*> groups;
    std::vector<ZGroupPairRowsKernel*> rows;
    for (const GroupBodies& b : EveryGroupBody()) {
        groups.push_back(b.pairs);
        rows.push_back(b.rows);
    }
    constexpr int32_t kStride = 40, kRows = 12;
    // Groups with gaps between them, a row without any, and coverage from
    // nothing to whole in one group.
    const std::vector<ZMaskChunk> chunks{{0, 0, 0xFF804001u},  {8, 0, 0x000000FFu},  {4, 1, 0x01020304u},
                                         {12, 1, 0xFFFFFFFFu}, {16, 1, 0x7F00007Fu}, {0, 3, 0xFE01FE01u},
                                         {20, 3, 0x00FF0000u}, {8, 4, 0x11223344u}};
    // Down the rows each group once a row: the first of each column.
    std::vector<ZMaskChunk> columns;
    for (const ZMaskChunk& chunk : chunks)
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const ZMaskChunk& c) { return c.dx == chunk.dx; }))
            columns.push_back(chunk);
    for (uint32_t c : {0x80123456u, 0xFFABCDEFu, 0x01FFFFFFu})
        for (int32_t byRows = 0; byRows < 2; ++byRows)
            for (int32_t odd = 0; odd < 2; ++odd) {
                const ZColor color(c);
                std::vector<ZMaskChunk> shape = byRows ? columns : chunks;
                if (odd && !byRows) shape.pop_back();
                const int32_t down = odd ? 9 : 8;
                // Groups 2k and 2k + 1 share a pair's weights; down the rows
                // each group's fill both halves.
                std::vector<uint64_t> coverage;
                for (size_t i = 0; i < shape.size(); ++i)
                    if (byRows)
                        coverage.push_back(shape[i].coverage * 0x100000001ull);
                    else if (i % 2 == 0)
                        coverage.push_back(shape[i].coverage);
                    else
                        coverage.back() |= (uint64_t)shape[i].coverage << 32;
                // Exactly as many elements as the pairs fill: a body that reads
                // past them trips the address checks.
                std::vector<ZPairMixWeights> weights((coverage.size() + 1) / 2);
                MakePairMixWeights(coverage.data(), (int32_t)coverage.size(), color.value, weights.data());
                for (size_t b = 0; b < groups.size(); ++b) {
                    alignas(16) ZColor pixels[kStride * kRows], expected[kStride * kRows];
                    uint32_t seed = 777u + c;
                    for (int32_t i = 0; i < kStride * kRows; ++i) {
                        seed = seed * 1103515245u + 12345u;
                        pixels[i] = expected[i] = ZColor(seed ^ (seed >> 11));
                    }
                    // From the second row and fourth column on, so pixels lie
                    // before the first group too.
                    ZColor* const left = pixels + kStride + 4;
                    for (int32_t y = 0; y < (byRows ? down : 1); ++y)
                        for (const ZMaskChunk& chunk : shape)
                            for (int32_t lane = 0; lane < 4; ++lane) {
                                const int32_t row = byRows ? y : chunk.dy;
                                ZColor& p = expected[(row + 1) * kStride + 4 + chunk.dx + lane];
                                BlendAlphaBlend(
                                    p, color,
                                    (int32_t)(((color.A() + 1) * ((chunk.coverage >> (8 * lane)) & 255)) >>
                                              8));
                            }
                    std::vector<int32_t> offsets;
                    for (const ZMaskChunk& chunk : shape)
                        offsets.push_back(byRows ? chunk.dx : chunk.dy * kStride + chunk.dx);
                    if (byRows)
                        rows[b](reinterpret_cast<uint32_t*>(left), kStride, down, offsets.data(),
                                weights.data(), (int32_t)shape.size());
                    else
                        groups[b](reinterpret_cast<uint32_t*>(left), offsets.data(), weights.data(),
                                  (int32_t)shape.size());
                    for (int32_t i = 0; i < kStride * kRows; ++i)
                        ASSERT_EQ(pixels[i].value, expected[i].value)
                            << std::hex << "colour " << c << std::dec << (byRows ? " down rows" : " at rows")
                            << (odd ? ", odd" : ", even") << ", body " << b << ", pixel " << i % kStride
                            << ", " << i / kStride;
                }
            }
}

// Batches of random jobs through each body against the generic one, byte
// for byte, as one jobs call and as a call per job: shapes' groups at rows
// (1 to 19 groups, every count of groups past the last four) and down rows
// (1 to 13 rows, 1 to 4 groups across), crowded into a small picture so that
// successive jobs overlap, many at the same places and many a pixel or a few
// apart; coverage of 0, 255 and between, colours of alpha 0, 255 and between.
TEST(ShapeStamps, GroupJobBodiesGiveTheGenericBytes) {
    const std::vector<GroupBodies> bodies = EveryGroupBody();
    constexpr int32_t kStride = 48, kRows = 40;
    const uint32_t colors[] = {0x00FFFFFFu, 0xFF000000u, 0xFFABCDEFu, 0x80123456u, 0x01FFFFFFu, 0xFE00FF7Fu};
    std::mt19937 random(9612);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    auto coverageByte = [&]() -> uint64_t {
        const int32_t kind = pick(0, 3);
        return kind == 0 ? 0 : kind == 1 ? 255 : (uint64_t)pick(1, 254);
    };
    struct Made {
        int32_t at, n, rows;
        std::vector<int32_t> places;
        std::vector<ZPairMixWeights> weights;
    };
    for (int32_t round = 0; round < 400; ++round) {
        std::vector<Made> made(pick(1, 40));
        int32_t at = 0;
        for (Made& m : made) {
            // Often where the job before went, else anywhere its groups fit.
            if (&m == &made[0] || pick(0, 3) != 0) at = pick(0, kRows - 13) * kStride + pick(0, kStride - 32);
            m.at = at;
            m.rows = pick(0, 2) == 0 ? 0 : pick(1, 13);
            // Groups of a job on cells four pixels wide, none twice.
            std::vector<int32_t> cells(m.rows ? 8 : 8 * 12);
            for (size_t i = 0; i < cells.size(); ++i)
                cells[i] = (int32_t)(i / 8) * kStride + (int32_t)(i % 8) * 4;
            std::shuffle(cells.begin(), cells.end(), random);
            m.n = m.rows ? pick(1, 4) : pick(1, 19);
            m.places.assign(cells.begin(), cells.begin() + m.n);
            const uint32_t color = colors[pick(0, 5)];
            std::vector<uint64_t> coverage(m.rows ? m.n : (m.n + 1) / 2, 0);
            for (int32_t g = 0; g < m.n; ++g) {
                uint64_t group = 0;
                for (int32_t lane = 0; lane < 4; ++lane)
                    group |= coverageByte() << (8 * lane);
                if (m.rows)
                    coverage[g] = group * 0x100000001ull;
                else
                    coverage[g / 2] |= group << (32 * (g & 1));
            }
            m.weights.resize((coverage.size() + 1) / 2);
            MakePairMixWeights(coverage.data(), (int32_t)coverage.size(), color, m.weights.data());
        }
        std::vector<uint32_t> background(kStride * kRows);
        for (uint32_t& p : background)
            p = (uint32_t)random();
        auto jobsIn = [&](std::vector<uint32_t>& pixels) {
            std::vector<ZGroupJob> jobs;
            for (const Made& m : made)
                jobs.push_back({pixels.data() + m.at, m.places.data(), m.weights.data(), m.n, m.rows});
            return jobs;
        };
        std::vector<uint32_t> expected = background;
        const std::vector<ZGroupJob> expectedJobs = jobsIn(expected);
        kernels::generic::AlphaBlendGroupJobs(expectedJobs.data(), (int32_t)expectedJobs.size(), kStride);
        for (const GroupBodies& body : bodies) {
            std::vector<uint32_t> batched = background, single = background;
            const std::vector<ZGroupJob> jobs = jobsIn(batched);
            body.jobs(jobs.data(), (int32_t)jobs.size(), kStride);
            for (const ZGroupJob& job : jobsIn(single))
                if (job.rows == 0)
                    body.pairs(job.left, job.places, job.weights, job.n);
                else
                    body.rows(job.left, kStride, job.rows, job.places, job.weights, job.n);
            for (int32_t i = 0; i < kStride * kRows; ++i) {
                ASSERT_EQ(batched[i], expected[i]) << body.name << ", round " << round << ", pixel " << i;
                ASSERT_EQ(single[i], expected[i])
                    << body.name << " a call a job, round " << round << ", pixel " << i;
            }
        }
    }
}

// Shapes of one size in more colours than a table keeps weights for, taken
// in turn, over rows of one phase and of every phase: each shape is mixed
// with its own colour's weights, not those kept from an earlier one.
TEST(ShapeStamps, ColoursTakenInTurnMatchTheirLoops) {
    const uint32_t colors[] = {0xC8405060u, 0x80FF0000u, 0xFF00FF00u, 0x0100FFFFu};
    for (int32_t width : {64, 67}) {
        auto background = [&] { return Noise(ZSize{width, 40}, 99u + (uint32_t)width); };
        ZBitmap byDrawer = background(), byLoop = background();
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&byDrawer);
        for (int32_t i = 0; i < 60; ++i) {
            const ZColor color(colors[i % 4]);
            const ZPoint at{12 + (i * 7) % (width - 24), 8 + (i * 5) % 24};
            const ZRect bar{at.x - 8, at.y - 1, at.x + 8, at.y + 1};
            // Opaque rectangles take their own path, which stores the alpha.
            if (color.A() != 255) {
                drawer.FillRectangle(bar, color, kBlendAlphaBlend);
                FillRectangleLoop<kBlendAlphaBlend>::Run(byLoop, bar, color);
            }
            drawer.FillCircle(at, 3, color, kBlendAlphaBlend);
            drawer.Circle(at, 4, color, kBlendAlphaBlend);
            FillCircleLoop<kBlendAlphaBlend>::Run(byLoop, at, 3, color);
            CircleLoop<kBlendAlphaBlend>::Run(byLoop, at, 4, color);
        }
        bool same = true;
        for (int32_t y = 0; y < 40 && same; ++y)
            for (int32_t x = 0; x < width && same; ++x)
                same = byDrawer.At(x, y).value == byLoop.At(x, y).value;
        EXPECT_TRUE(same) << "width " << width;
    }
}

// A batch of markers and handles in one call gives the bytes and the changed
// flag of its shapes' own calls: shapes made before and not yet, inside the
// clip, across it and outside, radii and widths past the tables', rows a
// multiple of four pixels long and not, five colours by turns (weights made
// again while earlier shapes of the batch wait), other modes.
TEST(ShapeStamps, ShapesInOneCallPaintWhatTheirCallsPaint) {
    std::mt19937 random(9611);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    const uint32_t colors[] = {0xC8405060u, 0x80FF0000u, 0xFF00FF00u, 0x0100FFFFu, 0x00FFFFFFu, 0x64ABCDEFu};
    int32_t fromGroups = 0;
    for (int32_t round = 0; round < 1500; ++round) {
        const int32_t width = pick(0, 2) ? 64 : 67, height = 48;
        const ZRect clip = pick(0, 2)
                               ? ZRect{pick(0, 10), pick(0, 10), pick(40, width - 1), pick(30, height - 1)}
                               : ZRect{0, 0, width - 1, height - 1};
        const int32_t palette = pick(1, 6);
        std::vector<ZSmallShape> shapes((size_t)pick(0, 120));
        for (ZSmallShape& s : shapes) {
            s.kind = (ZSmallShape::Kind)pick(0, 2);
            s.color = ZColor(colors[pick(0, palette - 1)]);
            const ZPoint at =
                pick(0, 3) ? ZPoint{pick(clip.left + 9, clip.right - 9), pick(clip.top + 6, clip.bottom - 12)}
                           : ZPoint{pick(-6, width + 5), pick(-6, height + 5)};
            const int32_t w = pick(0, 5) ? pick(1, 24) : pick(25, 40), h = pick(1, 12);
            s.rect = pick(0, 7) ? ZRect{at.x, at.y, at.x + w - 1, at.y + h - 1}
                                : ZRect{at.x + w - 1, at.y + h - 1, at.x, at.y};
            s.centre = at;
            s.radius = pick(0, 9) ? pick(1, 6) : pick(-1, zstamp::kMaxStampRadius + 2);
        }
        const ZBlendMode mode = pick(0, 9) ? kBlendAlphaBlend : pick(0, 1) ? kBlendCopy : kBlendAdd;
        const ZBitmap background = Noise(ZSize{width, height}, (uint32_t)round);
        ZBitmap one = background, each = background;
        ZBitmap* bitmaps[2] = {&one, &each};
        for (int32_t b = 0; b < 2; ++b) {
            bitmaps[b]->ClearChanged();
            ZDrawerToZBitmap d;
            d.SetTarget(bitmaps[b]);
            d.SetClipRect(clip);
            if (b == 0) {
                // How many lead shapes the groups take, on a copy.
                ZBitmap probe = background;
                probe.SetClipRect(clip);
                for (int32_t i = 0; mode == kBlendAlphaBlend && i < (int32_t)shapes.size(); ++i) {
                    const int32_t made =
                        zstamp::PaintMadeShapes(probe, shapes.data() + i, (int32_t)shapes.size() - i);
                    fromGroups += made, i += made;
                }
                d.DrawSmallShapes(shapes.data(), (int32_t)shapes.size(), mode);
            } else {
                d.ZDrawer::DrawSmallShapes(shapes.data(), (int32_t)shapes.size(), mode);
            }
        }
        ASSERT_EQ(one.IsChanged(), each.IsChanged()) << "round " << round;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(one.At(x, y).value, each.At(x, y).value)
                    << "round " << round << " pixel " << x << ", " << y << ", " << shapes.size() << " shapes";
    }
    EXPECT_GT(fromGroups, 20000);
}

// Places mixed side by side through each body against the generic one:
// sets of four with as many steps or fewer, the last set of one to four
// places, steps of weight 0 between the others, weights of coverage 0, 255
// and between at colours of alpha 0, 255 and between. A step taken from the
// wrong lane, a lane's steps out of order or a last place left out fail it.
TEST(ShapeStamps, GroupPlaceBodiesGiveTheGenericBytes) {
    std::vector<std::pair<const char*, ZGroupPlacesKernel*>> bodies{
        {"AVX-512 emulated", &kernels::avx512_emulated::AlphaBlendGroupPlaces}};
    if (GetCPULevel() > 8) bodies.push_back({"AVX-512", &kernels::avx512::AlphaBlendGroupPlaces});
    const uint32_t colors[] = {0x00FFFFFFu, 0xFF000000u, 0xFFABCDEFu, 0x80123456u, 0x01FFFFFFu, 0xC7405060u};
    std::mt19937 random(9622);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    constexpr int32_t kGroups = 64;
    for (int32_t round = 0; round < 300; ++round) {
        // The table as a pass makes it: entry 0 weighs nothing.
        std::vector<ZGroupMixWeights> table(1);
        for (int32_t k = 0; k < 8; ++k)
            table[0].lowMul[k] = table[0].highMul[k] = 256;
        for (int32_t e = 0; e < 12; ++e) {
            uint64_t coverage = 0;
            for (int32_t lane = 0; lane < 8; ++lane) {
                const int32_t kind = pick(0, 3);
                coverage |= (uint64_t)(kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254)) << (8 * lane);
            }
            const uint32_t color = colors[pick(0, 5)];
            for (int32_t half = 0; half < 2; ++half)
                table.push_back(GroupEntry(coverage, color, half));
        }
        const int32_t n = pick(1, 40);
        std::vector<int32_t> cells(kGroups);
        for (int32_t i = 0; i < kGroups; ++i)
            cells[i] = 4 * i;
        std::shuffle(cells.begin(), cells.end(), random);
        const std::vector<int32_t> places(cells.begin(), cells.begin() + n);
        std::vector<uint16_t> counts, mixes;
        for (int32_t s = 0; 4 * s < n; ++s) {
            counts.push_back((uint16_t)pick(0, 9));
            for (int32_t k = 0; k < 4 * counts.back(); ++k)
                mixes.push_back((uint16_t)(pick(0, 4) == 0 ? 0 : pick(1, (int32_t)table.size() - 1)));
        }
        alignas(16) uint32_t background[4 * kGroups];
        for (uint32_t& p : background)
            p = (uint32_t)random();
        // Each place on its own, a step at a time, by the generic body.
        std::vector<uint32_t> expected(background, background + 4 * kGroups);
        const uint16_t* steps = mixes.data();
        for (int32_t s = 0; 4 * s < n; steps += 4 * counts[s], ++s)
            for (int32_t j = 0; j < 4 && 4 * s + j < n; ++j)
                for (int32_t k = 0; k < counts[s]; ++k) {
                    const int32_t one = 0;
                    const uint16_t count = 1;
                    kernels::generic::AlphaBlendGroupPlaces(expected.data() + places[4 * s + j], &one, 1,
                                                            &count, &steps[4 * k + j], table.data());
                }
        for (const auto& [name, body] : bodies) {
            alignas(16) uint32_t pixels[4 * kGroups];
            std::memcpy(pixels, background, sizeof pixels);
            body(pixels, places.data(), n, counts.data(), mixes.data(), table.data());
            for (int32_t i = 0; i < 4 * kGroups; ++i)
                ASSERT_EQ(pixels[i], expected[i]) << name << ", round " << round << ", pixel " << i;
        }
    }
}

// Places whose sets share each step's entry, through each body against the
// generic place-by-place body a step at a time: sets of one to four places
// (a last set of fewer), runs of one entry from 1 to 17 steps and entries
// that change every step, sets of no steps, entries of weight 0 and of full
// weight, colours of alpha 0, 255 and between. A step read from another
// set's steps, a step skipped or repeated, or one place of a set left out
// fails it.
TEST(ShapeStamps, SharedGroupPlaceBodiesGiveTheGenericBytes) {
    std::vector<std::pair<const char*, ZSharedGroupPlacesKernel*>> bodies{
        {"generic", &kernels::generic::AlphaBlendSharedGroupPlaces},
        {"AVX-512 emulated", &kernels::avx512_emulated::AlphaBlendSharedGroupPlaces}};
    if (GetCPULevel() > 8) bodies.push_back({"AVX-512", &kernels::avx512::AlphaBlendSharedGroupPlaces});
    const uint32_t colors[] = {0x00FFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFABCDEFu, 0x80123456u, 0x01FFFFFFu};
    std::mt19937 random(9624);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    // Entry 0 weighs nothing, as a pass's does; then per colour a group of
    // full coverage, one of none, and two of every kind of lane.
    std::vector<ZGroupMixWeights> table(1);
    for (int32_t k = 0; k < 8; ++k)
        table[0].lowMul[k] = table[0].highMul[k] = 256;
    for (uint32_t color : colors)
        for (int32_t e = 0; e < 4; ++e) {
            uint64_t coverage = e == 0 ? ~0ull : 0;
            for (int32_t lane = 0; e > 1 && lane < 8; ++lane) {
                const int32_t kind = pick(0, 2);
                coverage |= (uint64_t)(kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254)) << (8 * lane);
            }
            table.push_back(GroupEntry(coverage, color, 0));
        }
    constexpr int32_t kGroups = 64;
    struct Case {
        int32_t places, run;
    };
    const Case cases[] = {{1, 1}, {2, 3},  {3, 17},  {4, 1},  {4, 2},  {4, 8},  {5, 17}, {7, 4},
                          {8, 1}, {12, 5}, {13, 17}, {16, 2}, {29, 1}, {40, 3}, {64, 9}};
    for (const Case& c : cases)
        for (int32_t round = 0; round < 20; ++round) {
            std::vector<int32_t> cells(kGroups);
            for (int32_t i = 0; i < kGroups; ++i)
                cells[i] = 4 * i;
            std::shuffle(cells.begin(), cells.end(), random);
            const std::vector<int32_t> places(cells.begin(), cells.begin() + c.places);
            std::vector<uint16_t> counts, mixes;
            for (int32_t s = 0; 4 * s < c.places; ++s) {
                counts.push_back((uint16_t)(round == 0 && s == 0 ? 0 : pick(1, 20)));
                uint16_t entry = 0;
                for (int32_t k = 0; k < counts.back(); ++k) {
                    if (k % c.run == 0) entry = (uint16_t)pick(0, (int32_t)table.size() - 1);
                    mixes.push_back(entry);
                }
            }
            alignas(16) uint32_t background[4 * kGroups];
            for (uint32_t& p : background)
                p = (uint32_t)random();
            std::vector<uint32_t> expected(background, background + 4 * kGroups);
            const uint16_t* steps = mixes.data();
            for (int32_t s = 0; 4 * s < c.places; steps += counts[s], ++s)
                for (int32_t j = 0; j < 4 && 4 * s + j < c.places; ++j)
                    for (int32_t k = 0; k < counts[s]; ++k) {
                        const int32_t one = 0;
                        const uint16_t count = 1;
                        const uint16_t alone[4] = {steps[k], 0, 0, 0};
                        kernels::generic::AlphaBlendGroupPlaces(expected.data() + places[4 * s + j], &one, 1,
                                                                &count, alone, table.data());
                    }
            for (const auto& [name, body] : bodies) {
                alignas(16) uint32_t pixels[4 * kGroups];
                std::memcpy(pixels, background, sizeof pixels);
                body(pixels, places.data(), c.places, counts.data(), mixes.data(), table.data());
                for (int32_t i = 0; i < 4 * kGroups; ++i)
                    ASSERT_EQ(pixels[i], expected[i]) << name << ", " << c.places << " places, runs of "
                                                      << c.run << ", round " << round << ", pixel " << i;
            }
        }
}

// A list of shapes painted again as it was is mixed place by place from the
// second paint on: each paint gives the bytes of the shapes' own calls,
// whether the list is seen for the first, second or a later time, after one
// shape of it moved, under another clip, and where a shape near the clip's
// side cuts it (the shapes before it by place, the rest after it).
TEST(ShapeStamps, ShapesPaintedAgainGiveTheBytesOfTheirCalls) {
    std::mt19937 random(9623);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    const uint32_t colors[] = {0xC7405060u, 0x80FF0000u, 0xFE00FF7Fu};
    constexpr int32_t kWidth = 160, kHeight = 72;
    const ZBitmap background = Noise(ZSize{kWidth, kHeight}, 4242u);
    // Points along a curve as the envelope draws them: a bar, two ticks and
    // a disc each, a pixel or two apart, overlapping the ones before.
    std::vector<ZSmallShape> shapes;
    for (int32_t i = 0; i < 60; ++i) {
        const int32_t x = 16 + 2 * i + (i % 3 == 0), y = 36 + (int32_t)(20 * std::sin(i * 0.3));
        const ZColor color(colors[i % 7 == 0 ? 1 : 0]);
        const int32_t left = x - 8 - (i % 20 == 10 ? 12 : 0), right = x + 8;
        auto rect = [&](ZRect r) {
            ZSmallShape& s = shapes.emplace_back();
            s.kind = ZSmallShape::kFillRectangle, s.color = ZColor(colors[0]), s.rect = r;
        };
        rect({left, y - 1, right, y + 1});
        rect({left - 1, y - 5, left + 1, y + 5});
        rect({right - 1, y - 5, right + 1, y + 5});
        ZSmallShape& disc = shapes.emplace_back();
        disc.kind = ZSmallShape::kFillCircle, disc.color = color, disc.centre = {x, y}, disc.radius = 3;
        if (i % 4 == 0) {
            ZSmallShape& dot = shapes.emplace_back();
            dot.kind = i % 8 ? ZSmallShape::kCircle : ZSmallShape::kFillCircle;
            dot.color = ZColor(colors[2]), dot.centre = {x + 1, y + 2}, dot.radius = 4;
        }
    }
    ZBitmap target = background, each = background;
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    const ZColor* const pixels = target.GetPixels();
    struct Step {
        const char* what;
        ZRect clip;
        bool move;
        bool stop;     // a disc too large for a stamp in the middle from here on
        bool tail;     // a shape after it changed each paint,
        int32_t times; // past the paints a list waits for its pass
    };
    const ZRect whole{0, 0, kWidth - 1, kHeight - 1}, cut{40, 0, kWidth - 1, kHeight - 1};
    const Step steps[] = {
        {"whole", whole, false, false, false, 12}, {"moved", whole, true, false, false, 12},
        {"cut", cut, false, false, false, 12},     {"stopped", whole, false, true, false, 12},
        {"tail", whole, false, false, true, 12},   {"whole again", whole, false, false, false, 2}};
    const size_t middle = shapes.size() / 2;
    for (const Step& step : steps)
        for (int32_t time = 0; time < step.times; ++time) {
            if (step.move && time == 0)
                shapes[pick(0, (int32_t)shapes.size() - 1)].centre.x += 1, shapes[7].rect.left -= 1;
            if (step.stop && time == 0) {
                ZSmallShape& big = shapes[middle];
                big.kind = ZSmallShape::kFillCircle, big.centre = {80, 36}, big.radius = 40;
                big.color = ZColor(colors[1]);
            }
            if (step.tail) shapes[middle + 1 + (size_t)pick(0, 40)].color = ZColor(colors[pick(0, 2)]);
            // and once a shape before it, which the kept pass covers.
            if (step.tail && time == 6) shapes[middle - 3].color = ZColor(colors[2]);
            // The same pixels each time, in place, so the list meets the
            // same picture.
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    target.At(x, y) = each.At(x, y) = background.At(x, y);
            ASSERT_EQ(target.GetPixels(), pixels);
            drawer.SetClipRect(step.clip);
            drawer.DrawSmallShapes(shapes.data(), (int32_t)shapes.size(), kBlendAlphaBlend);
            ZDrawerToZBitmap alone;
            alone.SetTarget(&each);
            alone.SetClipRect(step.clip);
            alone.ZDrawer::DrawSmallShapes(shapes.data(), (int32_t)shapes.size(), kBlendAlphaBlend);
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    ASSERT_EQ(target.At(x, y).value, each.At(x, y).value)
                        << step.what << " " << time << ", pixel " << x << ", " << y;
        }
}
