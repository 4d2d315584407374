#pragma once
// Rounding and remainders, element by element into integral values of the
// element type (infinities, NaN and values too large for a fraction come
// through; the sign of zero is kept: -0.3 truncated or rounded up is -0).
//
//   Round     (dst, src, count)            nearest integer, halves away from zero
//   Trunc     (dst, src, count)            toward zero
//   Floor     (dst, src, count)            down
//   Ceil      (dst, src, count)            up
//   ModScalar (dst, src, count, divisor)   fmod(src, divisor)
//   ModArray  (dst, src, divisors, count)  fmod(src, divisors)
//   Fraction  (dst, src, count)            src - floor(src), in [0, 1]: the
//                                          subtraction rounds, so a tiny
//                                          negative element gives 1.0
//
// Every body rounds halves away from zero in every element, so a result never
// depends on the element's position or the count. Remainders come from the
// maths library (fmodf / fmod) in every body. dst may be src or divisors.
// All bodies give identical results; Round has an AVX-512 body, the others
// run their AVX2 body there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZRoundFKernel = void(float* dst, const float* src, int32_t count);
using ZRoundDKernel = void(double* dst, const double* src, int32_t count);
using ZModScalarFKernel = void(float* dst, const float* src, int32_t count, float divisor);
using ZModScalarDKernel = void(double* dst, const double* src, int32_t count, double divisor);
using ZModArrayFKernel = void(float* dst, const float* src, const float* divisors, int32_t count);
using ZModArrayDKernel = void(double* dst, const double* src, const double* divisors, int32_t count);

extern ZKernel<ZRoundFKernel> RoundF;
extern ZKernel<ZRoundDKernel> RoundD;
extern ZKernel<ZRoundFKernel> TruncF;
extern ZKernel<ZRoundDKernel> TruncD;
extern ZKernel<ZRoundFKernel> FloorF;
extern ZKernel<ZRoundDKernel> FloorD;
extern ZKernel<ZRoundFKernel> CeilF;
extern ZKernel<ZRoundDKernel> CeilD;
extern ZKernel<ZModScalarFKernel> ModScalarF;
extern ZKernel<ZModScalarDKernel> ModScalarD;
extern ZKernel<ZModArrayFKernel> ModArrayF;
extern ZKernel<ZModArrayDKernel> ModArrayD;
extern ZKernel<ZRoundFKernel> FractionF;
extern ZKernel<ZRoundDKernel> FractionD;

#define TZ_ROUNDING_BODIES                                                                                   \
    ZRoundFKernel RoundF, TruncF, FloorF, CeilF, FractionF;                                                  \
    ZRoundDKernel RoundD, TruncD, FloorD, CeilD, FractionD;                                                  \
    ZModScalarFKernel ModScalarF;                                                                            \
    ZModScalarDKernel ModScalarD;                                                                            \
    ZModArrayFKernel ModArrayF;                                                                              \
    ZModArrayDKernel ModArrayD;

namespace kernels::generic {
TZ_ROUNDING_BODIES
}
namespace kernels::avx2 {
TZ_ROUNDING_BODIES
}
#undef TZ_ROUNDING_BODIES

namespace kernels::avx512 {
ZRoundFKernel RoundF;
ZRoundDKernel RoundD;
} // namespace kernels::avx512
