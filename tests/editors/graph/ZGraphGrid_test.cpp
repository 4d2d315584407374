// Axis grids: tick divisors, the builders with their levels and labels, and
// arranging for zoom windows (levels by width, anchored ends, collisions,
// mirrored vertical axes, usability).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/graph/ZGraphGrid.h"
#include "tests/editors/graph/GraphTestSupport.h"

namespace graphgridtest {

using graphtest::MeasuringDrawer;
using graphtest::Text;

// Captions come back in tick order, and empty ones are kept, so an unlabelled end tick shows up as
// "".
std::vector<std::string> Labels(const ZGraphGrid& grid, int32_t level) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < grid.GetTickCount(); ++i)
        if (grid.GetTick(i).level == level) out.push_back(Text(grid.GetTick(i).caption));
    return out;
}

TEST(GraphGridDivisors, Table) {
    struct Case {
        int32_t step, d1, d2, d3;
    };
    // In each row d3 divides d2, d2 divides d1 and d1 divides the step, as in 180, 60, 10, 2. A
    // step without a small factor falls to 1 at once (7) or keeps a large one throughout (11, 22),
    // and a step of 0 still gives usable divisors of 1.
    const Case cases[] = {{1, 1, 1, 1},      {7, 1, 1, 1},     {10, 2, 1, 1},    {12, 2, 1, 1},
                          {20, 5, 1, 1},     {25, 5, 1, 1},    {50, 10, 2, 1},   {60, 20, 5, 1},
                          {100, 20, 5, 1},   {180, 60, 10, 2}, {30, 6, 1, 1},    {7000, 1400, 280, 56},
                          {500, 100, 20, 4}, {11, 11, 11, 11}, {22, 11, 11, 11}, {0, 1, 1, 1}};
    for (const Case& c : cases) {
        // Starting from -1, which no row expects, makes an output that is left unset fail the
        // comparison.
        int32_t d1 = -1, d2 = -1, d3 = -1;
        GetTickDivisors(c.step, d1, d2, d3);
        EXPECT_EQ(d1, c.d1) << c.step;
        EXPECT_EQ(d2, c.d2) << c.step;
        EXPECT_EQ(d3, c.d3) << c.step;
    }
}

TEST(GraphGridBuilders, PercentTicksEveryUnitWithLevelsByDivisibility) {
    ZGraphGrid grid(0, 100, 50);
    ASSERT_EQ(grid.GetTickCount(), 101);
    struct Case {
        int32_t index;
        const char* label;
        int32_t level;
        double value;
    };
    // The levels follow the divisors of 50, which are 10, 2 and 1 in the table above: 100 is a
    // multiple of 50 and gets level 0, 10 gets level 1, 2 gets level 2, and 1 is left with level
    // 3.
    const Case cases[] = {{0, "0%", 0, 0},     {50, "50%", 0, 0.5}, {100, "100%", 0, 1},
                          {10, "10%", 1, 0.1}, {2, "2%", 2, 0.02},  {1, "1%", 3, 0.01}};
    for (const Case& c : cases) {
        const ZGraphTick& tick = grid.GetTick(c.index);
        EXPECT_EQ(Text(tick.caption), c.label);
        EXPECT_EQ(tick.level, c.level) << c.label;
        EXPECT_DOUBLE_EQ(tick.value, c.value) << c.label;
    }
}

TEST(GraphGridBuilders, IntegerOpenEndsWithAnUnlabelledTickAtOne) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    grid.BuildIntegerOpen(0, 4, 1);
    ASSERT_EQ(grid.GetTickCount(), 5);
    // The upper bound 4 is not itself shown: its tick closes the axis at value 1 with an empty
    // caption, yet it keeps level 0 like the labelled ones.
    const char* labels[] = {"0", "1", "2", "3", ""};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(grid.GetTick(i).caption), labels[i]);
        EXPECT_DOUBLE_EQ(grid.GetTick(i).value, i * 0.25);
    }
    EXPECT_EQ(grid.GetTick(4).level, 0);

    // Building again replaces the earlier ticks, so the count is 5 and not 10. Here the upper
    // bound does get its caption.
    grid.BuildInteger(-2, 2, 1);
    ASSERT_EQ(grid.GetTickCount(), 5);
    EXPECT_EQ(Text(grid.GetTick(0).caption), "-2");
    EXPECT_EQ(Text(grid.GetTick(4).caption), "2");
}

