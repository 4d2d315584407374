/*
 * Writes bounded integer ramps, adds ramps to arrays, and computes running sums and first and
 * second differences. The bounded ramps, sums and differences hand back the state they end with,
 * so a long array can be processed in blocks by feeding that state into the next call. The bounded
 * ramps pick their direction once, before the loop, and keep their value in 64 bits even when they
 * store 32. The other loops work at the width of T.
 */
#include "dsp/ZIntegerRamps.h"

#include <type_traits>

namespace kernels::generic {

namespace {

// Sums and differences that wrap instead of overflowing.
template <class T> T WrapAdd(T a, T b) {
    using U = std::make_unsigned_t<T>;
    // Unsigned arithmetic is defined modulo the word size, and the cast back gives the signed
    // reading: for int32_t, 2147483647 + 1 gives -2147483648.
    return (T)((U)a + (U)b);
}
template <class T> T WrapSub(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return (T)((U)a - (U)b);
}

// One loop per direction, as the floating bounded ramps.
template <bool kRising, class T>
int64_t IntClampRun(T* values, int32_t count, int64_t a, int64_t step, int64_t limit) {
    // Start 0, step 4 and limit 10 with count 5 store 0, 4, 8, 10, 10 and return 10.
    for (int32_t i = 0; i < count; ++i) {
        // Only the stored copy is narrowed. The limit is compared with the full 64-bit value, so a
        // limit outside the 32-bit range lets I32 elements wrap while a climbs on.
        values[i] = (T)a;
        const int64_t s = WrapAdd(a, step);
        // kRising selects the bounded side, not the sign of step. The High form passes true for
        // any step: start 10, step -3 and high 5 store 10, 5, 2.
        if constexpr (kRising) {
            a = s < limit ? s : limit;
        } else {
            a = s > limit ? s : limit;
        }
    }
    return a;
}

// Start 0, step 4 and limit 10 with count 8 store 0, 4, 8, set stored to 2 and return 12. A stop
// after the last element gives count - 1, which keeps it distinct from count, the mark of no stop.
template <bool kRising, class T>
int64_t IntUntilRun(T* values, int32_t count, int64_t a, int64_t step, int64_t limit, int32_t* stored) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = (T)a;
        a = WrapAdd(a, step);
        // Tests the next value, after the current one is stored, so a start beyond the limit is
        // still written. Landing exactly on the limit is no stop.
        if (kRising ? a > limit : a < limit) {
            *stored = i;
            // The value past the limit is returned as it is, not held as in the clamp form.
            return a;
        }
    }
    *stored = count;
    return a;
}

// A step of 0 counts as rising, so only high applies: start 20 with high 10 stores 20, then 10 for
// the rest.
template <class T>
int64_t IntClamp(T* values, int32_t count, int64_t start, int64_t step, int64_t low, int64_t high) {
    return step >= 0 ? IntClampRun<true>(values, count, start, step, high)
                     : IntClampRun<false>(values, count, start, step, low);
}

// With step 0 and a start not above high there is no stop, and stored gets count.
template <class T>
int64_t IntUntil(T* values, int32_t count, int64_t start, int64_t step, int64_t low, int64_t high,
                 int32_t* stored) {
    return step >= 0 ? IntUntilRun<true>(values, count, start, step, high, stored)
                     : IntUntilRun<false>(values, count, start, step, low, stored);
}

// {10, 10, 10} with a = 1 and step = 2 becomes 11, 13, 15. The advanced a is not returned, so a
// caller working in blocks has to add count * step itself.
template <class T> void AddRamp(T* values, int32_t count, T a, T step) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = WrapAdd(values[i], a);
        a = WrapAdd(a, step);
    }
}

// src needs count + 1 elements, and src[0] is not read: {9, 1, 2, 3} with count 3 and start 5
// stores 5, 6, 8 and returns 11, the start for a next block at src + count.
template <class T> T RunningSum(T* dst, const T* src, int32_t count, T acc) {
    for (int32_t i = 0; i < count; ++i) {
        // Reading ahead of the store also allows dst to be src + 1.
        const T next = src[i + 1];
        dst[i] = acc;
        acc = WrapAdd(acc, next);
    }
    return acc;
}

