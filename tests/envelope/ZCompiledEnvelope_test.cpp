/*
 * Checks which segment classes ZCompiledEnvelope picks for a point's type and curvature, what
 * values and slopes they give, when Build makes new segments, and how odd steps and positions are
 * handled. SetPoints fills a ZEnvelope from short P records and advances its change counter; a
 * compiled envelope is then constructed or rebuilt from it and queried. GetValue and Build both
 * move the cursor, so the order of calls on one compiled object matters, while ValueAt starts from
 * a new object each time.
 */
#include "envelope/ZCompiledEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/ZLock.h"
#include "base/ZRandom.h"
#include "envelope/ZControlPoint.h"
#include "envelope/ZEnvelope.h"
#include "tests/support/CatchException.h"

namespace {

// Rows below mostly fill this by position, so reordering fields changes their meaning: {0, 0, 3,
// 0, 0.5} is type 3, c 0 and cx 0.5. A short row takes the defaults, type 1 with c 0, which
// compiles to a straight line.
struct P {
    double x, y;
    int32_t type = 1;
    double c = 0;
    double cx = 0;
    uint32_t flags = ZEnvelopePoint::kNewPointFlags;
    double smooth1 = 0;
    double smooth2 = 0;
    int32_t smoothingType = 0;
};

void SetPoints(ZEnvelope& e, const std::vector<P>& points) {
    e.points.Clear(false, true);
    for (const P& p : points) {
        ZEnvelopePoint q(p.x, p.y, p.c);
        q.type = p.type;
        q.cx = p.cx;
        q.flags = p.flags;
        q.SmoothX1 = p.smooth1;
        q.SmoothX2 = p.smooth2;
        q.smoothingType = p.smoothingType;
        e.InsertPoint(e.Count(), q);
    }
    // Without this, a compiled envelope already built from e could find the counter unchanged, and
    // Build would return false and keep the old segments.
    e.AdvanceChangeCounter();
}

// A fresh compiled envelope's value at x.
double ValueAt(const ZEnvelope& e, double x) {
    ZCompiledEnvelope compiled(e);
    return compiled.GetValue(x);
}

std::vector<int32_t> Classes(const ZCompiledEnvelope& c) {
    std::vector<int32_t> classes;
    for (int32_t i = 0; i < c.SegmentCount(); ++i)
        classes.push_back(c.Segment(i).ShapeClass());
    return classes;
}

} // namespace

// With no points the value is the middle of the Y range, (-1 + 3) / 2 = 1; with one point it is
// that point's y. Both report normal mode although the envelope asks for Bells.
TEST(ZCompiledEnvelope, FewerThanTwoPointsGiveAConstantInNormalMode) {
    ZEnvelope e;
    e.MinY = -1;
    e.MaxY = 3;
    e.mode = ZEnvelope::kModeBells;
    ZCompiledEnvelope c(e);
    EXPECT_EQ(c.GetMode(), ZEnvelope::kModeNormal);
    EXPECT_EQ(c.GetValue(-100), 1);
    EXPECT_EQ(c.GetValue(100), 1);
    SetPoints(e, {{0.3, 0.8}});
    EXPECT_TRUE(c.Build(e));
    EXPECT_EQ(c.GetMode(), ZEnvelope::kModeNormal);
    float out[5];
    c.RenderF(out, -1, 1, 5);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, 0.8f);
}

TEST(ZCompiledEnvelope, LineBetweenConstants) {
    ZEnvelope e;
    SetPoints(e, {{0, 0}, {1, 1}});
    ZCompiledEnvelope c(e);
    EXPECT_EQ(Classes(c), (std::vector<int32_t>{0, 7, 0}));
    EXPECT_EQ(c.GetValue(-5), 0);
    EXPECT_DOUBLE_EQ(c.GetValue(0.25), 0.25);
    EXPECT_EQ(c.GetValue(7), 1);
    // The cursor is the index of the segment that answered last, here the constant after the last
    // point.
    EXPECT_EQ(c.GetCursor(), 2);
    EXPECT_EQ(c.GetPosition(), 7);
}

