#pragma once
// The AVX2 lanes of the shaping kernels (dsp/filters/ZShapingWide.inc) and
// their approximations TanhApproxF and AtanApproxF
// (dsp/filters/ZShapingApprox.inc). Include only from *_avx2 units (internal
// linkage, see dsp/ZKernel.h).

// Of the shared approximations only the sine serves here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/ZApproxAvx2.h"
#pragma GCC diagnostic pop
#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZShaping.h"

namespace kernels::avx2 {
namespace {
namespace shaping {

// Eight float lanes; the reciprocal estimate is the 12-bit one. The
// arithmetic, comparisons and selection are the set's vector type's.
struct L8 : VecF {
    using V = __m256;
    using M = __m256;
    static constexpr bool kFullWidth = false;

    // The sign bit of s flipped into v.
    static V XorSign(V v, V s) { return _mm256_xor_ps(v, _mm256_and_ps(s, _mm256_set1_ps(-0.0f))); }
    static V Recip(V a) { return _mm256_rcp_ps(a); }
    static M LessEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static bool Any(M m) { return !_mm256_testz_ps(m, m); }
    static V Fold(V u) {
        const __m256i n = _mm256_cvttps_epi32(u);
        const V f = _mm256_sub_ps(u, _mm256_round_ps(u, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const M odd = _mm256_castsi256_ps(
            _mm256_cmpeq_epi32(_mm256_and_si256(n, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
        return Select(odd, _mm256_sub_ps(_mm256_set1_ps(1.0f), f), f);
    }

    // 1 + e^(2a) for TanhApproxF from n (an integer) and r = 2a - n ln 2:
    // 2^n (1 + w) with w the Taylor polynomial of e^r - 1 to r^7, 2^n written
    // into the exponent field; +inf from 2a >= 87.3 on, NaN kept.
    static V OnePlusExp(V n, V r, V twoA) {
        const V r2 = Mul(r, r), r4 = Mul(r2, r2);
        V q = MulAdd(Set(0.16666667f), r, Set(0.5f));
        q = MulAdd(r4, MulAdd(Set(0.0001984127f), r, Set(0.0013888889f)), q);
        q = MulAdd(r2, MulAdd(Set(0.008333334f), r, Set(0.041666668f)), q);
        const V w = MulAdd(r2, q, r);
        const V power = _mm256_castsi256_ps(
            _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23));
        V e = MulAdd(power, w, power);
        const M over = GreaterEqual(twoA, Set(87.3f));
        if (Any(over)) e = Select(over, Set(__builtin_inff()), e);
        return Add(Set(1.0f), e);
    }
};

#include "dsp/filters/ZShapingApprox.inc"

} // namespace shaping
} // namespace
} // namespace kernels::avx2
