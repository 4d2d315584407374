/*
 * Maps integer arrays element by element: negation, sign flags, replacement of small values and
 * clamps. Most functions hand a small lambda to EachInt, which supplies the element and its index;
 * those that write flags or must leave some elements unwritten have loops of their own.
 * TZ_INT_SIGN_DEFINE produces the functions for both element types. ZeroNegatives stays outside
 * that macro because it also has AVX2 bodies.
 */
#include "dsp/ZIntSigns.h"

#include "dsp/ZWrapping.h"

namespace kernels::generic {
namespace {

// Each element is read before its slot is written, so the in-place forms can pass the same pointer
// twice. A dst that starts one element after src would not work: storing dst[0] would replace
// src[1] before it is read. The index is passed for operations with a parameter per element, such
// as flags[i] or limits[i].
template <class T, class Op> void EachInt(T* dst, const T* src, int32_t count, Op op) {
    // The signed comparison makes a zero or negative count a no-op.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i], i);
}

// The first half of a clamp; AtLeast is applied to its result.
template <class T> T AtMost(T x, T high) {
    return high < x ? high : x;
}
// Applied last in the clamps, so it decides when the bounds cross: low 5 and high 2 give 5 for
// every x. In the same way ClampSymmetric with limit -4 has the lower bound 4 and gives 4 for
// every x.
template <class T> T AtLeast(T x, T low) {
    return x < low ? low : x;
}

template <class T> void ZeroNegatives(T* dst, const T* src, int32_t count) {
    // The cast is needed because a plain 0 is an int, and T could not be deduced from an int64_t
    // and an int together.
    EachInt(dst, src, count, [](T x, int32_t) { return AtLeast(x, (T)0); });
}

} // namespace

#include "dsp/ZIntSignsBodies.inc"

// SplitSignMagnitude flags zero, SignFlags does not: {-3, 0, 5} splits into flags 1, 1, 0 and
// magnitudes 3, 0, 5, and ApplySignFlags restores the input because negating 0 changes nothing.
// The replacing forms compare strictly: threshold 3 replaces -2 to 2 and keeps -3 and 3. They also
// replace the most negative value for any threshold of 0 or more, since its wrapped magnitude is
// negative.
#define TZ_INT_SIGN_DEFINE(S, T)                                                                             \
    void NegateInPlace##S(T* values, int32_t count) {                                                        \
        EachInt(values, values, count, [](T x, int32_t) { return WrapNeg(x); });                             \
    }                                                                                                        \
    void Negate##S(T* dst, const T* src, int32_t count) {                                                    \
        EachInt(dst, src, count, [](T x, int32_t) { return WrapNeg(x); });                                   \
    }                                                                                                        \
    void OneMinusInPlace##S(T* values, int32_t count) {                                                      \
        EachInt(values, values, count, [](T x, int32_t) { return WrapSub((T)1, x); });                       \
    }                                                                                                        \
    void OneMinus##S(T* dst, const T* src, int32_t count) {                                                  \
        EachInt(dst, src, count, [](T x, int32_t) { return WrapSub((T)1, x); });                             \
    }                                                                                                        \
    void SignFlags##S(uint8_t* flags, const T* src, int32_t count) {                                         \
        for (int32_t i = 0; i < count; ++i)                                                                  \
            flags[i] = src[i] < 0 ? 1 : 0;                                                                   \
    }                                                                                                        \
    void SplitSignMagnitude##S(uint8_t* flags, T* magnitude, const T* src, int32_t count) {                  \
        for (int32_t i = 0; i < count; ++i) {                                                                \
            const T x = src[i];                                                                              \
            flags[i] = x <= 0 ? 1 : 0;                                                                       \
            magnitude[i] = WrapAbs(x);                                                                       \
        }                                                                                                    \
    }                                                                                                        \
    void ApplySignFlags##S(T* dst, const T* src, const uint8_t* flags, int32_t count) {                      \
        EachInt(dst, src, count, [=](T x, int32_t i) { return flags[i] != 0 ? WrapNeg(x) : x; });            \
    }                                                                                                        \
    void ReplaceSmall##S(T* dst, const T* src, int32_t count, T threshold, T replacement) {                  \
        EachInt(dst, src, count, [=](T x, int32_t) { return WrapAbs(x) < threshold ? replacement : x; });    \
    }                                                                                                        \
    void ReplaceSmallInPlace##S(T* values, int32_t count, T threshold, T replacement) {                      \
        for (int32_t i = 0; i < count; ++i) {                                                                \
            if (WrapAbs(values[i]) < threshold) values[i] = replacement;                                     \
        }                                                                                                    \
    }                                                                                                        \
    void SubtractFromScalar##S(T* dst, const T* src, int32_t count, T a) {                                   \
        EachInt(dst, src, count, [=](T x, int32_t) { return WrapSub(a, x); });                               \
    }                                                                                                        \
    void ZeroBelow##S(T* dst, const T* src, int32_t count, T threshold) {                                    \
        EachInt(dst, src, count, [=](T x, int32_t) { return x < threshold ? (T)0 : x; });                    \
    }                                                                                                        \
    void ClampArray##S(T* dst, const T* src, int32_t count, T low, T high) {                                 \
        EachInt(dst, src, count, [=](T x, int32_t) { return AtLeast(AtMost(x, high), low); });               \
    }                                                                                                        \
    void ClampSymmetric##S(T* dst, const T* src, int32_t count, T limit) {                                   \
        EachInt(dst, src, count, [=](T x, int32_t) { return AtLeast(AtMost(x, limit), WrapNeg(limit)); });   \
    }                                                                                                        \
    void ClampSymmetricArray##S(T* dst, const T* src, int32_t count, const T* limits) {                      \
        EachInt(dst, src, count,                                                                             \
                [=](T x, int32_t i) { return AtLeast(AtMost(x, limits[i]), WrapNeg(limits[i])); });          \
    }

// Wrapping happens at the width of T, so the two expansions can differ for the same number:
// OneMinus of -2147483648 gives -2147483647 in I32 and 2147483649 in I64.
TZ_INT_SIGN_DEFINE(I32, int32_t)
TZ_INT_SIGN_DEFINE(I64, int64_t)
#undef TZ_INT_SIGN_DEFINE

// Subtracting 2^31 modulo 2^32 flips only the top bit.
void ToggleSignBitI32(int32_t* values, int32_t count) {
    // Zero becomes -2147483648 and -1 becomes 2147483647; a second call restores the input. The
    // flip also maps signed order onto the unsigned order of the bits.
    for (int32_t i = 0; i < count; ++i)
        values[i] = (int32_t)((uint32_t)values[i] ^ 0x80000000u);
}

} // namespace kernels::generic

// The list holds only kernels with a single body for both types. ZeroNegatives, with its second
// body, and ToggleSignBitI32, which has no 64-bit form, are therefore registered by name after it.
#define TZ_DEFINE_KERNEL(Type, Name) TZ_KERNEL_GENERIC(Name);
TZ_INT_SIGN_KERNELS(TZ_DEFINE_KERNEL, I32, int32_t)
TZ_INT_SIGN_KERNELS(TZ_DEFINE_KERNEL, I64, int64_t)
#undef TZ_DEFINE_KERNEL
TZ_KERNEL_GENERIC_AVX2(ZeroNegativesI32);
TZ_KERNEL_GENERIC_AVX2(ZeroNegativesI64);
TZ_KERNEL_GENERIC(ToggleSignBitI32);
