// The image readers over arbitrary bytes: the first byte picks ZIMG (even) or
// PNG (odd); the rest is the image. Inputs whose header asks for more than a
// few million pixels are skipped: the readers allocate the bitmap before the
// pixel data arrives, which is sound but only slows the search. A ZIMG image
// of type 1 takes the size its JPEG declares, so there any JPEG frame header
// in the input counts too.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"

namespace {
constexpr uint64_t kMaxPixels = uint64_t{1} << 22;

uint32_t LittleEndian32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t)p[3] | (uint32_t)p[2] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[0] << 24;
}

// Some JPEG start-of-frame marker (FF C0 to FF CF but for C4, C8 and CC)
// followed by a length, the precision, and a height and width above the limit.
bool DeclaresLargeJpeg(const uint8_t* p, size_t n) {
    for (size_t i = 0; i + 9 <= n; ++i) {
        if (p[i] != 0xFF || (p[i + 1] & 0xF0) != 0xC0) continue;
        if (p[i + 1] == 0xC4 || p[i + 1] == 0xC8 || p[i + 1] == 0xCC) continue;
        const uint64_t height = (uint64_t)p[i + 5] << 8 | p[i + 6];
        const uint64_t width = (uint64_t)p[i + 7] << 8 | p[i + 8];
        if (height * width > kMaxPixels) return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool png = data[0] & 1;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;
    if (!png && length >= 12 && (uint64_t)LittleEndian32(image + 4) * LittleEndian32(image + 8) > kMaxPixels)
        return 0;
    if (png && length >= 24 && (uint64_t)BigEndian32(image + 16) * BigEndian32(image + 20) > kMaxPixels)
        return 0;
    if (!png && length >= 20 && LittleEndian32(image + 16) == 1 && DeclaresLargeJpeg(image, length)) return 0;
    ZBitmap bitmap;
    try {
        if (png) {
            ZMemoryStream stream;
            stream.Attach(image, (int64_t)length);
            bitmap.LoadPNG(stream);
        } else {
            bitmap.LoadZIMG(image, (int64_t)length);
        }
    } catch (const ZException&) {
        // Damaged input is reported, never read on.
    }
    // Whatever was read must be addressable in full.
    if (!bitmap.IsEmpty()) {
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
    return 0;
}
