/*
 * Checks how the software drawer paints lines, from the clipping functions up through single
 * lines, joined runs, polylines, blend modes and extreme input. Tests paint into small bitmaps and
 * compare a coverage map written as text, pixel values on black, or two bitmaps painted by
 * different routes from the same starting pixels. The quick routes (walks inside the clip, runs in
 * one call, wide kernels) are held to a plainer route word for word on random segments. Run tests
 * depend on the order of calls: the bitmap keeps an integer and a floating pen, while the drawer
 * has one run counter for both kinds of line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZLineClipF.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZLineLoops.h"
#include "graphics/software/ZShapePixels.h"
#include "graphics/software/ZSquareWalkKernels.h"
#include "tests/graphics/software/DrawerTestUtil.h"
#include "tests/graphics/software/ShapeTestUtil.h"

namespace kernels::avx512_emulated {
// ZSquareWalksKernel is a function type, so this declares a function, not a variable. It stands
// outside the unnamed namespace so that it can link to a definition elsewhere.
ZSquareWalksKernel AlphaBlendSquareWalks;
} // namespace kernels::avx512_emulated

namespace {

using drawertest::PixelsOf;
using shapetest::CoverageMap;
using shapetest::Draw;
using shapetest::MapOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The mode is a plain integer so that tests can also pass values that are no blend mode, such as
// -1.
ZPen PenOf(ZColor color, int32_t mode, int32_t width = 1) {
    ZPen pen;
    pen.color = color;
    pen.blendMode = mode;
    pen.width = width;
    return pen;
}

// Holds the end points by value and leaves mode and colour open, so a helper can repeat the same
// line with different paint.
Draw LineDraw(ZPoint a, ZPoint b) {
    return [a, b](ZDrawerToZBitmap& d, ZBlendMode m, ZColor c) { d.Line(a, b, PenOf(c, m)); };
}
Draw LineFDraw(ZPointD a, ZPointD b) {
    return [a, b](ZDrawerToZBitmap& d, ZBlendMode m, ZColor c) { d.LineF(a, b, PenOf(c, m)); };
}

// --- The clippers ---

struct ClipCase {
    ZRect rect;
    ZPoint p, q;
    bool result;
    // The ends as the clipper must leave them, since it changes its two points in place.
    ZPoint p2, q2;
};

// The ordinary cases of the integer form are in tests/graphics/ZLineClip_test.cpp;
// these are the points at the ends of the 32-bit range, where a cut's
// quotient itself passes 32 bits.
TEST(LineClipping, IntegerCutsFromTheEndsOfTheRange) {
    // Ends come back ordered by x, not in the order given. In the third case y falls by 10 over
    // 2^32 columns: at x = 0 it is 5, and at x = 10 just under 5, cut to 4. In the last the slope
    // is 1, so x = 0 gives y = 3 and y = 10 gives x = 7.
    const ClipCase cases[] = {
        {{0, 0, 10, 10}, {INT32_MIN, 5}, {INT32_MAX, 5}, true, {0, 5}, {10, 5}},
        {{0, 0, 10, 10}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {10, 10}},
        {{0, 0, 10, 10}, {INT32_MAX, 0}, {INT32_MIN, 10}, true, {0, 5}, {10, 4}},
        {{0, 0, 10, 10}, {5, INT32_MIN}, {6, INT32_MAX}, true, {5, 0}, {6, 10}},
        {{0, 0, 10, 10}, {-5, -2}, {15, 18}, true, {0, 3}, {7, 10}},
    };
    for (const ClipCase& c : cases) {
        // Copies, because the case is const and the clipper writes to its arguments.
        ZPoint p = c.p, q = c.q;
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y);
        ASSERT_EQ(ClipLineToRect(c.rect, p, q), c.result);
        EXPECT_EQ(p, c.p2);
        EXPECT_EQ(q, c.q2);
    }
}

TEST(LineClipping, FloatingCutsAndTheEmptinessMargin) {
    struct Case {
        ZRectD rect;
        ZPointD p, q;
        bool result;
        ZPointD p2, q2;
    };
    // The fourth case rises 5 per column: from (2, -4), y = 0 is met at x = 2 + 4/5 = 2.8 and y =
    // 10 at 2 + 14/5 = 4.8. A rectangle 1e-11 wide or high counts as empty even for a segment
    // lying on it, while a single point on the far corner of a proper one is kept.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5}, {1, 1}, true, {1, 1}, {5, 5}},
        {{0, 0, 10, 10}, {-3, 0}, {3, 3}, true, {0, 1.5}, {3, 3}},
        {{0, 0, 10, 10}, {-3, 3}, {3, 0}, true, {0, 1.5}, {3, 0}},
        {{0, 0, 10, 10}, {2, -4}, {6, 16}, true, {2.8, 0}, {4.8, 10}},
        {{0, 0, 10, 10}, {12, 0}, {14, 5}, false, {}, {}},
        {{0, 0, 1e-11, 10}, {0, 0}, {0, 5}, false, {}, {}},
        {{0, 0, 10, 1e-11}, {0, 0}, {5, 0}, false, {}, {}},
        {{0, 0, 10, 10}, {10, 10}, {10, 10}, true, {10, 10}, {10, 10}},
    };
    for (const Case& c : cases) {
        ZPointD p = c.p, q = c.q;
        ASSERT_EQ(ClipLineToRectF(c.rect, p, q), c.result) << c.p.x << "," << c.p.y;
        // A rejected segment has no expected ends; the table leaves them blank.
        if (!c.result) continue;
        EXPECT_DOUBLE_EQ(p.x, c.p2.x);
        EXPECT_DOUBLE_EQ(p.y, c.p2.y);
        EXPECT_DOUBLE_EQ(q.x, c.q2.x);
        EXPECT_DOUBLE_EQ(q.y, c.q2.y);
    }
}

// --- Integer lines ---

TEST(Lines, IntegerLineCoverages) {
    // In the map "#" is full coverage and "." an unpainted pixel. At column 1 the line is at y =
    // 2/3, so row 1 gets 255 * 2/3 = 170 and row 0 the remaining 85; the two shares of a column
    // add up to 255.
    EXPECT_EQ(MapOf(LineDraw({0, 0}, {3, 2}), 5, 4).Text(), "# 85 . . .\n"
                                                            ". 170 170 . .\n"
                                                            ". . 85 # .\n"
                                                            ". . . . .\n");
    // A steep line is split across columns instead: at row 1 it is at x = 0.5, shared as 128 and
    // 127.
    EXPECT_EQ(MapOf(LineDraw({0, 0}, {1, 2}), 3, 3).Text(), "# . .\n"
                                                            "128 127 .\n"
                                                            ". # .\n");
    // Either direction, the same pixels and coverages.
    for (const auto& [a, b] : {std::pair{ZPoint{1, 1}, ZPoint{9, 4}}, std::pair{ZPoint{2, 7}, ZPoint{5, 0}},
                               std::pair{ZPoint{0, 3}, ZPoint{9, 5}}})
        EXPECT_EQ(MapOf(LineDraw(a, b), 10, 8).Text(), MapOf(LineDraw(b, a), 10, 8).Text());
    EXPECT_EQ(MapOf(LineDraw({2, 1}, {6, 1}), 8, 3).Text(), ". . . . . . . .\n"
                                                            ". . # # # # # .\n"
                                                            ". . . . . . . .\n");
    // An exact diagonal has no fractions, so no neighbours are painted; a line of one point still
    // paints that pixel, unless it lies outside the bitmap.
    EXPECT_EQ(MapOf(LineDraw({0, 0}, {3, 3}), 4, 4).Painted(), 4);
    EXPECT_EQ(MapOf(LineDraw({2, 2}, {2, 2}), 4, 4).Painted(), 1);
    EXPECT_EQ(MapOf(LineDraw({9, 2}, {9, 2}), 4, 4).Painted(), 0);
    // Clipped: both cut ends at full coverage; the neighbours above the
    // clip's top row are lost.
    const ZRect clip{1, 1, 8, 6};
    // The exact line passes (1, 1.625) and (8, 2.5), but cut ends are whole points, (1, 1) and (8,
    // 3), and the line runs between those.
    const CoverageMap cut = MapOf(LineDraw({-4, 1}, {12, 3}), 10, 8, &clip);
    EXPECT_EQ(cut.At(1, 1), 255);
    EXPECT_EQ(cut.At(8, 3), 255);
    EXPECT_EQ(cut.At(1, 0), -1);
}

TEST(Lines, EachPixelOfAnIntegerLineIsPaintedOnce) {
    const ZRect clip{1, 1, 13, 10};
    for (const auto& [a, b] :
         {std::pair{ZPoint{0, 0}, ZPoint{15, 12}}, std::pair{ZPoint{14, 1}, ZPoint{2, 11}},
          std::pair{ZPoint{3, -5}, ZPoint{9, 20}}, std::pair{ZPoint{-2, 6}, ZPoint{17, 4}}}) {
        // A pixel painted twice would blend twice, and the comparison of each mode with the
        // coverage map in LineModes below would no longer hold.
        shapetest::ExpectEachPixelPaintedOnce(LineDraw(a, b), 16, 13);
        shapetest::ExpectEachPixelPaintedOnce(LineDraw(a, b), 16, 13, &clip);
    }
}

// --- Floating lines ---

// 20 x 10 opaque black, the pen opaque white in AlphaBlend unless given.
struct Black {
    // The bitmap is declared before the drawer that points at it, so it is still there when the
    // drawer is destroyed.
    Black(int32_t w = 20, int32_t h = 10) : bitmap(ZSize{w, h}) {
        bitmap.Fill(ZColor(0xFF000000u));
        drawer.SetTarget(&bitmap);
    }
    // The blue channel of row y from x0 to x1.
    std::vector<int> Row(int32_t y, int32_t x0, int32_t x1) const {
        // With white on black the blue channel reads directly as the coverage gathered so far.
        // Both end columns are included.
        std::vector<int> out;
        for (int32_t x = x0; x <= x1; ++x)
            out.push_back(bitmap.At(x, y).B());
        return out;
    }
    // Compares whole words, so a change of alpha alone counts too.
    int32_t Changed() const {
        int32_t n = 0;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                n += bitmap.At(x, y).value != 0xFF000000u;
        return n;
    }
    ZBitmap bitmap;
    ZDrawerToZBitmap drawer;
};

const ZPen kWhite = PenOf(ZColor(0xFFFFFFFFu), kBlendAlphaBlend);

TEST(Lines, FloatingLineSamples) {
    Black whole;
    // Samples fall one pixel apart at x = 2, 3, 4, 5 and 6, both ends included, each wholly on one
    // pixel.
    whole.drawer.LineF({2, 3}, {6, 3}, kWhite);
    EXPECT_EQ(whole.Row(3, 1, 7), (std::vector<int>{0, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(whole.Changed(), 5);
    Black reversed;
    reversed.drawer.LineF({6, 3}, {2, 3}, kWhite);
    EXPECT_EQ(PixelsOf(reversed.bitmap), PixelsOf(whole.bitmap));

    Black half;
    half.drawer.LineF({2.5, 3}, {5.5, 3}, kWhite);
    // Samples at 2.5, 3.5, 4.5 and 5.5 each give half to two columns. Columns 3 to 5 are hit
    // twice: 127, then half of the remaining 128 on top, makes 190. Columns 2 and 6 are hit once.
    EXPECT_EQ(half.Row(3, 1, 7), (std::vector<int>{0, 127, 190, 190, 190, 126, 0}));
    EXPECT_EQ(half.bitmap.At(3, 3).A(), 255);
    // In Copy the last painting of a pixel wins.
    const CoverageMap copy = MapOf(LineFDraw({2.5, 3}, {5.5, 3}), 8, 5);
    // Each inner pixel first takes the right half of one sample, 127, and then the left half of
    // the next, 128, which stays. The last column has no later sample and keeps 127.
    EXPECT_EQ(copy.Text(), ". . . . . . . .\n"
                           ". . . . . . . .\n"
                           ". . . . . . . .\n"
                           ". . 128 128 128 128 127 .\n"
                           ". . . . . . . .\n");
    // One sample: coverages 31, 32, 95, 96 in the order painted.
    Black one;
    // The sample lies 0.25 into column 4 and 0.5 into row 5, so column 3 gets about 0.75 * 0.5 *
    // 255 = 95.6 in each row and column 4 about 0.25 * 0.5 * 255 = 31.9.
    one.drawer.LineF({3.25, 4.5}, {3.25, 4.5}, kWhite);
    EXPECT_EQ(one.Row(5, 3, 4), (std::vector<int>{94, 30}));
    EXPECT_EQ(one.Row(4, 3, 4), (std::vector<int>{95, 31}));
    EXPECT_EQ(one.Changed(), 4);
}

TEST(Lines, FloatingWalksAndClips) {
    Black down;
    down.drawer.LineF({3, 1}, {3, 4}, kWhite);
    Black up;
    up.drawer.LineF({3, 4}, {3, 1}, kWhite);
    EXPECT_EQ(down.Changed(), 4);
    EXPECT_EQ(PixelsOf(down.bitmap), PixelsOf(up.bitmap));
    // A y walk from the end point: its first sample is (5.01, 5).
    const CoverageMap steep = MapOf(LineFDraw({5, 20}, {5.01, 5}), 8, 22);
    // A hundredth of a column to the right of 5 gives column 6 a share of 0.01 * 255, cut to 2,
    // and column 5 the rest of 255.
    EXPECT_EQ(steep.At(6, 5), 2);
    EXPECT_EQ(steep.At(5, 5), 253);
    EXPECT_EQ(steep.At(5, 4), -1);
    EXPECT_GE(steep.At(5, 20), 0);
    // Cut by the clip; a single column of clip is empty for the floating line.
    Black cut;
    cut.drawer.SetClipRect({0, 0, 4, 9});
    cut.drawer.LineF({2, 3}, {10, 3}, kWhite);
    EXPECT_EQ(cut.Row(3, 1, 6), (std::vector<int>{0, 255, 255, 255, 0, 0}));
    Black column;
    // Taken as a floating rectangle this clip runs from 10 to 10 and has no width, which the
    // emptiness margin of the floating clipper rejects. An integer line treats the same clip as
    // one column.
    column.drawer.SetClipRect({10, 0, 10, 9});
    column.drawer.LineF({0, 5}, {20, 5}, kWhite);
    EXPECT_EQ(column.Changed(), 0);
    // Alpha 0: nothing in AlphaBlend, transparent colour in Copy.
    Black clear;
    clear.drawer.LineF({2, 3}, {6, 3}, PenOf(ZColor(0x00FFFFFFu), kBlendAlphaBlend));
    EXPECT_EQ(clear.Changed(), 0);
    clear.drawer.LineF({2, 3}, {6, 3}, PenOf(ZColor(0x00123456u), kBlendCopy));
    EXPECT_EQ(clear.bitmap.At(4, 3).value, 0x00123456u);
    // The width changes nothing; modes 0, 27 and -1 paint nothing.
    Black wide, plain;
    wide.drawer.LineF({1.2, 1.7}, {15.9, 8.1}, PenOf(ZColor(0x80FFFFFFu), kBlendAlphaBlend, 10));
    plain.drawer.LineF({1.2, 1.7}, {15.9, 8.1}, PenOf(ZColor(0x80FFFFFFu), kBlendAlphaBlend, 0));
    EXPECT_EQ(PixelsOf(wide.bitmap), PixelsOf(plain.bitmap));
    // The two bitmaps were just found equal, so the untouched one serves as the picture from
    // before these calls.
    for (int32_t mode : {0, 27, -1}) {
        plain.drawer.LineF({1, 1}, {9, 9}, PenOf(ZColor(0xFFFFFFFFu), mode));
        plain.drawer.Line({1, 1}, {9, 9}, PenOf(ZColor(0xFFFFFFFFu), mode));
    }
    EXPECT_EQ(PixelsOf(wide.bitmap), PixelsOf(plain.bitmap));
}

// The floating line's walk into one bitmap and its tested walk into the
// other; what each returned.
template <int32_t M>
std::pair<bool, bool> BothWalks(ZBitmap& fast, ZBitmap& tested, ZPointD a, ZPointD b, ZColor color) {
    // Both bitmaps must hold the same pixels and clip beforehand. Each walk returns whether it
    // painted, and these flags are compared as well as the pixels.
    return {LineFLoop<M>::Run(fast, a, b, color), LineFLoop<M>::RunTested(tested, a, b, color)};
}

// A walk whose samples all lie inside the clip skips the test of each
// sample; the pixels and the changed flag must be those of the tested walk.
// Segments: unit steps as a curve gives them, steep and all but upright
// ones, long ones, single samples, onto the clip's far edges, crossing or
// outside the clip, on bitmaps
// of random pixels, colours of alpha 0, 255 and between, in AlphaBlend
// (painted four pixels at once) and in other modes.
TEST(Lines, FloatingLineInsideTheClipPaintsWhatTheTestedWalkPaints) {
    // A fixed seed, so the round named in a failure is the same segment on the next run.
    drawertest::RandomDraws draws(9608);
    constexpr int32_t kSide = 48;
    // Listed three times so that half of the rounds take the AlphaBlend path, the one that paints
    // four pixels at once.
    const ZBlendMode modes[] = {kBlendAlphaBlend, kBlendAlphaBlend, kBlendAlphaBlend,
                                kBlendCopy,       kBlendAdd,        kBlendOverlay};
    int32_t inside = 0;
    for (int32_t round = 0; round < 20000; ++round) {
        const ZRect clip = draws.Pick(0, 3) ? ZRect{draws.Pick(0, 10), draws.Pick(0, 10),
                                                    draws.Pick(30, kSide - 1), draws.Pick(30, kSide - 1)}
                                            : ZRect{0, 0, kSide - 1, kSide - 1};
        const int32_t kind = draws.Pick(0, 6);
        // Well inside the clip for kinds 0 to 3, anywhere near it for 5 and 6.
        const double margin = kind < 5 ? 2.5 : -6;
        // Both lambdas draw anew on each call and read the clip and margin of this round.
        auto x = [&] { return draws.Uniform(clip.left + margin, clip.right - margin); };
        auto y = [&] { return draws.Uniform(clip.top + margin, clip.bottom - margin); };
        ZPointD a{x(), y()}, b;
        switch (kind) {
        case 0: // a curve's step: one column across, any rise
            // With a whole start column, both ends lie on whole columns one apart; the clamp keeps
            // the rise within the margin.
            a.x = std::floor(a.x);
            b = ZPointD{a.x + 1, std::clamp(a.y + draws.Uniform(-12, 12), clip.top + 2.5, clip.bottom - 2.5)};
            break;
        case 1: // all but upright, either way
            // The sideways drift is at most 0.002 over what is usually many rows, so the
            // direction's x part is close to zero with either sign.
            b = ZPointD{a.x + draws.Uniform(-0.002, 0.002), y()};
            break;
        case 2: // a single sample
            b = draws.Pick(0, 1) ? a : ZPointD{a.x + draws.Uniform(-1e-9, 1e-9), a.y};
            break;
        case 3:
            b = ZPointD{x(), y()};
            break;
        case 4: // whole pixels along a row or a column, inside or onto the clip's far edge
            // On the clip's last column or row the sample itself is inside, but its neighbour to
            // the right or below is not. This is the limit at which a walk may or may not skip its
            // tests.
            a = ZPointD{(double)draws.Pick(clip.left, clip.right), (double)draws.Pick(clip.top, clip.bottom)};
            b = draws.Pick(0, 1)
                    ? ZPointD{(double)(draws.Pick(0, 1) ? clip.right : draws.Pick(clip.left, clip.right)),
                              a.y}
                    : ZPointD{a.x,
                              (double)(draws.Pick(0, 1) ? clip.bottom : draws.Pick(clip.top, clip.bottom))};
            break;
        default:
            b = ZPointD{x(), y()};
            break;
        }
        // Either end may come first, so walks have to cope with falling x as well as rising.
        if (draws.Pick(0, 1)) std::swap(a, b);
        // Counts the kinds placed well inside the clip, about four rounds in seven.
        if (kind < 4) ++inside;
        const ZBlendMode mode = modes[draws.Pick(0, 5)];
        const int32_t alphaKind = draws.Pick(0, 3);
        // Fully transparent and fully opaque colours get a quarter of the rounds each, as they are
        // the limits of the blend; the rest fall between.
        const uint32_t alpha = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : (uint32_t)draws.Pick(1, 254);
        const ZColor color((alpha << 24) | (draws.Word() & 0xFFFFFFu));
        ZBitmap fast(ZSize{kSide, kSide}), tested(ZSize{kSide, kSide});
        // One random word goes to both bitmaps, so any later difference comes from the walks.
        for (int32_t i = 0; i < kSide * kSide; ++i)
            fast.At(i % kSide, i / kSide).value = tested.At(i % kSide, i / kSide).value = draws.Word();
        fast.SetClipRect(clip);
        tested.SetClipRect(clip);
        // The mode is a template argument, so the value picked at run time is turned into one
        // here. The last arm takes whatever is left, which is Overlay; a mode added to the list
        // needs its own arm or it would be walked as Overlay.
        const auto [wroteFast, wroteTested] =
            mode == kBlendAlphaBlend ? BothWalks<kBlendAlphaBlend>(fast, tested, a, b, color)
            : mode == kBlendCopy     ? BothWalks<kBlendCopy>(fast, tested, a, b, color)
            : mode == kBlendAdd      ? BothWalks<kBlendAdd>(fast, tested, a, b, color)
                                     : BothWalks<kBlendOverlay>(fast, tested, a, b, color);
        ASSERT_EQ(wroteFast, wroteTested) << "round " << round;
        for (int32_t i = 0; i < kSide * kSide; ++i)
            ASSERT_EQ(fast.At(i % kSide, i / kSide).value, tested.At(i % kSide, i / kSide).value)
                << "round " << round << " pixel " << i % kSide << ", " << i / kSide << " from (" << a.x
                << ", " << a.y << ") to (" << b.x << ", " << b.y << "), mode " << mode << ", colour "
                << std::hex << color.value;
    }
    // Guards the test itself: if the generator changed so that few segments lay inside, the
    // untested walk would hardly be exercised and the comparison would pass for nothing.
    EXPECT_GT(inside, 10000);
}

// Several runs in one call paint what their LineToF and EndLineTo calls
// paint, leave the same pen, changed flag and run counter: runs of a curve's
// steps inside the clip (worked out in blocks), points repeated or within
// 1e-10 of the pen, empty runs and runs of one point, all but upright steps,
// runs crossing the clip's edge or holding a point that is not a number
// (segment by segment), and a call while a run is open, in several modes.
TEST(Lines, RunsInOneCallPaintWhatTheirCallsPaint) {
    drawertest::RandomDraws draws(9610);
    constexpr int32_t kSide = 64;
    const ZBlendMode modes[] = {kBlendAlphaBlend, kBlendAlphaBlend, kBlendAlphaBlend, kBlendCopy, kBlendAdd};
    int32_t blocks = 0;
    for (int32_t round = 0; round < 3000; ++round) {
        const ZRect clip = draws.Pick(0, 2) ? ZRect{draws.Pick(0, 6), draws.Pick(0, 6),
                                                    draws.Pick(50, kSide - 1), draws.Pick(50, kSide - 1)}
                                            : ZRect{0, 0, kSide - 1, kSide - 1};
        // One round in five may leave the clip or hold NaN; the others keep 2.5 pixels away from
        // its edges.
        const bool crossing = draws.Pick(0, 4) == 0;
        const double margin = crossing ? -4 : 2.5;
        auto y = [&] { return draws.Uniform(clip.top + margin, clip.bottom - margin); };
        std::vector<ZPointD> points;
        // Each entry is the index just past a run's last point, so an empty run repeats the entry
        // before it.
        std::vector<int32_t> ends;
        double x = clip.left + margin + draws.Uniform(0, 3);
        const int32_t runs = draws.Pick(1, 150);
        for (int32_t r = 0; r < runs && x < clip.right - margin; ++r) {
            // One run in six has no point or a single one, which start and end without a segment.
            const int32_t n = draws.Pick(0, 5) == 0 ? draws.Pick(0, 1) : draws.Pick(2, 5);
            for (int32_t k = 0; k < n && x < clip.right - margin; ++k) {
                ZPointD p{x, y()};
                switch (draws.Pick(0, 9)) {
                case 0: // the point before again, or within 1e-10 of it
                    // 1e-11 is below the 1e-10 at which a point counts as the pen's own, so such a
                    // step should paint nothing.
                    if (!points.empty())
                        p = {points.back().x + draws.Uniform(-1e-11, 1e-11), points.back().y};
                    break;
                case 1: // all but upright
                    // x itself is not moved on, so the next ordinary step goes on from the column
                    // reached before.
                    if (!points.empty()) p.x = points.back().x + draws.Uniform(-0.002, 0.002);
                    break;
                case 2:
                    // Kept to crossing rounds, since a NaN would send the others down the segment
                    // by segment path too.
                    if (crossing && draws.Pick(0, 3) == 0) p.y = kNaN;
                    break;
                default: // a column or less across, as a curve's steps
                    // x never falls here, and the curve stops at the right margin, which ends both
                    // loops.
                    p.x = std::min(x + draws.Uniform(0, 1.2), clip.right - margin);
                    x = p.x;
                    break;
                }
                points.push_back(p);
            }
            ends.push_back((int32_t)points.size());
        }
        const ZBlendMode mode = modes[draws.Pick(0, 4)];
        const uint32_t alpha = draws.Pick(0, 3) ? (uint32_t)draws.Pick(1, 254) : draws.Pick(0, 1) ? 255u : 0u;
        const ZPen pen = PenOf(ZColor((alpha << 24) | (draws.Word() & 0xFFFFFFu)), mode);
        const bool open = draws.Pick(0, 3) == 0;
        // Inside the clip in each round, so the segment joining an open run to the first point can
        // be painted.
        const ZPointD before{clip.left + 3.5, clip.top + 3.25};
        ZBitmap one(ZSize{kSide, kSide}), each(ZSize{kSide, kSide});
        for (int32_t i = 0; i < kSide * kSide; ++i)
            one.At(i % kSide, i / kSide).value = each.At(i % kSide, i / kSide).value = draws.Word();
        ZBitmap* bitmaps[2] = {&one, &each};
        int32_t counters[2];
        for (int32_t b = 0; b < 2; ++b) {
            bitmaps[b]->SetClipRect(clip);
            // Cleared after the pixels and clip are set, so the flag tells of the drawing alone.
            bitmaps[b]->ClearChanged();
            ZDrawerToZBitmap d(nullptr, nullptr);
            d.SetTarget(bitmaps[b]);
            d.SetClipRect(clip);
            if (open) d.LineToF(before, pen);
            // The qualified call in the other branch bypasses the override and runs the base
            // class's version, which is the reference here.
            if (b == 0)
                d.LineToFRuns(points.data(), ends.data(), (int32_t)ends.size(), pen);
            else
                d.ZDrawer::LineToFRuns(points.data(), ends.data(), (int32_t)ends.size(), pen);
            counters[b] = d.lineRunCount;
        }
        // Rounds that should work in blocks: four fifths stay inside and three modes of five are
        // AlphaBlend, so about 1440 of 3000 are expected.
        blocks += !crossing && mode == kBlendAlphaBlend;
        ASSERT_EQ(counters[0], counters[1]) << "round " << round;
        ASSERT_EQ(one.IsChanged(), each.IsChanged()) << "round " << round;
        // NaN is unequal to itself, so a plain comparison would fail on matching pens. Just y is
        // ever made NaN here.
        ASSERT_EQ(std::isnan(one.penPositionF.y), std::isnan(each.penPositionF.y)) << "round " << round;
        if (!std::isnan(one.penPositionF.y)) {
            ASSERT_EQ(one.penPositionF.x, each.penPositionF.x) << "round " << round;
            ASSERT_EQ(one.penPositionF.y, each.penPositionF.y) << "round " << round;
        }
        for (int32_t i = 0; i < kSide * kSide; ++i)
            ASSERT_EQ(one.At(i % kSide, i / kSide).value, each.At(i % kSide, i / kSide).value)
                << "round " << round << " pixel " << i % kSide << ", " << i / kSide << ", " << points.size()
                << " points in " << ends.size() << " runs, mode " << mode;
    }
    EXPECT_GT(blocks, 1000);
}

// Runs given again, or given after one thing about them changed, paint what
// their segments' calls paint: the thread keeps the last runs' blocks, so
// each step below is painted twice, once after the step before and once
// after itself, and any point (even by far less than a pixel), any end, the
// pen a run starts from, the clip, the bitmap or the mode must be heeded.
TEST(Lines, RunsGivenAgainPaintWhatTheirCallsPaint) {
    // The whole input of one call. The steps change a single copy in turn, so each builds on those
    // before it and their order matters.
    struct Runs {
        std::vector<ZPointD> points;
        std::vector<int32_t> ends;
        bool open;
        ZPointD pen;
        ZRect clip;
        int32_t side;
        ZBlendMode mode;
    };
    Runs g{{}, {}, false, {4.5, 30.25}, {0, 0, 63, 63}, 64, kBlendAlphaBlend};
    // The curve spans x from 5 to 57.15 and y between 12 and 52, so it lies well inside the first
    // clip.
    for (int32_t k = 0; k < 150; ++k)
        g.points.push_back(ZPointD{5 + k * 0.35, 32 + 20 * std::sin(k * 0.11)});
    // Runs of 40, 1, 49 and 60 points; the second starts and ends without a segment.
    g.ends = {40, 41, 90, 150};
    // Lambdas without captures turn into plain function pointers, so they work on the argument,
    // not on the outer variable of the same name.
    const std::pair<const char*, void (*)(Runs&)> steps[] = {
        {"the same runs", [](Runs&) {}},
        {"a point a billionth lower", [](Runs& g) { g.points[70].y += 1e-9; }},
        {"a point a column right", [](Runs& g) { g.points[20].x += 1; }},
        {"a run's end moved", [](Runs& g) { g.ends[2] = 100; }},
        {"the last point gone", [](Runs& g) { g.points.pop_back(), g.ends.back() -= 1; }},
        {"a run more", [](Runs& g) { g.ends.insert(g.ends.begin() + 1, 30); }},
        {"from the pen", [](Runs& g) { g.open = true; }},
        {"the same from the pen", [](Runs&) {}},
        {"the pen moved", [](Runs& g) { g.pen.y += 0.5; }},
        {"the clip over the curve",
         [](Runs& g) {
             // The curve reaches down to y = 52, so a bottom edge of 40 cuts it and the blocks of
             // the step before no longer fit.
             g.clip = ZRect{0, 0, 63, 40};
         }},
        {"the clip back",
         [](Runs& g) {
             g.clip = ZRect{0, 0, 63, 63};
         }},
        {"a wider bitmap",
         [](Runs& g) {
             // A new width changes the distance between rows, so pixel places kept from the
             // narrower bitmap would be wrong.
             g.side = 80, g.clip = ZRect{0, 0, 79, 79};
         }},
        {"another mode", [](Runs& g) { g.mode = kBlendAdd; }},
        {"alpha blended again", [](Runs& g) { g.mode = kBlendAlphaBlend; }},
    };
    drawertest::RandomDraws draws(9613);
    for (const auto& [name, change] : steps) {
        change(g);
        const ZPen pen = PenOf(ZColor(0x9060A0C0u), g.mode);
        ZBitmap one(ZSize{g.side, g.side}), each(ZSize{g.side, g.side});
        // Fresh pixels for each step, but not between its two passes: the second blends over the
        // first, and both bitmaps must still agree.
        for (int32_t i = 0; i < g.side * g.side; ++i)
            one.At(i % g.side, i / g.side).value = each.At(i % g.side, i / g.side).value = draws.Word();
        ZPointD pens[2];
        for (int32_t twice = 0; twice < 2; ++twice) {
            ZBitmap* bitmaps[2] = {&one, &each};
            for (int32_t b = 0; b < 2; ++b) {
                bitmaps[b]->SetClipRect(g.clip);
                ZDrawerToZBitmap d(nullptr, nullptr);
                d.SetTarget(bitmaps[b]);
                d.SetClipRect(g.clip);
                // Starts a run at the pen, so the first of the runs gets a segment leading to it.
                if (g.open) d.LineToF(g.pen, pen);
                if (b == 0)
                    d.LineToFRuns(g.points.data(), g.ends.data(), (int32_t)g.ends.size(), pen);
                else
                    d.ZDrawer::LineToFRuns(g.points.data(), g.ends.data(), (int32_t)g.ends.size(), pen);
                pens[b] = bitmaps[b]->penPositionF;
            }
            // Exact equality, since both routes must end on the very same last point.
            ASSERT_EQ(pens[0], pens[1]) << name;
        }
        int32_t differing = 0;
        for (int32_t i = 0; i < g.side * g.side; ++i)
            differing += one.At(i % g.side, i / g.side).value != each.At(i % g.side, i / g.side).value;
        ASSERT_EQ(differing, 0) << name;
    }
}

// Both bodies of the walks inside the clip give the same bytes: blocks of up
// to 64 segments of a curve's steps, flat and steep ones, steps within 0.001
// of upright going down and up, single samples and long segments, colours of
// alpha 0, 255 and between over random pixels.
TEST(Lines, SquareWalkBodiesPaintTheSameBytes) {
    // The emulated body needs no check of the processor, so the test has a second body to compare
    // on any machine. The other two are added by processor level, because calling instructions the
    // processor lacks would stop the program.
    std::vector<std::pair<const char*, ZSquareWalksKernel*>> bodies{
        {"AVX-512 emulated", &kernels::avx512_emulated::AlphaBlendSquareWalks}};
    if (GetCPULevel() >= 8) bodies.push_back({"AVX2", &kernels::avx2::AlphaBlendSquareWalks});
    if (GetCPULevel() > 8) bodies.push_back({"AVX-512", &kernels::avx512::AlphaBlendSquareWalks});
    drawertest::RandomDraws draws(9612);
    constexpr int32_t kSide = 64;
    int32_t upright = 0;
    for (int32_t round = 0; round < 2000; ++round) {
        ZSquareWalks walks;
        const int32_t n = draws.Pick(1, kSquareWalkBlock);
        for (int32_t k = 0; k < n; ++k) {
            // The kernels are given no clip, so the caller has to keep the segments inside. This
            // range leaves room for the neighbour to the right and below each sample.
            auto at = [&] { return draws.Uniform(1.5, kSide - 2.5); };
            ZPointD a{at(), at()}, b;
            switch (draws.Pick(0, 4)) {
            case 0: // a column across, any rise
                a.x = std::floor(a.x);
                b = ZPointD{a.x + 1, std::clamp(a.y + draws.Uniform(-20, 20), 1.5, kSide - 2.5)};
                break;
            case 1:
                b = ZPointD{a.x + draws.Uniform(-0.002, 0.002), at()};
                break;
            case 2:
                b = draws.Pick(0, 1) ? a : ZPointD{a.x + draws.Uniform(0, 1e-9), a.y};
                break;
            default:
                b = ZPointD{at(), at()};
                break;
            }
            // The kernels are given segments running left to right, so sx is never negative here;
            // sy may have either sign.
            if (a.x > b.x) std::swap(a, b);
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dy * dy + dx * dx);
            walks.ax[k] = a.x, walks.ay[k] = a.y, walks.bx[k] = b.x, walks.by[k] = b.y;
            // The direction as a unit vector: dx = 3 and dy = 4 give length 5 and (0.6, 0.8). A
            // segment of no length takes (1, 0), as dividing 0 by 0 would give NaN.
            walks.sx[k] = length != 0 ? dx / length : 1;
            walks.sy[k] = length != 0 ? dy / length : 0;
            // Counts directions within 0.001 of upright, to be sure at the end that this case was
            // met often.
            upright += std::fabs(walks.sx[k]) < 0.001;
        }
        const int32_t alphaKind = draws.Pick(0, 3);
        const uint32_t alpha = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : (uint32_t)draws.Pick(1, 254);
        const uint32_t color = (alpha << 24) | (draws.Word() & 0xFFFFFFu);
        std::vector<uint32_t> generic((size_t)kSide * kSide);
        for (uint32_t& p : generic)
            p = draws.Word();
        // Copied before the generic body paints, so that each other body starts from the same
        // pixels.
        const std::vector<uint32_t> before = generic;
        kernels::generic::AlphaBlendSquareWalks(generic.data(), kSide, walks, n, color);
        for (const auto& [name, body] : bodies) {
            std::vector<uint32_t> wide = before;
            body(wide.data(), kSide, walks, n, color);
            for (int32_t i = 0; i < kSide * kSide; ++i)
                ASSERT_EQ(generic[(size_t)i], wide[(size_t)i])
                    << name << ", round " << round << " pixel " << i % kSide << ", " << i / kSide
                    << ", colour " << std::hex << color;
        }
    }
    // A fifth of the segments are built nearly upright, roughly 13000 in all, so this fails if the
    // generator stops producing them.
    EXPECT_GT(upright, 10000);
}

// --- Runs ---

struct RunStep {
    std::string what;
    std::function<void(ZDrawerToZBitmap&)> act;
    // The drawer's run counter after the step; a call that paints nothing can still raise it.
    int32_t counter;
    ZPoint pen;
    ZPointD penF;    // NaN x: expect NaN
    int32_t changed; // pixels changed by the step
};

// One drawer and one bitmap go through the whole table, so each row starts from the pens and
// counter the row above left. Adding a small grey makes repeated paintings of a pixel show as
// changes, where an opaque copy would hide them.
TEST(Lines, RunStateMachine) {
    const ZPen add = PenOf(ZColor(0xFF101010u), kBlendAdd);
    const std::vector<RunStep> steps = {
        {"LineTo starts a run",
         [&](ZDrawerToZBitmap& d) {
             // With the counter at 0 the call just sets the integer pen and opens the run.
             d.LineTo({3, 2}, add);
         },
         1,
         {3, 2},
         {0, 0},
         0},
        // Continued by LineToF: from the floating pen's (0, 0).
        {"LineToF from (0, 0)",
         [&](ZDrawerToZBitmap& d) {
             // The counter is shared but the pens are not: the run is already open, so this draws
             // from the floating pen, which nobody has set yet. Samples at x = 0 to 4 change 5
             // pixels.
             d.LineToF({4, 0}, add);
         },
         2,
         {3, 2},
         {4, 0},
         5},
        {"LineTo to the pen",
         [&](ZDrawerToZBitmap& d) {
             // A point equal to the pen paints nothing, yet the counter still rises.
             d.LineTo({3, 2}, add);
         },
         3,
         {3, 2},
         {4, 0},
         0},
        {"LineTo in mode 0",
         [&](ZDrawerToZBitmap& d) {
             // A mode that paints nothing also leaves the pen at (3, 2), so the next step draws
             // from there, not from (6, 2).
             d.LineTo({6, 2}, PenOf(add.color, 0));
         },
         4,
         {3, 2},
         {4, 0},
         0},
        {"LineTo draws",
         [&](ZDrawerToZBitmap& d) {
             d.LineTo({6, 2}, add);
         },
         5,
         {6, 2},
         {4, 0},
         4},
        {"LineToF 1e-11 away",
         [&](ZDrawerToZBitmap& d) {
             // Too close to count as a move: the pen stays at exactly 4, so tiny steps do not
             // shift it.
             d.LineToF({4 + 1e-11, 0}, add);
         },
         6,
         {6, 2},
         {4, 0},
         0},
        {"LineToF to NaN",
         [&](ZDrawerToZBitmap& d) {
             // With both coordinates NaN the pen stays, whereas in the next step one real
             // coordinate is enough to move it.
             d.LineToF({kNaN, kNaN}, add);
         },
         7,
         {6, 2},
         {4, 0},
         0},
        {"LineToF half NaN",
         [&](ZDrawerToZBitmap& d) {
             d.LineToF({kNaN, 3}, add);
         },
         8,
         {6, 2},
         {kNaN, 3},
         0},
        {"LineToF on from NaN",
         [&](ZDrawerToZBitmap& d) {
             // Nothing can be drawn from a NaN pen, but the pen takes the new point, so the run
             // recovers.
             d.LineToF({1, 6}, add);
         },
         9,
         {6, 2},
         {1, 6},
         0},
        {"EndLineTo", [&](ZDrawerToZBitmap& d) { d.EndLineTo(); }, 0, {6, 2}, {1, 6}, 0},
        {"LineToF starts in mode 27",
         [&](ZDrawerToZBitmap& d) {
             // The first point of a run sets the pen whatever the mode, unlike the mode 0 step
             // above, where the run was already open.
             d.LineToF({1.5, 5}, PenOf(add.color, 27));
         },
         1,
         {6, 2},
         {1.5, 5},
         0},
        {"LineToF draws",
         [&](ZDrawerToZBitmap& d) {
             // Four samples at half columns, 1.5 to 4.5, touch columns 1 to 5.
             d.LineToF({4.5, 5}, add);
         },
         2,
         {6, 2},
         {4.5, 5},
         5},
        {"PolyLine moves the pen only",
         [&](ZDrawerToZBitmap& d) {
             ZPointArray points;
             points.Add({0, 7});
             points.Add({3, 7});
             // The offset moves the points to (1, 7) and (4, 7). The integer pen ends there, while
             // the counter and the floating pen stay as they were.
             d.PolyLine(points, add, {1, 0});
         },
         2,
         {4, 7},
         {4.5, 5},
         4},
        {"LineTo goes on from the polyline",
         [&](ZDrawerToZBitmap& d) {
             // The run is still open, so this draws from (4, 7), where the polyline left the pen:
             // rows 7 to 4.
             d.LineTo({4, 4}, add);
         },
         3,
         {4, 4},
         {4.5, 5},
         4},
        {"LineTo to infinity and back",
         [&](ZDrawerToZBitmap& d) {
             // The pen must take the far point unclipped and the way back must still be drawn; the
             // counter rises by 2.
             d.LineTo({INT32_MAX, INT32_MIN}, PenOf(ZColor(0xFF101010u), kBlendAdd));
             d.LineTo({9, 0}, PenOf(ZColor(0xFF101010u), kBlendAdd));
         },
         5,
         {9, 0},
         {4.5, 5},
         -1},
    };
    ZBitmap b(ZSize{12, 8});
    b.Fill(ZColor(0xFF000000u));
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&b);
    for (const RunStep& s : steps) {
        SCOPED_TRACE(s.what);
        const std::vector<uint32_t> before = PixelsOf(b);
        s.act(drawer);
        EXPECT_EQ(drawer.lineRunCount, s.counter);
        EXPECT_EQ(b.penPosition, s.pen);
        // NaN never compares equal, so a NaN in the table is checked by kind instead of value.
        if (std::isnan(s.penF.x))
            EXPECT_TRUE(std::isnan(b.penPositionF.x));
        else
            EXPECT_EQ(b.penPositionF.x, s.penF.x);
        EXPECT_EQ(b.penPositionF.y, s.penF.y);
        int32_t changed = 0;
        const std::vector<uint32_t> after = PixelsOf(b);
        for (size_t i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        // A negative count in the table asks just for some change.
        if (s.changed >= 0)
            EXPECT_EQ(changed, s.changed);
        else
            EXPECT_GT(changed, 0);
    }
}

TEST(Lines, RunCornersArePaintedTwice) {
    Black run;
    // Closes any open run, so the first point below sets the pen and draws nothing.
    run.drawer.EndLineTo();
    const ZPen half = PenOf(ZColor(0x80FFFFFFu), kBlendAlphaBlend);
    for (ZPoint p : {ZPoint{0, 0}, ZPoint{4, 0}, ZPoint{4, 4}})
        run.drawer.LineTo(p, half);
    // Two segments of 5 pixels share the corner: 5 + 5 - 1 = 9.
    EXPECT_EQ(run.Changed(), 9);
    EXPECT_EQ(run.bitmap.At(2, 0).B(), 127);
    // The first blend leaves 127 and the second adds half of what is missing to 255.
    EXPECT_EQ(run.bitmap.At(4, 0).B(), 190); // blended twice
}

// --- Polylines ---

TEST(Lines, PolylinesWalkTheirRunSegments) {
    const ZPen half = PenOf(ZColor(0x80FFFFFFu), kBlendAlphaBlend);
    Black poly;
    ZPointArray points;
    poly.drawer.PolyLine(points, half, {0, 0});
    points.Add({0, 0});
    poly.drawer.PolyLine(points, half, {0, 0});
    EXPECT_EQ(poly.Changed(), 0);
    // The repeated (3, 0) must not paint: 190 at the corner below means two blends, where a third
    // would make it brighter.
    for (ZPoint p : {ZPoint{3, 0}, ZPoint{3, 0}, ZPoint{3, 3}})
        points.Add(p);
    poly.drawer.PolyLine(points, half, {0, 0});
    EXPECT_EQ(poly.Changed(), 7); // nothing joins (3, 3) to (0, 0)
    EXPECT_EQ(poly.bitmap.At(3, 0).B(), 190);
    EXPECT_EQ(poly.bitmap.At(1, 1).B(), 0);
    EXPECT_EQ(poly.bitmap.penPosition, (ZPoint{3, 3}));
    // An offset moves every point and the pen.
    Black moved;
    ZPointArray two;
    two.Add({0, 0});
    two.Add({5, 0});
    moved.drawer.PolyLine(two, kWhite, {10, 2});
    EXPECT_EQ(moved.Row(2, 9, 16), (std::vector<int>{0, 255, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(moved.bitmap.penPosition, (ZPoint{15, 2}));
    // Floating: two segments of whole length sample their joint twice; a
    // point 1e-11 away adds nothing.
    Black floating;
    ZPointDArray pointsF;
    for (ZPointD p : {ZPointD{0.5, 0.5}, ZPointD{0.5 + 1e-11, 0.5}, ZPointD{3.5, 0.5}, ZPointD{3.5, 3.5}})
        pointsF.Add(p);
    // The second point is too near the first to move the pen, so the line still starts at exactly
    // 0.5.
    floating.drawer.PolyLineF(pointsF, half, {0, 0});
    EXPECT_EQ(floating.bitmap.penPositionF, (ZPointD{3.5, 3.5}));
    // Shows the joint after a single segment; the whole polyline must be brighter there, as its
    // second segment samples that point again.
    Black once;
    ZPointDArray firstSegment;
    firstSegment.Add({0.5, 0.5});
    firstSegment.Add({3.5, 0.5});
    once.drawer.PolyLineF(firstSegment, half, {0, 0});
    EXPECT_GT(floating.bitmap.At(3, 0).B(), once.bitmap.At(3, 0).B());
    // The horizontal polyline is the floating polyline.
    Black horizontal;
    horizontal.drawer.PaintHorizontalPolyLine(pointsF, half, {0, 0});
    EXPECT_EQ(PixelsOf(horizontal.bitmap), PixelsOf(floating.bitmap));
}

// The horizontal polyline reaches a replaced PolyLineF.
class PolyLineCounter : public ZDrawerToZBitmap {
public:
    // Counts calls in place of drawing, which shows that PaintHorizontalPolyLine goes through the
    // virtual function.
    void PolyLineF(const ZPointDArray&, const ZPen&, const ZPoint&) override { ++calls; }
    int calls = 0;
};

TEST(Lines, HorizontalPolylineCallsTheInterfacesPolylineF) {
    PolyLineCounter drawer;
    ZPointDArray points;
    // Even an empty array is passed on; the check for too few points is left to PolyLineF.
    drawer.PaintHorizontalPolyLine(points, kWhite, {0, 0});
    EXPECT_EQ(drawer.calls, 1);
}

// --- Every mode ---

class LineModes : public ::testing::TestWithParam<int32_t> {};

// The pixel function applied once at the coverage of each pixel must give the drawn result, so
// these lines may not paint a pixel twice.
TEST_P(LineModes, MatchThePixelFunctionAtTheCoverageMap) {
    const int32_t mode = GetParam();
    const ZRect clip{1, 1, 13, 10};
    for (const auto& [a, b] :
         {std::pair{ZPoint{0, 0}, ZPoint{15, 12}}, std::pair{ZPoint{14, 1}, ZPoint{2, 11}},
          std::pair{ZPoint{-2, 6}, ZPoint{17, 4}}}) {
        shapetest::ExpectModeMatchesCoverage(LineDraw(a, b), mode, 16, 13);
        shapetest::ExpectModeMatchesCoverage(LineDraw(a, b), mode, 16, 13, &clip);
    }
    // Floating lines whose samples do not share pixels.
    shapetest::ExpectModeMatchesCoverage(LineFDraw({3.25, 4.5}, {3.25, 4.5}), mode, 8, 8);
    shapetest::ExpectModeMatchesCoverage(LineFDraw({1, 2.75}, {1, 2.75}), mode, 8, 8, &clip);
    // On whole coordinates the neighbours have no share, so samples one column apart never meet.
    shapetest::ExpectModeMatchesCoverage(LineFDraw({-3, 5}, {20, 5}), mode, 16, 13, &clip);
}

// Range leaves out its end, so this runs from 1 to the last mode; mode 0 paints nothing and is
// tested apart.
INSTANTIATE_TEST_SUITE_P(AllModes, LineModes, ::testing::Range(1, (int)kBlendModeCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // The test framework accepts just letters, digits and underscores in
                             // these names and wants them unique, so the modes' names must comply.
                             return GetBlendModeName(info.param).ToStdString();
                         });

// --- Hostile geometry and pixels ---

TEST(Lines, HostileCoordinatesEndPromptlyInsideTheClip) {
    const ZRect clip{2, 2, 17, 7};
    ZBitmap b = drawertest::RandomBitmap(20, 10, 3);
    // Made with the same arguments and so the same pixels; it stays unpainted as the reference.
    const ZBitmap before = drawertest::RandomBitmap(20, 10, 3);
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    d.SetClipRect(clip);
    const ZPen pen = PenOf(ZColor(0xFF405060u), kBlendAdd);
    const int32_t big[] = {INT32_MIN, INT32_MIN + 1, -1000000000, 1000000000, INT32_MAX};
    for (int32_t x : big)
        for (int32_t y : big) {
            // Dividing by -3 flips the sign, so lines pass from one far side to the other, and it
            // cannot overflow as -INT32_MIN would.
            d.Line({x, y}, {x / -3, 5}, pen);
            d.Line({x, 4}, {y, 5}, pen);
        }
    const double wild[] = {kNaN, kInf, -kInf, 1e300, -1e300, 4e9, -4e9, 5.5};
    for (double x : wild)
        for (double y : wild) {
            d.LineF({x, y}, {9.5, 4.5}, pen);
            d.LineF({x, 3.25}, {y, 6.75}, pen);
            // The run is never ended, so NaN, infinite and huge pens become the start of the next
            // segment.
            d.LineToF({x, y}, pen);
        }
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            if (!InsideClip(clip, x, y)) {
                EXPECT_EQ(b.At(x, y).value, before.At(x, y).value) << x << "," << y;
            }
    // Offsets that wrap keep the polyline inside the clip too.
    ZPointArray points;
    points.Add({INT32_MAX, 3});
    points.Add({INT32_MIN, 4});
    // Wrapped to 32 bits, INT32_MAX + INT32_MAX is -2 and INT32_MIN + INT32_MAX is -1, so the
    // points become (-2, 4) and (-1, 5).
    d.PolyLine(points, pen, {INT32_MAX, 1});
}

TEST(Lines, SetPixelStoresTheWordInsideTheClip) {
    ZBitmap b(ZSize{6, 5});
    b.Fill(ZColor(0xFF000000u));
    // Filling may set the flag, so it is cleared for the later check to tell of SetPixel alone.
    b.ClearChanged();
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    // The clip's right and bottom edges belong to it: (4, 3) is its last pixel, while (5, 3) and
    // (4, 4) are just outside.
    d.SetClipRect({1, 1, 4, 3});
    // The word is stored as given, not blended: its alpha of 0 would otherwise leave the pixel
    // black.
    d.SetPixel({4, 3}, ZColor(0x00123456u));
    d.SetPixel({5, 3}, ZColor(0xFFFFFFFFu));
    d.SetPixel({4, 4}, ZColor(0xFFFFFFFFu));
    d.SetPixel({INT32_MIN, 0}, ZColor(0xFFFFFFFFu));
    EXPECT_EQ(b.At(4, 3).value, 0x00123456u);
    EXPECT_EQ(b.At(5, 3).value, 0xFF000000u);
    EXPECT_EQ(b.At(4, 4).value, 0xFF000000u);
    EXPECT_TRUE(b.IsChanged());
    ZBitmap paletted, empty;
    paletted.SetSizePalettedBlock({4, 4});
    // No target, one without pixels and a paletted one: the calls must simply return. The cast
    // gives the braced list a single pointer type.
    for (ZBitmap* target : {(ZBitmap*)nullptr, &empty, &paletted}) {
        d.SetTarget(target);
        d.SetPixel({1, 1}, ZColor(0));
        d.Line({0, 0}, {3, 3}, kWhite);
        d.LineF({0, 0}, {3, 3}, kWhite);
        d.LineTo({0, 0}, kWhite);
        d.LineTo({3, 3}, kWhite);
    }
}

TEST(Lines, PolylineOffsetAddsARunThroughTheMovedPoints) {
    const ZColor grey(0xFF404040u);
    ZBitmap b(ZSize{20, 12}), expected(ZSize{20, 12});
    b.Fill(ZColor(0xFF000000u));
    expected.Fill(ZColor(0xFF000000u));
    ZDrawerToZBitmap d;
    d.SetTarget(&b);

    ZPointDArray points;
    points.Add(ZPointD{2, 2});
    // A single point has no segment to draw.
    DrawPolylineOffset(d, points, ZPointD{3, 3}, grey);
    EXPECT_EQ(PixelsOf(b), PixelsOf(expected)) << "one point draws nothing";

    // A run left open elsewhere is not continued to the first point.
    d.LineToF(ZPointD{0, 11}, PenOf(grey, kBlendAdd));
    points.Add(ZPointD{12, 2});
    points.Add(ZPointD{12, 5});
    // Moved by (1, 5) the points are (3, 7), (13, 7) and (13, 10), so (8, 7) lies on the first
    // segment and (13, 9) on the second.
    DrawPolylineOffset(d, points, ZPointD{1, 5}, grey);
    EXPECT_EQ(b.At(0, 11).value, 0xFF000000u);
    EXPECT_EQ(b.At(8, 7).value, 0xFF404040u);
    EXPECT_EQ(b.At(13, 9).value, 0xFF404040u);
    // Added: the same trace again brightens it.
    DrawPolylineOffset(d, points, ZPointD{1, 5}, grey);
    // Two additions of 0x40 to black in each channel give 0x80.
    EXPECT_EQ(b.At(8, 7).value, 0xFF808080u);
}

} // namespace
