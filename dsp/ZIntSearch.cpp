/*
 * Searches integer arrays for a threshold and reduces pairs of arrays to a minimum, a maximum or a
 * sum. A few templates hold the loops and take the varying part as a function: the key to compare,
 * the test for a better distance, the term to add. TZ_INT_SEARCH_DEFINE turns them into named
 * functions for each element type, and the last lines run over the same name list that the header
 * declares from. No state is kept between calls.
 */
#include "dsp/ZIntSearch.h"

#include "dsp/ZWrapping.h"

namespace kernels::generic {
namespace {

// The identity key, so that plain and magnitude searches share one loop.
template <class T> T Itself(T v) {
    return v;
}
// The most negative value stays negative here and so misses a threshold of 0 or more: with t = 1 a
// search finds -5 but not the int32_t -2147483648.
template <class T> T Magnitude(T v) {
    return WrapAbs(v);
}

// Equality counts as a hit: {1, 4, 7} with t = 4 gives 1. The Any forms test this result with >=
// 0, because index 0 is a hit too.
template <class T, class Key> int32_t FirstAtLeast(const T* values, int32_t count, T t, Key key) {
    for (int32_t i = 0; i < count; ++i) {
        if (key(values[i]) >= t) return i;
    }
    return -1;
}

// Scanning down makes the first hit met the highest index: {5, 1, 6, 2} with t = 5 gives 2 after
// two reads. A count of 0 starts i at -1, which skips the loop.
template <class T, class Key> int32_t LastAtLeast(const T* values, int32_t count, T t, Key key) {
    for (int32_t i = count - 1; i >= 0; --i) {
        if (key(values[i]) >= t) return i;
    }
    return -1;
}

// The extreme of abs(x - y), starting from element 0.
template <class T, class Better> T ExtremeDistance(const T* x, const T* y, int32_t count, Better better) {
    // Has to come before the read of x[0].
    if (count <= 0) return 0;
    // A minimum seeded with 0 instead could never rise to the true smallest distance.
    T r = WrapAbs(WrapSub(x[0], y[0]));
    for (int32_t i = 1; i < count; ++i) {
        // The difference wraps before its magnitude is taken: for int32_t, 2147483647 and -1 give
        // -2147483648, which then ranks as the smallest distance.
        const T d = WrapAbs(WrapSub(x[i], y[i]));
        if (better(d, r)) r = d;
    }
    return r;
}

// The term gets an index, not an element, so that it can read two arrays. T cannot be deduced from
// the arguments, hence the explicit WrappedSum<T> in the callers.
template <class T, class Term> T WrappedSum(int32_t count, Term term) {
    T r = 0;
    for (int32_t i = 0; i < count; ++i)
        r = WrapAdd(r, term(i));
    return r;
}

// Used on both sides of a distance: with floor 3, the pair 1 and 7 adds 4, while 1 and 2 both
// become 3 and add 0.
template <class T> T Floored(T v, T floor) {
    return v < floor ? floor : v;
}

} // namespace

// S is the name suffix and T the element type. SumAbsProduct takes the magnitude after the product
// has wrapped, so in I32 65536 * 65536 adds 0.
#define TZ_INT_SEARCH_DEFINE(S, T)                                                                           \
    uint8_t AnyAtLeast##S(const T* values, int32_t count, T t) {                                             \
        return FirstAtLeast(values, count, t, Itself<T>) >= 0;                                               \
    }                                                                                                        \
    uint8_t AnyMagnitudeAtLeast##S(const T* values, int32_t count, T t) {                                    \
        return FirstAtLeast(values, count, t, Magnitude<T>) >= 0;                                            \
    }                                                                                                        \
    int32_t FindFirstAtLeast##S(const T* values, int32_t count, T t) {                                       \
        return FirstAtLeast(values, count, t, Itself<T>);                                                    \
    }                                                                                                        \
    int32_t FindFirstMagnitudeAtLeast##S(const T* values, int32_t count, T t) {                              \
        return FirstAtLeast(values, count, t, Magnitude<T>);                                                 \
    }                                                                                                        \
    int32_t FindLastAtLeast##S(const T* values, int32_t count, T t) {                                        \
        return LastAtLeast(values, count, t, Itself<T>);                                                     \
    }                                                                                                        \
    int32_t FindLastMagnitudeAtLeast##S(const T* values, int32_t count, T t) {                               \
        return LastAtLeast(values, count, t, Magnitude<T>);                                                  \
    }                                                                                                        \
    T MinAbsDifference##S(const T* x, const T* y, int32_t count) {                                           \
        return ExtremeDistance(x, y, count, [](T d, T r) { return d < r; });                                 \
    }                                                                                                        \
    T MaxAbsDifference##S(const T* x, const T* y, int32_t count) {                                           \
        return ExtremeDistance(x, y, count, [](T d, T r) { return d > r; });                                 \
    }                                                                                                        \
    T SumAbsProduct##S(const T* x, const T* y, int32_t count) {                                              \
        return WrappedSum<T>(count, [=](int32_t i) { return WrapAbs(WrapMul(x[i], y[i])); });                \
    }                                                                                                        \
    T AbsDistance##S(const T* x, const T* y, int32_t count) {                                                \
        return WrappedSum<T>(count, [=](int32_t i) { return WrapAbs(WrapSub(x[i], y[i])); });                \
    }                                                                                                        \
    T AbsDistanceFloored##S(const T* x, const T* y, int32_t count, T floor) {                                \
        return WrappedSum<T>(                                                                                \
            count, [=](int32_t i) { return WrapAbs(WrapSub(Floored(x[i], floor), Floored(y[i], floor))); }); \
    }

TZ_INT_SEARCH_DEFINE(I32, int32_t)
TZ_INT_SEARCH_DEFINE(I64, int64_t)
#undef TZ_INT_SEARCH_DEFINE

} // namespace kernels::generic

// Type goes unused here; the list carries it for the declarations in the header.
#define TZ_DEFINE_KERNEL(Type, Name) TZ_KERNEL_GENERIC(Name);
TZ_INT_SEARCH_KERNELS(TZ_DEFINE_KERNEL, I32, int32_t)
TZ_INT_SEARCH_KERNELS(TZ_DEFINE_KERNEL, I64, int64_t)
#undef TZ_DEFINE_KERNEL
