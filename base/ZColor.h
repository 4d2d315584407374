#pragma once
// ZColor and the colour helpers shared by the drawing stack, the style and
// the presets.

#include <cstdint>

#include "base/ZString.h"

// A 32-bit colour 0xAARRGGBB. On this little-endian target the bytes lie in
// memory as B, G, R, A, which is what the pixel loops index.
struct ZColor {
    uint32_t value = 0;

    constexpr ZColor() = default;
    constexpr ZColor(uint32_t v) : value(v) {}
    static constexpr ZColor FromARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
        return ZColor((uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b);
    }

    constexpr uint8_t B() const { return (uint8_t)value; }
    constexpr uint8_t G() const { return (uint8_t)(value >> 8); }
    constexpr uint8_t R() const { return (uint8_t)(value >> 16); }
    constexpr uint8_t A() const { return (uint8_t)(value >> 24); }
    // Channel i in memory order: 0 B, 1 G, 2 R, 3 A.
    constexpr uint8_t Channel(int i) const { return (uint8_t)(value >> (8 * i)); }

    constexpr void SetB(uint8_t v) { SetChannel(0, v); }
    constexpr void SetG(uint8_t v) { SetChannel(1, v); }
    constexpr void SetR(uint8_t v) { SetChannel(2, v); }
    constexpr void SetA(uint8_t v) { SetChannel(3, v); }
    constexpr void SetChannel(int i, uint8_t v) {
        value = (value & ~(0xFFu << (8 * i))) | ((uint32_t)v << (8 * i));
    }
    // B, G and R as one word, alpha cleared.
    constexpr uint32_t RGB() const { return value & 0xFFFFFF; }

    friend constexpr bool operator==(ZColor a, ZColor b) { return a.value == b.value; }
    friend constexpr bool operator!=(ZColor a, ZColor b) { return a.value != b.value; }
};
static_assert(sizeof(ZColor) == 4);

// Eight upper-case hex digits R, G, B, A: opaque red is "FF0000FF".
ZString ColorToHexText(ZColor color);
// Leading hex digits of the text; a text of exactly 8 characters is
// RRGGBBAA, anything else RRGGBB with alpha 255.
ZColor HexTextToColor(const ZString& text);

// Hue 0..255 around the circle (0 red, 85 green, 170 blue); saturation and
// value 0..255. The alpha is neither read nor written.
void RGBToHSV(ZColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value);
void HSVToRGB(ZColor& color, uint8_t hue, uint8_t saturation, uint8_t value);

// Brightness modes of ColorizeColor.
enum ZColorizeBrightnessMode : int32_t {
    kColorizeFullBrightness = 0,
    kColorizeLinearBrightness = 1,
    kColorizeBrightnessOnlySaturated = 2,
};

// Recolours the colour with the tint's hue (and saturation), laid over the
// colour by the tint's alpha. The colour keeps its own alpha.
void ColorizeColor(ZColor& color, ZColor tint, bool useTintSaturation, bool adjustValue, int32_t mode);

// The 216 web-safe colours (36 r + 6 g + b), then 40 entries of opaque white.
void BuildWebSafePalette(ZColor palette[256]);
