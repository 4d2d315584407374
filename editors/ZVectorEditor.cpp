/*
 * Keeps one direction vector and turns layout text, saved state, assigned references and pointer
 * positions into it. Text and state go through SetValue, which normalises in place, repaints and
 * posts nothing. Pointer input goes through SetFromPoint, which computes the unit vector itself
 * and also posts OnChange. Paint reads the vector afresh each time.
 */
#include "editors/ZVectorEditor.h"

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "base/ZVariant.h"
#include "graphics/ZDrawer.h"
#include "gui/controls/ZValueControl.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

const ZHashedName kVectorValueKey("value");
const ZHashedName kXKey("x");
const ZHashedName kYKey("y");
constexpr int32_t kTypeDisplay = 5;
constexpr int32_t kFaintAlpha = 120;

// Length 1, or the zero vector as it is.
void Normalise(ZPointD& p) {
    const double s = p.x * p.x + p.y * p.y;
    // The zero vector has no direction; leaving here avoids dividing by zero. Otherwise (3, 4)
    // gives s = 25 and f = 0.2, hence (0.6, 0.8).
    if (s == 0) return;
    const double f = 1 / std::sqrt(s);
    p.x *= f;
    p.y *= f;
}

// Two numbers of a layout text, separated by a comma, or else by a semicolon
// (the comma then being the decimal point).
ZPointD ScanVector(const ZString& text) {
    ZPointD p;
    try {
        ZFormatScanner comma(ZString("{0},{1}"), text);
        comma.ReadDouble(p.x).ReadDouble(p.y);
        // Only a text that yields both fields counts as the comma form; otherwise the semicolon
        // form is tried on the same p.
        if (comma.fieldsFound == 2) return p;
        ZFormatScanner(ZString("{0};{1}"), text).ReadDouble(p.x).ReadDouble(p.y);
    } catch (const ZException&) {
        // A text the scanner refuses counts as the numbers read so far.
    }
    return p;
}

} // namespace

ZVectorEditor::ZVectorEditor(ZControl* parent, const ZString& name, const ZValueRef<ZPointD>& vectorRef)
    : ZControl(parent, name), vector(vectorRef) {
    ControlType = kTypeDisplay;
    // The default goes into the control's own storage, and only when nothing is bound, so an
    // outside variable is never overwritten with (1, 0).
    if (vector.HoldsOwn() && !vectorRef.valid) vector.value = ZPointD{1, 0};
    // The vector is a direction from the start, as after every assignment.
    Normalise(*vector.target);
}

ZVectorEditor::~ZVectorEditor() = default;

void ZVectorEditor::SetValue(const ZValueRef<ZPointD>& reference) {
    if (!reference.HoldsOwn()) {
        vector.valid = true;
        // Binding the same variable again ends here, without normalising it or repainting.
        if (vector.target == reference.target) return;
        vector.target = reference.target;
    } else if (reference.valid) {
        vector.valid = true;
        const ZPointD now = vector.Get();
        // The given number is compared before it is normalised: (2, 0) against a held (1, 0)
        // counts as different, is stored and is then brought back to (1, 0).
        if (std::fabs(now.x - reference.value.x) < kTolerance &&
            std::fabs(now.y - reference.value.y) < kTolerance)
            return;
        vector.Set(reference.value);
    } else {
        // An own number that is not valid only undoes a binding; the control then returns to the
        // number in its own storage.
        if (vector.HoldsOwn()) return;
        vector.target = &vector.value;
    }
    Normalise(*vector.target);
    Invalidate();
}

// Origin and centre are taken off to get the offset from the centre. With Origin (10, 10), centre
// (32, 32) and point (72, 82) the offset is (30, 40), its length 50 and the stored vector (0.6,
// 0.8). The factor 1 for a zero offset keeps the division defined.
void ZVectorEditor::SetFromPoint(ZPoint point) {
    const ZPoint centre = Centre();
    const double dx = (double)point.x - Origin.x - centre.x;
    const double dy = (double)point.y - (centre.y + Origin.y);
    const double s = dx * dx + dy * dy;
    const double f = s != 0 ? 1 / std::sqrt(s) : 1;
    vector.Set(ZPointD{dx * f, dy * f});
    vector.valid = true;
    Invalidate();
    PostOnChange();
}

ZPoint ZVectorEditor::Centre() const {
    const ZRect& r = ClientRect;
    return ZPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ZVectorEditor::MeasureContent(int32_t& width, int32_t& height) {
    ZStyle* style = GetScaledStyle();
    width = style ? style->ScaleX(kSide) : kSide;
    height = style ? style->ScaleY(kSide) : kSide;
}

void ZVectorEditor::Paint(ZDrawer* drawer) {
    const ZColor line = drawer->GetColor(kColorShape);
    ZColor faint = line;
    // An opaque line colour gives alpha 256 * 120 / 256 = 120 for the circle and the centre dot.
    faint.SetA((uint8_t)(((line.A() + 1) * kFaintAlpha) / 256));
    const ZRect& r = ClientRect;
    const ZPoint centre = Centre();
    // The rectangle's edges are inclusive, hence the + 1: 0 to 63 is 64 pixels wide and gives
    // radius 32.
    const int32_t radius = std::min(r.right - r.left + 1, r.bottom - r.top + 1) / 2;
    drawer->FillCircle(centre, kCentreRadius, faint, kBlendAlphaBlend);
    drawer->Circle(centre, radius, faint, kBlendAlphaBlend);
    const ZPointD v = vector.Get();
    const ZPoint tip{(int32_t)(centre.x + radius * v.x), (int32_t)(centre.y + radius * v.y)};
    drawer->Line(centre, tip, ZPen{line, 1, kBlendAlphaBlend});
}

int32_t ZVectorEditor::OnEvent(ZInputEvent& event) {
    // Presses and moves are answered here and do not reach ZControl::OnEvent; everything else
    // does.
    if (event.code != EventLeftDown && event.code != EventMouseMove) return ZControl::OnEvent(event);
    Invalidate();
    // The pressed flag decides, not the event code, so a move without the button repaints but
    // leaves the vector alone.
    if (flags.leftPressed) SetFromPoint(event.point);
    return 1;
}

void ZVectorEditor::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    if (element.FindAttribute(kVectorValueKey))
        SetValue(ZValueRef<ZPointD>(ScanVector(element.GetAttributeText(kVectorValueKey))));
}

bool ZVectorEditor::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    const ZPointD v = vector.Get();
    element.SetAttribute(kXKey, ZVariant::FromDouble(v.x));
    element.SetAttribute(kYKey, ZVariant::FromDouble(v.y));
    return true;
}

void ZVectorEditor::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // Starting from the current vector lets a missing attribute keep its coordinate. With neither
    // present, SetValue sees no difference and returns early. When the control is bound, the
    // loaded numbers are written to the outside point.
    ZPointD v = vector.Get();
    if (const ZXMLAttribute* y = element.FindAttribute(kYKey)) v.y = y->value.ToDouble();
    if (const ZXMLAttribute* x = element.FindAttribute(kXKey)) v.x = x->value.ToDouble();
    SetValue(ZValueRef<ZPointD>(v));
}

void ZVectorEditor::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    WriteValueControlTexts(element, "Vector editor",
                           "Vector editor is a simple control used to specify a 2D vector.");
    AddValueHelpItem(
        element,
        "<control>Click and drag using the left mouse button</control> to set the vector direction.");
}
