#pragma once
// Powers, roots and sums of squares.
//
//   PowerOf3            (dst, src, count)   dst = (x * x) * x
//   PowerOf4            (dst, src, count)   dst = (x * x) * (x * x)
//   SignedSqrt          (dst, src, count)   dst = x < 0 ? -sqrt(-x) : sqrt(x)  (-0 and NaN stay)
//   SqrtPositive        (dst, src, count)   dst = x > 0 ? sqrt(x) : 0          (-0 and NaN give 0)
//   SumOfSquares        (dst, arrays, arrayCount, count)         dst = Σk arrays[k][i]²
//   SumOfSquaresScaled  (dst, arrays, arrayCount, count, scale)  dst = (Σk arrays[k][i]²) * scale
//
// dst may be src of a power or root, and the first array of a sum of squares
// (either array when there are two). With three or more arrays a later array
// must not be dst: dst holds the partial sum when it is read. An arrayCount of
// 0 or below counts as 1; the first array is always read. One and two arrays
// run in one loop; three or more go through whole-array passes (square the
// first, add each further square, scale last).
//
// Powers and roots are identical in all bodies. The AVX2 body fuses the second
// square of a two-array sum onto the rounded first one. The roots have
// AVX-512 bodies; the other kernels run their AVX2 body there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZPowerFKernel = void(float* dst, const float* src, int32_t count);
using ZPowerDKernel = void(double* dst, const double* src, int32_t count);
using ZSumOfSquaresFKernel = void(float* dst, const float* const* arrays, int32_t arrayCount, int32_t count);
using ZSumOfSquaresDKernel = void(double* dst, const double* const* arrays, int32_t arrayCount,
                                  int32_t count);
using ZSumOfSquaresScaledFKernel = void(float* dst, const float* const* arrays, int32_t arrayCount,
                                        int32_t count, float scale);
using ZSumOfSquaresScaledDKernel = void(double* dst, const double* const* arrays, int32_t arrayCount,
                                        int32_t count, double scale);

extern ZKernel<ZPowerFKernel> PowerOf3F;
extern ZKernel<ZPowerDKernel> PowerOf3D;
extern ZKernel<ZPowerFKernel> PowerOf4F;
extern ZKernel<ZPowerDKernel> PowerOf4D;
extern ZKernel<ZSumOfSquaresFKernel> SumOfSquaresF;
extern ZKernel<ZSumOfSquaresDKernel> SumOfSquaresD;
extern ZKernel<ZSumOfSquaresScaledFKernel> SumOfSquaresScaledF;
extern ZKernel<ZSumOfSquaresScaledDKernel> SumOfSquaresScaledD;
extern ZKernel<ZPowerFKernel> SignedSqrtF;
extern ZKernel<ZPowerDKernel> SignedSqrtD;
extern ZKernel<ZPowerFKernel> SqrtPositiveF;
extern ZKernel<ZPowerDKernel> SqrtPositiveD;

#define TZ_POWERS_BODIES                                                                                     \
    ZPowerFKernel PowerOf3F, PowerOf4F, SignedSqrtF, SqrtPositiveF;                                          \
    ZPowerDKernel PowerOf3D, PowerOf4D, SignedSqrtD, SqrtPositiveD;                                          \
    ZSumOfSquaresFKernel SumOfSquaresF;                                                                      \
    ZSumOfSquaresDKernel SumOfSquaresD;                                                                      \
    ZSumOfSquaresScaledFKernel SumOfSquaresScaledF;                                                          \
    ZSumOfSquaresScaledDKernel SumOfSquaresScaledD;

namespace kernels::generic {
TZ_POWERS_BODIES
}
namespace kernels::avx2 {
TZ_POWERS_BODIES
}
#undef TZ_POWERS_BODIES

namespace kernels::avx512 {
ZPowerFKernel SignedSqrtF, SqrtPositiveF;
ZPowerDKernel SignedSqrtD, SqrtPositiveD;
} // namespace kernels::avx512