// The rows with tiny differences pin the tolerances: 1e-9 apart in x is a vertical step, 1e-11
// apart in y is equal, and a c of 1e-11 is no curvature. With c 0.1 there is only one stair, which
// becomes a constant.
TEST(ZCompiledEnvelope, SegmentChoiceByTypeAndCurvature) {
    struct Case {
        const char* what;
        P left;
        P right;
        int32_t shapeClass;
    };
    const Case cases[] = {
        {"vertical step", {0.5, 0, 1, 0.5}, {0.5 + 1e-9, 1}, 0},
        {"equal y", {0, 0.5, 2, 0.7}, {1, 0.5 + 1e-11}, 0},
        {"no curvature", {0, 0, 2, 1e-11}, {1, 1}, 7},
        {"quadratic", {0, 0, 0, 0.5}, {1, 1}, 8},
        {"quartic", {0, 0, 1, 0.5}, {1, 1}, 9},
        {"power curve", {0, 0, 2, 0.5}, {1, 1}, 12},
        {"Bezier by cx alone", {0, 0, 3, 0, 0.5}, {1, 1}, 13},
        {"Bezier without curvature is a line", {0, 0, 3, 0, 0}, {1, 1}, 7},
        {"double quartic", {0, 0, 4, 0.5}, {1, 1}, 10},
        {"double power curve", {0, 0, 5, 0.5}, {1, 1}, 11},
        {"one stair", {0, 0, 8, 0.1}, {1, 1}, 0},
        {"stairs", {0, 0, 8, 0.25}, {1, 1}, 2},
        {"pulses without curvature", {0, 0, 9, 0}, {1, 1}, 3},
        {"saw", {0, 0, 10, 0.3}, {1, 1}, 4},
        {"triangles", {0, 0, 11, 0.3}, {1, 1}, 5},
        {"sines", {0, 0, 12, 0.3}, {1, 1}, 6},
        {"smooth 1", {0, 0, 6}, {1, 1}, 14},
        {"smooth 2", {0, 0, 7}, {1, 1}, 14},
    };
    for (const Case& k : cases) {
        ZEnvelope e;
        SetPoints(e, {k.left, k.right});
        ZCompiledEnvelope c(e);
        EXPECT_EQ(Classes(c), (std::vector<int32_t>{0, k.shapeClass, 0})) << k.what;
    }
}

TEST(ZCompiledEnvelope, ShapeValues) {
    const double e3 = std::exp(3.0);
    struct Case {
        const char* what;
        P left;
        P right;
        double x;
        double value;
    };
    // The sines fit one and a half periods of length 2/3: low at 0, low at 2/3, high at the end.
    // Ends are sampled at 1 - 1e-12 to stay on the curve, because the constant after the last
    // point gives 1 whatever the curve does.
    const Case cases[] = {
        {"quartic c 0.5", {0, 0, 1, 0.5}, {1, 1}, 0.5, 0.28125},
        {"quartic c -0.5", {0, 0, 1, -0.5}, {1, 1}, 0.5, 0.71875},
        {"quadratic c 1", {0, 0, 0, 1}, {2, 4}, 1, 1},
        {"power curve c 1", {0, 0, 2, 1}, {1, 1}, 0.5, 1 - std::pow(1 - std::pow(0.5, e3), 1 / e3)},
        {"pulses first", {0, 0, 9, 0.25}, {1, 1}, 0.06, 1},
        {"pulses second", {0, 0, 9, 0.25}, {1, 1}, 0.2, 0},
        {"pulses swapped", {0, 0, 9, -0.25}, {1, 1}, 0.06, 0},
        {"stairs", {0, 0, 8, 0.25}, {1, 1}, 0.6, 0.5},
        {"one triangle starts at base", {0, 0.2, 11, 0.125}, {1, 1}, 0, 0.2},
        {"one triangle ends at the top", {0, 0.2, 11, 0.125}, {1, 1}, 1 - 1e-12, 1},
        {"sines start", {0, 0, 12, std::sqrt(2.0 / 64)}, {1, 1}, 0, 0},
        {"sines end", {0, 0, 12, std::sqrt(2.0 / 64)}, {1, 1}, 1 - 1e-12, 1},
        {"sines after one period", {0, 0, 12, std::sqrt(2.0 / 64)}, {1, 1}, 2.0 / 3, 0},
        {"saw falls with negative c", {0, 0, 10, -0.125}, {1, 1}, 0.25, 0.75},
        {"double quartic middle", {0, 0, 4, 0.7}, {1, 1}, 0.5, 0.5},
        {"double power middle", {0, 0, 5, 0.7}, {1, 1}, 0.5, 0.5},
        {"smooth 2 chord slopes", {0, 0, 7}, {1, 1}, 0.5, 0.5},
    };
    for (const Case& k : cases) {
        ZEnvelope e;
        SetPoints(e, {k.left, k.right});
        EXPECT_NEAR(ValueAt(e, k.x), k.value, 1e-9) << k.what;
    }
}

