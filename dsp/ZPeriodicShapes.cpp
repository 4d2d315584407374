/*
 * Evaluates fast sine, cosine and tanh approximations, and the library tanh, one element at a
 * time. The exported functions forward to templates that take their coefficients from
 * ZShapeConstants for the element type, so float and double results come from separate tables.
 * Sine and cosine first reduce the phase to a fraction of a cycle and then share one polynomial
 * evaluator.
 */
#include "dsp/ZPeriodicShapes.h"

#include <cmath>

namespace kernels::generic {

namespace {

// Coefficients come lowest power first, but evaluation starts at c9 and folds in one lower
// coefficient per step, which takes nine multiply-add steps and no explicit powers.
template <class T> T Horner9(T a, T c0, T c1, T c2, T c3, T c4, T c5, T c6, T c7, T c8, T c9) {
    T p = c9 * a + c8;
    p = p * a + c7;
    p = p * a + c6;
    p = p * a + c5;
    p = p * a + c4;
    p = p * a + c3;
    p = p * a + c2;
    p = p * a + c1;
    return p * a + c0;
}

template <class T> void FastSine(T* dst, const T* src, int32_t count) {
    using C = ZShapeConstants<T>;
    for (int32_t i = 0; i < count; ++i) {
        // Floor, unlike truncation, keeps the fraction non-negative: -0.25 becomes 0.75. A tiny
        // negative phase can round up to exactly 1, and an infinite one gives NaN.
        const T a = src[i] - std::floor(src[i]);
        dst[i] = Horner9(a, C::S0, C::S1, C::S2, C::S3, C::S4, C::S5, C::S6, C::S7, C::S8, C::S9);
    }
}

template <class T> void FastCosine(T* dst, const T* src, int32_t count) {
    using C = ZShapeConstants<T>;
    for (int32_t i = 0; i < count; ++i) {
        const T a = src[i] - std::floor(src[i]);
        dst[i] = Horner9(a, C::K0, C::K1, C::K2, C::K3, C::K4, C::K5, C::K6, C::K7, C::K8, C::K9);
    }
}

template <class T> void FastTanh(T* dst, const T* src, int32_t count) {
    using C = ZShapeConstants<T>;
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        const T a = std::fabs(x);
        T t;
        // Only the magnitude is shaped, and the sign returns at the end: x = -3 takes the line,
        // 0.0499 + 0.9461 = 0.9960, and yields -0.9960. NaN fails this test too and passes through
        // the line as NaN.
        if (a < C::Threshold) {
            t = a * (C::T1 + a * (C::T2 + a * (C::T3 + a * (C::T4 + a * (C::T5 + a * C::T6)))));
        } else {
            t = C::M * a + C::N;
        }
        dst[i] = x < 0 ? -t : t;
    }
}

} // namespace

void FastSine2PiF(float* dst, const float* src, int32_t count) {
    FastSine(dst, src, count);
}
void FastSine2PiD(double* dst, const double* src, int32_t count) {
    FastSine(dst, src, count);
}
void FastCosine2PiF(float* dst, const float* src, int32_t count) {
    FastCosine(dst, src, count);
}
void FastCosine2PiD(double* dst, const double* src, int32_t count) {
    FastCosine(dst, src, count);
}
void TanhF(float* dst, const float* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::tanh(src[i]);
}
void TanhD(double* dst, const double* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = std::tanh(src[i]);
}
void FastTanhF(float* dst, const float* src, int32_t count) {
    FastTanh(dst, src, count);
}
void FastTanhD(double* dst, const double* src, int32_t count) {
    FastTanh(dst, src, count);
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(FastSine2PiF);
TZ_KERNEL_GENERIC_AVX2_AVX512(FastSine2PiD);
TZ_KERNEL_GENERIC_AVX2_AVX512(FastCosine2PiF);
TZ_KERNEL_GENERIC_AVX2_AVX512(FastCosine2PiD);
// Tanh has no AVX-512 body, so it is registered with two bodies while the fast shapes have three.
TZ_KERNEL_GENERIC_AVX2(TanhF);
TZ_KERNEL_GENERIC_AVX2(TanhD);
TZ_KERNEL_GENERIC_AVX2_AVX512(FastTanhF);
TZ_KERNEL_GENERIC_AVX2_AVX512(FastTanhD);
