#pragma once
// Delta coding of integer samples; every sum and difference wraps in the
// element width.
//
//   DeltaEncodeI16/I32 (data, count, channels)   in place, from the end:
//                      data[i] -= data[i - channels] for i >= channels; the
//                      first channels elements stay. Fewer than one channel
//                      writes nothing.
//   DeltaDecodeI16/I32 (dst, src, count, start) -> the last running value
//                      acc = start; acc += src[i]; dst[i] = acc
//   DeltaDecodeI16ToF/I32ToF (dst, src, count, start, scale) -> the same
//                      dst[i] = float(acc) * scale in float
//
// A count of 0 or below writes nothing (and decoding returns start); dst may
// be src. The ToF decoders have an AVX2 body (also at the AVX-512 level) with
// the same results; the others one body for every level.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZDeltaEncodeKernel = void(T* data, int32_t count, int32_t channels);
template <class T> using ZDeltaDecodeKernel = T(T* dst, const T* src, int32_t count, T start);
template <class T>
using ZDeltaDecodeToFKernel = T(float* dst, const T* src, int32_t count, T start, float scale);

extern ZKernel<ZDeltaEncodeKernel<int16_t>> DeltaEncodeI16;
extern ZKernel<ZDeltaEncodeKernel<int32_t>> DeltaEncodeI32;
extern ZKernel<ZDeltaDecodeKernel<int16_t>> DeltaDecodeI16;
extern ZKernel<ZDeltaDecodeKernel<int32_t>> DeltaDecodeI32;
extern ZKernel<ZDeltaDecodeToFKernel<int16_t>> DeltaDecodeI16ToF;
extern ZKernel<ZDeltaDecodeToFKernel<int32_t>> DeltaDecodeI32ToF;

namespace kernels::generic {
ZDeltaEncodeKernel<int16_t> DeltaEncodeI16;
ZDeltaEncodeKernel<int32_t> DeltaEncodeI32;
ZDeltaDecodeKernel<int16_t> DeltaDecodeI16;
ZDeltaDecodeKernel<int32_t> DeltaDecodeI32;
ZDeltaDecodeToFKernel<int16_t> DeltaDecodeI16ToF;
ZDeltaDecodeToFKernel<int32_t> DeltaDecodeI32ToF;
} // namespace kernels::generic
namespace kernels::avx2 {
ZDeltaDecodeToFKernel<int16_t> DeltaDecodeI16ToF;
ZDeltaDecodeToFKernel<int32_t> DeltaDecodeI32ToF;
} // namespace kernels::avx2
