#include "gui/styles/ZTexturedStyleBase.h"

#include <algorithm>
#include <cstdlib>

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
    return (uint8_t)std::clamp(strength * (alpha + 1) / 256, 0, 255);
}

// The control's colorize colour, transparent where colorizing is off for its kind.
ZColor ColorizeColorOf(const ZControl* control) {
    ZColor k = control->ColorizeTint;
    const ZGlobalSettingValues& g = GlobalSettings();
    if (!(control->ControlType <= 6 ? g.colorizePanels : g.colorize)) k.SetA(0);
    return k;
}

} // namespace

ZTexturedStyleBase::ZTexturedStyleBase() {
    for (ZColor& c : colors)
        c = ZColor(0xFFFFFFFF);
}

ZTexturedStyleBase::~ZTexturedStyleBase() {
    for (int32_t kind = 0; kind < kStyleCursorCount; ++kind)
        ClearCursor(kind);
}

bool ZTexturedStyleBase::IsTextDark(ZControl* control, uint8_t state) {
    (void)state;
    return control && (control->flags.paintedState != control->flags.invertedText);
}

ZColor ZTexturedStyleBase::ApplyStateAlpha(ZColor color, uint8_t state) const {
    float f = 1;
    if (!(state & kControlEnabled)) f *= disabledAlpha;
    if (state & kControlFocused) f *= focusedAlpha;
    if (state & kControlHot) f *= highlightedAlpha;
    if (state & kControlPressed) f *= clickedAlpha;
    const float a = std::clamp(f * (float)color.A(), 0.0f, 255.0f);
    color.SetA((uint8_t)a);
    return color;
}

ZColor ZTexturedStyleBase::GetColor(int32_t index, ZDrawerControl* drawerControl, uint8_t state) {
    if (index < 0 || index >= kStyleColorCount) return ZColor(0);
    ZColor c = colors[index];
    ZControl* control = AsControl(drawerControl);
    if (!control) return c;
    if (index < 5 && IsTextDark(control, state)) c = colors[index + 5];
    return ApplyStateAlpha(c, state);
}

ZColor ZTexturedStyleBase::AdjustColor(ZColor color, ZControl* control, uint8_t state) {
    color = ApplyStateAlpha(color, state);
    const ZColor shape = colors[kColorShape];
    const int32_t lightest = std::max({shape.R(), shape.G(), shape.B()});
    const bool dark = IsTextDark(control, state);
    const bool light = (lightest < 129) != !dark;
    const int32_t highest = std::max({color.R(), color.G(), color.B()});
    if (std::abs(highest - (light ? 255 : 0)) > 139) {
        uint8_t h, s, v;
        RGBToHSV(color, h, s, v);
        HSVToRGB(color, h, std::min<uint8_t>(s, 128), light ? 255 : 96);
    }
    return color;
}

int32_t ZTexturedStyleBase::GetMetric(int32_t index) {
    return index >= 0 && index < kStyleMetricCount ? metrics[index] : 0;
}

ZColor ZTexturedStyleBase::GetOverlayColor(ZControl* window) {
    (void)window;
    ZColor c = effectiveMainColors[4];
    c.SetA((uint8_t)((c.A() + 1) / 2));
    return c;
}

uint8_t ZTexturedStyleBase::GetTextShadowAlpha(ZDrawerControl* drawerControl) {
    const ZControl* control = AsControl(drawerControl);
    return control && IsKnownType(control->ControlType) ? textShadowAlphas[control->ControlType] : 0;
}

