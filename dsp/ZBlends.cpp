/*
 * Supplies the generic arithmetic behind the gain, blend and scaled-update kernels, as templates
 * for float and double. Most of them give UpdateEach a small function that computes one new value
 * from the old one and its index; the blends share BlendStep and differ in the target they pass.
 * The list at the end names the kernels.
 */
#include "dsp/ZBlends.h"

namespace kernels::generic {
namespace {

template <class T, class Op> void UpdateEach(T* values, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        values[i] = op(values[i], i);
}

// v + (target - v) * amount, each step rounded.
template <class T> T BlendStep(T v, T target, T amount) {
    // With v 2, target 10 and amount 0.25 the distance is 8, the move 2 and the result 4.
    // Regrouping the formula would change the rounding.
    const T distance = target - v;
    const T moved = distance * amount;
    return v + moved;
}

// On a tie or a NaN the comparison is false and the first argument is returned, as in Smaller, so
// the argument order matters.
template <class T> T Larger(T a, T b) {
    return a < b ? b : a;
}
template <class T> T Smaller(T a, T b) {
    return b < a ? b : a;
}

template <class T> void GeometricGain(T* dst, const T* src, int32_t count, double r) {
    // The first element keeps gain 1: with r 0.5, the values 8, 8, 8 become 8, 4, 2.
    double g = 1.0;
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = (T)((double)src[i] * g);
        g = g * r;
    }
}

template <class T> void ScalarProduct(T* values, int32_t count, T a, T b, bool subtract) {
    const T p = a * b;
    if (subtract) {
        UpdateEach(values, count, [p](T v, int32_t) { return v - p; });
    } else {
        UpdateEach(values, count, [p](T v, int32_t) { return v + p; });
    }
}

template <class T> void BlendToBound(T* values, int32_t count, T a, T amount, bool floor) {
    // Finite values already on the right side of the bound are their own target and stay put. With
    // bound 1 and amount 0.5, a floor lifts 0 to 0.5 and leaves 3; a ceiling lowers 3 to 2.
    if (floor) {
        UpdateEach(values, count, [=](T v, int32_t) { return BlendStep(v, Larger(a, v), amount); });
    } else {
        UpdateEach(values, count, [=](T v, int32_t) { return BlendStep(v, Smaller(a, v), amount); });
    }
}

template <class T> void BlendTowardProduct(T* values, const T* m, int32_t count, T amount) {
    // The target depends on the value itself: v 8 with m 0 and amount 0.25 moves to 6.
    UpdateEach(values, count, [=](T v, int32_t i) { return BlendStep(v, m[i] * v, amount); });
}

template <class T> void SubtractScaled(T* values, const T* src, int32_t count, T x) {
    UpdateEach(values, count, [=](T v, int32_t i) {
        const T product = src[i] * x;
        return v - product;
    });
}

template <class T> void BlendToArray(T* values, const T* w, int32_t count, T amount, bool toMax) {
    if (toMax) {
        UpdateEach(values, count, [=](T v, int32_t i) { return BlendStep(v, Larger(v, w[i]), amount); });
    } else {
        UpdateEach(values, count, [=](T v, int32_t i) { return BlendStep(v, Smaller(v, w[i]), amount); });
    }
}

} // namespace

#include "dsp/ZBlendsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(GeometricGainF);
TZ_KERNEL_GENERIC_AVX2(GeometricGainD);
TZ_KERNEL_GENERIC_AVX2(AddScalarProductF);
TZ_KERNEL_GENERIC_AVX2(AddScalarProductD);
TZ_KERNEL_GENERIC_AVX2(SubtractScalarProductF);
TZ_KERNEL_GENERIC_AVX2(SubtractScalarProductD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardFloorF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardFloorD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardCeilingF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardCeilingD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardProductF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardProductD);
// AddScaledAlt is tied to AddScaled by name and has no body of its own declared in ZBlends.h.
TZ_KERNEL_TWIN_GENERIC_AVX2(AddScaledAltF, AddScaledF);
TZ_KERNEL_TWIN_GENERIC_AVX2(AddScaledAltD, AddScaledD);
TZ_KERNEL_GENERIC_AVX2(SubtractScaledF);
TZ_KERNEL_GENERIC_AVX2(SubtractScaledD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMaxF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMaxD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMinF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMinD);
