#pragma once
// Vector approximations of sine, natural logarithm and exponential for AVX2
// kernel bodies, 8 floats or 4 doubles a vector. Include only from
// *_avx2.cpp units (internal linkage, see dsp/ZKernel.h). Each name is
// overloaded by vector type, here and in dsp/ZApproxAvx512.h, so a wide body
// written once over VecOf<T>::Type calls the one of its set.
//
// SineApprox   octant reduction by 4/pi with pi/4 in three parts, then the
//              sine or cosine polynomial by the octant. CosineApprox (float)
//              takes the same reduction with the other polynomial (same
//              bound). |error| < 1e-7 for |s| <= 1000 (float). Arguments whose octant count leaves the
//              32-bit range give +-0 when the block also holds such a finite
//              argument (float: every such lane, NaN and infinities too;
//              double: the finite ones only); otherwise NaN for NaN/inf.
// LogApprox    mantissa in [sqrt(1/2), sqrt(2)) and a polynomial (float) or
//              rational function (double); -inf for zeros and subnormals,
//              +inf for +inf, NaN for negative numbers and -inf (a quiet NaN
//              with payload 0x101), a NaN argument passes through.
// ExpApprox    2^n times a Taylor polynomial of the reduced argument;
//              arguments beyond +-87.3 (float) or +-708.39 (double) give 0 or
//              +inf, NaN passes through.
// Special values are fixed up only when some lane of the vector needs it.
// A unit may use a few of these only, hence [[maybe_unused]].

#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

__m256 SetBitsF(int32_t bits) {
    return _mm256_castsi256_ps(_mm256_set1_epi32(bits));
}
__m256d SetBitsD(int64_t bits) {
    return _mm256_castsi256_pd(_mm256_set1_epi64x(bits));
}
__m256 FmaF(__m256 a, __m256 b, __m256 c) {
    return _mm256_fmadd_ps(a, b, c);
}
__m256d FmaD(__m256d a, __m256d b, __m256d c) {
    return _mm256_fmadd_pd(a, b, c);
}
__m256 SF(float v) {
    return _mm256_set1_ps(v);
}
__m256d SD(double v) {
    return _mm256_set1_pd(v);
}

// The octant reduction shared by the sine and the cosine: n the rounded-up
// even octant count of |s| (plus its low bit), and both polynomials of the
// remainder.
struct OctantF {
    __m256i n;
    __m256 ps, pc;
};

OctantF ReduceOctantF(__m256 s) {
    const __m256 q = _mm256_andnot_ps(SetBitsF(INT32_MIN), s);
    const __m256i n = _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(q, SF(1.2732394933700562f))),
                                       _mm256_set1_epi32(1));
    const __m256 y = _mm256_cvtepi32_ps(_mm256_and_si256(n, _mm256_set1_epi32(~1)));
    __m256 r = FmaF(y, SF(-0.78515625f), q);
    r = FmaF(y, SF(-2.4187564849853516e-4f), r);
    r = FmaF(y, SF(-3.774895063202166e-8f), r);
    const __m256 z = _mm256_mul_ps(r, r);
    const __m256 z2 = _mm256_mul_ps(z, z);
    __m256 e = FmaF(z, SF(0.008332161232829094f), SF(-0.16666655242443085f));
    e = FmaF(z2, SF(-0.00019515295571181923f), e);
    __m256 ps = FmaF(_mm256_mul_ps(z, r), e, r);
    const __m256 h = FmaF(SF(-0.5f), z, SF(1.0f));
    __m256 u = FmaF(z, SF(-0.0013887316454201937f), SF(0.04166664555668831f));
    u = FmaF(z2, SF(2.44331567955669e-05f), u);
    __m256 pc = FmaF(u, z2, h);
    const __m256 overflow = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), n));
    if (!_mm256_testz_ps(overflow, overflow)) {
        const __m256 finite = _mm256_cmp_ps(q, SF(__builtin_inff()), _CMP_LT_OQ);
        if (!_mm256_testz_ps(overflow, finite)) {
            ps = _mm256_andnot_ps(overflow, ps);
            pc = _mm256_blendv_ps(pc, SF(1.0f), overflow);
        }
    }
    return {n, ps, pc};
}

// Whether bit 1 of n is set, as a lane mask.
__m256 OctantBit1F(__m256i n) {
    return _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(_mm256_and_si256(n, _mm256_set1_epi32(2)), _mm256_set1_epi32(2)));
}

