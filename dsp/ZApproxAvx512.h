#pragma once
// The vector approximations of dsp/ZApproxAvx2.h for AVX-512 kernel bodies,
// 16 floats or 8 doubles a vector: the same constants and operations in the
// same order, so each lane gives the bits the AVX2 form gives (a block's
// special-value fix-ups look at the lanes of its own vector). The float
// exponential forms 2^n by scalef, exactly. Include only from *_avx512.cpp
// units (internal linkage, see dsp/ZKernel.h); a unit may use a few of
// them only, hence [[maybe_unused]].

#include "dsp/ZKernelAvx512.h"

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

__m512 Bits16F(int32_t bits) {
    return _mm512_castsi512_ps(_mm512_set1_epi32(bits));
}
__m512d Bits8D(int64_t bits) {
    return _mm512_castsi512_pd(_mm512_set1_epi64(bits));
}
__m512 Fma16F(__m512 a, __m512 b, __m512 c) {
    return _mm512_fmadd_ps(a, b, c);
}
__m512d Fma8D(__m512d a, __m512d b, __m512d c) {
    return _mm512_fmadd_pd(a, b, c);
}
// a * b - c with one rounding (negating c is exact).
__m512 Fms16F(__m512 a, __m512 b, __m512 c) {
    return _mm512_fmadd_ps(a, b, _mm512_xor_ps(c, Bits16F(INT32_MIN)));
}
__m512d Fms8D(__m512d a, __m512d b, __m512d c) {
    return _mm512_fmadd_pd(a, b, _mm512_xor_pd(c, Bits8D(INT64_MIN)));
}
// The zero-masked forms with every lane selected: the plain ones trip false
// uninitialised warnings (see Vec16F::Sqrt).
constexpr __mmask16 kAll16 = 0xFFFF;
constexpr __mmask8 kAll8 = 0xFF;
__m512i Truncate16(__m512 a) {
    return _mm512_maskz_cvttps_epi32(kAll16, a);
}
__m256i Truncate8(__m512d a) {
    return _mm512_maskz_cvttpd_epi32(kAll8, a);
}
__m512 IntToFloat16(__m512i a) {
    return _mm512_maskz_cvtepi32_ps(kAll16, a);
}
__m512d IntToDouble8(__m256i a) {
    return _mm512_maskz_cvtepi32_pd(kAll8, a);
}
__m512 RoundNearest16(__m512 a) {
    return _mm512_maskz_roundscale_ps(kAll16, a, kNearest);
}
__m512d RoundNearest8(__m512d a) {
    return _mm512_maskz_roundscale_pd(kAll8, a, kNearest);
}
__m512 S16F(float v) {
    return _mm512_set1_ps(v);
}
__m512d S8D(double v) {
    return _mm512_set1_pd(v);
}

// The octant reduction shared by the sine and the cosine (see
// ReduceOctantF of dsp/ZApproxAvx2.h).
struct Octant16F {
    __m512i n;
    __m512 ps, pc;
};

Octant16F ReduceOctant16F(__m512 s) {
    const __m512 q = _mm512_andnot_ps(Bits16F(INT32_MIN), s);
    const __m512i n =
        _mm512_add_epi32(Truncate16(_mm512_mul_ps(q, S16F(1.2732394933700562f))), _mm512_set1_epi32(1));
    const __m512 y = IntToFloat16(_mm512_and_si512(n, _mm512_set1_epi32(~1)));
    __m512 r = Fma16F(y, S16F(-0.78515625f), q);
    r = Fma16F(y, S16F(-2.4187564849853516e-4f), r);
    r = Fma16F(y, S16F(-3.774895063202166e-8f), r);
    const __m512 z = _mm512_mul_ps(r, r);
    const __m512 z2 = _mm512_mul_ps(z, z);
    __m512 e = Fma16F(z, S16F(0.008332161232829094f), S16F(-0.16666655242443085f));
    e = Fma16F(z2, S16F(-0.00019515295571181923f), e);
    __m512 ps = Fma16F(_mm512_mul_ps(z, r), e, r);
    const __m512 h = Fma16F(S16F(-0.5f), z, S16F(1.0f));
    __m512 u = Fma16F(z, S16F(-0.0013887316454201937f), S16F(0.04166664555668831f));
    u = Fma16F(z2, S16F(2.44331567955669e-05f), u);
    __m512 pc = Fma16F(u, z2, h);
    const __mmask16 overflow = _mm512_cmpgt_epi32_mask(_mm512_setzero_si512(), n);
    if (overflow != 0) {
        const __mmask16 finite = _mm512_cmp_ps_mask(q, S16F(__builtin_inff()), _CMP_LT_OQ);
        if ((overflow & finite) != 0) {
            ps = _mm512_mask_blend_ps(overflow, ps, _mm512_setzero_ps());
            pc = _mm512_mask_blend_ps(overflow, pc, S16F(1.0f));
        }
    }
    return {n, ps, pc};
}

