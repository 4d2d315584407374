/*
 * Rearranges integer arrays as interleaved pairs or at a fixed stride. The pair functions only
 * forward to the kernels of matching width, since moving words involves no arithmetic. The stride
 * bodies are written by a macro for each element type, and the kernel objects at the end tie the
 * names to their bodies.
 */
#include "dsp/ZIntLayouts.h"

#include "dsp/ZLayouts.h"
#include "platform/perf/VectorOps.h"

namespace kernels::generic {
namespace {

// Both generic layout units define the same plain stride loops; a unity
// batch that holds both takes them once (so does ZStrideLoops.inc).
#ifndef TZ_GENERIC_DECIMATE_BY_TWO
#define TZ_GENERIC_DECIMATE_BY_TWO
// Touches neither array and returns 0 for any arguments. It is defined ahead of the stride loops
// so that the name is already declared when they are included.
template <class T> int32_t DecimateByTwo(T*, const T*, int32_t, bool) {
    return 0;
}
#endif

#include "dsp/ZStrideLoops.inc"

} // namespace

// The words move through the pair kernels of any element type of their width.
void DeinterleavePairsI32(int32_t* first, int32_t* second, const int32_t* src, int32_t count) {
    DeinterleavePairs32(first, second, src, count);
}
void DeinterleavePairsI64(int64_t* first, int64_t* second, const int64_t* src, int32_t count) {
    DeinterleavePairs64(first, second, src, count);
}
void InterleavePairsI32(int32_t* dst, const int32_t* first, const int32_t* second, int32_t count) {
    InterleavePairs32(dst, first, second, count);
}
void InterleavePairsI64(int64_t* dst, const int64_t* first, const int64_t* second, int32_t count) {
    InterleavePairs64(dst, first, second, count);
}
void DuplicateToPairsI32(int32_t* dst, const int32_t* src, int32_t count) {
    DuplicateToPairs32(dst, src, count);
}
void DuplicateToPairsI64(int64_t* dst, const int64_t* src, int32_t count) {
    DuplicateToPairs64(dst, src, count);
}
void TakeFirstOfPairsI32(int32_t* dst, const int32_t* src, int32_t count) {
    TakeFirstOfPairs32(dst, src, count);
}
void TakeFirstOfPairsI64(int64_t* dst, const int64_t* src, int32_t count) {
    TakeFirstOfPairs64(dst, src, count);
}

// Expanded inside this namespace to provide the generic stride bodies that the header declares.
TZ_STRIDE_DEFINE(I32, int32_t)
TZ_STRIDE_DEFINE(I64, int64_t)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::generic

TZ_KERNEL_GENERIC(DeinterleavePairsI32);
TZ_KERNEL_GENERIC(DeinterleavePairsI64);
TZ_KERNEL_GENERIC(InterleavePairsI32);
TZ_KERNEL_GENERIC(InterleavePairsI64);
TZ_KERNEL_GENERIC(DuplicateToPairsI32);
TZ_KERNEL_GENERIC(DuplicateToPairsI64);
TZ_KERNEL_GENERIC(TakeFirstOfPairsI32);
TZ_KERNEL_GENERIC(TakeFirstOfPairsI64);
// Unlike the pair kernels, each stride kernel needs a body of its name in all three level
// namespaces.
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroStuffI32);
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroStuffI64);
TZ_KERNEL_GENERIC_AVX2_AVX512(DecimateI32);
TZ_KERNEL_GENERIC_AVX2_AVX512(DecimateI64);
TZ_KERNEL_GENERIC_AVX2_AVX512(AddDecimatedI32);
TZ_KERNEL_GENERIC_AVX2_AVX512(AddDecimatedI64);