[[maybe_unused]] __m256 SineApprox(__m256 s) {
    const OctantF o = ReduceOctantF(s);
    const __m256 value = _mm256_blendv_ps(o.ps, o.pc, OctantBit1F(o.n));
    const __m256 sign =
        _mm256_and_ps(_mm256_xor_ps(s, _mm256_castsi256_ps(_mm256_slli_epi32(o.n, 29))), SetBitsF(INT32_MIN));
    return _mm256_xor_ps(value, sign);
}

// The cosine from the same reduction with the other polynomial: cos(n pi/4
// + r) is cos r, -sin r, -cos r, sin r for n = 0, 2, 4, 6 (mod 8), whatever
// the argument's sign.
[[maybe_unused]] __m256 CosineApprox(__m256 s) {
    const OctantF o = ReduceOctantF(s);
    const __m256 value = _mm256_blendv_ps(o.pc, o.ps, OctantBit1F(o.n));
    const __m256 sign =
        _mm256_and_ps(_mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(o.n, _mm256_set1_epi32(2)), 29)),
                      SetBitsF(INT32_MIN));
    return _mm256_xor_ps(value, sign);
}

[[maybe_unused]] __m256d SineApprox(__m256d t) {
    const __m256d q = _mm256_andnot_pd(SetBitsD(INT64_MIN), t);
    const __m128i n32 =
        _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(q, SD(1.2732395447351628))), _mm_set1_epi32(1));
    const __m256d y = _mm256_cvtepi32_pd(_mm_and_si128(n32, _mm_set1_epi32(~1)));
    const __m256i n = _mm256_cvtepi32_epi64(n32);
    __m256d r = FmaD(y, SD(-0.7853981554508209), q);
    r = FmaD(y, SD(-7.946627356147928e-09), r);
    r = FmaD(y, SD(-3.061616997868383e-17), r);
    const __m256d z = _mm256_mul_pd(r, r);
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    __m256d S = FmaD(z, SD(0.008333333333322118), SD(-0.1666666666666663));
    const __m256d T = FmaD(z, SD(1.5896230157654656e-10), SD(-2.5050747762857807e-08));
    S = FmaD(z4, T, S);
    const __m256d U = FmaD(z, SD(2.7557313621385722e-06), SD(-0.0001984126982958954));
    S = FmaD(z2, U, S);
    __m256d ps = FmaD(_mm256_mul_pd(z, r), S, r);
    __m256d C = FmaD(z, SD(-0.0013888888888873056), SD(0.041666666666666595));
    const __m256d V = FmaD(z, SD(-1.1358536521387682e-11), SD(2.087570084197473e-09));
    C = FmaD(z4, V, C);
    const __m256d W = FmaD(z, SD(-2.755731417929674e-07), SD(2.4801587288851704e-05));
    C = FmaD(z2, W, C);
    const __m256d h = FmaD(SD(-0.5), z, SD(1.0));
    __m256d pc = FmaD(z2, C, h);
    const __m256d overflow = _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_setzero_si256(), n));
    if (!_mm256_testz_pd(overflow, overflow)) {
        const __m256d fix = _mm256_and_pd(overflow, _mm256_cmp_pd(q, SD(__builtin_inf()), _CMP_LT_OQ));
        ps = _mm256_andnot_pd(fix, ps);
        pc = _mm256_blendv_pd(pc, SD(1.0), fix);
    }
    const __m256d useCosine = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(n, _mm256_set1_epi64x(2)), _mm256_set1_epi64x(2)));
    const __m256d value = _mm256_blendv_pd(ps, pc, useCosine);
    const __m256d sign =
        _mm256_and_pd(_mm256_xor_pd(t, _mm256_castsi256_pd(_mm256_slli_epi64(n, 61))), SetBitsD(INT64_MIN));
    return _mm256_xor_pd(value, sign);
}

// The special values of a logarithm, in order of precedence: -inf -> NaN,
// +inf -> +inf, NaN -> itself, zeros and subnormals -> -inf, negative -> NaN.
__m256 LogSpecialF(__m256 u, __m256 value) {
    const __m256 smallest = SF(1.1754944e-38f);
    value = _mm256_blendv_ps(value, SetBitsF(0x7FC00101), _mm256_cmp_ps(u, smallest, _CMP_LT_OQ));
    const __m256 tiny = _mm256_cmp_ps(_mm256_andnot_ps(SetBitsF(INT32_MIN), u), smallest, _CMP_LT_OQ);
    value = _mm256_blendv_ps(value, SF(-__builtin_inff()), tiny);
    value = _mm256_blendv_ps(value, u, _mm256_cmp_ps(u, SF(__builtin_inff()), _CMP_EQ_OQ));
    return _mm256_blendv_ps(value, u, _mm256_cmp_ps(u, u, _CMP_UNORD_Q));
}

