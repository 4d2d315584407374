#include "dsp/ZGainRamps.h"

namespace kernels::generic {
namespace {

template <class T> void AddRampLoop(T* values, int32_t count, T start, T step) {
    T a = start;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = values[i] + a;
        a = a + step;
    }
}

// dst = src * g with g rounded to the element type; `next` updates g.
template <class T, class Next>
double GainRampLoop(T* dst, const T* src, int32_t count, double gain, Next next) {
    double g = gain;
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = src[i] * (T)g;
        g = next(g);
    }
    return g;
}

double ClampUnitGain(double sum) {
    const double upper = sum < 1.0 ? sum : 1.0; // a NaN takes 1
    return upper > 0.0 ? upper : 0.0;
}

template <class T> void AddScaledRampLoop(T* values, const T* src, int32_t count, double gain, double step) {
    double g = gain;
    for (int32_t i = 0; i < count; ++i) {
        const T product = src[i] * (T)g;
        values[i] = values[i] + product;
        g = g + step;
    }
}

template <class T>
void MulAddRampLoop(T* dst, const T* src, int32_t count, double scale, double scaleStep, double offset,
                    double offsetStep) {
    double s = scale, o = offset;
    for (int32_t i = 0; i < count; ++i) {
        const double product = (double)src[i] * s;
        dst[i] = (T)(product + o);
        s = s + scaleStep;
        o = o + offsetStep;
    }
}

} // namespace

void AddRampF(float* values, int32_t count, float start, float step) {
    AddRampLoop(values, count, start, step);
}
void AddRampD(double* values, int32_t count, double start, double step) {
    AddRampLoop(values, count, start, step);
}
double GainRampF(float* dst, const float* src, int32_t count, double gain, double step) {
    return GainRampLoop(dst, src, count, gain, [step](double g) { return g + step; });
}
double GainRampD(double* dst, const double* src, int32_t count, double gain, double step) {
    return GainRampLoop(dst, src, count, gain, [step](double g) { return g + step; });
}
double GainRampUnitF(float* dst, const float* src, int32_t count, double gain, double step) {
    return GainRampLoop(dst, src, count, gain, [step](double g) { return ClampUnitGain(g + step); });
}
double GainRampUnitD(double* dst, const double* src, int32_t count, double gain, double step) {
    return GainRampLoop(dst, src, count, gain, [step](double g) { return ClampUnitGain(g + step); });
}
double GainRampExpF(float* dst, const float* src, int32_t count, double gain, double factor) {
    return GainRampLoop(dst, src, count, gain, [factor](double g) { return g * factor; });
}
double GainRampExpD(double* dst, const double* src, int32_t count, double gain, double factor) {
    return GainRampLoop(dst, src, count, gain, [factor](double g) { return g * factor; });
}
void AddScaledRampF(float* values, const float* src, int32_t count, double gain, double step) {
    AddScaledRampLoop(values, src, count, gain, step);
}
void AddScaledRampD(double* values, const double* src, int32_t count, double gain, double step) {
    AddScaledRampLoop(values, src, count, gain, step);
}
void MulAddRampF(float* dst, const float* src, int32_t count, double scale, double scaleStep, double offset,
                 double offsetStep) {
    MulAddRampLoop(dst, src, count, scale, scaleStep, offset, offsetStep);
}
void MulAddRampD(double* dst, const double* src, int32_t count, double scale, double scaleStep, double offset,
                 double offsetStep) {
    MulAddRampLoop(dst, src, count, scale, scaleStep, offset, offsetStep);
}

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
