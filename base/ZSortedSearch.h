#pragma once
// Positions in short sorted arrays (map buckets, sorted string lists): a
// linear scan up to seven entries, bisection above.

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

} // namespace zsorted
