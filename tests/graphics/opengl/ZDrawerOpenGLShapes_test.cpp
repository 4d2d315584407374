// The OpenGL drawer's lines, rectangles, round shapes, polylines and graphs:
// primitive kinds and vertex counts through the call recorder, the mask
// rasterisers as coverage tables, filled shapes against the software
// drawer's.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/ZAlphaMask.h"
#include "tests/graphics/opengl/GLTestHarness.h"

using namespace gltest;

namespace {

// Copies the coverage bytes row by row from the top into a vector, so that a whole mask compares
// with a literal table. Width times height bytes are read in one run, which relies on rows without
// padding.
std::vector<uint8_t> Coverage(const ZAlphaMask& m) {
    return {m.GetCoverage(), m.GetCoverage() + m.GetWidth() * m.GetHeight()};
}

// Every glDrawArrays as (mode, count).
std::vector<std::pair<int, int>> Draws(const CallRecorder& r) {
    // args[1], the index of the first vertex, is left out; the order of the calls is kept, so
    // expectations can list the draws in sequence.
    std::vector<std::pair<int, int>> out;
    for (const Call& c : r.Named("glDrawArrays"))
        out.push_back({(int)c.args[0], (int)c.args[2]});
    return out;
}

// The comparison adds 1 for a match and 0 otherwise. Callers counting GL_QUADS have to allow for
// the quad that copies the finished frame to the window.
int Begins(const CallRecorder& r, GLenum mode) {
    int n = 0;
    for (const Call& c : r.Named("glBegin"))
        n += c.args[0] == mode;
    return n;
}

const ZColor kWhite(0xFFFFFFFFu);

} // namespace

// The 149 agrees with 255 * (1 + 1 - sqrt 2) = 149.4 cut to a whole number: a pixel one step
// diagonally from the arc's centre lies sqrt 2 away, and coverage fades out over the pixel beyond
// radius 1.
TEST(AlphaMaskShapes, SmallRoundRectangleAndDiscAsTables) {
    ZAlphaMask corner;
    corner.SetSize({4, 4});
    corner.Fill(0);
    corner.FillRoundRectangle({0, 0, 3, 3}, 2, 255);
    EXPECT_EQ(Coverage(corner), (std::vector<uint8_t>{149, 255, 255, 149, 255, 255, 255, 255, 255, 255, 255,
                                                      255, 149, 255, 255, 149}));
    ZAlphaMask disc;
    disc.SetSize({3, 3});
    disc.Fill(0);
    // Pixels at exactly the radius are still fully covered, so radius 1 fills 2 * 1 + 1 = 3 pixels
    // across the middle.
    disc.FillCircle({1, 1}, 1, 255);
    EXPECT_EQ(Coverage(disc), (std::vector<uint8_t>{149, 255, 149, 255, 255, 255, 149, 255, 149}));
    // Half the value, and the clip keeps a disc reaching past the mask whole.
    disc.Fill(0);
    // The centre sits in column 0, so the disc's left column falls outside the mask. The value
    // scales the edge too: 127 * 0.586 gives 74.
    disc.FillCircle({0, 1}, 1, 127);
    EXPECT_EQ(Coverage(disc), (std::vector<uint8_t>{127, 74, 0, 127, 127, 0, 127, 74, 0}));
}

// With 41 = 2 * 20 + 1 pixels a side the centre is a pixel of its own, and the mirror image of
// column x is 40 - x.
TEST(AlphaMaskShapes, LargeShapesAreSymmetricAndSolidInside) {
    ZAlphaMask disc;
    disc.SetSize({41, 41});
    disc.Fill(0);
    disc.FillCircle({20, 20}, 20, 255);
    // Partly covered pixels count by their share: the sum divided by 255 is the area in pixels. It
    // is held against a radius of 20.5, half a pixel beyond the last full one, about 1320 with 3
    // percent allowed.
    int64_t sum = 0;
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x) {
            EXPECT_EQ(disc.At(x, y), disc.At(40 - x, y)) << x << "," << y;
            EXPECT_EQ(disc.At(x, y), disc.At(x, 40 - y)) << x << "," << y;
            sum += disc.At(x, y);
        }
    EXPECT_EQ(disc.At(20, 20), 255);
    EXPECT_EQ(disc.At(0, 0), 0);
    // About the disc's area in full pixels.
    EXPECT_NEAR(sum / 255.0, 3.14159 * 20.5 * 20.5, 40);
}

