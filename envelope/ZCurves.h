#pragma once
// Coefficients of the cubic and quadratic curve pieces of the envelopes.

#include <cstdint>

#include "base/ZGeometry.h"

// y = A x^3 + B x^2 + C x + D in absolute x.
struct ZCubicCoefficients {
    double A = 0, B = 0, C = 0, D = 0;
};

// A quadratic Bezier piece. When linear is 0, y = y[0] t^2 + y[1] t + y[2]
// and the curve's user solves t from x as
//   t = solve[0] +/- sqrt(solve[1] + solve[2] x) * solve[3].
// When linear is 1 the x of the piece is linear in t and y holds y as a
// polynomial in x instead: y = y[0] x^2 + y[1] x + y[2].
struct ZQuadraticCurve {
    double y[3] = {0, 0, 0};
    int32_t linear = 0;
    // (x0 - x1) / f, x1^2 - x0 x2, f, 1 / f with f = x0 - 2 x1 + x2.
    double solve[4] = {0, 0, 0, 0};
};

// The Hermite cubic through both points with the given slopes. The points
// must have distinct x.
void ComputeCubicCoefficients(ZCubicCoefficients& out, ZPointD start, double startSlope, ZPointD end,
                              double endSlope);
void ComputeQuadraticCurve(ZQuadraticCurve& out, ZPointD start, ZPointD control, ZPointD end);

// A quartic piece over t = x - x1 from start to end. On entry block[1..4]
// hold the shape's coefficients of t^4 .. t^1 on the unit square; each is
// scaled by the rise and divided by max(run, 1e-5)^k, block[0] becomes -x1
// and block[5] the start's y.
void ComputeQuarticCoefficients(double* block, ZPointD start, ZPointD end);