TEST(ZCompiledEnvelope, SlopesOfStairsAreZeroAcrossSteps) {
    ZEnvelope e;
    SetPoints(e, {{0, 0, 8, 0.25}, {1, 1}});
    ZCompiledEnvelope c(e);
    const ZEnvelopeSegment& stairs = c.Segment(1);
    // A slope computed from two values on either side of a jump would be far from 0, so the
    // comparison is exact.
    for (double x : {0.1, 0.25, 0.5, 0.75})
        EXPECT_EQ(stairs.GetSlopeLeft(x), 0) << x;
}

TEST(ZCompiledEnvelope, SmoothOneBeforeSmoothOneGetsAFlatEnd) {
    ZEnvelope e;
    // The line from (0, 0) to (1, 1) arrives with slope 1, which the first smooth segment must
    // take over at its start.
    SetPoints(e, {{0, 0, 1}, {1, 1, 6}, {2, 0, 6}, {3, 1, 1}});
    ZCompiledEnvelope c(e);
    // Segment 2 (from 1 to 2) is built while segment 3 is still a placeholder.
    const ZEnvelopeSegment& first = c.Segment(2);
    EXPECT_NEAR(first.GetSlopeLeft(1.0 + 1e-6), 1, 1e-4);
    EXPECT_NEAR(first.GetSlopeRight(2.0), 0, 1e-12);
    // The later join takes the built slope on its left.
    EXPECT_NEAR(c.Segment(3).GetSlopeRight(2.0), 0, 1e-12);
}

TEST(ZCompiledEnvelope, CornerSmoothingJoinsTheTangents) {
    struct Case {
        int32_t smoothingType;
        int32_t joinClass;
    };
    // Both joins run from (0.5, 0.5) to (1.5, 0.5) with slopes 1 and -1. A Bezier with its control
    // point at the corner gives 0.25 * 0.5 + 0.5 * 1 + 0.25 * 0.5 = 0.75 halfway; a cubic with the
    // same ends and slopes gives 0.5 + (1 + 1) / 8 = 0.75.
    for (const Case k : {Case{0, 13}, Case{1, 14}}) {
        ZEnvelope e;
        e.MaxX = 2;
        P corner{1, 1};
        corner.smooth1 = 1;
        corner.smooth2 = 0.2; // ignored: lock sides
        corner.smoothingType = k.smoothingType;
        SetPoints(e, {{0, 0}, corner, {2, 0}});
        ZCompiledEnvelope c(e);
        ASSERT_EQ(Classes(c), (std::vector<int32_t>{0, 7, k.joinClass, 7, 0}));
        // A smoothing of 1 cuts each neighbour at its middle: the first line ends at 0.5 and the
        // second starts at 1.5.
        EXPECT_DOUBLE_EQ(c.Segment(1).End(), 0.5);
        EXPECT_DOUBLE_EQ(c.Segment(2).End(), 1.5);
        EXPECT_NEAR(c.GetValue(0.5), 0.5, 1e-12);
        EXPECT_NEAR(c.GetValue(1.0), 0.75, 1e-9); // both joins peak at 3/4
        EXPECT_NEAR(c.GetValue(1.5), 0.5, 1e-9);
    }
}

