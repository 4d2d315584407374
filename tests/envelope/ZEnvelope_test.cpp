/*
 * Tests the envelope's point list and its bookkeeping without any file format. Points are placed
 * exactly as listed, even out of order, and then one operation is run: normalizing, sorting,
 * searching, selecting, removing or copying. The results are judged by the order and x of the
 * remaining points, by their flags, and by the change counter, which some operations advance and
 * others leave to the caller.
 */
#include "envelope/ZEnvelope.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/CatchException.h"

namespace {

ZEnvelopePoint Point(double x, double y, uint32_t flags = ZEnvelopePoint::kNewPointFlags) {
    ZEnvelopePoint p(x, y, 0);
    p.flags = flags;
    return p;
}

// Appends at the end without sorting, so the tests of Normalize and SortPoints really start from
// the disorder they list.
void SetPoints(ZEnvelope& e, const std::vector<ZEnvelopePoint>& points) {
    e.points.Clear(false, true);
    for (const ZEnvelopePoint& p : points)
        e.InsertPoint(e.Count(), p);
}

std::vector<double> Xs(const ZEnvelope& e) {
    std::vector<double> xs;
    for (int32_t i = 0; i < e.Count(); ++i)
        xs.push_back(e[i].x);
    return xs;
}

} // namespace

TEST(ZEnvelope, NewEnvelopeHasTheDefaultsAndItsOwnCounter) {
    ZEnvelope a, b;
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.mode, ZEnvelope::kModeNormal);
    EXPECT_EQ(a.MinX, 0);
    EXPECT_EQ(a.MaxX, 1);
    EXPECT_EQ(a.MinY, 0);
    EXPECT_EQ(a.MaxY, 1);
    EXPECT_TRUE(a.Assignable);
    EXPECT_FALSE(a.SnapToGridX || a.SnapToGridY);
    EXPECT_EQ(a.GetLock(), nullptr);
    EXPECT_NE(a.GetChangeCounter(), b.GetChangeCounter());
}

TEST(ZEnvelope, ChangeCounterAdvancesAndWraps) {
    const struct {
        // A negative counter goes to 0 instead of being stepped, so -5 does not become -4. The
        // largest value wraps to the smallest one.
        int32_t from, to;
    } cases[] = {{-5, 0}, {-2, 0}, {-1, 0}, {7, 8}, {0, 1}, {2147483647, -2147483647 - 1}};
    ZEnvelope e;
    for (const auto& c : cases) {
        e.SetChangeCounter(c.from);
        e.AdvanceChangeCounter();
        EXPECT_EQ(e.GetChangeCounter(), c.to) << c.from;
    }
}

TEST(ZEnvelope, ResetToLinePutsTwoFixedEndsAndAdvancesTwice) {
    ZEnvelope e;
    // A range other than 0 to 1 shows that the second end is placed at MaxX and not at a constant.
    e.MaxX = 10;
    SetPoints(e, {Point(0.3, 0.3), Point(0.6, 0.1), Point(0.9, 0.8)});
    e.SetChangeCounter(100);
    e.ResetToLine(0.2, 0.7);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.GetChangeCounter(), 102);
    const double expected[2][2] = {{0, 0.2}, {10, 0.7}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e[i].x, expected[i][0]);
        EXPECT_EQ(e[i].y, expected[i][1]);
        EXPECT_EQ(e[i].flags, 0x8Du);
        EXPECT_EQ(e[i].type, 1);
        EXPECT_EQ(e[i].c, 0);
        EXPECT_EQ(e[i].SmoothX1, 0);
    }
}

TEST(ZEnvelope, NormalizeClampsOrdersAndKeepsFixedPoints) {
    struct Case {
        const char* what;
        std::vector<ZEnvelopePoint> points;
        std::vector<double> xs;
    };
    // Points with flags 0x8D are fixed and hold their x, so a neighbour on the wrong side is moved
    // to 1e-10 beside them: 0.9 listed before a fixed 0.6 becomes 0.6 - 1e-10. Points with 0x40
    // are not lifted by the forward pass, only sorted.
    const Case cases[] = {
        // The forward pass lifts the second point before the (stable) sort.
        {"out of order", {Point(0.5, 0.5), Point(0.3, 0.5)}, {0.5, 0.5}},
        {"pulled left of a fixed point",
         {Point(0.4, 0, 0x8D), Point(0.9, 0), Point(0.6, 0, 0x8D)},
         {0.4, 0.6 - 1e-10, 0.6}},
        {"pushed right of a fixed point",
         {Point(0.4, 0, 0x8D), Point(0.1, 0), Point(0.6, 0, 0x8D)},
         {0.4, 0.4 + 1e-10, 0.6}},
        {"locked keeps its x", {Point(0.7, 0, 0x40), Point(0.2, 0, 0x40)}, {0.2, 0.7}},
        {"clamped into the range", {Point(-3, 0), Point(4, 0)}, {0, 1}},
    };
    for (const Case& c : cases) {
        ZEnvelope e;
        SetPoints(e, c.points);
        const int32_t counter = e.GetChangeCounter();
        e.Normalize();
        EXPECT_EQ(Xs(e), c.xs) << c.what;
        // Normalize leaves the counter alone, so a caller that needs the change noticed must
        // advance it.
        EXPECT_EQ(e.GetChangeCounter(), counter) << c.what;
    }
    ZEnvelope e;
    SetPoints(e, {Point(0.5, 0.5), Point(0.3, 0.5)});
    e[0].y = 7;
    e[1].y = -2;
    // Both points end at x 0.5, so only the address can tell whether they swapped places.
    const ZEnvelopePoint* first = e.points[0];
    e.Normalize();
    EXPECT_EQ(e.points[0], first); // equal x keep their order
    EXPECT_EQ(e[0].y, 1);
    EXPECT_EQ(e[1].y, 0);
}