ZColor ZTexturedStyleBase::TintedValueColor(ZControl* control, int16_t colorize, int16_t alpha,
                                            bool alwaysAlpha) {
    const int32_t h = colorize < 0 ? metrics[37] : colorize;
    ZColor out = GetColor(kColorShape, control, control->GetStateFlags());
    if (h > 0) {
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
        HSVToRGB(v, kh, (uint8_t)((ks + 1) * os / 256), Brightest(out));
        Tint(out, v);
    }
    if (alwaysAlpha || alpha != 0) {
        const int32_t m = alpha < 0 ? metrics[36] : alpha;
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
    const int32_t e = metrics[32];
    if (e == 0) return out;
    RaiseSaturationAndValue(out, 64, metrics[33]);
    ZColor v = effectiveMainColors[0];
    v.SetA(ScaledAlpha(e, v.A()));
    Tint(out, WithValue(v, Brightest(out)));
    return out;
}

void ZTexturedStyleBase::CollapseWindowHeight(ZControl* window) {
    window->Size.y = 0;
    window->MinimumSize.y = 0;
}

ZPoint ZTexturedStyleBase::GetControlBorder(ZControl* control, int32_t variant) {
    if (control->flags.windowBorder)
        return ZPoint{metrics[kMetricWindowBorderSizeX], metrics[kMetricWindowBorderSizeY]};
    // Types past the table have no border of their own.
    if (!IsKnownType(control->ControlType)) return ZPoint();
    return GetTypeBorder(control->ControlType, variant);
}

int32_t ZTexturedStyleBase::GetControlCaptionHeight(ZControl* control, bool isWindow) {
    if (control->CaptionType == 0 || !IsKnownType(control->ControlType)) return 0;
    return GetCaptionMetric(control->ControlType, control->CaptionType, isWindow);
}

void ZTexturedStyleBase::SetCaptionTop(ZControl* control, ZRect& rect) {
    if (control->CaptionType != 0) rect.top = GetControlCaptionHeight(control, control->IsWindow());
}

int32_t ZTexturedStyleBase::AddBorderWidth(ZControl* control, bool vertical, int32_t length) {
    const ZPoint b = GetControlBorder(control, 0);
    return length + 2 * (vertical ? b.y : b.x);
}

int32_t ZTexturedStyleBase::RemoveBorderWidth(ZControl* control, bool vertical, int32_t length) {
    const ZPoint b = GetControlBorder(control, 0);
    return length - 2 * (vertical ? b.y : b.x);
}

int32_t ZTexturedStyleBase::GetClientRect(ZControl* control, ZRect& frame, ZRect& client) {
    const int32_t w = control->Size.x, h = control->Size.y;
    const ZPoint fb = GetControlBorder(control, 0);
    frame = ZRect{fb.x, fb.y, w - fb.x - 1, h - fb.y - 1};
    SetCaptionTop(control, frame);
    const ZPoint cb = control->IsWindow() ? fb : GetControlBorder(control, 1);
    client = ZRect{cb.x, cb.y, w - cb.x - 1, h - cb.y - 1};
    SetCaptionTop(control, client);
    return client.top;
}

bool ZTexturedStyleBase::IsTooSmallForCaption(ZControl* control, ZSize size) {
    const int32_t c =
        control->CaptionType != 0 ? GetControlCaptionHeight(control, false) : GetControlBorder(control, 1).y;
    return size.height < c;
}

ZSize ZTexturedStyleBase::GetBorderOverhang(ZControl* control) {
    if (!IsKnownType(control->ControlType)) return ZSize();
    const ZPoint b = GetControlBorder(control, 0);
    return ZSize{2 * std::max(0, -b.x), 2 * std::max(0, -b.y)};
}

ZPoint ZTexturedStyleBase::GetLayoutBorder(ZControl* control) {
    if (!IsKnownType(control->ControlType)) return ZPoint();
    return layoutBorders[control->ControlType];
}

ZSize ZTexturedStyleBase::GetMinimumSize(ZControl* control) {
    if (control->CaptionType != 0) return ZSize{0, GetControlCaptionHeight(control, control->IsWindow())};
    return ZSize{0, 2 * GetControlBorder(control, 1).y};
}

ZSize ZTexturedStyleBase::GetSizeForClient(ZControl* control, ZSize client, int32_t variant) {
    const ZPoint b = GetControlBorder(control, variant);
    const int32_t width = client.width + 2 * b.x;
    if (control->CaptionType != 0)
        return ZSize{width, client.height + GetControlCaptionHeight(control, control->IsWindow()) + b.y};
    return ZSize{width, client.height + 2 * b.y};
}