// {5, 9, 7} with previous 2 stores 3, 4, -2 and returns 7.
template <class T> T FirstDifference(T* dst, const T* src, int32_t count, T previous) {
    for (int32_t i = 0; i < count; ++i) {
        // The input is kept in a local because, with dst equal to src, src[i - 1] already holds a
        // difference.
        const T x = src[i];
        dst[i] = WrapSub(x, previous);
        previous = x;
    }
    return previous;
}

// From a zero state, {1, 4, 9} stores 1, 2, 2 and leaves 9 as the previous input and 5 as the
// previous difference.
template <class T>
void SecondDifference(T* dst, const T* src, int32_t count, T* previousInput, T* previousDifference) {
    // An empty call returns before either state pointer is used.
    if (count <= 0) return;
    T p = *previousInput, q = *previousDifference;
    for (int32_t i = 0; i < count; ++i) {
        const T x = src[i];
        const T d = WrapSub(x, p);
        dst[i] = WrapSub(d, q);
        p = x;
        q = d;
    }
    *previousInput = p;
    *previousDifference = q;
}

} // namespace

// The High forms fix the rising direction; the plain forms let the sign of step choose. Bounds and
// steps of the bounded ramps stay int64_t in both expansions.
#define TZ_INTEGER_RAMPS_DEFINE(S, T)                                                                        \
    int64_t IntRampClampHigh##S(T* values, int32_t count, int64_t start, int64_t step, int64_t high) {       \
        return IntClampRun<true>(values, count, start, step, high);                                          \
    }                                                                                                        \
    int64_t IntRampUntilHigh##S(T* values, int32_t count, int64_t start, int64_t step, int64_t high,         \
                                int32_t* stored) {                                                           \
        return IntUntilRun<true>(values, count, start, step, high, stored);                                  \
    }                                                                                                        \
    int64_t IntRampClamp##S(T* values, int32_t count, int64_t start, int64_t step, int64_t low,              \
                            int64_t high) {                                                                  \
        return IntClamp(values, count, start, step, low, high);                                              \
    }                                                                                                        \
    int64_t IntRampUntil##S(T* values, int32_t count, int64_t start, int64_t step, int64_t low,              \
                            int64_t high, int32_t* stored) {                                                 \
        return IntUntil(values, count, start, step, low, high, stored);                                      \
    }                                                                                                        \
    void AddRamp##S(T* values, int32_t count, T a, T step) {                                                 \
        AddRamp(values, count, a, step);                                                                     \
    }                                                                                                        \
    T RunningSum##S(T* dst, const T* src, int32_t count, T start) {                                          \
        return RunningSum(dst, src, count, start);                                                           \
    }                                                                                                        \
    T FirstDifference##S(T* dst, const T* src, int32_t count, T previous) {                                  \
        return FirstDifference(dst, src, count, previous);                                                   \
    }                                                                                                        \
    void SecondDifference##S(T* dst, const T* src, int32_t count, T* previousInput, T* previousDifference) { \
        SecondDifference(dst, src, count, previousInput, previousDifference);                                \
    }
TZ_INTEGER_RAMPS_DEFINE(I32, int32_t)
TZ_INTEGER_RAMPS_DEFINE(I64, int64_t)
#undef TZ_INTEGER_RAMPS_DEFINE

} // namespace kernels::generic

// This list has no suffix parameter, so each entry registers both widths here.
#define TZ_INTEGER_RAMPS_KERNEL(Type, Name)                                                                  \
    TZ_KERNEL_GENERIC(Name##I32);                                                                            \
    TZ_KERNEL_GENERIC(Name##I64);
TZ_INTEGER_RAMPS_KERNELS(TZ_INTEGER_RAMPS_KERNEL)
#undef TZ_INTEGER_RAMPS_KERNEL
