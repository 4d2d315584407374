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

// What the exponential family's AVX-512 unit still takes from here: the
// zero-masked forms with every lane selected (the plain ones trip false
// uninitialised warnings, see Vec16F::Sqrt) and broadcasts.
constexpr __mmask16 kAll16 = 0xFFFF;
[[maybe_unused]] __m512 S16F(float v) {
    return _mm512_set1_ps(v);
}
[[maybe_unused]] __m512d S8D(double v) {
    return _mm512_set1_pd(v);
}

#include "dsp/ZApproxWide.inc"

} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
