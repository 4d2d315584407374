/*
 * Turns mouse, wheel and key events into steps of the bound value. OnEvent is the hub: a left
 * press starts a drag, a tap or nothing yet, and the release finishes whichever began, so the two
 * must be read together. During a drag DragStep converts pointer travel into whole steps, keeps
 * what is left over in dragRemainder and puts the pointer back at the anchor. Events not consumed
 * here go on to ZValueControl::OnEvent.
 */
#include "gui/controls/ZParameterControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "gui/system/ZWindowSystem.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kCursorArrowUpDown = 11;
constexpr int32_t kCursorHollow = 13;
constexpr int32_t kCursorLink = 4;
// The drag divisor is 1000 / steps for values of 1 to 1000 steps.
constexpr int32_t kDragUnitsPerRange = 1000;

constexpr uint8_t kHeldModifiers = kModifierCtrl | kModifierAlt | kModifierShift;

const char* const kParameterHelpItems[] = {
    "<control>Click and drag using the left mouse button</control> to change the value.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold "
    "<control>ctrl/cmd</control> to select the default value.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle "
    "mouse button</control> or using <control>left mouse button while holding Ctrl</control> modifies the "
    "value more precisely.",
    "<control>Home key</control> configures the minimal possible value, conversely <control>end "
    "key</control> "
    "setups the maximal one.",
    "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
    "dragging.",
    "<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> "
    "lets you edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In "
    "some cases this shows a menu with all possible values instead.",
    "<control>Alt + press then release</control> measures the time between the press and the release and "
    "applies it as time/frequency tap. Usable only for certain values of course.",
};
// The position of the typed entry text in the table above, counted from 0; it must follow if items
// are inserted before it.
constexpr int32_t kEntryHelpItem = 5;

// A value with 10 steps gives 100, one with 300 gives 3. A missing value, no steps or more than
// 1000 steps give 1, so the result is never 0 and DragStep can divide by it.
int32_t DragDivisorFor(const ZParameterValue* value) {
    const int32_t n = value ? value->GetItemCount() : 0;
    return n >= 1 && n <= kDragUnitsPerRange ? kDragUnitsPerRange / n : 1;
}

} // namespace

ZParameterControl::ZParameterControl(ZControl* parent, const ZString& name, ZParameterValue* boundValue,
                                     bool ownsValue)
    : ZValueControl(parent, name, boundValue, ownsValue), dragDivisor(DragDivisorFor(boundValue)) {}

bool ZParameterControl::IsEntryArea(ZPoint point) {
    (void)point;
    // The base control has no entry area; a derived class overrides this to open entry with a
    // plain click.
    return false;
}

void ZParameterControl::MenuOrEntry() {
    // A divisor of at least 2 means 1 to 500 steps (1000 / 500 = 2, 1000 / 501 = 1), which keeps
    // the menu to a pickable length.
    if (dragDivisor >= 2 && value && !maxValue && value->discrete)
        ShowParameterMenu();
    else
        EnterValueByText(false);
}

void ZParameterControl::StartDrag(ZPoint point) {
    dragging = true;
    anchor = point;
    dragRemainder = 0;
    // The position that Escape or Backspace brings back.
    if (value) dragStartPosition = value->GetPosition();
}

void ZParameterControl::DragStep(const ZInputEvent& event, ZPoint point) {
    double scale = 1.0;
    if (ZWindowSystem* system = GetWindowSystem()) scale = std::max(1.0, system->GetWindowScale(Window));
    // Screen y grows downwards, so moving up gives a positive step.
    const int32_t d = anchor.y - point.y;
    // Wide enough for any pointer jump plus the remainder.
    const int64_t units = (int64_t)std::lround(4.0 * d / scale) + dragRemainder;
    // With a divisor of 100 and scale 1, 30 pixels give 120 units: one step, 20 left over. The
    // next 20 pixels give 80 + 20 = 100, one more step. Division truncates towards zero and the
    // remainder keeps its sign, so dragging down behaves the same way.
    dragRemainder = (int32_t)(units % dragDivisor);
    int64_t u = units / dragDivisor;
    // Values with a divisor above 1 are always stepped finely. Otherwise 3 pixels make 12 units,
    // which is 12 steps with Ctrl or the middle button and 48 without.
    const bool fine = (event.buttons & kModifierCtrl) || dragDivisor > 1 || flags.middlePressed;
    if (!fine) u *= 4;
    StepValue((int32_t)std::clamp<int64_t>(u, INT32_MIN, INT32_MAX), false);
    // The anchor takes the position SetMousePosition returns, so the next step is measured from
    // there. An event that lies on the anchor moves nothing.
    if (point.x != anchor.x || point.y != anchor.y)
        anchor = SetMousePosition(anchor, point, event.contact > 0);
}

