// Axis grids of many ticks: arranging gives what arranging every tick with
// its caption measured beforehand gives (a plain reference of the rules,
// over grids and zoom windows of every depth, both axes), while only the
// captions it measures or is asked for are made; the time grid of an hour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editors/graph/ZGraphGrid.h"
#include "gui/markup/ZCaptions.h"
#include "tests/editors/graph/GraphTestSupport.h"

namespace {

using graphtest::MeasuringDrawer;
using graphtest::Text;

// The count is read from the protected side of the grid, so a test can take it before and after a
// call and see how many captions that call added.
struct CountingGrid : ZGraphGrid {
    CountingGrid() : ZGraphGrid(kEmpty) {}
    size_t MadeCaptions() const { return made_.size(); }
};

// The rules of arranging applied to every tick, each measured first.
struct Reference {
    // A tick's size is its caption's extent along the axis, width or height. It stays 0 for ticks
    // below the deepest labelled level, the two end ticks included, and those ends are still
    // placed.
    struct Tick {
        double value, pixel = 0, fraction = 0;
        int32_t size = 0, level;
        std::string text;
    };
    std::vector<std::string> labels;
    std::vector<std::pair<double, double>> lines;
    bool usable = false;

    // All the work happens here. An empty grid returns early, leaving no labels, no lines and
    // usable false.
    Reference(const ZGraphGrid& grid, ZDrawer& drawer, const ZRect& R, int32_t axis, double z0, double z1) {
        const int32_t count = grid.GetTickCount();
        if (count == 0) return;
        const double w = z1 - z0;
        const bool full = std::fabs(z0) < 1e-10 && std::fabs(z1 - 1) < 1e-10;
        // Narrower windows label more levels: 0.2..0.9 is 0.7 wide and labels level 0 only,
        // 0.41..0.52 goes down to level 2, and 0.5..0.51 to level 3.
        const int32_t deepest = full || w > 0.5 ? 0 : w > 0.25 ? 1 : w > 0.1 ? 2 : 3;
        const bool horizontal = axis == ZGraphGrid::kHorizontal;
        // A vertical axis is worked out from 0 to its height, as if it grew downwards; its lines
        // are turned over only at the end.
        const double g = horizontal ? R.left : 0, h = horizontal ? R.right : R.bottom - R.top;
        std::vector<Tick> ticks;
        for (int32_t i = 0; i < count; ++i) {
            const ZGraphTick& t = grid.GetTick(i);
            Tick tick{t.value, 0, 0, 0, t.level, Text(t.caption)};
            // The test compares line pixels exactly, so the form of this arithmetic matters,
            // including taking the value undivided at full view. For 0.5 in 0.2..0.9 the fraction
            // is about 0.4286.
            tick.fraction = full ? t.value : (t.value - z0) / w;
            tick.pixel = tick.fraction * (h - g) + g;
            if (t.level <= deepest) {
                int32_t width = 0, height = 0;
                ZCaptions::Measure(t.caption, drawer, width, height);
                tick.size = horizontal ? width : height;
            }
            ticks.push_back(tick);
        }
        struct Span {
            double pixel;
            int32_t start, end;
        };
        std::vector<Span> placed;
        std::vector<int32_t> labelled;
        int32_t visible = 0;
        // Both ends are inclusive, so a label that only touches an edge of the axis counts as
        // visible.
        auto isVisible = [&](int32_t s, int32_t e) { return e >= g && s <= h; };
        // Spans are kept in pixel order, while labelled collects tick indices in the order of
        // placing and is sorted later.
        auto place = [&](int32_t i, int32_t s, int32_t e) {
            placed.push_back({ticks[i].pixel, s, e});
            std::sort(placed.begin(), placed.end(),
                      [](const Span& a, const Span& b) { return a.pixel < b.pixel; });
            labelled.push_back(i);
            if (isVisible(s, e)) ++visible;
        };
        // When zoomed, a tick exactly at the window's end gets no line, but one at its start does.
        auto addLine = [&](const Tick& t) {
            if (full || (t.fraction >= 0 && t.fraction < 1)) lines.emplace_back(t.pixel, t.value);
        };
        // The end ticks are placed first and without any check, even when they lie outside the
        // window, so inner labels must give way to them. A 14 pixel caption at pixel 40 covers 40
        // to 53.
        place(0, (int32_t)ticks[0].pixel, (int32_t)ticks[0].pixel + ticks[0].size - 1);
        if (count >= 2)
            place(count - 1, (int32_t)ticks.back().pixel - ticks.back().size + 1,
                  (int32_t)ticks.back().pixel);
        if (count >= 3) {
            // Coarse levels go first and so win the space from finer ones. This also fixes the
            // order of the lines, which the test compares as a sequence.
            for (int32_t level = 0; level <= deepest; ++level)
                for (int32_t i = 1; i < count - 1; ++i) {
                    const Tick& t = ticks[i];
                    if (t.level != level) continue;
                    const int32_t s = (int32_t)t.pixel - t.size / 2, e = s + t.size - 1;
                    // A tick whose label would lie wholly outside the axis gets neither label nor
                    // line.
                    if (!isVisible(s, e)) continue;
                    bool before = true, after = true;
                    for (const Span& p : placed) {
                        // Next to a label ending at pixel 53, a new one may start at 57 at the
                        // earliest. A placed label on the very same pixel counts as lying before.
                        if (p.pixel <= t.pixel && !(s >= p.end + 4)) before = false;
                        if (p.pixel > t.pixel && !(e <= p.start - 4)) after = false;
                    }
                    if (before && after)
                        place(i, s, e);
                    else
                        addLine(t);
                }
            // The level just below the labelled ones is drawn as lines only, without a collision
            // check; deeper levels leave no trace.
            for (int32_t i = 1; i < count - 1; ++i)
                if (ticks[i].level == deepest + 1) addLine(ticks[i]);
        }
        std::sort(labelled.begin(), labelled.end());
        for (int32_t i : labelled)
            labels.push_back(ticks[i].text);
        // With a bottom of 300, a line worked out at 50 ends up at 250.
        if (!horizontal)
            for (auto& line : lines)
                line.first = R.bottom - line.first;
        // A window narrower than 0.2 needs at least four visible labels, and end labels outside
        // the axis don't count.
        usable = w >= 0.2 || visible > 3;
    }
};

TEST(GraphGridLarge, ArrangingMatchesTheReferenceAtEveryDepth) {
    MeasuringDrawer drawer;
    const ZRect rect{40, 100, 440, 300};
    const struct {
        double z0, z1;
    } windows[] = {{0, 1}, {0.2, 0.9}, {0.3, 0.55}, {0.41, 0.52}, {0.5, 0.51}, {0.999, 1}, {0.25, 0.2501}};
    auto check = [&](auto build, const char* what) {
        for (int32_t axis : {ZGraphGrid::kHorizontal, ZGraphGrid::kVertical})
            for (const auto& z : windows) {
                // Each side builds its own grid, so captions made for the reference can't help the
                // arranging under test.
                ZGraphGrid ours(ZGraphGrid::kEmpty), theirs(ZGraphGrid::kEmpty);
                build(ours);
                build(theirs);
                ZGraphLabels result;
                const bool usable =
                    ours.Arrange(&drawer, rect, axis, result, ZGraphArrangeParameters{}, z.z0, z.z1, -1);
                const Reference reference(theirs, drawer, rect, axis, z.z0, z.z1);
                std::vector<std::string> labels;
                for (const ZAxisLabel& label : result.labels)
                    labels.push_back(Text(label.caption));
                EXPECT_EQ(labels, reference.labels) << what << " " << axis << " " << z.z0 << ".." << z.z1;
                EXPECT_EQ(result.lines, reference.lines)
                    << what << " " << axis << " " << z.z0 << ".." << z.z1;
                EXPECT_EQ(usable, reference.usable) << what << " " << axis << " " << z.z0;
            }
    };
    check([](ZGraphGrid& g) { g.BuildPercent(0, 100, 50); }, "percent");
    check([](ZGraphGrid& g) { g.BuildInteger(-20, 180, 60); }, "integer");
    check([](ZGraphGrid& g) { g.BuildIntegerOpen(0, 32, 4); }, "open");
    check([](ZGraphGrid& g) { g.BuildRange(0, 12.5, 0.1, 1.7e308); }, "time");
    check([](ZGraphGrid& g) { g.BuildRange(0.25, 0.7, 0.05, 1.7e308); }, "short time");
    // A thirtieth of a second is no whole number of milliseconds.
    check([](ZGraphGrid& g) { g.BuildRange(0, 1.0 / 3, 1.0 / 30, 1.7e308); }, "uneven time");
}

TEST(GraphGridLarge, AnHoursTimeGridMakesOnlyTheCaptionsItMeasures) {
    CountingGrid grid;
    grid.BuildRange(0, 3600, 0.1, 1.7e308);
    ASSERT_EQ(grid.GetTickCount(), 3600001); // a tick every millisecond
    EXPECT_EQ(grid.MadeCaptions(), 0u);
    MeasuringDrawer drawer(1000, 20);
    ZGraphLabels result;
    EXPECT_TRUE(grid.Arrange(&drawer, ZRect{0, 0, 999, 12}, ZGraphGrid::kHorizontal, result,
                             ZGraphArrangeParameters{}, 0, 1, -1));
    // Both ends and at least one label between them.
    ASSERT_GE(result.labels.size(), 3u);
    EXPECT_EQ(Text(result.labels.front().caption), "0 s");
    EXPECT_EQ(Text(result.labels.back().caption), "3600 s");
    // At most the labelled level's ticks (every 100 ms) that land between
    // the labels placed: no caption for the millisecond ticks.
    const size_t fullView = grid.MadeCaptions();
    // One tick every 100 ms over 3600 s makes 36001 of them, so staying below that shows that some
    // were passed over unmeasured.
    EXPECT_LT(fullView, 36001u);
    // Zoomed deep into the middle (360 ms of 1 ms ticks): only ticks near
    // the window are measured.
    EXPECT_TRUE(grid.Arrange(&drawer, ZRect{0, 0, 999, 12}, ZGraphGrid::kHorizontal, result,
                             ZGraphArrangeParameters{}, 0.5, 0.5001, -1));
    EXPECT_LT(grid.MadeCaptions() - fullView, 1200u);
    // The window starts at 1800 s and spans 0.36 s, so 1800.1 s lies well inside it.
    bool middle = false;
    for (const ZAxisLabel& label : result.labels)
        middle = middle || Text(label.caption) == "1800,1";
    EXPECT_TRUE(middle);
    // A tick asked for gets its caption then.
    EXPECT_EQ(Text(grid.GetTick(1234567).caption), "1234,567");
}

} // namespace