[[maybe_unused]] __m256 LogApprox(__m256 u) {
    const __m256i bits = _mm256_castps_si256(u);
    const __m256 m = _mm256_or_ps(_mm256_and_ps(u, SetBitsF((int32_t)0x807FFFFF)), SF(0.5f));
    const __m256i k = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xFF)),
                                       _mm256_set1_epi32(127));
    const __m256 above = _mm256_cmp_ps(m, SF(0.70710677f), _CMP_GT_OQ);
    const __m256 x = _mm256_sub_ps(_mm256_blendv_ps(_mm256_add_ps(m, m), m, above), SF(1.0f));
    const __m256 e = _mm256_add_ps(_mm256_cvtepi32_ps(k), _mm256_and_ps(above, SF(1.0f)));
    const __m256 z = _mm256_mul_ps(x, x);
    const __m256 z2 = _mm256_mul_ps(z, z);
    const __m256 z4 = _mm256_mul_ps(z2, z2);
    __m256 A = FmaF(x, SF(-0.24999994f), SF(0.33333331f));
    A = FmaF(z4, SF(0.070376836f), A);
    __m256 B = FmaF(x, SF(-0.16668057f), SF(0.20000714f));
    B = FmaF(z, B, A);
    const __m256 C = FmaF(x, SF(-0.12420141f), SF(0.14249323f));
    __m256 D = FmaF(x, SF(-0.1151461f), SF(0.11676998f));
    D = FmaF(z, D, C);
    const __m256 P = FmaF(z2, D, B);
    const __m256 y = _mm256_mul_ps(_mm256_mul_ps(z, x), P);
    const __m256 s =
        _mm256_add_ps(_mm256_fmsub_ps(z, SF(0.5f), x), _mm256_fmsub_ps(e, SF(0.00021219444f), y));
    const __m256 L = _mm256_fmsub_ps(e, SF(0.693359375f), s);
    const __m256 special = _mm256_or_ps(_mm256_cmp_ps(u, SF(1.1754944e-38f), _CMP_NGE_UQ),
                                        _mm256_cmp_ps(u, SF(__builtin_inff()), _CMP_EQ_OQ));
    if (_mm256_testz_ps(special, special)) return L;
    return LogSpecialF(u, L);
}

[[maybe_unused]] __m256 ExpApprox(__m256 v) {
    const __m256 n =
        _mm256_round_ps(_mm256_mul_ps(v, SF(1.442695f)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = FmaF(n, SF(-0.693359375f), v);
    r = FmaF(n, SF(0.00021219444f), r);
    const __m256 r2 = _mm256_mul_ps(r, r);
    const __m256 r4 = _mm256_mul_ps(r2, r2);
    const __m256 a = FmaF(SF(0.16666667f), r, SF(0.5f));
    __m256 b = FmaF(SF(0.0001984127f), r, SF(0.0013888889f));
    b = FmaF(r4, b, a);
    __m256 c = FmaF(SF(0.008333334f), r, SF(0.041666668f));
    c = FmaF(r2, c, b);
    const __m256 E = FmaF(r2, c, r);
    const __m256i biased = _mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127));
    const __m256 power = _mm256_castsi256_ps(_mm256_slli_epi32(biased, 23));
    __m256 value = FmaF(power, E, power);
    const __m256 big = _mm256_cmp_ps(_mm256_andnot_ps(SetBitsF(INT32_MIN), v), SF(87.3f), _CMP_NLT_UQ);
    if (_mm256_testz_ps(big, big)) return value;
    const __m256 limit = _mm256_blendv_ps(SF(__builtin_inff()), _mm256_setzero_ps(), v);
    value = _mm256_blendv_ps(value, limit, big);
    return _mm256_blendv_ps(value, v, _mm256_cmp_ps(v, v, _CMP_UNORD_Q));
}

// Converts small non-negative integers held in the low bits of 64-bit lanes.
__m256d SmallIntegersToDouble(__m256i k) {
    const __m256d magic = SD(0x1p52);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(k, _mm256_castpd_si256(magic))), magic);
}

__m256d LogSpecialD(__m256d u, __m256d value) {
    const __m256d smallest = SD(2.2250738585072014e-308);
    value = _mm256_blendv_pd(value, SetBitsD(0x7FF8000000000101), _mm256_cmp_pd(u, smallest, _CMP_LT_OQ));
    const __m256d tiny = _mm256_cmp_pd(_mm256_andnot_pd(SetBitsD(INT64_MIN), u), smallest, _CMP_LT_OQ);
    value = _mm256_blendv_pd(value, SD(-__builtin_inf()), tiny);
    value = _mm256_blendv_pd(value, u, _mm256_cmp_pd(u, SD(__builtin_inf()), _CMP_EQ_OQ));
    return _mm256_blendv_pd(value, u, _mm256_cmp_pd(u, u, _CMP_UNORD_Q));
}

