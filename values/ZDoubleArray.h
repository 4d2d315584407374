#pragma once
// ZDoubleArray: doubles with room for 8 inside the object, and a stable sort
// that keeps the order of values no more than 1e-10 apart.
// ZChannelPointerArray: an audio buffer's channel pointers, 2 inside.

#include "values/ZInlineArray.h"

class ZDoubleArray : public ZInlineArray<double, 8> {
public:
    // Ascending; values within 1e-10 of each other keep their order.
    void Sort();

    // On an ascending array, values within 1e-10 taken as equal: an index
    // of first .. last whose value equals the key, else the neighbour below
    // it (above with roundUp); first or last for a key outside the values.
    int32_t Search(int32_t first, int32_t last, double key, bool roundUp) const;
    // The interval i (values i and i + 1) of first .. last that holds the
    // key; first below the values, the last interval above them; -1 with
    // fewer than two values.
    int32_t FindInterval(int32_t first, int32_t last, double key) const;
};

using ZChannelPointerArray = ZInlineArray<float*, 2>;

// The merge sort of ZDoubleArray on any array of doubles.
void SortDoublesStable(double* values, int32_t count);