TEST(ZEnvelope, SortPutsPointsFixedOnBothAxesFirstAmongEqualX) {
    ZEnvelope e;
    // The gap of 1e-12 counts as equal x. Otherwise the point with y 0.1 would sort ahead of the
    // one fixed on both axes.
    SetPoints(e, {Point(0.5, 0.1), Point(0.5 + 1e-12, 0.2, 0x8F), Point(0.2, 0.3)});
    e.SortPoints();
    EXPECT_EQ(e[0].y, 0.3);
    EXPECT_EQ(e[1].y, 0.2);
    EXPECT_EQ(e[2].y, 0.1);
}

TEST(ZEnvelope, FindPointBefore) {
    ZEnvelope e;
    EXPECT_EQ(e.FindPointBefore(0.5), 0);
    SetPoints(e, {Point(0, 0), Point(0.5, 0), Point(1, 0)});
    // Left of the first point gives -1, and at or past the last point gives the count, 3, rather
    // than the last index 2. A result must be checked at both ends before it is used as an index.
    const struct {
        double x;
        int32_t index;
    } cases[] = {{-0.1, -1}, {0, 0}, {0.5, 1}, {0.99, 1}, {1, 3}, {5, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(e.FindPointBefore(c.x), c.index) << c.x;
}

TEST(ZEnvelope, SelectionAndDeleteSelected) {
    ZEnvelope e;
    SetPoints(e, {Point(0, 0, 0x9D), Point(0.2, 0), Point(0.4, 0, 0x50), Point(0.6, 0, 0x12), Point(1, 0)});
    e.SelectAll();
    EXPECT_EQ(e.CountSelected(), 5);
    e.DeselectAll();
    EXPECT_EQ(e.CountSelected(), 0);
    e[0].flags |= 0x10; // fixed in x: kept
    e[1].flags |= 0x10;
    e[2].flags |= 0x10; // locked does not protect here
    e[3].flags |= 0x10; // fixed in y: kept
    e.DeleteSelected();
    // 0.2 and 0.4 are deleted, while 1 stays because it was never selected again.
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 0.6, 1}));
}

TEST(ZEnvelope, RemovingPoints) {
    ZEnvelope e;
    SetPoints(e, {Point(0.5, 0.5), Point(0.5, 0.5 + 1e-11, 0x8F), Point(0.5, 0.5), Point(0.7, 0.5)});
    // Position alone decides, within a small tolerance: y differing by 1e-11 and other flags do
    // not save a point. The first of the group survives, as its flags show.
    e.RemoveDuplicatePositions();
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e[0].flags, ZEnvelopePoint::kNewPointFlags);
    const ZException error = testsupport::CatchZException([&] { e.RemovePoint(2); });
    EXPECT_EQ(error.GetMessage(), ZString("Index out of range."));
    EXPECT_TRUE(error.GetContext().IsEmpty());
    testsupport::CatchZException([&] { e.RemovePoint(-1); });
    // Neither failed removal may have changed the list.
    EXPECT_EQ(e.Count(), 2);
    ZEnvelopePoint* kept = e.points[1];
    // Passing true takes the point out of the list without destroying it, so the caller owns it
    // and must delete it.
    e.RemovePoint(1, true);
    EXPECT_EQ(e.Count(), 1);
    delete kept;
}

TEST(ZEnvelope, InsertPointClampsTheIndex) {
    ZEnvelope e;
    // The returned value is the index really used: 5 in an empty list becomes 0, and so does -3.
    EXPECT_EQ(e.InsertPoint(5, Point(0.5, 0)), 0);
    EXPECT_EQ(e.InsertPoint(-3, Point(0.1, 0)), 0);
    EXPECT_EQ(e.InsertPoint(1, Point(0.3, 0)), 1);
    EXPECT_EQ(Xs(e), (std::vector<double>{0.1, 0.3, 0.5}));
    for (int i = 0; i < 20; ++i)
        e.InsertPoint(e.Count(), Point(0.6 + i * 0.01, 0)); // past the inline slots
    EXPECT_EQ(e.Count(), 23);
    EXPECT_EQ(e[22].x, 0.6 + 19 * 0.01);
}

TEST(ZEnvelope, CopyFromIsDeepAndAssignable) {
    ZEnvelope source;
    source.MaxX = 4;
    source.MinY = -1;
    source.mode = ZEnvelope::kModeBells;
    source.fillBaseline = 0.25;
    source.OverrideUnitsY = 3;
    source.SnapToGridX = true;
    source.Assignable = false;
    SetPoints(source, {Point(0, 0), Point(2, 1), Point(4, 0)});
    ZEnvelope copy;
    const int32_t before = copy.GetChangeCounter();
    copy.CopyFrom(source);
    ASSERT_EQ(copy.Count(), 3);
    // Each envelope must have point objects of its own, or changing one would change the other.
    EXPECT_NE(copy.points[1], source.points[1]);
    EXPECT_EQ(copy[1].x, 2);
    EXPECT_EQ(copy.MaxX, 4);
    EXPECT_EQ(copy.MinY, -1);
    EXPECT_EQ(copy.mode, ZEnvelope::kModeBells);
    EXPECT_EQ(copy.fillBaseline, 0.25);
    EXPECT_EQ(copy.OverrideUnitsY, 3);
    EXPECT_TRUE(copy.SnapToGridX);
    // Assignable is the exception among the copied settings: the source has false, yet the copy
    // keeps true.
    EXPECT_TRUE(copy.Assignable);
    EXPECT_NE(copy.GetChangeCounter(), before);
}
