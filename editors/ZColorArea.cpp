/*
 * Draws a hue, saturation and value picker from two cached bitmaps and turns mouse positions into
 * component bytes. The three bytes and the mode are the shared state: the private reference
 * getters map the mode to the component behind each axis, and both renderers follow the same
 * mapping. A change of colour or mode renders both bitmaps, a drag only the one that depends on
 * what moved, and Paint merely copies them and adds the markers. Code that writes the bytes
 * directly must render before repainting.
 */
#include "editors/ZColorArea.h"

#include <algorithm>

#include "graphics/ZDrawer.h"
#include "gui/system/ZInputEvent.h"

namespace {

constexpr int32_t kTypeNoBackground = 1;

uint8_t ClampByte(int32_t v) {
    return (uint8_t)std::clamp(v, 0, 255);
}

} // namespace

ZColor ColorFromHSV(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t alpha) {
    ZColor color;
    HSVToRGB(color, hue, saturation, value);
    color.SetA(alpha);
    return color;
}

ZColorArea::ZColorArea(ZControl* parent, const ZString& name) : ZControl(parent, name) {
    ControlType = kTypeNoBackground;
    // The bitmaps need their size before the first render, which writes through their row
    // pointers.
    field.SetSize(ZSize{kSide, kSide});
    strip.SetSize(ZSize{kStripWidth, kSide});
    RenderField();
    RenderStrip();
}

ZColorArea::~ZColorArea() = default;

void ZColorArea::MeasureContent(int32_t& width, int32_t& height) {
    width = kContentWidth;
    height = kSide;
}

// Must agree with RenderField: an axis changed in only one of the two would put the marker on a
// colour other than the one picked.
uint8_t& ZColorArea::FieldXRef() {
    return mode == kHueStrip ? saturation : hue;
}

uint8_t& ZColorArea::FieldYRef() {
    return mode == kValueStrip ? saturation : value;
}

uint8_t& ZColorArea::StripRef() {
    return mode == kHueStrip ? hue : mode == kSaturationStrip ? saturation : value;
}

uint8_t ZColorArea::FieldX() const {
    return const_cast<ZColorArea*>(this)->FieldXRef();
}

uint8_t ZColorArea::FieldY() const {
    return const_cast<ZColorArea*>(this)->FieldYRef();
}

uint8_t ZColorArea::StripComponent() const {
    return const_cast<ZColorArea*>(this)->StripRef();
}

void ZColorArea::RenderStrip() {
    const int32_t width = std::min(kStripWidth, strip.GetWidth());
    for (int32_t i = 0; i < kSide && 255 - i < strip.GetHeight(); ++i) {
        const uint8_t c = (uint8_t)i;
        ZColor color = mode == kHueStrip          ? ColorFromHSV(c, 255, 255)
                       : mode == kSaturationStrip ? ColorFromHSV(hue, c, value)
                                                  : ColorFromHSV(hue, saturation, c);
        ZColor* row = strip.GetRow(255 - i);
        std::fill(row, row + width, color);
    }
    strip.SetChanged();
}

void ZColorArea::RenderField() {
    for (int32_t y = 0; y < kSide; ++y) {
        ZColor* row = field.GetRow(255 - y);
        for (int32_t x = 0; x < kSide; ++x) {
            const uint8_t bx = (uint8_t)x, by = (uint8_t)y;
            row[x] = mode == kHueStrip          ? ColorFromHSV(hue, bx, by)
                     : mode == kSaturationStrip ? ColorFromHSV(bx, saturation, by)
                                                : ColorFromHSV(bx, by, value);
        }
    }
    field.SetChanged();
}

void ZColorArea::SetColor(ZColor color) {
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    value = v;
    if (v != 0) {
        saturation = s;
        if (s != 0) hue = h;
    }
    RenderField();
    RenderStrip();
    Invalidate();
}

void ZColorArea::SetMode(int32_t newMode) {
    if (newMode < kHueStrip || newMode > kValueStrip) return;
    mode = newMode;
    RenderField();
    RenderStrip();
    Invalidate();
}

void ZColorArea::Paint(ZDrawer* drawer) {
    const int32_t left = ClientRect.left, top = ClientRect.top;
    drawer->BitBlt(ZRect{left, top, left + kSide - 1, top + kSide - 1}, field, ZPoint(), 255, kBlendCopy);

    // The marker takes the contrast colour of the pixel under it.
    const int32_t cx = FieldX(), cy = 255 - FieldY();
    const ZColor under = field.At(cx, cy);
    // The weights add up to 65535 and the limit is 128 * 65536, so a grey of 128 gives 8388480 and
    // a white marker, while 129 gives 8454015 and a black one.
    const int64_t luminance =
        19595 * (int64_t)under.R() + 38469 * (int64_t)under.G() + 7471 * (int64_t)under.B();
    ZColor marker = luminance >= (int64_t{1} << 23) ? ZColor(0xFF000000u) : ZColor(0xFFFFFFFFu);
    marker.SetA(under.A());
    drawer->Circle(ZPoint{left + cx, top + cy}, kMarkerRadius, marker, kBlendAlphaBlend);

    drawer->BitBlt(ZRect{left + kStripLeft, top, left + kStripLeft + kStripWidth - 1, top + kSide - 1}, strip,
                   ZPoint(), 255, kBlendCopy);
    const int32_t y = top + 255 - StripComponent();
    const ZPen pen{drawer->GetColor(kColorShape), 1, kBlendAlphaBlend};
    drawer->Line(ZPoint{left + kStripFrom, y}, ZPoint{left + kStripLeft - 1, y}, pen);
    drawer->Line(ZPoint{left + kStripLeft + kStripWidth, y}, ZPoint{left + kStripLeft + kStripWidth + 8, y},
                 pen);
}

void ZColorArea::TakePoint(int32_t dx, int32_t dy) {
    // The gap beside the field is split: a dx of 260 still counts as the field and clamps to 255,
    // while 264 already sets the strip. Clamping also lets a drag leave the area: a dy of -20
    // gives 255 and a dy of 300 gives 0.
    if (dx >= kStripFrom) {
        StripRef() = (uint8_t)(255 - ClampByte(dy));
        // The strip's pixels do not depend on the strip's own component, so only the field needs
        // rendering here; the other branch is the reverse case.
        RenderField();
    } else {
        FieldXRef() = ClampByte(dx);
        FieldYRef() = (uint8_t)(255 - ClampByte(dy));
        RenderStrip();
    }
    Invalidate();
    PostOnChange();
}

int32_t ZColorArea::OnEvent(ZInputEvent& event) {
    if (event.code != EventLeftDown && event.code != EventMouseMove) return ZControl::OnEvent(event);
    // Moves are consumed even with no button held, but then change nothing.
    if (flags.leftPressed) TakePoint(event.point.x - Origin.x, event.point.y - Origin.y);
    return 1;
}
