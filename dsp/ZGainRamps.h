#pragma once
// Element-wise kernels whose scalar moves from one element to the next. Each
// element uses the current value, which is updated afterwards (element 0 uses
// the value passed in); the running values are advanced by repeated addition
// or multiplication, never recomputed from the index.
//
//   AddRamp       (values, count, start, step)       values += a; a += step
//   GainRamp      (dst, src, count, gain, step)      dst = src * g; g += step      -> final g
//   GainRampUnit  (dst, src, count, gain, step)      dst = src * g;
//                 g = max(min(g + step, 1), 0), a NaN becoming 1               -> final g
//   GainRampExp   (dst, src, count, gain, factor)    dst = src * g; g *= factor    -> final g
//   AddScaledRamp (values, src, count, gain, step)   values += src * g; g += step
//   MulAddRamp    (dst, src, count, scale, scaleStep, offset, offsetStep)
//                 dst = src * s + o; s += scaleStep; o += offsetStep
//
// Precision: the gains, scales and offsets run in double in both forms (the
// start and step of AddRamp have the element type, so AddRampF's running
// value is a float). The F forms round g to float for each element and form
// the product and sum in float, except MulAddRampF, which forms src * s + o in
// double and rounds once. A count of 0 or below writes nothing and returns the
// gain passed in. dst may be src.
//
// The AVX2 bodies (which also serve AVX-512 processors) write the running
// values a block at a time, bit for bit the chain of the generic bodies, and
// fuse the multiply-add of AddScaledRamp and MulAddRamp (those two may differ
// in the last bit); the other kernels are identical on every level.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZAddRampFKernel = void(float* values, int32_t count, float start, float step);
using ZAddRampDKernel = void(double* values, int32_t count, double start, double step);
using ZGainRampFKernel = double(float* dst, const float* src, int32_t count, double gain, double step);
using ZGainRampDKernel = double(double* dst, const double* src, int32_t count, double gain, double step);
using ZAddScaledRampFKernel = void(float* values, const float* src, int32_t count, double gain, double step);
using ZAddScaledRampDKernel = void(double* values, const double* src, int32_t count, double gain,
                                   double step);
using ZMulAddRampFKernel = void(float* dst, const float* src, int32_t count, double scale, double scaleStep,
                                double offset, double offsetStep);
using ZMulAddRampDKernel = void(double* dst, const double* src, int32_t count, double scale, double scaleStep,
                                double offset, double offsetStep);

extern ZKernel<ZAddRampFKernel> AddRampF;
extern ZKernel<ZAddRampDKernel> AddRampD;
extern ZKernel<ZGainRampFKernel> GainRampF;
extern ZKernel<ZGainRampDKernel> GainRampD;
extern ZKernel<ZGainRampFKernel> GainRampUnitF;
extern ZKernel<ZGainRampDKernel> GainRampUnitD;
// The step is the factor.
extern ZKernel<ZGainRampFKernel> GainRampExpF;
extern ZKernel<ZGainRampDKernel> GainRampExpD;
extern ZKernel<ZAddScaledRampFKernel> AddScaledRampF;
extern ZKernel<ZAddScaledRampDKernel> AddScaledRampD;
extern ZKernel<ZMulAddRampFKernel> MulAddRampF;
extern ZKernel<ZMulAddRampDKernel> MulAddRampD;

#define TZ_GAIN_RAMP_BODIES                                                                                  \
    ZAddRampFKernel AddRampF;                                                                                \
    ZAddRampDKernel AddRampD;                                                                                \
    ZGainRampFKernel GainRampF, GainRampUnitF, GainRampExpF;                                                 \
    ZGainRampDKernel GainRampD, GainRampUnitD, GainRampExpD;                                                 \
    ZAddScaledRampFKernel AddScaledRampF;                                                                    \
    ZAddScaledRampDKernel AddScaledRampD;                                                                    \
    ZMulAddRampFKernel MulAddRampF;                                                                          \
    ZMulAddRampDKernel MulAddRampD;

namespace kernels::generic {
TZ_GAIN_RAMP_BODIES
}
namespace kernels::avx2 {
TZ_GAIN_RAMP_BODIES
}
#undef TZ_GAIN_RAMP_BODIES
