// The sample curve painter and its averaging primitives.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZSampleCurves.h"

namespace {

// A bitmap no one has painted: every pixel transparent black.
ZBitmap Blank(int32_t w, int32_t h) {
    ZBitmap b(ZSize{w, h});
    b.Fill(ZColor(0));
    return b;
}

struct Buffer {
    explicit Buffer(std::vector<std::vector<float>> data) : data(std::move(data)) {
        for (auto& c : this->data)
            pointers.push_back(c.data());
    }
    ZSampleBufferView View() const {
        return {(int32_t)pointers.size(), (int32_t)data[0].size(), pointers.data()};
    }
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
};

// The rows (or columns) painted in a column (or row).
std::vector<int32_t> PaintedInColumn(const ZBitmap& b, int32_t x) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        if (b.At(x, y).A() != 0) rows.push_back(y);
    return rows;
}

const ZColor kRed(0xFFFF0000u), kBlue(0xC00000FFu);

TEST(SampleCurves, TheAveragingRuleAndItsAlphaFloor) {
    const struct {
        uint32_t pixel, color;
        uint8_t coverage;
        uint32_t result;
    } cases[] = {
        {0x00123456u, 0x80FF8000u, 240, 0xF0FF8000u}, // unpainted: the colour, alpha raised to the floor
        {0x40000000u, 0xFFFE8000u, 10, 0x407F4000u},  // weight 255: the mean, alpha kept
        {0x40102030u, 0x00FFFFFFu, 0, 0x40102030u},   // weight 0: unchanged
        {0xFF000000u, 0x80FE0000u, 0, 0xFF3F0000u},   // (0 * 127 + 127 * 128) >> 8
    };
    for (const auto& c : cases) {
        ZBitmap b(ZSize{1, 1});
        b.At(0, 0) = ZColor(c.pixel);
        b.AverageHorizontalSpan(0, 0, 0, ZColor(c.color), c.coverage);
        EXPECT_EQ(b.At(0, 0).value, c.result) << std::hex << c.pixel << " " << c.color;
    }
}

TEST(SampleCurves, SpansInEitherOrderCutByTheClip) {
    ZBitmap b = Blank(8, 8);
    b.SetClipRect({1, 1, 5, 5});
    b.AverageHorizontalSpan(7, 2, 0, kRed, 240);
    b.AverageVerticalSpan(3, 9, -4, kRed, 240);
    b.AverageHorizontalSpan(0, 6, 7, kRed, 240); // outside the clip's rows
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool painted = (y == 2 && x >= 1 && x <= 5) || (x == 3 && y >= 1 && y <= 5);
            EXPECT_EQ(b.At(x, y).A() != 0, painted) << x << "," << y;
        }
}

TEST(SampleCurves, LinesShareEachStepWithTheNeighbourAcross) {
    ZBitmap b = Blank(6, 3);
    b.AverageLine({0, 0}, {4, 1}, kRed, 240);
    // (x, y, alpha): the line's pixel and its neighbour across the minor axis.
    const struct {
        int32_t x, y, alpha;
    } expected[] = {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 1, 127},
                    {2, 0, 128}, {3, 1, 191}, {3, 0, 64}, {4, 1, 255}};
    int32_t painted = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            painted += b.At(x, y).A() != 0;
    EXPECT_EQ(painted, (int32_t)std::size(expected));
    for (const auto& e : expected)
        EXPECT_EQ(b.At(e.x, e.y).A(), e.alpha) << e.x << "," << e.y;

    // A diagonal has no neighbours; a point draws only itself; the pen
    // position itself draws nothing.
    ZBitmap d = Blank(5, 5);
    d.AverageLine({4, 4}, {0, 0}, kRed, 240);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(d.At(x, y).A() != 0, x == y) << x << "," << y;
    ZBitmap p = Blank(3, 3);
    p.penPosition = {1, 1};
    p.CurveLineTo({1, 1}, kRed, 240);
    EXPECT_EQ(p.At(1, 1).A(), 0);
    p.AverageLine({2, 2}, {2, 2}, kRed, 240);
    EXPECT_EQ(PaintedInColumn(p, 2), (std::vector<int32_t>{2}));
}

TEST(SampleCurves, ValueMappings) {
    const struct {
        double x;
        int32_t mapping;
        double mapped;
    } cases[] = {{-0.5, 0, -0.5}, {-0.5, 1, 0.5},  {-0.5, 2, 0.25},   {0.01, 3, 0.5}, {-0.01, 3, 0.5},
                 {0.00005, 3, 0}, {0.001, 4, 0.5}, {0.0000005, 4, 0}, {0.3, 9, 0.3}};
    for (const auto& c : cases)
        EXPECT_NEAR(MapSampleValue(c.x, c.mapping), c.mapped, 1e-12) << c.x << " " << c.mapping;
}

