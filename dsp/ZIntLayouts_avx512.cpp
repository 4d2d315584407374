#include "dsp/ZIntLayouts.h"
#include "dsp/ZKernelAvx512.h"
#include "platform/perf/VectorOps.h"

// The integer stride loops in the AVX-512 encoding; each output is one word
// moved, scaled or added, so they compute what the other bodies compute.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// The even elements of two vectors in one permutation, as the AVX2 body
// takes them; sums wrap, as the stride loop's do.
template <class T> int32_t DecimateByTwo(T* dst, const T* src, int32_t count, bool add) {
    constexpr int32_t L = 64 / sizeof(T);
    const __m512i evens = sizeof(T) == 4
                              ? _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30)
                              : _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    int32_t i = 0;
    for (; i + L < count; i += L) {
        const __m512i a = _mm512_loadu_si512((const void*)(src + 2 * (int64_t)i));
        const __m512i b = _mm512_loadu_si512((const void*)(src + 2 * (int64_t)i + L));
        __m512i even;
        if constexpr (sizeof(T) == 4) {
            even = _mm512_permutex2var_epi32(a, evens, b);
            if (add) even = _mm512_add_epi32(_mm512_loadu_si512((const void*)(dst + i)), even);
        } else {
            even = _mm512_permutex2var_epi64(a, evens, b);
            if (add) even = _mm512_add_epi64(_mm512_loadu_si512((const void*)(dst + i)), even);
        }
        _mm512_storeu_si512((void*)(dst + i), even);
    }
    return i;
}

#include "dsp/ZStrideLoops.inc"

} // namespace

TZ_STRIDE_DEFINE(I32, int32_t)
TZ_STRIDE_DEFINE(I64, int64_t)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
