/*
 * Portable bodies for negation, one-minus and sign handling, then their registration. Signs can be
 * split off into byte flags and later put back onto magnitudes.
 */
#include "dsp/ZSigns.h"

namespace kernels::generic {
namespace {

template <class T> void NegateArray(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = -src[i];
}

template <class T> void OneMinusArray(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = T(1) - src[i];
}

// Both zeros and NaN compare false here and give 0, unlike SplitSignMagnitude, which flags zeros.
template <class T> void SignFlags(uint8_t* flags, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        flags[i] = src[i] < 0 ? 1 : 0;
}

template <class T> void SplitSignMagnitude(uint8_t* flags, T* magnitudes, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T v = src[i];
        const T negated = -v;
        // For -3, negated is 3, so the flag is 1 and the magnitude 3. Either zero gives flag 1
        // because the values compare equal, and keeps its own sign as magnitude; NaN gives flag 0
        // and stays NaN.
        flags[i] = negated >= v ? 1 : 0;
        magnitudes[i] = negated > v ? negated : v;
    }
}

// Any nonzero flag byte negates, not just 1.
template <class T> void ApplySignFlags(T* dst, const T* src, const uint8_t* flags, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = flags[i] != 0 ? -src[i] : src[i];
}

} // namespace

#include "dsp/ZSignsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(NegateInPlaceF);
TZ_KERNEL_GENERIC_AVX2(NegateInPlaceD);
TZ_KERNEL_GENERIC_AVX2(NegateF);
TZ_KERNEL_GENERIC_AVX2(NegateD);
TZ_KERNEL_GENERIC_AVX2(OneMinusInPlaceF);
TZ_KERNEL_GENERIC_AVX2(OneMinusInPlaceD);
TZ_KERNEL_GENERIC_AVX2(OneMinusF);
TZ_KERNEL_GENERIC_AVX2(OneMinusD);
TZ_KERNEL_GENERIC_AVX2(SignFlagsF);
TZ_KERNEL_GENERIC_AVX2(SignFlagsD);
TZ_KERNEL_GENERIC_AVX2(SplitSignMagnitudeF);
TZ_KERNEL_GENERIC_AVX2(SplitSignMagnitudeD);
TZ_KERNEL_GENERIC_AVX2_AVX512(ApplySignFlagsF);
TZ_KERNEL_GENERIC_AVX2_AVX512(ApplySignFlagsD);
