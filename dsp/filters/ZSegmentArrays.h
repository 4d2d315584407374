#pragma once
// Array functions behind the envelope shapes whose maths is a library
// function: stairs (a truncation), sine segments and power curves. Each maps
// in[0..count) to out (in may be out) through a small parameter block.
//
//   StairsArray        out = trunc((x - Origin) * Scale) * StepHeight + Base
//   SineSegmentArray   out = sin((x - Origin) * Scale - pi/2) * Amplitude + Base
//   PowerCurveArray    out = (1 - max(1 - ((x + Offset) * Scale)^p, 0)^q) * Amplitude + Base
//
// trunc is the processor's conversion toward zero to a signed 32-bit integer:
// NaN and values out of its range give -2^31. A power curve whose inner
// difference 1 - u^p is NaN (u < 0 with p not an integer) counts it as 0 in
// every body, so the curve shows Base + Amplitude there.
//
// The generic bodies call the C maths library per element. The wide bodies
// evaluate sine and power with the vector approximations of
// dsp/ZApproxAvx2.h and dsp/ZApproxAvx512.h on whole vector blocks (AVX2:
// 8, 4; AVX-512: 16, 8, 4 floats; half as many doubles) and the library on the last
// elements; their results may differ from the generic ones in the last bits.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> struct ZStairsParams { T Origin, Scale, Base, StepHeight; };
template <class T> struct ZSineSegmentParams { T Origin, Scale, Base, Amplitude; };
template <class T> struct ZPowerCurveParams {
    T Offset, Scale, Base, Amplitude, InnerExponent, OuterExponent;
};
using StairsParamsF = ZStairsParams<float>;
using StairsParamsD = ZStairsParams<double>;
using SineSegmentParamsF = ZSineSegmentParams<float>;
using SineSegmentParamsD = ZSineSegmentParams<double>;
using PowerCurveParamsF = ZPowerCurveParams<float>;
using PowerCurveParamsD = ZPowerCurveParams<double>;

using ZStairsArrayFKernel = void(const StairsParamsF* params, float* out, const float* in, int32_t count);
using ZStairsArrayDKernel = void(const StairsParamsD* params, double* out, const double* in, int32_t count);
using ZSineSegmentArrayFKernel = void(const SineSegmentParamsF* params, float* out, const float* in,
                                      int32_t count);
using ZSineSegmentArrayDKernel = void(const SineSegmentParamsD* params, double* out, const double* in,
                                      int32_t count);
using ZPowerCurveArrayFKernel = void(const PowerCurveParamsF* params, float* out, const float* in,
                                     int32_t count);
using ZPowerCurveArrayDKernel = void(const PowerCurveParamsD* params, double* out, const double* in,
                                     int32_t count);

extern ZKernel<ZStairsArrayFKernel> StairsArrayF;
extern ZKernel<ZStairsArrayDKernel> StairsArrayD;
extern ZKernel<ZSineSegmentArrayFKernel> SineSegmentArrayF;
extern ZKernel<ZSineSegmentArrayDKernel> SineSegmentArrayD;
extern ZKernel<ZPowerCurveArrayFKernel> PowerCurveArrayF;
extern ZKernel<ZPowerCurveArrayDKernel> PowerCurveArrayD;

#define TZ_SEGMENT_ARRAY_BODIES                                                                              \
    ZStairsArrayFKernel StairsArrayF;                                                                        \
    ZStairsArrayDKernel StairsArrayD;                                                                        \
    ZSineSegmentArrayFKernel SineSegmentArrayF;                                                              \
    ZSineSegmentArrayDKernel SineSegmentArrayD;                                                              \
    ZPowerCurveArrayFKernel PowerCurveArrayF;                                                                \
    ZPowerCurveArrayDKernel PowerCurveArrayD;

namespace kernels::generic {
TZ_SEGMENT_ARRAY_BODIES
}
namespace kernels::avx2 {
TZ_SEGMENT_ARRAY_BODIES
}
namespace kernels::avx512 {
TZ_SEGMENT_ARRAY_BODIES
}
#undef TZ_SEGMENT_ARRAY_BODIES
