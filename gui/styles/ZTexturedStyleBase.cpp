/*
 * Works out the colours that the style's main colours tint: the overlay, value button, selector
 * and bar meter colours, and looks up text shadow strengths. The tinted ones start from the shape
 * colour GetColor gives for the control's state and mix in a main colour brought to the same
 * brightness. Value and selector colours share TintedValueColor, which then adds the control's own
 * tint and scales the alpha. Main colours, metrics and shadow alphas must be filled in beforehand.
 */
#include "gui/styles/ZTexturedStyleBase.h"

#include <algorithm>

#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZControl.h"
#include "io/ZResourceLibrary.h"

namespace {

bool IsKnownType(int32_t type) {
    return type >= 0 && type < kControlTypeCount;
}

uint8_t Brightest(ZColor c) {
    return std::max({c.R(), c.G(), c.B()});
}

// The colour with its hue and saturation kept and the value given.
ZColor WithValue(ZColor c, uint8_t value) {
    uint8_t h, s, v;
    RGBToHSV(c, h, s, v);
    HSVToRGB(c, h, s, value);
    return c;
}

// Lays v over out by v's alpha; out keeps its own alpha.
void Tint(ZColor& out, ZColor v) {
    const int32_t a = v.A();
    if (a == 0) return;
    if (a == 255) {
        out = ZColor((out.value & 0xFF000000u) | v.RGB());
        return;
    }
    // The weights sum to 255 but the divisor is 256, so a mix can lose a step: 255 over 255 gives
    // 254. Alphas 0 and 255 return earlier and stay exact.
    for (int i = 0; i < 3; ++i)
        out.SetChannel(i, (uint8_t)((out.Channel(i) * (255 - a) + v.Channel(i) * a) / 256));
}

// Saturation and value raised to at least the floors.
void RaiseSaturationAndValue(ZColor& c, int32_t saturation, int32_t value) {
    uint8_t h, s, v;
    RGBToHSV(c, h, s, v);
    HSVToRGB(c, h, (uint8_t)std::max<int32_t>(s, saturation),
             (uint8_t)std::clamp<int32_t>(std::max<int32_t>(v, value), 0, 255));
}

// A strength 0..255 (larger ones count as 255) applied to an alpha.
uint8_t ScaledAlpha(int32_t strength, uint8_t alpha) {
    // With alpha + 1, strength 255 leaves each alpha unchanged; strength 128 turns 255 into 128.
    return (uint8_t)std::clamp(strength * (alpha + 1) / 256, 0, 255);
}

// The control's colorize colour, transparent where colorizing is off for its kind.
ZColor ColorizeColorOf(const ZControl* control) {
    ZColor k = control->ColorizeTint;
    const ZGlobalSettingValues& g = GlobalSettings();
    // Only the alpha is cleared, so callers must test it before using the colour.
    if (!(control->ControlType <= 6 ? g.colorizePanels : g.colorize)) k.SetA(0);
    return k;
}

} // namespace

ZColor ZTexturedStyleBase::GetOverlayColor(ZControl* window) {
    (void)window;
    ZColor c = effectiveMainColors[4];
    // Half the alpha, rounded up: 255 gives 128, and 1 stays 1.
    c.SetA((uint8_t)((c.A() + 1) / 2));
    return c;
}

uint8_t ZTexturedStyleBase::GetTextShadowAlpha(ZDrawerControl* drawerControl) {
    const ZControl* control = AsControl(drawerControl);
    return control && IsKnownType(control->ControlType) ? textShadowAlphas[control->ControlType] : 0;
}

ZColor ZTexturedStyleBase::TintedValueColor(ZControl* control, int16_t colorize, int16_t alpha,
                                            bool alwaysAlpha) {
    const int32_t h = colorize < 0 ? metrics[kMetricValueButtonColorize] : colorize;
    ZColor out = GetColor(kColorShape, control, control->GetStateFlags());
    if (h > 0) {
        // The tint takes this colour's brightness, so a black shape would otherwise swallow it.
        RaiseSaturationAndValue(out, 64, 64);
        ZColor v = effectiveMainColors[3];
        v.SetA(ScaledAlpha(h, v.A()));
        Tint(out, WithValue(v, Brightest(out)));
    }
    const ZColor k = ColorizeColorOf(control);
    if (k.A() != 0) {
        uint8_t kh, ks, kv, oh, os, ov;
        RGBToHSV(k, kh, ks, kv);
        RGBToHSV(out, oh, os, ov);
        ZColor v = k;
        // The two saturations multiply, so a grey shape stays grey: 127 and 200 give 100.
        HSVToRGB(v, kh, (uint8_t)((ks + 1) * os / 256), Brightest(out));
        Tint(out, v);
    }
    // An alpha of 0 leaves a value button's alpha alone but makes a selector fully transparent.
    if (alwaysAlpha || alpha != 0) {
        const int32_t m = alpha < 0 ? metrics[kMetricValueButtonAlpha] : alpha;
        out.SetA((uint8_t)std::clamp((out.A() + 1) * m / 256, 0, 255));
    }
    return out;
}

ZColor ZTexturedStyleBase::GetValueColor(ZControl* control, bool flag) {
    (void)flag;
    if (!control) return ZColor(0);
    int16_t colorize = -1, alpha = -1;
    if (auto* fields = dynamic_cast<ZStyleColorFields*>(control))
        fields->GetValueColorFields(colorize, alpha);
    return TintedValueColor(control, colorize, alpha, false);
}

ZColor ZTexturedStyleBase::GetSelectorColor(ZControl* control, bool flag) {
    (void)flag;
    if (!control) return ZColor(0);
    int16_t colorize = -1, alpha = -1;
    if (auto* fields = dynamic_cast<ZStyleColorFields*>(control))
        fields->GetSelectorColorFields(colorize, alpha);
    return TintedValueColor(control, colorize, alpha, true);
}

ZColor ZTexturedStyleBase::GetBarMeterColor(ZControl* control) {
    if (!control) return ZColor(0);
    ZColor out = GetColor(kColorShape, control, control->GetStateFlags());
    const int32_t e = metrics[kMetricBarMeterColorize];
    // At 0 the minimum lightness is skipped too.
    if (e == 0) return out;
    RaiseSaturationAndValue(out, 64, metrics[kMetricBarMeterMinLightness]);
    ZColor v = effectiveMainColors[0];
    v.SetA(ScaledAlpha(e, v.A()));
    Tint(out, WithValue(v, Brightest(out)));
    return out;
}
