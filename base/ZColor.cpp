/*
 * Converts colours to hex text and back, and between RGB and 8-bit hue, saturation and value,
 * tints one colour with another and fills a fixed palette. It is integer arithmetic on the
 * arguments, with no shared state. Tinting takes both colours to HSV, combines them there, returns
 * to RGB and blends by alpha.
 */
#include "base/ZColor.h"

#include <algorithm>

ZString ColorToHexText(ZColor color) {
    static const char kDigits[] = "0123456789ABCDEF";
    const uint8_t bytes[4] = {color.R(), color.G(), color.B(), color.A()};
    char text[8];
    for (int i = 0; i < 4; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return ZString::FromNarrowCount(text, 8);
}

// "FF0000FF" reads as 0xFF0000FF, and moving its last byte to the top gives 0xFFFF0000, opaque
// red. An empty text gives opaque black.
ZColor HexTextToColor(const ZString& text) {
    uint32_t number = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        ZChar c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        number = number << 4 | digit;
    }
    // The form follows the text's length, not how many digits were read.
    if (text.Length() == 8) return ZColor(number >> 8 | number << 24);
    return ZColor(0xFF000000u | (number & 0xFFFFFF));
}

void RGBToHSV(ZColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value) {
    const int r = color.R(), g = color.G(), b = color.B();
    const int v = std::max({r, g, b});
    const int m = std::min({r, g, b});
    value = (uint8_t)v;
    if (v == m) {
        hue = 0;
        saturation = 0;
        return;
    }
    const int d = v - m;
    saturation = (uint8_t)(d * 255 / v);
    // Hues reach 42 steps either side of 0, 85 or 170. Red 255, green 0, blue 128 gives -21,
    // stored as 235.
    int h;
    // Ties go to the earlier channel: R before G before B.
    if (v == r)
        h = (g - b) * 255 / (6 * d);
    else if (v == g)
        h = (b - r) * 255 / (6 * d) + 85;
    else
        h = (r - g) * 255 / (6 * d) + 170;
    hue = (uint8_t)h; // a reddish colour with more blue than green wraps below 256
}

void HSVToRGB(ZColor& color, uint8_t hue, uint8_t saturation, uint8_t value) {
    const int s = saturation, v = value;
    int r, g, b;
    if (s == 0) {
        r = g = b = v;
    } else {
        // Six sectors of 256 steps: hue 85 gives 510, so sector 1 with f 254. At full saturation
        // and value q is then 1, so pure green comes back as (1, 255, 0).
        const int t = hue * 6;
        const int sector = t >> 8;
        const int f = t & 255;
        const int p = ((v + 1) * (255 - s)) >> 8;
        const int q = ((v + 1) * (255 - (((s + 1) * f) >> 8))) >> 8;
        const int u = ((v + 1) * (255 - (((s + 1) * (255 - f)) >> 8))) >> 8;
        switch (sector) {
        case 0:
            r = v, g = u, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = u;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = u, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    color.SetR((uint8_t)r);
    color.SetG((uint8_t)g);
    color.SetB((uint8_t)b);
}

void ColorizeColor(ZColor& color, ZColor tint, bool useTintSaturation, bool adjustValue, int32_t mode) {
    uint8_t h1, s1, v1, h2, s2, v2;
    RGBToHSV(color, h1, s1, v1);
    RGBToHSV(tint, h2, s2, v2);
    int v = v1;
    if (adjustValue) {
        switch (mode) {
        case kColorizeFullBrightness:
            // Tint values 127 and 128 both leave v as it is; lower ones scale it towards 0, higher
            // ones lift it towards 255.
            if (v2 < 128)
                v = ((v + 1) * (2 * v2 + 1)) >> 8;
            else
                v = 255 - (((256 - v) * (511 - 2 * v2)) >> 8);
            break;
        case kColorizeLinearBrightness:
            v = v + v2 - 128;
            break;
        case kColorizeBrightnessOnlySaturated:
            // The shift grows with the square of the colour's own saturation: greys keep their
            // value, while v2 192 adds 127 at s1 255 and 32 at s1 128.
            v = v + (v2 - 128) * s1 * s1 / 32768;
            break;
        default:
            break;
        }
        v = std::clamp(v, 0, 255);
    }
    // When the saturations are multiplied, a grey (s1 0) stays grey and a full s1 gives exactly
    // s2.
    const int s = useTintSaturation ? s2 : ((s1 + 1) * s2) >> 8;
    HSVToRGB(tint, h2, (uint8_t)s, (uint8_t)v);
    const int a = tint.A();
    if (a == 0) return;
    for (int i = 0; i < 3; ++i) {
        // Alpha 255 copies the channel, because the weights sum to 255 while the shift divides by
        // 256: blending 255 with 255 gives 254.
        int c = a == 255 ? tint.Channel(i) : (color.Channel(i) * (255 - a) + tint.Channel(i) * a) >> 8;
        color.SetChannel(i, (uint8_t)c);
    }
}

void BuildWebSafePalette(ZColor palette[256]) {
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[36 * r + 6 * g + b] =
                    ZColor::FromARGB(255, (uint8_t)(51 * r), (uint8_t)(51 * g), (uint8_t)(51 * b));
    for (int i = 216; i < 256; ++i)
        palette[i] = ZColor(0xFFFFFFFF);
}