[[maybe_unused]] __m256d LogApprox(__m256d u) {
    const __m256i bits = _mm256_castpd_si256(u);
    const __m256d m = _mm256_or_pd(_mm256_and_pd(u, SetBitsD((int64_t)0x800FFFFFFFFFFFFF)), SD(0.5));
    const __m256i biased = _mm256_and_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x7FF));
    const __m256d above = _mm256_cmp_pd(m, SD(0.7071067811865476), _CMP_GT_OQ);
    const __m256d scaled = _mm256_blendv_pd(_mm256_add_pd(m, m), m, above); // x + 1
    const __m256d x = _mm256_sub_pd(scaled, SD(1.0));
    const __m256d e = _mm256_add_pd(_mm256_sub_pd(SmallIntegersToDouble(biased), SD(1023.0)),
                                    _mm256_and_pd(above, SD(1.0)));
    const __m256d z = _mm256_mul_pd(x, x);
    const __m256d z2 = _mm256_mul_pd(z, z);
    __m256d N = FmaD(SD(17.936867850781983), x, SD(7.708387337558854));
    N = FmaD(z2, FmaD(SD(1.0187566380458093e-4), x, SD(0.497494994976747)), N);
    N = FmaD(z, FmaD(SD(4.705791198788817), x, SD(14.498922534161093)), N);
    __m256d D = FmaD(SD(71.15447506185639), x, SD(23.125162012676533));
    D = FmaD(z2, _mm256_add_pd(scaled, SD(10.287358718916746)), D);
    D = FmaD(z, FmaD(SD(45.227914583753225), x, SD(82.98752669127767)), D);
    const __m256d y = _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(z, x), N), D);
    const __m256d s =
        _mm256_add_pd(_mm256_fmsub_pd(z, SD(0.5), x), _mm256_fmsub_pd(e, SD(0.00021219444005469057), y));
    const __m256d L = _mm256_fmsub_pd(e, SD(0.693359375), s);
    const __m256d special = _mm256_or_pd(_mm256_cmp_pd(u, SD(2.2250738585072014e-308), _CMP_NGE_UQ),
                                         _mm256_cmp_pd(u, SD(__builtin_inf()), _CMP_EQ_OQ));
    if (_mm256_testz_pd(special, special)) return L;
    return LogSpecialD(u, L);
}

[[maybe_unused]] __m256d ExpApprox(__m256d v) {
    const __m256d n = _mm256_round_pd(_mm256_mul_pd(v, SD(1.4426950408889634)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = FmaD(n, SD(-0.693145751953125), v);
    r = FmaD(n, SD(-1.4286068203094173e-06), r);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    const __m256d r8 = _mm256_mul_pd(r4, r4);
    const __m256d A = FmaD(r, SD(0.008333333333333333), SD(0.041666666666666664));
    __m256d B = FmaD(r, SD(0.0001984126984126984), SD(0.001388888888888889));
    B = FmaD(r2, B, A);
    const __m256d C = FmaD(r, SD(2.7557319223985893e-06), SD(2.48015873015873e-05));
    __m256d D = FmaD(r, SD(2.505210838544172e-08), SD(2.755731922398589e-07));
    D = FmaD(r2, D, C);
    __m256d G = FmaD(r, SD(0.16666666666666666), SD(0.5));
    G = FmaD(r2, G, r);
    const __m256d H = FmaD(r4, B, G);
    __m256d K = FmaD(r, SD(1.6059043836821613e-10), SD(2.08767569878681e-09));
    K = FmaD(r4, K, D);
    const __m256d E = FmaD(r8, K, H);
    // n + 1023 lands in the low bits of 2^52 + n + 1023.
    const __m256i biased = _mm256_castpd_si256(_mm256_add_pd(n, SD(0x1p52 + 1023.0)));
    const __m256d power = _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52));
    __m256d value = FmaD(power, E, power);
    const __m256d big = _mm256_cmp_pd(_mm256_andnot_pd(SetBitsD(INT64_MIN), v), SD(708.39), _CMP_NLT_UQ);
    if (_mm256_testz_pd(big, big)) return value;
    const __m256d limit = _mm256_blendv_pd(SD(__builtin_inf()), _mm256_setzero_pd(), v);
    value = _mm256_blendv_pd(value, limit, big);
    return _mm256_blendv_pd(value, v, _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
}

} // namespace
} // namespace kernels::avx2