// The corner radius is cut to (shorter side - 1) / 2. Up to 64 the corners come from a cached
// mask, so a shape takes four corner quads and three for the rest; beyond that it becomes one
// triangle strip. Rectangles include their right and bottom edges: {0, 0, 9, 4} is 10 by 5 pixels.
TEST_F(GLTest, RoundRectanglesByRadius) {
    auto window = Open(300, 300);
    ASSERT_TRUE(window->attached);
    const struct {
        ZRect rect;
        int32_t radius;
        int masks, quads, strip;
    } cases[] = {
        {{0, 0, 9, 4}, 10, 4, 7, 0},     // R = (5 - 1) / 2 = 2
        {{0, 0, 9, 4}, 0, 0, 1, 0},      // a plain fill
        {{0, 0, 9, 1}, 5, 0, 1, 0},      // two pixels high: R = 0
        {{0, 0, 299, 299}, 64, 4, 7, 0}, // the largest cached corner
        {{0, 0, 299, 299}, 65, 0, 0, 264},
    };
    for (const auto& c : cases) {
        CallRecorder recorder;
        window->Paint([&](ZDrawer& d) { d.FillRoundRectangle(c.rect, c.radius, kWhite, kBlendAlphaBlend); });
        // The four corners are parts of one texture, hence a single upload for them.
        EXPECT_EQ(Uploads(recorder), c.masks ? 1 : 0) << c.radius;
        EXPECT_EQ(Begins(recorder, GL_QUADS), c.quads + 1) << c.radius; // and the copy to the window
        const auto draws = Draws(recorder);
        if (c.strip)
            EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{GL_TRIANGLE_STRIP, c.strip}}));
        else
            EXPECT_TRUE(draws.empty());
    }
    // A corner mask measures twice its radius a side, with no middle pixel: the four quarters meet
    // directly.
    EXPECT_EQ(window->drawer.GetCornerMask(2).GetSize(), (ZSize{4, 4}));
    EXPECT_EQ(window->drawer.GetCornerMask(64).GetSize(), (ZSize{128, 128}));
    // A cached corner is not uploaded again for another colour.
    CallRecorder again;
    // Radius 2 is within the limit for this height, so it lands on the mask uploaded by the first
    // case. The colour is applied when drawing and is not part of the mask.
    window->Paint([&](ZDrawer& d) { d.FillRoundRectangle({0, 0, 9, 4}, 2, ZColor(0x80FF0000u), kBlendAdd); });
    EXPECT_EQ(Uploads(again), 0);
}

TEST_F(GLTest, CirclesAndDiscsByRadius) {
    auto window = Open(300, 300);
    ASSERT_TRUE(window->attached);
    CallRecorder recorder;
    // Radius 0 becomes a single point, radius 1 an outline of 8 vertices. Radius 65 is one beyond
    // the largest cached disc and is drawn as geometry.
    window->Paint([&](ZDrawer& d) {
        d.Circle({5, 5}, 0, kWhite, kBlendAlphaBlend);
        d.Circle({5, 5}, 1, kWhite, kBlendAlphaBlend);
        d.FillCircle({150, 150}, 65, kWhite, kBlendAlphaBlend);
    });
    EXPECT_EQ(Begins(recorder, GL_POINTS), 1);
    // The outline counts fit 4 * (radius + 1): 8 for radius 1 and 264 for 65. The strip's 530 is 2
    // * (264 + 1), two vertices for each outline point with the first pair repeated to close the
    // ring.
    EXPECT_EQ(Draws(recorder), (std::vector<std::pair<int, int>>{
                                   {GL_LINE_LOOP, 8}, {GL_POLYGON, 264}, {GL_TRIANGLE_STRIP, 530}}));
    // The order matters: red comes first and uploads the mask, and green, whose R() is 0, must
    // find it cached.
    for (ZColor color : {ZColor(0xFFFF0000u), ZColor(0x8000FF00u)}) {
        recorder.Clear();
        window->Paint([&](ZDrawer& d) { d.FillCircle({150, 150}, 64, color, kBlendAlphaBlend); });
        EXPECT_EQ(Uploads(recorder), color.R() ? 1 : 0);
    }
    // A disc mask has a middle pixel, so its side is 2 * 64 + 1, unlike the corner mask's 128.
    EXPECT_EQ(window->drawer.GetCircleMask(64).GetSize(), (ZSize{129, 129}));
}

