// ZBitmap: colour operations and the colorize record.

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZPixelMath.h"

using namespace zpixel;

// Colour operations on a bitmap, plus the test and name lookup that serve its colorize settings.
// The simple operations hand ForEachColor a function that rewrites one colour in place, then call
// SetChanged. Colorize chains several: it leaves at once when the settings have no effect, tints
// each colour, then applies contrast and brightness, and last hue and saturation. Filling
// transparent pixels works on the pixel array directly, since it needs neighbours, and skips
// paletted bitmaps.
bool ZColorizeSettings::IsActive() const {
    if (!enabled) return false;
    return tint.A() != 0 || std::fabs(brightness) >= 1e-10 || std::fabs(contrast - 1) >= 1e-10 ||
           std::fabs(saturation) >= 1e-10 || std::fabs(hue) >= 1e-10;
}

// The result is the matching name's position in the table, ignoring case, so reordering the table
// changes the returned modes. Empty and unknown names both give 0.
int32_t ColorizeBrightnessModeFromName(const ZString& name) {
    if (name.IsEmpty()) return 0;
    static const char* const kNames[] = {"Full brightness", "Linear brightness", "Brightness only saturated"};
    for (int32_t i = 0; i < 3; ++i)
        if (name.CompareNoCase(ZTextRef(kNames[i], (int32_t)std::strlen(kNames[i]))) == 0) return i;
    return 0;
}

// Scales all channels by (255 - l) / l, so the largest becomes 255 - l and their proportions
// survive: 200, 100, 50 becomes 55, 27, 13. Black has no proportions to scale and turns white.
void InvertColorValue(ZColor& color) {
    const int l = std::max({color.R(), color.G(), color.B()});
    for (int ch = 0; ch < 3; ++ch)
        color.SetChannel(ch, l == 0 ? 255 : (uint8_t)(color.Channel(ch) * (255 - l) / l));
}

void ZBitmap::Invert() {
    // The mask leaves the top byte, alpha, untouched.
    ForEachColor([](ZColor& c) { c = ZColor(c.value ^ 0x00FFFFFF); });
    SetChanged();
}

void ZBitmap::InvertColorValues() {
    ForEachColor([](ZColor& c) { InvertColorValue(c); });
    SetChanged();
}

void ZBitmap::AdjustContrastBrightness(double contrast, double brightness) {
    const int64_t k = RoundToInt(contrast * 255);
    const int64_t o = RoundToInt(brightness * 255);
    if (k != 255 || o != 0) {
        ForEachColor([k, o](ZColor& c) {
            // Contrast pivots on 127 in 255ths: contrast 2 gives k = 510, and channel 100 becomes
            // 510 * -27 / 255 + 127 = 73.
            for (int ch = 0; ch < 3; ++ch)
                c.SetChannel(ch, ClampByte(k * (c.Channel(ch) - 127) / 255 + o + 127));
        });
    }
    SetChanged();
}

namespace {

void AdjustColorHSV(ZColor& c, int64_t dh, int64_t ds, int64_t dv) {
    uint8_t h, s, v;
    RGBToHSV(c, h, s, v);
    // Hue is circular, so it wraps where the others clamp: 250 + 10 gives 4.
    const uint8_t h2 = (uint8_t)((h + dh) & 255);
    const uint8_t s2 = ClampByte((ds + 256) * s / 256);
    const uint8_t v2 = ClampByte(v + dv);
    HSVToRGB(c, h2, s2, v2);
}

} // namespace

void ZBitmap::AdjustHSV(double hue, double saturation, double value) {
    const int64_t dh = RoundToInt(hue * 255);
    const int64_t ds = RoundToInt(saturation * 255);
    const int64_t dv = RoundToInt(value * 255);
    if (dh != 0 || ds != 0 || dv != 0) ForEachColor([=](ZColor& c) { AdjustColorHSV(c, dh, ds, dv); });
    SetChanged();
}

