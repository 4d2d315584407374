#pragma once
// The AVX-512 lanes of the phase bends (dsp/oscillators/ZPhaseBendsWide.inc):
// blocks of 16, then one of 8 and one of 4 in the lower lanes (the others 0).
// Include only from *_avx512 units (internal linkage, see dsp/ZKernel.h);
// they build on the emulation layer too.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx512.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
namespace bendlanes {

// The arithmetic, comparisons and selection are the set's vector type's,
// the walk over blocks BlockWalk's (dsp/ZKernelMap.inc).
struct Lanes : Vec16F, BlockWalk<16, 8, 4> {
    using V = __m512;
    using M = __mmask16;

    template <int W> static constexpr __mmask16 kMask = (__mmask16)((1u << W) - 1u);

    // Exactly W floats are read and written.
    template <int W> static V Load(const float* p) {
        if constexpr (W == 16) {
            return _mm512_loadu_ps(p);
        } else {
            return _mm512_maskz_loadu_ps(kMask<W>, p);
        }
    }
    template <int W> static void Store(float* p, V v) {
        if constexpr (W == 16) {
            _mm512_storeu_ps(p, v);
        } else {
            _mm512_mask_storeu_ps(p, kMask<W>, v);
        }
    }
    // The 14-bit estimate in blocks of 16, the AVX2 bodies' 12-bit one in
    // the blocks of 8 and 4 (dsp/ZKernelAvx512.h).
    template <int W> static V Recip(V a) {
        if constexpr (W == 16) {
            return Reciprocal14(a);
        } else {
            return Reciprocal12Lower(a);
        }
    }

    // c - a b with one rounding (negating a is exact).
    static V Fnma(V a, V b, V c) { return _mm512_fmadd_ps(_mm512_xor_ps(a, Set(-0.0f)), b, c); }
    // The masked forms: the plain ones trip false uninitialised warnings.
    static V Min(V a, V b) { return _mm512_mask_min_ps(a, (__mmask16)0xFFFF, a, b); }
    static V Max(V a, V b) { return _mm512_mask_max_ps(a, (__mmask16)0xFFFF, a, b); }
    static M LessEqual(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    // Toward minus infinity, no inexact flag: one constant, since the
    // emulation layer's macros do not parenthesise an immediate written as a
    // sum. The masked form, as for Min.
    static constexpr int kRoundDown = 0x01 | 0x08;
    static V Floor(V a) { return _mm512_mask_roundscale_ps(a, (__mmask16)0xFFFF, a, kRoundDown); }
};

} // namespace bendlanes
} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