TEST(GraphGridBuilders, BarsAndBeats) {
    ZGraphGrid grid;
    // Four bars of four beats give 16 ticks, and one more closes the axis at 1.
    ASSERT_EQ(grid.GetTickCount(), 17);
    EXPECT_EQ(Labels(grid, 0), (std::vector<std::string>{"1", "2", "3", "4", ""}));
    const std::vector<std::string> beats = Labels(grid, 1);
    // Five of the 17 ticks are of level 0, so these twelve are all the rest and no deeper level
    // exists.
    ASSERT_EQ(beats.size(), 12u);
    EXPECT_EQ(beats.front(), "1.2");
    EXPECT_EQ(beats.back(), "4.4");
    EXPECT_DOUBLE_EQ(grid.GetTick(1).value, 1.0 / 16);
    EXPECT_DOUBLE_EQ(grid.GetTick(4).value, 0.25);
    EXPECT_DOUBLE_EQ(grid.GetTick(16).value, 1);
}

TEST(GraphGridBuilders, TimeRanges) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    grid.BuildRange(0, 2, 0.5, 1.7e308);
    ASSERT_EQ(grid.GetTickCount(), 501); // every 4 ms
    EXPECT_EQ(Labels(grid, 0), (std::vector<std::string>{"0 s", "500ms", "1 s", "1500ms", "2 s"}));
    // Tick 125 stands at 125 * 4 = 500 ms, a quarter of the 2 s range.
    EXPECT_DOUBLE_EQ(grid.GetTick(125).value, 0.25);

    grid.BuildRange(0, 20, 5, 1.7e308);
    EXPECT_EQ(Labels(grid, 0), (std::vector<std::string>{"0 s", "5 s", "10 s", "15 s", "20 s"}));
    // A coarser step also widens the tick spacing: the first tick after 0 is now at 40 ms, written
    // in seconds with a decimal comma.
    EXPECT_EQ(Text(grid.GetTick(1).caption), "0,04");

    // Not whole milliseconds: ticks every step, all of level 0, labelled
    // with the nearest millisecond.
    grid.BuildRange(0, 0.001, 0.00025, 1.7e308);
    // The ticks stand at 0, 0.25, 0.5, 0.75 and 1 ms. The half rounds up to 1ms, and repeated
    // captions are kept.
    EXPECT_EQ(Labels(grid, 0), (std::vector<std::string>{"0 s", "0 s", "1ms", "1ms", "1ms"}));
}

TEST(GraphGridBuilders, DegenerateArgumentsBuildNothing) {
    // Starting from a filled grid shows that a refused build also drops the ticks that were there.
    ZGraphGrid grid(0, 100, 50);
    grid.BuildPercent(5, 5, 1);
    EXPECT_EQ(grid.GetTickCount(), 0);
    for (int32_t step : {0, -1}) {
        grid.BuildPercent(0, 100, step);
        EXPECT_EQ(grid.GetTickCount(), 0) << step;
        grid.BuildIntegerOpen(0, 4, step);
        EXPECT_EQ(grid.GetTickCount(), 0) << step;
        grid.BuildRange(0, 2, step, 1.7e308);
        EXPECT_EQ(grid.GetTickCount(), 0) << step;
    }
    // An empty range and a reversed one are refused alike, even with a valid step.
    grid.BuildRange(2, 2, 0.5, 1.7e308);
    EXPECT_EQ(grid.GetTickCount(), 0);
    grid.BuildRange(3, 2, 0.5, 1.7e308);
    EXPECT_EQ(grid.GetTickCount(), 0);
}

