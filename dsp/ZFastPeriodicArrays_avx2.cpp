/*
 * Evaluates the waveforms eight float or four double phases at a time. WideF and WideD extend the
 * vector bases with the partial stores and parity tests for the wide code included after them, and
 * the list macro then creates the bodies.
 */
#include "dsp/ZFastPeriodicArrays.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {

namespace {

struct WideF : VecF {
    static void StoreTail(float* p, int32_t n, V v) { _mm256_maskstore_ps(p, TailMask(n), v); }
    // Sets all bits of a lane whose truncated value is odd: 3.7 gives 3 and a full mask, 2.9 gives
    // 2 and zero.
    static V Odd32(V x) {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i n = _mm256_cvttps_epi32(x);
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(n, one), one));
    }
};

struct WideD : VecD {
    // The mask has four 32-bit lanes because results are stored as floats: n = 3 selects lanes 0,
    // 1 and 2.
    static __m128i OutMask(int32_t n) {
        return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
    }
    static void Store(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void StoreTail(float* p, int32_t n, V v) { _mm_maskstore_ps(p, OutMask(n), _mm256_cvtpd_ps(v)); }
    static V Odd32(V x) {
        const __m128i one = _mm_set1_epi32(1);
        const __m128i n = _mm_and_si128(_mm256_cvttpd_epi32(x), one);
        // Sign extension turns each 32-bit mask into a full 64-bit one, matching the double lanes.
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(n, one)));
    }
};

#include "dsp/ZFastPeriodicArraysWide.inc"

} // namespace

TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_WIDE)
#undef TZ_FAST_PERIODIC_WIDE

} // namespace kernels::avx2