// The first LineTo sets the pen's state and opens a line strip that later calls extend. OpenGL
// accepts no change of line width or blending between glBegin and glEnd, so the thick pen of the
// fourth point has no effect until the run is ended.
TEST_F(GLTest, LineRunsKeepTheirFirstPen) {
    auto window = Open(20, 20);
    ASSERT_TRUE(window->attached);
    CallRecorder recorder;
    window->Paint([&](ZDrawer& d) {
        const ZPen thin{kWhite, 1, kBlendAlphaBlend}, thick{ZColor(0xFFFF0000u), 3, kBlendAdd};
        d.LineTo({0, 0}, thin);
        d.LineTo({5, 0}, thin);
        d.LineTo({5, 5}, thin);
        d.LineTo({9, 9}, thick);
        d.EndLineTo();
        d.EndLineTo(); // no second glEnd
    });
    std::vector<int> modes;
    const auto primitives = recorder.Primitives(&modes);
    ASSERT_EQ(modes.size(), 2u); // the run and the copy to the window
    EXPECT_EQ(modes[0], GL_LINE_STRIP);
    // One vertex for each LineTo, the one with the other pen included.
    EXPECT_EQ(recorder.Count("glVertex2i"), 4);
    EXPECT_EQ(recorder.Named("glLineWidth").size(), 1u);
    // The thin pen's blending. The thick pen's kBlendAdd would have put GL_ONE here.
    EXPECT_EQ(recorder.Named("glBlendFunc")[0].args[1], GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(recorder.Count("glEnd"), 2);
}

// Polylines of two points, a gradient in a reversed rectangle and interval graphs with fewer than
// three common points must add neither quads nor strips. The one strip expected is the first
// graph's: min(5, 3) = 3 points with an upper and a lower vertex each, 6 in all.
TEST_F(GLTest, TooFewPointsDrawNothingAndIntervalsStopAtTheShorterCurve) {
    // (A polygon of three points fills: PolygonsCoverWhatTheSoftwareDrawerCovers.)
    auto window = Open(20, 20);
    ASSERT_TRUE(window->attached);
    ZPointArray two;
    two.Add({0, 0});
    two.Add({5, 5});
    ZPointDArray twoF;
    twoF.Add({0, 0});
    twoF.Add({5, 5});
    ZPointDArray upper, shortLower;
    for (int i = 0; i < 5; ++i)
        upper.Add({(double)i, 2.0});
    for (int i = 0; i < 3; ++i)
        shortLower.Add({(double)i, 9.0});
    CallRecorder recorder;
    window->Paint([&](ZDrawer& d) {
        const ZPen pen{kWhite, 2, kBlendAlphaBlend};
        d.PolyLine(two, pen, {0, 0});
        d.PolyLineF(twoF, pen, {0, 0});
        d.FillRectangleGradient({5, 0, 0, 5}, kWhite, kWhite, 1, kBlendAlphaBlend);
        d.PaintHorizontalIntervalGraph(upper, shortLower, kWhite, kBlendAlphaBlend, {0, 0});
        // Leaves two points in common, one too few, so the second graph adds no strip.
        shortLower.RemoveAt(2);
        d.PaintHorizontalIntervalGraph(upper, shortLower, kWhite, kBlendAlphaBlend, {0, 0});
    });
    EXPECT_EQ(Begins(recorder, GL_QUADS), 1); // only the copy to the window
    EXPECT_EQ(Draws(recorder), (std::vector<std::pair<int, int>>{{GL_TRIANGLE_STRIP, 6}}));
}

// A thick line is a solid core of half-width (width - 1) / 2 with a fringe on either side that
// fades out one pixel further. The vertices lie in the buffer as x, y pairs, alternating between
// the two edges of the strip.
TEST_F(GLTest, ThickLinesAndGraphBars) {
    auto window = Open(40, 20);
    ASSERT_TRUE(window->attached);
    ZPointDArray line;
    for (double x : {2.0, 12.0, 22.0})
        line.Add({x, 10.0});
    ZPointDArray steps;
    for (ZPointD p : {ZPointD{0, 0}, ZPointD{1, 10}, ZPointD{2, 0}})
        steps.Add(p);
    CallRecorder recorder;
    std::vector<float> core;
    window->Paint([&](ZDrawer& d) {
        d.PolyLineF(line, ZPen{kWhite, 2, kBlendAlphaBlend}, {0, 0});
        // The core of half-width 0.5, the fringes reaching 1.5.
        const auto& v = window->drawer.GetVertices();
        // Index 1 is the first vertex's y and index 3 the second's: the line at 10 with its core
        // reaching 0.5 to both sides.
        EXPECT_FLOAT_EQ(v[1], 10.5f);
        EXPECT_FLOAT_EQ(v[3], 9.5f);
        d.PaintHorizontalPolyLine(steps, ZPen{kWhite, 3, kBlendAlphaBlend}, {0, 0});
        // Three points, two vertices each, two floats each. They are copied because the next
        // polyline overwrites the buffer.
        core.assign(v.Data(), v.Data() + 12);
    });
    // Three strips for each of the two lines. The four colour pointers fit one for each fringe,
    // which needs a colour per vertex to fade.
    EXPECT_EQ(Draws(recorder).size(), 6u);
    EXPECT_EQ(recorder.Named("glColorPointer").size(), 4u);
    // Bars of y -1..1, 9..11, -1..1 widened twice: all -1..11.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(core[4 * i + 1], -1.0f) << i;
        EXPECT_FLOAT_EQ(core[4 * i + 3], 11.0f) << i;
    }
    // The drawer's buffers keep their size from the first frame on.
    const int32_t capacity = window->drawer.GetVertices().Capacity();
    window->Paint([&](ZDrawer& d) { d.PolyLineF(line, ZPen{kWhite, 2, kBlendAlphaBlend}, {0, 0}); });
    EXPECT_EQ(window->drawer.GetVertices().Capacity(), capacity);
}

