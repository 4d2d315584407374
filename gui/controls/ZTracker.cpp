/*
 * Turns mouse, wheel and key input on a slider into changes of one value or, when maxValue is set,
 * of a lower and an upper limit. The style owns the geometry: it converts an x coordinate into a
 * value position and tells where the text area lies. A press starts one of two modes: positioning,
 * where the value follows the pointer's x, or dragging, where vertical movement steps it relative
 * to an anchor. Moves act on the mode that is on and releases end it. Presses also record starting
 * positions, so that Escape or Backspace can put a value back while a mode is on.
 */
#include "gui/controls/ZTracker.h"

#include <algorithm>
#include <cmath>

#include "gui/markup/ZNameTables.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTrackerCursorArrow = 0;
constexpr int32_t kTrackerCursorLink = 4;
constexpr int32_t kTrackerCursorHollow = 13;
// Masking event.buttons with these lets OnEvent test for Alt alone by equality, whatever other
// bits the field carries.
constexpr uint8_t kTrackerModifiers = kModifierCtrl | kModifierAlt | kModifierShift;

const char* const kTrackerDescription =
    "Slider is an alternative to knob control, which is used by dragging the handle horizontally. This way "
    "it "
    "is quicker to set the value roughly, but fine tuning is needed to get higher accuracy.";
// Used for a single value only; with two limits WriteHelp writes one such line per mouse button.
const char* const kTrackerEntryLine = "<control>Shift + left mouse button or double-click</control> lets you "
                                      "edit the value as text. You can use "
                                      "the virtual keyboard or type on your computer keyboard.";

} // namespace

// The base class receives both values with their ownership flags. The two style metrics are looked
// up by name once here and kept as indices.
ZTracker::ZTracker(ZControl* parent, const ZString& name, ZParameterValue* boundValue, bool ownsValue,
                   ZParameterValue* boundMaxValue, bool ownsMaxValue)
    : ZValueControl(parent, name, boundValue, ownsValue, boundMaxValue, ownsMaxValue) {
    ControlType = 11;
    flags.showsHotState = true;
    LayoutRatio.y = 0;
    captionAlphaMetric = GetStyleMetricIndex(ZString("UnitAlphaTracker"));
    captionColorMetric = GetStyleMetricIndex(ZString("UnitColorizeTracker"));
}

// The same value goes out through bits and as the result, so bits must not be null.
uint8_t ZTracker::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

// Takes x relative to the control and gives a position for SetValuePosition. Without a style the
// result is 0.0.
double ZTracker::PositionAt(int32_t x) {
    ZStyle* style = GetScaledStyle();
    return style ? style->GetTrackerValue(this, x) : 0.0;
}

bool ZTracker::InTextArea(ZPoint point) {
    ZStyle* style = GetScaledStyle();
    return style && RectContainsPoint(style->GetTrackerRect(this), point);
}

// --- Input ---

void ZTracker::LeftPress(const ZInputEvent& event, ZPoint point) {
    // Both starts are recorded before any branch, because a Ctrl drag can also be cancelled with
    // Escape and may then concern either limit.
    if (value) startPosition = value->GetPosition();
    if (maxValue) maxStartPosition = maxValue->GetPosition();
    if (event.buttons & kModifierCtrl) {
        dragging = true;
        anchor = point;
        return;
    }
    // The release opens typed entry.
    if (clickEntersText && ((event.buttons & kModifierShift) || InTextArea(point))) return;
    // Set only when the press really moves the value: the release checks this flag first and then
    // skips typed entry. The value jumps to the pointer at once, before any move.
    positioning = true;
    positioningMax = false;
    SetValuePosition(PositionAt(point.x), false);
}

void ZTracker::RightPress(const ZInputEvent& event, ZPoint point) {
    if (clickEntersText && ((event.buttons & kModifierShift) || InTextArea(point))) return;
    // With a single value the right button has no limit to move, so it resets the value or shows
    // the menu, and no mode starts.
    if (!maxValue) {
        ResetOrShowDefaultMenu(&event);
        return;
    }
    // Escape puts the upper limit back where this press found it.
    maxStartPosition = maxValue->GetPosition();
    dragging = false;
    positioning = true;
    positioningMax = true;
    SetValuePosition(PositionAt(point.x), true);
}

