/*
 * Answers a control's colour and geometry questions from the tables the style holds and the two
 * per-type hooks a derived style implements. Colour queries pick a table entry, then scale its
 * alpha by the control's state. Geometry queries all go through GetControlBorder and
 * GetControlCaptionHeight, so the way from outer size to client area and the way back use the same
 * numbers. The tables must be filled before the answers mean anything.
 */
#include "gui/tree/ZStyleRules.h"

#include <algorithm>
#include <cstdlib>

#include "gui/tree/ZControl.h"

namespace {

bool IsKnownType(int32_t type) {
    return type >= 0 && type < kControlTypeCount;
}

} // namespace

ZStyleRules::ZStyleRules() {
    for (ZColor& c : colors)
        c = ZColor(0xFFFFFFFF);
}

bool ZStyleRules::IsTextDark(ZControl* control, uint8_t state) {
    (void)state;
    // The two flags cancel out: both set gives the same answer as neither. No control counts as
    // not dark.
    return control && (control->flags.paintedState != control->flags.invertedText);
}

// Factors multiply, so a disabled, hot control with both at 0.5 turns alpha 200 into 50. A factor
// above 1 could pass 255, hence the clamp before the narrowing cast, which drops the fraction.
ZColor ZStyleRules::ApplyStateAlpha(ZColor color, uint8_t state) const {
    float f = 1;
    if (!(state & kControlEnabled)) f *= disabledAlpha;
    if (state & kControlFocused) f *= focusedAlpha;
    if (state & kControlHot) f *= highlightedAlpha;
    if (state & kControlPressed) f *= clickedAlpha;
    const float a = std::clamp(f * (float)color.A(), 0.0f, 255.0f);
    color.SetA((uint8_t)a);
    return color;
}

ZColor ZStyleRules::GetColor(int32_t index, ZDrawerControl* drawerControl, uint8_t state) {
    if (index < 0 || index >= kStyleColorCount) return ZColor(0);
    ZColor c = colors[index];
    ZControl* control = AsControl(drawerControl);
    // Without a control the table colour goes out as stored, with no state alpha.
    if (!control) return c;
    // Index 2 reads entry 7 for dark text; indexes from 5 up are taken as asked.
    if (index < kDarkTextColorOffset && IsTextDark(control, state)) c = colors[index + kDarkTextColorOffset];
    return ApplyStateAlpha(c, state);
}

ZColor ZStyleRules::AdjustColor(ZColor color, ZControl* control, uint8_t state) {
    color = ApplyStateAlpha(color, state);
    const ZColor shape = colors[kColorShape];
    const int32_t lightest = std::max({shape.R(), shape.G(), shape.B()});
    const bool dark = IsTextDark(control, state);
    // True when a dark shape colour (brightest channel below 129) and dark text occur together, or
    // neither does.
    const bool light = (lightest < 129) != !dark;
    const int32_t highest = std::max({color.R(), color.G(), color.B()});
    // Only colours too far from the wanted end change: for light, a brightest channel of 100 is
    // 155 away and is replaced, while 116 is 139 away and stays. The hue is kept and saturation
    // capped at 128.
    if (std::abs(highest - (light ? 255 : 0)) > 139) {
        uint8_t h, s, v;
        RGBToHSV(color, h, s, v);
        HSVToRGB(color, h, std::min<uint8_t>(s, 128), light ? 255 : 96);
    }
    return color;
}

int32_t ZStyleRules::GetMetric(int32_t index) {
    return index >= 0 && index < kStyleMetricCount ? metrics[index] : 0;
}

void ZStyleRules::CollapseWindowHeight(ZControl* window) {
    window->Size.y = 0;
    window->MinimumSize.y = 0;
}

ZPoint ZStyleRules::GetControlBorder(ZControl* control, int32_t variant) {
    // The flag wins over the type and ignores the variant.
    if (control->flags.windowBorder)
        return ZPoint{metrics[kMetricWindowBorderSizeX], metrics[kMetricWindowBorderSizeY]};
    // Types past the table have no border of their own.
    if (!IsKnownType(control->ControlType)) return ZPoint();
    return GetTypeBorder(control->ControlType, variant);
}

