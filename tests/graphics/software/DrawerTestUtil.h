#pragma once
// Bitmaps for the drawer's pixel tests: random pixels from a fixed seed and
// the pixel words to compare.

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/ZBitmap.h"

namespace drawertest {

// Random pixels from a fixed seed, with alphas 0 and 255 among them.
inline ZBitmap RandomBitmap(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    ZBitmap b(ZSize{w, h});
    for (int32_t i = 0; i < w * h; ++i) {
        uint32_t v = random();
        if (i % 5 == 0) v |= 0xFF000000u;
        if (i % 7 == 0) v &= 0x00FFFFFFu;
        b.GetPixels()[i] = ZColor(v);
    }
    return b;
}

// Randomised rounds from a fixed seed: numbers in ranges and raw words
// from one engine, in the order they are asked for.
struct RandomDraws {
    explicit RandomDraws(uint32_t seed) : engine(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(engine); }
    uint32_t Word() { return (uint32_t)engine(); }
    std::mt19937 engine;
};

inline std::vector<uint32_t> PixelsOf(const ZBitmap& b) {
    return {reinterpret_cast<const uint32_t*>(b.GetPixels()),
            reinterpret_cast<const uint32_t*>(b.GetPixels()) + b.GetWidth() * b.GetHeight()};
}

} // namespace drawertest