TEST(ZCompiledEnvelope, BuildRebuildsOnlyWhenTheCounterMoves) {
    ZEnvelope e;
    SetPoints(e, {{0, 0}, {1, 1}});
    e.SetChangeCounter(5); // a random counter may have advanced to 0, which always rebuilds
    ZCompiledEnvelope c(e);
    c.GetValue(5);
    EXPECT_EQ(c.GetCursor(), 2);
    const uint64_t first = c.Generation();
    EXPECT_FALSE(c.Build(e));
    // A build that returns false still rewinds the cursor, but leaves the segments and their
    // generation alone.
    EXPECT_EQ(c.GetCursor(), 0);
    EXPECT_EQ(c.Generation(), first);
    e.Update();
    EXPECT_TRUE(c.Build(e));
    const uint64_t second = c.Generation();
    EXPECT_NE(second, first);
    EXPECT_TRUE(c.Build(e, true));
    EXPECT_NE(c.Generation(), second);
    // Values kept from one compiled envelope never pass for another's.
    ZCompiledEnvelope twin(e);
    EXPECT_NE(twin.Generation(), c.Generation());
    const uint64_t beforeInsert = twin.Generation();
    twin.InsertSegment(0);
    EXPECT_NE(twin.Generation(), beforeInsert);
    e.SetChangeCounter(0); // unknown: always rebuilds
    EXPECT_TRUE(c.Build(e));
    EXPECT_TRUE(c.Build(e));
    ZEnvelope other;
    // Both envelopes end up with counter 0 + 1 = 1. Build(e) runs because the last build saw 0;
    // Build(other) runs despite the equal counter because it is a different envelope.
    other.SetChangeCounter(e.GetChangeCounter() + 1);
    e.SetChangeCounter(other.GetChangeCounter());
    EXPECT_TRUE(c.Build(e));
    EXPECT_TRUE(c.Build(other));
}