// Steps by the vertical distance from the anchor, upwards being positive. Four units count per
// pixel at scale 1; at scale 2, moving up 10 pixels gives 4 * 10 / 2 = 20 units. Scales below 1
// count as 1.
void ZTracker::RelativeStep(const ZInputEvent& event, ZPoint point) {
    double scale = 1.0;
    if (ZWindowSystem* system = GetWindowSystem()) scale = std::max(1.0, system->GetWindowScale(Window));
    const double units = std::nearbyint(4.0 * (anchor.y - point.y) / scale);
    // The clamp keeps the conversion to int32_t in range, since casting a larger double would be
    // undefined.
    StepValue((int32_t)std::clamp(units, -1e9, 1e9), OnMaxWith(event));
    // Moving the anchor on makes each step cover only the new movement: 3 pixels up and then 2
    // more give 12 and 8 units at scale 1, not 12 and 20. Sideways movement changes no value but
    // still renews the anchor.
    if (point.x != anchor.x || point.y != anchor.y)
        anchor = SetMousePosition(anchor, point, event.contact > 0);
}

int32_t ZTracker::OnEvent(ZInputEvent& event) {
    // Event points are relative to the window, while the style queries and the anchor use control
    // coordinates.
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    const uint8_t held = event.buttons & kTrackerModifiers;
    const bool alt = (held & kModifierAlt) != 0;
    const bool altOnly = held == kModifierAlt;
    const bool entryWanted = clickEntersText && ((held & kModifierShift) || InTextArea(p));
    switch (event.code) {
    case EventLeftDown:
        dragging = false;
        if (alt)
            StartTap(false);
        else
            LeftPress(event, p);
        return 1;
    case EventRightDown:
        dragging = false;
        if (altOnly)
            StartTap(true);
        else
            RightPress(event, p);
        return 1;
    case EventMiddleDown:
        dragging = true;
        anchor = p;
        return 1;
    case EventLeftUp:
        // A release without a press held by this control is consumed and changes nothing.
        if (!flags.leftPressed) return 1;
        // The order matters: a press that positioned the value must not open typed entry when it
        // is released over the text area, and neither must a relative drag.
        if (positioning)
            positioning = false;
        else if (!dragging && entryWanted)
            EnterValueByText(false);
        else if (alt)
            TapValue(false, false);
        dragging = false;
        return 1;
    case EventRightUp:
        // With a single value the press has already done everything, so the release has nothing to
        // finish.
        if (!flags.rightPressed || !maxValue) return 1;
        dragging = false;
        if (positioning)
            positioning = false;
        else if (altOnly)
            TapValue(false, true);
        else if (entryWanted)
            EnterValueByText(true);
        return 1;
    case EventMiddleUp:
        dragging = false;
        return 1;
    case EventLeftDoubleClick:
        dragging = false;
        if (alt)
            StartTap(false);
        else if (clickEntersText)
            EnterValueByText(false);
        else
            LeftPress(event, p);
        return 1;
    case EventRightDoubleClick:
        dragging = false;
        if (altOnly)
            StartTap(true);
        else if (clickEntersText)
            EnterValueByText(true);
        else
            RightPress(event, p);
        return 1;
    case EventMouseMove:
        // A relative drag wins over positioning. Positioning also needs its button still held, and
        // the button chooses the limit; otherwise the move goes to the base class.
        if (dragging) {
            RelativeStep(event, p);
            return 1;
        }
        if (positioning) {
            if (flags.leftPressed) {
                SetValuePosition(PositionAt(p.x), false);
                return 1;
            }
            if (flags.rightPressed && maxValue) {
                SetValuePosition(PositionAt(p.x), true);
                return 1;
            }
        }
        break;
    case EventMouseWheel:
        // With Ctrl, Alt or Shift held the wheel is left to the base class. Otherwise it steps the
        // value, not the upper limit, by 4 units per notch, so 2 notches give 8.
        if (held) break;
        StepValue(4 * WheelNotches(event.wheel), false);
        return 1;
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

// Returns whether the key was used; if not, OnEvent passes it to the base class. Escape and
// Backspace count only while a mode is on, and other keys go to MoveByKey.
bool ZTracker::OnKeyPressed(const ZInputEvent& event) {
    const bool onMax = OnMaxWith(event);
    if (event.key != kKeyEscape && event.key != kKeyBack) return MoveByKey(event, onMax);
    if (!dragging && !positioning) return false;
    // Each value goes back to where its own press found it.
    const bool max = positioning ? positioningMax : onMax;
    RestoreDragStart(Chosen(max), max ? maxStartPosition : startPosition);
    return true;
}

int32_t ZTracker::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    if (clickEntersText) {
        // No event comes with this query, so Shift is read from the current input state, and only
        // while the window is visible.
        const bool shift = Window && Window->IsWindowVisible() && (GetInputState() & kModifierShift);
        if (shift || InTextArea(point)) return kTrackerCursorLink;
    }
    // The typed entry cursor is tested first and so shows even during a drag; the base class
    // decides only when no mode is on.
    if (dragging) return kTrackerCursorHollow;
    if (positioning) return kTrackerCursorArrow;
    return ZValueControl::GetCursorAt(point, custom);
}

// Writes one of two sets of texts, depending on maxValue. They describe the gestures handled in
// OnEvent, so a change there needs its line changed here. Typed entry is mentioned only when
// clickEntersText is on.
void ZTracker::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    if (maxValue) {
        WriteValueControlTexts(element, "Interval tracker", kTrackerDescription);
        AddValueHelpItem(
            element,
            "<control>Click and drag using the left mouse button</control> to change the bottom limit.");
        if (clickEntersText)
            AddValueHelpItem(element,
                             "<control>Shift + left mouse button or double-click</control> lets you edit "
                             "the bottom value as text. You can use the virtual keyboard or type on your "
                             "computer keyboard.");
        AddValueHelpItem(
            element,
            "<control>Click and drag using the right mouse button</control> to change the top limit.");
        if (clickEntersText)
            AddValueHelpItem(element,
                             "<control>Shift + right mouse button or double-click</control> lets you edit "
                             "the top value as text. You can use the virtual keyboard or type on your "
                             "computer keyboard.");
        AddValueHelpItem(element,
                         "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag "
                         "using <control>middle mouse button</control> or using <control>left mouse button "
                         "while holding Ctrl</control> modifies the bottom limit more precisely.");
        AddValueHelpItem(element,
                         "<control>Esc or Backspace keys</control> restore the original value when either "
                         "one is pressed during dragging.");
        AddValueHelpItem(element,
                         "<control>Home key</control> configures the minimal possible value, conversely "
                         "<control>End key</control> sets the maximal one to the bottom limit. Hold "
                         "<control>Alt key</control> to apply remarked tasks to the top limit.");
        AddValueHelpItem(element,
                         "<control>Alt + press then release</control> measures the time between the press "
                         "and the release and applies it as time/frequency tap. Usable only for certain "
                         "values of course.");
        return;
    }
    WriteValueControlTexts(element, "Tracker", kTrackerDescription);
    AddValueHelpItem(element,
                     "<control>Click and drag using the left mouse button</control> to change the value.");
    AddValueHelpItem(element,
                     "<control>Right mouse button</control> shows a menu with additional options. Hold "
                     "<control>ctrl/cmd</control> to select the default value.");
    AddValueHelpItem(element,
                     "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                     "<control>middle mouse button</control> or using <control>left mouse button while "
                     "holding Ctrl</control> modifies the value more precisely.");
    AddValueHelpItem(element, "<control>Home key</control> configures the minimal possible value, conversely "
                              "<control>end key</control> setups the maximal one.");
    AddValueHelpItem(element,
                     "<control>Esc or Backspace keys</control> restore the original value when either one "
                     "is pressed during dragging.");
    if (clickEntersText) AddValueHelpItem(element, kTrackerEntryLine);
    AddValueHelpItem(element,
                     "<control>Alt + press then release</control> measures the time between the press and "
                     "the release and applies it as a time/frequency tap. Usable only for certain values "
                     "of course.");
}
