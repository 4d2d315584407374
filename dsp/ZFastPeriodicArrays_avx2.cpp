#include "dsp/ZFastPeriodicArrays.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {

namespace {

struct WideF : VecF {
    static constexpr int32_t kLanes = 8;
    static V LoadTail(const float* p, int32_t n) { return _mm256_maskload_ps(p, TailMask(n)); }
    static void StoreTail(float* p, int32_t n, V v) { _mm256_maskstore_ps(p, TailMask(n), v); }
    static V Fma(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    static V Odd32(V x) {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i n = _mm256_cvttps_epi32(x);
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(n, one), one));
    }
    // Every float of magnitude 2^24 or more is even, and the 32-bit
    // conversion gives the (even) lowest integer from 2^31 on, as the 64-bit
    // one does from 2^63 on and for NaN: the parities agree.
    static V Odd64(V x) { return Odd32(x); }
};

struct WideD : VecD {
    static constexpr int32_t kLanes = 4;
    static __m128i OutMask(int32_t n) {
        return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
    }
    static V LoadTail(const double* p, int32_t n) { return _mm256_maskload_pd(p, TailMask(n)); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void StoreTail(float* p, int32_t n, V v) { _mm_maskstore_ps(p, OutMask(n), _mm256_cvtpd_ps(v)); }
    static V Fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V Odd32(V x) {
        const __m128i one = _mm_set1_epi32(1);
        const __m128i n = _mm_and_si128(_mm256_cvttpd_epi32(x), one);
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(n, one)));
    }
    // AVX2 has no 64-bit conversion; the parity of the truncated value in
    // double is the same: exact below 2^53, even from there on (the
    // conversion's lowest integer from 2^63 on is even too), and NaN, which
    // converts to that lowest integer, compares unequal to nothing here.
    static V Odd64(V x) {
        const V t = Trunc(x);
        const V half = _mm256_mul_pd(t, _mm256_set1_pd(0.5));
        return _mm256_cmp_pd(Trunc(half), half, _CMP_NEQ_OQ);
    }
};

#include "dsp/ZFastPeriodicArraysWide.inc"

} // namespace

TZ_FAST_PERIODIC_LIST(TZ_FAST_PERIODIC_WIDE)
#undef TZ_FAST_PERIODIC_WIDE

} // namespace kernels::avx2
