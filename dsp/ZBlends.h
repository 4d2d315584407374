#pragma once
// Gains, blends and scaled updates, in place or into a scaled copy. A blend
// moves each value v the fraction `amount` of the way toward a target: 0
// leaves it, 1 replaces it, values beyond overshoot, negative ones move away.
//
//   GeometricGain         (dst, src, count, r)         dst = src * g; g = 1, then g *= r
//                                                      (g and the product in double)
//   AddScalarProduct      (values, count, a, b)        v + a * b
//   SubtractScalarProduct (values, count, a, b)        v - a * b
//   BlendTowardFloor      (values, count, a, amount)   v + (max(a, v) - v) * amount
//   BlendTowardCeiling    (values, count, a, amount)   v + (min(a, v) - v) * amount
//   BlendTowardProduct    (values, m, count, amount)   v + (m * v - v) * amount
//   AddScaledAlt          (values, src, count, x)      the very bodies of AddScaled
//   SubtractScaled        (values, src, count, x)      v - src * x
//   BlendTowardMax        (values, w, count, amount)   v + (max(v, w) - v) * amount
//   BlendTowardMin        (values, w, count, amount)   v + (min(v, w) - v) * amount
//
// The generic bodies round every step. The AVX2 body (which also serves
// AVX-512 processors) fuses the last multiply and add of the blends (and m * v
// - v of BlendTowardProduct) and the product with the sum of SubtractScaled,
// so those may differ in the last bit; GeometricGain and the scalar products
// are identical on every level. Results for NaN inputs are not fixed.

#include <cstdint>

#include "dsp/ZKernel.h"
#include "dsp/ZScaling.h"

using ZGeometricGainFKernel = void(float* dst, const float* src, int32_t count, double r);
using ZGeometricGainDKernel = void(double* dst, const double* src, int32_t count, double r);
using ZScalarPairFKernel = void(float* values, int32_t count, float a, float b);
using ZScalarPairDKernel = void(double* values, int32_t count, double a, double b);
// (values, array, count, scalar): the blends toward an array, the scaled updates.
using ZArrayBlendFKernel = ZMapScalarFKernel;
using ZArrayBlendDKernel = ZMapScalarDKernel;

extern ZKernel<ZGeometricGainFKernel> GeometricGainF;
extern ZKernel<ZGeometricGainDKernel> GeometricGainD;
extern ZKernel<ZScalarPairFKernel> AddScalarProductF;
extern ZKernel<ZScalarPairDKernel> AddScalarProductD;
extern ZKernel<ZScalarPairFKernel> SubtractScalarProductF;
extern ZKernel<ZScalarPairDKernel> SubtractScalarProductD;
extern ZKernel<ZScalarPairFKernel> BlendTowardFloorF;
extern ZKernel<ZScalarPairDKernel> BlendTowardFloorD;
extern ZKernel<ZScalarPairFKernel> BlendTowardCeilingF;
extern ZKernel<ZScalarPairDKernel> BlendTowardCeilingD;
extern ZKernel<ZArrayBlendFKernel> BlendTowardProductF;
extern ZKernel<ZArrayBlendDKernel> BlendTowardProductD;
extern ZKernel<ZArrayBlendFKernel> AddScaledAltF;
extern ZKernel<ZArrayBlendDKernel> AddScaledAltD;
extern ZKernel<ZArrayBlendFKernel> SubtractScaledF;
extern ZKernel<ZArrayBlendDKernel> SubtractScaledD;
extern ZKernel<ZArrayBlendFKernel> BlendTowardMaxF;
extern ZKernel<ZArrayBlendDKernel> BlendTowardMaxD;
extern ZKernel<ZArrayBlendFKernel> BlendTowardMinF;
extern ZKernel<ZArrayBlendDKernel> BlendTowardMinD;

#define TZ_BLEND_BODIES                                                                                      \
    ZGeometricGainFKernel GeometricGainF;                                                                    \
    ZGeometricGainDKernel GeometricGainD;                                                                    \
    ZScalarPairFKernel AddScalarProductF, SubtractScalarProductF, BlendTowardFloorF, BlendTowardCeilingF;    \
    ZScalarPairDKernel AddScalarProductD, SubtractScalarProductD, BlendTowardFloorD, BlendTowardCeilingD;    \
    ZArrayBlendFKernel BlendTowardProductF, SubtractScaledF, BlendTowardMaxF, BlendTowardMinF;               \
    ZArrayBlendDKernel BlendTowardProductD, SubtractScaledD, BlendTowardMaxD, BlendTowardMinD;

namespace kernels::generic {
TZ_BLEND_BODIES
}
namespace kernels::avx2 {
TZ_BLEND_BODIES
}
#undef TZ_BLEND_BODIES
