/*
 * Evaluates the waveforms sixteen float or eight double phases at a time. WideF and WideD add
 * flooring, partial stores and parity tests to the vector bases, with parity returned as a mask
 * register rather than a vector. The list stops at waveform 10.
 */
#include "dsp/ZFastPeriodicArrays.h"
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

// Round toward minus infinity without raising the inexact flag.
constexpr int kRoundDown = 0x01 | 0x08;

struct WideF : Vec16F {
    static void StoreTail(float* p, int32_t n, V v) { _mm512_mask_storeu_ps(p, TailMask(n), v); }
    static V Floor(V a) { return _mm512_mask_roundscale_ps(a, (Mask)0xFFFF, a, kRoundDown); }
    static Mask Odd32(V x) {
        const __m512i n = _mm512_maskz_cvttps_epi32((Mask)0xFFFF, x);
        return _mm512_test_epi32_mask(n, _mm512_set1_epi32(1));
    }
};

struct WideD : Vec8D {
    // The cast leaves the upper eight floats undefined, so both stores mask them off.
    static __m512 Narrow(V v) { return _mm512_castps256_ps512(_mm512_maskz_cvtpd_ps((Mask)0xFF, v)); }
    static void Store(float* p, V v) { _mm512_mask_storeu_ps(p, (__mmask16)0xFF, Narrow(v)); }
    static void StoreTail(float* p, int32_t n, V v) {
        // n = 3 gives binary 111; n must not exceed 8, or undefined lanes would be written.
        _mm512_mask_storeu_ps(p, (__mmask16)((1u << n) - 1u), Narrow(v));
    }
    static V Floor(V a) { return _mm512_mask_roundscale_pd(a, (Mask)0xFF, a, kRoundDown); }
    static Mask Odd32(V x) {
        const __m256i n = _mm512_maskz_cvttpd_epi32((Mask)0xFF, x);
        // Widening to 64 bits lets the test yield one mask bit per double lane; bit 0, the parity,
        // is unchanged.
        const __m512i wide = _mm512_maskz_cvtepi32_epi64((Mask)0xFF, n);
        return _mm512_test_epi64_mask(wide, _mm512_set1_epi64(1));
    }
};

#include "dsp/ZFastPeriodicArraysWide.inc"

} // namespace

TZ_FAST_PERIODIC_WIDE_LIST(TZ_FAST_PERIODIC_WIDE)
#undef TZ_FAST_PERIODIC_WIDE

} // namespace kernels::TZ_AVX512_NAMESPACE
