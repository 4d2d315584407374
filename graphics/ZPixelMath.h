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
    // The conversion itself truncates inside the range; no rounding call,
    // so the hot line loops inline it.
    if (!(v == v)) return 0;
    if (v >= (double)INT32_MAX) return INT32_MAX;
    if (v <= (double)INT32_MIN) return INT32_MIN;
    return (int32_t)v;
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

// Every channel (a * (255 - w) + b * w) >> 8, for w from 0 to 255. Two
// channels share a word: each sum stays below 65536, so none reaches the
// next channel's bits.
inline ZColor MixChannels(ZColor a, ZColor b, int w) {
    const uint32_t iw = (uint32_t)(255 - w), bw = (uint32_t)w;
    const uint32_t even = (((a.value & 0x00FF00FFu) * iw + (b.value & 0x00FF00FFu) * bw) >> 8) & 0x00FF00FFu;
    const uint32_t odd =
        (((a.value >> 8) & 0x00FF00FFu) * iw + ((b.value >> 8) & 0x00FF00FFu) * bw) & 0xFF00FF00u;
    return ZColor(even | odd);
}

// The colour of a gradient strip at position p of first..last: t = the
// strip's step as a byte, ((p - first) * 255) / (last - first) (a span
// below 2 counts as 1); a at t 0, b at t 255, else the channels mixed.
inline ZColor GradientColorAt(ZColor a, ZColor b, int64_t p, int64_t first, int64_t last) {
    int64_t span = last - first;
    if (span < 2) span = 1;
    const int32_t t = (int32_t)((uint64_t)(((p - first) * 255) / span) & 255);
    if (t == 255) return b;
    if (t == 0) return a;
    return MixChannels(a, b, t);
}

} // namespace zpixel
