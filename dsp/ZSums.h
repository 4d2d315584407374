#pragma once
// Extremes and sums of one or two arrays, accumulated one element at a time
// in increasing index order from +0.
//
//   MinAbsDifference / MaxAbsDifference (a, b, count)  min / max of |a - b| (element type; 0 when empty)
//   MaxRatio           (a, b, count)  max of double(a) / double(b)          (double; 1 when empty)
//   Sum / SumAbs       (values, count) sum of double(v) / double(|v|)       (double; 0 when empty)
//   SumAbsProduct      (a, b, count)  sum of |a * b| in the element type   (element type)
//   SumAbsProductWide  (a, b, count)  sum of double(|a * b|)               (double)
//
// Terms are formed in the element type before they are converted. The
// extremes start from the term of element 0. The generic body keeps the
// running value r when r < t (minimum) or r > t (maximum), else takes the
// term t; the AVX2 body (which also serves AVX-512 processors) takes t when
// t < r or t > r, else keeps r. So a NaN term reaches the generic result only
// from the last element, while the AVX2 body passes NaN terms over unless
// the first one is NaN, which then stays; between zeros of opposite sign
// (ratios) the generic body takes the later one and the AVX2 body keeps the
// earlier. Everything else is identical in both bodies.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZPairReduceFKernel = float(const float* a, const float* b, int32_t count);
using ZPairReduceDKernel = double(const double* a, const double* b, int32_t count);
using ZPairReduceWideFKernel = double(const float* a, const float* b, int32_t count);
using ZReduceFKernel = double(const float* values, int32_t count);
using ZReduceDKernel = double(const double* values, int32_t count);

extern ZKernel<ZPairReduceFKernel> MinAbsDifferenceF;
extern ZKernel<ZPairReduceDKernel> MinAbsDifferenceD;
extern ZKernel<ZPairReduceFKernel> MaxAbsDifferenceF;
extern ZKernel<ZPairReduceDKernel> MaxAbsDifferenceD;
extern ZKernel<ZPairReduceWideFKernel> MaxRatioF;
extern ZKernel<ZPairReduceDKernel> MaxRatioD;
extern ZKernel<ZReduceFKernel> SumF;
extern ZKernel<ZReduceDKernel> SumD;
extern ZKernel<ZReduceFKernel> SumAbsF;
extern ZKernel<ZReduceDKernel> SumAbsD;
extern ZKernel<ZPairReduceFKernel> SumAbsProductF;
extern ZKernel<ZPairReduceDKernel> SumAbsProductD;
extern ZKernel<ZPairReduceWideFKernel> SumAbsProductWideF;
extern ZKernel<ZPairReduceDKernel> SumAbsProductWideD;

#define TZ_SUMS_BODIES                                                                                       \
    ZPairReduceFKernel MinAbsDifferenceF, MaxAbsDifferenceF, SumAbsProductF;                                 \
    ZPairReduceDKernel MinAbsDifferenceD, MaxAbsDifferenceD, MaxRatioD, SumAbsProductD, SumAbsProductWideD;  \
    ZPairReduceWideFKernel MaxRatioF, SumAbsProductWideF;                                                    \
    ZReduceFKernel SumF, SumAbsF;                                                                            \
    ZReduceDKernel SumD, SumAbsD;

namespace kernels::generic {
TZ_SUMS_BODIES
}
namespace kernels::avx2 {
TZ_SUMS_BODIES
}
#undef TZ_SUMS_BODIES
