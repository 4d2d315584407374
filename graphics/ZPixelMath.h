#pragma once
// Integer pixel arithmetic and the number conversions the pixel loops use.
// Conversions from floating point never leave the int32 range (NaN gives 0),
// so outside coordinates cannot turn into undefined behaviour.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/ZColor.h"

namespace zpixel {

inline int32_t ClampToInt32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Toward zero.
inline int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    return (int32_t)std::clamp(std::trunc(v), (double)INT32_MIN, (double)INT32_MAX);
}

// To the nearest integer, ties to even.
inline int32_t RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    return (int32_t)std::clamp(std::nearbyint(v), (double)INT32_MIN, (double)INT32_MAX);
}

inline uint8_t ClampByte(int64_t v) {
    return (uint8_t)std::clamp<int64_t>(v, 0, 255);
}

// x / 255 rounded to the nearest, for 0 <= x <= 65535 - 256.
constexpr uint32_t Div255(uint32_t x) {
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Every channel (a * (255 - w) + b * w) >> 8.
inline ZColor MixChannels(ZColor a, ZColor b, int w) {
    ZColor out;
    for (int ch = 0; ch < 4; ++ch)
        out.SetChannel(ch, (uint8_t)((a.Channel(ch) * (255 - w) + b.Channel(ch) * w) >> 8));
    return out;
}

} // namespace zpixel
