#include <gtest/gtest.h>

#include <cmath>

#include "base/ZCurves.h"
#include "base/ZFilterSection.h"
#include "base/ZRandom.h"

namespace {

TEST(NextRandom, StepsTheDrand48State) {
    struct Case {
        uint64_t state, next;
        uint32_t result;
    } cases[] = {
        {0, 11, 0},
        {1, 25214903928ull, 384748},
        // The state stays within 48 bits.
        {0xFFFFFFFFFFFFull, (0xFFFFFFFFFFFFull * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull, 0},
    };
    cases[2].result = (uint32_t)(cases[2].next >> 16);
    for (const auto& c : cases) {
        uint64_t s = c.state;
        EXPECT_EQ(StepRandom(s), c.result);
        EXPECT_EQ(s, c.next);
    }
}

TEST(NextRandom, AdvancesTheSharedState) {
    const uint64_t saved = RandomState.load();
    RandomState.store(1);
    EXPECT_EQ(NextRandom(), 384748u);
    EXPECT_EQ(RandomState.load(), 25214903928ull);
    uint64_t s = 25214903928ull;
    EXPECT_EQ(NextRandom(), StepRandom(s));
    RandomState.store(saved);
}

double Cubic(const ZCubicCoefficients& c, double x) {
    return ((c.A * x + c.B) * x + c.C) * x + c.D;
}

TEST(CubicCoefficients, PassThroughBothPointsWithTheirSlopes) {
    struct Case {
        ZPointD p0;
        double s0;
        ZPointD p1;
        double s1;
    } cases[] = {
        {{0, 0}, 0, {1, 1}, 0},
        {{2, -1}, 3, {5, 4}, -2},
        {{-3, 10}, 0.5, {-1, 10}, 0.5},
    };
    for (const auto& c : cases) {
        ZCubicCoefficients k;
        ComputeCubicCoefficients(k, c.p0, c.s0, c.p1, c.s1);
        EXPECT_NEAR(Cubic(k, c.p0.x), c.p0.y, 1e-9);
        EXPECT_NEAR(Cubic(k, c.p1.x), c.p1.y, 1e-9);
        const double h = 1e-6;
        EXPECT_NEAR((Cubic(k, c.p0.x + h) - Cubic(k, c.p0.x - h)) / (2 * h), c.s0, 1e-5);
        EXPECT_NEAR((Cubic(k, c.p1.x + h) - Cubic(k, c.p1.x - h)) / (2 * h), c.s1, 1e-5);
    }
    // The smoothstep from (0, 0) to (1, 1): -2 x^3 + 3 x^2.
    ZCubicCoefficients k;
    ComputeCubicCoefficients(k, {0, 0}, 0, {1, 1}, 0);
    EXPECT_DOUBLE_EQ(k.A, -2);
    EXPECT_DOUBLE_EQ(k.B, 3);
    EXPECT_DOUBLE_EQ(k.C, 0);
    EXPECT_DOUBLE_EQ(k.D, 0);
}

TEST(QuadraticCurve, SolvesTFromXOnABentCurve) {
    const ZPointD p0{0, 1}, p1{3, 5}, p2{4, 2};
    ZQuadraticCurve q;
    ComputeQuadraticCurve(q, p0, p1, p2);
    EXPECT_EQ(q.linear, 0);
    for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        const double x = (1 - t) * (1 - t) * p0.x + 2 * t * (1 - t) * p1.x + t * t * p2.x;
        const double y = (1 - t) * (1 - t) * p0.y + 2 * t * (1 - t) * p1.y + t * t * p2.y;
        const double root = std::sqrt(q.solve[1] + q.solve[2] * x) * q.solve[3];
        const double ta = q.solve[0] + root, tb = q.solve[0] - root;
        const double found = std::fabs(ta - t) < std::fabs(tb - t) ? ta : tb;
        EXPECT_NEAR(found, t, 1e-9);
        EXPECT_NEAR(q.y[0] * t * t + q.y[1] * t + q.y[2], y, 1e-12);
    }
}

TEST(QuadraticCurve, ControlHalfwayInXGivesYAsPolynomialInX) {
    const ZPointD p0{1, 2}, p1{3, 8}, p2{5, 0};
    ZQuadraticCurve q;
    ComputeQuadraticCurve(q, p0, p1, p2);
    EXPECT_EQ(q.linear, 1);
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        const double x = p0.x + t * (p2.x - p0.x);
        const double y = (1 - t) * (1 - t) * p0.y + 2 * t * (1 - t) * p1.y + t * t * p2.y;
        EXPECT_NEAR(q.y[0] * x * x + q.y[1] * x + q.y[2], y, 1e-12);
    }
}

TEST(CombineSecondOrderSections, GivesTheProductOfThePair) {
    ZFilterSection s, t;
    s.B0 = 0.5, s.B1 = 0.25, s.B2 = 0.125, s.A1 = 0.3, s.A2 = -0.2;
    t.B0 = 2, t.B1 = -1, t.B2 = 0.75, t.A1 = -0.4, t.A2 = 0.1;
    ZFourthOrderSection out;
    CombineSecondOrderSections(out, s, t);
    EXPECT_EQ(out.Changed, 1);
    // Running the pair one after the other and the combined section over an
    // impulse gives the same response.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, u1 = 0, u2 = 0, w1 = 0, w2 = 0;
    double X[4] = {0, 0, 0, 0}, Y[4] = {0, 0, 0, 0};
    for (int n = 0; n < 40; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        const double y = s.B0 * x + s.B1 * x1 + s.B2 * x2 + s.A1 * y1 + s.A2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        const double w = t.B0 * y + t.B1 * u1 + t.B2 * u2 + t.A1 * w1 + t.A2 * w2;
        u2 = u1, u1 = y, w2 = w1, w1 = w;
        const double z = out.N0 * x + out.N1 * X[0] + out.N2 * X[1] + out.N3 * X[2] + out.N4 * X[3] +
                         out.A1 * Y[0] + out.A2 * Y[1] + out.A3 * Y[2] + out.A4 * Y[3];
        for (int k = 3; k > 0; --k)
            X[k] = X[k - 1], Y[k] = Y[k - 1];
        X[0] = x, Y[0] = z;
        EXPECT_NEAR(z, w, 1e-12) << n;
    }
}

} // namespace
