#pragma once
// Integer scaling, products, mixes and powers, I32 and I64. All arithmetic
// wraps in two's complement; nothing saturates. Element i of the inputs is
// read before element i of an output is written, so an output may be an
// input of the same index; the two outputs of the two-output kernels must
// differ from each other.
//
//   AddScaled         (values, src, count, a)                values += a * src
//   AddThenScale      (dst, src, count, offset, scale)       (src + offset) * scale
//   AddThenScaleClamp (dst, src, count, offset, scale, low, high)
//                                                            max(min(that, high), low)
//   MulAddScalar      (dst, src, count, scale, offset)       scale * src + offset
//   ScaleToTwo        (out1, out2, src, count, a)            both = a * src
//   AccumulateScaledToTwo (acc1, acc2, src, count, a)        both += a * src
//   MultiplyToTwo     (out1, out2, x, y, count) -> count     both = x * y
//   AccumulateProductToTwo (acc1, acc2, x, y, count) -> count   both += x * y
//   MultiplyScaled    (dst, x, y, count, a)                  a * x * y
//   AddMultiplyScaled (dst, x, y, count, a)                  dst += a * x * y
//   MultiplyByControl (dst, src, control, count, shift)      control[i >> shift] * src
//   AddMultiplyByControl (dst, src, control, count, shift)   dst += that
//   MixTwo            (dst, x, y, count, a, b)               a * x + b * y
//   MixInPlace        (values, y, count, a, b)               a * values + b * y
//   AddMixTwo         (dst, x, y, count, a, b)               dst += a * x + b * y
//   MixTwoByArrays    (dst, x, y, count, gx, gy)             gx * x + gy * y
//   MixInPlaceByArrays (values, y, count, gv, gy)            gv * values + gy * y
//   PowerOf3 / PowerOf4 (dst, src, count)
//   SumOfSquares       (dst, arrays, arrayCount, count)      sum over k of arrays[k][i]^2
//   SumOfSquaresScaled (dst, arrays, arrayCount, count, scale)   scale * that
//
// Only the low five bits of shift count. The control products have an AVX2
// body (also at the AVX-512 level) with the same results; the others one
// body for every level. MultiplyToTwo and AccumulateProductToTwo return the
// count as passed, also for 0 or below.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZIntAddScaledKernel = void(T* values, const T* src, int32_t count, T a);
template <class T> using ZIntTwoScalarsKernel = void(T* dst, const T* src, int32_t count, T a, T b);
template <class T>
using ZIntClampScaleKernel = void(T* dst, const T* src, int32_t count, T offset, T scale, T low, T high);
template <class T> using ZIntToTwoKernel = void(T* out1, T* out2, const T* src, int32_t count, T a);
template <class T>
using ZIntProductToTwoKernel = int32_t(T* out1, T* out2, const T* x, const T* y, int32_t count);
template <class T> using ZIntScaledProductKernel = void(T* dst, const T* x, const T* y, int32_t count, T a);
template <class T>
using ZIntControlKernel = void(T* dst, const T* src, const T* control, int32_t count, uint32_t shift);
template <class T> using ZIntMixKernel = void(T* dst, const T* x, const T* y, int32_t count, T a, T b);
template <class T>
using ZIntMixArraysKernel = void(T* dst, const T* x, const T* y, int32_t count, const T* gx, const T* gy);
template <class T>
using ZIntMixInPlaceArraysKernel = void(T* values, const T* y, int32_t count, const T* gv, const T* gy);
template <class T> using ZIntPowerKernel = void(T* dst, const T* src, int32_t count);
template <class T>
using ZIntSquaresKernel = void(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count);
template <class T>
using ZIntSquaresScaledKernel = void(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count,
                                     T scale);

#define TZ_INT_ARITHMETIC_KERNELS(X, S, T)                                                                   \
    X(ZIntAddScaledKernel<T>, AddScaled##S)                                                                  \
    X(ZIntTwoScalarsKernel<T>, AddThenScale##S)                                                              \
    X(ZIntClampScaleKernel<T>, AddThenScaleClamp##S)                                                         \
    X(ZIntTwoScalarsKernel<T>, MulAddScalar##S)                                                              \
    X(ZIntToTwoKernel<T>, ScaleToTwo##S)                                                                     \
    X(ZIntToTwoKernel<T>, AccumulateScaledToTwo##S)                                                          \
    X(ZIntProductToTwoKernel<T>, MultiplyToTwo##S)                                                           \
    X(ZIntProductToTwoKernel<T>, AccumulateProductToTwo##S)                                                  \
    X(ZIntScaledProductKernel<T>, MultiplyScaled##S)                                                         \
    X(ZIntScaledProductKernel<T>, AddMultiplyScaled##S)                                                      \
    X(ZIntMixKernel<T>, MixTwo##S)                                                                           \
    X(ZIntTwoScalarsKernel<T>, MixInPlace##S)                                                                \
    X(ZIntMixKernel<T>, AddMixTwo##S)                                                                        \
    X(ZIntMixArraysKernel<T>, MixTwoByArrays##S)                                                             \
    X(ZIntMixInPlaceArraysKernel<T>, MixInPlaceByArrays##S)                                                  \
    X(ZIntPowerKernel<T>, PowerOf3##S)                                                                       \
    X(ZIntPowerKernel<T>, PowerOf4##S)                                                                       \
    X(ZIntSquaresKernel<T>, SumOfSquares##S)                                                                 \
    X(ZIntSquaresScaledKernel<T>, SumOfSquaresScaled##S)

#define TZ_DECLARE_KERNEL(Type, Name) extern ZKernel<Type> Name;
TZ_INT_ARITHMETIC_KERNELS(TZ_DECLARE_KERNEL, I32, int32_t)
TZ_INT_ARITHMETIC_KERNELS(TZ_DECLARE_KERNEL, I64, int64_t)
#undef TZ_DECLARE_KERNEL
extern ZKernel<ZIntControlKernel<int32_t>> MultiplyByControlI32;
extern ZKernel<ZIntControlKernel<int64_t>> MultiplyByControlI64;
extern ZKernel<ZIntControlKernel<int32_t>> AddMultiplyByControlI32;
extern ZKernel<ZIntControlKernel<int64_t>> AddMultiplyByControlI64;

#define TZ_INT_CONTROL_BODIES                                                                                \
    ZIntControlKernel<int32_t> MultiplyByControlI32, AddMultiplyByControlI32;                                \
    ZIntControlKernel<int64_t> MultiplyByControlI64, AddMultiplyByControlI64;

#define TZ_DECLARE_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_INT_ARITHMETIC_KERNELS(TZ_DECLARE_BODY, I32, int32_t)
TZ_INT_ARITHMETIC_KERNELS(TZ_DECLARE_BODY, I64, int64_t)
TZ_INT_CONTROL_BODIES
} // namespace kernels::generic
namespace kernels::avx2 {
TZ_INT_CONTROL_BODIES
}
#undef TZ_DECLARE_BODY
#undef TZ_INT_CONTROL_BODIES