[[maybe_unused]] __m512 SineApprox(__m512 s) {
    const Octant16F o = ReduceOctant16F(s);
    const __mmask16 useCosine = _mm512_test_epi32_mask(o.n, _mm512_set1_epi32(2));
    const __m512 value = _mm512_mask_blend_ps(useCosine, o.ps, o.pc);
    const __m512 sign = _mm512_and_ps(
        _mm512_xor_ps(s, _mm512_castsi512_ps(_mm512_maskz_slli_epi32(kAll16, o.n, 29))), Bits16F(INT32_MIN));
    return _mm512_xor_ps(value, sign);
}

// The cosine from the same reduction with the other polynomial (see
// CosineApprox of dsp/ZApproxAvx2.h).
[[maybe_unused]] __m512 CosineApprox(__m512 s) {
    const Octant16F o = ReduceOctant16F(s);
    const __mmask16 useSine = _mm512_test_epi32_mask(o.n, _mm512_set1_epi32(2));
    const __m512 value = _mm512_mask_blend_ps(useSine, o.pc, o.ps);
    const __m512i shifted = _mm512_add_epi32(o.n, _mm512_set1_epi32(2));
    const __m512 sign =
        _mm512_and_ps(_mm512_castsi512_ps(_mm512_maskz_slli_epi32(kAll16, shifted, 29)), Bits16F(INT32_MIN));
    return _mm512_xor_ps(value, sign);
}

[[maybe_unused]] __m512d SineApprox(__m512d t) {
    const __m512d q = _mm512_andnot_pd(Bits8D(INT64_MIN), t);
    const __m256i n32 =
        _mm256_add_epi32(Truncate8(_mm512_mul_pd(q, S8D(1.2732395447351628))), _mm256_set1_epi32(1));
    const __m512d y = IntToDouble8(_mm256_and_si256(n32, _mm256_set1_epi32(~1)));
    const __m512i n = _mm512_maskz_cvtepi32_epi64(kAll8, n32);
    __m512d r = Fma8D(y, S8D(-0.7853981554508209), q);
    r = Fma8D(y, S8D(-7.946627356147928e-09), r);
    r = Fma8D(y, S8D(-3.061616997868383e-17), r);
    const __m512d z = _mm512_mul_pd(r, r);
    const __m512d z2 = _mm512_mul_pd(z, z);
    const __m512d z4 = _mm512_mul_pd(z2, z2);
    __m512d S = Fma8D(z, S8D(0.008333333333322118), S8D(-0.1666666666666663));
    const __m512d T = Fma8D(z, S8D(1.5896230157654656e-10), S8D(-2.5050747762857807e-08));
    S = Fma8D(z4, T, S);
    const __m512d U = Fma8D(z, S8D(2.7557313621385722e-06), S8D(-0.0001984126982958954));
    S = Fma8D(z2, U, S);
    __m512d ps = Fma8D(_mm512_mul_pd(z, r), S, r);
    __m512d C = Fma8D(z, S8D(-0.0013888888888873056), S8D(0.041666666666666595));
    const __m512d V = Fma8D(z, S8D(-1.1358536521387682e-11), S8D(2.087570084197473e-09));
    C = Fma8D(z4, V, C);
    const __m512d W = Fma8D(z, S8D(-2.755731417929674e-07), S8D(2.4801587288851704e-05));
    C = Fma8D(z2, W, C);
    const __m512d h = Fma8D(S8D(-0.5), z, S8D(1.0));
    __m512d pc = Fma8D(z2, C, h);
    const __mmask8 overflow = _mm512_cmpgt_epi64_mask(_mm512_setzero_si512(), n);
    if (overflow != 0) {
        const __mmask8 fix = overflow & _mm512_cmp_pd_mask(q, S8D(__builtin_inf()), _CMP_LT_OQ);
        ps = _mm512_mask_blend_pd(fix, ps, _mm512_setzero_pd());
        pc = _mm512_mask_blend_pd(fix, pc, S8D(1.0));
    }
    const __mmask8 useCosine = _mm512_test_epi64_mask(n, _mm512_set1_epi64(2));
    const __m512d value = _mm512_mask_blend_pd(useCosine, ps, pc);
    const __m512d sign = _mm512_and_pd(
        _mm512_xor_pd(t, _mm512_castsi512_pd(_mm512_maskz_slli_epi64(kAll8, n, 61))), Bits8D(INT64_MIN));
    return _mm512_xor_pd(value, sign);
}

