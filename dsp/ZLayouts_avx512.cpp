#include "dsp/ZKernelAvx512.h"
#include "dsp/ZLayouts.h"
#include "platform/perf/VectorOps.h"

// The stride loops in the AVX-512 encoding; each output is one element moved
// or added, so they compute what the other bodies compute.
namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// The even elements of two vectors in one permutation, as the AVX2 body
// takes them (the scalar stride loop ran at a fifth of its speed).
template <class T> int32_t DecimateByTwo(T* dst, const T* src, int32_t count, bool add) {
    using Vec = typename VecOf<T>::Type;
    constexpr int32_t L = Vec::kLanes;
    const __m512i evens = sizeof(T) == 4
                              ? _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30)
                              : _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    int32_t i = 0;
    for (; i + L < count; i += L) {
        const auto a = Vec::Load(src + 2 * (int64_t)i);
        const auto b = Vec::Load(src + 2 * (int64_t)i + L);
        typename Vec::V even;
        if constexpr (sizeof(T) == 4) {
            even = _mm512_permutex2var_ps(a, evens, b);
        } else {
            even = _mm512_permutex2var_pd(a, evens, b);
        }
        Vec::Store(dst + i, add ? Vec::Add(Vec::Load(dst + i), even) : even);
    }
    return i;
}

#include "dsp/ZStrideLoops.inc"

} // namespace

TZ_STRIDE_DEFINE(F, float)
TZ_STRIDE_DEFINE(D, double)
#undef TZ_STRIDE_DEFINE

} // namespace kernels::TZ_AVX512_NAMESPACE
