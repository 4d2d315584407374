/*
 * Computes the polynomial coefficients that segment setup stores; the cubic and the linear Bezier
 * case divide by the width, so their end points must differ in x.
 */
#include "envelope/ZCurves.h"

#include <algorithm>
#include <cmath>

void ComputeCubicCoefficients(ZCubicCoefficients& out, ZPointD p0, double s0, ZPointD p1, double s1) {
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    // In u = x - p0.x the cubic is b u^3 + c u^2 + s0 u + p0.y; b needs c first.
    const double c = (3 * dy - (2 * s0 + s1) * dx) / (dx * dx);
    const double b = (dy - (c * dx * dx + s0 * dx)) / (dx * dx * dx);
    const double x0 = p0.x;
    out.A = b;
    out.B = c - 3 * b * x0;
    out.C = 3 * b * x0 * x0 - 2 * c * x0 + s0;
    out.D = p0.y - s0 * x0 + c * x0 * x0 - b * x0 * x0 * x0;
}

void ComputeQuadraticCurve(ZQuadraticCurve& out, ZPointD p0, ZPointD p1, ZPointD p2) {
    const double a = p0.y - 2 * p1.y + p2.y;
    const double b = 2 * (p1.y - p0.y);
    const double c = p0.y;
    const double f = p0.x - 2 * p1.x + p2.x;
    // Below this the division by f would blow up.
    if (std::fabs(f) >= 1e-10) {
        out.y[0] = a;
        out.y[1] = b;
        out.y[2] = c;
        out.linear = 0;
        out.solve[0] = (p0.x - p1.x) / f;
        out.solve[1] = p1.x * p1.x - p0.x * p2.x;
        out.solve[2] = f;
        out.solve[3] = 1 / f;
        return;
    }
    // x is linear in t: t = (x - x0) g.
    const double g = 1 / (p2.x - p0.x);
    const double x0 = p0.x;
    out.linear = 1;
    out.y[0] = a * g * g;
    out.y[1] = b * g - 2 * a * g * g * x0;
    out.y[2] = p0.y - b * g * x0 + a * g * g * x0 * x0;
}

void ComputeQuarticCoefficients(double* block, ZPointD p0, ZPointD p1) {
    // The minimum width keeps the divisions finite.
    const double run = std::max(p1.x - p0.x, 1e-5);
    const double rise = p1.y - p0.y;
    double scale = rise;
    for (int32_t k = 1; k <= 4; ++k) {
        scale /= run;
        // After k divisions scale is rise / run^k, which fits the coefficient of u^k at block[5 -
        // k] to the real width.
        block[5 - k] *= scale;
    }
    block[0] = -p0.x;
    block[5] = p0.y;
}