TEST_F(GLTest, FilledShapesMatchTheSoftwareDrawerInside) {
    auto window = Open(64, 48);
    ASSERT_TRUE(window->attached);
    const ZColor color(0xC040A0E0u);
    const ZRect round{44, 4, 60, 40};
    const int32_t radius = 5;
    // True in the four squares of 5 by 5 pixels at the rectangle's ends, for instance columns 44
    // to 48 and 56 to 60. The subtraction on the far side is strict because right and bottom are
    // themselves inside the shape.
    auto inCorner = [&](int32_t x, int32_t y) {
        const bool left =
            x >= round.left && x<round.left + radius, right = x> round.right - radius && x <= round.right;
        const bool top =
            y >= round.top && y<round.top + radius, bottom = y> round.bottom - radius && y <= round.bottom;
        return (left || right) && (top || bottom);
    };
    for (ZBlendMode mode : {kBlendAlphaBlend, kBlendCopy}) {
        auto paint = [&](ZDrawer& d) {
            d.SetClipRect({0, 0, 63, 47});
            d.FillRectangle({0, 0, 63, 47}, ZColor(0xFF102030u), kBlendCopy);
            d.FillRectangle({40, 30, 3, 2}, color, mode); // reversed corners
            d.FillRoundRectangle(round, radius, color, mode);
        };
        const ZBitmap expected = PaintInSoftware(64, 48, paint);
        const ZBitmap shot = window->PaintAndShoot(paint);
        // Alike outside the round corners, whose edges differ by design.
        int worst = 0;
        // Sums rather than single pixels are compared here, and just for the blended mode; with
        // kBlendCopy the corners are left out altogether.
        int64_t cornerSum = 0, cornerSumExpected = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const ZColor a = shot.At(x, y), b = expected.At(x, y);
                if (inCorner(x, y)) {
                    // 0x30 is the background's blue. A fully covered pixel adds about (0xE0 -
                    // 0x30) * 192 / 255 = 132.
                    cornerSum += a.B() - 0x30; // the colour added to the background
                    cornerSumExpected += b.B() - 0x30;
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(a.Channel(ch) - b.Channel(ch)));
            }
        EXPECT_LE(worst, 2) << mode;
        // Blended, the corners hold about as much colour: a little more, the
        // corner masks' arcs having a radius one pixel smaller.
        if (mode == kBlendAlphaBlend) {
            EXPECT_NEAR((double)cornerSum / (double)cornerSumExpected, 1.0, 0.15)
                << cornerSum << " against " << cornerSumExpected;
        }
    }
}

