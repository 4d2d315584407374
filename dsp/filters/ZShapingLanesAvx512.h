#pragma once
// The AVX-512 lanes of the shaping kernels (dsp/filters/ZShapingWide.inc)
// and their approximations TanhApproxF and AtanApproxF
// (dsp/filters/ZShapingApprox.inc). Include only from *_avx512 units
// (internal linkage, see dsp/ZKernel.h); they build on the emulation layer
// too.

// Of the shared approximations only the sine serves here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx512.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZShaping.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {
namespace shaping {

// Sixteen float lanes. `full` for the blocks of 16, which take the 14-bit
// reciprocal estimate; the masked blocks of 8 and 4 take the 12-bit one of
// the AVX2 bodies on their lower eight lanes. The arithmetic, comparisons
// and selection are the set's vector type's.
template <bool full> struct L16 : Vec16F {
    using V = __m512;
    using M = __mmask16;
    static constexpr bool kFullWidth = full;

    static V XorSign(V v, V s) {
        const __m512i sign = _mm512_and_si512(_mm512_castps_si512(s), _mm512_set1_epi32(INT32_MIN));
        return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(v), sign));
    }
    // The masked form: the plain one trips a false uninitialised warning.
    static V Min(V a, V b) { return _mm512_mask_min_ps(a, (__mmask16)0xFFFF, a, b); }
    static V Recip(V a) {
        if constexpr (full) {
            return Reciprocal14(a);
        } else {
            return Reciprocal12Lower(a);
        }
    }
    static M LessEqual(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static bool Any(M m) { return m != 0; }
    static V Fold(V u) {
        const __m512i n = TruncateInts(u);
        const V f = _mm512_sub_ps(u, Vec16F::Trunc(u));
        const M odd = _mm512_test_epi32_mask(n, _mm512_set1_epi32(1));
        return Select(odd, _mm512_sub_ps(_mm512_set1_ps(1.0f), f), f);
    }

    // 1 + e^(2a) for TanhApproxF from n (an integer) and r = 2a - n ln 2, as
    // 2^n 2^f + 1 in one fused step with f = r log2(e): 2^n exactly by
    // scalef (+inf beyond the range), 2^f = e^(f ln 2) by its Taylor
    // polynomial to the 7th power (|f| <= 1/2: relative error below 2^-24
    // before the last rounding).
    static V OnePlusExp(V n, V r, V) {
        const V f = Mul(r, Set(1.442695f));
        const V g = Mul(f, Set(0.6931472f));
        const V g2 = Mul(g, g), g4 = Mul(g2, g2);
        V q = MulAdd(Set(0.16666667f), g, Set(0.5f));
        q = MulAdd(g4, MulAdd(Set(0.0001984127f), g, Set(0.0013888889f)), q);
        q = MulAdd(g2, MulAdd(Set(0.008333334f), g, Set(0.041666668f)), q);
        const V powerF = Add(Set(1.0f), MulAdd(g2, q, g));
        const V powerN = _mm512_mask_scalef_ps(Set(1.0f), (__mmask16)0xFFFF, Set(1.0f), n);
        return MulAdd(powerN, powerF, Set(1.0f));
    }
};

#include "dsp/filters/ZShapingApprox.inc"

} // namespace shaping
} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
