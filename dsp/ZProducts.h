#pragma once
// Products: a scaled signal or the product of two arrays written to (or added
// into) two outputs at once, the product of two arrays with a constant gain,
// and a signal times a control array holding one value per block of
// 2^shift elements.
//
//   ScaleToTwo              (first, second, src, count, gain)   x = src * gain; first = second = x
//   AccumulateScaledToTwo   (first, second, src, count, gain)   first += x; second += x
//   MultiplyToTwo           (first, second, a, b, count)        x = a * b; first = second = x
//   AccumulateProductToTwo  (first, second, a, b, count)        first += x; second += x
//   MultiplyScaled          (dst, a, b, count, gain)            dst = (a * gain) * b
//   AddMultiplyScaled       (dst, a, b, count, gain)            dst = (a * gain) * b + dst
//   MultiplyByControl       (dst, src, control, count, shift)   dst = control[i >> shift] * src
//   AddMultiplyByControl    (dst, src, control, count, shift)   dst = control[i >> shift] * src + dst
//
// The two-output kernels round the product once and give both outputs the
// same value (or increment). Only the low five bits of shift count; control
// holds ((count - 1) >> shift) + 1 values. An output may be src, a or b,
// never the control array. The AVX2 bodies (which also serve AVX-512
// processors) fuse the last multiply with the add of AddMultiplyScaled and
// AddMultiplyByControl (those may differ in the last bit); the other kernels
// are identical on every level.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZToTwoFKernel = void(float* first, float* second, const float* src, int32_t count, float gain);
using ZToTwoDKernel = void(double* first, double* second, const double* src, int32_t count, double gain);
using ZProductToTwoFKernel = void(float* first, float* second, const float* a, const float* b, int32_t count);
using ZProductToTwoDKernel = void(double* first, double* second, const double* a, const double* b,
                                  int32_t count);
using ZScaledProductFKernel = void(float* dst, const float* a, const float* b, int32_t count, float gain);
using ZScaledProductDKernel = void(double* dst, const double* a, const double* b, int32_t count, double gain);
using ZControlProductFKernel = void(float* dst, const float* src, const float* control, int32_t count,
                                    uint32_t shift);
using ZControlProductDKernel = void(double* dst, const double* src, const double* control, int32_t count,
                                    uint32_t shift);

extern ZKernel<ZToTwoFKernel> ScaleToTwoF;
extern ZKernel<ZToTwoDKernel> ScaleToTwoD;
extern ZKernel<ZToTwoFKernel> AccumulateScaledToTwoF;
extern ZKernel<ZToTwoDKernel> AccumulateScaledToTwoD;
extern ZKernel<ZProductToTwoFKernel> MultiplyToTwoF;
extern ZKernel<ZProductToTwoDKernel> MultiplyToTwoD;
extern ZKernel<ZProductToTwoFKernel> AccumulateProductToTwoF;
extern ZKernel<ZProductToTwoDKernel> AccumulateProductToTwoD;
extern ZKernel<ZScaledProductFKernel> MultiplyScaledF;
extern ZKernel<ZScaledProductDKernel> MultiplyScaledD;
extern ZKernel<ZScaledProductFKernel> AddMultiplyScaledF;
extern ZKernel<ZScaledProductDKernel> AddMultiplyScaledD;
extern ZKernel<ZControlProductFKernel> MultiplyByControlF;
extern ZKernel<ZControlProductDKernel> MultiplyByControlD;
extern ZKernel<ZControlProductFKernel> AddMultiplyByControlF;
extern ZKernel<ZControlProductDKernel> AddMultiplyByControlD;

#define TZ_PRODUCT_BODIES                                                                                    \
    ZToTwoFKernel ScaleToTwoF, AccumulateScaledToTwoF;                                                       \
    ZToTwoDKernel ScaleToTwoD, AccumulateScaledToTwoD;                                                       \
    ZProductToTwoFKernel MultiplyToTwoF, AccumulateProductToTwoF;                                            \
    ZProductToTwoDKernel MultiplyToTwoD, AccumulateProductToTwoD;                                            \
    ZScaledProductFKernel MultiplyScaledF, AddMultiplyScaledF;                                               \
    ZScaledProductDKernel MultiplyScaledD, AddMultiplyScaledD;                                               \
    ZControlProductFKernel MultiplyByControlF, AddMultiplyByControlF;                                        \
    ZControlProductDKernel MultiplyByControlD, AddMultiplyByControlD;

namespace kernels::generic {
TZ_PRODUCT_BODIES
}
namespace kernels::avx2 {
TZ_PRODUCT_BODIES
}
#undef TZ_PRODUCT_BODIES
