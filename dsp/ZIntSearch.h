#pragma once
// Integer searches and distances, I32 and I64 (one body for every level).
//
//   AnyAtLeast / AnyMagnitudeAtLeast (values, count, t)     1 when some values[i]
//                                  (or abs(values[i])) >= t, else 0
//   FindFirstAtLeast / FindFirstMagnitudeAtLeast (values, count, t)
//   FindLastAtLeast / FindLastMagnitudeAtLeast   (values, count, t)
//                                  the first (last) such index, else -1
//   MinAbsDifference / MaxAbsDifference (x, y, count)   over abs(x - y)
//   SumAbsProduct  (x, y, count)   sum of abs(x * y)
//   AbsDistance    (x, y, count)   sum of abs(x - y)
//   AbsDistanceFloored (x, y, count, floor)   sum of abs(max(x, floor) - max(y, floor))
//
// Everything wraps in two's complement; the magnitude of the most negative
// value is itself. Searches stop at the first hit (FindLast scans down from
// count - 1) and read nothing beyond it. Minimum and maximum start from
// element 0, sums from 0 in index order; a count of 0 or below gives 0, -1
// or false.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T> using ZIntAnyKernel = uint8_t(const T* values, int32_t count, T t);
template <class T> using ZIntFindKernel = int32_t(const T* values, int32_t count, T t);
template <class T> using ZIntPairKernel = T(const T* x, const T* y, int32_t count);
template <class T> using ZIntFlooredKernel = T(const T* x, const T* y, int32_t count, T floor);

#define TZ_INT_SEARCH_KERNELS(X, S, T)                                                                       \
    X(ZIntAnyKernel<T>, AnyAtLeast##S)                                                                       \
    X(ZIntAnyKernel<T>, AnyMagnitudeAtLeast##S)                                                              \
    X(ZIntFindKernel<T>, FindFirstAtLeast##S)                                                                \
    X(ZIntFindKernel<T>, FindFirstMagnitudeAtLeast##S)                                                       \
    X(ZIntFindKernel<T>, FindLastAtLeast##S)                                                                 \
    X(ZIntFindKernel<T>, FindLastMagnitudeAtLeast##S)                                                        \
    X(ZIntPairKernel<T>, MinAbsDifference##S)                                                                \
    X(ZIntPairKernel<T>, MaxAbsDifference##S)                                                                \
    X(ZIntPairKernel<T>, SumAbsProduct##S)                                                                   \
    X(ZIntPairKernel<T>, AbsDistance##S)                                                                     \
    X(ZIntFlooredKernel<T>, AbsDistanceFloored##S)

#define TZ_DECLARE_KERNEL(Type, Name) extern ZKernel<Type> Name;
TZ_INT_SEARCH_KERNELS(TZ_DECLARE_KERNEL, I32, int32_t)
TZ_INT_SEARCH_KERNELS(TZ_DECLARE_KERNEL, I64, int64_t)
#undef TZ_DECLARE_KERNEL

#define TZ_DECLARE_BODY(Type, Name) Type Name;
namespace kernels::generic {
TZ_INT_SEARCH_KERNELS(TZ_DECLARE_BODY, I32, int32_t)
TZ_INT_SEARCH_KERNELS(TZ_DECLARE_BODY, I64, int64_t)
} // namespace kernels::generic
#undef TZ_DECLARE_BODY