// With the counter held at 0 nothing tells the compiled envelope of a
// change: every field a build reads must still reach the values.
TEST(ZCompiledEnvelope, UnknownCounterSeesEveryChangeWithoutAnAdvance) {
    // Point 2 does not use kNewPointFlags: those lock the sides, SmoothX2 would be ignored, and
    // the row that changes only SmoothX2 could not reach the segments.
    const std::vector<P> start = {
        {0, 0.2, 1, 0, 0, ZEnvelopePoint::kNewPointFlags, 0.3},
        {0.4, 0.9, 3, 0.5, 0, ZEnvelopePoint::kNewPointFlags, 0.3},
        {0.7, 0.1, 1, 0, 0, ZEnvelopePoint::kProportional | ZEnvelopePoint::kIntegral, 0.3},
        {1, 0.6}};
    // The names are also keys: the loop compares them with "nothing" and "range in Bells mode", so
    // renaming either row changes what is tested.
    const struct {
        const char* what;
        void (*change)(ZEnvelope&);
    } cases[] = {
        {"nothing", [](ZEnvelope&) {}},
        {"x", [](ZEnvelope& e) { e[1].x = 0.5; }},
        {"y", [](ZEnvelope& e) { e[2].y = 0.15; }},
        {"c", [](ZEnvelope& e) { e[1].c = -0.5; }},
        {"type", [](ZEnvelope& e) { e[1].type = 6; }},
        {"smoothing", [](ZEnvelope& e) { e[2].SmoothX1 = 0.8; }},
        {"second smoothing", [](ZEnvelope& e) { e[2].SmoothX2 = 0.1; }},
        {"smoothing type", [](ZEnvelope& e) { e[1].smoothingType = 1, e[1].SmoothX1 = 0.6; }},
        {"flags", [](ZEnvelope& e) { e[2].flags = ZEnvelopePoint::kIntegral; }},
        {"one point more", [](ZEnvelope& e) { e.InsertPoint(4, ZEnvelopePoint(1, 0, 0)); }},
        {"one point",
         [](ZEnvelope& e) { e.points.Clear(false, true), e.InsertPoint(0, ZEnvelopePoint(0.5, 0.7, 0)); }},
        {"mode", [](ZEnvelope& e) { e.mode = ZEnvelope::kModeBells; }},
        {"range in Bells mode", [](ZEnvelope& e) { e.mode = ZEnvelope::kModeBells, e.MaxX = 2; }},
    };
    for (const auto& test : cases) {
        ZEnvelope e;
        SetPoints(e, start);
        // This row needs Bells mode at the first build; otherwise the mode switch alone would give
        // a new generation and hide whether MaxX was noticed.
        if (std::strcmp(test.what, "range in Bells mode") == 0) e.mode = ZEnvelope::kModeBells;
        e.SetChangeCounter(0);
        ZCompiledEnvelope c(e);
        EXPECT_TRUE(c.Build(e)) << test.what;
        const uint64_t kept = c.Generation();
        test.change(e);
        EXPECT_TRUE(c.Build(e)) << test.what;
        // Only a change makes new segments, and only they a new generation.
        EXPECT_EQ(c.Generation() == kept, std::strcmp(test.what, "nothing") == 0) << test.what;
        ZCompiledEnvelope fresh(e);
        // 64 samples 1/63 apart cover 0 to 1 with both ends. Comparing bytes means that a rebuilt
        // envelope may not differ from a fresh one even by rounding.
        std::vector<double> got(64), want(64);
        c.RenderD(got.data(), 0, 1.0 / 63, 64);
        fresh.RenderD(want.data(), 0, 1.0 / 63, 64);
        EXPECT_EQ(c.SegmentCount(), fresh.SegmentCount()) << test.what;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), 64 * sizeof(double)), 0) << test.what;
    }
    // A range change a matching counter kept from the segments is seen once
    // the counter is unknown.
    ZEnvelope e;
    SetPoints(e, start);
    e.mode = ZEnvelope::kModeBells;
    e.SetChangeCounter(5);
    ZCompiledEnvelope c(e);
    e.MaxX = 2;
    // The counter still reads 5, so the new MaxX goes unnoticed: whoever changes a field must
    // advance the counter or hold it at 0.
    EXPECT_FALSE(c.Build(e));
    e.SetChangeCounter(0);
    EXPECT_TRUE(c.Build(e));
    EXPECT_EQ(c.GetValue(0.55), ValueAt(e, 0.55));
}

TEST(ZCompiledEnvelope, InvalidTypeLeavesItUnbuiltAndReleasesTheLock) {
    ZEnvelope e;
    ZReadWriteLock lock;
    e.SetLock(&lock);
    // Types 0 to 12 are accepted, so 13 is the first past the end and -1, used below, the last
    // before the start.
    SetPoints(e, {{0, 0.5}, {0.5, 1, 13}, {1, 0}});
    ZCompiledEnvelope* compiled = nullptr;
    // The constructor throws before the assignment happens, so the pointer stays null and there is
    // nothing to delete.
    const ZException error = testsupport::CatchZException([&] { compiled = new ZCompiledEnvelope(e); });
    EXPECT_EQ(error.GetMessage(), ZString("Invalid control point type."));
    EXPECT_EQ(compiled, nullptr);
    EXPECT_TRUE(lock.Lock(false, 1, false)); // nothing held
    lock.Unlock(1);

    SetPoints(e, {{0, 0.5}, {0.5, 1}, {1, 0}});
    ZCompiledEnvelope c(e);
    e[1].type = -1;
    e.AdvanceChangeCounter();
    testsupport::CatchZException([&] { c.Build(e); });
    // The earlier build gave 0.5 here, halfway from (0.5, 1) to (1, 0). The 0 shows that a failed
    // rebuild drops the old segments instead of answering from them.
    EXPECT_EQ(c.GetValue(0.75), 0);
    // The same counter builds again after the failure.
    e[1].type = 1;
    // The type was put back without advancing the counter, so a true here means the failed build
    // did not record that counter as done.
    EXPECT_TRUE(c.Build(e));
    EXPECT_DOUBLE_EQ(c.GetValue(0.75), 0.5);
}

