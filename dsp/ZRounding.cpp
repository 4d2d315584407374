/*
 * Portable bodies for rounding and remainders, then their registration. The one-input operations
 * hand a lambda to a shared element loop; the remainder by an array has a loop of its own because
 * it reads a second input.
 */
#include "dsp/ZRounding.h"

#include <cmath>

namespace kernels::generic {
namespace {

template <class T, class Op> void RoundingMap(T* dst, const T* src, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i]);
}

// std::round sends halves away from zero, as the wide bodies do.
template <class T> void Round(T* dst, const T* src, int32_t count) {
    RoundingMap(dst, src, count, [](T x) { return std::round(x); });
}
template <class T> void Trunc(T* dst, const T* src, int32_t count) {
    RoundingMap(dst, src, count, [](T x) { return std::trunc(x); });
}
template <class T> void Floor(T* dst, const T* src, int32_t count) {
    RoundingMap(dst, src, count, [](T x) { return std::floor(x); });
}
template <class T> void Ceil(T* dst, const T* src, int32_t count) {
    RoundingMap(dst, src, count, [](T x) { return std::ceil(x); });
}
// For -0.25 the floor is -1 and the result 0.75. An infinite element gives NaN, as infinity minus
// infinity has no value.
template <class T> void Fraction(T* dst, const T* src, int32_t count) {
    RoundingMap(dst, src, count, [](T x) { return x - std::floor(x); });
}
// fmod keeps the sign of the dividend: -5.5 with divisor 2 gives -1.5, not 0.5. A zero divisor
// gives NaN.
template <class T> void ModScalar(T* dst, const T* src, int32_t count, T divisor) {
    RoundingMap(dst, src, count, [divisor](T x) { return std::fmod(x, divisor); });
}
template <class T> void ModArray(T* dst, const T* src, const T* divisors, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::fmod(src[i], divisors[i]);
}

} // namespace

#include "dsp/ZRoundingBodies.inc"

} // namespace kernels::generic

// Round alone names a third body, matching the avx512 declarations in the header.
TZ_KERNEL_GENERIC_AVX2_AVX512(RoundF);
TZ_KERNEL_GENERIC_AVX2_AVX512(RoundD);
TZ_KERNEL_GENERIC_AVX2(TruncF);
TZ_KERNEL_GENERIC_AVX2(TruncD);
TZ_KERNEL_GENERIC_AVX2(FloorF);
TZ_KERNEL_GENERIC_AVX2(FloorD);
TZ_KERNEL_GENERIC_AVX2(CeilF);
TZ_KERNEL_GENERIC_AVX2(CeilD);
TZ_KERNEL_GENERIC_AVX2(ModScalarF);
TZ_KERNEL_GENERIC_AVX2(ModScalarD);
TZ_KERNEL_GENERIC_AVX2(ModArrayF);
TZ_KERNEL_GENERIC_AVX2(ModArrayD);
TZ_KERNEL_GENERIC_AVX2(FractionF);
TZ_KERNEL_GENERIC_AVX2(FractionD);
