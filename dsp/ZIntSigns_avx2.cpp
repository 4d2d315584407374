#include "dsp/ZIntSigns.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

// Single elements until dst sits on a 32-byte boundary (no store then
// straddles two cache lines), four vectors a step, one vector a step, the
// rest one at a time. Each element depends only on its own source element,
// so the order does not change the results.
template <class T, class Vector, class One>
void ZeroNegativesBody(T* dst, const T* src, int32_t count, Vector vector, One one) {
    constexpr int32_t L = 32 / sizeof(T);
    int32_t i = 0;
    if (count >= 4 * L && (reinterpret_cast<uintptr_t>(dst) & (sizeof(T) - 1)) == 0) {
        for (; (reinterpret_cast<uintptr_t>(dst + i) & 31) != 0; ++i)
            dst[i] = one(src[i]);
    }
    for (; i + 4 * L <= count; i += 4 * L) {
        const __m256i a = vector(_mm256_loadu_si256((const __m256i*)(src + i)));
        const __m256i b = vector(_mm256_loadu_si256((const __m256i*)(src + i + L)));
        const __m256i c = vector(_mm256_loadu_si256((const __m256i*)(src + i + 2 * L)));
        const __m256i d = vector(_mm256_loadu_si256((const __m256i*)(src + i + 3 * L)));
        _mm256_storeu_si256((__m256i*)(dst + i), a);
        _mm256_storeu_si256((__m256i*)(dst + i + L), b);
        _mm256_storeu_si256((__m256i*)(dst + i + 2 * L), c);
        _mm256_storeu_si256((__m256i*)(dst + i + 3 * L), d);
    }
    for (; i + L <= count; i += L)
        _mm256_storeu_si256((__m256i*)(dst + i), vector(_mm256_loadu_si256((const __m256i*)(src + i))));
    for (; i < count; ++i)
        dst[i] = one(src[i]);
}

} // namespace

void ZeroNegativesI32(int32_t* dst, const int32_t* src, int32_t count) {
    ZeroNegativesBody(
        dst, src, count, [](__m256i v) { return _mm256_max_epi32(v, _mm256_setzero_si256()); },
        [](int32_t x) { return x < 0 ? 0 : x; });
}

void ZeroNegativesI64(int64_t* dst, const int64_t* src, int32_t count) {
    ZeroNegativesBody(
        dst, src, count,
        [](__m256i v) { return _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), v), v); },
        [](int64_t x) { return x < 0 ? (int64_t)0 : x; });
}

} // namespace kernels::avx2