// The special values of a logarithm, in order of precedence: -inf -> NaN,
// +inf -> +inf, NaN -> itself, zeros and subnormals -> -inf, negative -> NaN.
__m512 LogSpecial16F(__m512 u, __m512 value) {
    const __m512 smallest = S16F(1.1754944e-38f);
    value = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(u, smallest, _CMP_LT_OQ), value, Bits16F(0x7FC00101));
    const __mmask16 tiny = _mm512_cmp_ps_mask(_mm512_abs_ps(u), smallest, _CMP_LT_OQ);
    value = _mm512_mask_blend_ps(tiny, value, S16F(-__builtin_inff()));
    value = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(u, S16F(__builtin_inff()), _CMP_EQ_OQ), value, u);
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(u, u, _CMP_UNORD_Q), value, u);
}

[[maybe_unused]] __m512 LogApprox(__m512 u) {
    const __m512i bits = _mm512_castps_si512(u);
    const __m512 m = _mm512_or_ps(_mm512_and_ps(u, Bits16F((int32_t)0x807FFFFF)), S16F(0.5f));
    const __m512i k =
        _mm512_sub_epi32(_mm512_and_si512(_mm512_maskz_srli_epi32(kAll16, bits, 23), _mm512_set1_epi32(0xFF)),
                         _mm512_set1_epi32(127));
    const __mmask16 above = _mm512_cmp_ps_mask(m, S16F(0.70710677f), _CMP_GT_OQ);
    const __m512 x = _mm512_sub_ps(_mm512_mask_blend_ps(above, _mm512_add_ps(m, m), m), S16F(1.0f));
    const __m512 kf = IntToFloat16(k);
    const __m512 e = _mm512_add_ps(kf, _mm512_maskz_mov_ps(above, S16F(1.0f)));
    const __m512 z = _mm512_mul_ps(x, x);
    const __m512 z2 = _mm512_mul_ps(z, z);
    const __m512 z4 = _mm512_mul_ps(z2, z2);
    __m512 A = Fma16F(x, S16F(-0.24999994f), S16F(0.33333331f));
    A = Fma16F(z4, S16F(0.070376836f), A);
    __m512 B = Fma16F(x, S16F(-0.16668057f), S16F(0.20000714f));
    B = Fma16F(z, B, A);
    const __m512 C = Fma16F(x, S16F(-0.12420141f), S16F(0.14249323f));
    __m512 D = Fma16F(x, S16F(-0.1151461f), S16F(0.11676998f));
    D = Fma16F(z, D, C);
    const __m512 P = Fma16F(z2, D, B);
    const __m512 y = _mm512_mul_ps(_mm512_mul_ps(z, x), P);
    const __m512 s = _mm512_add_ps(Fms16F(z, S16F(0.5f), x), Fms16F(e, S16F(0.00021219444f), y));
    const __m512 L = Fms16F(e, S16F(0.693359375f), s);
    const __mmask16 special = _mm512_cmp_ps_mask(u, S16F(1.1754944e-38f), _CMP_NGE_UQ) |
                              _mm512_cmp_ps_mask(u, S16F(__builtin_inff()), _CMP_EQ_OQ);
    if (special == 0) return L;
    return LogSpecial16F(u, L);
}