void ZBitmap::AdjustSaturation(int32_t offset, float factor) {
    ForEachColor([=](ZColor& c) {
        uint8_t h, s, v;
        RGBToHSV(c, h, s, v);
        // The factor applies before the offset: saturation 100 with factor 1.5 and offset -20
        // gives 130.
        HSVToRGB(c, h, ClampByte((int64_t)offset + TruncToInt((float)s * factor)), v);
    });
    SetChanged();
}

void ZBitmap::Colorize(const ZColorizeSettings& settings) {
    if (!settings.IsActive()) return;
    const ZColor tint = settings.tint;
    uint8_t th, ts, tv;
    RGBToHSV(tint, th, ts, tv);
    ForEachColor([&](ZColor& p) {
        if (settings.adjustValue) {
            ColorizeColor(p, tint, settings.useTintSaturation, true, settings.brightnessMode);
            return;
        }
        // Carries the tint's alpha through the HSV conversion, to be read back below as the blend
        // weight.
        ZColor c((uint32_t)tint.A() << 24);
        if (settings.useTintSaturation) {
            HSVToRGB(c, th, ts, std::max({p.R(), p.G(), p.B()}));
        } else {
            uint8_t h, s, v;
            RGBToHSV(p, h, s, v);
            HSVToRGB(c, th, s, v);
        }
        const int a = c.A();
        if (a == 0) return;
        // The weights sum to 255 but the shift divides by 256, so full alpha copies directly;
        // blending would turn 255 into 254.
        for (int ch = 0; ch < 3; ++ch)
            p.SetChannel(ch, a == 255 ? c.Channel(ch)
                                      : (uint8_t)((p.Channel(ch) * (255 - a) + c.Channel(ch) * a) >> 8));
    });
    AdjustContrastBrightness(settings.contrast, settings.brightness);
    AdjustHSV(settings.hue, settings.saturation, 0);
    SetChanged();
}

void ZBitmap::FillTransparentColors() {
    if (paletted || !pixels) return;
    Own();
    const ZColor marker(0x00FF0000);
    const int64_t n = (int64_t)width * height;
    for (int64_t i = 0; i < n; ++i)
        if (pixels[i].A() == 0) pixels[i] = marker;

    std::vector<ZPoint> work;
    work.reserve((size_t)std::min<int64_t>(n, 1 << 16));
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            ZColor& p = At(x, y);
            if (p.A() != 0) continue;
            // The neighbour with the highest alpha wins, the first one on a tie. Pixels filled
            // here keep alpha 0, so they never serve as a source for later ones.
            const ZColor* winner = nullptr;
            int best = 0;
            for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                if (nx < 0 || nx >= width) continue;
                for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                    if (ny < 0 || ny >= height) continue;
                    const ZColor& q = At(nx, ny);
                    if (q.A() > best) {
                        best = q.A();
                        winner = &q;
                    }
                }
            }
            if (!winner) continue;
            // A neighbour of exactly the marker's colour must not make this
            // pixel look unreached.
            const uint32_t rgb = winner->RGB() == marker.RGB() ? 0xFE0000 : winner->RGB();
            p = ZColor(rgb);
            work.push_back({x, y});
        }
    }
    // The list grows while it is walked, spreading colours outwards by diagonal steps. Only marker
    // pixels are taken, and no stored colour equals the marker, so each pixel is queued at most
    // once.
    for (size_t i = 0; i < work.size() && (int64_t)i < n; ++i) {
        // Copied, because push_back may move the list's storage.
        const ZPoint at = work[i];
        const ZColor value = At(at.x, at.y);
        for (int32_t dx : {-1, 1}) {
            for (int32_t dy : {-1, 1}) {
                const int32_t nx = at.x + dx, ny = at.y + dy;
                if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
                ZColor& q = At(nx, ny);
                if (q != marker) continue;
                q = value;
                work.push_back({nx, ny});
            }
        }
    }
}
