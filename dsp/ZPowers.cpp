/*
 * Raises elements to powers, takes guarded roots and sums squares across several arrays, in scalar
 * code. Sums of one or two arrays run in a single loop, while three or more are accumulated in dst
 * by whole-array platform calls. Overloads of SquarePasses and ScalePass let the templates reach
 * the float or double platform routine by argument type. The registrations at the end give only
 * the roots an AVX-512 body.
 */
#include "dsp/ZPowers.h"

#include <cmath>

#include "platform/perf/VectorOps.h"

namespace kernels::generic {

namespace {

template <class T> void PowerOf3(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        // Multiplying in this fixed order keeps the rounding the same as in the other bodies.
        const T square = x * x;
        dst[i] = square * x;
    }
}

template <class T> void PowerOf4(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Squaring twice takes two multiplications: 3 becomes 9, then 81. The intermediate square
        // is rounded before it is used again.
        const T square = src[i] * src[i];
        dst[i] = square * square;
    }
}

template <class T> void SignedSqrt(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        // Negative input is mirrored, so -4 gives -2. Since -0 is not below 0, it goes to the
        // plain root, which keeps its sign.
        dst[i] = x < 0 ? -std::sqrt(-x) : std::sqrt(x);
    }
}

template <class T> void SqrtPositive(T* dst, const T* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        // The test must stay in this direction: NaN fails x > 0 and becomes 0, whereas an inverted
        // test for x <= 0 would let NaN reach the root.
        dst[i] = x > 0 ? std::sqrt(x) : T(0);
    }
}

// The whole-array passes, one per array, for three or more arrays.
void SquarePasses(float* dst, const float* const* arrays, int32_t arrayCount, int32_t count) {
    // The first pass overwrites dst and so starts the sum; no clearing is needed. When dst is
    // itself the first array, the in-place routine is used.
    if (arrays[0] == dst) {
        platform::VectorSquareInPlaceF(dst, count);
    } else {
        platform::VectorSquareF(arrays[0], dst, count);
    }
    // Starts at 1 because the first square is already in dst. Elements 1, 2 and 3 from three
    // arrays take dst through 1, 5 and 14.
    for (int32_t k = 1; k < arrayCount; ++k)
        platform::VectorAddProductF(arrays[k], arrays[k], dst, count);
}

void SquarePasses(double* dst, const double* const* arrays, int32_t arrayCount, int32_t count) {
    if (arrays[0] == dst) {
        platform::VectorSquareInPlaceD(dst, count);
    } else {
        platform::VectorSquareD(arrays[0], dst, count);
    }
    for (int32_t k = 1; k < arrayCount; ++k)
        platform::VectorAddProductD(arrays[k], arrays[k], dst, count);
}

void ScalePass(float* dst, int32_t count, float scale) {
    platform::VectorMulScalarInPlaceF(scale, dst, count);
}
void ScalePass(double* dst, int32_t count, double scale) {
    platform::VectorMulScalarInPlaceD(scale, dst, count);
}

template <class T> void SumOfSquares(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count) {
    if (arrayCount == 2) {
        const T* a = arrays[0];
        const T* b = arrays[1];
        for (int32_t i = 0; i < count; ++i) {
            // Both squares are formed before the store, which is what allows dst to be either
            // array.
            const T sa = a[i] * a[i];
            const T sb = b[i] * b[i];
            dst[i] = sa + sb;
        }
    } else if (arrayCount >= 3) {
        SquarePasses(dst, arrays, arrayCount, count);
    } else {
        const T* a = arrays[0];
        for (int32_t i = 0; i < count; ++i)
            dst[i] = a[i] * a[i];
    }
}

template <class T>
void SumOfSquaresScaled(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count, T scale) {
    if (arrayCount == 2) {
        const T* a = arrays[0];
        const T* b = arrays[1];
        for (int32_t i = 0; i < count; ++i) {
            const T sa = a[i] * a[i];
            const T sb = b[i] * b[i];
            // The scale is applied to the finished sum, not to each square, as in the pass version
            // below.
            const T sum = sa + sb;
            dst[i] = sum * scale;
        }
    } else if (arrayCount >= 3) {
        SquarePasses(dst, arrays, arrayCount, count);
        // Must follow all the square passes, since squares added later would escape the scale: 1,
        // 2 and 3 with scale 0.5 give 14, then 7.
        ScalePass(dst, count, scale);
    } else {
        const T* a = arrays[0];
        for (int32_t i = 0; i < count; ++i) {
            const T square = a[i] * a[i];
            dst[i] = square * scale;
        }
    }
}

} // namespace

#include "dsp/ZPowersBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2(PowerOf3F);
TZ_KERNEL_GENERIC_AVX2(PowerOf3D);
TZ_KERNEL_GENERIC_AVX2(PowerOf4F);
TZ_KERNEL_GENERIC_AVX2(PowerOf4D);
TZ_KERNEL_GENERIC_AVX2(SumOfSquaresF);
TZ_KERNEL_GENERIC_AVX2(SumOfSquaresD);
TZ_KERNEL_GENERIC_AVX2(SumOfSquaresScaledF);
TZ_KERNEL_GENERIC_AVX2(SumOfSquaresScaledD);
TZ_KERNEL_GENERIC_AVX2_AVX512(SignedSqrtF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SignedSqrtD);
TZ_KERNEL_GENERIC_AVX2_AVX512(SqrtPositiveF);
TZ_KERNEL_GENERIC_AVX2_AVX512(SqrtPositiveD);
