#pragma once
// Float samples of the nominal range -1 .. 1 to integer samples, one array or
// channel arrays gathered into interleaved frames:
//
//   ConvertToI16SamplesF    (dst, src, count, clamp, scale)
//   ConvertToI32SamplesF    (dst, src, count, clamp, scale)
//   InterleaveToI16SamplesF (dst, channels, frames, channelCount, clamp, scale, offset)
//   InterleaveToI32SamplesF (dst, channels, frames, channelCount, clamp, scale, offset)
//       dst[j * channelCount + c] = convert(channels[c][offset + j])
//
// convert(x): f = scale * F in float (F = 32765 for 16 bits, deliberately
// below 32767, and 2^31 for 32 bits); with clamp x = max(min(x, 1), -1); y =
// x * f in float, truncated toward zero. The 16-bit kernels keep the low 16
// bits of the 32-bit truncation (values beyond 16 bits wrap; beyond 32 bits
// and NaN give 0). The 32-bit kernels saturate: y at or above 2^31 gives
// 2147483647 (a full-scale 1.0 would otherwise come out as the most negative
// sample), below -2^31 gives -2147483648, NaN gives 0. The AVX2 bodies (also
// at the AVX-512 level) give the same results as the generic ones.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class D>
using ZSampleConvertKernel = void(D* dst, const float* src, int32_t count, bool clamp, float scale);
template <class D>
using ZSampleInterleaveKernel = void(D* dst, const float* const* channels, int32_t frames,
                                     int32_t channelCount, bool clamp, float scale, int32_t offset);

extern ZKernel<ZSampleConvertKernel<int16_t>> ConvertToI16SamplesF;
extern ZKernel<ZSampleConvertKernel<int32_t>> ConvertToI32SamplesF;
extern ZKernel<ZSampleInterleaveKernel<int16_t>> InterleaveToI16SamplesF;
extern ZKernel<ZSampleInterleaveKernel<int32_t>> InterleaveToI32SamplesF;

#define TZ_SAMPLE_BODIES                                                                                     \
    ZSampleConvertKernel<int16_t> ConvertToI16SamplesF;                                                      \
    ZSampleConvertKernel<int32_t> ConvertToI32SamplesF;                                                      \
    ZSampleInterleaveKernel<int16_t> InterleaveToI16SamplesF;                                                \
    ZSampleInterleaveKernel<int32_t> InterleaveToI32SamplesF;

namespace kernels::generic {
TZ_SAMPLE_BODIES
}
namespace kernels::avx2 {
TZ_SAMPLE_BODIES
}
#undef TZ_SAMPLE_BODIES
