/*
 * Portable element loops for arithmetic with constant scalars, then their registration. Each
 * template reads its inputs at an index before writing that index, which is what lets the output
 * be an input array.
 */
#include "dsp/ZScaling.h"

namespace kernels::generic {

namespace {

template <class T> void SubtractFromScalar(T* dst, const T* src, int32_t count, T x) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = x - src[i];
}

template <class T> void AddScaled(T* values, const T* src, int32_t count, T x) {
    for (int32_t i = 0; i < count; ++i) {
        // Keeping the product in its own statement stops a compiler that contracts only within one
        // expression from fusing it with the add, which would drop a rounding.
        const T product = src[i] * x;
        values[i] = product + values[i];
    }
}

template <class T> void AddThenScale(T* dst, const T* src, int32_t count, T offset, T scale) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = (src[i] + offset) * scale;
}

template <class T>
void AddThenScaleClamp(T* dst, const T* src, int32_t count, T offset, T scale, T low, T high) {
    for (int32_t i = 0; i < count; ++i) {
        const T v = (src[i] + offset) * scale;
        // With low 0 and high 1, a v of 1.5 becomes 1 and -2 becomes 0. A NaN high ends up as low,
        // since both comparisons are then false.
        const T upper = v < high ? v : high; // a NaN takes high
        dst[i] = upper > low ? upper : low;
    }
}

// Scale comes before offset here, the reverse of AddThenScale, and both share one function type,
// so swapped arguments still compile. For src 3, scale 2 and offset 1 this gives 7, where
// AddThenScale gives 8.
template <class T> void MulAddScalar(T* dst, const T* src, int32_t count, T scale, T offset) {
    for (int32_t i = 0; i < count; ++i) {
        const T product = src[i] * scale;
        dst[i] = product + offset;
    }
}

template <class T>
void MixTwo(T* dst, const T* first, const T* second, int32_t count, T firstGain, T secondGain) {
    for (int32_t i = 0; i < count; ++i) {
        const T a = first[i] * firstGain;
        const T b = second[i] * secondGain;
        dst[i] = a + b;
    }
}

template <class T> void MixInPlace(T* values, const T* src, int32_t count, T keep, T gain) {
    for (int32_t i = 0; i < count; ++i) {
        const T a = values[i] * keep;
        const T b = src[i] * gain;
        values[i] = a + b;
    }
}

template <class T>
void AddMixTwo(T* dst, const T* first, const T* second, int32_t count, T firstGain, T secondGain) {
    for (int32_t i = 0; i < count; ++i) {
        const T a = first[i] * firstGain;
        const T b = second[i] * secondGain;
        const T mix = a + b;
        // The old dst joins last. In float, products of 1e8 and -1e8 with dst 1 give 1; adding dst
        // to the first product would lose it to rounding and give 0.
        dst[i] = mix + dst[i];
    }
}

} // namespace

#include "dsp/ZScalingBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(SubtractFromScalarF);
TZ_KERNEL_GENERIC_AVX2(SubtractFromScalarD);
TZ_KERNEL_GENERIC_AVX2(AddScaledF);
TZ_KERNEL_GENERIC_AVX2(AddScaledD);
TZ_KERNEL_GENERIC_AVX2(AddThenScaleF);
TZ_KERNEL_GENERIC_AVX2(AddThenScaleD);
TZ_KERNEL_GENERIC_AVX2(AddThenScaleClampF);
TZ_KERNEL_GENERIC_AVX2(AddThenScaleClampD);
TZ_KERNEL_GENERIC_AVX2(MulAddScalarF);
TZ_KERNEL_GENERIC_AVX2(MulAddScalarD);
TZ_KERNEL_GENERIC_AVX2(MixTwoF);
TZ_KERNEL_GENERIC_AVX2(MixTwoD);
TZ_KERNEL_GENERIC_AVX2(MixInPlaceF);
TZ_KERNEL_GENERIC_AVX2(MixInPlaceD);
TZ_KERNEL_GENERIC_AVX2(AddMixTwoF);
TZ_KERNEL_GENERIC_AVX2(AddMixTwoD);
