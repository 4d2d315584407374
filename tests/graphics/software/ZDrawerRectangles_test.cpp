/*
 * Pins down, pixel by pixel, how ZDrawerToZBitmap draws plain, rounded, filled and gradient
 * rectangles, both in its software loops and through GDI. Small factories bring the drawing calls
 * to one Shape signature, At fixes the rectangle, and the shapetest helpers run the resulting Draw
 * to get a coverage map or to check paint counts and blend modes. In a coverage map -1 is a pixel
 * left unpainted, while 0 is one painted at zero coverage. Other tests draw by two routes into
 * equal bitmaps and compare the bytes. The GDI tests install a system bitmap service, which is
 * shared state, before making their bitmaps and take it away again afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "graphics/software/ZRectangleLoops.h"
#include "platform/gdi/Gdi.h"
#include "tests/graphics/software/DrawerTestUtil.h"
#include "tests/graphics/software/ShapeTestUtil.h"

namespace {

using drawertest::PixelsOf;
using drawertest::RandomBitmap;
using shapetest::CoverageMap;
using shapetest::Draw;
using shapetest::MapOf;

// The five operations on a rectangle (the rounded ones with a radius).
using Shape = std::function<void(ZDrawerToZBitmap&, ZRect, ZBlendMode, ZColor)>;

// Shape passes the mode before the colour and the drawer's methods take them the other way round,
// so the lambdas here swap the two.
Shape Outline() {
    return [](ZDrawerToZBitmap& d, ZRect r, ZBlendMode m, ZColor c) { d.Rectangle(r, c, m); };
}
Shape Fill() {
    return [](ZDrawerToZBitmap& d, ZRect r, ZBlendMode m, ZColor c) { d.FillRectangle(r, c, m); };
}
// The second colour is the first with its red and blue bytes inverted, e.g. 0xA0806040 gives
// 0xA07F60BF. Alpha and green stay equal at both ends, so one colour argument is enough to
// describe a real gradient.
Shape Gradient(int32_t direction) {
    return [direction](ZDrawerToZBitmap& d, ZRect r, ZBlendMode m, ZColor c) {
        d.FillRectangleGradient(r, c, ZColor(c.value ^ 0x00FF00FFu), direction, m);
    };
}
Shape RoundOutline(int32_t radius) {
    return
        [radius](ZDrawerToZBitmap& d, ZRect r, ZBlendMode m, ZColor c) { d.RoundRectangle(r, radius, c, m); };
}
Shape RoundFill(int32_t radius) {
    return [radius](ZDrawerToZBitmap& d, ZRect r, ZBlendMode m, ZColor c) {
        d.FillRoundRectangle(r, radius, c, m);
    };
}

// Binds the rectangle and leaves mode and colour open, so a helper can repeat the same drawing
// with values of its own. Shape and rectangle are captured by copy, which lets callers pass
// temporaries.
Draw At(const Shape& shape, ZRect r) {
    return [shape, r](ZDrawerToZBitmap& d, ZBlendMode m, ZColor c) { shape(d, r, m, c); };
}

// The name goes into failure messages, since the loops over several shapes share their
// expectations.
struct NamedShape {
    const char* name;
    Shape shape;
};

// Direction 1 makes the gradient run from left to right. The radius 3 is small enough to fit the
// larger test rectangles uncut and gets cut on the smaller ones, e.g. to 1 on {4, 3, 6, 5}, whose
// sides differ by 2.
std::vector<NamedShape> AllFive() {
    return {{"Rectangle", Outline()},
            {"FillRectangle", Fill()},
            {"Gradient", Gradient(1)},
            {"RoundRectangle", RoundOutline(3)},
            {"FillRoundRectangle", RoundFill(3)}};
}

// --- Coverage maps ---

TEST(RectangleShapes, OutlineIsTheBorderAtFullCoverage) {
    // Right and bottom belong to the rectangle: {1, 1, 5, 3} covers five columns and three rows.
    // In the text a # stands for coverage 255 and a dot for an unpainted pixel.
    const CoverageMap map = MapOf(At(Outline(), {1, 1, 5, 3}), 7, 5);
    EXPECT_EQ(map.Text(), ". . . . . . .\n"
                          ". # # # # # .\n"
                          ". # . . . # .\n"
                          ". # # # # # .\n"
                          ". . . . . . .\n");
    // Cut by the clip: the rows and columns outside it are skipped whole.
    const ZRect clip{2, 0, 6, 2};
    // The clip's edges are inclusive too. Columns 2 to 6 and rows 0 to 2 remain, so the left edge
    // at x = 1 and the bottom edge at y = 3 vanish, and no new border is drawn along the cut.
    EXPECT_EQ(MapOf(At(Outline(), {1, 1, 5, 3}), 7, 5, &clip).Text(), ". . . . . . .\n"
                                                                      ". . # # # # .\n"
                                                                      ". . . . . # .\n"
                                                                      ". . . . . . .\n"
                                                                      ". . . . . . .\n");
}

// Bottom-right corner coverages relative to the arc centre (xr, yb), each
// checked at all four corners.
struct ArcPixel {
    // m is the radius, and dx and dy count outwards from the arc centre. A coverage of 0 still
    // demands that the pixel was visited, because an unvisited one reads -1.
    int32_t m, dx, dy, coverage;
};

// The table lists most pixels together with their mirror image, such as (4, 1) and (1, 4) for
// radius 4, both 222, because the outline's arc is symmetric about its diagonal.
TEST(RectangleShapes, RoundOutlineCornersHaveTheirCoverages) {
    const ArcPixel cases[] = {
        {1, 1, 1, 0},   {2, 1, 2, 186}, {2, 2, 1, 186}, {2, 1, 1, 69},  {3, 1, 3, 211}, {3, 3, 1, 211},
        {3, 1, 2, 44},  {3, 2, 1, 44},  {3, 2, 3, 60},  {3, 3, 2, 60},  {3, 2, 2, 195}, {4, 1, 4, 222},
        {4, 4, 1, 222}, {4, 1, 3, 33},  {4, 3, 1, 33},  {4, 2, 4, 118}, {4, 4, 2, 118}, {4, 2, 3, 137},
        {4, 3, 2, 137}, {4, 3, 3, 164}, {5, 3, 5, 0},   {5, 3, 4, 255}, {6, 1, 6, 233}, {6, 1, 5, 22},
        {6, 2, 6, 167}, {6, 2, 5, 88},  {6, 3, 6, 50},  {6, 3, 5, 205}, {6, 6, 3, 50},  {6, 4, 5, 120},
        {6, 5, 4, 120}, {6, 4, 4, 135},
    };
    for (const ArcPixel& c : cases) {
        // Wider than high, so the straight edges differ in length.
        const ZRect r{2, 1, 2 + 2 * c.m + 5, 1 + 2 * c.m + 2};
        // The shorter side is 2m + 2, half of which is m + 1, so the radius asked is used uncut.
        // The canvas goes two pixels past the far edges, which leaves the whole shape visible.
        const CoverageMap map = MapOf(At(RoundOutline(c.m), r), r.right + 3, r.bottom + 3);
        // The arc centres lie m inside the edges. For m = 4 the rectangle is {2, 1, 15, 11},
        // giving xl = 6, xr = 11, yt = 5 and yb = 7, so the case (4, 4, 1) looks at pixel (15, 8)
        // and its three mirror images.
        const int32_t xl = r.left + c.m, xr = r.right - c.m, yt = r.top + c.m, yb = r.bottom - c.m;
        SCOPED_TRACE(map.Text());
        EXPECT_EQ(map.At(xr + c.dx, yb + c.dy), c.coverage) << c.m << " " << c.dx << "," << c.dy;
        EXPECT_EQ(map.At(xr + c.dx, yt - c.dy), c.coverage);
        EXPECT_EQ(map.At(xl - c.dx, yb + c.dy), c.coverage);
        EXPECT_EQ(map.At(xl - c.dx, yt - c.dy), c.coverage);
    }
}

// Pixels whose coverage (or place) comes out otherwise when a step is taken
// in double precision or a product and sum are fused: each case puts the
// pixel at (4, 4) of an 8 x 8 bitmap, the rest of the large shape clipped.
struct SlipCase {
    // Chooses the rounded fill or the rounded outline, whose coverages are computed differently
    // and therefore have cases of their own.
    bool fill;
    int32_t m;
    int32_t dx, dy; // from the bottom-right arc centre (xr, yb)
    int32_t coverage;
};

// The expected values depend on the exact rounding of each floating-point step. A change of
// precision, of the order of operations or of the compiler's contraction settings can move them by
// one, or move a span's end by a whole pixel.
TEST(RectangleShapes, CoveragesAreSinglePrecisionAndUnfused) {
    const SlipCase cases[] = {
        {false, 85, 2, 85, 249},     // double: 248
        {false, 114, 34, 109, 207},  // double: 206
        {true, 50, 50, 10, 2},       // double: 3
        {true, 54, 52, 16, 151},     // double: 152
        {true, 74, 3, 74, 240},      // last row; double: 239
        {true, 255, 1, 255, 254},    // last row; double: 255
        {true, 681, 539, 418, 0},    // double: the half-width 538
        {true, 2090, 293, 2070, 93}, // fused: the half-width 292
    };
    for (const SlipCase& c : cases) {
        // Places the rectangle so that the wanted arc pixel lands on (4, 4). For m = 85, dx = 2,
        // dy = 85 the right edge is 87 and the bottom 4, so xr = 2 and yb = -81, and adding dx and
        // dy gives (4, 4). The extra 4 on the left and top makes the sides 2m + 4, which keeps the
        // radius from being cut.
        const ZRect r{4 - c.dx - c.m - 4, 4 - c.dy - c.m - 4, 4 - c.dx + c.m, 4 - c.dy + c.m};
        const CoverageMap map = MapOf(At(c.fill ? RoundFill(c.m) : RoundOutline(c.m), r), 8, 8);
        EXPECT_EQ(map.At(4, 4), c.coverage) << c.m << " " << c.dx << "," << c.dy << "\n" << map.Text();
        // In the corner rows before the last, a row of the fill ends in one partly covered pixel:
        // its inner neighbour is full and its outer one untouched. The last row has several
        // partial pixels side by side, so dy == m is left out.
        if (c.fill && c.dy < c.m) {
            EXPECT_EQ(map.At(3, 4), 255);
            EXPECT_EQ(map.At(5, 4), -1);
        }
    }
}

TEST(RectangleShapes, RoundOutlineRadiusIsCutToHalfTheShorterSide) {
    // 21 x 11 with radius 100: effective radius 5.
    const CoverageMap map = MapOf(At(RoundOutline(100), {0, 0, 20, 10}), 21, 11);
    // Both arc centres lie on row 5 (0 + 5 and 10 - 5), so the straight part of the short side
    // shrinks to a single pixel. It must still be painted, and at full coverage.
    EXPECT_EQ(map.At(0, 5), 255); // the short side's straight part is its far-end pixel
    EXPECT_EQ(map.At(20, 5), 255);
    EXPECT_EQ(map.At(0, 4), 229); // the arc's first upright pixel
    // The long side is straight from xl = 5 to xr = 15, both included.
    for (int32_t x = 5; x <= 15; ++x)
        EXPECT_EQ(map.At(x, 0), 255) << x;
    EXPECT_EQ(map.At(4, 0), 229);
    // The middle row runs through the arc centres, yet an outline must leave the inside alone.
    EXPECT_EQ(map.At(5, 5), -1);
}

// Unlike the outline, the fill is not symmetric about a corner's diagonal: its first and last rows
// have partial pixels along the row, the other corner rows one partial pixel at each end. That is
// why the map holds a 0 at (0, 1) but a dot at (1, 0).
TEST(RectangleShapes, RoundFillCornersHaveTheirCoverages) {
    // Radius 4 on 9 x 9: corner rows only; on 12 x 11 full spans between.
    EXPECT_EQ(MapOf(At(RoundFill(4), {0, 0, 8, 8}), 9, 9).Text(), ". . 135 224 # 224 135 . .\n"
                                                                  "0 # # # # # # # 0\n"
                                                                  "135 # # # # # # # 135\n"
                                                                  "224 # # # # # # # 224\n"
                                                                  "# # # # # # # # #\n"
                                                                  "224 # # # # # # # 224\n"
                                                                  "135 # # # # # # # 135\n"
                                                                  "0 # # # # # # # 0\n"
                                                                  ". . 135 224 # 224 135 . .\n");
    const CoverageMap four = MapOf(At(RoundFill(4), {0, 0, 11, 10}), 12, 11);
    // Each corner leaves out two pixels of its outermost row, eight in all. The pixels of coverage
    // 0 count as painted.
    EXPECT_EQ(four.Painted(), 12 * 11 - 8);
    // Here xr = 7 and yb = 6, so (9, 10) is dx = 2 on the last row, with the same 135 as in the 9
    // x 9 map. The longer straight parts must not change the corners.
    EXPECT_EQ(four.At(9, 10), 135);
    EXPECT_EQ(four.At(11, 9), 0);
    EXPECT_EQ(four.At(11, 8), 135);
    EXPECT_EQ(four.At(6, 0), 255);
    // Radius 2 on 5 x 5, radius 1 on 3 x 3 (and on larger ones).
    EXPECT_EQ(MapOf(At(RoundFill(2), {0, 0, 4, 4}), 5, 5).Text(), "44 195 # 195 44\n"
                                                                  "195 # # # 195\n"
                                                                  "# # # # #\n"
                                                                  "195 # # # 195\n"
                                                                  "44 195 # 195 44\n");
    // Radius 7 is cut to 1, half of the side difference 2, so this is also the map of radius 1.
    EXPECT_EQ(MapOf(At(RoundFill(7), {0, 0, 2, 2}), 3, 3).Text(), "149 # 149\n"
                                                                  "# # #\n"
                                                                  "149 # 149\n");
    const CoverageMap one = MapOf(At(RoundFill(1), {0, 0, 6, 4}), 7, 5);
    // With radius 1 no pixel is left out, and 7 x 5 gives 35. Only the corner pixels are partial;
    // their neighbours along the edges already belong to the straight parts.
    EXPECT_EQ(one.Painted(), 35);
    EXPECT_EQ(one.At(6, 4), 149);
    EXPECT_EQ(one.At(5, 4), 255);
    EXPECT_EQ(one.At(6, 3), 255);
}

TEST(RectangleShapes, ThinRoundShapesAreTheirPlainForms) {
    // Width or height (right - left, bottom - top) of 0 or 1: effective radius
    // 0, whatever the radius asked.
    for (const ZRect& r : {ZRect{1, 1, 1, 5}, ZRect{1, 1, 2, 5}, ZRect{1, 1, 6, 1}, ZRect{1, 1, 6, 2}}) {
        // A side difference of 1 halves to 0 in integer division, so two-pixel-wide shapes have no
        // arcs either. Comparing the texts also catches a border row or column lost when opposite
        // sides touch.
        EXPECT_EQ(MapOf(At(RoundOutline(9), r), 8, 7).Text(), MapOf(At(Outline(), r), 8, 7).Text());
        EXPECT_EQ(MapOf(At(RoundFill(9), r), 8, 7).Text(), MapOf(At(Fill(), r), 8, 7).Text());
    }
    // Radius 0 on a rectangle that has room for arcs must give square corners as well, not just
    // where the cut forces it.
    EXPECT_EQ(MapOf(At(RoundOutline(0), {1, 1, 5, 4}), 8, 7).Text(),
              MapOf(At(Outline(), {1, 1, 5, 4}), 8, 7).Text());
}

// --- Each pixel once ---

TEST(RectangleShapes, EachPixelIsPaintedOnce) {
    // The sizes run from one pixel to a rectangle larger than the canvas. The small ones matter
    // most: when opposite sides or mirrored arcs meet on one row or column, a loop that draws both
    // would blend the shared pixels twice, which shows in modes such as Add or Invert.
    const ZRect rects[] = {{2, 2, 2, 2}, {2, 2, 3, 2}, {2, 2, 2, 3},  {2, 2, 4, 4},   {2, 2, 9, 3},
                           {2, 2, 3, 9}, {1, 1, 9, 8}, {0, 0, 11, 9}, {3, 1, 14, 12}, {-4, -3, 20, 15}};
    const ZRect clip{1, 1, 13, 10};
    for (const ZRect& r : rects) {
        // Radius 50 is cut on every rectangle here: the largest has sides of 24 and 18, which
        // allow at most 9. The smaller radii cover even and odd side differences on both sides of
        // the cut.
        for (int32_t radius : {0, 1, 2, 3, 4, 5, 6, 50}) {
            SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                            << " radius " << radius);
            shapetest::ExpectEachPixelPaintedOnce(At(RoundOutline(radius), r), 16, 13);
            shapetest::ExpectEachPixelPaintedOnce(At(RoundFill(radius), r), 16, 13);
            shapetest::ExpectEachPixelPaintedOnce(At(RoundFill(radius), r), 16, 13, &clip);
        }
        shapetest::ExpectEachPixelPaintedOnce(At(Outline(), r), 16, 13);
        shapetest::ExpectEachPixelPaintedOnce(At(Fill(), r), 16, 13, &clip);
    }
}

// Full inversion undoes itself, so two calls must give the start back. A pixel inverted twice
// within one call would also pass that check, so the first call has to change the bitmap too. The
// rounded shapes use radius 0 because this relies on full coverage throughout.
TEST(RectangleShapes, InvertTwiceRestoresTheCanvas) {
    for (const NamedShape& s : {NamedShape{"Rectangle", Outline()}, NamedShape{"FillRectangle", Fill()},
                                NamedShape{"RoundRectangle 0", RoundOutline(0)},
                                NamedShape{"FillRoundRectangle 0", RoundFill(0)}}) {
        for (const ZRect& r : {ZRect{1, 1, 1, 1}, ZRect{1, 1, 5, 1}, ZRect{1, 1, 1, 5}, ZRect{1, 1, 2, 2},
                               ZRect{1, 1, 3, 3}, ZRect{0, 0, 7, 6}}) {
            // Equal arguments to RandomBitmap give equal pixels; many tests here rely on that to
            // get a matching second bitmap.
            ZBitmap b = RandomBitmap(8, 7, 3);
            const std::vector<uint32_t> before = PixelsOf(b);
            ZDrawerToZBitmap drawer;
            drawer.SetTarget(&b);
            s.shape(drawer, r, kBlendInvert, ZColor(0xFF000000u));
            EXPECT_NE(PixelsOf(b), before) << s.name;
            s.shape(drawer, r, kBlendInvert, ZColor(0xFF000000u));
            EXPECT_EQ(PixelsOf(b), before) << s.name << " " << r.right << "," << r.bottom;
        }
    }
    // A 3 x 3 outline leaves its centre alone.
    EXPECT_EQ(MapOf(At(Outline(), {0, 0, 2, 2}), 3, 3).At(1, 1), -1);
}

// --- Every mode against its pixel function ---

class RectangleModes : public ::testing::TestWithParam<int32_t> {};

// Runs once for each mode of the suite. The coverage map tells which pixels to expect and how
// strongly, so errors in the geometry and errors in the blending show up in different tests.
TEST_P(RectangleModes, MatchThePixelFunctionAtTheCoverageMap) {
    const int32_t mode = GetParam();
    const ZRect clip{1, 1, 13, 10};
    // The first rectangle reaches one pixel past the clip on each side: its plain outline falls
    // wholly outside, while its arcs still cut through the clip's corners. Then come a single row,
    // a single column and a rectangle that lies inside the clip.
    for (const ZRect& r : {ZRect{0, 0, 14, 11}, ZRect{2, 2, 9, 2}, ZRect{2, 3, 2, 9}, ZRect{3, 2, 12, 9}}) {
        shapetest::ExpectModeMatchesCoverage(At(Outline(), r), mode, 16, 13, &clip);
        shapetest::ExpectModeMatchesCoverage(At(RoundOutline(4), r), mode, 16, 13, &clip);
        shapetest::ExpectModeMatchesCoverage(At(RoundOutline(2), r), mode, 16, 13);
        shapetest::ExpectModeMatchesCoverage(At(RoundFill(5), r), mode, 16, 13, &clip);
        shapetest::ExpectModeMatchesCoverage(At(RoundFill(3), r), mode, 16, 13);
    }
}

TEST_P(RectangleModes, FillMatchesThePixelFunctionOrThePlainFill) {
    const int32_t mode = GetParam();
    const ZRect clip{1, 1, 8, 6};
    // The alphas are 128, 255, 254 and 0. The step from 255 to 254 is where AlphaBlend changes
    // from storing the colour to blending it.
    for (ZColor color :
         {ZColor(0x80C04020u), ZColor(0xFF10E080u), ZColor(0xFE10E080u), ZColor(0x0033AA55u)}) {
        ZBitmap target = RandomBitmap(10, 8, 5), expected = RandomBitmap(10, 8, 5);
        // This clip belongs to the bitmap rather than to the drawer, and the drawer has to respect
        // it as well.
        target.SetClipRect(clip);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        // Top and bottom are swapped and the left edge lies outside. Rows 2 to 9 and columns -3 to
        // 6 meet the clip {1, 1, 8, 6} in rows 2 to 6 and columns 1 to 6, which are the bounds of
        // the loops below.
        drawer.FillRectangle({-3, 9, 6, 2}, color, (ZBlendMode)mode);
        // Copy and opaque AlphaBlend store all four bytes.
        const bool plain = mode == kBlendCopy || (mode == kBlendAlphaBlend && color.A() == 255);
        for (int32_t y = 2; y <= 6; ++y)
            for (int32_t x = 1; x <= 6; ++x) {
                // The pixel function gets the colour's own alpha as its strength, since a plain
                // fill has full coverage everywhere.
                if (plain)
                    expected.At(x, y) = color;
                else
                    kBlendFunctions[mode](expected.At(x, y), color, color.A());
            }
        EXPECT_EQ(PixelsOf(target), PixelsOf(expected)) << std::hex << color.value;
    }
}

// Range leaves out its upper end, so the modes run from 1 to kBlendModeCount - 1; mode 0 is tested
// elsewhere as one that draws nothing. Test names must be unique and made of letters, digits or
// underscores, so the mode names have to satisfy that.
INSTANTIATE_TEST_SUITE_P(AllModes, RectangleModes, ::testing::Range(1, (int)kBlendModeCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return GetBlendModeName(info.param).ToStdString();
                         });

// --- Properties of all five ---

TEST(RectangleShapes, InvertedRectanglesEqualOrderedOnes) {
    for (const NamedShape& s : AllFive()) {
        for (int32_t mode : {kBlendAlphaBlend, kBlendCopy, kBlendAdd}) {
            ZBitmap a = RandomBitmap(14, 12, 7), b = RandomBitmap(14, 12, 7), c = RandomBitmap(14, 12, 7);
            ZDrawerToZBitmap da, db, dc;
            da.SetTarget(&a);
            db.SetTarget(&b);
            dc.SetTarget(&c);
            // One rectangle is reversed in both directions and one only vertically, so putting the
            // corners in order must treat the two axes separately.
            ZRect ordered{2, 1, 11, 9}, swapped{11, 9, 2, 1}, half{2, 9, 11, 1};
            s.shape(da, ordered, (ZBlendMode)mode, ZColor(0xA0806040u));
            s.shape(db, swapped, (ZBlendMode)mode, ZColor(0xA0806040u));
            s.shape(dc, half, (ZBlendMode)mode, ZColor(0xA0806040u));
            // For the gradient this also means that swapped corners do not reverse the colours:
            // the first colour stays at the left.
            EXPECT_EQ(PixelsOf(a), PixelsOf(b)) << s.name;
            EXPECT_EQ(PixelsOf(a), PixelsOf(c)) << s.name;
            EXPECT_EQ(swapped, (ZRect{11, 9, 2, 1})); // the caller's copy stays
        }
    }
}

TEST(RectangleShapes, ClipsAreKept) {
    for (const NamedShape& s : AllFive()) {
        // One rectangle surrounds the clip within the bitmap, one goes past the bitmap on all
        // sides, and one lies inside the clip, where clipping must change nothing.
        for (const ZRect& r : {ZRect{1, 1, 12, 10}, ZRect{-5, -5, 20, 20}, ZRect{4, 3, 6, 5}}) {
            ZBitmap whole = RandomBitmap(14, 12, 9), inset = RandomBitmap(14, 12, 9);
            const ZBitmap before = RandomBitmap(14, 12, 9);
            ZDrawerToZBitmap dw, di;
            dw.SetTarget(&whole);
            di.SetTarget(&inset);
            const ZRect clip{3, 2, 9, 8};
            di.SetClipRect(clip);
            s.shape(dw, r, kBlendAlphaBlend, ZColor(0xC0306090u));
            s.shape(di, r, kBlendAlphaBlend, ZColor(0xC0306090u));
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 14; ++x) {
                    // Inside the clip the result must equal the unclipped drawing, which would
                    // fail if gradient strips or arcs were measured from the clipped part. Outside
                    // it the pixels must be the original ones.
                    const bool inside =
                        x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
                    EXPECT_EQ(inset.At(x, y).value, (inside ? whole : before).At(x, y).value)
                        << s.name << " " << x << "," << y;
                }
            // An empty clip changes nothing and marks nothing.
            ZBitmap none = RandomBitmap(14, 12, 9);
            // The flag is cleared first so that a mark found later can only come from the drawing
            // calls.
            none.ClearChanged();
            ZDrawerToZBitmap dn;
            dn.SetTarget(&none);
            // A clip with right below left is empty. It is not put in order as a shape's rectangle
            // would be. Both a storing and a blending mode are tried.
            dn.SetClipRect({5, 5, 4, 4});
            s.shape(dn, r, kBlendCopy, ZColor(0xC0306090u));
            s.shape(dn, r, kBlendAdd, ZColor(0xC0306090u));
            EXPECT_EQ(PixelsOf(none), PixelsOf(before)) << s.name;
            EXPECT_FALSE(none.IsChanged()) << s.name;
        }
    }
}

TEST(RectangleShapes, DrawingMarksTheTargetAndBadTargetsOrModesDrawNothing) {
    for (const NamedShape& s : AllFive()) {
        ZBitmap b = RandomBitmap(6, 6, 2);
        const std::vector<uint32_t> before = PixelsOf(b);
        b.ClearChanged();
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&b);
        // These values lie outside the valid modes. They must be refused before anything is
        // written or marked, and before they could serve as an index into a table of functions.
        for (int32_t mode : {0, 27, -1})
            s.shape(drawer, {0, 0, 5, 5}, (ZBlendMode)mode, ZColor(0xFF123456u));
        EXPECT_EQ(PixelsOf(b), before) << s.name;
        EXPECT_FALSE(b.IsChanged()) << s.name;
        // The same drawer and rectangle with a valid mode shows that it was the mode that held the
        // earlier calls back.
        s.shape(drawer, {0, 0, 5, 5}, kBlendAdd, ZColor(0xFF123456u));
        EXPECT_TRUE(b.IsChanged()) << s.name;
        ZBitmap empty, paletted;
        paletted.SetSizePalettedBlock({4, 4});
        // For these targets it is enough that the calls return; no pixels are compared afterwards.
        for (ZBitmap* target : {(ZBitmap*)nullptr, &empty, &paletted}) {
            drawer.SetTarget(target);
            s.shape(drawer, {0, 0, 3, 3}, kBlendAdd, ZColor(0xFF123456u));
            s.shape(drawer, {0, 0, 3, 3}, kBlendCopy, ZColor(0xFF123456u));
        }
    }
}

TEST(RectangleShapes, RectangleCopyFramesTheBitmapInsideItsClip) {
    ZBitmap b(ZSize{5, 4});
    b.Fill(ZColor(0));
    // The clip hides row 3, the rectangle's bottom edge, so three sides of the frame remain. They
    // must not close up along row 2.
    b.SetClipRect({0, 0, 4, 2});
    b.ClearChanged();
    RectangleCopy(b, {0, 0, 4, 3}, ZColor(0x11223344u));
    EXPECT_TRUE(b.IsChanged());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // There is no term for y == 3, and column 0 and column 4 stop at row 2, where the clip
            // ends.
            const bool border = (y == 0 || x == 0 || x == 4) && y <= 2;
            EXPECT_EQ(b.At(x, y).value, border ? 0x11223344u : 0u) << x << "," << y;
        }
}

// --- Gradients ---

TEST(RectangleShapes, GradientStripsAreMeasuredFromTheRectangle) {
    // The two colours differ in alpha, red and blue, so a mix-up of channels or of ends would
    // show.
    const ZColor first(0xFF0000FFu), second(0x00FF0000u);
    auto row = [](const ZBitmap& b, int32_t y) {
        std::vector<uint32_t> out;
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            out.push_back(b.At(x, y).value);
        return out;
    };
    ZBitmap one = shapetest::Canvas(3, 1, 0, nullptr), two = one;
    ZDrawerToZBitmap d;
    d.SetTarget(&one);
    // With a single strip there is no distance to divide by, and the strip takes the first colour.
    d.FillRectangleGradient({1, 0, 1, 0}, first, second, 1, kBlendCopy);
    EXPECT_EQ(row(one, 0), (std::vector<uint32_t>{0, first.value, 0}));
    d.SetTarget(&two);
    // The corners are swapped, yet the first colour still goes to the lower column. With two
    // strips both ends appear unmixed.
    d.FillRectangleGradient({2, 0, 1, 0}, first, second, 1, kBlendCopy);
    EXPECT_EQ(row(two, 0), (std::vector<uint32_t>{0, first.value, second.value}));
    // Five columns, clipped or not, and the same rows for any direction but 1.
    ZBitmap whole = shapetest::Canvas(5, 2, 0, nullptr), cut = whole,
            down = shapetest::Canvas(2, 5, 0, nullptr);
    d.SetTarget(&whole);
    d.FillRectangleGradient({0, 0, 4, 1}, first, second, 1, kBlendCopy);
    d.SetTarget(&cut);
    d.SetClipRect({2, 0, 4, 1});
    d.FillRectangleGradient({0, 0, 4, 1}, first, second, 1, kBlendCopy);
    // The clip set for the previous target must not carry over: {2, 0, 4, 1} would leave nothing
    // to draw on a bitmap two columns wide.
    d.SetTarget(&down);
    // Direction 7 runs from top to bottom, like the 2 used in other tests.
    d.FillRectangleGradient({0, 0, 1, 4}, first, second, 7, kBlendCopy);
    // m = 0, 63, 127, 191, 255: (c1 * (255 - m) + c2 * m) >> 8 per channel.
    const std::vector<uint32_t> expected{0xFF0000FFu, 0xBF3E00BFu, 0x7F7E007Fu, 0x3FBE003Fu, 0x00FF0000u};
    // m is i * 255 / 4 rounded down. At m = 63 the blue byte is 255 * 192 >> 8 = 191 (0xBF) and
    // the red one 255 * 63 >> 8 = 62 (0x3E). The end strips bypass the formula and take the given
    // colours, as it would turn 255 into 254 even at m = 0.
    EXPECT_EQ(row(whole, 1), expected);
    // Column 2 keeps the value for m = 127. If the strips were counted from the clip, it would
    // show the first colour instead.
    EXPECT_EQ(row(cut, 0), (std::vector<uint32_t>{0, 0, expected[2], expected[3], expected[4]}));
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(down.At(1, y).value, expected[y]);
    // A colour with itself: the inner strips lose a little, 255 -> 254.
    ZBitmap same = shapetest::Canvas(4, 1, 0, nullptr);
    d.SetTarget(&same);
    d.FillRectangleGradient({0, 0, 3, 0}, ZColor(0xFF80FF00u), ZColor(0xFF80FF00u), 1, kBlendCopy);
    // The two weights add up to 255 but the sum is divided by 256: 255 * 255 >> 8 is 254 and 128 *
    // 255 >> 8 is 127. The first and last strips keep the exact colour.
    EXPECT_EQ(row(same, 0), (std::vector<uint32_t>{0xFF80FF00u, 0xFE7FFE00u, 0xFE7FFE00u, 0xFF80FF00u}));
}

TEST(RectangleShapes, GradientInAlphaBlendPlainFillsItsOpaqueStrips) {
    ZBitmap b = shapetest::Canvas(3, 1, 0x40102030u, nullptr);
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    // The alphas of the three strips are 255, 127 and 0, so one call meets the opaque, the blended
    // and the invisible case.
    d.FillRectangleGradient({0, 0, 2, 0}, ZColor(0xFFFFFFFFu), ZColor(0x00FFFFFFu), 1, kBlendAlphaBlend);
    EXPECT_EQ(b.At(0, 0).value, 0xFFFFFFFFu); // opaque strip: all four bytes
    EXPECT_EQ(b.At(1, 0).A(), 0x40);          // blended strip: the pixel's alpha stays
    EXPECT_EQ(b.At(2, 0).value, 0x40102030u); // alpha 0: unchanged
}

// FillRectangleGradient may take a faster route for these rows, while PaintGradientLine serves as
// the reference. The bytes must match exactly, not just closely, so a change to the rounding in
// one of them has to be made in the other.
TEST(RectangleShapes, AlphaBlendedRowGradientsGiveTheStripsBytes) {
    // Rows blended in one pass against the same rows filled strip by strip,
    // over random pixels, clipped or not, heights 1 to 67.
    const ZColor pairs[][2] = {{ZColor(0xFFF0F0F0u), ZColor(0xFFC8C8C8u)},
                               {ZColor(0xFF141414u), ZColor(0x80FF2040u)},
                               {ZColor(0x00FFFFFFu), ZColor(0xFF000000u)}};
    const ZRect rects[] = {{3, 2, 13, 2},   {3, 2, 13, 3},   {3, 2, 13, 4},  {0, -5, 40, 61},
                           {-7, 10, 5, 30}, {20, 4, 27, 70}, {11, 40, 2, 12}};
    const ZRect clips[] = {{0, 0, 31, 47}, {5, 7, 25, 33}};
    for (const ZRect& clip : clips)
        for (const ZRect& r : rects)
            for (const auto& pair : pairs) {
                ZBitmap fast = RandomBitmap(32, 48, 7), strips = fast;
                ZDrawerToZBitmap d;
                d.SetTarget(&fast);
                d.SetClipRect(clip);
                d.FillRectangleGradient(r, pair[0], pair[1], 2, kBlendAlphaBlend);
                d.SetTarget(&strips);
                d.SetClipRect(clip);
                // PaintGradientLine is given its corners in order here, so the reversed rectangle
                // {11, 40, 2, 12} is sorted first. The public call gets it as it stands.
                ZRect ordered = r;
                if (ordered.top > ordered.bottom) std::swap(ordered.top, ordered.bottom);
                if (ordered.left > ordered.right) std::swap(ordered.left, ordered.right);
                d.PaintGradientLine(ordered, pair[0], pair[1], 2, kBlendAlphaBlend);
                ASSERT_EQ(PixelsOf(fast), PixelsOf(strips))
                    << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in clip " << clip.left
                    << " colour " << std::hex << pair[0].value;
            }
}

TEST(RectangleShapes, TallNarrowAlphaBlendedGradientsGiveTheStripsBytes) {
    // Keys of a keyboard and taller: rows in more than one batch, narrow
    // widths on both sides of the eight-pixel step, clipped or not.
    const ZColor pairs[][2] = {{ZColor(0xFFF0F0F0u), ZColor(0xFFA0A0A0u)},
                               {ZColor(0xFF141414u), ZColor(0x00FFFFFFu)}};
    const ZRect clips[] = {{0, 0, 23, 299}, {2, 40, 23, 200}};
    for (const ZRect& clip : clips)
        for (int32_t width : {1, 3, 7, 8, 9, 10, 16, 17})
            for (int32_t height : {100, 128, 129, 256, 257, 300})
                for (const auto& pair : pairs) {
                    // Covers columns 1 to width and rows -1 to height - 2, which makes exactly
                    // width by height pixels. The first row lies above the bitmap, so the visible
                    // rows start at strip 1 and the batches do not line up with the clip.
                    const ZRect r{1, -1, width, height - 2};
                    ZBitmap fast = RandomBitmap(24, 300, 11), strips = fast;
                    ZDrawerToZBitmap d;
                    d.SetTarget(&fast);
                    d.SetClipRect(clip);
                    d.FillRectangleGradient(r, pair[0], pair[1], 2, kBlendAlphaBlend);
                    d.SetTarget(&strips);
                    d.SetClipRect(clip);
                    // The rectangle already has its corners in order, so it needs no sorting as in
                    // the test before.
                    d.PaintGradientLine(r, pair[0], pair[1], 2, kBlendAlphaBlend);
                    ASSERT_EQ(PixelsOf(fast), PixelsOf(strips))
                        << "width " << width << " height " << height << " clip " << clip.top << " colour "
                        << std::hex << pair[0].value;
                }
}

// RecordStripReport is a plain function without an object to hold its results, so they are
// collected here. The test must empty the vector before it starts.
std::vector<std::string> stripReports;
void RecordStripReport(const ZString& text) {
    stripReports.push_back(text.ToStdString());
}

// Counts the strips and fails on the third with a foreign exception.
class StripCounter : public ZDrawerToZBitmap {
public:
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override {
        // The strip is recorded before the throw, so the failing third one is in the list although
        // it was not painted.
        strips.push_back(rect);
        if (strips.size() == 3) throw std::runtime_error("strip");
        ZDrawerToZBitmap::FillRectangle(rect, color, mode);
    }
    std::vector<ZRect> strips;
};

TEST(RectangleShapes, GradientFillsThroughTheVirtualFillAndCatchesAtItsBoundary) {
    stripReports.clear();
    // The previous hook is kept and put back before the checks, because a failing ASSERT leaves
    // the test at once and would otherwise leave this hook installed.
    ZUnknownExceptionHook old = SetUnknownExceptionHook(RecordStripReport);
    ZBitmap b = shapetest::Canvas(6, 4, 0, nullptr);
    StripCounter d;
    d.SetTarget(&b);
    // The exception must not come out of this call; it ends the gradient, and the fourth strip is
    // never tried. The reversed corners show that the virtual fill receives ordered strips.
    d.FillRectangleGradient({4, 3, 1, 0}, ZColor(0xFFFFFFFFu), ZColor(0xFF000000u), 2, kBlendCopy);
    SetUnknownExceptionHook(old);
    EXPECT_EQ(d.strips, (std::vector<ZRect>{{1, 0, 4, 0}, {1, 1, 4, 1}, {1, 2, 4, 2}}));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(stripReports.size(), 1u);
    EXPECT_EQ(stripReports[0], "SYSTEM EXCEPTION! ZDrawerToZBitmap::FillRectangleGradient");
    // Row 1 of four has m = 85: the colour bytes are 255 * 170 >> 8 = 169 (0xA9), and alpha, 255
    // at both ends, drops to 254 (0xFE).
    EXPECT_EQ(b.At(1, 1).value, 0xFEA9A9A9u); // the strips before the failure stay
    EXPECT_EQ(b.At(1, 2).value, 0u);
}

// --- Faults mended ---

TEST(RectangleShapes, NegativeRadiusCountsAsZero) {
    // INT32_MIN has no positive counterpart in 32 bits, so the radius cannot simply be negated or
    // passed to abs.
    for (int32_t radius : {-1, -3, INT32_MIN}) {
        EXPECT_EQ(MapOf(At(RoundOutline(radius), {2, 2, 9, 8}), 12, 11).Text(),
                  MapOf(At(Outline(), {2, 2, 9, 8}), 12, 11).Text());
        EXPECT_EQ(MapOf(At(RoundFill(radius), {2, 2, 9, 8}), 12, 11).Text(),
                  MapOf(At(Fill(), {2, 2, 9, 8}), 12, 11).Text());
    }
}

TEST(RectangleShapes, FarOffRectanglesAndHugeRadiiStayInsideTheClip) {
    // For the first rectangle right - left is 4294967295, which does not fit into int32_t, so side
    // lengths need a wider type or a clamp. The last two lie wholly outside the bitmap, at the
    // ends of the number range.
    const ZRect rects[] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                           {-200000, -200000, 200000, 200000},
                           {0, 0, 200000, 200000},
                           {-200000, 5, 4, 100000},
                           {INT32_MAX - 3, INT32_MAX - 3, INT32_MAX, INT32_MAX},
                           {INT32_MIN, 3, INT32_MIN + 5, 7}};
    const ZRect clip{2, 2, 29, 21};
    for (const ZRect& r : rects) {
        // 46340 is the largest number whose square fits into int32_t: 46340 squared is 2147395600,
        // while 46341 squared is 2147488281 and exceeds 2147483647. Both sides of that limit are
        // tried.
        for (int32_t radius : {INT32_MAX, 1000000000, 46341, 46340, 100000}) {
            for (const Shape& shape : {RoundOutline(radius), RoundFill(radius)}) {
                ZBitmap b = RandomBitmap(32, 24, 4);
                const ZBitmap before = RandomBitmap(32, 24, 4);
                ZDrawerToZBitmap d;
                d.SetTarget(&b);
                d.SetClipRect(clip);
                shape(d, r, kBlendAdd, ZColor(0xFF203040u));
                for (int32_t y = 0; y < 24; ++y)
                    for (int32_t x = 0; x < 32; ++x)
                        if (!InsideClip(clip, x, y)) {
                            EXPECT_EQ(b.At(x, y).value, before.At(x, y).value);
                        }
            }
        }
        // Staying inside the clip is not enough; with the largest radius no pixel may be blended
        // twice either.
        shapetest::ExpectEachPixelPaintedOnce(At(RoundFill(INT32_MAX), r), 32, 24, &clip);
    }
    // The radius is capped where the squares still fit: a corner arc of radius
    // 46340 whose centre lies just outside the clip's corner.
    const CoverageMap map = MapOf(At(RoundOutline(INT32_MAX), {5, 6 - 46340, 200005, 200000}), 12, 12);
    // The shorter side is 200000, so half of it would allow 100000 and the cap of 46340 decides.
    // The upper arc centre then lies on row 6 - 46340 + 46340 = 6: from there down the left edge
    // is straight, and above it the arc begins.
    EXPECT_EQ(map.At(5, 11), 255); // the left edge below the arc
    EXPECT_GE(map.At(5, 4), 0);    // the arc, just above it
    EXPECT_EQ(map.At(8, 8), -1);
}

// --- The device path ---

struct DeviceCase {
    const char* op; // "Rectangle", "RoundRect" (outline) or "Fill" (rounded fill)
    // Matters to the rounded shapes only. The plain rectangle reaches the device with this flag
    // off.
    bool systemCurves;
    int32_t mode;
    uint8_t alpha;
    bool systemBitmap;
    // The expected route: true when GDI draws the shape, false when the software loops do.
    bool device;
};

// The device is used when the bitmap has a system section and the mode is Copy, with any alpha, or
// AlphaBlend with alpha of at least 240. Rounded shapes need useSystemCurves as well. The pairs
// 240 and 239 mark the threshold, and each condition is also tested by failing alone.
TEST(RectangleShapes, DevicePathByFlagModeAlphaAndSystemBitmap) {
    // The service has to be in place before the targets are made, since it supplies their
    // sections.
    InstallGdiSystemBitmapService();
    const DeviceCase cases[] = {
        {"Rectangle", false, kBlendCopy, 0, true, true},
        {"Rectangle", false, kBlendCopy, 255, false, false},
        {"Rectangle", false, kBlendAlphaBlend, 240, true, true},
        {"Rectangle", false, kBlendAlphaBlend, 239, true, false},
        {"Rectangle", false, kBlendAdd, 255, true, false},
        {"RoundRect", false, kBlendCopy, 255, true, false},
        {"RoundRect", true, kBlendCopy, 0, true, true},
        {"RoundRect", true, kBlendCopy, 255, false, false},
        {"RoundRect", true, kBlendAlphaBlend, 240, true, true},
        {"RoundRect", true, kBlendAlphaBlend, 239, true, false},
        {"RoundRect", true, kBlendAdd, 255, true, false},
        {"Fill", false, kBlendAlphaBlend, 255, true, false},
        {"Fill", true, kBlendCopy, 0, true, true},
        {"Fill", true, kBlendAlphaBlend, 240, true, true},
        {"Fill", true, kBlendAlphaBlend, 240, false, false},
        {"Fill", true, kBlendAlphaBlend, 239, true, false},
        {"Fill", true, kBlendMax, 255, true, false},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " curves " << c.systemCurves << " mode " << c.mode
                                        << " alpha " << (int)c.alpha << " system " << c.systemBitmap);
        ZBitmap target;
        shapetest::MakeBlackTarget(target, {12, 10}, c.systemBitmap);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.useSystemCurves = c.systemCurves;
        const ZColor color((uint32_t)c.alpha << 24 | 0x20C0E0u);
        const std::string op = c.op;
        target.ClearChanged();
        // Logging starts after the target is made, and the filter below keeps just the two shape
        // calls, so device setup does not affect the comparison.
        platform::GdiSetCallLog(true);
        if (op == "Rectangle")
            drawer.Rectangle({8, 7, 1, 1}, color, (ZBlendMode)c.mode);
        else if (op == "RoundRect")
            drawer.RoundRectangle({8, 7, 1, 1}, 3, color, (ZBlendMode)c.mode);
        else
            drawer.FillRoundRectangle({8, 7, 1, 1}, 30, color, (ZBlendMode)c.mode);
        std::vector<std::string> shapes;
        for (const std::string& line : platform::GdiTakeCallLog())
            if (line.rfind("Rectangle ", 0) == 0 || line.rfind("RoundRect ", 0) == 0) shapes.push_back(line);
        platform::GdiSetCallLog(false);
        // GDI leaves out the right and bottom edges, so the inclusive 8 and 7 become 9 and 8. The
        // reversed corners arrive in order. The fill asks for radius 30, which is cut to 3, half
        // of the height difference 6.
        const std::string expected = op == "Rectangle"   ? "Rectangle 1 1 9 8"
                                     : op == "RoundRect" ? "RoundRect 1 1 9 8 3 3"
                                                         : "RoundRect 1 1 9 8 3 3"; // the fill's m is 3
        // In the software cases the list must be empty, which also rules out drawing by both
        // routes.
        EXPECT_EQ(shapes, c.device ? std::vector<std::string>{expected} : std::vector<std::string>{});
        EXPECT_TRUE(target.IsChanged());
        // The telling pixel: the middle of the top edge, opaque on the device.
        ZColor software(0xFF000000u);
        // Column 5 lies in the straight part of the top edge even with radius 3 (columns 4 to 5),
        // so the full alpha applies for all three shapes and one formula is enough.
        kBlendFunctions[c.mode](software, color, c.alpha);
        // The device leaves an opaque pixel whatever alpha was asked. With Copy and alpha 0 the
        // loops would store 0x0020C0E0, so the pixel tells the two routes apart.
        EXPECT_EQ(target.At(5, 1).value, c.device ? 0xFF20C0E0u : software.value);
    }
    // The service is shared by the whole program and would otherwise change the bitmaps of later
    // tests.
    SetSystemBitmapService(nullptr);
}

// The pixels of one of the three device shapes, opaque white on black, in a
// bitmap with a section of the installed service or without one.
std::vector<uint32_t> DrawDeviceShape(int op, bool section) {
    ZBitmap target;
    shapetest::MakeBlackTarget(target, {12, 10}, section);
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    // Needed for the two rounded shapes, which would go to the loops without it and never meet the
    // device failures.
    drawer.useSystemCurves = 1;
    if (op == 0) drawer.Rectangle({1, 1, 8, 7}, ZColor(0xFFFFFFFFu), kBlendCopy);
    if (op == 1) drawer.RoundRectangle({1, 1, 8, 7}, 2, ZColor(0xFFFFFFFFu), kBlendCopy);
    if (op == 2) drawer.FillRoundRectangle({1, 1, 8, 7}, 2, ZColor(0xFFFFFFFFu), kBlendCopy);
    return PixelsOf(target);
}

// Makes one GDI call fail at a time and checks two things: the shape is still drawn completely by
// the loops, and no handle is left behind from the steps that had already succeeded.
TEST(RectangleShapes, DeviceFailuresFallBackToTheLoopsAndReleaseEverything) {
    InstallGdiSystemBitmapService();
    const char* failures[] = {"CreateCompatibleDC", "SelectObject", "CreatePen", "GetStockObject",
                              "CreateSolidBrush",   "Rectangle",    "RoundRect"};
    for (const char* failure : failures) {
        for (int op = 0; op < 3; ++op) {
            SCOPED_TRACE(testing::Message() << failure << " op " << op);
            // DrawDeviceShape destroys its bitmap before it returns, so the count has to come back
            // to exactly this value.
            const int64_t live = platform::GdiLiveHandleCount();
            platform::GdiFailNext(failure);
            const std::vector<uint32_t> drawn = DrawDeviceShape(op, true);
            platform::GdiFailNext("");
            EXPECT_EQ(platform::GdiLiveHandleCount(), live);
            // A step that failed leaves the shape to the loops, as on a bitmap
            // without a section; one that never came up leaves the device's.
            const bool fails = !(std::string(failure) == "CreateSolidBrush" && op != 2) &&
                               !(std::string(failure) == "GetStockObject" && op == 2) &&
                               !(std::string(failure) == "Rectangle" && op != 0) &&
                               !(std::string(failure) == "RoundRect" && op == 0);
            if (fails) {
                // The reference is drawn without a section and so by the loops. Equal bytes also
                // show that a failed attempt left no half-drawn pixels.
                EXPECT_EQ(drawn, DrawDeviceShape(op, false));
            }
            // Pixel (4, 1), on the straight part of the top edge, must be white by either route,
            // which is the check left for failures that never came up.
            EXPECT_EQ(drawn[1 * 12 + 4], 0xFFFFFFFFu);
        }
    }
    SetSystemBitmapService(nullptr);
}

// Whichever service made a bitmap's section, an outline comes out the same:
// plain memory, which no context can draw on, takes the loops.
TEST(RectangleShapes, BitmapsOfEitherServiceDrawTheSameOutline) {
    auto draw = [](bool deviceService) {
        if (deviceService) InstallGdiSystemBitmapService();
        ZBitmap target;
        target.CreateDirectGdiBitmap({14, 12});
        // The service is needed only while the bitmap is made. The section stays with the bitmap,
        // so the drawing below still takes the device route.
        SetSystemBitmapService(nullptr);
        target.Fill(ZColor(0xFF000000u));
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.Rectangle({1, 1, 8, 7}, ZColor(0xFF20C0E0u), kBlendCopy);
        // Alpha 0xF8 is 248, above the threshold of 240, so on a section this outline goes to GDI
        // and comes out opaque. The reversed corners cover columns 4 to 12 and rows 3 to 10,
        // crossing the first outline.
        drawer.Rectangle({12, 10, 4, 3}, ZColor(0xF8E0C020u), kBlendAlphaBlend); // near-opaque
        return target;
    };
    const ZBitmap memory = draw(false), section = draw(true);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 14; ++x) {
            // The device paints near-opaque outlines opaque; the loop blends.
            const ZColor a = memory.At(x, y), b = section.At(x, y);
            // Both routes must touch the same pixels; this compares the shape before the colours.
            EXPECT_EQ(a.value == 0xFF000000u, b.value == 0xFF000000u) << x << "," << y;
            // Blending at 248 of 255 leaves about 7/255 of what was there: over black, a channel
            // of 224 becomes about 218 instead of 224. A difference of 8 therefore allows for the
            // blending and its rounding but not for a wrong colour.
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(a.Channel(ch), b.Channel(ch), 8) << x << "," << y;
        }
    // These two guard against both bitmaps staying black, which would pass the comparison. The
    // first pixel is on the left edge of the Copy outline, the second on the right edge of the
    // blended one.
    EXPECT_EQ(memory.At(1, 4).value, 0xFF20C0E0u);
    EXPECT_NE(memory.At(12, 5).value, 0xFF000000u);
}

} // namespace
