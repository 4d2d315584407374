#pragma once
// ZDoubleArray: doubles with room for 8 inside the object, and a stable sort
// that keeps the order of values no more than 1e-10 apart.
// ZChannelPointerArray: an audio buffer's channel pointers, 2 inside.

#include "values/ZInlineArray.h"

class ZDoubleArray : public ZInlineArray<double, 8> {
public:
    // Ascending; values within 1e-10 of each other keep their order.
    void Sort();
};

using ZChannelPointerArray = ZInlineArray<float*, 2>;

// The merge sort of ZDoubleArray on any array of doubles.
void SortDoublesStable(double* values, int32_t count);
