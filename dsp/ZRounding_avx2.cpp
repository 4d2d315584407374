#include "dsp/ZKernelAvx2.h"
#include "dsp/ZRounding.h"

namespace kernels::avx2 {
namespace {

// Halves away from zero: truncate, then step one away from zero where the
// cut-off part (exact: x minus its truncation) is at least one half. Lanes
// without a step keep the truncation itself, so its zero keeps x's sign.
template <class Vec> typename Vec::V RoundHalfAway(typename Vec::V x) {
    using T = typename Vec::T;
    const auto t = Vec::Trunc(x);
    const auto away = Vec::GreaterEqual(Vec::Abs(Vec::Sub(x, t)), Vec::Set(T(0.5)));
    const auto one = Vec::Xor(Vec::Set(T(1)), Vec::And(x, Vec::Set(T(-0.0))));
    return Vec::Select(away, Vec::Add(t, one), t);
}

template <class T> void Round(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return RoundHalfAway<Vec>(x); }, src);
}
template <class T> void Trunc(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Trunc(x); }, src);
}
template <class T> void Floor(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Floor(x); }, src);
}
template <class T> void Ceil(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Ceil(x); }, src);
}
template <class T> void Fraction(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Sub(x, Vec::Floor(x)); }, src);
}

// The maths library's remainder, element by element: exact, and the same
// routine as the generic body's.
float Remainder(float x, float divisor) {
    return __builtin_fmodf(x, divisor);
}
double Remainder(double x, double divisor) {
    return __builtin_fmod(x, divisor);
}

} // namespace

void RoundF(float* dst, const float* src, int32_t count) {
    Round(dst, src, count);
}
void RoundD(double* dst, const double* src, int32_t count) {
    Round(dst, src, count);
}
void TruncF(float* dst, const float* src, int32_t count) {
    Trunc(dst, src, count);
}
void TruncD(double* dst, const double* src, int32_t count) {
    Trunc(dst, src, count);
}
void FloorF(float* dst, const float* src, int32_t count) {
    Floor(dst, src, count);
}
void FloorD(double* dst, const double* src, int32_t count) {
    Floor(dst, src, count);
}
void CeilF(float* dst, const float* src, int32_t count) {
    Ceil(dst, src, count);
}
void CeilD(double* dst, const double* src, int32_t count) {
    Ceil(dst, src, count);
}
void FractionF(float* dst, const float* src, int32_t count) {
    Fraction(dst, src, count);
}
void FractionD(double* dst, const double* src, int32_t count) {
    Fraction(dst, src, count);
}
void ModScalarF(float* dst, const float* src, int32_t count, float divisor) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Remainder(src[i], divisor);
}
void ModScalarD(double* dst, const double* src, int32_t count, double divisor) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Remainder(src[i], divisor);
}
void ModArrayF(float* dst, const float* src, const float* divisors, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Remainder(src[i], divisors[i]);
}
void ModArrayD(double* dst, const double* src, const double* divisors, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = Remainder(src[i], divisors[i]);
}

} // namespace kernels::avx2
