#include "dsp/ZKernelAvx2.h"
#include "dsp/ZPowers.h"

namespace kernels::avx2 {

namespace {

template <class T> void PowerOf3(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count, [](auto x) { return Vec::Mul(Vec::Mul(x, x), x); }, src);
}

template <class T> void PowerOf4(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count,
        [](auto x) {
            const auto square = Vec::Mul(x, x);
            return Vec::Mul(square, square);
        },
        src);
}

template <class T> void SignedSqrt(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    Map(
        dst, count,
        [](auto x) {
            const auto zero = Vec::Zero();
            const auto negative = Vec::Less(x, zero);
            const auto root = Vec::Sqrt(Vec::Select(negative, Vec::Sub(zero, x), x));
            return Vec::Select(negative, Vec::Sub(zero, root), root);
        },
        src);
}

template <class T> void SqrtPositive(T* dst, const T* src, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    // Lanes that are not above 0 (NaN included) become +0 before the root.
    Map(
        dst, count, [](auto x) { return Vec::Sqrt(Vec::And(x, Vec::Greater(x, Vec::Zero()))); }, src);
}

template <class T> void SumOfSquares(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count) {
    using Vec = typename VecOf<T>::Type;
    if (arrayCount == 2) {
        Map(
            dst, count, [](auto a, auto b) { return Vec::MulAdd(b, b, Vec::Mul(a, a)); }, arrays[0],
            arrays[1]);
    } else if (arrayCount >= 3) {
        // Whole-array passes: the same code on every processor.
        if constexpr (sizeof(T) == 4) {
            generic::SumOfSquaresF(dst, arrays, arrayCount, count);
        } else {
            generic::SumOfSquaresD(dst, arrays, arrayCount, count);
        }
    } else {
        Map(
            dst, count, [](auto a) { return Vec::Mul(a, a); }, arrays[0]);
    }
}

template <class T>
void SumOfSquaresScaled(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count, T scale) {
    using Vec = typename VecOf<T>::Type;
    const auto vs = Vec::Set(scale);
    if (arrayCount == 2) {
        Map(
            dst, count, [vs](auto a, auto b) { return Vec::Mul(Vec::MulAdd(b, b, Vec::Mul(a, a)), vs); },
            arrays[0], arrays[1]);
    } else if (arrayCount >= 3) {
        if constexpr (sizeof(T) == 4) {
            generic::SumOfSquaresScaledF(dst, arrays, arrayCount, count, scale);
        } else {
            generic::SumOfSquaresScaledD(dst, arrays, arrayCount, count, scale);
        }
    } else {
        Map(
            dst, count, [vs](auto a) { return Vec::Mul(Vec::Mul(a, a), vs); }, arrays[0]);
    }
}

} // namespace

void PowerOf3F(float* dst, const float* src, int32_t count) {
    PowerOf3(dst, src, count);
}
void PowerOf3D(double* dst, const double* src, int32_t count) {
    PowerOf3(dst, src, count);
}
void PowerOf4F(float* dst, const float* src, int32_t count) {
    PowerOf4(dst, src, count);
}
void PowerOf4D(double* dst, const double* src, int32_t count) {
    PowerOf4(dst, src, count);
}
void SignedSqrtF(float* dst, const float* src, int32_t count) {
    SignedSqrt(dst, src, count);
}
void SignedSqrtD(double* dst, const double* src, int32_t count) {
    SignedSqrt(dst, src, count);
}
void SqrtPositiveF(float* dst, const float* src, int32_t count) {
    SqrtPositive(dst, src, count);
}
void SqrtPositiveD(double* dst, const double* src, int32_t count) {
    SqrtPositive(dst, src, count);
}
void SumOfSquaresF(float* dst, const float* const* arrays, int32_t arrayCount, int32_t count) {
    SumOfSquares(dst, arrays, arrayCount, count);
}
void SumOfSquaresD(double* dst, const double* const* arrays, int32_t arrayCount, int32_t count) {
    SumOfSquares(dst, arrays, arrayCount, count);
}
void SumOfSquaresScaledF(float* dst, const float* const* arrays, int32_t arrayCount, int32_t count,
                         float scale) {
    SumOfSquaresScaled(dst, arrays, arrayCount, count, scale);
}
void SumOfSquaresScaledD(double* dst, const double* const* arrays, int32_t arrayCount, int32_t count,
                         double scale) {
    SumOfSquaresScaled(dst, arrays, arrayCount, count, scale);
}

} // namespace kernels::avx2
