#pragma once
// Small helpers for pixel-exact bitmap tests.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/ZBitmap.h"

// A 32-bit bitmap with the given pixels, row by row.
inline ZBitmap MakeBitmap(int32_t w, int32_t h, std::initializer_list<uint32_t> values) {
    ZBitmap b(ZSize{w, h});
    EXPECT_EQ((int64_t)values.size(), (int64_t)w * h);
    int i = 0;
    for (uint32_t v : values)
        b.GetPixels()[i++] = ZColor(v);
    return b;
}

// A bitmap whose pixel (x, y) is 0xFF000000 | x << 8 | y, so every pixel
// tells where it came from.
inline ZBitmap MakeCoordinateBitmap(int32_t w, int32_t h) {
    ZBitmap b(ZSize{w, h});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = ZColor(0xFF000000u | (uint32_t)x << 8 | (uint32_t)y);
    return b;
}

inline std::vector<uint32_t> Pixels(const ZBitmap& b) {
    std::vector<uint32_t> out((size_t)b.GetWidth() * b.GetHeight());
    if (!out.empty()) std::memcpy(out.data(), b.GetPixels(), out.size() * 4);
    return out;
}
