#include "dsp/ZBlends.h"

namespace kernels::generic {
namespace {

template <class T> void GeometricGainLoop(T* dst, const T* src, int32_t count, double r) {
    double g = 1.0;
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = (T)((double)src[i] * g);
        g = g * r;
    }
}

template <class T, class Op> void UpdateEach(T* values, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        values[i] = op(values[i], i);
}

// v + (target - v) * amount, each step rounded.
template <class T> T BlendStep(T v, T target, T amount) {
    const T distance = target - v;
    const T moved = distance * amount;
    return v + moved;
}

template <class T> T Larger(T a, T b) {
    return a < b ? b : a;
}
template <class T> T Smaller(T a, T b) {
    return b < a ? b : a;
}

} // namespace

void GeometricGainF(float* dst, const float* src, int32_t count, double r) {
    GeometricGainLoop(dst, src, count, r);
}
void GeometricGainD(double* dst, const double* src, int32_t count, double r) {
    GeometricGainLoop(dst, src, count, r);
}
void AddScalarProductF(float* values, int32_t count, float a, float b) {
    const float p = a * b;
    UpdateEach(values, count, [p](float v, int32_t) { return v + p; });
}
void AddScalarProductD(double* values, int32_t count, double a, double b) {
    const double p = a * b;
    UpdateEach(values, count, [p](double v, int32_t) { return v + p; });
}
void SubtractScalarProductF(float* values, int32_t count, float a, float b) {
    const float p = a * b;
    UpdateEach(values, count, [p](float v, int32_t) { return v - p; });
}
void SubtractScalarProductD(double* values, int32_t count, double a, double b) {
    const double p = a * b;
    UpdateEach(values, count, [p](double v, int32_t) { return v - p; });
}
void BlendTowardFloorF(float* values, int32_t count, float a, float amount) {
    UpdateEach(values, count, [=](float v, int32_t) { return BlendStep(v, Larger(a, v), amount); });
}
void BlendTowardFloorD(double* values, int32_t count, double a, double amount) {
    UpdateEach(values, count, [=](double v, int32_t) { return BlendStep(v, Larger(a, v), amount); });
}
void BlendTowardCeilingF(float* values, int32_t count, float a, float amount) {
    UpdateEach(values, count, [=](float v, int32_t) { return BlendStep(v, Smaller(a, v), amount); });
}
void BlendTowardCeilingD(double* values, int32_t count, double a, double amount) {
    UpdateEach(values, count, [=](double v, int32_t) { return BlendStep(v, Smaller(a, v), amount); });
}
void BlendTowardProductF(float* values, const float* m, int32_t count, float amount) {
    UpdateEach(values, count, [=](float v, int32_t i) { return BlendStep(v, m[i] * v, amount); });
}
void BlendTowardProductD(double* values, const double* m, int32_t count, double amount) {
    UpdateEach(values, count, [=](double v, int32_t i) { return BlendStep(v, m[i] * v, amount); });
}
void SubtractScaledF(float* values, const float* src, int32_t count, float x) {
    UpdateEach(values, count, [=](float v, int32_t i) {
        const float product = src[i] * x;
        return v - product;
    });
}
void SubtractScaledD(double* values, const double* src, int32_t count, double x) {
    UpdateEach(values, count, [=](double v, int32_t i) {
        const double product = src[i] * x;
        return v - product;
    });
}
void BlendTowardMaxF(float* values, const float* w, int32_t count, float amount) {
    UpdateEach(values, count, [=](float v, int32_t i) { return BlendStep(v, Larger(v, w[i]), amount); });
}
void BlendTowardMaxD(double* values, const double* w, int32_t count, double amount) {
    UpdateEach(values, count, [=](double v, int32_t i) { return BlendStep(v, Larger(v, w[i]), amount); });
}
void BlendTowardMinF(float* values, const float* w, int32_t count, float amount) {
    UpdateEach(values, count, [=](float v, int32_t i) { return BlendStep(v, Smaller(v, w[i]), amount); });
}
void BlendTowardMinD(double* values, const double* w, int32_t count, double amount) {
    UpdateEach(values, count, [=](double v, int32_t i) { return BlendStep(v, Smaller(v, w[i]), amount); });
}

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
TZ_KERNEL_TWIN_GENERIC_AVX2(AddScaledAltF, AddScaledF);
TZ_KERNEL_TWIN_GENERIC_AVX2(AddScaledAltD, AddScaledD);
TZ_KERNEL_GENERIC_AVX2(SubtractScaledF);
TZ_KERNEL_GENERIC_AVX2(SubtractScaledD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMaxF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMaxD);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMinF);
TZ_KERNEL_GENERIC_AVX2(BlendTowardMinD);