// e^r - 1 for r = v - n ln 2 (ln 2 in two parts), by the Taylor series of
// e^r to degree 7; the exponentials of the AVX-512 bodies share it.
[[gnu::always_inline]] inline __m512 ExpReducedMinusOne16F(__m512 v, __m512 n) {
    __m512 r = Fma16F(n, S16F(-0.693359375f), v);
    r = Fma16F(n, S16F(0.00021219444f), r);
    const __m512 r2 = _mm512_mul_ps(r, r);
    const __m512 r4 = _mm512_mul_ps(r2, r2);
    const __m512 a = Fma16F(S16F(0.16666667f), r, S16F(0.5f));
    __m512 b = Fma16F(S16F(0.0001984127f), r, S16F(0.0013888889f));
    b = Fma16F(r4, b, a);
    __m512 c = Fma16F(S16F(0.008333334f), r, S16F(0.041666668f));
    c = Fma16F(r2, c, b);
    return Fma16F(r2, c, r);
}

[[maybe_unused]] __m512 ExpApprox(__m512 v) {
    const __m512 n = RoundNearest16(_mm512_mul_ps(v, S16F(1.442695f)));
    const __m512 E = ExpReducedMinusOne16F(v, n);
    const __m512 power = _mm512_maskz_scalef_ps(kAll16, S16F(1.0f), n);
    __m512 value = Fma16F(power, E, power);
    const __mmask16 big = _mm512_cmp_ps_mask(_mm512_abs_ps(v), S16F(87.3f), _CMP_NLT_UQ);
    if (big == 0) return value;
    const __m512 limit = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_LT_OQ),
                                              S16F(__builtin_inff()), _mm512_setzero_ps());
    value = _mm512_mask_blend_ps(big, value, limit);
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, v, _CMP_UNORD_Q), value, v);
}

// Converts small non-negative integers held in the low bits of 64-bit lanes.
__m512d SmallIntegersToDouble8(__m512i k) {
    const __m512d magic = S8D(0x1p52);
    return _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(k, _mm512_castpd_si512(magic))), magic);
}

__m512d LogSpecial8D(__m512d u, __m512d value) {
    const __m512d smallest = S8D(2.2250738585072014e-308);
    value =
        _mm512_mask_blend_pd(_mm512_cmp_pd_mask(u, smallest, _CMP_LT_OQ), value, Bits8D(0x7FF8000000000101));
    const __mmask8 tiny = _mm512_cmp_pd_mask(_mm512_abs_pd(u), smallest, _CMP_LT_OQ);
    value = _mm512_mask_blend_pd(tiny, value, S8D(-__builtin_inf()));
    value = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(u, S8D(__builtin_inf()), _CMP_EQ_OQ), value, u);
    return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(u, u, _CMP_UNORD_Q), value, u);
}