TEST(SampleCurves, OneSampleIsALineAcross) {
    Buffer buffer({{0.0f, 0.5f, 0.25f}});
    ZBitmap b = Blank(20, 10);
    PaintSampleCurves(buffer.View(), b, false, 1, 1, -1, 1, kRed, kBlue, 0);
    // (1 - 0.5) * 10 / 2 = 2.5, truncated.
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(PaintedInColumn(b, x), (std::vector<int32_t>{2})) << x;
}

TEST(SampleCurves, ManySamplesWidenFromTheStartAndInTheirColours) {
    Buffer buffer({std::vector<float>(100, 0.5f), std::vector<float>(100, -0.5f)});
    ZBitmap b = Blank(10, 20);
    PaintSampleCurves(buffer.View(), b, false, 0, 99, -1, 1, kRed, kBlue, 0);
    // Channel 0 at row 5 reaches the middle (row 10) only in the first
    // column; channel 1 at row 15 likewise.
    EXPECT_EQ(PaintedInColumn(b, 0), (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    for (int32_t x = 1; x < 10; ++x)
        EXPECT_EQ(PaintedInColumn(b, x), (std::vector<int32_t>{5, 15})) << x;
    EXPECT_EQ(b.At(4, 5).RGB(), kRed.RGB());
    EXPECT_EQ(b.At(4, 15).RGB(), kBlue.RGB());

    // A mapping folds a span across zero onto one reaching the far edge.
    Buffer crossing({{-0.5f, 0.25f, -0.5f, 0.25f}});
    ZBitmap m = Blank(2, 20);
    PaintSampleCurves(crossing.View(), m, false, 0, 3, 0, 1, kRed, kBlue, 1);
    EXPECT_EQ(PaintedInColumn(m, 1).front(), 10); // |-0.5| at (1 - 0.5) * 20
    EXPECT_EQ(PaintedInColumn(m, 1).back(), 19);
}

TEST(SampleCurves, VerticalCurvesRunFromTheBottom) {
    std::vector<float> ramp(40);
    for (int32_t i = 0; i < 40; ++i)
        ramp[i] = i < 20 ? -1.0f : 1.0f;
    Buffer buffer({ramp});
    ZBitmap b = Blank(10, 4);
    PaintSampleCurves(buffer.View(), b, true, 0, 39, -1, 1, kRed, kBlue, 0);
    // Bottom row: the first group, from the middle (widened from 0) to -1
    // at the far edge (position 10, cut to the last column); top row: the
    // last group, 1 at the left edge.
    EXPECT_NE(b.At(9, 3).A(), 0);
    EXPECT_NE(b.At(5, 3).A(), 0);
    EXPECT_EQ(b.At(4, 3).A(), 0);
    EXPECT_NE(b.At(0, 0).A(), 0);
    EXPECT_EQ(b.At(6, 0).A(), 0);
}

TEST(SampleCurves, TenMillionSamplesIntoAThousandColumns) {
    const int32_t n = 10'000'000;
    std::vector<float> sine((size_t)n);
    for (int32_t i = 0; i < n; ++i)
        sine[(size_t)i] = (float)std::sin(2 * std::numbers::pi * i / 2000.0);
    Buffer buffer({std::move(sine)});
    ZBitmap b = Blank(1000, 101);
    PaintSampleCurves(buffer.View(), b, false, 0, n - 1, -1, 1, kRed, kBlue, 0);
    // Every column holds whole periods: top to bottom.
    for (int32_t x = 0; x < 1000; x += 37) {
        const auto rows = PaintedInColumn(b, x);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_EQ(rows.front(), 0) << x;
        EXPECT_EQ(rows.back(), 100) << x;
        EXPECT_EQ((int32_t)rows.size(), 101) << x;
    }
}

TEST(SampleCurves, NothingForAFlatScaleBadValuesOrAnEmptyBuffer) {
    ZBitmap empty;
    Buffer buffer({{0.5f, std::nanf(""), 1e30f, -1e30f}});
    try {
        PaintSampleCurves(buffer.View(), empty, false, 0, 3, -1, 1, kRed, kBlue, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Bitmap is not initialized.");
    }
    ZBitmap b = Blank(50, 10);
    PaintSampleCurves(buffer.View(), b, false, 0, 3, 1, 1, kRed, kBlue, 0);
    PaintSampleCurves(ZSampleBufferView{}, b, false, 0, 3, -1, 1, kRed, kBlue, 0);
    for (int32_t x = 0; x < 50; ++x)
        EXPECT_TRUE(PaintedInColumn(b, x).empty()) << x;
    // Huge and missing values stay just outside the bitmap; a range past the
    // buffer's end is cut to it.
    PaintSampleCurves(buffer.View(), b, false, -5, 1000, -1, 1, kRed, kBlue, 0);
    EXPECT_FALSE(PaintedInColumn(b, 0).empty());
}

} // namespace
