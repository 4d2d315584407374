#include "dsp/ZBlends.h"
#include "dsp/ZKernelAvx2.h"

namespace kernels::avx2 {
namespace {

// The gains of a block, one rounded multiplication after another (a product
// chain has no exact shortcut), then the products with src four at a time.
constexpr int32_t kGeometricBlock = 256;

void GeometricBlock(float* dst, const float* src, const double* gains, int32_t m) {
    int32_t k = 0;
    for (; k + 8 <= m; k += 8) {
        const __m256 s = _mm256_loadu_ps(src + k);
        const __m256d lo =
            _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(s)), _mm256_loadu_pd(gains + k));
        const __m256d hi =
            _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(s, 1)), _mm256_loadu_pd(gains + k + 4));
        _mm_storeu_ps(dst + k, _mm256_cvtpd_ps(lo));
        _mm_storeu_ps(dst + k + 4, _mm256_cvtpd_ps(hi));
    }
    for (; k < m; ++k)
        dst[k] = (float)((double)src[k] * gains[k]);
}

void GeometricBlock(double* dst, const double* src, const double* gains, int32_t m) {
    int32_t k = 0;
    for (; k + 4 <= m; k += 4)
        _mm256_storeu_pd(dst + k, _mm256_mul_pd(_mm256_loadu_pd(src + k), _mm256_loadu_pd(gains + k)));
    for (; k < m; ++k)
        dst[k] = src[k] * gains[k];
}

template <class T> void GeometricGainBody(T* dst, const T* src, int32_t count, double r) {
    double gains[kGeometricBlock];
    double g = 1.0;
    for (int32_t i = 0; i < count; i += kGeometricBlock) {
        const int32_t m = count - i < kGeometricBlock ? count - i : kGeometricBlock;
        for (int32_t k = 0; k < m; ++k) {
            gains[k] = g;
            g = g * r;
        }
        GeometricBlock(dst + i, src + i, gains, m);
    }
}

// v + (target - v) * amount with the last multiply and add fused.
template <class Vec> auto Blend(typename Vec::V v, typename Vec::V target, typename Vec::V amount) {
    return Vec::MulAdd(Vec::Sub(target, v), amount, v);
}

template <class T> void ScalarProductBody(T* values, int32_t count, T a, T b, bool subtract) {
    using Vec = typename VecOf<T>::Type;
    const auto p = Vec::Set(a * b);
    if (subtract) {
        Map(
            values, count, [p](auto v) { return Vec::Sub(v, p); }, (const T*)values);
    } else {
        Map(
            values, count, [p](auto v) { return Vec::Add(v, p); }, (const T*)values);
    }
}

// The operands of max and min in the order that picks what the generic
// body's comparisons pick, NaN and zeros included.
template <class T> void BlendToBoundBody(T* values, int32_t count, T a, T amount, bool floor) {
    using Vec = typename VecOf<T>::Type;
    const auto va = Vec::Set(a), vm = Vec::Set(amount);
    if (floor) {
        Map(
            values, count, [=](auto v) { return Blend<Vec>(v, Vec::Max(v, va), vm); }, (const T*)values);
    } else {
        Map(
            values, count, [=](auto v) { return Blend<Vec>(v, Vec::Min(v, va), vm); }, (const T*)values);
    }
}

template <class T> void BlendTowardProductBody(T* values, const T* m, int32_t count, T amount) {
    using Vec = typename VecOf<T>::Type;
    const auto vm = Vec::Set(amount);
    // m * v - v in one rounding, then the fused step.
    Map(
        values, count, [=](auto v, auto f) { return Vec::MulAdd(Vec::MulAdd(f, v, Vec::Negate(v)), vm, v); },
        (const T*)values, m);
}

template <class T> void SubtractScaledBody(T* values, const T* src, int32_t count, T x) {
    using Vec = typename VecOf<T>::Type;
    const auto vx = Vec::Set(x);
    Map(
        values, count, [=](auto v, auto s) { return Vec::MulAdd(Vec::Negate(s), vx, v); }, (const T*)values,
        src);
}

template <class T> void BlendToArrayBody(T* values, const T* w, int32_t count, T amount, bool toMax) {
    using Vec = typename VecOf<T>::Type;
    const auto vm = Vec::Set(amount);
    if (toMax) {
        Map(
            values, count, [=](auto v, auto b) { return Blend<Vec>(v, Vec::Max(b, v), vm); },
            (const T*)values, w);
    } else {
        Map(
            values, count, [=](auto v, auto b) { return Blend<Vec>(v, Vec::Min(b, v), vm); },
            (const T*)values, w);
    }
}

} // namespace

void GeometricGainF(float* dst, const float* src, int32_t count, double r) {
    GeometricGainBody(dst, src, count, r);
}
void GeometricGainD(double* dst, const double* src, int32_t count, double r) {
    GeometricGainBody(dst, src, count, r);
}
void AddScalarProductF(float* values, int32_t count, float a, float b) {
    ScalarProductBody(values, count, a, b, false);
}
void AddScalarProductD(double* values, int32_t count, double a, double b) {
    ScalarProductBody(values, count, a, b, false);
}
void SubtractScalarProductF(float* values, int32_t count, float a, float b) {
    ScalarProductBody(values, count, a, b, true);
}
void SubtractScalarProductD(double* values, int32_t count, double a, double b) {
    ScalarProductBody(values, count, a, b, true);
}
void BlendTowardFloorF(float* values, int32_t count, float a, float amount) {
    BlendToBoundBody(values, count, a, amount, true);
}
void BlendTowardFloorD(double* values, int32_t count, double a, double amount) {
    BlendToBoundBody(values, count, a, amount, true);
}
void BlendTowardCeilingF(float* values, int32_t count, float a, float amount) {
    BlendToBoundBody(values, count, a, amount, false);
}
void BlendTowardCeilingD(double* values, int32_t count, double a, double amount) {
    BlendToBoundBody(values, count, a, amount, false);
}
void BlendTowardProductF(float* values, const float* m, int32_t count, float amount) {
    BlendTowardProductBody(values, m, count, amount);
}
void BlendTowardProductD(double* values, const double* m, int32_t count, double amount) {
    BlendTowardProductBody(values, m, count, amount);
}
void SubtractScaledF(float* values, const float* src, int32_t count, float x) {
    SubtractScaledBody(values, src, count, x);
}
void SubtractScaledD(double* values, const double* src, int32_t count, double x) {
    SubtractScaledBody(values, src, count, x);
}
void BlendTowardMaxF(float* values, const float* w, int32_t count, float amount) {
    BlendToArrayBody(values, w, count, amount, true);
}
void BlendTowardMaxD(double* values, const double* w, int32_t count, double amount) {
    BlendToArrayBody(values, w, count, amount, true);
}
void BlendTowardMinF(float* values, const float* w, int32_t count, float amount) {
    BlendToArrayBody(values, w, count, amount, false);
}
void BlendTowardMinD(double* values, const double* w, int32_t count, double amount) {
    BlendToArrayBody(values, w, count, amount, false);
}

} // namespace kernels::avx2