// GoogleTest makes a new fixture object for each test, so one that changes rect does not affect
// the others. Within a test, successive calls of Arrange share the same result.
class GraphGridArrange : public ::testing::Test {
protected:
    // The usability verdict is returned, while labels and lines are left in result for the test to
    // inspect.
    bool Arrange(ZGraphGrid& grid, int32_t axis, double z0, double z1, bool labels = true) {
        ZGraphArrangeParameters p;
        p.labelsRequested = labels;
        return grid.Arrange(&drawer, rect, axis, result, p, z0, z1, -1);
    }
    std::vector<std::string> LabelTexts() const {
        std::vector<std::string> out;
        for (const ZAxisLabel& l : result.labels)
            out.push_back(Text(l.caption));
        return out;
    }
    MeasuringDrawer drawer;
    ZRect rect{40, 100, 440, 120}; // 400 pixels across
    ZGraphLabels result;
};

TEST_F(GraphGridArrange, FullRangeLabelsLevelZeroAndLinesLevelOne) {
    ZGraphGrid grid(0, 100, 50);
    ASSERT_TRUE(Arrange(grid, ZGraphGrid::kHorizontal, 0, 1));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"0%", "50%", "100%"}));
    // Levels 2 and 3 draw nothing; the nine level-1 ticks (10% .. 90%, not 50%) become lines.
    EXPECT_EQ(result.lines.size(), 8u);
    // The first label starts at its tick, the last ends at it, the middle is centred.
    EXPECT_EQ(result.labels[0].rect, (ZRect{40, 100, 40 + 14 - 1, 120}));
    // The three captions are 14, 21 and 28 pixels wide, 7 for each character. Rectangles include
    // their last pixel, so the last label covers 413 to 440.
    EXPECT_EQ(result.labels[2].rect, (ZRect{440 - 28 + 1, 100, 440, 120}));
    // Half of 21 is cut to 10, which puts the middle label at 230 to 250 around its tick at 240.
    EXPECT_EQ(result.labels[1].rect, (ZRect{240 - 10, 100, 240 - 10 + 21 - 1, 120}));
    // A tenth of the 400 pixels is 40, added to the left edge at 40.
    EXPECT_DOUBLE_EQ(result.lines[0].first, 80);
    EXPECT_DOUBLE_EQ(result.lines[0].second, 0.1);
}

TEST_F(GraphGridArrange, DeeperZoomsLabelMoreLevels) {
    ZGraphGrid grid(0, 100, 50);
    struct Case {
        double z0, z1;
        int32_t deepestLabelled; // -1: none inner
        int32_t lineLevel;
    };
    // The widths are 0.6, 0.3 and 0.15, one for each of the first three labelling depths.
    const Case cases[] = {{0.2, 0.8, 0, 1}, {0.2, 0.5, 1, 2}, {0.3, 0.45, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z1 - c.z0);
        Arrange(grid, ZGraphGrid::kHorizontal, c.z0, c.z1);
        int32_t deepest = 0;
        // The first and last labels are left out because the end ticks are placed at any zoom,
        // whatever their level.
        for (size_t i = 1; i + 1 < result.labels.size(); ++i)
            deepest = std::max<int32_t>(deepest, result.labels[i].level);
        EXPECT_EQ(deepest, c.deepestLabelled);
        for (const auto& [pixel, value] : result.lines) {
            // The value is turned back into a fraction of the window, so the check does not depend
            // on pixel rounding. The end is exclusive.
            const double f = (value - c.z0) / (c.z1 - c.z0);
            EXPECT_GE(f, 0);
            EXPECT_LT(f, 1);
            (void)pixel;
        }
    }
}