[[maybe_unused]] __m512d LogApprox(__m512d u) {
    const __m512i bits = _mm512_castpd_si512(u);
    const __m512d m = _mm512_or_pd(_mm512_and_pd(u, Bits8D((int64_t)0x800FFFFFFFFFFFFF)), S8D(0.5));
    const __m512i biased =
        _mm512_and_si512(_mm512_maskz_srli_epi64(kAll8, bits, 52), _mm512_set1_epi64(0x7FF));
    const __mmask8 above = _mm512_cmp_pd_mask(m, S8D(0.7071067811865476), _CMP_GT_OQ);
    const __m512d scaled = _mm512_mask_blend_pd(above, _mm512_add_pd(m, m), m); // x + 1
    const __m512d x = _mm512_sub_pd(scaled, S8D(1.0));
    const __m512d e = _mm512_add_pd(_mm512_sub_pd(SmallIntegersToDouble8(biased), S8D(1023.0)),
                                    _mm512_maskz_mov_pd(above, S8D(1.0)));
    const __m512d z = _mm512_mul_pd(x, x);
    const __m512d z2 = _mm512_mul_pd(z, z);
    __m512d N = Fma8D(S8D(17.936867850781983), x, S8D(7.708387337558854));
    N = Fma8D(z2, Fma8D(S8D(1.0187566380458093e-4), x, S8D(0.497494994976747)), N);
    N = Fma8D(z, Fma8D(S8D(4.705791198788817), x, S8D(14.498922534161093)), N);
    __m512d D = Fma8D(S8D(71.15447506185639), x, S8D(23.125162012676533));
    D = Fma8D(z2, _mm512_add_pd(scaled, S8D(10.287358718916746)), D);
    D = Fma8D(z, Fma8D(S8D(45.227914583753225), x, S8D(82.98752669127767)), D);
    const __m512d y = _mm512_div_pd(_mm512_mul_pd(_mm512_mul_pd(z, x), N), D);
    const __m512d s = _mm512_add_pd(Fms8D(z, S8D(0.5), x), Fms8D(e, S8D(0.00021219444005469057), y));
    const __m512d L = Fms8D(e, S8D(0.693359375), s);
    const __mmask8 special = _mm512_cmp_pd_mask(u, S8D(2.2250738585072014e-308), _CMP_NGE_UQ) |
                             _mm512_cmp_pd_mask(u, S8D(__builtin_inf()), _CMP_EQ_OQ);
    if (special == 0) return L;
    return LogSpecial8D(u, L);
}

[[maybe_unused]] __m512d ExpApprox(__m512d v) {
    const __m512d n = RoundNearest8(_mm512_mul_pd(v, S8D(1.4426950408889634)));
    __m512d r = Fma8D(n, S8D(-0.693145751953125), v);
    r = Fma8D(n, S8D(-1.4286068203094173e-06), r);
    const __m512d r2 = _mm512_mul_pd(r, r);
    const __m512d r4 = _mm512_mul_pd(r2, r2);
    const __m512d r8 = _mm512_mul_pd(r4, r4);
    const __m512d A = Fma8D(r, S8D(0.008333333333333333), S8D(0.041666666666666664));
    __m512d B = Fma8D(r, S8D(0.0001984126984126984), S8D(0.001388888888888889));
    B = Fma8D(r2, B, A);
    const __m512d C = Fma8D(r, S8D(2.7557319223985893e-06), S8D(2.48015873015873e-05));
    __m512d D = Fma8D(r, S8D(2.505210838544172e-08), S8D(2.755731922398589e-07));
    D = Fma8D(r2, D, C);
    __m512d G = Fma8D(r, S8D(0.16666666666666666), S8D(0.5));
    G = Fma8D(r2, G, r);
    const __m512d H = Fma8D(r4, B, G);
    __m512d K = Fma8D(r, S8D(1.6059043836821613e-10), S8D(2.08767569878681e-09));
    K = Fma8D(r4, K, D);
    const __m512d E = Fma8D(r8, K, H);
    // n + 1023 lands in the low bits of 2^52 + n + 1023.
    const __m512i biased = _mm512_castpd_si512(_mm512_add_pd(n, S8D(0x1p52 + 1023.0)));
    const __m512d power = _mm512_castsi512_pd(_mm512_maskz_slli_epi64(kAll8, biased, 52));
    __m512d value = Fma8D(power, E, power);
    const __mmask8 big = _mm512_cmp_pd_mask(_mm512_abs_pd(v), S8D(708.39), _CMP_NLT_UQ);
    if (big == 0) return value;
    const __m512d limit = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ),
                                               S8D(__builtin_inf()), _mm512_setzero_pd());
    value = _mm512_mask_blend_pd(big, value, limit);
    return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q), value, v);
}

} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
