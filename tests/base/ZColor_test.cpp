#include <gtest/gtest.h>

#include "base/ZColor.h"

namespace {

TEST(ZColor, ChannelsLieInMemoryAsBGRA) {
    ZColor c(0x80123456);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(c.B(), 0x56);
    EXPECT_EQ(c.A(), 0x80);
    c.SetChannel(1, 0xAB);
    EXPECT_EQ(c.value, 0x8012AB56u);
}

TEST(ColorHexText, WritesRGBAInUpperCase) {
    EXPECT_EQ(ColorToHexText(0xFFFF0000), "FF0000FF");
    EXPECT_EQ(ColorToHexText(0x80123456), "12345680");
    EXPECT_EQ(ColorToHexText(0x000A0B0C), "0A0B0C00");
}

TEST(ColorHexText, ReadsByTextLength) {
    struct Case {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"FF0000", 0xFFFF0000},
        {"ff0000", 0xFFFF0000},
        {"FF000080", 0x80FF0000},
        {"#FF0000", 0xFF000000},
        {"12345", 0xFF012345},
        {"", 0xFF000000},
        {"12345680", 0x80123456},
        {"aBcD", 0xFF00ABCD},
        // Eight characters always mean RRGGBBAA, even when a non-digit cut
        // the number short: 0x1234 read as RRGGBBAA.
        {"1234zz00", 0x34000012},
        // Seven digits are still RRGGBB: only the low 24 bits count.
        {"1234567", 0xFF234567},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexTextToColor(ZString::FromNarrow(c.text)).value, c.color) << c.text;
    }
}

TEST(ColorHexText, RoundTripsEveryChannel) {
    for (uint32_t v : {0x00000000u, 0xFFFFFFFFu, 0x80123456u, 0x01FEDCBAu}) {
        EXPECT_EQ(HexTextToColor(ColorToHexText(v)).value, v);
    }
}

struct HsvCase {
    uint32_t rgb;
    uint8_t h, s, v;
};

TEST(ColorHSV, ConvertsRGBToHSV) {
    const HsvCase cases[] = {
        {0x00FF00, 85, 255, 255},                             // pure green
        {0xFF0000, 0, 255, 255},                              // pure red
        {0x0000FF, 170, 255, 255},                            // pure blue
        {0x808080, 0, 0, 128},                                // grey
        {0x000000, 0, 0, 0},       {0xFF00FF, 214, 255, 255}, // magenta: R ties with B and wins, hue wraps
        {0xFF0010, 254, 255, 255},                            // red with more blue than green wraps below 256
        {0xFFFF00, 42, 255, 255},                             // yellow: R ties with G and wins
        {0x804020, 14, 191, 128},
    };
    for (const auto& c : cases) {
        uint8_t h, s, v;
        RGBToHSV(ZColor(0x12000000 | c.rgb), h, s, v);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
        EXPECT_EQ(v, c.v) << std::hex << c.rgb;
    }
}

TEST(ColorHSV, ConvertsHSVToRGBAndKeepsAlpha) {
    const HsvCase cases[] = {
        {0xC8C8C8, 0, 0, 200},                                // no saturation: grey of the value
        {0xFF0000, 0, 255, 255},                              // sector 0
        {0x01FF00, 85, 255, 255},                             // sector 1: q = 1 from the 8-bit arithmetic
        {0x0003FF, 170, 255, 255}, {0xFF0005, 255, 255, 255}, // sector 5
        {0x803F20, 14, 191, 128},
    };
    for (const auto& c : cases) {
        ZColor color(0x5A000000);
        HSVToRGB(color, c.h, c.s, c.v);
        EXPECT_EQ(color.value, 0x5A000000u | c.rgb) << int(c.h) << "," << int(c.s) << "," << int(c.v);
    }
}

struct ColorizeCase {
    uint32_t color;
    uint32_t tint;
    bool useTintSaturation;
    bool adjustValue;
    int32_t mode;
    uint32_t result;
};

TEST(ColorizeColor, AppliesTintByModeAndAlpha) {
    const ColorizeCase cases[] = {
        // A transparent tint leaves the colour alone.
        {0x7F336699, 0x00FF0000, true, true, 0, 0x7F336699},
        // An opaque red tint with its own saturation keeps the value 0x99.
        {0x7F336699, 0xFFFF0000, true, false, 0, 0x7F990000},
        // The colour's saturation scaled by the tint's: ((170 + 1) * 255) >> 8 = 170.
        {0x7F336699, 0xFFFF0000, false, false, 0, 0x7F993333},
        // Mode 0, dark tint (v2 = 64): v = ((153 + 1) * 129) >> 8 = 77.
        {0xFF336699, 0xFF400000, true, true, 0, 0xFF4D0000},
        // Mode 0, bright tint: v = 255 - ((103 * 1) >> 8) = 255.
        {0xFF336699, 0xFFFF0000, true, true, 0, 0xFFFF0000},
        // Mode 1: v = 153 + 64 - 128 = 89.
        {0xFF336699, 0xFF400000, true, true, 1, 0xFF590000},
        // Mode 1 clamps at 0.
        {0xFF101010, 0xFF100000, true, true, 1, 0xFF000000},
        // Mode 2: v = 153 + (64 - 128) * 170^2 / 32768 = 153 - 56 = 97.
        {0xFF336699, 0xFF400000, true, true, 2, 0xFF610000},
        // Mode 2 leaves a grey colour's value (no saturation).
        {0xFF808080, 0xFF400000, false, true, 2, 0xFF808080},
        // Half-transparent tint blends: (c * 127 + t * 128) >> 8 per channel.
        {0xFF336699, 0x80FF0000, true, false, 0, 0xFF65324B},
    };
    for (const auto& c : cases) {
        ZColor color(c.color);
        ColorizeColor(color, ZColor(c.tint), c.useTintSaturation, c.adjustValue, c.mode);
        EXPECT_EQ(color.value, c.result) << std::hex << c.color << " " << c.tint << " mode " << c.mode;
    }
}

TEST(WebSafePalette, HoldsTheCubeThenWhite) {
    ZColor palette[256];
    BuildWebSafePalette(palette);
    EXPECT_EQ(palette[0].value, 0xFF000000u);
    EXPECT_EQ(palette[36 * 5 + 6 * 0 + 1].value, 0xFFFF0033u);
    EXPECT_EQ(palette[36 * 1 + 6 * 2 + 3].value, 0xFF336699u);
    EXPECT_EQ(palette[215].value, 0xFFFFFFFFu);
    for (int i = 216; i < 256; ++i)
        EXPECT_EQ(palette[i].value, 0xFFFFFFFFu);
}

} // namespace
