#include "dsp/ZLayouts.h"

#include <cstring>

#include "platform/perf/VectorOps.h"

namespace kernels::generic {
namespace {

// Element k of width W at p, moved as bytes (any element type, any address).
template <int W> void MoveElement(void* dst, int64_t to, const void* src, int64_t from) {
    std::memcpy((char*)dst + to * W, (const char*)src + from * W, W);
}

template <int W> void Deinterleave(void* first, void* second, const void* src, int32_t count) {
    for (int32_t i = 0; i < count / 2; ++i) {
        MoveElement<W>(first, i, src, 2 * (int64_t)i);
        MoveElement<W>(second, i, src, 2 * (int64_t)i + 1);
    }
}

template <int W> void Interleave(void* dst, const void* first, const void* second, int32_t count) {
    for (int32_t i = 0; i < count / 2; ++i) {
        MoveElement<W>(dst, 2 * (int64_t)i, first, i);
        MoveElement<W>(dst, 2 * (int64_t)i + 1, second, i);
    }
}

template <int W> void DuplicateToPairs(void* dst, const void* src, int32_t count) {
    auto one = [&](int32_t k) {
        char element[W];
        std::memcpy(element, (const char*)src + (int64_t)k * W, W);
        std::memcpy((char*)dst + 2 * (int64_t)k * W, element, W);
        std::memcpy((char*)dst + (2 * (int64_t)k + 1) * W, element, W);
    };
    // In place, from the end: every input is read before it is overwritten.
    if (dst == src) {
        for (int32_t k = count - 1; k >= 0; --k)
            one(k);
    } else {
        for (int32_t k = 0; k < count; ++k)
            one(k);
    }
}

// Both generic layout units define the same plain stride loops; a unity
// batch that holds both takes them once (so does ZStrideLoops.inc).
#ifndef TZ_GENERIC_DECIMATE_BY_TWO
#define TZ_GENERIC_DECIMATE_BY_TWO
template <class T> int32_t DecimateByTwo(T*, const T*, int32_t, bool) {
    return 0;
}
#endif

#include "dsp/ZStrideLoops.inc"

template <class T> void TakeFirstOfPairs(void* dst, const void* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        MoveElement<sizeof(T)>(dst, i, src, 2 * (int64_t)i);
}

} // namespace

#include "dsp/ZLayoutsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(DeinterleavePairs32);
TZ_KERNEL_GENERIC_AVX2(DeinterleavePairs64);
TZ_KERNEL_GENERIC_AVX2(InterleavePairs32);
TZ_KERNEL_GENERIC_AVX2(InterleavePairs64);
TZ_KERNEL_GENERIC_AVX2(DuplicateToPairs32);
TZ_KERNEL_GENERIC_AVX2(DuplicateToPairs64);
TZ_KERNEL_GENERIC_AVX2(TakeFirstOfPairs32);
TZ_KERNEL_GENERIC_AVX2(TakeFirstOfPairs64);
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroStuffF);
TZ_KERNEL_GENERIC_AVX2_AVX512(ZeroStuffD);
TZ_KERNEL_GENERIC_AVX2_AVX512(DecimateF);
TZ_KERNEL_GENERIC_AVX2_AVX512(DecimateD);
TZ_KERNEL_GENERIC_AVX2_AVX512(AddDecimatedF);
TZ_KERNEL_GENERIC_AVX2_AVX512(AddDecimatedD);