TEST(ZCompiledEnvelope, BellsMode) {
    ZEnvelope e;
    e.mode = ZEnvelope::kModeBells;
    SetPoints(e, {{0, 0}, {0.5, 1}, {1, 0}});
    ZCompiledEnvelope c(e);
    EXPECT_EQ(c.GetMode(), ZEnvelope::kModeBells);
    EXPECT_NEAR(c.GetValue(0.5), 1, 1e-12);
    // A bell has its point's y at the centre and falls to 1/e of it at a distance of 1/256.
    EXPECT_NEAR(c.GetValue(0.5 + 1.0 / 256), std::exp(-1.0), 1e-12);
    e.mode = ZEnvelope::kModeBells;
    SetPoints(e, {{0, 0.2}, {1, 0.6}});
    c.Build(e);
    // Two points in Bells mode use no segments: values run straight between them, so halfway is
    // (0.2 + 0.6) / 2 = 0.4.
    EXPECT_EQ(c.SegmentCount(), 0);
    EXPECT_NEAR(c.GetValue(0.5), 0.4, 1e-12);
    double out[3];
    c.RenderD(out, 0, 0.5, 3);
    EXPECT_NEAR(out[2], 0.6, 1e-12);
}

TEST(ZCompiledEnvelope, RenderWithDegenerateSteps) {
    ZEnvelope e;
    SetPoints(e, {{0, 0}, {0.5, 1, 12, 0.3}, {1, 0.2}});
    ZCompiledEnvelope c(e);
    const double at = 0.7;
    const double expected = ValueAt(e, at);
    std::vector<double> out(9, -7);
    c.RenderD(out.data(), at, 0, 9); // step 0: the value at start everywhere
    for (double v : out)
        EXPECT_NEAR(v, expected, 1e-9);
    // The points' y values lie in 0 to 1, so an element still at -7 was not written. Only writing
    // is checked below; a NaN passes as well.
    std::vector<float> outF(9, -7);
    for (double step :
         {-0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        c.RenderF(outF.data(), at, step, 9); // defined: every element written
        for (float v : outF)
            EXPECT_NE(v, -7.0f) << step;
    }
    for (double start : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::infinity(), 1e308}) {
        c.RenderD(out.data(), start, 1e300, 9);
        float in[3] = {(float)start, 0.25f, (float)start};
        c.MapF(outF.data(), in, 3);
        // An ordinary position between two extreme ones must still come out right: 0.25 is halfway
        // up the line from (0, 0) to (0.5, 1), so about 0.5.
        EXPECT_NEAR(outF[1], ValueAt(e, 0.25), 1e-6);
        c.Build(e);
        (void)c.GetValue(start);
    }
}

TEST(ZCompiledEnvelope, EightPointsStayInline) {
    ZEnvelope e;
    std::vector<P> points;
    for (int i = 0; i < 7; ++i)
        points.push_back({i / 6.0, (i % 2) * 1.0, i == 3 ? 7 : 1, 0.3});
    SetPoints(e, points);
    ZCompiledEnvelope c(e);
    // Seven points give six curves and two outer constants, 8 segments, which still fit inline.
    EXPECT_EQ(c.SegmentCount(), 8);
    EXPECT_TRUE(c.UsesInlineStorage());
    points[2].smooth1 = 0.5; // a join makes nine
    SetPoints(e, points);
    c.Build(e);
    EXPECT_EQ(c.SegmentCount(), 9);
    EXPECT_FALSE(c.UsesInlineStorage());
}

