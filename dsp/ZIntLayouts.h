#pragma once
// Integer interleaving and strided kernels, I32 and I64.
//
//   DeinterleavePairs (first, second, src, count)   count interleaved elements
//   InterleavePairs   (dst, first, second, count)   the reverse; an odd last
//                     element is neither read nor written
//   DuplicateToPairs  (dst, src, count)   dst[2i] = dst[2i + 1] = src[i]; dst may be src
//   TakeFirstOfPairs  (dst, src, count)   dst[i] = src[2i]; may work in place
//   ZeroStuff    (dst, src, count, factor)  count * factor outputs cleared, then
//                dst[i * factor] = src[i] * factor (wrapping; a factor of 1 copies)
//   Decimate     (dst, src, count, factor)  dst[i] = src[i * factor]; dst may be src
//   AddDecimated (dst, src, count, factor)  dst[i] += src[i * factor] (wrapping)
//
// The pair kernels move the words through the 32- and 64-bit pair kernels of
// dsp/ZLayouts.h (one body for every level). The stride kernels have generic,
// AVX2 and AVX-512 bodies with the same results; a factor below 1 writes
// nothing.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZIntDeinterleaveKernel = void(T* first, T* second, const T* src, int32_t count);
template <class T> using ZIntInterleaveKernel = void(T* dst, const T* first, const T* second, int32_t count);
template <class T> using ZIntPairCopyKernel = void(T* dst, const T* src, int32_t count);
template <class T> using ZIntStrideKernel = void(T* dst, const T* src, int32_t count, int32_t factor);

extern ZKernel<ZIntDeinterleaveKernel<int32_t>> DeinterleavePairsI32;
extern ZKernel<ZIntDeinterleaveKernel<int64_t>> DeinterleavePairsI64;
extern ZKernel<ZIntInterleaveKernel<int32_t>> InterleavePairsI32;
extern ZKernel<ZIntInterleaveKernel<int64_t>> InterleavePairsI64;
extern ZKernel<ZIntPairCopyKernel<int32_t>> DuplicateToPairsI32;
extern ZKernel<ZIntPairCopyKernel<int64_t>> DuplicateToPairsI64;
extern ZKernel<ZIntPairCopyKernel<int32_t>> TakeFirstOfPairsI32;
extern ZKernel<ZIntPairCopyKernel<int64_t>> TakeFirstOfPairsI64;
extern ZKernel<ZIntStrideKernel<int32_t>> ZeroStuffI32;
extern ZKernel<ZIntStrideKernel<int64_t>> ZeroStuffI64;
extern ZKernel<ZIntStrideKernel<int32_t>> DecimateI32;
extern ZKernel<ZIntStrideKernel<int64_t>> DecimateI64;
extern ZKernel<ZIntStrideKernel<int32_t>> AddDecimatedI32;
extern ZKernel<ZIntStrideKernel<int64_t>> AddDecimatedI64;

#define TZ_INT_STRIDE_BODIES                                                                                 \
    ZIntStrideKernel<int32_t> ZeroStuffI32, DecimateI32, AddDecimatedI32;                                    \
    ZIntStrideKernel<int64_t> ZeroStuffI64, DecimateI64, AddDecimatedI64;

namespace kernels::generic {
ZIntDeinterleaveKernel<int32_t> DeinterleavePairsI32;
ZIntDeinterleaveKernel<int64_t> DeinterleavePairsI64;
ZIntInterleaveKernel<int32_t> InterleavePairsI32;
ZIntInterleaveKernel<int64_t> InterleavePairsI64;
ZIntPairCopyKernel<int32_t> DuplicateToPairsI32, TakeFirstOfPairsI32;
ZIntPairCopyKernel<int64_t> DuplicateToPairsI64, TakeFirstOfPairsI64;
TZ_INT_STRIDE_BODIES
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_INT_STRIDE_BODIES
}
namespace kernels::avx512 {
TZ_INT_STRIDE_BODIES
}
#undef TZ_INT_STRIDE_BODIES
