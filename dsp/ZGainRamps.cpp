/*
 * Applies gains and offsets that change from element to element, in plain loops that define the
 * chain of running values. The gain kernels share GainRampLoop and differ only in the update they
 * pass to it, while the additive and multiply-add forms have loops of their own. The included
 * bodies give these templates their kernel names.
 */
#include "dsp/ZGainRamps.h"

namespace kernels::generic {
namespace {

template <class T> void AddRunningRamp(T* values, int32_t count, T start, T step) {
    T a = start;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = values[i] + a;
        // The sum is rounded to T at every step, so replacing it by start + i * step would change
        // results.
        a = a + step;
    }
}

// dst = src * g with g rounded to the element type; `next` updates g.
template <class T, class Next>
double GainRampLoop(T* dst, const T* src, int32_t count, double gain, Next next) {
    double g = gain;
    for (int32_t i = 0; i < count; ++i) {
        // Only a copy of g is narrowed; the running gain stays double, so rounding to float does
        // not build up.
        dst[i] = src[i] * (T)g;
        g = next(g);
    }
    // This is the gain for the element after the last, so passing it to the next block continues
    // the ramp: gain 0, step 0.25 and count 4 use 0, 0.25, 0.5, 0.75 and return 1.
    return g;
}

double ClampUnitGain(double sum) {
    const double upper = sum < 1.0 ? sum : 1.0; // a NaN takes 1
    return upper > 0.0 ? upper : 0.0;
}

template <class T> void AddScaledRamp(T* values, const T* src, int32_t count, double gain, double step) {
    double g = gain;
    for (int32_t i = 0; i < count; ++i) {
        const T product = src[i] * (T)g;
        values[i] = values[i] + product;
        g = g + step;
    }
}

template <class T>
void MulAddRamp(T* dst, const T* src, int32_t count, double scale, double scaleStep, double offset,
                double offsetStep) {
    double s = scale, o = offset;
    for (int32_t i = 0; i < count; ++i) {
        const double product = (double)src[i] * s;
        dst[i] = (T)(product + o);
        s = s + scaleStep;
        o = o + offsetStep;
    }
}

template <class T> double GainRamp(T* dst, const T* src, int32_t count, double gain, double step) {
    return GainRampLoop(dst, src, count, gain, [step](double g) { return g + step; });
}
template <class T> double GainRampUnit(T* dst, const T* src, int32_t count, double gain, double step) {
    // Clamping happens after each step, so the gain passed in is applied to element 0 unclamped.
    return GainRampLoop(dst, src, count, gain, [step](double g) { return ClampUnitGain(g + step); });
}
// A gain of 1 and a factor of 0.5 over three elements use 1, 0.5, 0.25 and return 0.125.
template <class T> double GainRampExp(T* dst, const T* src, int32_t count, double gain, double factor) {
    return GainRampLoop(dst, src, count, gain, [factor](double g) { return g * factor; });
}

} // namespace

#include "dsp/ZGainRampsBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(AddRampF);
TZ_KERNEL_GENERIC_AVX2(AddRampD);
TZ_KERNEL_GENERIC_AVX2(GainRampF);
TZ_KERNEL_GENERIC_AVX2(GainRampD);
TZ_KERNEL_GENERIC_AVX2(GainRampUnitF);
TZ_KERNEL_GENERIC_AVX2(GainRampUnitD);
TZ_KERNEL_GENERIC_AVX2(GainRampExpF);
TZ_KERNEL_GENERIC_AVX2(GainRampExpD);
TZ_KERNEL_GENERIC_AVX2(AddScaledRampF);
TZ_KERNEL_GENERIC_AVX2(AddScaledRampD);
TZ_KERNEL_GENERIC_AVX2(MulAddRampF);
TZ_KERNEL_GENERIC_AVX2(MulAddRampD);
