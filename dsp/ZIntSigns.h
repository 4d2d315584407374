#pragma once
// Integer signs, thresholds and clamps, I32 and I64. Everything wraps in
// two's complement: negating the most negative value gives itself, as does
// its magnitude. Flags are bytes (1 or 0 written; any non-zero read as set).
// Element i is read before it is written, so dst may be src.
//
//   NegateInPlace (values, count) / Negate (dst, src, count)        -x
//   OneMinusInPlace (values, count) / OneMinus (dst, src, count)    1 - x
//   SignFlags      (flags, src, count)             1 where x < 0
//   SplitSignMagnitude (flags, magnitude, src, count)   1 where x <= 0 (zero
//                  flagged), magnitude abs(x); ApplySignFlags undoes it
//   ApplySignFlags (dst, src, flags, count)        -x where the flag is set
//   ReplaceSmall   (dst, src, count, threshold, replacement)
//   ReplaceSmallInPlace (values, count, threshold, replacement)
//                  replacement where abs(x) < threshold (in place, other
//                  elements are not written)
//   SubtractFromScalar (dst, src, count, a)        a - x
//   ZeroBelow      (dst, src, count, threshold)    0 where x < threshold
//   ZeroNegatives  (dst, src, count)               max(x, 0)
//   ClampArray     (dst, src, count, low, high)    max(min(x, high), low)
//   ClampSymmetric (dst, src, count, limit)        max(min(x, limit), -limit)
//   ClampSymmetricArray (dst, src, count, limits)  the same with limits[i]
//   ToggleSignBitI32 (values, count)               x - 0x80000000 on 32-bit words
//
// The clamps take the upper bound first, so a lower bound above the upper one
// wins. ZeroNegatives has an AVX2 body (also at the AVX-512 level) with the
// same results; the others one body for every level.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZIntInPlaceKernel = void(T* values, int32_t count);
template <class T> using ZIntMapKernel = void(T* dst, const T* src, int32_t count);
template <class T> using ZIntFlagsKernel = void(uint8_t* flags, const T* src, int32_t count);
template <class T> using ZIntSplitKernel = void(uint8_t* flags, T* magnitude, const T* src, int32_t count);
template <class T>
using ZIntApplyFlagsKernel = void(T* dst, const T* src, const uint8_t* flags, int32_t count);
template <class T>
using ZIntReplaceKernel = void(T* dst, const T* src, int32_t count, T threshold, T replacement);
template <class T>
using ZIntReplaceInPlaceKernel = void(T* values, int32_t count, T threshold, T replacement);
template <class T> using ZIntMapScalarKernel = void(T* dst, const T* src, int32_t count, T a);
template <class T> using ZIntClampKernel = void(T* dst, const T* src, int32_t count, T low, T high);
template <class T> using ZIntClampArrayKernel = void(T* dst, const T* src, int32_t count, const T* limits);

#define TZ_INT_SIGN_KERNELS(X, S, T)                                                                         \
    X(ZIntInPlaceKernel<T>, NegateInPlace##S)                                                                \
    X(ZIntMapKernel<T>, Negate##S)                                                                           \
    X(ZIntInPlaceKernel<T>, OneMinusInPlace##S)                                                              \
    X(ZIntMapKernel<T>, OneMinus##S)                                                                         \
    X(ZIntFlagsKernel<T>, SignFlags##S)                                                                      \
    X(ZIntSplitKernel<T>, SplitSignMagnitude##S)                                                             \
    X(ZIntApplyFlagsKernel<T>, ApplySignFlags##S)                                                            \
    X(ZIntReplaceKernel<T>, ReplaceSmall##S)                                                                 \
    X(ZIntReplaceInPlaceKernel<T>, ReplaceSmallInPlace##S)                                                   \
    X(ZIntMapScalarKernel<T>, SubtractFromScalar##S)                                                         \
    X(ZIntMapScalarKernel<T>, ZeroBelow##S)                                                                  \
    X(ZIntClampKernel<T>, ClampArray##S)                                                                     \
    X(ZIntMapScalarKernel<T>, ClampSymmetric##S)                                                             \
    X(ZIntClampArrayKernel<T>, ClampSymmetricArray##S)

#define TZ_DECLARE_KERNEL(Type, Name) extern ZKernel<Type> Name;
TZ_INT_SIGN_KERNELS(TZ_DECLARE_KERNEL, I32, int32_t)
TZ_INT_SIGN_KERNELS(TZ_DECLARE_KERNEL, I64, int64_t)
TZ_DECLARE_KERNEL(ZIntMapKernel<int32_t>, ZeroNegativesI32)
TZ_DECLARE_KERNEL(ZIntMapKernel<int64_t>, ZeroNegativesI64)
TZ_DECLARE_KERNEL(ZIntInPlaceKernel<int32_t>, ToggleSignBitI32)
#undef TZ_DECLARE_KERNEL

#define TZ_DECLARE_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_INT_SIGN_KERNELS(TZ_DECLARE_BODY, I32, int32_t)
TZ_INT_SIGN_KERNELS(TZ_DECLARE_BODY, I64, int64_t)
ZIntMapKernel<int32_t> ZeroNegativesI32;
ZIntMapKernel<int64_t> ZeroNegativesI64;
ZIntInPlaceKernel<int32_t> ToggleSignBitI32;
} // namespace kernels::generic
namespace kernels::avx2 {
ZIntMapKernel<int32_t> ZeroNegativesI32;
ZIntMapKernel<int64_t> ZeroNegativesI64;
} // namespace kernels::avx2
#undef TZ_DECLARE_BODY
