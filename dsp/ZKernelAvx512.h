#pragma once
// Helpers for AVX-512 kernel bodies. Include only from *_avx512.cpp units;
// every helper has internal linkage (see dsp/ZKernel.h).
//
// The same sources are built a second time for tests with
// TZ_KERNEL_AVX512_EMULATION defined: the intrinsics then come from an
// emulation layer, the bodies land in kernels::avx512_emulated, and they run
// on any processor. TZ_AVX512_NAMESPACE names the namespace to define in.

#if defined(TZ_KERNEL_AVX512_EMULATION)

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstring>

#define TZ_AVX512_NAMESPACE avx512_emulated

// The mask types have no aliases of their own.
#ifndef __mmask16
#define __mmask16 simde__mmask16
#define __mmask8 simde__mmask8
#endif
#ifndef __mmask32
#define __mmask32 simde__mmask32
#endif

// What the emulation layer lacks or does differently, lane by lane. Masked
// loads and stores touch only the selected lanes (the guard-page tests rely
// on it); fused multiply-adds round once, as the processor does.
namespace kernels::avx512_emulated {
namespace {

template <class V, class T, class M> V MaskedLoad(M mask, const void* p) {
    T lanes[sizeof(V) / sizeof(T)] = {};
    for (unsigned i = 0; i < sizeof(V) / sizeof(T); ++i) {
        if ((mask >> i) & 1) std::memcpy(&lanes[i], (const char*)p + i * sizeof(T), sizeof(T));
    }
    V v;
    std::memcpy(&v, lanes, sizeof(V));
    return v;
}

template <class V, class T, class M> void MaskedStore(void* p, M mask, V v) {
    T lanes[sizeof(V) / sizeof(T)];
    std::memcpy(lanes, &v, sizeof(V));
    for (unsigned i = 0; i < sizeof(V) / sizeof(T); ++i) {
        if ((mask >> i) & 1) std::memcpy((char*)p + i * sizeof(T), &lanes[i], sizeof(T));
    }
}

template <class V, class T> V FusedMulAdd(V a, V b, V c) {
    constexpr unsigned n = sizeof(V) / sizeof(T);
    T x[n], y[n], z[n];
    std::memcpy(x, &a, sizeof(V));
    std::memcpy(y, &b, sizeof(V));
    std::memcpy(z, &c, sizeof(V));
    for (unsigned i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 4) {
            x[i] = __builtin_fmaf(x[i], y[i], z[i]);
        } else {
            x[i] = __builtin_fma(x[i], y[i], z[i]);
        }
    }
    V r;
    std::memcpy(&r, x, sizeof(V));
    return r;
}

// Lane-by-lane conversions the emulation layer lacks, in their zero-masked
// forms (lanes outside k give 0); truncations use the processor's scalar
// conversion, so NaN and out-of-range lanes give -2^31.
template <class VOut, class TOut, class VIn, class TIn, class F>
VOut ConvertLanes(unsigned k, VIn v, F convert) {
    constexpr unsigned n = sizeof(VIn) / sizeof(TIn);
    static_assert(n == sizeof(VOut) / sizeof(TOut));
    TIn in[n];
    TOut out[n];
    std::memcpy(in, &v, sizeof(VIn));
    for (unsigned i = 0; i < n; ++i)
        out[i] = ((k >> i) & 1) ? convert(in[i]) : TOut();
    VOut r;
    std::memcpy(&r, out, sizeof(VOut));
    return r;
}
inline int32_t TruncateLane(float x) {
    return _mm_cvttss_si32(_mm_set_ss(x));
}
inline int32_t TruncateLane(double x) {
    return _mm_cvttsd_si32(_mm_set_sd(x));
}

} // namespace
} // namespace kernels::avx512_emulated

