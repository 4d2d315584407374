/*
 * Picks one of a block's two parts by position, then evaluates a quartic or a nested power curve
 * with that part's coefficients.
 */
#include "dsp/filters/ZTwoPartShapes.h"

#include <cmath>

namespace {

const double* PartAt(const double* block, double x) {
    return x >= block[12] ? block + 6 : block;
}

} // namespace

double EvaluateTwoPartPolynomial(const double* block, double x) {
    const double* p = PartAt(block, x);
    const double u = x + p[0];
    const double u2 = u * u;
    return (u * p[4] + p[5]) + u2 * (u * p[2] + (p[3] + u2 * p[1]));
}

double EvaluateTwoPartPowerCurve(const double* block, double x) {
    const double* p = PartAt(block, x);
    // A negative base with a fractional exponent gives NaN, which the comparison below turns into
    // 0.
    const double difference = 1 - std::pow((x + p[0]) * p[1], p[4]);
    const double w = difference > 0 ? difference : 0;
    return p[2] + (1 - std::pow(w, p[5])) * p[3];
}
