#pragma once
// The vector approximations of dsp/ZApproxAvx2.h for AVX-512 kernel bodies,
// 16 floats or 8 doubles a vector: the same constants and operations in the
// same order, so each lane gives the bits the AVX2 form gives (a block's
// special-value fix-ups look at the lanes of its own vector): the bodies are
// dsp/ZApproxWide.inc's, over Vec16F and Vec8D. The float exponential forms
// 2^n by scalef, exactly. Include only from *_avx512.cpp units (internal
// linkage, see dsp/ZKernel.h).

#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// What the exponential family's AVX-512 unit and the shaping lanes still
// take from here. The zero-masked forms with every lane selected: the plain
// ones trip false uninitialised warnings (see Vec16F::Sqrt).
constexpr __mmask16 kAll16 = 0xFFFF;
[[maybe_unused]] __m512 Bits16F(int32_t bits) {
    return _mm512_castsi512_ps(_mm512_set1_epi32(bits));
}
[[maybe_unused]] __m512 Fma16F(__m512 a, __m512 b, __m512 c) {
    return _mm512_fmadd_ps(a, b, c);
}
[[maybe_unused]] __m512i Truncate16(__m512 a) {
    return _mm512_maskz_cvttps_epi32(kAll16, a);
}
[[maybe_unused]] __m512 IntToFloat16(__m512i a) {
    return _mm512_maskz_cvtepi32_ps(kAll16, a);
}
[[maybe_unused]] __m512 RoundNearest16(__m512 a) {
    return _mm512_maskz_roundscale_ps(kAll16, a, kNearest);
}
[[maybe_unused]] __m512 S16F(float v) {
    return _mm512_set1_ps(v);
}
[[maybe_unused]] __m512d S8D(double v) {
    return _mm512_set1_pd(v);
}

#include "dsp/ZApproxWide.inc"

} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
