#include "dsp/ZIntLayouts.h"
#include "dsp/ZKernelAvx2.h"
#include "platform/perf/VectorOps.h"

namespace kernels::avx2 {
namespace {

// The even elements of two vectors of 32-bit (64-bit) words, in order.
__m256i Evens(__m256i a, __m256i b, int32_t*) {
    const __m256 even = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
    return _mm256_permute4x64_epi64(_mm256_castps_si256(even), 0xD8);
}
__m256i Evens(__m256i a, __m256i b, int64_t*) {
    return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
}
__m256i Sums(__m256i a, __m256i b, int32_t*) {
    return _mm256_add_epi32(a, b);
}
__m256i Sums(__m256i a, __m256i b, int64_t*) {
    return _mm256_add_epi64(a, b);
}

// Decimation by two a vector of outputs at a time; the last vector is left
// to the plain loop, so that no load passes the last input.
template <class T> int32_t DecimateByTwo(T* dst, const T* src, int32_t count, bool add) {
    constexpr int32_t L = 32 / sizeof(T);
    int32_t i = 0;
    for (; i + L < count; i += L) {
        const __m256i a = _mm256_loadu_si256((const __m256i*)(src + 2 * (int64_t)i));
        const __m256i b = _mm256_loadu_si256((const __m256i*)(src + 2 * (int64_t)i + L));
        __m256i even = Evens(a, b, (T*)nullptr);
        if (add) even = Sums(_mm256_loadu_si256((const __m256i*)(dst + i)), even, (T*)nullptr);
        _mm256_storeu_si256((__m256i*)(dst + i), even);
    }
    return i;
}

#include "dsp/ZStrideLoops.inc"

} // namespace

TZ_STRIDE_DEFINE(I32, int32_t)
TZ_STRIDE_DEFINE(I64, int64_t)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::avx2
