#pragma once
// Positions in short sorted arrays (map buckets, sorted string lists): a
// linear scan up to seven entries, bisection above; and the searches of
// sorted doubles that take values within 1e-10 as equal.

#include <cstdint>

namespace zsorted {

// Where a new key goes among n sorted entries; cmp(i) compares entry i with
// the new key (negative, 0, positive). Equal keys end up next to each other;
// up to seven entries a new key goes before its equals.
template <class Cmp> int32_t InsertPosition(int32_t n, Cmp cmp) {
    if (n <= 7) {
        for (int32_t i = 0; i < n; ++i)
            if (cmp(i) >= 0) return i;
        return n;
    }
    if (cmp(n - 1) <= 0) return n;
    int32_t lo = 0, hi = n - 1;
    if (cmp(lo) >= 0) return lo;
    while (hi > lo + 1) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t c = cmp(mid);
        if (c == 0) return mid;
        if (c < 0)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// Index of an entry equal to the key in [lo, hi], or -1.
template <class Cmp> int32_t Find(int32_t lo, int32_t hi, Cmp cmp) {
    while (lo <= hi) {
        if (hi == lo) return cmp(lo) == 0 ? lo : -1;
        int32_t mid = lo + (hi - lo) / 2;
        int32_t c = cmp(mid);
        if (c == 0) return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Sorted doubles, where values closer than this count as equal.
inline constexpr double kTolerance = 1e-10;

// Three-way comparison of a sorted value with a key, within the tolerance.
inline int32_t CompareTolerant(double value, double key) {
    if (value < key - kTolerance) return -1;
    if (value > key + kTolerance) return 1;
    return 0;
}

// Bisection in the ascending values at(first) .. at(last): an index whose
// value lies within the tolerance of x, else the neighbour below x (above
// with roundUp). A key below the first value gives first, one above the
// last gives last. An empty range gives -1.
template <class At> int32_t SearchTolerant(int32_t first, int32_t last, double x, bool roundUp, At at) {
    if (last < first) return -1;
    if (at(first) >= x - kTolerance) return first;
    if (at(last) <= x + kTolerance) return last;
    int32_t lo = first, hi = last;
    for (;;) {
        if (hi == lo + 1) return roundUp ? hi : lo;
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t c = CompareTolerant(at(mid), x);
        if (c == 0) return mid;
        if (c > 0)
            hi = mid;
        else
            lo = mid;
    }
}

// The interval at(i) .. at(i + 1) of the ascending values at(first) ..
// at(last) that holds x: first below the range, the last interval above
// it, and a value equal to a grid value gives that value's index (the last
// value the last interval). -1 with fewer than two values.
template <class At> int32_t FindIntervalTolerant(int32_t first, int32_t last, double x, At at) {
    if (last - first < 1) return -1;
    if (last - first == 1) return first;
    if (x < at(first) - kTolerance) return first;
    if (x > at(last) + kTolerance) return last - 1;
    const int32_t i = SearchTolerant(first, last, x, false, at);
    return i < last - 1 ? i : last - 1;
}

// Where a record keyed x goes among n ascending keys: before the first key
// not below x (within the tolerance) up to seven entries; above that, after
// the last key when it is not above x, else by bisection rounding up.
template <class At> int32_t InsertPositionTolerant(int32_t n, double x, At at) {
    return InsertPosition(n, [&](int32_t i) { return CompareTolerant(at(i), x); });
}

} // namespace zsorted
