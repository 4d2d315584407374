#include "dsp/ZApproxAvx512.h"
#include "dsp/ZExponentials.h"

namespace kernels::TZ_AVX512_NAMESPACE {

namespace {

#include "dsp/ZExponentialsWide.inc"

// e^x = 2^n e^r with n = rint(x log2 e) and r = x - n ln 2: e^r, which is
// 2^(r log2 e), by its Taylor series to degree 7 (relative error below 2^-26
// for |r| <= ln 2 / 2), then scaled by 2^n in the processor, which rounds
// once and overflows or underflows where single precision does. Beyond
// +-104 (past both limits) n ln 2 no longer cancels x, so those lanes take
// +inf or 0 directly; NaN stays NaN.
__m512 ExpScaled16F(__m512 x) {
    const __m512 n = Vec16F::RoundNearest(_mm512_mul_ps(x, S16F(1.442695f)));
    const __m512 p = _mm512_add_ps(ExpReducedMinusOne<Vec16F>(x, n), S16F(1.0f));
    __m512 value = _mm512_maskz_scalef_ps(kAll16, p, n);
    const __mmask16 big = _mm512_cmp_ps_mask(_mm512_abs_ps(x), S16F(104.0f), _CMP_GE_OQ);
    if (big == 0) return value;
    const __mmask16 negative = _mm512_cmp_ps_mask(x, _mm512_setzero_ps(), _CMP_LT_OQ);
    return _mm512_mask_blend_ps(big, value,
                                _mm512_mask_blend_ps(negative, S16F(__builtin_inff()), _mm512_setzero_ps()));
}

// Sixteen pairs from two vectors of interleaved pairs.
void SixteenPairs(float* dst, const float* src) {
    const __m512 v0 = _mm512_loadu_ps(src), v1 = _mm512_loadu_ps(src + 16);
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const __m512 e = ExpScaled16F(_mm512_permutex2var_ps(v0, even, v1));
    const SinCos<Vec16F> t = SinCosOf<Vec16F>(_mm512_permutex2var_ps(v0, odd, v1));
    const __m512 re = _mm512_mul_ps(t.cosine, e), im = _mm512_mul_ps(t.sine, e);
    const __m512i low = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
    _mm512_storeu_ps(dst, _mm512_permutex2var_ps(re, low, im));
    _mm512_storeu_ps(dst + 16, _mm512_permutex2var_ps(re, high, im));
}

// Up to eight pairs from one vector (mask selects their floats): each lane
// computes its own pair's a and b.
void PairsOfOneVector(float* dst, const float* src, __mmask16 mask) {
    const __m512 v = _mm512_maskz_loadu_ps(mask, src);
    const __m512i evens = _mm512_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    const __m512 e = ExpScaled16F(_mm512_maskz_permutexvar_ps(kAll16, evens, v));
    const SinCos<Vec16F> t = SinCosOf<Vec16F>(_mm512_maskz_permutexvar_ps(kAll16, odds, v));
    const __m512 value = _mm512_mask_blend_ps((__mmask16)0xAAAA, t.cosine, t.sine);
    _mm512_mask_storeu_ps(dst, mask, _mm512_mul_ps(value, e));
}

void TiltGroup(__m512 g, float* dst, const float* src, const float* ratios, __mmask16 mask) {
    const __m512 f = TiltFactors<Vec16F>(_mm512_maskz_loadu_ps(mask, ratios), g, ExpScaled16F);
    _mm512_mask_storeu_ps(dst, mask, _mm512_mul_ps(f, _mm512_maskz_loadu_ps(mask, src)));
}

// Flattened as in the AVX2 body: called, the logarithm and the exponential
// load their constants again for every group.
[[gnu::flatten]] void TiltBlock(float g, float* dst, const float* src, const float* ratios, int32_t n) {
    const __m512 gv = S16F(g);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        TiltGroup(gv, dst + i, src + i, ratios + i, kAll16);
    if (i + 8 <= n) {
        TiltGroup(gv, dst + i, src + i, ratios + i, (__mmask16)0xFF);
        i += 8;
    }
    if (i + 4 <= n) {
        TiltGroup(gv, dst + i, src + i, ratios + i, (__mmask16)0xF);
        i += 4;
    }
    for (; i < n; ++i) {
        const float r = ratios[i];
        dst[i] = src[i] * (r > 1.0f ? __builtin_expf(g * __builtin_logf(r)) : 1.0f);
    }
}

int32_t ComplexExpGroups(float* dst, const float* src, int32_t* done, int32_t end) {
    int32_t i = *done;
    for (; end - i >= 32; i += 32)
        SixteenPairs(dst + i, src + i);
    for (; end - i >= 16; i += 16)
        PairsOfOneVector(dst + i, src + i, kAll16);
    if (end - i >= 8) {
        PairsOfOneVector(dst + i, src + i, (__mmask16)0xFF);
        i += 8;
    }
    if (i != *done) *done = i;
    return i;
}

} // namespace

int32_t ComplexExpGroupsAVX512(float* dst, const float* src, int32_t* done, int32_t end) {
    return ComplexExpGroups(dst, src, done, end);
}

#include "dsp/ZExponentialsBodies.inc"

} // namespace kernels::TZ_AVX512_NAMESPACE