#undef _mm512_maskz_loadu_ps
#undef _mm512_maskz_loadu_pd
#undef _mm512_mask_storeu_ps
#undef _mm512_mask_storeu_pd
#define _mm512_maskz_loadu_ps(k, p) (MaskedLoad<__m512, float>((__mmask16)(k), (p)))
#define _mm512_maskz_loadu_pd(k, p) (MaskedLoad<__m512d, double>((__mmask8)(k), (p)))
#define _mm512_mask_storeu_ps(p, k, v) (MaskedStore<__m512, float>((p), (__mmask16)(k), (v)))
#define _mm512_mask_storeu_pd(p, k, v) (MaskedStore<__m512d, double>((p), (__mmask8)(k), (v)))
#define _mm512_maskz_loadu_epi32(k, p) (MaskedLoad<__m512i, int32_t>((__mmask16)(k), (p)))
#define _mm512_mask_storeu_epi32(p, k, v) (MaskedStore<__m512i, int32_t>((p), (__mmask16)(k), (v)))

#undef _mm512_fmadd_ps
#undef _mm512_fmadd_pd
#undef _mm256_fmadd_ps
#undef _mm256_fmadd_pd
#define _mm512_fmadd_ps(a, b, c) (FusedMulAdd<__m512, float>((a), (b), (c)))
#define _mm512_fmadd_pd(a, b, c) (FusedMulAdd<__m512d, double>((a), (b), (c)))
#define _mm256_fmadd_ps(a, b, c) (FusedMulAdd<__m256, float>((a), (b), (c)))
#define _mm256_fmadd_pd(a, b, c) (FusedMulAdd<__m256d, double>((a), (b), (c)))

#define _mm512_maskz_cvttps_epi32(k, a)                                                                      \
    (ConvertLanes<__m512i, int32_t, __m512, float>((k), (a), [](float x) { return TruncateLane(x); }))
#define _mm512_maskz_cvttpd_epi32(k, a)                                                                      \
    (ConvertLanes<__m256i, int32_t, __m512d, double>((k), (a), [](double x) { return TruncateLane(x); }))
#define _mm512_maskz_cvtepi32_ps(k, a)                                                                       \
    (ConvertLanes<__m512, float, __m512i, int32_t>((k), (a), [](int32_t x) { return (float)x; }))
#define _mm512_maskz_cvtepi32_pd(k, a)                                                                       \
    (ConvertLanes<__m512d, double, __m256i, int32_t>((k), (a), [](int32_t x) { return (double)x; }))
#define _mm512_maskz_cvtpd_ps(k, a)                                                                          \
    (ConvertLanes<__m256, float, __m512d, double>((k), (a), [](double x) { return (float)x; }))
#define _mm512_maskz_cvtepi32_epi64(k, a)                                                                    \
    (ConvertLanes<__m512i, int64_t, __m256i, int32_t>((k), (a), [](int32_t x) { return (int64_t)x; }))
#ifndef _mm512_mask_mullo_epi16
#define _mm512_mask_mullo_epi16(src, k, a, b)                                                                \
    (_mm512_mask_mov_epi16((src), (k), _mm512_mullo_epi16((a), (b))))
#endif
#define _mm512_maskz_slli_epi32(k, a, n) (_mm512_maskz_mov_epi32((k), _mm512_slli_epi32((a), (n))))
#define _mm512_maskz_srli_epi32(k, a, n) (_mm512_maskz_mov_epi32((k), _mm512_srli_epi32((a), (n))))
#define _mm512_maskz_slli_epi64(k, a, n) (_mm512_maskz_mov_epi64((k), _mm512_slli_epi64((a), (n))))
#define _mm512_maskz_srli_epi64(k, a, n) (_mm512_maskz_mov_epi64((k), _mm512_srli_epi64((a), (n))))

#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif
#ifndef _MM_FROUND_TO_ZERO
#define _MM_FROUND_TO_ZERO SIMDE_MM_FROUND_TO_ZERO
#endif

// Streaming stores differ from aligned ones only in what they do to the caches.
#ifndef _mm512_stream_ps
#define _mm512_stream_ps(p, v) _mm512_store_ps((p), (v))
#define _mm512_stream_pd(p, v) _mm512_store_pd((p), (v))
#endif

#else

#if !defined(__AVX512F__)
#error "dsp/ZKernelAvx512.h belongs to AVX-512 kernel units only"
#endif
#include <immintrin.h>

#define TZ_AVX512_NAMESPACE avx512

#endif

#include <cstdint>

#include "dsp/ZKernel.h"

