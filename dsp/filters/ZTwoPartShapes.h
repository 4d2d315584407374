#pragma once
// The two-part segment shapes, evaluated at one position. A block holds two
// six-double parts and, as its 13th double, the split position: positions at
// or past the split take the second part, all others (NaN too) the first.
//
// EvaluateTwoPartPolynomial: parts {offset, c4, c3, c2, c1, c0}, the quartic
//     (u * c1 + c0) + u^2 * (u * c3 + (c2 + u^2 * c4)), u = x + offset.
// EvaluateTwoPartPowerCurve: parts {offset, scale, base, amplitude, p, q},
//     base + (1 - max(0, 1 - ((x + offset) * scale)^p)^q) * amplitude, where
//     a NaN inner difference counts as 0 as in PowerCurveArray.

double EvaluateTwoPartPolynomial(const double* block, double x);
double EvaluateTwoPartPowerCurve(const double* block, double x);
