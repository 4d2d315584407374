/*
 * Portable bodies for the product kernels, then their registration. The two-output templates pass
 * a product lambda to one shared loop, which computes each value once and gives it to a store or
 * add helper; the single-output templates loop for themselves. A compile-time Add flag chooses
 * between overwriting and accumulating.
 */
#include "dsp/ZProducts.h"

namespace kernels::generic {
namespace {

// x = product(i) once; `put` gives it to both outputs.
template <class T, class Product, class Put>
void ToTwoOutputs(T* first, T* second, int32_t count, Product product, Put put) {
    // The product is complete before put stores anything, so an output may also be the input at
    // the same index.
    for (int32_t i = 0; i < count; ++i)
        put(first + i, second + i, product(i));
}

template <class T> void WriteBoth(T* first, T* second, T x) {
    *second = x;
    *first = x;
}

// If both pointers name one element, x goes in twice, since the second line reads the first one's
// result.
template <class T> void AddToBoth(T* first, T* second, T x) {
    *first = *first + x;
    *second = *second + x;
}

template <bool Add, class T> void ScaleToTwoBody(T* first, T* second, const T* src, int32_t count, T gain) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return src[i] * gain; }, Add ? AddToBoth<T> : WriteBoth<T>);
}

template <bool Add, class T>
void ProductToTwoBody(T* first, T* second, const T* a, const T* b, int32_t count) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return a[i] * b[i]; }, Add ? AddToBoth<T> : WriteBoth<T>);
}

template <bool Add, class T> void ScaledProductBody(T* dst, const T* a, const T* b, int32_t count, T gain) {
    for (int32_t i = 0; i < count; ++i) {
        // The gain goes onto a first, so swapping a and b can change the last bit.
        const T scaled = a[i] * gain;
        const T product = scaled * b[i];
        dst[i] = Add ? product + dst[i] : product;
    }
}

template <bool Add, class T>
void ControlProductBody(T* dst, const T* src, const T* control, int32_t count, uint32_t shift) {
    // Shifting a 32-bit value by 32 or more is undefined; the mask makes a shift of 33 act as 1.
    const uint32_t s = shift & 31;
    for (int32_t i = 0; i < count; ++i) {
        // With s = 4, elements 0 to 15 use control[0] and 16 to 31 use control[1].
        const T product = control[(uint32_t)i >> s] * src[i];
        dst[i] = Add ? product + dst[i] : product;
    }
}

} // namespace

#include "dsp/ZProductsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(ScaleToTwoF);
TZ_KERNEL_GENERIC_AVX2(ScaleToTwoD);
TZ_KERNEL_GENERIC_AVX2(AccumulateScaledToTwoF);
TZ_KERNEL_GENERIC_AVX2(AccumulateScaledToTwoD);
TZ_KERNEL_GENERIC_AVX2(MultiplyToTwoF);
TZ_KERNEL_GENERIC_AVX2(MultiplyToTwoD);
TZ_KERNEL_GENERIC_AVX2(AccumulateProductToTwoF);
TZ_KERNEL_GENERIC_AVX2(AccumulateProductToTwoD);
TZ_KERNEL_GENERIC_AVX2(MultiplyScaledF);
TZ_KERNEL_GENERIC_AVX2(MultiplyScaledD);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyScaledF);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyScaledD);
TZ_KERNEL_GENERIC_AVX2(MultiplyByControlF);
TZ_KERNEL_GENERIC_AVX2(MultiplyByControlD);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyByControlF);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyByControlD);
