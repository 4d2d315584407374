#include "dsp/ZRounding.h"

#include <cmath>

namespace kernels::generic {
namespace {

template <class T, class Op> void RoundingMap(T* dst, const T* src, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(src[i]);
}

} // namespace

// std::round sends halves away from zero, as the wide bodies do.
void RoundF(float* dst, const float* src, int32_t count) {
    RoundingMap(dst, src, count, [](float x) { return std::round(x); });
}
void RoundD(double* dst, const double* src, int32_t count) {
    RoundingMap(dst, src, count, [](double x) { return std::round(x); });
}
void TruncF(float* dst, const float* src, int32_t count) {
    RoundingMap(dst, src, count, [](float x) { return std::trunc(x); });
}
void TruncD(double* dst, const double* src, int32_t count) {
    RoundingMap(dst, src, count, [](double x) { return std::trunc(x); });
}
void FloorF(float* dst, const float* src, int32_t count) {
    RoundingMap(dst, src, count, [](float x) { return std::floor(x); });
}
void FloorD(double* dst, const double* src, int32_t count) {
    RoundingMap(dst, src, count, [](double x) { return std::floor(x); });
}
void CeilF(float* dst, const float* src, int32_t count) {
    RoundingMap(dst, src, count, [](float x) { return std::ceil(x); });
}
void CeilD(double* dst, const double* src, int32_t count) {
    RoundingMap(dst, src, count, [](double x) { return std::ceil(x); });
}
void FractionF(float* dst, const float* src, int32_t count) {
    RoundingMap(dst, src, count, [](float x) { return x - std::floor(x); });
}
void FractionD(double* dst, const double* src, int32_t count) {
    RoundingMap(dst, src, count, [](double x) { return x - std::floor(x); });
}
void ModScalarF(float* dst, const float* src, int32_t count, float divisor) {
    RoundingMap(dst, src, count, [divisor](float x) { return std::fmod(x, divisor); });
}
void ModScalarD(double* dst, const double* src, int32_t count, double divisor) {
    RoundingMap(dst, src, count, [divisor](double x) { return std::fmod(x, divisor); });
}
void ModArrayF(float* dst, const float* src, const float* divisors, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::fmod(src[i], divisors[i]);
}
void ModArrayD(double* dst, const double* src, const double* divisors, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::fmod(src[i], divisors[i]);
}

} // namespace kernels::generic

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
