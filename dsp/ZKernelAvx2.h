#pragma once
// Helpers for AVX2 kernel bodies. Include only from *_avx2.cpp units: every
// helper has internal linkage, so none of this code can be shared with a
// generic unit (see dsp/ZKernel.h).

#if !defined(__AVX2__) || !defined(__FMA__)
#error "dsp/ZKernelAvx2.h belongs to AVX2 kernel units only"
#endif

#include <immintrin.h>

#include <cstdint>

#include "dsp/ZKernel.h"

// The kernels namespace of this set, for a wide body that names its own
// set's kernels.
#define TZ_KERNEL_SET avx2

namespace kernels::avx2 {
namespace {

// One vector type per element type, with the operations the bodies need.
struct VecF {
    using T = float;
    using V = __m256;
    using Mask = __m256i;
    static constexpr int32_t kLanes = 8;

    static V Load(const T* p) { return _mm256_loadu_ps(p); }
    static void Store(T* p, V v) { _mm256_storeu_ps(p, v); }
    // p on a 32-byte boundary; the line goes to memory without being read.
    static void Stream(T* p, V v) { _mm256_stream_ps(p, v); }
    // Lanes 0 .. n - 1 (n below kLanes); masked lanes neither read nor fault.
    static Mask TailMask(int32_t n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static V LoadTail(const T* p, Mask m) { return _mm256_maskload_ps(p, m); }
    static void StoreTail(T* p, Mask m, V v) { _mm256_maskstore_ps(p, m, v); }

    static V Set(T x) { return _mm256_set1_ps(x); }
    static V Zero() { return _mm256_setzero_ps(); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    // a * b + c with one rounding.
    static V MulAdd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    static V Sqrt(V a) { return _mm256_sqrt_ps(a); }
    // min/max return the second operand when either is NaN.
    static V Min(V a, V b) { return _mm256_min_ps(a, b); }
    static V Max(V a, V b) { return _mm256_max_ps(a, b); }
    static V And(V a, V b) { return _mm256_and_ps(a, b); }
    static V Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static V Greater(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    // Lanes of `yes` where mask is set, else of `no`.
    static V Select(V mask, V yes, V no) { return _mm256_blendv_ps(no, yes, mask); }
    static V Xor(V a, V b) { return _mm256_xor_ps(a, b); }
    // Lanes of b where mask is clear, else 0.
    static V AndNot(V mask, V b) { return _mm256_andnot_ps(mask, b); }
    // The sign bit flipped, or cleared.
    static V Negate(V a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static V Abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static V GreaterEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    // One bit per lane: the lane's sign bit (all ones for a compare's true).
    static int32_t Bits(V mask) { return _mm256_movemask_ps(mask); }
    static V Trunc(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    static V Floor(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static V Ceil(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC); }
    // The processor's conversion toward zero to int32 and back: NaN and
    // values out of its range give -2^31.
    static V TruncInt32(V a) { return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(a)); }
    // Lanes above 0, else +0 (NaN too).
    static V PositivePart(V a) { return Max(a, Zero()); }
    // The masked forms the AVX-512 vectors have, by blends: lanes of a - b
    // where mask is set, else of src; square roots where mask is set, else +0.
    static V MaskSub(V src, V mask, V a, V b) { return Select(mask, Sub(a, b), src); }
    static V MaskAdd(V src, V mask, V a, V b) { return Select(mask, Add(a, b), src); }
    static V SqrtWhere(V mask, V a) { return Sqrt(And(a, mask)); }
    // The sign bit of a on b, whose own sign bit is clear.
    static V CopySign(V b, V a) { return Xor(b, And(a, Set(-0.0f))); }
    // The even lanes of a, then those of b.
    static V Evens(V a, V b) {
        return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xD8));
    }
    // Lanes of a where mask is clear, else +0.
    static V ZeroWhere(V mask, V a) { return AndNot(mask, a); }

    // What the approximations of dsp/ZApproxWide.inc need besides: masks are
    // vectors of all-ones lanes, integer lanes are __m256i.
    using Ints = __m256i;
    static V SetBits(int32_t bits) { return _mm256_castsi256_ps(_mm256_set1_epi32(bits)); }
    static V Or(V a, V b) { return _mm256_or_ps(a, b); }
    // a * b - c with one rounding.
    static V MulSub(V a, V b, V c) { return _mm256_fmsub_ps(a, b, c); }
    static V RoundNearest(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    static V Equal(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    // True also where either is NaN.
    static V NotGreaterEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NGE_UQ); }
    static V NotLess(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NLT_UQ); }
    static V Unordered(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_UNORD_Q); }
    // A mask for Select of the lanes below zero: a itself, whose sign bit
    // the blend reads (so -0 and NaN with the sign bit set count too).
    static V SignMask(V a) { return a; }
    static bool Any(V mask) { return !_mm256_testz_ps(mask, mask); }
    static bool AnyBoth(V a, V b) { return !_mm256_testz_ps(a, b); }
    static V Both(V a, V b) { return _mm256_and_ps(a, b); }
    static V Either(V a, V b) { return _mm256_or_ps(a, b); }
    // Lanes of a where mask is set, else +0.
    static V KeepWhere(V mask, V a) { return _mm256_and_ps(mask, a); }
    // 2^n for integral n within the normal exponents, through the exponent field.
    static V Pow2(V n) {
        const __m256i biased = _mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127));
        return _mm256_castsi256_ps(_mm256_slli_epi32(biased, 23));
    }
    static Ints SetInts(int32_t x) { return _mm256_set1_epi32(x); }
    static Ints ReinterpretInts(V a) { return _mm256_castps_si256(a); }
    static V Reinterpret(Ints a) { return _mm256_castsi256_ps(a); }
    // The processor's conversion toward zero: NaN and values out of range give -2^31.
    static Ints TruncateInts(V a) { return _mm256_cvttps_epi32(a); }
    static V FromInts(Ints a) { return _mm256_cvtepi32_ps(a); }
    static Ints AddInts(Ints a, Ints b) { return _mm256_add_epi32(a, b); }
    static Ints SubInts(Ints a, Ints b) { return _mm256_sub_epi32(a, b); }
    static Ints AndInts(Ints a, Ints b) { return _mm256_and_si256(a, b); }
    template <int N> static Ints ShiftLeft(Ints a) { return _mm256_slli_epi32(a, N); }
    template <int N> static Ints ShiftRight(Ints a) { return _mm256_srli_epi32(a, N); }
    static V IsNegative(Ints a) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), a)); }
    // Lanes where a holds the single bit `bit`.
    static V HasBit(Ints a, Ints bit) {
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(a, bit), bit));
    }
    // Bit K of each lane, as a mask for Select only (its sign bit).
    template <int K> static V BitForSelect(Ints a) {
        return _mm256_castsi256_ps(_mm256_slli_epi32(a, 31 - K));
    }
};

