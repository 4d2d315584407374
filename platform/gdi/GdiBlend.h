#pragma once
// The arithmetic of AlphaBlend, a pixel at a time and as runs.

#include <cstdint>

namespace platform {

// x / 255 rounded on the two 16-bit lanes of a word (bytes 0 and 2 hold the
// results), as zpixel::Div255 of graphics/ZPixelMath.h does on one.
constexpr uint32_t GdiDiv255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Every byte times m / 255, rounded.
constexpr uint32_t GdiScaleBytes(uint32_t c, uint32_t m) {
    return GdiDiv255Lanes((c & 0x00FF00FFu) * m) | GdiDiv255Lanes(((c >> 8) & 0x00FF00FFu) * m) << 8;
}

// Byte-wise sum held at 255.
constexpr uint32_t GdiAddBytesSaturated(uint32_t a, uint32_t b) {
    uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
    // A lane that carried into bit 8 becomes 0x1FF, whose low byte is 255.
    rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
    ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
    return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

// A premultiplied source pixel (already scaled by the constant alpha) over d.
constexpr uint32_t GdiOverPremultiplied(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (s == 0) return d;
    return GdiAddBytesSaturated(s, GdiScaleBytes(d, 255 - a));
}

// div255(s * k + d * (255 - k)) on every byte.
constexpr uint32_t GdiMixConstant(uint32_t d, uint32_t s, uint32_t k) {
    const uint32_t rb = GdiDiv255Lanes((s & 0x00FF00FFu) * k + (d & 0x00FF00FFu) * (255 - k));
    const uint32_t ag = GdiDiv255Lanes(((s >> 8) & 0x00FF00FFu) * k + ((d >> 8) & 0x00FF00FFu) * (255 - k));
    return rb | ag << 8;
}

// Blends n source pixels over n destination pixels with constant alpha k.
using GdiBlendRun = void (*)(uint32_t* d, const uint32_t* s, int64_t n, uint32_t k);
GdiBlendRun ChooseGdiBlendRun(uint8_t constantAlpha, bool perPixelAlpha);

} // namespace platform
