#pragma once
// Element-wise kernels with constant scalars: subtraction from a constant, a
// scaled add, offset-then-scale (optionally clamped), scale-then-offset, and
// mixes of two arrays with constant gains. Each output element depends only
// on the inputs of the same index, so dst may be any of the inputs.
//
//   SubtractFromScalar (dst, src, count, x)             dst = x - src
//   AddScaled          (values, src, count, x)          values = src * x + values
//   AddThenScale       (dst, src, count, offset, scale) dst = (src + offset) * scale
//   AddThenScaleClamp  (dst, src, count, offset, scale, low, high)
//                      dst = max(min((src + offset) * scale, high), low)
//   MulAddScalar       (dst, src, count, scale, offset) dst = src * scale + offset
//   MixTwo             (dst, first, second, count, firstGain, secondGain)
//                      dst = first * firstGain + second * secondGain
//   MixInPlace         (values, src, count, keep, gain) values = values * keep + src * gain
//   AddMixTwo          (dst, first, second, count, firstGain, secondGain)
//                      dst = (first * firstGain + second * secondGain) + dst
//
// The generic bodies round every product and sum. The AVX2 body (which also
// serves AVX-512 processors) fuses: AddScaled and MulAddScalar round once;
// MixTwo and MixInPlace round the first product and fuse the second with the
// sum; AddMixTwo fuses first * firstGain onto dst, then second * secondGain
// onto that. SubtractFromScalar and AddThenScale are identical everywhere.
// AddThenScaleClamp applies high first and low last (low above high gives
// low); for a NaN the generic body gives the clamp of high, the AVX2 body
// passes the NaN through, and zeros of opposite sign may come out either way.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZMapScalarFKernel = void(float* dst, const float* src, int32_t count, float x);
using ZMapScalarDKernel = void(double* dst, const double* src, int32_t count, double x);
using ZMapTwoScalarsFKernel = void(float* dst, const float* src, int32_t count, float a, float b);
using ZMapTwoScalarsDKernel = void(double* dst, const double* src, int32_t count, double a, double b);
using ZClampFKernel = void(float* dst, const float* src, int32_t count, float offset, float scale, float low,
                           float high);
using ZClampDKernel = void(double* dst, const double* src, int32_t count, double offset, double scale,
                           double low, double high);
using ZMixFKernel = void(float* dst, const float* first, const float* second, int32_t count, float firstGain,
                         float secondGain);
using ZMixDKernel = void(double* dst, const double* first, const double* second, int32_t count,
                         double firstGain, double secondGain);

extern ZKernel<ZMapScalarFKernel> SubtractFromScalarF;
extern ZKernel<ZMapScalarDKernel> SubtractFromScalarD;
extern ZKernel<ZMapScalarFKernel> AddScaledF;
extern ZKernel<ZMapScalarDKernel> AddScaledD;
extern ZKernel<ZMapTwoScalarsFKernel> AddThenScaleF;
extern ZKernel<ZMapTwoScalarsDKernel> AddThenScaleD;
extern ZKernel<ZClampFKernel> AddThenScaleClampF;
extern ZKernel<ZClampDKernel> AddThenScaleClampD;
extern ZKernel<ZMapTwoScalarsFKernel> MulAddScalarF;
extern ZKernel<ZMapTwoScalarsDKernel> MulAddScalarD;
extern ZKernel<ZMixFKernel> MixTwoF;
extern ZKernel<ZMixDKernel> MixTwoD;
extern ZKernel<ZMapTwoScalarsFKernel> MixInPlaceF;
extern ZKernel<ZMapTwoScalarsDKernel> MixInPlaceD;
extern ZKernel<ZMixFKernel> AddMixTwoF;
extern ZKernel<ZMixDKernel> AddMixTwoD;

#define TZ_SCALING_BODIES                                                                                    \
    ZMapScalarFKernel SubtractFromScalarF, AddScaledF;                                                       \
    ZMapScalarDKernel SubtractFromScalarD, AddScaledD;                                                       \
    ZMapTwoScalarsFKernel AddThenScaleF, MulAddScalarF, MixInPlaceF;                                         \
    ZMapTwoScalarsDKernel AddThenScaleD, MulAddScalarD, MixInPlaceD;                                         \
    ZClampFKernel AddThenScaleClampF;                                                                        \
    ZClampDKernel AddThenScaleClampD;                                                                        \
    ZMixFKernel MixTwoF, AddMixTwoF;                                                                         \
    ZMixDKernel MixTwoD, AddMixTwoD;

namespace kernels::generic {
TZ_SCALING_BODIES
}
namespace kernels::avx2 {
TZ_SCALING_BODIES
}
#undef TZ_SCALING_BODIES