// A family's Bodies.inc leaves out, under this, the kernels the AVX-512 set
// has no body for.
#define TZ_KERNEL_SET_AVX512 1
// The kernels namespace of this set, for a wide body that names its own
// set's kernels.
#define TZ_KERNEL_SET TZ_AVX512_NAMESPACE

namespace kernels::TZ_AVX512_NAMESPACE {
namespace {

// Round toward zero without raising the inexact flag; one constant, since the
// emulation layer's macros do not parenthesise an immediate written as a sum.
constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// Estimates of 1 / a: the processor's 14-bit one on 16 lanes, and the 12-bit
// one of the AVX2 bodies on the lower 8 (the upper lanes 0), for bodies whose
// blocks of 8 and 4 must give the AVX2 bodies' bits. The emulation layer
// lacks the 14-bit estimate: an exact reciprocal stands in (any value within
// the estimate's bound serves). The lower half moves through memory: the
// cast and extension intrinsics trip false uninitialised warnings, and the
// emulation layer lacks the extension.
#if defined(TZ_KERNEL_AVX512_EMULATION)
[[maybe_unused]] __m512 Reciprocal14(__m512 a) {
    return _mm512_div_ps(_mm512_set1_ps(1.0f), a);
}
#else
[[maybe_unused]] __m512 Reciprocal14(__m512 a) {
    return _mm512_mask_rcp14_ps(a, (__mmask16)0xFFFF, a);
}
#endif
[[maybe_unused]] __m512 Reciprocal12Lower(__m512 a) {
    __m256 lower;
    __builtin_memcpy(&lower, &a, sizeof lower);
    lower = _mm256_rcp_ps(lower);
    __m512 v = _mm512_setzero_ps();
    __builtin_memcpy(&v, &lower, sizeof lower);
    return v;
}

// The indices of the even lanes of two vectors of 32-bit or 64-bit lanes.
inline __m512i EvenLanes32() {
    return _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}
inline __m512i EvenLanes64() {
    return _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
}

struct Vec16F {
    using T = float;
    using V = __m512;
    using Mask = __mmask16;
    static constexpr int32_t kLanes = 16;

    static V Load(const T* p) { return _mm512_loadu_ps(p); }
    static void Store(T* p, V v) { _mm512_storeu_ps(p, v); }
    // p on a 64-byte boundary; the line goes to memory without being read.
    static void Stream(T* p, V v) { _mm512_stream_ps(p, v); }
    static Mask TailMask(int32_t n) { return (Mask)((1u << n) - 1u); }
    static V LoadTail(const T* p, Mask m) { return _mm512_maskz_loadu_ps(m, p); }
    static void StoreTail(T* p, Mask m, V v) { _mm512_mask_storeu_ps(p, m, v); }

