#pragma once
// Interleaving and strided copies.
//
// Pair kernels move bit patterns of 32 or 64 bits and serve any element type
// of that width (void pointers):
//   DeinterleavePairs (first, second, src, count)  count interleaved elements:
//                     first[i] = src[2i], second[i] = src[2i + 1], i < count / 2
//   InterleavePairs   (dst, first, second, count)  the reverse; an odd last
//                     element is neither read nor written
//   DuplicateToPairs  (dst, src, count)  dst[2i] = dst[2i + 1] = src[i];
//                     dst may be src (worked from the last element down)
//   TakeFirstOfPairs  (dst, src, count)  count outputs: dst[i] = src[2i]
//
// Stride kernels on float or double, for factors of 1 and above (below 1
// they write nothing):
//   ZeroStuff    (dst, src, count, factor)  dst[0 .. count * factor - 1] = 0, then
//                dst[i * factor] = src[i] * factor (a factor of 1 copies)
//   Decimate     (dst, src, count, factor)  dst[i] = src[i * factor]; dst may be src
//   AddDecimated (dst, src, count, factor)  dst[i] = dst[i] + src[i * factor]
// Whole-array clearing and copying go through platform::VectorZero* and
// VectorCopy*. All bodies give identical results; the stride kernels have
// AVX-512 bodies, the pair kernels run their AVX2 body there too.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZDeinterleaveKernel = void(void* first, void* second, const void* src, int32_t count);
using ZInterleaveKernel = void(void* dst, const void* first, const void* second, int32_t count);
using ZPairCopyKernel = void(void* dst, const void* src, int32_t count);
using ZStrideFKernel = void(float* dst, const float* src, int32_t count, int32_t factor);
using ZStrideDKernel = void(double* dst, const double* src, int32_t count, int32_t factor);

extern ZKernel<ZDeinterleaveKernel> DeinterleavePairs32;
extern ZKernel<ZDeinterleaveKernel> DeinterleavePairs64;
extern ZKernel<ZInterleaveKernel> InterleavePairs32;
extern ZKernel<ZInterleaveKernel> InterleavePairs64;
extern ZKernel<ZPairCopyKernel> DuplicateToPairs32;
extern ZKernel<ZPairCopyKernel> DuplicateToPairs64;
extern ZKernel<ZPairCopyKernel> TakeFirstOfPairs32;
extern ZKernel<ZPairCopyKernel> TakeFirstOfPairs64;
extern ZKernel<ZStrideFKernel> ZeroStuffF;
extern ZKernel<ZStrideDKernel> ZeroStuffD;
extern ZKernel<ZStrideFKernel> DecimateF;
extern ZKernel<ZStrideDKernel> DecimateD;
extern ZKernel<ZStrideFKernel> AddDecimatedF;
extern ZKernel<ZStrideDKernel> AddDecimatedD;

#define TZ_STRIDE_BODIES                                                                                     \
    ZStrideFKernel ZeroStuffF, DecimateF, AddDecimatedF;                                                     \
    ZStrideDKernel ZeroStuffD, DecimateD, AddDecimatedD;
#define TZ_PAIR_BODIES                                                                                       \
    ZDeinterleaveKernel DeinterleavePairs32, DeinterleavePairs64;                                            \
    ZInterleaveKernel InterleavePairs32, InterleavePairs64;                                                  \
    ZPairCopyKernel DuplicateToPairs32, DuplicateToPairs64, TakeFirstOfPairs32, TakeFirstOfPairs64;

namespace kernels::generic {
TZ_PAIR_BODIES
TZ_STRIDE_BODIES
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_PAIR_BODIES
TZ_STRIDE_BODIES
} // namespace kernels::avx2
namespace kernels::avx512 {
TZ_STRIDE_BODIES
}
#undef TZ_PAIR_BODIES
#undef TZ_STRIDE_BODIES
