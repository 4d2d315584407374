#pragma once
// Sums of coordinates are formed in 64 bits and held to the int32 range, so
// that outside sizes near the limits never wrap.

#include <algorithm>
#include <cstdint>

inline int32_t ClampToInt32(int64_t value) {
    return (int32_t)std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}
