#pragma once
// Signs and complements.
//
//   NegateInPlace       (values, count)               values = -values
//   Negate              (dst, src, count)             dst = -src
//   OneMinusInPlace     (values, count)               values = 1 - values
//   OneMinus            (dst, src, count)             dst = 1 - src
//   SignFlags           (flags, src, count)           flags = src < 0 ? 1 : 0
//   SplitSignMagnitude  (flags, magnitudes, src, count)
//                       flags = -v >= v ? 1 : 0, magnitudes = -v > v ? -v : v
//   ApplySignFlags      (dst, src, flags, count)      dst = flags != 0 ? -src : src
//
// Negation flips the sign bit only, so zeros swap and a NaN keeps its
// payload. Flags are bytes. The split gives both zeros flag 1 with their own
// sign kept, and a NaN flag 0, copied. An element output may be the same
// array as src; flags never overlap an element array. All bodies give
// identical results; ApplySignFlags has an AVX-512 body, the others run their
// AVX2 body there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZInPlaceFKernel = void(float* values, int32_t count);
using ZInPlaceDKernel = void(double* values, int32_t count);
using ZUnaryFKernel = void(float* dst, const float* src, int32_t count);
using ZUnaryDKernel = void(double* dst, const double* src, int32_t count);
using ZSignFlagsFKernel = void(uint8_t* flags, const float* src, int32_t count);
using ZSignFlagsDKernel = void(uint8_t* flags, const double* src, int32_t count);
using ZSplitSignFKernel = void(uint8_t* flags, float* magnitudes, const float* src, int32_t count);
using ZSplitSignDKernel = void(uint8_t* flags, double* magnitudes, const double* src, int32_t count);
using ZApplySignFKernel = void(float* dst, const float* src, const uint8_t* flags, int32_t count);
using ZApplySignDKernel = void(double* dst, const double* src, const uint8_t* flags, int32_t count);

extern ZKernel<ZInPlaceFKernel> NegateInPlaceF;
extern ZKernel<ZInPlaceDKernel> NegateInPlaceD;
extern ZKernel<ZUnaryFKernel> NegateF;
extern ZKernel<ZUnaryDKernel> NegateD;
extern ZKernel<ZInPlaceFKernel> OneMinusInPlaceF;
extern ZKernel<ZInPlaceDKernel> OneMinusInPlaceD;
extern ZKernel<ZUnaryFKernel> OneMinusF;
extern ZKernel<ZUnaryDKernel> OneMinusD;
extern ZKernel<ZSignFlagsFKernel> SignFlagsF;
extern ZKernel<ZSignFlagsDKernel> SignFlagsD;
extern ZKernel<ZSplitSignFKernel> SplitSignMagnitudeF;
extern ZKernel<ZSplitSignDKernel> SplitSignMagnitudeD;
extern ZKernel<ZApplySignFKernel> ApplySignFlagsF;
extern ZKernel<ZApplySignDKernel> ApplySignFlagsD;

#define TZ_SIGNS_BODIES                                                                                      \
    ZInPlaceFKernel NegateInPlaceF, OneMinusInPlaceF;                                                        \
    ZInPlaceDKernel NegateInPlaceD, OneMinusInPlaceD;                                                        \
    ZUnaryFKernel NegateF, OneMinusF;                                                                        \
    ZUnaryDKernel NegateD, OneMinusD;                                                                        \
    ZSignFlagsFKernel SignFlagsF;                                                                            \
    ZSignFlagsDKernel SignFlagsD;                                                                            \
    ZSplitSignFKernel SplitSignMagnitudeF;                                                                   \
    ZSplitSignDKernel SplitSignMagnitudeD;                                                                   \
    ZApplySignFKernel ApplySignFlagsF;                                                                       \
    ZApplySignDKernel ApplySignFlagsD;

namespace kernels::generic {
TZ_SIGNS_BODIES
}
namespace kernels::avx2 {
TZ_SIGNS_BODIES
}
#undef TZ_SIGNS_BODIES

namespace kernels::avx512 {
ZApplySignFKernel ApplySignFlagsF;
ZApplySignDKernel ApplySignFlagsD;
} // namespace kernels::avx512
