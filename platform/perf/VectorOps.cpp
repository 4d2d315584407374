/*
 * Runs element-by-element loops over float and double arrays, along with sums, dot products and
 * three signal windows. Where an operation exists for both types, the exported functions mostly
 * forward to one shared template, and the in-place scale and square pass a single array as source
 * and destination. The windows share one routine that takes the shape as a function of a position
 * between 0 and one half. No state is kept between calls.
 */
#include "platform/perf/VectorOps.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform {

namespace {

template <class T> void Copy(const T* src, T* dst, int32_t len) {
    // The check comes before the cast, because a negative len would turn into a huge size_t.
    // memmove rather than memcpy, since the arrays may overlap.
    if (len > 0) std::memmove(dst, src, sizeof(T) * (size_t)len);
}

template <class T> void Set(T value, T* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = value;
}

template <class T> void MulScalar(const T* src, T factor, T* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = src[i] * factor;
}

template <class T> void MulInPlace(const T* src, T* values, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        values[i] = values[i] * src[i];
}

template <class T> void Square(const T* src, T* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = src[i] * src[i];
}

template <class T> void AddProduct(const T* first, const T* second, T* acc, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        // A statement of its own, because within one expression the language lets a compiler fuse
        // the multiply and the add, which rounds once and can change the last bit.
        const T product = first[i] * second[i];
        acc[i] = acc[i] + product;
    }
}

template <class T> void ThresholdBelow(T* values, int32_t len, T level) {
    for (int32_t i = 0; i < len; ++i) {
        // A NaN compares false and so is kept. With a level of 0.0, an element of -0.0 also stays
        // as it is, since the two compare equal.
        if (values[i] < level) values[i] = level;
    }
}