int32_t ZStyleRules::GetControlCaptionHeight(ZControl* control, bool isWindow) {
    if (control->CaptionType == 0 || !IsKnownType(control->ControlType)) return 0;
    return GetCaptionMetric(control->ControlType, control->CaptionType, isWindow);
}

void ZStyleRules::SetCaptionTop(ZControl* control, ZRect& rect) {
    // Replaces the top rather than adding to it, so callers fill in the rectangle first.
    if (control->CaptionType != 0) rect.top = GetControlCaptionHeight(control, control->IsWindow());
}

int32_t ZStyleRules::AddBorderWidth(ZControl* control, bool vertical, int32_t length) {
    const ZPoint b = GetControlBorder(control, 0);
    return length + 2 * (vertical ? b.y : b.x);
}

int32_t ZStyleRules::RemoveBorderWidth(ZControl* control, bool vertical, int32_t length) {
    const ZPoint b = GetControlBorder(control, 0);
    return length - 2 * (vertical ? b.y : b.x);
}

int32_t ZStyleRules::GetClientRect(ZControl* control, ZRect& frame, ZRect& client) {
    const int32_t w = control->Size.x, h = control->Size.y;
    const ZPoint fb = GetControlBorder(control, 0);
    // Right and bottom are inclusive: width 100 with border 2 spans 2 to 97.
    frame = ZRect{fb.x, fb.y, w - fb.x - 1, h - fb.y - 1};
    SetCaptionTop(control, frame);
    const ZPoint cb = control->IsWindow() ? fb : GetControlBorder(control, 1);
    client = ZRect{cb.x, cb.y, w - cb.x - 1, h - cb.y - 1};
    SetCaptionTop(control, client);
    return client.top;
}

bool ZStyleRules::IsTooSmallForCaption(ZControl* control, ZSize size) {
    const int32_t c =
        control->CaptionType != 0 ? GetControlCaptionHeight(control, false) : GetControlBorder(control, 1).y;
    return size.height < c;
}

ZSize ZStyleRules::GetBorderOverhang(ZControl* control) {
    if (!IsKnownType(control->ControlType)) return ZSize();
    const ZPoint b = GetControlBorder(control, 0);
    // Only a negative border overhangs: -3 gives 6, and 3 gives 0.
    return ZSize{2 * std::max(0, -b.x), 2 * std::max(0, -b.y)};
}

ZPoint ZStyleRules::GetLayoutBorder(ZControl* control) {
    if (!IsKnownType(control->ControlType)) return ZPoint();
    return layoutBorders[control->ControlType];
}

ZSize ZStyleRules::GetMinimumSize(ZControl* control) {
    if (control->CaptionType != 0) return ZSize{0, GetControlCaptionHeight(control, control->IsWindow())};
    return ZSize{0, 2 * GetControlBorder(control, 1).y};
}

namespace {
ZSize SizeForClientWithBorder(ZStyleRules& rules, ZControl* control, ZSize client, ZPoint b) {
    // Reverses GetClientRect, where the caption takes the place of the top border: client height
    // 50, caption 20 and border 2 make 72, or 54 without a caption.
    const int32_t width = client.width + 2 * b.x;
    if (control->CaptionType != 0)
        return ZSize{width,
                     client.height + rules.GetControlCaptionHeight(control, control->IsWindow()) + b.y};
    return ZSize{width, client.height + 2 * b.y};
}
} // namespace

ZSize ZStyleRules::GetSizeForClient(ZControl* control, ZSize client, int32_t variant) {
    return SizeForClientWithBorder(*this, control, client, GetControlBorder(control, variant));
}

// The border must be the one GetControlBorder gives. Widening first keeps the result from going
// negative: with border -3, width 4 becomes 6 and ends at 0, not -2.
ZSize ZStyleRules::SizeAroundAreaWithBorder(ZControl* control, ZSize area, ZPoint border) {
    // GetBorderOverhang's rule: only known types overhang.
    if (IsKnownType(control->ControlType)) area = OverhangArea(area, border);
    return SizeForClientWithBorder(*this, control, area, border);
}
