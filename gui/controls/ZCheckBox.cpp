/*
 * Drives a check box whose state is one byte reached through a pointer, either the box's own byte
 * or one that belongs to another object. Clicks, Enter and resets work out a new value and pass it
 * to BindCheckState, which writes it, asks for a repaint and lets a radio group settle its
 * members; the change event is run afterwards by the caller. Loading a state and settling a group
 * write the byte directly and run no change event. A group and its boxes point at each other with
 * plain pointers, so neither keeps the other alive.
 */
#include "gui/controls/ZCheckBox.h"

#include <algorithm>

#include "base/ZException.h"
#include "base/ZVariant.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTypeCheckBox = 10;
constexpr int32_t kCheckBoxCursor = 4;
constexpr int32_t kIconReset = 116;
constexpr int32_t kIconHelp = 30;
constexpr int32_t kMenuDefault = 1;
constexpr int32_t kMenuHelp = 2;

const ZHashedName& CheckKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("check");
    return key;
}

// Leaves out untouched and returns false when the attribute is absent, so callers keep their
// present setting. GetAttribute reads the attribute that HasAttribute has just found.
bool ReadCheckFlag(ZXMLItem& element, const char* name, bool& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToBool();
    return true;
}

// Of Ctrl, Alt and Shift only Ctrl is held.
bool IsExactlyCtrl(const ZInputEvent& event) {
    return (event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift)) == kModifierCtrl;
}

} // namespace

// For example 1 stays 1, 7 becomes 2 and 200 becomes 1.
uint8_t LimitCheckState(uint8_t value) {
    if (value >= 128) return 1;
    return value <= 1 ? value : 2;
}

// --- ZCheckBox ---

ZCheckBox::ZCheckBox(ZControl* parent, const ZString& name, const ZCaptionPtr& shown,
                     const ZCheckStateBinding& binding)
    : ZCaptionControl(parent, name, shown) {
    ControlType = kTypeCheckBox;
    LayoutRatio.y = 0;
    alpha = 180;
    flags.showsHotState = true;
    flags.upperCaseText = false;
    if (!binding.HoldsOwn())
        state = binding.target;
    else if (binding.valid)
        ownState = binding.value;
    // An owner's byte may hold any value; the box knows only three.
    *state = LimitCheckState(*state);
    // Taken after the limiting, so the state the box starts with is what a right click returns to
    // unless ReadProperties sets another default.
    defaultState = *state;
    stateChanged = true;
}

ZCheckBox::~ZCheckBox() = default;

bool ZCheckBox::BindCheckState(const ZCheckStateBinding& binding) {
    if (!binding.HoldsOwn()) {
        // Raised before the comparison, so it is set even when the call returns false.
        stateChanged = true;
        if (state == binding.target) return false;
        state = binding.target;
    } else if (binding.valid) {
        stateChanged = true;
        if (*state == binding.value) return false;
        *state = binding.value;
    } else {
        // Only the pointer moves back: the own byte shows whatever it last held, not the value of
        // the byte that was shared.
        if (state == &ownState) return false;
        state = &ownState;
    }
    Invalidate();
    // A radio member ends checked after any change of its state.
    if (group) group->SetCurrent(this);
    return true;
}

void ZCheckBox::Toggle() {
    const uint8_t now = *state;
    // Three states run 0, 1, 2, 0. With two states anything but 0 goes to 0. A checked radio
    // member gets 0 here, but BindCheckState then has the group check it again, so clicking it
    // cannot clear it.
    const uint8_t next = threeState ? (uint8_t)((now + 1) % 3) : (uint8_t)(now == 0 ? 1 : 0);
    BindCheckState(ZCheckStateBinding(next));
    ExecuteOnChange();
}

bool ZCheckBox::ResetToDefault() {
    // Already at the default means no change event and a false result.
    if (*state == defaultState) return false;
    BindCheckState(ZCheckStateBinding((uint8_t)defaultState));
    ExecuteOnChange();
    Actualise();
    return true;
}

bool ZCheckBox::RightClick(const ZInputEvent* event) {
    if (!event) return ResetToDefault();
    // The setting swaps what a plain and a Ctrl right click do.
    const bool menu = IsExactlyCtrl(*event) == GlobalSettings().rightClickDefault;
    // With rightClickDefault on, a plain right click resets and Ctrl opens the menu; with it off,
    // the reverse. Ctrl+Shift is not exactly Ctrl and so counts as plain.
    if (!menu) return ResetToDefault();
    std::vector<ZMenuEntry> entries{ZMenuEntry{ZString("Default value"),
                                               ZString("Resets the parameter to its default value."),
                                               kIconReset, kMenuDefault}};
    if (!HelpText.IsEmpty())
        entries.push_back(ZMenuEntry{ZString("Help"), ZString("Displays information about the parameter."),
                                     kIconHelp, kMenuHelp});
    // Closing the menu without a choice ends in the default branch and reports that nothing was
    // done.
    switch (ZStandardControls::Get().RunPopupMenu(this, entries)) {
    case kMenuDefault:
        ResetToDefault();
        return true;
    case kMenuHelp:
        ShowControlHelp(this);
        return true;
    default:
        return false;
    }
}

