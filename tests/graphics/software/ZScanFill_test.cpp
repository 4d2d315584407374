#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZPolygonLoops.h"
#include "graphics/software/ZScanFill.h"

namespace {

using Map = std::vector<std::string>;

// Fills the closed outline through the points in mode Copy (black on white)
// and returns the bitmap as text, '#' for painted pixels.
Map Fill(int32_t w, int32_t h, const std::vector<ZPoint>& points, ZRect clip = {0, 0, 1 << 20, 1 << 20}) {
    ZBitmap b(ZSize{w, h});
    b.SetClipRect(clip);
    ZPolygonEdgeList edges;
    for (size_t i = 0; i < points.size(); ++i)
        AddPolygonEdge(edges, points[i], points[(i + 1) % points.size()]);
    ScanFillPolygon<kBlendCopy>(b, edges, ZColor(0xFF000000u));
    Map rows;
    for (int32_t y = 0; y < h; ++y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x)
            row += b.At(x, y).value == 0xFF000000u ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(ZScanFill, TriangleIncludesItsRightAndBottomEdges) {
    EXPECT_EQ(Fill(6, 6, {{0, 0}, {4, 0}, {0, 4}}),
              (Map{"#####.", "####..", "###...", "##....", "#.....", "......"}));
    const Map rect = Fill(12, 7, {{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(rect[y], "###########.");
    EXPECT_EQ(rect[6], "............");
}

TEST(ZScanFill, BowTiePaintsBothHalvesAndTheCrossingOnce) {
    EXPECT_EQ(Fill(5, 5, {{0, 0}, {4, 4}, {4, 0}, {0, 4}}),
              (Map{"#...#", "##.##", "#####", "##.##", "#...#"}));
}

TEST(ZScanFill, StarCentreWindsTwiceAndIsPainted) {
    const Map star = Fill(21, 20, {{10, 0}, {16, 18}, {1, 7}, {19, 7}, {4, 18}});
    EXPECT_EQ(star[10][10], '#');
    EXPECT_EQ(star[8][10], '#');
    EXPECT_EQ(star[17][10], '.'); // between the two lower points
}

TEST(ZScanFill, SliverKeepsItsLeftPixel) {
    // Row 1 crosses the edges at 3.25 and 3.75.
    const Map sliver = Fill(8, 5, {{3, 0}, {6, 4}, {4, 4}});
    EXPECT_EQ(sliver[1], "....#...");
}

TEST(ZScanFill, ClippedSpansAreTheUnclippedOnesCut) {
    const std::vector<ZPoint> shape = {{-3, -2}, {9, 1}, {6, 9}, {1, 6}};
    const Map whole = Fill(10, 10, shape);
    const Map cut = Fill(10, 10, shape, {2, 3, 6, 7});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(cut[y][x], x >= 2 && x <= 6 && y >= 3 && y <= 7 ? whole[y][x] : '.') << x << "," << y;
}

TEST(ZScanFill, FarAbovePolygonStartsAtTheFirstVisibleRow) {
    // A graph's baseline a billion rows up: the rows are not walked.
    const Map far = Fill(8, 6, {{2, -1000000000}, {6, -1000000000}, {6, 3}, {2, 3}});
    EXPECT_EQ(far, (Map{"..#####.", "..#####.", "..#####.", "..#####.", "........", "........"}));
    // A slanted edge gives the same pixels as the walk from its top would.
    const Map slant = Fill(8, 4, {{0, -40000}, {7, 3}, {0, 3}});
    const Map near = Fill(8, 44004, {{0, 0}, {7, 40003}, {0, 40003}});
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(slant[y], near[40000 + y]);
}

TEST(ZScanFill, DegenerateListsPaintNothing) {
    EXPECT_EQ(Fill(4, 2, {{0, 1}, {3, 1}, {2, 1}}), (Map{"....", "...."}));
    // One edge alone never closes: the row ends instead of reading past the list.
    ZBitmap b(ZSize{4, 4});
    ZPolygonEdgeList edges;
    AddPolygonEdge(edges, {1, 0}, {1, 3});
    ScanFillPolygon<kBlendCopy>(b, edges, ZColor(0xFF000000u));
    EXPECT_EQ(b.At(1, 1).value, 0xFFFFFFFFu);
    // No pixels, no target: nothing happens.
    ZBitmap empty;
    ScanFillPolygonOfMode(kBlendAlphaBlend, empty, edges, ZColor(0xFF000000u));
    ScanFillPolygonOfMode(0, b, edges, ZColor(0xFF000000u));
}

TEST(ZScanFill, VerticalRunsClipAndTakeEitherOrder) {
    ZBitmap b(ZSize{3, 5});
    b.SetClipRect({0, 1, 1, 3});
    b.ClearChanged();
    VerticalLine<kBlendCopy>(b, 2, 0, 4, ZColor(0xFF000000u)); // column outside the clip
    EXPECT_FALSE(b.IsChanged());
    VerticalLineOfMode(kBlendCopy, b, 1, 4, 0, ZColor(0x80000000u));
    EXPECT_TRUE(b.IsChanged());
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(b.At(1, y).value, y >= 1 && y <= 3 ? 0x80000000u : 0xFFFFFFFFu);
    VerticalLine<kBlendInvert>(b, 0, 2, 2, ZColor(0xFF000000u));
    EXPECT_EQ(b.At(0, 2).value, 0xFF000000u);
    // Ends in either order paint both rows.
    b.ClearChanged();
    VerticalLine<kBlendAdd>(b, 0, 3, 2, ZColor(0xFF010101u));
    EXPECT_TRUE(b.IsChanged());
    EXPECT_EQ(b.At(0, 2).value, 0xFF010101u);
    EXPECT_EQ(b.At(0, 3).value, 0xFFFFFFFFu);
    HorizontalLineDecContrast(b, 5, 2, -5, ZColor(0xFF000000u));
    EXPECT_EQ(b.At(0, 2).value, 0xFF7F7F7Fu);
    EXPECT_EQ(b.At(1, 2).value, 0x807F7F7Fu);
    EXPECT_EQ(b.At(2, 2).value, 0xFFFFFFFFu);
}

TEST(ZScanFill, ArraysGrowInPowersOfTwo) {
    ZSmallArray<int32_t, 32> small;
    small.Reserve(33);
    EXPECT_EQ(small.Capacity(), 64);
    EXPECT_FALSE(small.UsesInlineStorage());
    for (int i = 0; i < 20; ++i)
        small.Add(i);
    small.FitCapacity();
    EXPECT_EQ(small.Capacity(), 20);
    EXPECT_TRUE(small.UsesInlineStorage());
    EXPECT_EQ(small[19], 19);
    ZPolygonEdgeList edges;
    edges.Reserve(5);
    EXPECT_EQ(edges.Capacity(), 8);
    ZPolygonEdgeList two;
    two.Reserve(2);
    EXPECT_EQ(two.Capacity(), 2);
    for (int i = 0; i < 5; ++i)
        AddPolygonEdge(edges, {i, 0}, {i, 1});
    edges.RemoveAt(4, true);
    EXPECT_EQ(edges.Capacity(), 4);
}

// A horizontal graph of one value a column fills from its columns what the
// scan of its edges fills: tops above, below and on the baseline, flat runs,
// single-row steps and long drops, clips cutting every side, offsets, and
// vertices that truncate onto their columns; the outlines the columns cannot
// give (a top on each side, a gap between columns) go to the scan.
TEST(ZScanFill, ColumnGraphFillsWhatTheScanOfItsEdgesFills) {
    std::mt19937 random(96);
    auto uniform = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    int32_t columnFills = 0, scans = 0;
    for (int32_t round = 0; round < 4000; ++round) {
        const int32_t n = uniform(2, 28), x0 = uniform(-8, 30), baseline = uniform(-4, 36);
        const int32_t kind = uniform(0, 3); // above, below, mixed, columns apart
        ZPointDArray points;
        int32_t y = uniform(-6, 40);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t move = uniform(0, 9);
            y += move < 4 ? 0 : move < 7 ? uniform(-1, 1) : uniform(-14, 14);
            int32_t top = std::clamp(y, -6, 42);
            if (kind == 0) top = std::min(top, baseline - uniform(0, 1));
            if (kind == 1) top = std::max(top, baseline + uniform(0, 1));
            const double x = x0 + k + (kind == 3 && k == n / 2 ? 3 : 0) + uniform(0, 9) / 10.0;
            points.Add(ZPointD{x, top + (top >= 0 ? 1 : -1) * uniform(0, 9) / 10.0});
        }
        points.Add(ZPointD{points[n - 1].x, (double)baseline});
        points.Add(ZPointD{points[0].x, (double)baseline});
        const ZPoint offset{uniform(-3, 3), uniform(-3, 3)};
        const ZRect clip = uniform(0, 2)
                               ? ZRect{uniform(-2, 12), uniform(-2, 12), uniform(14, 40), uniform(14, 40)}
                               : ZRect{0, 0, 39, 39};
        ZBitmap fast(ZSize{40, 40}), scanned(ZSize{40, 40});
        for (int32_t i = 0; i < 40 * 40; ++i)
            fast.At(i % 40, i / 40).value = scanned.At(i % 40, i / 40).value = (uint32_t)random();
        fast.SetClipRect(clip);
        scanned.SetClipRect(clip);
        const ZColor color(0xA0C08040u);
        FillPolygonFLoop<kBlendAlphaBlend>::Run(fast, points, offset, color);
        ZPolygonEdgeList edges;
        zpolygon::BuildEdges(edges, points, offset);
        ScanFillPolygon<kBlendAlphaBlend>(scanned, edges, color);
        std::vector<int32_t> tops;
        int32_t first = 0, line = 0;
        bool below = false, touches = false;
        const bool columns = zpolygon::ColumnGraphTops(points, offset, tops, first, line, below, touches);
        (columns ? columnFills : scans) += 1;
        if (kind == 3) {
            EXPECT_FALSE(columns) << "round " << round;
        }
        bool same = fast.IsChanged() == scanned.IsChanged();
        for (int32_t i = 0; i < 40 * 40 && same; ++i)
            same = fast.At(i % 40, i / 40).value == scanned.At(i % 40, i / 40).value;
        ASSERT_TRUE(same) << "round " << round << ", columns " << columns;
    }
    EXPECT_GT(columnFills, 1800);
    EXPECT_GT(scans, 1000);
}

// A graph filled again, or filled after one thing about it changed, fills
// what the scan of its edges fills: the thread keeps the last graph's spans,
// so each step below is filled twice, once after the step before and once
// after itself, and any of the graph's tops, its columns' place, its
// baseline, its side, the clip or the offset must make them new.
TEST(ZScanFill, ColumnGraphFilledAgainFillsWhatTheScanFills) {
    struct Graph {
        std::vector<double> tops;
        double x0, baseline;
        ZPoint offset;
        ZRect clip;
    };
    Graph g{{}, 3.25, 30, {0, 0}, {0, 0, 39, 39}};
    for (int32_t k = 0; k < 30; ++k)
        g.tops.push_back(16 + 9 * std::sin(k * 0.7) + 0.3);
    const std::pair<const char*, void (*)(Graph&)> steps[] = {
        {"the same graph", [](Graph&) {}},
        {"one top a row up", [](Graph& g) { g.tops[11] -= 1; }},
        {"the last top a row down", [](Graph& g) { g.tops.back() += 1; }},
        {"one column fewer", [](Graph& g) { g.tops.pop_back(); }},
        {"the columns a pixel right", [](Graph& g) { g.x0 += 1; }},
        {"the baseline a row up", [](Graph& g) { g.baseline -= 1; }},
        {"a top on the baseline", [](Graph& g) { g.tops[5] = g.baseline; }},
        {"the top away again", [](Graph& g) { g.tops[5] = g.baseline - 7; }},
        {"the clip's right side in", [](Graph& g) { g.clip.right = 25; }},
        {"the clip's top down", [](Graph& g) { g.clip.top = 12; }},
        {"the clip's bottom up", [](Graph& g) { g.clip.bottom = 27; }},
        {"the offset",
         [](Graph& g) {
             g.offset = ZPoint{-2, 1};
         }},
        {"the tops below the baseline",
         [](Graph& g) {
             g.baseline = 2;
             g.clip = ZRect{0, 0, 39, 39};
         }},
        {"the same graph below", [](Graph&) {}},
    };
    ZBitmap fast(ZSize{40, 40}), scanned(ZSize{40, 40});
    std::mt19937 random(97);
    for (int32_t i = 0; i < 40 * 40; ++i)
        fast.At(i % 40, i / 40).value = scanned.At(i % 40, i / 40).value = (uint32_t)random();
    const ZColor color(0x70C08040u);
    for (const auto& [name, change] : steps) {
        change(g);
        ZPointDArray points;
        for (size_t k = 0; k < g.tops.size(); ++k)
            points.Add(ZPointD{g.x0 + (double)k, g.tops[k]});
        points.Add(ZPointD{points[points.Count() - 1].x, g.baseline});
        points.Add(ZPointD{g.x0, g.baseline});
        fast.SetClipRect(g.clip);
        scanned.SetClipRect(g.clip);
        for (int32_t twice = 0; twice < 2; ++twice) {
            FillPolygonFLoop<kBlendAlphaBlend>::Run(fast, points, g.offset, color);
            ZPolygonEdgeList edges;
            zpolygon::BuildEdges(edges, points, g.offset);
            ScanFillPolygon<kBlendAlphaBlend>(scanned, edges, color);
        }
        int32_t differing = 0;
        for (int32_t i = 0; i < 40 * 40; ++i)
            differing += fast.At(i % 40, i / 40).value != scanned.At(i % 40, i / 40).value;
        ASSERT_EQ(differing, 0) << name;
    }
}

// The columns take a graph only where every vertex, truncated after the
// offset, lies in the 16.16 band and the 32-bit rows: sums just inside and
// just outside each edge, and sums that are not numbers.
TEST(ZScanFill, ColumnGraphTakesTheBandAsTheEdgesDo) {
    const double nan = std::nan("");
    struct Case {
        double x, top;
        int32_t offset;
        bool taken;
    } cases[] = {
        {-32768.99, 5, 0, true},        {-32769.0, 5, 0, false},         {-32767.5, 5, -1, true},
        {-32767.0, 5, -2, false},       {32766.75, 5, 0, true},          {32767.0, 5, 0, false},
        {32765.5, 5, 1, true},          {32766.0, 5, 1, false},          {0.5, -2147483648.9, 0, true},
        {0.5, -2147483649.0, 0, false}, {0.5, 2147483647.9, 0, true},    {0.5, 2147483648.0, 0, false},
        {2.5, -2147483647.5, -1, true}, {2.5, -2147483647.0, -2, false}, {nan, 5, 0, false},
        {0.5, nan, 0, false},
    };
    for (const Case& c : cases) {
        // Two columns, the case's top on the second (the first is taken on
        // its own way), closed on a row on the tops' side.
        const double baseline = c.top < 0 ? -1e9 : c.top > 1e9 ? 1e9 : 0;
        const double first = baseline + (c.top < 0 ? -5 : 5);
        ZPointDArray points;
        points.Add(ZPointD{c.x, first});
        points.Add(ZPointD{c.x + 1, c.top});
        points.Add(ZPointD{c.x + 1, baseline});
        points.Add(ZPointD{c.x, baseline});
        std::vector<int32_t> tops;
        int32_t x0 = 0, line = 0;
        bool below = false, touches = false;
        const ZPoint offset{c.offset, c.offset};
        const bool taken = zpolygon::ColumnGraphTops(points, offset, tops, x0, line, below, touches);
        EXPECT_EQ(taken, c.taken) << c.x << ", " << c.top << " + " << c.offset;
        if (taken) {
            EXPECT_EQ(x0, (int32_t)std::trunc(c.x + c.offset));
            EXPECT_EQ(tops, (std::vector<int32_t>{(int32_t)(first + c.offset),
                                                  (int32_t)std::trunc(c.top + c.offset)}));
        }
    }
}

} // namespace