// Edges are included in the comparison, unlike those of round corners, so both drawers have to
// agree on partial coverage and on the winding rule as well as on the inside.
TEST_F(GLTest, PolygonsCoverWhatTheSoftwareDrawerCovers) {
    auto window = Open(64, 48);
    ASSERT_TRUE(window->attached);
    auto outline = [](std::initializer_list<ZPoint> points) {
        ZPointArray a;
        for (ZPoint p : points)
            a.Add(p);
        return a;
    };
    // A five-pointed star drawn as one outline: every second point of a
    // pentagon, so it crosses itself and its middle winds twice.
    ZPointDArray star;
    // Each step turns by 144 degrees. It starts at the top, (30, 3.3), and goes on to about (42.5,
    // 41.8).
    for (int k = 0; k < 5; ++k) {
        const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.Add({30 + 21.3 * std::cos(angle), 24.6 + 21.3 * std::sin(angle)});
    }
    // The bow tie crosses itself at (27, 22) and its halves wind in opposite directions, so a fill
    // that counted one sense of rotation would lose a half.
    const struct {
        const char* name;
        ZPointArray points;
        ZPoint offset;
    } shapes[] = {
        // Its notch is out of sight of the first vertex.
        {"C shape",
         outline({{44, 30}, {44, 40}, {6, 40}, {6, 4}, {44, 4}, {44, 14}, {18, 14}, {18, 30}}),
         {0, 0}},
        {"bow tie", outline({{4, 4}, {50, 40}, {50, 4}, {4, 40}}), {3, 2}},
        {"triangle", outline({{5, 5}, {58, 12}, {14, 44}}), {0, 0}},
        {"clipped", outline({{-20, -9}, {70, 20}, {30, 90}}), {0, 0}},
    };
    for (ZBlendMode mode : {kBlendAlphaBlend, kBlendCopy}) {
        auto compare = [&](const char* name, auto&& fill) {
            auto paint = [&](ZDrawer& d) {
                d.SetClipRect({0, 0, 63, 47});
                d.FillRectangle({0, 0, 63, 47}, ZColor(0xFF102030u), kBlendCopy);
                // Set after the background is filled, so column 0, columns 62 and 63 and rows 0
                // and 47 must keep the background. The shape named clipped reaches past all four
                // sides and would show any spill.
                d.SetClipRect({1, 1, 61, 46});
                fill(d);
            };
            const ZBitmap expected = PaintInSoftware(64, 48, paint);
            const ZBitmap shot = window->PaintAndShoot(paint);
            ZPoint where{0, 0};
            EXPECT_LE(MaxColorDifference(shot, expected, &where), 2)
                << name << " in mode " << mode << " at " << where.x << "," << where.y;
        };
        const ZColor color(0xC040A0E0u);
        for (const auto& shape : shapes)
            compare(shape.name, [&](ZDrawer& d) { d.FillPolygon(shape.points, color, mode, shape.offset); });
        compare("star", [&](ZDrawer& d) { d.FillPolygon(star, color, mode, {0, 0}); });
    }
}