// w(i) for i in 0 .. d, folded so that both halves use the same index.
template <class Window> void ApplyWindow(const float* src, float* dst, int32_t len, Window window) {
    if (len <= 0) return;
    // With one point d would be 0 and the position 0/0, a NaN.
    if (len == 1) {
        dst[0] = src[0];
        return;
    }
    const int32_t d = len - 1;
    for (int32_t i = 0; i < len; ++i) {
        // Distance to the nearer end, so mirrored samples hand window the same number and get
        // identical weights. With len 5, d is 4 and k runs 0, 1, 2, 1, 0, giving positions 0,
        // 0.25, 0.5, 0.25, 0.
        const int32_t k = i <= d - i ? i : d - i;
        dst[i] = (float)((double)src[i] * window((double)k / (double)d));
    }
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

void VectorCopyF(const float* src, float* dst, int32_t len) {
    Copy(src, dst, len);
}
void VectorCopyD(const double* src, double* dst, int32_t len) {
    Copy(src, dst, len);
}

void VectorZeroF(float* dst, int32_t len) {
    Set(0.0f, dst, len);
}
void VectorZeroD(double* dst, int32_t len) {
    Set(0.0, dst, len);
}

void VectorSetF(float value, float* dst, int32_t len) {
    Set(value, dst, len);
}
void VectorSetD(double value, double* dst, int32_t len) {
    Set(value, dst, len);
}

void VectorMulScalarF(const float* src, float factor, float* dst, int32_t len) {
    MulScalar(src, factor, dst, len);
}
void VectorMulScalarD(const double* src, double factor, double* dst, int32_t len) {
    MulScalar(src, factor, dst, len);
}
void VectorMulScalarInPlaceF(float factor, float* values, int32_t len) {
    MulScalar(values, factor, values, len);
}
void VectorMulScalarInPlaceD(double factor, double* values, int32_t len) {
    MulScalar(values, factor, values, len);
}

void VectorMulInPlaceF(const float* src, float* values, int32_t len) {
    MulInPlace(src, values, len);
}
void VectorMulInPlaceD(const double* src, double* values, int32_t len) {
    MulInPlace(src, values, len);
}
void VectorMulF(const float* first, const float* second, float* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = first[i] * second[i];
}

void VectorSquareF(const float* src, float* dst, int32_t len) {
    Square(src, dst, len);
}
void VectorSquareD(const double* src, double* dst, int32_t len) {
    Square(src, dst, len);
}
void VectorSquareInPlaceF(float* values, int32_t len) {
    Square(values, values, len);
}
void VectorSquareInPlaceD(double* values, int32_t len) {
    Square(values, values, len);
}

void VectorAddProductF(const float* first, const float* second, float* acc, int32_t len) {
    AddProduct(first, second, acc, len);
}
void VectorAddProductD(const double* first, const double* second, double* acc, int32_t len) {
    AddProduct(first, second, acc, len);
}

float VectorSumF(const float* src, int32_t len) {
    // A double total keeps small terms that a float total would drop: 16777216 + 1 + 1 gives
    // 16777218 here, but would stay at 16777216 in float.
    double sum = 0.0;
    for (int32_t i = 0; i < len; ++i)
        sum += (double)src[i];
    return (float)sum;
}

double VectorSumD(const double* src, int32_t len) {
    double sum = 0.0;
    for (int32_t i = 0; i < len; ++i)
        sum += src[i];
    return sum;
}

float VectorDotProductF(const float* first, const float* second, int32_t len) {
    double sum = 0.0;
    // The product of two floats has at most 48 significant bits, so it fits a double without
    // rounding.
    for (int32_t i = 0; i < len; ++i)
        sum += (double)first[i] * (double)second[i];
    return (float)sum;
}

double VectorDotProductD(const double* first, const double* second, int32_t len) {
    double sum = 0.0;
    for (int32_t i = 0; i < len; ++i) {
        const double product = first[i] * second[i];
        sum += product;
    }
    return sum;
}

void VectorThresholdBelowInPlaceF(float* values, int32_t len, float level) {
    ThresholdBelow(values, len, level);
}
void VectorThresholdBelowInPlaceD(double* values, int32_t len, double level) {
    ThresholdBelow(values, len, level);
}

void VectorExpF(const float* src, float* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = std::exp(src[i]);
}
void VectorExpD(const double* src, double* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = std::exp(src[i]);
}

void VectorConvertFToD(const float* src, double* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i)
        dst[i] = (double)src[i];
}

void VectorConvertDToF(const double* src, float* dst, int32_t len) {
    for (int32_t i = 0; i < len; ++i) {
        const double v = src[i];
        // The range is tested before the cast, because converting a double beyond float's range is
        // undefined. 1e300 and infinity both become FLT_MAX; a NaN fails both tests and reaches
        // the cast.
        dst[i] = v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : (float)v);
    }
}

void WindowHannF(const float* src, float* dst, int32_t len) {
    ApplyWindow(src, dst, len, [](double x) { return 0.5 - 0.5 * std::cos(kTwoPi * x); });
}

void WindowBlackmanF(const float* src, float* dst, int32_t len, double alpha) {
    ApplyWindow(src, dst, len, [alpha](double x) {
        const double w =
            (alpha + 1.0) * 0.5 - 0.5 * std::cos(kTwoPi * x) - alpha * 0.5 * std::cos(2.0 * kTwoPi * x);
        // At the ends the terms cancel, for alpha 0.16 as 0.58 - 0.5 - 0.08, and rounding can
        // leave a tiny negative weight. A NaN weight also becomes 0 here.
        return w > 0.0 ? w : 0.0;
    });
}

// A length of 5 gives weights 0, 0.5, 1, 0.5, 0. An even length has no sample at the peak: 4 gives
// 0, 2/3, 2/3, 0.
void WindowBartlettF(const float* src, float* dst, int32_t len) {
    // x never exceeds one half, so the triangle is 2x.
    ApplyWindow(src, dst, len, [](double x) { return 2.0 * x; });
}

} // namespace platform