struct VecD {
    using T = double;
    using V = __m256d;
    using Mask = __m256i;
    static constexpr int32_t kLanes = 4;

    static V Load(const T* p) { return _mm256_loadu_pd(p); }
    static void Store(T* p, V v) { _mm256_storeu_pd(p, v); }
    static void Stream(T* p, V v) { _mm256_stream_pd(p, v); }
    static Mask TailMask(int32_t n) {
        return _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_setr_epi64x(0, 1, 2, 3));
    }
    static V LoadTail(const T* p, Mask m) { return _mm256_maskload_pd(p, m); }
    static void StoreTail(T* p, Mask m, V v) { _mm256_maskstore_pd(p, m, v); }

    static V Set(T x) { return _mm256_set1_pd(x); }
    static V Zero() { return _mm256_setzero_pd(); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V MulAdd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V Min(V a, V b) { return _mm256_min_pd(a, b); }
    static V Max(V a, V b) { return _mm256_max_pd(a, b); }
    static V And(V a, V b) { return _mm256_and_pd(a, b); }
    static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V Greater(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    // False where either is NaN.
    static V NotEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
    static V Select(V mask, V yes, V no) { return _mm256_blendv_pd(no, yes, mask); }
    static V Xor(V a, V b) { return _mm256_xor_pd(a, b); }
    static V AndNot(V mask, V b) { return _mm256_andnot_pd(mask, b); }
    static V Negate(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static V Abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static V GreaterEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static int32_t Bits(V mask) { return _mm256_movemask_pd(mask); }
    static V Trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    static V Floor(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static V Ceil(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC); }
    static V TruncInt32(V a) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(a)); }
    static V PositivePart(V a) { return Max(a, Zero()); }
    static V MaskSub(V src, V mask, V a, V b) { return Select(mask, Sub(a, b), src); }
    static V MaskAdd(V src, V mask, V a, V b) { return Select(mask, Add(a, b), src); }
    static V SqrtWhere(V mask, V a) { return Sqrt(And(a, mask)); }
    static V CopySign(V b, V a) { return Xor(b, And(a, Set(-0.0))); }
    static V Evens(V a, V b) { return _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8); }
    static V ZeroWhere(V mask, V a) { return AndNot(mask, a); }

    // As VecF's, with 64-bit integer lanes; Int32s holds a 32-bit integer
    // for each lane.
    using Ints = __m256i;
    using Int32s = __m128i;
    static V SetBits(int64_t bits) { return _mm256_castsi256_pd(_mm256_set1_epi64x(bits)); }
    static V Or(V a, V b) { return _mm256_or_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V MulSub(V a, V b, V c) { return _mm256_fmsub_pd(a, b, c); }
    static V RoundNearest(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    static V Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static V NotGreaterEqual(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NGE_UQ); }
    static V NotLess(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
    static V Unordered(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_UNORD_Q); }
    static V SignMask(V a) { return a; }
    static bool Any(V mask) { return !_mm256_testz_pd(mask, mask); }
    static V Both(V a, V b) { return _mm256_and_pd(a, b); }
    static V Either(V a, V b) { return _mm256_or_pd(a, b); }
    static V KeepWhere(V mask, V a) { return _mm256_and_pd(mask, a); }
    // n + 1023 lands in the low bits of 2^52 + n + 1023.
    static V Pow2(V n) {
        const __m256i biased = _mm256_castpd_si256(_mm256_add_pd(n, Set(0x1p52 + 1023.0)));
        return _mm256_castsi256_pd(_mm256_slli_epi64(biased, 52));
    }
    static Ints SetInts(int64_t x) { return _mm256_set1_epi64x(x); }
    static Int32s SetInt32s(int32_t x) { return _mm_set1_epi32(x); }
    static Ints ReinterpretInts(V a) { return _mm256_castpd_si256(a); }
    static V Reinterpret(Ints a) { return _mm256_castsi256_pd(a); }
    static Int32s TruncateInts(V a) { return _mm256_cvttpd_epi32(a); }
    static V FromInts(Int32s a) { return _mm256_cvtepi32_pd(a); }
    // 0, 1, ..., kLanes - 1.
    static V LaneNumbers() { return _mm256_setr_pd(0, 1, 2, 3); }
    // The lanes rounded to float, kLanes floats at p.
    static void StoreFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static Ints Widen(Int32s a) { return _mm256_cvtepi32_epi64(a); }
    static Int32s AddInts(Int32s a, Int32s b) { return _mm_add_epi32(a, b); }
    static Int32s AndInts(Int32s a, Int32s b) { return _mm_and_si128(a, b); }
    static Ints AndInts(Ints a, Ints b) { return _mm256_and_si256(a, b); }
    static Ints OrInts(Ints a, Ints b) { return _mm256_or_si256(a, b); }
    template <int N> static Ints ShiftLeft(Ints a) { return _mm256_slli_epi64(a, N); }
    template <int N> static Ints ShiftRight(Ints a) { return _mm256_srli_epi64(a, N); }
    static V IsNegative(Ints a) { return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_setzero_si256(), a)); }
    static V HasBit(Ints a, Ints bit) {
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(a, bit), bit));
    }
};

