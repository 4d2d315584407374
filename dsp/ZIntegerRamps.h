#pragma once
// Integer ramps, running sums and differences, in a 32-bit (I32) and a 64-bit
// (I64) form, one body for every processor. All arithmetic wraps in two's
// complement (as unsigned sums: no overflow is undefined).
//
//   IntRampClampHigh (values, count, start, step, high) -> next value
//   IntRampUntilHigh (values, count, start, step, high, stored) -> next value
//   IntRampClamp     (values, count, start, step, low, high) -> next value
//   IntRampUntil     (values, count, start, step, low, high, stored) -> next value
//   AddRamp          (values, count, a, step)      values[i] += a, then a += step
//   RunningSum       (dst, src, count, start)      dst[i] = start + src[1] + ... + src[i];
//                                                  reads src[count] too -> the final sum
//   FirstDifference  (dst, src, count, previous)   dst[i] = src[i] - src[i - 1] -> src[count - 1]
//   SecondDifference (dst, src, count, previousInput*, previousDifference*)
//
// The bounded ramps run a 64-bit value a (start, step and the limits are 64
// bits in both forms; the I32 forms store its low 32 bits). The limit in
// force: the High forms high; the others high when step >= 0, else low.
// Clamp forms store a, then a = a + step held at the limit (the first element
// is start even beyond it; a High form with a negative step still holds at
// high). Until forms store a, then a = a + step, and stop when a > high
// (rising) or a < low (falling), writing into stored the index of the last
// element written; without a stop stored gets count. A count of 0 or below
// writes nothing, returns start (or the state passed in) and gives stored
// the count itself. dst may be src.

#include <cstdint>

#include "dsp/ZKernel.h"

template <class T>
using ZIntRampClampHighKernel = int64_t(T* values, int32_t count, int64_t start, int64_t step, int64_t high);
template <class T>
using ZIntRampUntilHighKernel = int64_t(T* values, int32_t count, int64_t start, int64_t step, int64_t high,
                                        int32_t* stored);
template <class T>
using ZIntRampClampKernel = int64_t(T* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                    int64_t high);
template <class T>
using ZIntRampUntilKernel = int64_t(T* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                    int64_t high, int32_t* stored);
template <class T> using ZAddRampIntKernel = void(T* values, int32_t count, T a, T step);
template <class T> using ZRunningSumIntKernel = T(T* dst, const T* src, int32_t count, T start);
template <class T>
using ZSecondDifferenceIntKernel = void(T* dst, const T* src, int32_t count, T* previousInput,
                                        T* previousDifference);

#define TZ_INTEGER_RAMPS_KERNELS(X)                                                                          \
    X(ZIntRampClampHighKernel, IntRampClampHigh)                                                             \
    X(ZIntRampUntilHighKernel, IntRampUntilHigh)                                                             \
    X(ZIntRampClampKernel, IntRampClamp)                                                                     \
    X(ZIntRampUntilKernel, IntRampUntil)                                                                     \
    X(ZAddRampIntKernel, AddRamp)                                                                            \
    X(ZRunningSumIntKernel, RunningSum)                                                                      \
    X(ZRunningSumIntKernel, FirstDifference)                                                                 \
    X(ZSecondDifferenceIntKernel, SecondDifference)

#define TZ_INTEGER_RAMPS_EXTERN(Type, Name)                                                                  \
    extern ZKernel<Type<int32_t>> Name##I32;                                                                 \
    extern ZKernel<Type<int64_t>> Name##I64;
TZ_INTEGER_RAMPS_KERNELS(TZ_INTEGER_RAMPS_EXTERN)
#undef TZ_INTEGER_RAMPS_EXTERN

#define TZ_INTEGER_RAMPS_BODY(Type, Name)                                                                    \
    Type<int32_t> Name##I32;                                                                                 \
    Type<int64_t> Name##I64;
namespace kernels::generic {
TZ_INTEGER_RAMPS_KERNELS(TZ_INTEGER_RAMPS_BODY)
}
#undef TZ_INTEGER_RAMPS_BODY
