// The drawer's small AlphaBlend shapes taken from their tables (discs, rings,
// narrow rectangles) give the bytes of the loops they stand for: the same
// shape drawn through the drawer and through the loop itself, over a
// background of every byte value, at every radius the tables keep and past
// them, with colours of low, middle and full alpha, inside the clip and
// across each of its edges.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZRectangleLoops.h"
#include "graphics/software/ZShapeStamps.h"

namespace {

constexpr int32_t kSide = 96;
const ZRect kClip{10, 12, 85, 80};
const uint32_t kColors[] = {0x01FFFFFFu, 0x80123456u, 0xC8FF8040u, 0xFE00FF7Fu, 0xFFABCDEFu, 0x00FFFFFFu};

ZBitmap Background() {
    ZBitmap b(ZSize{kSide, kSide});
    uint32_t state = 12345;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            state = state * 1103515245u + 12345u;
            b.At(x, y) = ZColor(state ^ (state >> 13));
        }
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
        for (int32_t w = 1; w <= 10 && c >> 24 != 255; ++w)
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
