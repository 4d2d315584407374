#include "dsp/ZProducts.h"

namespace kernels::generic {
namespace {

// x = product(i) once; `put` gives it to both outputs.
template <class T, class Product, class Put>
void ToTwoOutputs(T* first, T* second, int32_t count, Product product, Put put) {
    for (int32_t i = 0; i < count; ++i)
        put(first + i, second + i, product(i));
}

template <class T> void WriteBoth(T* first, T* second, T x) {
    *second = x;
    *first = x;
}

template <class T> void AddToBoth(T* first, T* second, T x) {
    *first = *first + x;
    *second = *second + x;
}

template <bool Add, class T> void ScaledProductLoop(T* dst, const T* a, const T* b, int32_t count, T gain) {
    for (int32_t i = 0; i < count; ++i) {
        const T scaled = a[i] * gain;
        const T product = scaled * b[i];
        dst[i] = Add ? product + dst[i] : product;
    }
}

template <bool Add, class T>
void ControlProductLoop(T* dst, const T* src, const T* control, int32_t count, uint32_t shift) {
    const uint32_t s = shift & 31;
    for (int32_t i = 0; i < count; ++i) {
        const T product = control[(uint32_t)i >> s] * src[i];
        dst[i] = Add ? product + dst[i] : product;
    }
}

} // namespace

void ScaleToTwoF(float* first, float* second, const float* src, int32_t count, float gain) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return src[i] * gain; }, WriteBoth<float>);
}
void ScaleToTwoD(double* first, double* second, const double* src, int32_t count, double gain) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return src[i] * gain; }, WriteBoth<double>);
}
void AccumulateScaledToTwoF(float* first, float* second, const float* src, int32_t count, float gain) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return src[i] * gain; }, AddToBoth<float>);
}
void AccumulateScaledToTwoD(double* first, double* second, const double* src, int32_t count, double gain) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return src[i] * gain; }, AddToBoth<double>);
}
void MultiplyToTwoF(float* first, float* second, const float* a, const float* b, int32_t count) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return a[i] * b[i]; }, WriteBoth<float>);
}
void MultiplyToTwoD(double* first, double* second, const double* a, const double* b, int32_t count) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return a[i] * b[i]; }, WriteBoth<double>);
}
void AccumulateProductToTwoF(float* first, float* second, const float* a, const float* b, int32_t count) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return a[i] * b[i]; }, AddToBoth<float>);
}
void AccumulateProductToTwoD(double* first, double* second, const double* a, const double* b, int32_t count) {
    ToTwoOutputs(
        first, second, count, [=](int32_t i) { return a[i] * b[i]; }, AddToBoth<double>);
}
void MultiplyScaledF(float* dst, const float* a, const float* b, int32_t count, float gain) {
    ScaledProductLoop<false>(dst, a, b, count, gain);
}
void MultiplyScaledD(double* dst, const double* a, const double* b, int32_t count, double gain) {
    ScaledProductLoop<false>(dst, a, b, count, gain);
}
void AddMultiplyScaledF(float* dst, const float* a, const float* b, int32_t count, float gain) {
    ScaledProductLoop<true>(dst, a, b, count, gain);
}
void AddMultiplyScaledD(double* dst, const double* a, const double* b, int32_t count, double gain) {
    ScaledProductLoop<true>(dst, a, b, count, gain);
}
void MultiplyByControlF(float* dst, const float* src, const float* control, int32_t count, uint32_t shift) {
    ControlProductLoop<false>(dst, src, control, count, shift);
}
void MultiplyByControlD(double* dst, const double* src, const double* control, int32_t count,
                        uint32_t shift) {
    ControlProductLoop<false>(dst, src, control, count, shift);
}
void AddMultiplyByControlF(float* dst, const float* src, const float* control, int32_t count,
                           uint32_t shift) {
    ControlProductLoop<true>(dst, src, control, count, shift);
}
void AddMultiplyByControlD(double* dst, const double* src, const double* control, int32_t count,
                           uint32_t shift) {
    ControlProductLoop<true>(dst, src, control, count, shift);
}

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