// The result points into the box itself, so it must not be kept beyond the box's life.
const ZCaptionPtr* ZCheckBox::GetStateImage(int32_t which) const {
    switch (which) {
    case 0:
        return hasUncheckedImage ? &uncheckedImage : nullptr;
    case 1:
        return hasCheckedImage ? &checkedImage : nullptr;
    case 2:
        return hasThirdStateImage ? &thirdStateImage : nullptr;
    default:
        throw ZException(ZString("Invalid checkbox state to get image to."));
    }
}

void ZCheckBox::SetStateImage(int32_t which, const ZCaptionPtr& image) {
    switch (which) {
    case 0:
        uncheckedImage = image, hasUncheckedImage = true;
        break;
    case 1:
        checkedImage = image, hasCheckedImage = true;
        break;
    case 2:
        thirdStateImage = image, hasThirdStateImage = true;
        break;
    default:
        throw ZException(ZString("Invalid checkbox state to get image to."));
    }
    RepaintIfShown();
}

// --- Properties, input and state ---

void ZCheckBox::ReadProperties(ZXMLItem& element) {
    ZCaptionControl::ReadProperties(element);
    bool on = false;
    if (ReadCheckFlag(element, "threestate", on)) threeState = on;
    // Sets only where a reset leads, not the present state; the third state cannot be given as a
    // default here.
    if (ReadCheckFlag(element, "default", on)) defaultState = on ? 1 : 0;
    if (ReadCheckFlag(element, "check", on)) BindCheckState(ZCheckStateBinding((uint8_t)(on ? 1 : 0)));
    if (ReadCheckFlag(element, "radiobutton", on)) radioButton = on;
}

int32_t ZCheckBox::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventLeftDown:
        if (ContainsPoint(event.point)) Toggle();
        // A press outside the box's shape is still reported as handled, it just toggles nothing.
        return 1;
    case EventRightUp:
        RightClick(&event);
        return 1;
    case EventKeyDown:
        if (event.key != kKeyReturn) break;
        Toggle();
        return 1;
    case EventKeyUp:
        // The release of Enter is claimed as well, because its press was already used for the
        // toggle.
        if (event.key != kKeyReturn) break;
        return 1;
    default:
        break;
    }
    return ZCaptionControl::OnEvent(event);
}

int32_t ZCheckBox::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    (void)point, (void)custom;
    return kCheckBoxCursor;
}

bool ZCheckBox::SaveState(ZXMLItem& element) {
    ZCaptionControl::SaveState(element);
    element.SetAttribute(CheckKey(), ZVariant::FromInt32(*state));
    return true;
}

// Writes through the pointer, so a shared byte takes the loaded value too. The cast keeps the low
// eight bits before limiting: 300 becomes 44 and then 2, -1 becomes 255 and then 1.
void ZCheckBox::TakeLoadedState(int32_t value) {
    // The byte takes the saved number; a damaged file may hold any, and a
    // state above 2 would make every paint of the box fail, so it is
    // limited as a bound byte is.
    *state = LimitCheckState((uint8_t)value);
    stateChanged = true;
}

void ZCheckBox::LoadState(ZXMLItem& element) {
    ZCaptionControl::LoadState(element);
    TakeLoadedState(element.HasAttribute(CheckKey()) ? element.GetAttribute().ToInt() : defaultState);
}

void ZCheckBox::OnStateMissing() {
    ZCaptionControl::OnStateMissing();
    TakeLoadedState(defaultState);
}

// --- ZCheckBoxGroup ---

void ZCheckBoxGroup::Add(ZCheckBox* box) {
    members.push_back(box);
    box->group = this;
    // Boxes added with states 1, 0 and 1 leave the first one current and clear the third. With no
    // checked box the group has no current one until SetCurrent is called.
    if (current) {
        *box->state = 0;
        box->stateChanged = true;
    } else if (*box->state != 0) {
        current = box;
    }
}

void ZCheckBoxGroup::SetCurrent(ZCheckBox* box) {
    for (ZCheckBox* member : members) {
        const uint8_t wanted = member == box ? 1 : 0;
        // The byte is written directly, since BindCheckState would call back into this method.
        // Members that already hold the wanted value are skipped and not repainted.
        if (*member->state == wanted) continue;
        *member->state = wanted;
        member->stateChanged = true;
        member->Invalidate();
    }
    current = box;
}

void ZCheckBoxGroup::Free() {
    members.clear();
    members.shrink_to_fit();
}