int32_t ZParameterControl::OnEvent(ZInputEvent& event) {
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    const uint8_t held = event.buttons & kHeldModifiers;
    const bool alt = (event.buttons & kModifierAlt) != 0;
    const bool shift = (event.buttons & kModifierShift) != 0;
    switch (event.code) {
    case EventLeftDown:
        // Cleared first, so that a press that starts a tap or waits for typed entry is not taken
        // for a drag at the release.
        dragging = false;
        if (alt)
            StartTap(false);
        else if (!(clickEntersText && (shift || IsEntryArea(p))))
            StartDrag(p);
        return 1;
    case EventRightDown:
    case EventRightDoubleClick:
        EndDrag();
        if (event.buttons & kModifierCtrl) break;
        if (alt && !shift) {
            StartTap(true);
            return 1;
        }
        break;
    case EventMiddleDown:
        dragging = true;
        anchor = p;
        return 1;
    case EventLeftUp:
        // A release whose press did not begin on this control is swallowed without effect.
        if (!flags.leftPressed) return 1;
        // The drag is tested first: once a drag has begun, pressing Alt or Shift before the
        // release does not turn it into a tap or an entry.
        if (dragging) {
            EndDrag();
        } else if (alt) {
            TapValue(false, false);
        } else if (clickEntersText && (shift || IsEntryArea(p))) {
            MenuOrEntry();
        }
        return 1;
    case EventRightUp:
        if (alt)
            TapValue(false, true);
        else
            ResetOrShowDefaultMenu(&event);
        return 1;
    case EventMiddleUp:
        EndDrag();
        return 1;
    case EventLeftDoubleClick:
        // The first click of the pair has already started and ended its own drag; this ends
        // anything still open before the second press is handled.
        EndDrag();
        if (alt)
            StartTap(false);
        else if (clickEntersText)
            MenuOrEntry();
        else
            StartDrag(p);
        return 1;
    case EventMouseMove:
        if (!dragging) break;
        DragStep(event, p);
        return 1;
    case EventMouseWheel:
        // A wheel turn with Ctrl, Alt or Shift is left to the base class.
        if (held) break;
        StepValue(4 * WheelNotches(event.wheel), false);
        return 1;
    case EventMouseLeave:
    case EventFocusLost:
        // The drag ends, but the event still goes to the base class.
        EndDrag();
        break;
    case EventKeyDown:
        if (OnKeyPressed(event)) return 1;
        break;
    case EventKeyUp:
        if (KeepsKeyRelease(event.key, dragging)) return 1;
        break;
    default:
        break;
    }
    return ZValueControl::OnEvent(event);
}

bool ZParameterControl::OnKeyPressed(const ZInputEvent& event) {
    if (event.key != kKeyEscape && event.key != kKeyBack) return MoveByKey(event, false);
    // Outside a drag Escape and Backspace are not consumed, so the base class gets them.
    if (!dragging) return false;
    // The drag goes on from the restored value.
    RestoreDragStart(value, dragStartPosition);
    return true;
}

int32_t ZParameterControl::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    (void)custom;
    if (clickEntersText) {
        // The modifier state is read only while the window is visible.
        const bool shift = Window && Window->IsWindowVisible() && (GetInputState() & kModifierShift);
        if (shift || IsEntryArea(point)) return kCursorLink;
    }
    return dragging ? kCursorHollow : kCursorArrowUpDown;
}

void ZParameterControl::WriteHelp(ZXMLItem& element) {
    // Calls ZControl directly, so the help of ZValueControl is not added before the items below.
    ZControl::WriteHelp(element);
    for (int32_t i = 0; i < (int32_t)std::size(kParameterHelpItems); ++i) {
        if (i == kEntryHelpItem && !clickEntersText) continue;
        AddValueHelpItem(element, kParameterHelpItems[i]);
    }
}
