/*
 * Shows a bound value and turns clicks, arrow buttons, keys and the wheel into steps of it. The
 * arrow buttons and the Up and Down keys meet in StepBy, while the wheel nudges the value itself;
 * both paths refresh the control and report a change just when the value says it moved. Events the
 * switcher does not use go on to ZValueControl. The value pointer may be null, so each path that
 * needs it tests it first.
 */
#include "gui/controls/ZSwitcher.h"

#include "gui/controls/ZButton.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {
constexpr int32_t kSwitcherCursorLink = 4;
// A wheel turn with one of these keys held is left to the base class.
constexpr uint8_t kSwitcherModifiers = kModifierCtrl | kModifierAlt | kModifierShift;
} // namespace

ZSwitcher::ZSwitcher(ZControl* parent, const ZString& name, ZParameterValue* boundValue, bool ownsValue,
                     bool withArrows)
    : ZValueControl(parent, name, boundValue, ownsValue) {
    flags.tabStop = true;
    ControlType = 18;
    captionAlphaMetric = GetStyleMetricIndex(ZString("UnitAlphaSwitcher"));
    captionColorMetric = GetStyleMetricIndex(ZString("UnitColorizeSwitcher"));
    LayoutRatio.y = 0;
    // Without arrows both button pointers stay null, which ArrowsShown relies on.
    if (!withArrows) return;
    // Each arrow in a right-side layout of its own: "Left" ends up left of "Right".
    rightButton = AddArrow("Right", "righttriangle", &ZSwitcher::OnRightClick);
    leftButton = AddArrow("Left", "lefttriangle", &ZSwitcher::OnLeftClick);
}

// Builds one arrow and ties its click to the given member function. It takes help from the
// switcher, so the two arrows need no texts of their own.
ZRepeaterButton* ZSwitcher::AddArrow(const char* name, const char* icon,
                                     void (ZSwitcher::*handler)(ZControlEventArgs&)) {
    // Owned by the switcher as its child.
    auto* button = new ZRepeaterButton(this, ZString::FromNarrow(name),
                                       ZCaptionPtr::FromStdIcon(GetStdIconIndex(ZString::FromNarrow(icon))));
    button->ControlType = 1;
    button->flags.useParentHelp = true;
    button->OnClick.Connect(this, handler);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight)->InsertControl(button);
    return button;
}

uint8_t ZSwitcher::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

// Testing the right button is enough, because the constructor makes both arrows or neither.
bool ZSwitcher::ArrowsShown() const {
    return rightButton && rightButton->flags.visible;
}

// Step tells whether the value moved. At the end of its range, or without a value, nothing is
// redrawn and no change is reported.
void ZSwitcher::StepBy(int32_t count) {
    if (!value || !value->Step(count, 0)) return;
    Actualise();
    ExecuteOnChange();
}

void ZSwitcher::OnRightClick(ZControlEventArgs& args) {
    (void)args;
    StepBy(1);
}

void ZSwitcher::OnLeftClick(ZControlEventArgs& args) {
    (void)args;
    StepBy(-1);
}

int32_t ZSwitcher::OnEvent(ZInputEvent& event) {
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    const bool inside = RectContainsPoint(ClientRect, p);
    // Arrows without a value leave nothing to open a menu for, so left clicks then go to the base
    // class.
    const bool noValueBesideArrows = ArrowsShown() && !value;
    switch (event.code) {
    case EventLeftDown:
    case EventLeftDoubleClick:
        if (!inside || noValueBesideArrows) break;
        // The press is used up without effect; the menu opens on release, so that the release does
        // not land in a menu that is already open.
        return 1;
    case EventLeftUp:
        if (!inside || noValueBesideArrows) break;
        ShowParameterMenu();
        return 1;
    case EventRightUp:
        if (!inside) break;
        ResetOrShowDefaultMenu(&event);
        return 1;
    case EventMouseWheel:
        if (event.buttons & kSwitcherModifiers) break;
        // The wheel is used up even if the value is missing or does not move. With a held modifier
        // it never gets here.
        if (value && value->Nudge(WheelNotches(event.wheel))) {
            Actualise();
            ExecuteOnChange();
        }
        return 1;
    case EventKeyDown:
        if (event.key == kKeyUp || event.key == kKeyDown) {
            // Up adds one step and Down takes one away; the key counts as used even at the end of
            // the range.
            StepBy(event.key == kKeyUp ? 1 : -1);
            return 1;
        }
        if (event.key == kKeyReturn && value) {
            ShowParameterMenu();
            return 1;
        }
        break;
    case EventKeyUp:
        // Releases are used up under the same conditions as their presses, so the base class does
        // not see half of a key stroke.
        if (event.key == kKeyUp || event.key == kKeyDown) return 1;
        if (event.key == kKeyReturn && value) return 1;
        break;
    default:
        break;
    }
    return ZValueControl::OnEvent(event);
}

int32_t ZSwitcher::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    return value ? kSwitcherCursorLink : ZValueControl::GetCursorAt(point, custom);
}

void ZSwitcher::WriteHelp(ZXMLItem& element) {
    // Starts from ZControl's help, not ZValueControl's, and then adds the switcher's own texts.
    ZControl::WriteHelp(element);
    WriteValueControlTexts(
        element, "Switcher",
        "Switcher is an alternative to a tracker or knob control, but it has a limited set of "
        "values.");
    AddValueHelpItem(element,
                     "<control>Left mouse button</control> shows a menu with list of all possible values. "
                     "This function might be unavailable in certain cases when the number of possible "
                     "values is too high.");
    AddValueHelpItem(element,
                     "<control>Right mouse button</control> shows a menu with additional options. Hold "
                     "<control>ctrl/cmd</control> to select the default value.");
    AddValueHelpItem(element, "<control>Up</control> and <control>Down</control> arrow keys, "
                              "<control>buttons</control> in the control and <control>mouse-wheel</control> "
                              "increase or decrease the value.");
}