    static V Zero() { return _mm512_setzero_ps(); }
    // The masked form: the plain one trips a false uninitialised warning.
    static V Sqrt(V a) { return _mm512_mask_sqrt_ps(a, (Mask)0xFFFF, a); }
    static Mask Less(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static Mask Greater(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    // Lanes of a - b where m is set, else of src.
    static V MaskSub(V src, Mask m, V a, V b) { return _mm512_mask_sub_ps(src, m, a, b); }
    // Square roots where m is set, else of src.
    static V MaskSqrt(V src, Mask m, V a) { return _mm512_mask_sqrt_ps(src, m, a); }
    // Square roots where m is set, else +0.
    static V SqrtWhere(Mask m, V a) { return MaskSqrt(Zero(), m, a); }

    static V Set(T x) { return _mm512_set1_ps(x); }
    static V Add(V a, V b) { return _mm512_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
    // a * b + c with one rounding.
    static V MulAdd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V Abs(V a) { return _mm512_abs_ps(a); }
    static V Negate(V a) { return _mm512_xor_ps(a, _mm512_set1_ps(-0.0f)); }
    // The sign bit of a, on the magnitude of b.
    static V CopySign(V b, V a) { return _mm512_or_ps(b, _mm512_and_ps(a, _mm512_set1_ps(-0.0f))); }
    // The masked form, as for Sqrt.
    static V Trunc(V a) { return _mm512_mask_roundscale_ps(a, (Mask)0xFFFF, a, kTruncate); }
    // The processor's conversion toward zero to int32 and back (masked
    // forms, as for Sqrt): NaN and values out of its range give -2^31.
    static V TruncInt32(V a) {
        return _mm512_maskz_cvtepi32_ps((Mask)0xFFFF, _mm512_maskz_cvttps_epi32((Mask)0xFFFF, a));
    }
    // Lanes above 0, else +0 (NaN too).
    static V PositivePart(V a) { return _mm512_maskz_mov_ps(Greater(a, Zero()), a); }
    static Mask GreaterEqual(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    // Lanes of yes where m is set, else of no.
    static V Select(Mask m, V yes, V no) { return _mm512_mask_blend_ps(m, no, yes); }
    static V MaskAdd(V src, Mask m, V a, V b) { return _mm512_mask_add_ps(src, m, a, b); }
    // Lanes of a where m is clear, else +0.
    static V ZeroWhere(Mask m, V a) { return Select(m, Zero(), a); }
    // The even lanes of a, then those of b.
    static V Evens(V a, V b) { return _mm512_permutex2var_ps(a, EvenLanes32(), b); }

    // What the approximations of dsp/ZApproxWide.inc need besides: masks are
    // mask registers, integer lanes are __m512i. The conversions and shifts
    // take their zero-masked forms, as for Sqrt.
    using Ints = __m512i;
    static V SetBits(int32_t bits) { return _mm512_castsi512_ps(_mm512_set1_epi32(bits)); }
    static V And(V a, V b) { return _mm512_and_ps(a, b); }
    static V AndNot(V mask, V b) { return _mm512_andnot_ps(mask, b); }
    static V Or(V a, V b) { return _mm512_or_ps(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_ps(a, b); }
    // a * b - c with one rounding (negating c is exact).
    static V MulSub(V a, V b, V c) { return _mm512_fmadd_ps(a, b, _mm512_xor_ps(c, SetBits(INT32_MIN))); }
    static V RoundNearest(V a) { return _mm512_maskz_roundscale_ps((Mask)0xFFFF, a, kNearest); }
    static Mask Equal(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    static Mask NotGreaterEqual(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_NGE_UQ); }
    static Mask NotLess(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_NLT_UQ); }
    static Mask Unordered(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_UNORD_Q); }
    // The lanes below zero.
    static Mask SignMask(V a) { return Less(a, Zero()); }
    static bool Any(Mask m) { return m != 0; }
    static bool AnyBoth(Mask a, Mask b) { return (a & b) != 0; }
    static Mask Both(Mask a, Mask b) { return a & b; }
    static Mask Either(Mask a, Mask b) { return a | b; }
    static V KeepWhere(Mask m, V a) { return _mm512_maskz_mov_ps(m, a); }
    // 2^n for integral n, by scalef (exact).
    static V Pow2(V n) { return _mm512_maskz_scalef_ps((Mask)0xFFFF, Set(1.0f), n); }
    static Ints SetInts(int32_t x) { return _mm512_set1_epi32(x); }
    static Ints ReinterpretInts(V a) { return _mm512_castps_si512(a); }
    static V Reinterpret(Ints a) { return _mm512_castsi512_ps(a); }
    static Ints TruncateInts(V a) { return _mm512_maskz_cvttps_epi32((Mask)0xFFFF, a); }
    static V FromInts(Ints a) { return _mm512_maskz_cvtepi32_ps((Mask)0xFFFF, a); }
    static Ints AddInts(Ints a, Ints b) { return _mm512_add_epi32(a, b); }
    static Ints SubInts(Ints a, Ints b) { return _mm512_sub_epi32(a, b); }
    static Ints AndInts(Ints a, Ints b) { return _mm512_and_si512(a, b); }
    template <int N> static Ints ShiftLeft(Ints a) { return _mm512_maskz_slli_epi32((Mask)0xFFFF, a, N); }
    template <int N> static Ints ShiftRight(Ints a) { return _mm512_maskz_srli_epi32((Mask)0xFFFF, a, N); }
    static Mask IsNegative(Ints a) { return _mm512_cmpgt_epi32_mask(_mm512_setzero_si512(), a); }
    // Lanes where a holds the single bit `bit`.
    static Mask HasBit(Ints a, Ints bit) { return _mm512_test_epi32_mask(a, bit); }
    template <int K> static Mask BitForSelect(Ints a) { return HasBit(a, SetInts(1 << K)); }
    // The masked form, as for Sqrt; the second operand where either is NaN.
    static V Max(V a, V b) { return _mm512_maskz_max_ps((Mask)0xFFFF, a, b); }
};

struct Vec8D {
    using T = double;
    using V = __m512d;
    using Mask = __mmask8;
    static constexpr int32_t kLanes = 8;

    static V Load(const T* p) { return _mm512_loadu_pd(p); }
    static void Store(T* p, V v) { _mm512_storeu_pd(p, v); }
    static void Stream(T* p, V v) { _mm512_stream_pd(p, v); }
    static Mask TailMask(int32_t n) { return (Mask)((1u << n) - 1u); }
    static V LoadTail(const T* p, Mask m) { return _mm512_maskz_loadu_pd(m, p); }
    static void StoreTail(T* p, Mask m, V v) { _mm512_mask_storeu_pd(p, m, v); }

    static V Zero() { return _mm512_setzero_pd(); }
    static V Sqrt(V a) { return _mm512_mask_sqrt_pd(a, (Mask)0xFF, a); }
    static Mask Less(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask Greater(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    // False where either is NaN.
    static Mask NotEqual(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
    static V MaskSub(V src, Mask m, V a, V b) { return _mm512_mask_sub_pd(src, m, a, b); }
    static V MaskSqrt(V src, Mask m, V a) { return _mm512_mask_sqrt_pd(src, m, a); }
    static V SqrtWhere(Mask m, V a) { return MaskSqrt(Zero(), m, a); }

    static V Set(T x) { return _mm512_set1_pd(x); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V MulAdd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V Abs(V a) { return _mm512_abs_pd(a); }
    static V Negate(V a) { return _mm512_xor_pd(a, _mm512_set1_pd(-0.0)); }
    static V CopySign(V b, V a) { return _mm512_or_pd(b, _mm512_and_pd(a, _mm512_set1_pd(-0.0))); }
    static V Trunc(V a) { return _mm512_mask_roundscale_pd(a, (Mask)0xFF, a, kTruncate); }
    static V TruncInt32(V a) {
        return _mm512_maskz_cvtepi32_pd((Mask)0xFF, _mm512_maskz_cvttpd_epi32((Mask)0xFF, a));
    }
    static V PositivePart(V a) { return _mm512_maskz_mov_pd(Greater(a, Zero()), a); }
    static Mask GreaterEqual(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static V Select(Mask m, V yes, V no) { return _mm512_mask_blend_pd(m, no, yes); }
    static V MaskAdd(V src, Mask m, V a, V b) { return _mm512_mask_add_pd(src, m, a, b); }
    static V ZeroWhere(Mask m, V a) { return Select(m, Zero(), a); }
    static V Evens(V a, V b) { return _mm512_permutex2var_pd(a, EvenLanes64(), b); }

    // As Vec16F's, with 64-bit integer lanes; Int32s holds a 32-bit integer
    // for each lane.
    using Ints = __m512i;
    using Int32s = __m256i;
    static V SetBits(int64_t bits) { return _mm512_castsi512_pd(_mm512_set1_epi64(bits)); }
    static V And(V a, V b) { return _mm512_and_pd(a, b); }
    static V AndNot(V mask, V b) { return _mm512_andnot_pd(mask, b); }
    static V Or(V a, V b) { return _mm512_or_pd(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_pd(a, b); }
    static V Div(V a, V b) { return _mm512_div_pd(a, b); }
    static V MulSub(V a, V b, V c) { return _mm512_fmadd_pd(a, b, _mm512_xor_pd(c, SetBits(INT64_MIN))); }
    static V RoundNearest(V a) { return _mm512_maskz_roundscale_pd((Mask)0xFF, a, kNearest); }
    static Mask Equal(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Mask NotGreaterEqual(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NGE_UQ); }
    static Mask NotLess(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
    static Mask Unordered(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_UNORD_Q); }
    static Mask SignMask(V a) { return Less(a, Zero()); }
    static bool Any(Mask m) { return m != 0; }
    static Mask Both(Mask a, Mask b) { return a & b; }
    static Mask Either(Mask a, Mask b) { return a | b; }
    static V KeepWhere(Mask m, V a) { return _mm512_maskz_mov_pd(m, a); }
    // n + 1023 lands in the low bits of 2^52 + n + 1023.
    static V Pow2(V n) {
        const __m512i biased = _mm512_castpd_si512(_mm512_add_pd(n, Set(0x1p52 + 1023.0)));
        return _mm512_castsi512_pd(_mm512_maskz_slli_epi64((Mask)0xFF, biased, 52));
    }
    static Ints SetInts(int64_t x) { return _mm512_set1_epi64(x); }
    static Int32s SetInt32s(int32_t x) { return _mm256_set1_epi32(x); }
    static Ints ReinterpretInts(V a) { return _mm512_castpd_si512(a); }
    static V Reinterpret(Ints a) { return _mm512_castsi512_pd(a); }
    static Int32s TruncateInts(V a) { return _mm512_maskz_cvttpd_epi32((Mask)0xFF, a); }
    static V FromInts(Int32s a) { return _mm512_maskz_cvtepi32_pd((Mask)0xFF, a); }
    static V LaneNumbers() { return _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7); }
    static void StoreFloats(float* p, V v) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps((Mask)0xFF, v)); }
    static Ints Widen(Int32s a) { return _mm512_maskz_cvtepi32_epi64((Mask)0xFF, a); }
    static Int32s AddInts(Int32s a, Int32s b) { return _mm256_add_epi32(a, b); }
    static Int32s AndInts(Int32s a, Int32s b) { return _mm256_and_si256(a, b); }
    static Ints AndInts(Ints a, Ints b) { return _mm512_and_si512(a, b); }
    static Ints OrInts(Ints a, Ints b) { return _mm512_or_si512(a, b); }
    template <int N> static Ints ShiftLeft(Ints a) { return _mm512_maskz_slli_epi64((Mask)0xFF, a, N); }
    template <int N> static Ints ShiftRight(Ints a) { return _mm512_maskz_srli_epi64((Mask)0xFF, a, N); }
    static Mask IsNegative(Ints a) { return _mm512_cmpgt_epi64_mask(_mm512_setzero_si512(), a); }
    static Mask HasBit(Ints a, Ints bit) { return _mm512_test_epi64_mask(a, bit); }
};

// Integer words of 32 or 64 bits, moved and added (sums wrap).
template <class I> struct VecWords {
    using T = I;
    using V = __m512i;
    static constexpr int32_t kLanes = 64 / (int32_t)sizeof(I);

    static V Load(const T* p) { return _mm512_loadu_si512((const void*)p); }
    static void Store(T* p, V v) { _mm512_storeu_si512((void*)p, v); }
    static V Add(V a, V b) {
        if constexpr (sizeof(I) == 4) {
            return _mm512_add_epi32(a, b);
        } else {
            return _mm512_add_epi64(a, b);
        }
    }
    static V Evens(V a, V b) {
        if constexpr (sizeof(I) == 4) {
            return _mm512_permutex2var_epi32(a, EvenLanes32(), b);
        } else {
            return _mm512_permutex2var_epi64(a, EvenLanes64(), b);
        }
    }
};

template <class T> struct VecOf;
template <> struct VecOf<float> { using Type = Vec16F; };
template <> struct VecOf<double> { using Type = Vec8D; };
template <> struct VecOf<int32_t> { using Type = VecWords<int32_t>; };
template <> struct VecOf<int64_t> { using Type = VecWords<int64_t>; };
// The vector type of a raw vector, for bodies overloaded by raw type (the
// raw types' attributes do not survive as template arguments).
[[maybe_unused]] Vec16F VecOfRaw(__m512) {
    return {};
}
[[maybe_unused]] Vec8D VecOfRaw(__m512d) {
    return {};
}
template <class V> using VecFor = decltype(VecOfRaw(V()));

// Map does this many vectors a step; its head aligns dst to 64 bytes (a
// vector is a whole cache line, so unaligned ones would all straddle two).
constexpr int32_t kMapVectors = 2;
#include "dsp/ZKernelMap.inc"

} // namespace
} // namespace kernels::TZ_AVX512_NAMESPACE