TEST_F(GLTest, ArcsNormalsAndTriangleCorners) {
    auto window = Open(20, 20);
    ASSERT_TRUE(window->attached);
    ZDrawerOpenGL& d = window->drawer;
    // Normals: the bisector at the corner, the segment's normal at the ends.
    ZPointDArray corner;
    for (ZPointD p : {ZPointD{0, 0}, ZPointD{10, 0}, ZPointD{10, 10}})
        corner.Add(p);
    d.ComputePolylineNormals(corner, 2);
    const auto& n = d.GetNormals();
    // A segment going (dx, dy) has the normal (-dy, dx) scaled to length 2: (0, 2) for the first,
    // (-2, 0) for the last. The corner takes their direction halfway, again at length 2 and not
    // lengthened as a mitre would be.
    const double expected[6] = {0, 2, -std::sqrt(2.0), std::sqrt(2.0), -2, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(n[i], expected[i], 1e-12) << i;

    CallRecorder recorder;
    window->Paint([&](ZDrawer& drawer) {
        drawer.FillTriangle({0, 0}, {10, 0}, {0, 10}, kWhite, kBlendAlphaBlend);
        drawer.RoundRectangle({0, 0, 9, 9}, 3, kWhite, kBlendAlphaBlend);
    });
    const auto primitives = recorder.Primitives();
    ASSERT_GE(primitives.size(), 1u);
    // Each corner moves half a pixel outward along both of its edges. For (10, 0) that is (0.5, 0)
    // from the top edge and (h, -h) from the slanted one, giving about (10.854, -0.354).
    const double h = 0.5 / std::sqrt(2.0);
    ASSERT_EQ(primitives[0].size(), 3u);
    EXPECT_NEAR(primitives[0][0].first, -0.5, 1e-6);
    EXPECT_NEAR(primitives[0][0].second, -0.5, 1e-6);
    EXPECT_NEAR(primitives[0][1].first, 10 + 0.5 + h, 1e-5);
    EXPECT_NEAR(primitives[0][1].second, -h, 1e-5);
    // The triangle is missing from this list because it goes through glBegin; the rounded outline
    // is the one array draw, with 20 vertices.
    EXPECT_EQ(Draws(recorder), (std::vector<std::pair<int, int>>{{GL_LINE_LOOP, 4 * 3 + 8}}));
}

TEST_F(GLTest, GraphBaselinesTakeTheBaseColour) {
    auto window = Open(20, 20);
    ASSERT_TRUE(window->attached);
    // Reporting a colour that is not uniform makes the drawer ask for both ends: red at the curve,
    // blue at the baseline.
    struct TwoColours : ZColorSource {
        bool IsUniform() const override { return false; }
        ZColor& GetCurveColor(ZColor& out, float) override { return out = ZColor(0xFFFF0000u); }
        ZColor& GetBaseColor(ZColor& out, float) override { return out = ZColor(0xFF0000FFu); }
        void ScaleAlpha(float) override {}
    } source;
    ZPointDArray curve;
    for (int x = 0; x < 20; ++x)
        curve.Add({(double)x, 1.0});
    const ZBitmap shot = window->PaintAndShoot([&](ZDrawer& d) {
        d.FillRectangle({0, 0, 19, 19}, ZColor(0xFF000000u), kBlendCopy);
        d.PaintHorizontalGraph(curve, 18, source, kBlendAlphaBlend, {0, 0});
    });
    // The colour runs from y = 1 to the baseline at 18. One pixel from either end it has changed
    // by about 1/17, some 15 of 255, well within the limits of 200 and 50.
    EXPECT_GT(shot.At(10, 2).R(), 200);
    EXPECT_LT(shot.At(10, 2).B(), 50);
    EXPECT_GT(shot.At(10, 17).B(), 200);
    EXPECT_LT(shot.At(10, 17).R(), 50);
}
