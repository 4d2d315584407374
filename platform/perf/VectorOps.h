#pragma once
// Whole-array operations on float and double vectors: set, copy, scale,
// squares, products, sums, exponentials, conversions and signal windows.
//
// Argument order is source(s), destination, length. A length of 0 or below
// touches nothing (the sums and dot products give 0). No alignment is needed.
// Where a destination may be the same array as a source, the comment says so;
// otherwise the arrays must not overlap (copies excepted: they may overlap).

#include <cstdint>

namespace platform {

void VectorCopyF(const float* src, float* dst, int32_t len);
void VectorCopyD(const double* src, double* dst, int32_t len);

// Every element becomes +0.0.
void VectorZeroF(float* dst, int32_t len);
void VectorZeroD(double* dst, int32_t len);

void VectorSetF(float value, float* dst, int32_t len);
void VectorSetD(double value, double* dst, int32_t len);

// dst[i] = src[i] * factor; dst may be src.
void VectorMulScalarF(const float* src, float factor, float* dst, int32_t len);
void VectorMulScalarD(const double* src, double factor, double* dst, int32_t len);
void VectorMulScalarInPlaceF(float factor, float* values, int32_t len);
void VectorMulScalarInPlaceD(double factor, double* values, int32_t len);

// values[i] *= src[i].
void VectorMulInPlaceF(const float* src, float* values, int32_t len);
void VectorMulInPlaceD(const double* src, double* values, int32_t len);
// dst[i] = first[i] * second[i]; dst may be either input.
void VectorMulF(const float* first, const float* second, float* dst, int32_t len);

// dst[i] = src[i]²; dst may be src.
void VectorSquareF(const float* src, float* dst, int32_t len);
void VectorSquareD(const double* src, double* dst, int32_t len);
void VectorSquareInPlaceF(float* values, int32_t len);
void VectorSquareInPlaceD(double* values, int32_t len);

// acc[i] += first[i] * second[i], the product rounded before the sum.
void VectorAddProductF(const float* first, const float* second, float* acc, int32_t len);
void VectorAddProductD(const double* first, const double* second, double* acc, int32_t len);

// Sums and dot products in element order; the float forms accumulate in
// double and round once at the end.
float VectorSumF(const float* src, int32_t len);
double VectorSumD(const double* src, int32_t len);
float VectorDotProductF(const float* first, const float* second, int32_t len);
double VectorDotProductD(const double* first, const double* second, int32_t len);

// Every element below level becomes level (NaN stays).
void VectorThresholdBelowInPlaceF(float* values, int32_t len, float level);
void VectorThresholdBelowInPlaceD(double* values, int32_t len, double level);

// dst[i] = e^src[i]; dst may be src.
void VectorExpF(const float* src, float* dst, int32_t len);
void VectorExpD(const double* src, double* dst, int32_t len);

// Conversions; the double-to-float one limits to the float range (NaN stays).
void VectorConvertFToD(const float* src, double* dst, int32_t len);
void VectorConvertDToF(const double* src, float* dst, int32_t len);

// Signal windows: dst[i] = src[i] * w(i) with d = len - 1, computed in double
// and symmetric by construction (w(i) == w(d - i)); dst may be src. A length
// of 1 copies the sample (the window of one point is 1).
//   Hann:     0.5 - 0.5 cos(2πi/d)
//   Blackman: (α + 1)/2 - 0.5 cos(2πi/d) - α/2 cos(4πi/d), never below 0
//   Bartlett: 1 - |2i/d - 1|
void WindowHannF(const float* src, float* dst, int32_t len);
void WindowBlackmanF(const float* src, float* dst, int32_t len, double alpha);
void WindowBartlettF(const float* src, float* dst, int32_t len);

} // namespace platform
