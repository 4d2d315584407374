#pragma once
// What the image fuzz targets share. Inputs they skip: those whose headers ask for more than
// a few million pixels. The readers allocate the bitmap before the pixel
// data arrives, which is sound (beyond the bitmap limit they refuse) but only
// slows the search. Each check looks at what its format declares; where the
// size may stand anywhere (a JPEG frame, a GIF image descriptor, TIFF tags)
// every place that could hold it counts.

#include <cstddef>
#include <cstdint>

#include "graphics/ZBitmap.h"

namespace imagefuzz {

constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

inline uint32_t LittleEndian16(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
inline uint32_t LittleEndian32(const uint8_t* p) {
    return LittleEndian16(p) | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t)p[3] | (uint32_t)p[2] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[0] << 24;
}

// Some JPEG start-of-frame marker (FF C0 to FF CF but for C4, C8 and CC)
// followed by a length, the precision, and a height and width above the limit.
inline bool DeclaresLargeJpeg(const uint8_t* p, size_t n) {
    for (size_t i = 0; i + 9 <= n; ++i) {
        if (p[i] != 0xFF || (p[i + 1] & 0xF0) != 0xC0) continue;
        if (p[i + 1] == 0xC4 || p[i + 1] == 0xC8 || p[i + 1] == 0xCC) continue;
        const uint64_t height = (uint64_t)p[i + 5] << 8 | p[i + 6];
        const uint64_t width = (uint64_t)p[i + 7] << 8 | p[i + 8];
        if (height * width > kMaxPixels) return true;
    }
    return false;
}

// The header's size, and for type 1 the JPEG's.
inline bool DeclaresLargeZimg(const uint8_t* p, size_t n) {
    if (n >= 12 && (uint64_t)LittleEndian32(p + 4) * LittleEndian32(p + 8) > kMaxPixels) return true;
    return n >= 20 && LittleEndian32(p + 16) == 1 && DeclaresLargeJpeg(p, n);
}

inline bool DeclaresLargePng(const uint8_t* p, size_t n) {
    return n >= 24 && (uint64_t)BigEndian32(p + 16) * BigEndian32(p + 20) > kMaxPixels;
}

inline bool DeclaresLargeTga(const uint8_t* p, size_t n) {
    return n >= 16 && (uint64_t)LittleEndian16(p + 12) * LittleEndian16(p + 14) > kMaxPixels;
}

// Any image separator (0x2C) followed by a position and a large size.
inline bool DeclaresLargeGif(const uint8_t* p, size_t n) {
    for (size_t i = 0; i + 9 <= n; ++i) {
        if (p[i] == 0x2C && (uint64_t)LittleEndian16(p + i + 5) * LittleEndian16(p + i + 7) > kMaxPixels)
            return true;
    }
    return false;
}

// The largest value any ImageWidth (256) and any ImageLength (257) entry of
// type SHORT or LONG could hold, in either byte order.
inline bool DeclaresLargeTiff(const uint8_t* p, size_t n) {
    uint64_t width = 0, length = 0;
    for (size_t i = 0; i + 12 <= n; ++i) {
        for (int big = 0; big < 2; ++big) {
            const uint32_t tag = big ? (uint32_t)p[i] << 8 | p[i + 1] : LittleEndian16(p + i);
            const uint32_t type = big ? (uint32_t)p[i + 2] << 8 | p[i + 3] : LittleEndian16(p + i + 2);
            if ((tag != 256 && tag != 257) || (type != 3 && type != 4)) continue;
            const uint8_t* v = p + i + 8;
            uint64_t value = 0;
            if (type == 3)
                value = big ? (uint32_t)v[0] << 8 | v[1] : LittleEndian16(v);
            else
                value = big ? BigEndian32(v) : LittleEndian32(v);
            uint64_t& side = tag == 256 ? width : length;
            if (value > side) side = value;
        }
    }
    return width * length > kMaxPixels;
}

// Reads every pixel of what a reader left: it must all be addressable.
inline void TouchAllPixels(const ZBitmap& bitmap) {
    if (bitmap.IsEmpty()) return;
    const int64_t n = (int64_t)bitmap.GetWidth() * bitmap.GetHeight();
    volatile uint32_t sum = 0;
    if (bitmap.IsPaletted()) {
        for (int64_t i = 0; i < n; ++i)
            sum = sum + bitmap.GetPalette()[bitmap.GetIndices()[i]].value;
    } else {
        for (int64_t i = 0; i < n; ++i)
            sum = sum + bitmap.GetPixels()[i].value;
    }
}

} // namespace imagefuzz