TEST_F(GraphGridArrange, CollidingLabelsBecomeLines) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    grid.AddTick(0, ZCaptionPtr("a", ZAxisLabel::kTextLayout));
    // This tick falls on pixel 48, and its 35 pixels centred there would cover 31 to 65, while "a"
    // already holds 40 to 46. As an end tick, "a" was placed first and keeps its label.
    grid.AddTick(0.02, ZCaptionPtr("bbbbb", ZAxisLabel::kTextLayout)); // overlaps "a"
    grid.AddTick(0.5, ZCaptionPtr("c", ZAxisLabel::kTextLayout));
    grid.AddTick(1, ZCaptionPtr("d", ZAxisLabel::kTextLayout));
    ASSERT_TRUE(Arrange(grid, ZGraphGrid::kHorizontal, 0, 1));
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"a", "c", "d"}));
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(result.lines[0].second, 0.02);
}

TEST_F(GraphGridArrange, VerticalAxisIsMirrored) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    grid.AddTick(0, ZCaptionPtr("lo", ZAxisLabel::kTextLayout));
    grid.AddTick(1, ZCaptionPtr("hi", ZAxisLabel::kTextLayout));
    // The axis is now 200 pixels high; the fixture's default rect is only 20.
    rect = ZRect{0, 10, 30, 210};
    ASSERT_TRUE(Arrange(grid, ZGraphGrid::kVertical, 0, 1));
    ASSERT_EQ(result.labels.size(), 2u);
    // The bottom label stands above its tick, the top label below it.
    EXPECT_DOUBLE_EQ(result.labels[0].pixel, 210);
    // Captions are 12 pixels high, so with the last pixel included the bottom label covers 199 to
    // 210.
    EXPECT_EQ(result.labels[0].rect, (ZRect{0, 210 - 11, 30, 210}));
    EXPECT_DOUBLE_EQ(result.labels[1].pixel, 10);
    EXPECT_EQ(result.labels[1].rect, (ZRect{0, 10, 30, 21}));
}

TEST_F(GraphGridArrange, UsableOnlyWideEnoughOrWithEnoughLabels) {
    ZGraphGrid grid(0, 100, 50);
    // Between two ticks: nothing visible.
    EXPECT_FALSE(Arrange(grid, ZGraphGrid::kHorizontal, 0.411, 0.419));
    // This window is 0.2 wide, the least width that is usable whatever its labels.
    EXPECT_TRUE(Arrange(grid, ZGraphGrid::kHorizontal, 0.3, 0.5));
    // Deep, but with more than three labels visible.
    EXPECT_TRUE(Arrange(grid, ZGraphGrid::kHorizontal, 0.4, 0.55));

    ZGraphGrid empty(ZGraphGrid::kEmpty);
    EXPECT_FALSE(Arrange(empty, ZGraphGrid::kHorizontal, 0, 1));
    // The result still held the labels of the call before, so Arrange must clear it even when the
    // grid has no ticks.
    EXPECT_TRUE(result.labels.empty());
}

TEST_F(GraphGridArrange, WithoutLabelsNothingIsMeasured) {
    ZGraphGrid grid(0, 100, 50);
    // The full range is usable by its width alone, so doing without labels does not change the
    // verdict.
    ASSERT_TRUE(Arrange(grid, ZGraphGrid::kHorizontal, 0, 1, false));
    for (const ZAxisLabel& label : result.labels)
        EXPECT_EQ(label.size, 0);
}

TEST_F(GraphGridArrange, FontIndexGoesToMeasuredCaptions) {
    ZGraphGrid grid(0, 100, 50);
    ZGraphArrangeParameters p;
    grid.Arrange(&drawer, rect, ZGraphGrid::kHorizontal, result, p, 0, 1, 3);
    // Tick indices equal percents here. Ticks 0 and 50 are of level 0 and get measured at full
    // view, which hands them the font index; tick 1 is of level 3, is not measured, and keeps -1.
    EXPECT_EQ(ZCaptions::Fields(grid.GetTick(0).caption.Get()).fontIndex, 3);
    EXPECT_EQ(ZCaptions::Fields(grid.GetTick(50).caption.Get()).fontIndex, 3);
    EXPECT_EQ(ZCaptions::Fields(grid.GetTick(1).caption.Get()).fontIndex, -1);
}

} // namespace graphgridtest