// Rounded corners at every other point of a long envelope: each join goes
// right after the segment it cuts, so the ends climb from segment to segment
// and a join's end lies past its corner.
TEST(ZCompiledEnvelope, JoinsOfManyCornersFollowTheirSegments) {
    ZEnvelope e;
    std::vector<P> points;
    constexpr int32_t n = 301;
    for (int32_t i = 0; i < n; ++i)
        points.push_back({.x = (double)i / (n - 1), .y = (i * 7 % 5) / 4.0, .smooth1 = i % 2 ? 0.4 : 0.0});
    SetPoints(e, points);
    ZCompiledEnvelope c(e);
    // The odd points 1 to 299 are smoothed, 150 in all, so there are 302 + 150 = 452 segments.
    // Point 1 counts although y runs 0, 0.5, 1 straight through it.
    const int32_t joins = (n - 1) / 2;
    ASSERT_EQ(c.SegmentCount(), n + 1 + joins);
    for (int32_t k = 1; k + 1 < c.SegmentCount(); ++k)
        ASSERT_LT(c.Segment(k - 1).End(), c.Segment(k).End()) << "segment " << k;
    // For point 3 the join is 3 + 1 + 1 = 5, after the opening constant, the curve to point 1, its
    // join, and the curves to points 2 and 3.
    for (int32_t i = 1; i < n; i += 2) {
        // The segment ending at point i follows the i / 2 earlier joins.
        const int32_t join = i + i / 2 + 1;
        EXPECT_LT(c.Segment(join - 1).End(), points[i].x) << "corner " << i;
        EXPECT_GT(c.Segment(join).End(), points[i].x) << "corner " << i;
    }
}

// A Bezier whose control point sits halfway in x is a parabola in x: with its
// flag set, class 13 must give exactly what class 8 gives on the same block.
TEST(ZCompiledEnvelope, LinearBezierRendersExactlyAsTheParabolaClass) {
    ZEnvelopeSegment bezier;
    ZControlPointSetup::Bezier(bezier, {0.25, 0.1}, {0.625, 0.9}, {1, 0.3});
    ASSERT_EQ(bezier.ShapeClass(), 13);
    int32_t linear = 0;
    // The flag is an integer kept in the bytes of a double slot; memcpy reads it without breaking
    // the aliasing rules.
    std::memcpy(&linear, &bezier.Block()[3], sizeof linear);
    ASSERT_NE(linear, 0);

    ZEnvelopeSegment parabola;
    // Built only to obtain the class 8 shape, which must be saved before the copy from bezier
    // overwrites it. The result is the Bezier's block evaluated by class 8.
    ZControlPointSetup::Shape(parabola, 0, ZEnvelopePoint(0, 0, 0.5), ZEnvelopePoint(1, 1, 0));
    ASSERT_EQ(parabola.ShapeClass(), 8);
    const ZControlPoint* classEight = parabola.shape;
    parabola = bezier;
    parabola.shape = classEight;

    constexpr int32_t n = 37;
    std::vector<float> inF(n), f13(n), f8(n);
    std::vector<double> inD(n), d13(n), d8(n);
    // Mapped inputs run from 0.2 to 1.05, past both ends of the curve, so the classes must agree
    // there too. The rendered run stays inside, ending at 0.25 + 36 * 0.02 = 0.97.
    for (int32_t i = 0; i < n; ++i)
        inD[i] = 0.2 + 0.85 * i / (n - 1), inF[i] = (float)inD[i];

    bezier.RenderF(f13.data(), 0.25, 0.02, n);
    parabola.RenderF(f8.data(), 0.25, 0.02, n);
    EXPECT_EQ(f13, f8);
    bezier.RenderD(d13.data(), 0.25, 0.02, n);
    parabola.RenderD(d8.data(), 0.25, 0.02, n);
    EXPECT_EQ(d13, d8);
    bezier.MapF(f13.data(), inF.data(), n);
    parabola.MapF(f8.data(), inF.data(), n);
    EXPECT_EQ(f13, f8);
    bezier.MapD(d13.data(), inD.data(), n);
    parabola.MapD(d8.data(), inD.data(), n);
    EXPECT_EQ(d13, d8);
    for (double x : {0.25, 0.5, 0.8, 1.0})
        EXPECT_EQ(bezier.GetValue(x), parabola.GetValue(x)) << x;
    // And the curve still passes through both ends.
    EXPECT_NEAR(bezier.GetValue(0.25), 0.1, 1e-12);
    EXPECT_NEAR(bezier.GetValue(1.0), 0.3, 1e-12);
}
