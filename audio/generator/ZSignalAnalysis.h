#pragma once
// The period tools of the sample pitch analysis: a period of n samples read
// cyclically into one 8192-value cycle.

#include <cstdint>

// out[i] = Catmull-Rom of the period v (n samples, read cyclically) at
// i x step, for i = 0 .. 8191; n at least 1.
void ResamplePeriodCubic(const float* v, int32_t n, float* out, double step);
// Stretches the first n values over 8192 in place; for n above 8192 the
// array holds n values, of which the first 8192 are rewritten.
void StretchPeriodLinear(float* v, int32_t n);
