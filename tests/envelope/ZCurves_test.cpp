/*
 * Checks the coefficients computed for cubic, quadratic Bezier and quartic curves by evaluating
 * them here and comparing with the expected points and slopes. The evaluation is written out in
 * the tests, so they also fix which slot holds which power, shift or constant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "envelope/ZCurves.h"

namespace {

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
        // Central differences estimate the slopes. For values near 10, rounding divided by 2e-6
        // adds only about 1e-9, well within the 1e-5 allowed.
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
        // Here x = 6t - 2t^2, so t = 1.5 +- sqrt(2.25 - x / 2). At t = 0.5, x is 2.5 and the roots
        // are 2.5 and 0.5.
        const double root = std::sqrt(q.solve[1] + q.solve[2] * x) * q.solve[3];
        const double ta = q.solve[0] + root, tb = q.solve[0] - root;
        // Takes the root nearer the known t, so the test does not fix which sign is the right one.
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
        // With p1.x midway between 1 and 5, x is simply 1 + 4t, and q.y holds coefficients in x
        // instead of t.
        const double x = p0.x + t * (p2.x - p0.x);
        const double y = (1 - t) * (1 - t) * p0.y + 2 * t * (1 - t) * p1.y + t * t * p2.y;
        EXPECT_NEAR(q.y[0] * x * x + q.y[1] * x + q.y[2], y, 1e-12);
    }
}

TEST(QuarticCoefficients, ScaleTheUnitShapeToTheSegment) {
    // c u^4 + (1 - c) u with c = 0.5 over (1, 2) to (3, 6).
    double block[6] = {0, 0.5, 0, 0, 0.5, 0};
    // Scales in place: a run of 2 and a rise of 4 turn the u^4 term into 0.5 * 4 / 16 = 0.125 and
    // the u term into 0.5 * 4 / 2 = 1.
    ComputeQuarticCoefficients(block, {1, 2}, {3, 6});
    EXPECT_EQ(block[0], -1);
    EXPECT_EQ(block[5], 2);
    auto value = [&](double x) {
        const double t = x + block[0];
        return (((block[1] * t + block[2]) * t + block[3]) * t + block[4]) * t + block[5];
    };
    EXPECT_DOUBLE_EQ(value(1), 2);
    EXPECT_DOUBLE_EQ(value(3), 6);
    EXPECT_DOUBLE_EQ(value(2), 2 + 4 * (0.5 * 0.0625 + 0.5 * 0.5));
    // A run below 1e-5 is taken as 1e-5.
    double flat[6] = {0, 1, 0, 0, 0, 0};
    // Both points have x 0; the lower limit avoids dividing by zero, and its fourth power is the
    // 1e-20 expected below.
    ComputeQuarticCoefficients(flat, {0, 0}, {0, 1});
    EXPECT_DOUBLE_EQ(flat[1], 1 / 1e-20);
}

} // namespace
