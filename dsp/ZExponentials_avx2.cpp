#include "dsp/ZApproxAvx2.h"
#include "dsp/ZExponentials.h"

namespace kernels::avx2 {

namespace {

#include "dsp/ZExponentialsWide.inc"

// Eight pairs from two vectors of interleaved pairs, in place.
void EightPairs(float* dst, const float* src) {
    const __m256 v0 = _mm256_loadu_ps(src), v1 = _mm256_loadu_ps(src + 8);
    // Per 128-bit half: a0 a1 a4 a5 | a2 a3 a6 a7, and the b likewise.
    const __m256 a = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 b = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 e = ExpApprox(a);
    const SinCos<VecF> t = SinCosOf<VecF>(b);
    const __m256 re = _mm256_mul_ps(t.cosine, e), im = _mm256_mul_ps(t.sine, e);
    _mm256_storeu_ps(dst, _mm256_unpacklo_ps(re, im));
    _mm256_storeu_ps(dst + 8, _mm256_unpackhi_ps(re, im));
}

// Four pairs from one vector: each lane computes its pair's a and b.
void FourPairs(float* dst, const float* src) {
    const __m256 v = _mm256_loadu_ps(src);
    const __m256 e = ExpApprox(_mm256_moveldup_ps(v));
    const SinCos<VecF> t = SinCosOf<VecF>(_mm256_movehdup_ps(v));
    _mm256_storeu_ps(dst, _mm256_mul_ps(_mm256_blend_ps(t.cosine, t.sine, 0xAA), e));
}

// Flattened: called, the logarithm and the exponential load their dozens of
// constants again for every group.
[[gnu::flatten]] void TiltBlock(float g, float* dst, const float* src, const float* ratios, int32_t n) {
    const __m256 gv = SF(g);
    const auto groupExp = [](__m256 x) { return ExpApprox(x); };
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(TiltFactors<VecF>(_mm256_loadu_ps(ratios + i), gv, groupExp),
                                                _mm256_loadu_ps(src + i)));
    if (i + 4 <= n) {
        const __m256i four = _mm256_setr_epi32(-1, -1, -1, -1, 0, 0, 0, 0);
        const __m256 f = TiltFactors<VecF>(_mm256_maskload_ps(ratios + i, four), gv, groupExp);
        _mm256_maskstore_ps(dst + i, four, _mm256_mul_ps(f, _mm256_maskload_ps(src + i, four)));
        i += 4;
    }
    for (; i < n; ++i) {
        const float r = ratios[i];
        dst[i] = src[i] * (r > 1.0f ? __builtin_expf(g * __builtin_logf(r)) : 1.0f);
    }
}

int32_t ComplexExpGroups(float* dst, const float* src, int32_t* done, int32_t end) {
    int32_t i = *done;
    for (; end - i >= 16; i += 16)
        EightPairs(dst + i, src + i);
    if (end - i >= 8) {
        FourPairs(dst + i, src + i);
        i += 8;
    }
    if (i != *done) *done = i;
    return i;
}

} // namespace

int32_t ComplexExpGroupsAVX2(float* dst, const float* src, int32_t* done, int32_t end) {
    return ComplexExpGroups(dst, src, done, end);
}

#include "dsp/ZExponentialsBodies.inc"

} // namespace kernels::avx2
