/*
 * Checks the software drawer's circles, discs, triangles, polygons and graphs pixel by pixel, down
 * to single coverage values. Most tests wrap a drawing call in a Draw function and hand it to
 * MapOf, which yields a map of coverages where -1 stands for an unpainted pixel; the test then
 * reads single pixels, the painted count or the map as text. Where blending, clipping or failure
 * matters, the tests draw straight into a ZBitmap and compare raw pixels. The graph tests also
 * check that the caller's point array comes back as it was, even after an exception. Some tests
 * set process-wide state (the exception hook, the system bitmap service, the GDI call log and an
 * armed GDI failure) and have to put it back before they end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTwoColorSource.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "graphics/software/ZShapePixels.h"
#include "platform/gdi/Gdi.h"
#include "tests/graphics/software/DrawerTestUtil.h"
#include "tests/graphics/software/ShapeTestUtil.h"

namespace {

using drawertest::PixelsOf;
using drawertest::RandomBitmap;
using shapetest::CoverageMap;
using shapetest::Draw;
using shapetest::MapOf;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The centre and radius are captured by value, so the returned function outlives this call and can
// be run repeatedly with other modes and colours.
Draw CircleDraw(ZPoint c, int32_t r) {
    return [c, r](ZDrawerToZBitmap& d, ZBlendMode m, ZColor color) { d.Circle(c, r, color, m); };
}
Draw DiscDraw(ZPoint c, int32_t r) {
    return [c, r](ZDrawerToZBitmap& d, ZBlendMode m, ZColor color) { d.FillCircle(c, r, color, m); };
}
Draw TriangleDraw(ZPoint a, ZPoint b, ZPoint c) {
    return [a, b, c](ZDrawerToZBitmap& d, ZBlendMode m, ZColor color) { d.FillTriangle(a, b, c, color, m); };
}
// The vertices are kept as a vector, and each run builds a fresh ZPointArray from them, so one
// Draw can be run many times without one run affecting the next.
Draw PolygonDraw(std::vector<ZPoint> points, ZPoint offset = {0, 0}) {
    return [points, offset](ZDrawerToZBitmap& d, ZBlendMode m, ZColor color) {
        ZPointArray a;
        for (const ZPoint& p : points)
            a.Add(p);
        d.FillPolygon(a, color, m, offset);
    };
}
Draw PolygonFDraw(std::vector<ZPointD> points, ZPoint offset = {0, 0}) {
    return [points, offset](ZDrawerToZBitmap& d, ZBlendMode m, ZColor color) {
        ZPointDArray a;
        for (const ZPointD& p : points)
            a.Add(p);
        d.FillPolygon(a, color, m, offset);
    };
}

// --- Circles ---

// Offsets (dx, dy) from the centre at the coverage, in all four quadrants.
struct RingPixel {
    int32_t r, dx, dy, coverage;
};

TEST(CircleShapes, RingCoverages) {
    // The coverages follow from the exact height of the ring over a column. For radius 2 and dx 1
    // the height is sqrt(3) = 1.732, so the outer pixel (1, 2) gets 0.732 * 255 = 186 and the
    // inner pixel (1, 1) the remaining 69. For radius 5 and dx 3 the height is exactly 4, so (3,
    // 4) gets 255 and (3, 5) gets 0.
    const RingPixel cases[] = {
        {1, 0, 1, 255}, {1, 1, 0, 255}, {1, 1, 1, 0},   {2, 0, 2, 255}, {2, 1, 2, 186}, {2, 2, 1, 186},
        {2, 1, 1, 69},  {3, 1, 3, 211}, {3, 1, 2, 44},  {3, 2, 3, 60},  {3, 3, 2, 60},  {3, 2, 2, 195},
        {4, 0, 4, 255}, {4, 1, 4, 222}, {4, 1, 3, 33},  {4, 2, 4, 118}, {4, 2, 3, 137}, {4, 3, 3, 164},
        {5, 3, 5, 0},   {5, 5, 3, 0},   {5, 4, 4, 0},   {5, 3, 4, 255}, {5, 4, 3, 255}, {5, 1, 5, 229},
        {5, 1, 4, 26},  {5, 2, 5, 148}, {5, 2, 4, 107},
    };
    for (const RingPixel& c : cases) {
        const CoverageMap map = MapOf(CircleDraw({8, 8}, c.r), 17, 17);
        SCOPED_TRACE(map.Text());
        for (int32_t sx : {-1, 1})
            for (int32_t sy : {-1, 1})
                EXPECT_EQ(map.At(8 + sx * c.dx, 8 + sy * c.dy), c.coverage)
                    << c.r << " " << c.dx << "," << c.dy;
    }
    // A pixel painted at coverage 0 still counts as painted: radius 1 gives four axis pixels at
    // 255 and four diagonal ones at 0, eight in all. The centre of the radius 3 ring below is not
    // touched at all, hence -1.
    EXPECT_EQ(MapOf(CircleDraw({8, 8}, 1), 17, 17).Painted(), 8);
    EXPECT_EQ(MapOf(CircleDraw({8, 8}, 3), 17, 17).At(8, 8), -1);
}

TEST(CircleShapes, RadiusZeroPaintsTheCentreFourTimes) {
    struct Case {
        int32_t mode;
        uint32_t pixel, color, result;
    };
    // The results show how often the centre is blended. With Add, blue goes from 0x28 = 40 by four
    // steps of 10 to 80 = 0x50, and red from 60 by four steps of 30 to 180 = 0xB4; a single paint
    // would leave 50 and 90.
    const Case cases[] = {
        {kBlendAlphaBlend, 0xFF000000u, 0x80FFFFFFu, 0xFFEDEDEDu},
        {kBlendAdd, 0xFF3C3228u, 0xFF1E140Au, 0xFFB48250u},
        {kBlendSubtract, 0xFF3C3228u, 0xFF1E140Au, 0xFF000000u},
        {kBlendInvert, 0xFF3C3228u, 0xFF000000u, 0xFF3C3228u},
        {kBlendDifference, 0xFF329632u, 0xFF3264C8u, 0xFF326432u},
    };
    for (const Case& c : cases) {
        ZBitmap b(ZSize{3, 3});
        b.Fill(ZColor(c.pixel));
        ZDrawerToZBitmap d;
        d.SetTarget(&b);
        d.Circle({1, 1}, 0, ZColor(c.color), (ZBlendMode)c.mode);
        EXPECT_EQ(b.At(1, 1).value, c.result) << c.mode;
        // The pixel beside the centre keeps its value, so the repeated painting stays on one
        // pixel.
        EXPECT_EQ(b.At(0, 1).value, c.pixel);
    }
}

TEST(CircleShapes, NegativeRadiusAndClippedRings) {
    // A negative radius draws its absolute value's ring when the square
    // around it lies inside the clip, else nothing.
    EXPECT_EQ(MapOf(CircleDraw({8, 8}, -5), 17, 17).Text(), MapOf(CircleDraw({8, 8}, 5), 17, 17).Text());
    // The square around (3, 8) with radius 5 starts at column -2, outside the clip, so the
    // negative radius draws nothing, while the positive one on the next line still draws its
    // visible part. In the comparison above, the square spans 3 to 13 and fits.
    EXPECT_EQ(MapOf(CircleDraw({3, 8}, -5), 17, 17).Painted(), 0);
    EXPECT_GT(MapOf(CircleDraw({3, 8}, 5), 17, 17).Painted(), 0);
    // A centre outside the clip: only the ring's pixels inside.
    const ZRect clip{4, 0, 16, 16};
    // Clipping may only remove pixels. Inside the clip each coverage has to equal that of the
    // unclipped ring, and columns 0 to 3 have to stay unpainted. Clip edges are inclusive, so
    // column 16 still belongs to the clip.
    const CoverageMap whole = MapOf(CircleDraw({2, 8}, 6), 17, 17),
                      cut = MapOf(CircleDraw({2, 8}, 6), 17, 17, &clip);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 17; ++x)
            EXPECT_EQ(cut.At(x, y), x >= 4 ? whole.At(x, y) : -1) << x << "," << y;
}

TEST(CircleShapes, DiscCoverages) {
    // In the text form "#" is full coverage, "." an unpainted pixel and a number a partial
    // coverage.
    EXPECT_EQ(MapOf(DiscDraw({1, 1}, 1), 3, 3).Text(), "149 # 149\n"
                                                       "# # #\n"
                                                       "149 # 149\n");
    EXPECT_EQ(MapOf(DiscDraw({2, 2}, 2), 5, 5).Text(), ". 195 # 195 .\n"
                                                       "195 # # # 195\n"
                                                       "# # # # #\n"
                                                       "195 # # # 195\n"
                                                       ". 195 # 195 .\n");
    const CoverageMap three = MapOf(DiscDraw({3, 3}, 3), 7, 7);
    // The 7 by 7 box holds 49 pixels, and only its four corners stay unpainted.
    EXPECT_EQ(three.Painted(), 45);
    const int32_t top[] = {-1, 101, 214, 255, 214, 101, -1};
    for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(three.At(x, 0), top[x]) << x;
    EXPECT_EQ(three.At(0, 1), 101);
    EXPECT_EQ(three.At(0, 2), 214);
    EXPECT_EQ(three.At(1, 5), 255);
    // Radius 20: the first row, the second as a body row, and as a cap row
    // when the clip's top edge lies on it.
    const CoverageMap twenty = MapOf(DiscDraw({20, 20}, 20), 41, 41);
    // Row 0 is painted from column 16 to 24, and index i + 4 maps the offset from the centre
    // column to this table. Column 15 is the first one outside it.
    const int32_t firstRow[] = {154, 198, 230, 249, 255, 249, 230, 198, 154};
    for (int32_t i = -4; i <= 4; ++i)
        EXPECT_EQ(twenty.At(20 + i, 0), firstRow[i + 4]) << i;
    EXPECT_EQ(twenty.At(15, 0), -1);
    EXPECT_EQ(twenty.At(12, 1), 98);
    EXPECT_EQ(twenty.At(13, 1), 255);
    const ZRect clip{0, 1, 40, 40};
    // With the clip's top on row 1, that row is drawn by the cap code instead of the body code.
    // The two differ at column 13, where the body gives 255 and the cap 192, while column 12 gets
    // 98 from both. Column 27 is the mirror image of 13 about the centre 20.
    const CoverageMap capped = MapOf(DiscDraw({20, 20}, 20), 41, 41, &clip);
    EXPECT_EQ(capped.At(12, 1), 98);
    EXPECT_EQ(capped.At(13, 1), 192);
    EXPECT_EQ(capped.At(27, 1), 192);
    EXPECT_EQ(capped.At(14, 1), 255);
    // One clipped row through the disc is painted once, as a cap row.
    const ZRect row{0, 25, 40, 25};
    EXPECT_EQ(MapOf(DiscDraw({20, 20}, 20), 41, 41, &row).At(20, 25), 255);
    // Radii 0 and -3 paint nothing.
    EXPECT_EQ(MapOf(DiscDraw({5, 5}, 0), 10, 10).Painted(), 0);
    EXPECT_EQ(MapOf(DiscDraw({5, 5}, -3), 10, 10).Painted(), 0);
}

TEST(CircleShapes, EachPixelIsPaintedOnce) {
    // The clips are the whole bitmap, an inner rectangle, a single row and a single column. The
    // last two make the first and last row or column coincide, where a shape drawn in symmetric
    // parts could easily paint a pixel twice.
    const ZRect clips[] = {{0, 0, 63, 63}, {3, 5, 40, 33}, {0, 40, 63, 40}, {30, 0, 30, 63}};
    // The radii run from 1 to 8 one by one and then go 15, 22 and 29. At the larger ones the disc
    // around (10, 50) also crosses the left and bottom edges of the bitmap.
    for (const ZRect& clip : clips)
        for (int32_t r = 1; r <= 30; r += (r < 8 ? 1 : 7)) {
            SCOPED_TRACE(testing::Message() << "radius " << r << " clip top " << clip.top);
            shapetest::ExpectEachPixelPaintedOnce(CircleDraw({31, 31}, r), 64, 64, &clip);
            shapetest::ExpectEachPixelPaintedOnce(DiscDraw({31, 31}, r), 64, 64, &clip);
            shapetest::ExpectEachPixelPaintedOnce(DiscDraw({10, 50}, r), 64, 64, &clip);
        }
}

TEST(CircleShapes, AnEmptyClipBelowItsTopPaintsNothing) {
    // Top 22 and bottom 19 on a bitmap of 20 rows; the disc reaches above 22.
    ZBitmap b = RandomBitmap(30, 20, 5);
    const std::vector<uint32_t> before = PixelsOf(b);
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    // The disc covers rows 17 to 33, so rows 17 to 19 lie in the bitmap but above the clip. With
    // the top below the bottom, no row may be drawn, not even the single one that a loop running
    // at least once would take.
    d.SetClipRect({0, 22, 29, 30});
    for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        d.FillCircle({10, 25}, 8, ZColor(0xFF808080u), (ZBlendMode)mode);
        d.Circle({10, 25}, 8, ZColor(0xFF808080u), (ZBlendMode)mode);
    }
    EXPECT_EQ(PixelsOf(b), before);
}

// --- Triangles and polygons ---

TEST(PolygonShapes, TrianglesFillTheirBoundary) {
    const CoverageMap t = MapOf(TriangleDraw({0, 0}, {10, 0}, {5, 10}), 12, 12);
    // The boundary belongs to the fill: 61 is the number of whole-number points inside or on the
    // triangle, 41 within and 20 on its edges.
    EXPECT_EQ(t.Painted(), 61);
    // Each of the 12 cells takes two characters, the last one ending in the line break, so 24
    // characters are the whole first row.
    EXPECT_EQ(t.Text().substr(0, 24), "# # # # # # # # # # # .\n");
    // The same corners listed in the opposite direction have to give the same fill.
    EXPECT_EQ(MapOf(TriangleDraw({5, 10}, {10, 0}, {0, 0}), 12, 12).Text(), t.Text());
    // A triangle without height paints nothing, even though its corners differ. Collapsed
    // triangles that do span rows paint one pixel per row: five for the diagonal below and 11 for
    // the vertical line.
    EXPECT_EQ(MapOf(TriangleDraw({0, 0}, {10, 0}, {5, 0}), 12, 12).Painted(), 0);
    EXPECT_EQ(MapOf(TriangleDraw({3, 3}, {3, 3}, {3, 3}), 12, 12).Painted(), 0);
    const CoverageMap line = MapOf(TriangleDraw({0, 0}, {4, 4}, {2, 2}), 12, 12);
    EXPECT_EQ(line.Painted(), 5);
    for (int32_t i = 0; i <= 4; ++i)
        EXPECT_EQ(line.At(i, i), 255);
    EXPECT_EQ(MapOf(TriangleDraw({0, 0}, {0, 10}, {0, 5}), 12, 12).Painted(), 11);
}

TEST(PolygonShapes, PolygonsByTheNonZeroRule) {
    const std::vector<ZPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Both end columns and both end rows are filled, so a side of 10 gives 11 * 11 = 121 pixels.
    // The next line repeats this with the opposite winding.
    EXPECT_EQ(MapOf(PolygonDraw(square), 16, 16).Painted(), 121);
    EXPECT_EQ(MapOf(PolygonDraw({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 16, 16).Painted(), 121);
    const CoverageMap moved = MapOf(PolygonDraw(square, {5, -3}), 16, 16);
    // The offset moves the square to columns 5 to 15 and rows -3 to 7. All 11 columns are visible
    // but only rows 0 to 7, which leaves 11 * 8.
    EXPECT_EQ(moved.Painted(), 11 * 8);
    EXPECT_EQ(moved.At(5, 0), 255);
    EXPECT_EQ(moved.At(15, 7), 255);
    // The outline is a five-pointed star that crosses itself and winds twice around its middle. An
    // even-odd rule would leave a hole at (10, 10); the non-zero rule fills it.
    const CoverageMap star = MapOf(PolygonDraw({{10, 1}, {16, 18}, {1, 7}, {19, 7}, {4, 18}}), 21, 21);
    EXPECT_EQ(star.Painted(), 113);
    EXPECT_EQ(star.At(10, 10), 255);
    // Two points act as a line with one pixel in each of rows 1 to 9. The column is 2 + (y - 1) /
    // 2 with halves rounded up: row 2 gives 2.5 and paints column 3. The horizontal pair further
    // down has no height and paints nothing.
    const CoverageMap two = MapOf(PolygonDraw({{2, 1}, {6, 9}}), 10, 10);
    EXPECT_EQ(two.Painted(), 9);
    for (ZPoint p : {ZPoint{2, 1}, ZPoint{3, 2}, ZPoint{3, 3}, ZPoint{4, 4}, ZPoint{4, 5}, ZPoint{5, 6},
                     ZPoint{5, 7}, ZPoint{6, 8}, ZPoint{6, 9}})
        EXPECT_EQ(two.At(p.x, p.y), 255);
    EXPECT_EQ(MapOf(PolygonDraw({{2, 3}, {9, 3}}), 10, 10).Painted(), 0);
    EXPECT_EQ(MapOf(PolygonDraw({{2, 3}}), 10, 10).Painted(), 0);
    EXPECT_EQ(MapOf(PolygonDraw({}), 10, 10).Painted(), 0);
    const std::vector<ZPoint> sliver = {{0, 0}, {3, 10}, {1, 0}};
    EXPECT_EQ(MapOf(PolygonDraw(sliver), 12, 12).Painted(), 12);
    const ZRect clip{2, 0, 11, 11};
    // Clipping must not shift the pixels of rows narrower than one pixel. In row 4 the edges stand
    // at 0.3 * 4 = 1.2 and 1 + 0.2 * 4 = 1.8, so nothing may appear in column 2. In row 5 they
    // stand at 1.5 and 2, and column 2 is filled.
    const CoverageMap cut = MapOf(PolygonDraw(sliver), 12, 12, &clip);
    EXPECT_EQ(cut.Painted(), 6);
    EXPECT_EQ(cut.At(2, 4), -1);
    EXPECT_EQ(cut.At(2, 5), 255);
}

TEST(PolygonShapes, DoubleVerticesAreTruncatedTowardZero) {
    // The offset is added before the truncation: -0.5 + 1 = 0.5 becomes 0 and 5.9 + 1 = 6.9
    // becomes 6. Truncating first would turn -0.5 into 0 and place the left edge at column 1.
    EXPECT_EQ(
        MapOf(PolygonFDraw({{-0.5, -0.5}, {5.9, -0.5}, {5.9, 5.9}, {-0.5, 5.9}}, {1, 1}), 10, 10).Text(),
        MapOf(PolygonDraw({{0, 0}, {6, 0}, {6, 6}, {0, 6}}), 10, 10).Text());
    // 0.7 becomes 0, and both 3.2 and 3.9 become 3, so the fill covers 4 * 4 pixels.
    EXPECT_EQ(MapOf(PolygonFDraw({{0.7, 0.7}, {3.2, 0.7}, {3.2, 3.9}, {0.7, 3.9}}), 10, 10).Painted(), 16);
    // Not finite, or beyond 32 bits: nothing.
    for (double bad : {kNotANumber, std::numeric_limits<double>::infinity(), 3e9, -3e9})
        EXPECT_EQ(MapOf(PolygonFDraw({{0, 0}, {bad, 0}, {6, 6}}), 10, 10).Painted(), 0) << bad;
}

TEST(PolygonShapes, FarVerticesAreCutToTheFixedPointBand) {
    // Triangles reaching far beyond 16.16 columns fill what the same shape
    // fills from nearby vertices, but for one pixel along cut edges.
    struct Case {
        std::vector<ZPoint> far, near;
    };
    // Within the 24 by 24 view each pair shows the same outline. In the last case the long slanted
    // edge passes far outside the view, so the triangle looks like a rectangle starting at (5, 2),
    // which is what its near counterpart draws.
    const Case cases[] = {
        {{{-1000000000, -1}, {1000000000, -1}, {1000000000, 30}, {-1000000000, 30}},
         {{-100, -1}, {100, -1}, {100, 30}, {-100, 30}}},
        {{{INT32_MIN, 5}, {INT32_MAX, 5}, {5, 20}}, {{-1000, 5}, {1000, 5}, {5, 20}}},
        {{{5, 2}, {200000, 2}, {5, 200000}}, {{5, 2}, {40, 2}, {40, 40}, {5, 40}}},
    };
    for (const Case& c : cases) {
        const CoverageMap far = MapOf(PolygonDraw(c.far), 24, 24), near = MapOf(PolygonDraw(c.near), 24, 24);
        int32_t differ = 0;
        for (size_t i = 0; i < far.values.size(); ++i)
            differ += far.values[i] != near.values[i];
        // The limit of 24 allows one differing pixel for each row of the view.
        EXPECT_LE(differ, 24) << far.Text() << "\n" << near.Text();
        // Two blank maps would also agree, so the far shape has to have painted something.
        EXPECT_GT(far.Painted(), 100);
    }
    // Column 65546 would wrap to column 10 in 16.16.
    EXPECT_EQ(MapOf(PolygonDraw({{0, 0}, {65546, 0}, {65546, 10}, {0, 10}}), 24, 24).Painted(), 24 * 11);
    // The slanted edge falls only 20 rows over 65546 columns. Within the first 24 columns it does
    // not reach row 1, so only row 0 is painted.
    EXPECT_EQ(MapOf(TriangleDraw({0, 0}, {65546, 0}, {65546, 20}), 24, 24).Painted(), 24);
    // The offset's sums are formed in 64 bits.
    EXPECT_EQ(
        MapOf(PolygonDraw({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {INT32_MAX, INT32_MAX}), 24, 24).Painted(),
        0);
    // The sums INT32_MAX + INT32_MIN = -1 and INT32_MAX - 20 + INT32_MIN = -21 fit in 32 bits
    // again, so this polygon has to match the one given directly at those columns.
    EXPECT_EQ(
        MapOf(PolygonDraw({{INT32_MAX, 0}, {INT32_MAX, 10}, {INT32_MAX - 20, 10}}, {INT32_MIN, 0}), 24, 24)
            .Painted(),
        MapOf(PolygonDraw({{-1, 0}, {-1, 10}, {-21, 10}}), 24, 24).Painted());
}

// --- Every mode ---

class ShapeModes : public ::testing::TestWithParam<int32_t> {};

TEST_P(ShapeModes, MatchThePixelFunctionAtTheCoverageMap) {
    const int32_t mode = GetParam();
    const ZRect clip{3, 2, 27, 25};
    // The shapes are placed so that several of them cross the clip, and some, such as the circle
    // around (4, 4) with radius 6, also cross the edge of the bitmap. Each is checked without the
    // clip and then with it.
    for (const Draw& draw : {CircleDraw({15, 14}, 9), CircleDraw({4, 4}, 6), DiscDraw({15, 14}, 10),
                             DiscDraw({25, 3}, 7), TriangleDraw({1, 2}, {28, 9}, {9, 27}),
                             PolygonDraw({{10, 1}, {16, 18}, {1, 7}, {19, 7}, {4, 18}}, {2, 3}),
                             PolygonFDraw({{0.5, 26.5}, {14.2, -3.5}, {29.9, 26.7}})}) {
        shapetest::ExpectModeMatchesCoverage(draw, mode, 30, 28);
        shapetest::ExpectModeMatchesCoverage(draw, mode, 30, 28, &clip);
    }
}

// Range leaves out its end, so the modes run from 1 to kBlendModeCount - 1. GoogleTest requires
// the generated names to be unique and made of letters, digits and underscores, which binds the
// name of each blend mode tested here.
INSTANTIATE_TEST_SUITE_P(AllModes, ShapeModes, ::testing::Range(1, (int)kBlendModeCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return GetBlendModeName(info.param).ToStdString();
                         });

// --- Graphs ---

ZPointDArray Curve(std::initializer_list<ZPointD> points) {
    ZPointDArray a;
    for (const ZPointD& p : points)
        a.Add(p);
    return a;
}

std::vector<ZPointD> PointsOf(const ZPointDArray& a) {
    return {a.begin(), a.end()};
}

// Fills the graph in Copy of an opaque colour on a sentinel canvas.
CoverageMap GraphMap(const std::function<void(ZDrawerToZBitmap&, ZColor)>& draw, int32_t w, int32_t h) {
    // The mode MapOf passes in is dropped. The callers name kBlendCopy themselves, so a new caller
    // has to do the same for the coverages to be right.
    return MapOf([&](ZDrawerToZBitmap& d, ZBlendMode, ZColor c) { draw(d, c); }, w, h);
}

TEST(Graphs, HorizontalGraphFillsDownToTheBaselineAndGivesTheCurveBack) {
    ZPointDArray curve = Curve({{0, 5}, {5, 2}, {10, 8}, {15, 3}});
    const CoverageMap map = GraphMap(
        [&](ZDrawerToZBitmap& d, ZColor c) {
            // Curve and base colour are the same here, so the map does not depend on which of the
            // two the fill uses.
            ZTwoColorSource colors(c, c);
            d.PaintHorizontalGraph(curve, 12, colors, kBlendCopy, {0, 0});
        },
        20, 16);
    // The count adds up the columns from the curve down to row 12, both included: column 0 has
    // rows 5 to 12, which is 8 pixels, and column 5 has rows 2 to 12, which is 11.
    EXPECT_EQ(map.Painted(), 130);
    for (int32_t x = 0; x <= 15; ++x)
        EXPECT_EQ(map.At(x, 12), 255);
    // The polygon is formed in the caller's own array by adding two points that close it at the
    // baseline. Afterwards the points and also the capacity have to be back to four.
    EXPECT_EQ(PointsOf(curve), (std::vector<ZPointD>{{0, 5}, {5, 2}, {10, 8}, {15, 3}}));
    EXPECT_EQ(curve.Capacity(), 4);
    ZPointDArray crossing = Curve({{0, 2}, {10, 14}, {20, 2}});
    const CoverageMap both = GraphMap(
        [&](ZDrawerToZBitmap& d, ZColor c) {
            ZTwoColorSource colors(c, c);
            d.PaintHorizontalGraph(crossing, 8, colors, kBlendCopy, {0, 0});
        },
        22, 16);
    // The curve dips below the baseline at row 8 in the middle, and both sides are filled: column
    // 0 has rows 2 to 8, and column 10 has rows 8 to 14, seven pixels each.
    EXPECT_EQ(both.Painted(), 79);
    // The vertices are truncated to (0, 2) and (10, 6), so column 0 is filled from row 2 to 12.
    ZPointDArray halves = Curve({{0.5, 2.5}, {10.5, 6.5}});
    EXPECT_EQ(GraphMap(
                  [&](ZDrawerToZBitmap& d, ZColor c) {
                      ZTwoColorSource colors(c, c);
                      d.PaintHorizontalGraph(halves, 12, colors, kBlendCopy, {0, 0});
                  },
                  14, 14)
                  .Painted(),
              95);
    // One point or none: nothing, the array untouched.
    for (ZPointDArray few : {Curve({}), Curve({{3, 3}})}) {
        const int32_t count = few.Count();
        EXPECT_EQ(GraphMap(
                      [&](ZDrawerToZBitmap& d, ZColor c) {
                          ZTwoColorSource colors(c, c);
                          d.PaintHorizontalGraph(few, 12, colors, kBlendCopy, {0, 0});
                      },
                      14, 14)
                      .Painted(),
                  0);
        EXPECT_EQ(few.Count(), count);
    }
}

TEST(Graphs, ACurveOf31PointsGoesBackToItsInlineStorage) {
    ZPointDArray curve;
    for (int32_t i = 0; i < 31; ++i)
        curve.Add({(double)i, (double)(i % 5)});
    const std::vector<ZPointD> before = PointsOf(curve);
    ZBitmap b(ZSize{40, 20});
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    ZTwoColorSource colors(ZColor(0xFF0000FFu), ZColor(0xFF00FF00u));
    // Closing the polygon takes the array from 31 to 33 points for the duration of the fill. The
    // checks below demand that it is not left in a larger block afterwards.
    d.PaintHorizontalGraph(curve, 12, colors, kBlendAlphaBlend, {0, 0});
    EXPECT_EQ(PointsOf(curve), before);
    EXPECT_EQ(curve.Capacity(), 31);
    EXPECT_TRUE(curve.UsesInlineStorage());
    // Filled with the base colour.
    EXPECT_EQ(b.At(10, 11).value, 0xFF00FF00u);
}

TEST(Graphs, IntervalGraphFillsTheBandBetweenTwoCurves) {
    ZPointDArray upper = Curve({{0, 2}, {10, 2}, {20, 2}});
    const ZPointDArray lower = Curve({{0, 8}, {10, 12}, {20, 8}});
    const CoverageMap band = GraphMap(
        [&](ZDrawerToZBitmap& d, ZColor c) {
            d.PaintHorizontalIntervalGraph(upper, lower, c, kBlendCopy, {0, 0});
        },
        22, 16);
    // Both curves are given from left to right, so one has to be walked backwards to close the
    // band without crossing itself. Column 0 then has rows 2 to 8, 7 pixels, and column 10 has
    // rows 2 to 12, 11 pixels.
    EXPECT_EQ(band.Painted(), 179);
    EXPECT_EQ(PointsOf(upper), (std::vector<ZPointD>{{0, 2}, {10, 2}, {20, 2}}));
    EXPECT_EQ(PointsOf(lower), (std::vector<ZPointD>{{0, 8}, {10, 12}, {20, 8}}));
    ZPointDArray alone = Curve({{0, 3}, {10, 5}, {20, 3}});
    // Without a lower curve the upper curve's own points form the polygon, here a flat triangle
    // between rows 3 and 5.
    EXPECT_EQ(GraphMap(
                  [&](ZDrawerToZBitmap& d, ZColor c) {
                      d.PaintHorizontalIntervalGraph(alone, Curve({}), c, kBlendCopy, {0, 0});
                  },
                  22, 16)
                  .Painted(),
              33);
    // The curves may differ in their number of points. At column 8 the band runs from row 3 to 11,
    // so row 7 lies inside it.
    ZPointDArray three = Curve({{0, 1}, {8, 3}, {16, 1}});
    const CoverageMap uneven = GraphMap(
        [&](ZDrawerToZBitmap& d, ZColor c) {
            d.PaintHorizontalIntervalGraph(three, Curve({{0, 9}, {4, 10}, {8, 11}, {12, 10}, {16, 9}}), c,
                                           kBlendCopy, {0, 0});
        },
        18, 14);
    EXPECT_EQ(uneven.At(8, 7), 255);
    EXPECT_EQ(three.Count(), 3);
    // The same array as both curves: its points are read before it grows.
    ZPointDArray same;
    for (int32_t i = 0; i < 30; ++i)
        same.Add({(double)i, (double)(2 + i % 3)});
    const std::vector<ZPointD> before = PointsOf(same);
    ZBitmap b(ZSize{32, 8});
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    d.PaintHorizontalIntervalGraph(same, same, ZColor(0xFF0000FFu), kBlendCopy, {0, 0});
    EXPECT_EQ(PointsOf(same), before);
}

// Fails on the colour it is asked for.
class ThrowingColors : public ZTwoColorSource {
public:
    ThrowingColors() : ZTwoColorSource(ZColor(0), ZColor(0)) {}
    // The exception arises inside the graph call when it asks for the fill colour, before
    // FillPolygon is reached.
    ZColor& GetBaseColor(ZColor&, float) override { throw std::runtime_error("colour"); }
};

// Global because the hook receives nothing but the text. The test clears it before use.
std::vector<std::string> graphReports;
void RecordGraphReport(const ZString& text) {
    graphReports.push_back(text.ToStdString());
}

// Replaces FillPolygon: counts the calls and what they filled, and throws when told.
class FillRecorder : public ZDrawerToZBitmap {
public:
    using ZDrawerToZBitmap::FillPolygon;
    // The call is recorded before the throw, so failing fills are listed too. The
    // using-declaration keeps the base class's other FillPolygon overloads from being hidden by
    // this one.
    void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode, const ZPoint&) override {
        filled.push_back(points.Count());
        colors.push_back(color.value);
        if (fail) throw std::runtime_error("fill");
    }
    std::vector<int32_t> filled;
    std::vector<uint32_t> colors;
    bool fail = false;
};

TEST(Graphs, FailuresGiveTheCurveBackAndFillsGoThroughFillPolygon) {
    graphReports.clear();
    ZUnknownExceptionHook old = SetUnknownExceptionHook(RecordGraphReport);
    FillRecorder d;
    ZBitmap b(ZSize{8, 8});
    d.SetTarget(&b);
    ZPointDArray curve = Curve({{0, 1}, {5, 2}, {7, 1}});
    ThrowingColors throwing;
    // The exception does not reach the test: the graph call catches it, reports it through the
    // hook and restores the curve to three points.
    d.PaintHorizontalGraph(curve, 6, throwing, kBlendAlphaBlend, {0, 0});
    EXPECT_EQ(curve.Count(), 3);
    EXPECT_TRUE(d.filled.empty());
    ZTwoColorSource colors(ZColor(0xFF111111u), ZColor(0xFF222222u));
    d.PaintHorizontalGraph(curve, 6, colors, kBlendAlphaBlend, {0, 0});
    d.PaintHorizontalIntervalGraph(curve, Curve({{7, 5}, {0, 5}}), ZColor(0xFF333333u), kBlendAlphaBlend,
                                   {0, 0});
    // Each fill got five points: the three of the curve plus two at the baseline, or plus the two
    // of the lower curve.
    EXPECT_EQ(d.filled, (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(d.colors, (std::vector<uint32_t>{0xFF222222u, 0xFF333333u}));
    d.fail = true;
    d.PaintHorizontalGraph(curve, 6, colors, kBlendAlphaBlend, {0, 0});
    d.PaintHorizontalIntervalGraph(curve, curve, ZColor(0xFF333333u), kBlendAlphaBlend, {0, 0});
    // The old hook goes back before the checks, so later tests do not report into this list.
    SetUnknownExceptionHook(old);
    EXPECT_EQ(PointsOf(curve), (std::vector<ZPointD>{{0, 1}, {5, 2}, {7, 1}}));
    // Three calls failed, one on the colour and two on the fill. The two successful calls in
    // between report nothing.
    EXPECT_EQ(graphReports,
              (std::vector<std::string>{"SYSTEM EXCEPTION! ZDrawerToZBitmap::PaintHorizontalGraph",
                                        "SYSTEM EXCEPTION! ZDrawerToZBitmap::PaintHorizontalGraph",
                                        "SYSTEM EXCEPTION! "
                                        "ZDrawerToZBitmap::PaintHorizontalIntervalGraph"}));
}

TEST(Graphs, TwoColorSourceScalesBothAlphas) {
    ZTwoColorSource colors(ZColor(0x80102030u), ZColor(0xFF405060u));
    EXPECT_FALSE(colors.IsUniform());
    // Scaling builds on the alpha already stored and is held within 0 to 255. The curve's 128
    // becomes 192 = 0xC0 and then 96 = 0x60, while the base stays at 255 and then becomes 127, the
    // fraction of 127.5 being dropped.
    colors.ScaleAlpha(1.5f);
    ZColor out;
    EXPECT_EQ(colors.GetCurveColor(out, 0.3f).value, 0xC0102030u);
    EXPECT_EQ(colors.GetBaseColor(out, 0.9f).value, 0xFF405060u);
    colors.ScaleAlpha(0.5f);
    EXPECT_EQ(colors.GetCurveColor(out, 0).A(), 0x60);
    EXPECT_EQ(colors.GetBaseColor(out, 0).A(), 127);
    colors.ScaleAlpha(-2.0f);
    EXPECT_EQ(colors.GetCurveColor(out, 0).A(), 0);
    EXPECT_TRUE(ZTwoColorSource(ZColor(5), ZColor(5)).IsUniform());
}

// --- The device path and hostile geometry ---

TEST(CircleShapes, DevicePathByFlagModeAlphaAndSystemBitmap) {
    InstallGdiSystemBitmapService();
    struct Case {
        bool fill, systemCurves;
        int32_t mode;
        uint8_t alpha;
        bool systemBitmap, device;
    };
    // The device is expected only with system curves on, a system bitmap as target, and either
    // Copy at whatever alpha or AlphaBlend from alpha 240 up. The rows change one condition at a
    // time, first for the ring and then for the disc.
    const Case cases[] = {
        {false, true, kBlendAlphaBlend, 239, true, false}, {false, true, kBlendAlphaBlend, 240, true, true},
        {false, true, kBlendCopy, 0, true, true},          {false, false, kBlendCopy, 255, true, false},
        {false, true, kBlendCopy, 255, false, false},      {false, true, kBlendAdd, 255, true, false},
        {true, true, kBlendAlphaBlend, 239, true, false},  {true, true, kBlendAlphaBlend, 240, true, true},
        {true, true, kBlendCopy, 0, true, true},           {true, false, kBlendAlphaBlend, 255, true, false},
        {true, true, kBlendAlphaBlend, 255, false, false}, {true, true, kBlendAdd, 255, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fill << " " << c.systemCurves << " " << c.mode << " "
                                        << (int)c.alpha << " " << c.systemBitmap);
        ZBitmap target;
        if (c.systemBitmap)
            target.CreateDirectGdiBitmap({12, 12});
        else
            target.SetSize({12, 12});
        target.Fill(ZColor(0xFF000000u));
        target.ClearChanged();
        ZDrawerToZBitmap d;
        d.SetTarget(&target);
        d.useSystemCurves = c.systemCurves;
        const ZColor color((uint32_t)c.alpha << 24 | 0x20C0E0u);
        // The log is switched on only after the target has been set up and is taken before it is
        // switched off, so it holds the calls of this one drawing.
        platform::GdiSetCallLog(true);
        if (c.fill)
            d.FillCircle({5, 5}, 4, color, (ZBlendMode)c.mode);
        else
            d.Circle({5, 5}, 4, color, (ZBlendMode)c.mode);
        std::vector<std::string> ellipses;
        for (const std::string& line : platform::GdiTakeCallLog())
            if (line.rfind("Ellipse ", 0) == 0) ellipses.push_back(line);
        platform::GdiSetCallLog(false);
        // GDI leaves out the right and bottom edge of an ellipse's box. Centre 5 and radius 4
        // cover pixels 1 to 9, so the box ends at 5 + 4 + 1 = 10.
        EXPECT_EQ(ellipses,
                  c.device ? std::vector<std::string>{"Ellipse 1 1 10 10"} : std::vector<std::string>{});
        EXPECT_TRUE(target.IsChanged());
        // The top axis pixel: opaque on the device, the rule at full coverage otherwise.
        ZColor software(0xFF000000u);
        kBlendFunctions[c.mode](software, color, c.alpha);
        // The device writes an opaque pixel even for Copy with alpha 0, while the loops give what
        // the blend function makes of the colour's own alpha.
        EXPECT_EQ(target.At(5, 1).value, c.device ? 0xFF20C0E0u : software.value);
    }
    // A failing step leaks nothing and leaves the circle to the loops.
    for (const char* failure :
         {"CreateCompatibleDC", "CreatePen", "GetStockObject", "CreateSolidBrush", "Ellipse"}) {
        for (bool fill : {false, true}) {
            // GetStockObject is tried with the ring only and CreateSolidBrush with the disc only.
            // A failure that no call meets would leave the device path working, and the comparison
            // with the loops would mean nothing.
            if ((fill && std::string(failure) == "GetStockObject") ||
                (!fill && std::string(failure) == "CreateSolidBrush"))
                continue;
            // The target and the drawer live only inside the lambda, so the handles they hold are
            // released before the live count is compared.
            auto draw = [&](bool section) {
                ZBitmap target;
                shapetest::MakeBlackTarget(target, {12, 12}, section);
                ZDrawerToZBitmap d;
                d.SetTarget(&target);
                d.useSystemCurves = 1;
                if (fill)
                    d.FillCircle({5, 5}, 4, ZColor(0xFFFFFFFFu), kBlendCopy);
                else
                    d.Circle({5, 5}, 4, ZColor(0xFFFFFFFFu), kBlendCopy);
                return PixelsOf(target);
            };
            const int64_t live = platform::GdiLiveHandleCount();
            platform::GdiFailNext(failure);
            const std::vector<uint32_t> drawn = draw(true);
            // The failure is disarmed before the reference drawing, which uses a plain bitmap and
            // so goes through the loops.
            platform::GdiFailNext("");
            EXPECT_EQ(platform::GdiLiveHandleCount(), live) << failure;
            EXPECT_EQ(drawn, draw(false)) << failure << " " << fill;
        }
    }
    SetSystemBitmapService(nullptr);
}

TEST(CircleShapes, HostileCentresAndRadiiEndPromptlyInsideTheClip) {
    const ZRect clip{2, 2, 29, 21};
    // 46340 is the largest number whose square fits in 32 signed bits: 46340 squared is
    // 2147395600, while 46341 squared exceeds INT32_MAX. INT32_MIN is among the values because it
    // has no positive counterpart in 32 bits.
    const int32_t coordinates[] = {INT32_MIN, -1000000000, -46340, 0, 15, 46340, 1000000000, INT32_MAX};
    const int32_t radii[] = {INT32_MIN, -1000000000, -46341, 1, 46340, 46341, 1000000000, INT32_MAX};
    ZBitmap b = RandomBitmap(32, 24, 6);
    // The same size and seed give the same pixels, so this serves as the untouched copy.
    const ZBitmap before = RandomBitmap(32, 24, 6);
    ZDrawerToZBitmap d;
    d.SetTarget(&b);
    d.SetClipRect(clip);
    for (int32_t x : coordinates)
        for (int32_t r : radii) {
            d.Circle({x, 10}, r, ZColor(0xFF102030u), kBlendAdd);
            d.FillCircle({x, x}, r, ZColor(0xFF102030u), kBlendAdd);
        }
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x)
            if (!InsideClip(clip, x, y)) {
                // Only pixels outside the clip are compared; those inside may change, and their
                // values are not checked.
                EXPECT_EQ(b.At(x, y).value, before.At(x, y).value) << x << "," << y;
            }
    // Above 46340 the ring paints nothing; the disc still fills.
    EXPECT_EQ(MapOf(CircleDraw({-46341, 5}, 46341), 8, 8).Painted(), 0);
    // Both rings reach column 0 at row 5, since the centre plus the radius is 0, so only the size
    // of the radius decides whether something is painted.
    EXPECT_GT(MapOf(CircleDraw({-46340, 5}, 46340), 8, 8).Painted(), 0);
    // The top of this disc touches row 0, and its edge is so flat across eight columns that the
    // whole bitmap is covered.
    EXPECT_EQ(MapOf(DiscDraw({4, 1000000000}, 1000000000), 8, 8).Painted(), 64);
}

} // namespace
