#include "dsp/ZIntSigns.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

// Eight (four) elements a step, the rest one at a time.
template <class T, class Vector, class One>
void ZeroNegativesBody(T* dst, const T* src, int32_t count, Vector vector, One one) {
    constexpr int32_t L = 32 / sizeof(T);
    int32_t i = 0;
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