// Integer words of 32 or 64 bits, moved and added (sums wrap).
template <class I> struct VecWords {
    using T = I;
    using V = __m256i;
    static constexpr int32_t kLanes = 32 / (int32_t)sizeof(I);

    static V Load(const T* p) { return _mm256_loadu_si256((const __m256i*)p); }
    static void Store(T* p, V v) { _mm256_storeu_si256((__m256i*)p, v); }
    static V Add(V a, V b) {
        if constexpr (sizeof(I) == 4) {
            return _mm256_add_epi32(a, b);
        } else {
            return _mm256_add_epi64(a, b);
        }
    }
    static V Evens(V a, V b) {
        if constexpr (sizeof(I) == 4) {
            const __m256 even = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
            return _mm256_permute4x64_epi64(_mm256_castps_si256(even), 0xD8);
        } else {
            return _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
        }
    }
};

template <class T> struct VecOf;
template <> struct VecOf<float> { using Type = VecF; };
template <> struct VecOf<double> { using Type = VecD; };
template <> struct VecOf<int32_t> { using Type = VecWords<int32_t>; };
template <> struct VecOf<int64_t> { using Type = VecWords<int64_t>; };
// The vector type of a raw vector, for bodies overloaded by raw type (the
// raw types' attributes do not survive as template arguments).
[[maybe_unused]] VecF VecOfRaw(__m256) {
    return {};
}
[[maybe_unused]] VecD VecOfRaw(__m256d) {
    return {};
}
template <class V> using VecFor = decltype(VecOfRaw(V()));

// Map does this many vectors a step; its head aligns dst to 32 bytes.
constexpr int32_t kMapVectors = 4;
#include "dsp/ZKernelMap.inc"

} // namespace
} // namespace kernels::avx2
