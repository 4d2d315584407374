/*
 * Turns mouse and Enter events into clicks for push, toggle and radio buttons, and paints and
 * measures them by their state. OnEvent records a press in mousePressed or keyPressed and calls
 * the press and release methods, which lead to Click; Click flips the switched state, then runs or
 * queues OnClick. That state lives in a shared radio number or in a bool that may belong to
 * another object. Rarely used fields are made at the first write, so reads go through ButtonFields
 * and writes through EditButtonFields. The repeater overrides the press and release methods to
 * click from a timer while held.
 */
#include "gui/controls/ZButton.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/ZVariant.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "values/ZColorPair.h"
#include "values/ZNameLists.h"

namespace {

struct StandardButton {
    const char* text;
    int32_t icon;
    int32_t modalValue;
};

// Indexed by ZStandardButtonKind, so the rows must keep the order of that enum. Kind 2, for
// instance, gives "Close" with icon 26, and a click on it ends the window with kModalCancel just
// as "Cancel" does. "Process" has kModalNone and leaves the window open.
const StandardButton kStandardButtons[] = {
    {"Ok", 45, kModalOk},   {"Cancel", 46, kModalCancel}, {"Close", 26, kModalCancel},
    {"Yes", 45, kModalYes}, {"No", 46, kModalNo},         {"Process", 113, kModalNone},
};

// Bits of the state byte that GetStateFlags hands out; the base class supplies the hot bit.
constexpr uint8_t kPressed = 8;
constexpr uint8_t kHot = 4;
constexpr int32_t kLinkCursor = 4;
constexpr int32_t kTypeNoBackground = 1;

ZCaptionPtr StandardCaption(int32_t kind) {
    if (kind < 0 || kind >= (int32_t)std::size(kStandardButtons)) return ZCaptionPtr();
    const StandardButton& row = kStandardButtons[kind];
    return CreateCaptionPtr(ZString::FromNarrow(row.text), row.icon, 0);
}

// A binding to another object's bool shares it; a valid value of its own is
// written into the bool in use; an empty one returns to the own value.
bool ApplyBinding(ZBoolBinding& ref, const ZBoolBinding& binding) {
    // Targets are compared by address, so binding again to the same bool reports no change and
    // causes no repaint.
    if (!binding.UsesOwnValue()) {
        if (ref.target == binding.target) return false;
        ref = binding;
        return true;
    }
    if (binding.valueSet) {
        // Get and Set go through the target in use, so when ref is bound to another object's bool
        // this writes that object's value.
        if (ref.Get() == binding.value) return false;
        ref.Set(binding.value);
        return true;
    }
    if (ref.UsesOwnValue()) return false;
    ref.target = &ref.value;
    return true;
}

bool ReadFlag(ZXMLItem& element, const char* name, bool& out) {
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // two calls must stay together. When the attribute is absent, out keeps its old value.
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToBool();
    return true;
}

bool ReadNumber(ZXMLItem& element, const char* name, int32_t& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToInt();
    return true;
}

const ZHashedName& SwitchedKey() {
    // Built once and used by both SaveState and LoadState, so the two agree on the attribute's
    // name.
    static const ZHashedName key = ZHashedName::FromNarrow("switched");
    return key;
}

} // namespace

// --- ZActionControl ---

ZActionControl::ZActionControl(ZControl* parent, const ZString& name)
    : ZCaptionControl(parent, name, ZCaptionPtr()) {}

ZActionControl::ZActionControl(ZControl* parent, const ZString& name, const ZCaptionPtr& shown)
    : ZCaptionControl(parent, name, shown) {}

ZActionControl::ZActionControl(ZControl* parent, const ZString& name, ZCaptionPtr&& shown)
    : ZCaptionControl(parent, name, std::move(shown)) {}

ZActionControl::~ZActionControl() = default;

void ZActionControl::ResetToDefaultState() {
    ZCaptionControl::ResetToDefaultState();
    // Raised after the base has reset, so handlers see the control in its default state.
    ZNotifyEventArgs args;
    args.sender = this;
    OnReset.ExecuteImmediately(args);
}

bool ZActionControl::Execute(int64_t value) {
    ZExecuteEventArgs args;
    args.sender = this;
    args.value = value;
    return OnExecute.ExecuteImmediately(args);
}

// --- ZButton: construction ---

ZButton::ZButton(ZControl* parent, const ZString& name, ZCaptionPtr shown, const ZEventHandler& onClick)
    : ZActionControl(parent, name, std::move(shown)) {
    SetButtonDefaults();
    // The default argument is a handler without a receiver, which means that none was given.
    if (onClick.receiver) OnClick.AttachHandler(onClick);
}

ZButton::ZButton(ZControl* parent, const ZString& name, ZCaptionPtr&& shown, CentredCaption)
    : ZActionControl(parent, name, std::move(shown)) {
    // Skips CaptionChanged: the caller vouches that the alignment is already 0.
    SetButtonFlags();
}

ZButton::ZButton(ZControl* parent, const ZString& name, ZCaptionPtr shown, const ZBoolBinding& switchState)
    : ZActionControl(parent, name, std::move(shown)) {
    SetButtonDefaults();
    BindSwitchState(switchState);
}

ZButton::ZButton(ZControl* parent, const ZString& name, int32_t kind)
    : ZActionControl(parent, name, StandardCaption(kind)) {
    SetButtonDefaults();
    // A kind outside the table keeps modalValue at kModalNone and its height as it was. The height
    // of 24 is a lower bound, so a larger minimum set before it stays.
    if (kind >= 0 && kind < (int32_t)std::size(kStandardButtons)) {
        modalValue = kStandardButtons[kind].modalValue;
        MinClientSize.y = std::max(MinClientSize.y, 24);
    }
}

ZButton::~ZButton() = default;

ZButtonFields::ZButtonFields()
    : switchedCaption(ZButton::EmptyCaption()), alternateCaption(ZButton::EmptyCaption()),
      largeCaption(ZButton::EmptyCaption()) {}

// One read-only set of defaults stands in for all buttons that have written no fields, so reading
// a property allocates nothing.
const ZButtonFields& ZButton::NoButtonFields() {
    // Never destroyed, as the empty caption it holds.
    static const ZButtonFields* none = new ZButtonFields;
    return *none;
}

const ZCaptionPtr& ZButton::EmptyCaption() {
    // Never destroyed: buttons may outlive the statics at exit. A holder
    // moved from holds nothing; its copies hold nothing either.
    static const ZCaptionPtr* empty = [] {
        auto* holder = new ZCaptionPtr;
        // The move leaves the holder with no caption; what it held goes away with this local when
        // the lambda returns.
        ZCaptionPtr taken(std::move(*holder));
        return holder;
    }();
    return *empty;
}

// CaptionChanged is virtual, but during construction the call reaches ZButton's own version, even
// when the object is of a derived class.
void ZButton::SetButtonDefaults() {
    SetButtonFlags();
    // Only the constructors call this: no other thread can reach the
    // caption yet, so the caption lock is not taken.
    CaptionChanged(caption);
}

// --- Properties and state ---

void ZButton::ReadProperties(ZXMLItem& element) {
    ZActionControl::ReadProperties(element);
    bool on = false;
    // An absent attribute leaves its member alone, because the helpers return false before they
    // write.
    if (ReadFlag(element, "switchable", on)) switchable = on;
    if (ReadFlag(element, "unswitchable", on)) unswitchable = on;
    if (ReadFlag(element, "buttoncolored", on)) buttonColored = on;
    if (ReadFlag(element, "switched", on)) SetSwitched(on);
    int32_t number = 0;
    if (ReadNumber(element, "switchedvalue", number)) SetSwitchedValue(number);
    if (ReadNumber(element, "unswitchedvalue", number)) SetUnswitchedValue(number);
    if (element.HasAttribute(ZHashedName::FromNarrow("modalvalue")))
        modalValue = GetModalValueIndex(element.GetAttribute().ToString());
    if (ReadFlag(element, "showbackground", on)) ShowBackground(on);
}

void ZButton::UpdateStyle() {
    ZActionControl::UpdateStyle();
    // A restyle ends a press.
    mousePressed = false;
    // With mousePressed cleared, a later left-up no longer clicks. The release of Enter still
    // does, since OnEvent does not require keyPressed for it.
    keyPressed = false;
}

bool ZButton::SaveState(ZXMLItem& element) {
    bool wrote = ZActionControl::SaveState(element);
    // Plain push buttons have no state worth keeping, so for them the result is just the base's.
    if (ButtonFields().radioGroup || switchable) {
        element.SetAttribute(SwitchedKey(), ZVariant::FromInt8(IsSwitched() ? 1 : 0));
        wrote = true;
    }
    return wrote;
}

void ZButton::Document(ZDocumentationGenerator* run) {
    ZControlEventArgs args;
    args.sender = this;
    args.argument = reinterpret_cast<intptr_t>(run);
    // A handler can only be attached through OnDocument(), which makes the fields, so without
    // fields there is nothing to run and none are made here.
    if (ZButtonFields* fields = ExistingButtonFields()) fields->OnDocument.ExecuteImmediately(args);
}

void ZButton::LoadState(ZXMLItem& element) {
    ZActionControl::LoadState(element);
    const bool present = element.HasAttribute(SwitchedKey());
    const bool value = present && element.GetAttribute().ToInt() != 0;
    // SetSwitched ignores its value for a radio member, so a stored false must not be passed on:
    // it would select this button.
    if (ButtonFields().radioGroup) {
        if (value) SetSwitched(true);
    } else if (switchable) {
        // Without a stored value the current state is set again, which SetSwitched treats as no
        // change.
        SetSwitched(present ? value : IsSwitched());
    }
}

// --- Switched state ---

bool ZButton::IsSwitched() const {
    // A radio group takes precedence, and the switched bool is then not consulted. With the group
    // at 3, the member whose switchedValue is 3 is on.
    const ZButtonFields& fields = ButtonFields();
    return fields.radioGroup ? *fields.radioGroup == fields.switchedValue : fields.switched.Get();
}

bool ZButton::IsDown() const {
    return IsSwitched() || mousePressed || keyPressed;
}

void ZButton::SetSwitched(bool value) {
    const ZButtonFields& fields = ButtonFields();
    // Example: with the group at 2, switchedValue 2 and unswitchedValue -1, an unswitchable member
    // sets the group to -1 and any other member returns with nothing changed. With the group at 5,
    // the member sets it to 2.
    if (int32_t* group = fields.radioGroup) {
        if (*group == fields.switchedValue) {
            if (!unswitchable) return;
            *group = fields.unswitchedValue;
        } else {
            *group = fields.switchedValue;
        }
        RepaintIfShown();
        return;
    }
    // Compared before EditButtonFields, so setting the state a button already has does not create
    // its fields.
    if (fields.switched.Get() == value) return;
    EditButtonFields().switched.Set(value);
    RepaintIfShown();
}

bool ZButton::BindSwitchState(const ZBoolBinding& binding) {
    // Set even when the binding changes nothing, because Click toggles only switchable buttons.
    switchable = true;
    const bool changed = ApplyBinding(EditButtonFields().switched, binding);
    if (changed) RepaintIfShown();
    return changed;
}

bool ZButton::BindAlternateState(const ZBoolBinding& binding) {
    const bool changed = ApplyBinding(EditButtonFields().alternate, binding);
    if (changed) RepaintIfShown();
    return changed;
}

// Null returns the button to its switched bool. This does not set switchable, so a member that is
// to be chosen by a click needs that flag as well.
void ZButton::SetRadioGroup(int32_t* group) {
    EditButtonFields().radioGroup = group;
    RepaintIfShown();
}

void ZButton::SetSwitchedValue(int32_t value) {
    EditButtonFields().switchedValue = value;
    RepaintIfShown();
}

void ZButton::SetUnswitchedValue(int32_t value) {
    EditButtonFields().unswitchedValue = value;
    RepaintIfShown();
}

// --- Captions ---

void ZButton::CaptionChanged(ZCaptionPtr& member) {
    // A caption already centred stays shared rather than copied, and so do
    // fields it shares with others (a caption without fields reads the
    // default alignment, never 0).
    if (ZCaptions::Fields(member.Get()).alignment == 0) return;
    // Edit gives this holder a caption of its own to write, so others sharing the old one keep
    // their alignment.
    ZCaptions::SetAlignment(member.Edit(), 0);
}

// Shared by the three setters through the member pointer. The new caption is copied before the
// swap, so shown may even refer to the member being replaced. Centring happens under the same
// lock, so no thread that takes the lock sees the new caption before it is centred. After the swap
// keep holds the old caption and drops it before the lock is released; the repaint is requested
// after that.
void ZButton::ReplaceCaption(ZCaptionPtr ZButtonFields::*member, const ZCaptionPtr& shown) {
    {
        AcquireLock lock(captionLock);
        ZCaptionPtr keep = shown;
        ZCaptionPtr& replaced = EditButtonFields().*member;
        std::swap(replaced, keep);
        CaptionChanged(replaced);
    }
    RepaintIfShown();
}

void ZButton::SetSwitchedCaption(const ZCaptionPtr& shown) {
    ReplaceCaption(&ZButtonFields::switchedCaption, shown);
    // The flag, not the caption's content, makes ShownCaption consider it. ClearSwitchedCaption
    // only drops the flag and leaves the caption stored.
    hasSwitchedCaption = true;
}

void ZButton::ClearSwitchedCaption() {
    hasSwitchedCaption = false;
    RepaintIfShown();
}

void ZButton::SetAlternateCaption(const ZCaptionPtr& shown) {
    ReplaceCaption(&ZButtonFields::alternateCaption, shown);
}

void ZButton::SetLargeCaption(const ZCaptionPtr& shown) {
    ReplaceCaption(&ZButtonFields::largeCaption, shown);
}

// The order of preference is large, alternate, switched, then the ordinary caption. The large one
// needs a drawer, a positive width and room in both directions: one measuring 120 by 40 is shown
// in 120 by 48, but in 100 by 48 the choice falls through to the others. The result is a reference
// to a member or to the shared defaults, not a copy.
const ZCaptionPtr& ZButton::ShownCaption(ZDrawer* drawer, ZSize available) {
    const ZButtonFields* fields = ExistingButtonFields();
    // The defaults hold no alternate or switched state.
    if (!fields && !largeCaptionEnabled) return caption;
    if (!fields) fields = &NoButtonFields();
    if (available.width > 0 && drawer && largeCaptionEnabled) {
        int32_t w = 0, h = 0;
        ZCaptions::Measure(fields->largeCaption, *drawer, w, h);
        if (available.width >= w && available.height >= h) return fields->largeCaption;
    }
    if (fields->alternate.Get()) return fields->alternateCaption;
    if (hasSwitchedCaption && fields->switched.Get()) return fields->switchedCaption;
    return caption;
}

bool ZButton::MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) {
    // A button's metrics, adjustment and resizability are the plain ones and
    // its content is its caption; a derived class may change any of them.
    static_assert(std::is_same_v<decltype(&ZButton::GetResizable), decltype(&ZControl::GetResizable)>);
    // A null run only asks whether the button can be measured this way; width and height are left
    // untouched.
    if (!run) return MeasureClass() == typeid(ZButton);
    return MeasureCaptionInRun(*run, style, width, height);
}

ZSiblingRun ZButton::MeasureRun() const {
    // The exact type is compared, so a class that reports its own type gets no run.
    return MeasureClass() == typeid(ZButton) ? &MeasureCaptionRun<ZButton> : nullptr;
}

// --- Look ---

void ZButton::ShowBackground(bool show) {
    ControlType = show ? kTypeButton : kTypeNoBackground;
}

void ZButton::SetDefault() {
    isDefault = true;
    MakeDefaultButton();
}

// The base's pressed bit is replaced by IsDown, so a switched-on toggle looks held down. A base
// state of 12 with the button up becomes 4; a base state of 4 with the button switched on becomes
// 12. The pointer is written through and must not be null.
uint8_t ZButton::GetStateFlags(uint8_t* out) {
    uint8_t state = ZActionControl::GetStateFlags(out);
    state = (uint8_t)((state & ~kPressed) | (IsDown() ? kPressed : 0));
    *out = state;
    return state;
}

bool ZButton::PaintStyleParts(ZDrawer* drawer) {
    if (ControlType != kTypeNoBackground) {
        // The tint is set before the base paints, so that it matches the state at this paint.
        if (switchable && buttonColored) ColorizeTint = ZColor(IsSwitched() ? 0xFF00FF00u : 0xFFFF0000u);
        return ZActionControl::PaintStyleParts(drawer);
    }
    PrefetchCaption();
    uint8_t state;
    GetStateFlags(&state);
    if (pressedAlpha == 255) flags.highlightBackground = (state & kPressed) != 0;
    // An override of 0 or 1 replaces the choice above and is inverted while paintedState is set: 1
    // gives true when that flag is clear and false when it is set. The default of -1 leaves the
    // flag as it was.
    if (highlightOverride == 0 || highlightOverride == 1)
        flags.highlightBackground = (highlightOverride != 0) != flags.paintedState;

    ZColor overlay = GetStyleColor(1);
    // Taken before GetContrastingColor receives the colour, so both overlay strengths start from
    // the style's own alpha.
    const int32_t shapeAlpha = overlay.A();
    int32_t a = 0;
    if (state & kPressed) {
        if (pressedAlpha == 0) return true;
        // Adding 1 before the shift lets a full alpha pass unreduced. With shapeAlpha 255, a
        // pressedAlpha of 255 gives 255 and then 230, and one of 128 gives 128 and then 115. The
        // hot overlay comes to 30. Pressed wins over hot, and a pressedAlpha of 0 leaves even a
        // hot button without an overlay.
        a = ((shapeAlpha + 1) * pressedAlpha) >> 8;
        GetContrastingColor(overlay);
        a = ((a + 1) * 230) >> 8;
    } else if (state & kHot) {
        a = ((shapeAlpha + 1) * 30) >> 8;
    }
    // Reached with 0 when the button is neither pressed nor hot, or when the style colour is too
    // transparent to leave anything.
    if (a == 0) return true;
    overlay.SetA((uint8_t)a);
    drawer->FillRectangle(ZRect{0, 0, Size.x - 1, Size.y - 1}, overlay, kBlendAlphaBlend);
    return true;
}

int32_t ZButton::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    (void)point, (void)custom;
    return kLinkCursor;
}

// --- Input ---

int32_t ZButton::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventLeftDown:
    // A double click counts as another press, so quick clicking loses none.
    case EventLeftDoubleClick: {
        const uint8_t keys = event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift);
        // Exactly Ctrl+Alt is consumed without a press; with Shift added the press goes ahead.
        if (keys == (kModifierCtrl | kModifierAlt)) return 1;
        // Set before OnPress, so code run from there already finds the button down; a false result
        // takes it back.
        mousePressed = true;
        if (!OnPress(event.point)) mousePressed = false;
        Invalidate();
        return 1;
    }
    case EventLeftUp:
        // A release without a press of its own is consumed but does not click. The flag is cleared
        // first, so OnRelease finds the button up.
        if (mousePressed) {
            mousePressed = false;
            RepaintIfShown();
            OnRelease(event.point);
        }
        return 1;
    case EventKeyDown:
        if (event.key != kKeyReturn) break;
        keyPressed = true;
        RepaintIfShown();
        OnKeyPress(event.point);
        return 1;
    case EventKeyUp:
        if (event.key != kKeyReturn) break;
        if (keyPressed) {
            keyPressed = false;
            RepaintIfShown();
        }
        // Also when Enter went down elsewhere.
        OnKeyRelease(event.point);
        return 1;
    default:
        break;
    }
    return ZActionControl::OnEvent(event);
}

// Handles Enter much as OnEvent does and leaves other events to the base. Here keyPressed is set
// after OnKeyPress, so a click made from there does not yet see it.
int32_t ZButton::StartWindowDrag(ZInputEvent& event) {
    if (event.key == kKeyReturn && event.code == EventKeyDown) {
        OnKeyPress(event.point);
        keyPressed = true;
        RepaintIfShown();
        return 1;
    }
    if (event.key == kKeyReturn && event.code == EventKeyUp) {
        keyPressed = false;
        RepaintIfShown();
        OnKeyRelease(event.point);
        return 1;
    }
    return ZActionControl::StartWindowDrag(event);
}

bool ZButton::OnPress(ZPoint point) {
    (void)point;
    return true;
}

void ZButton::OnRelease(ZPoint point) {
    // Moving off the button before letting go cancels the click.
    if (ContainsPoint(point)) Click(point);
}

void ZButton::OnKeyPress(ZPoint point) {
    (void)point;
}

void ZButton::OnKeyRelease(ZPoint point) {
    Click(point);
}

void ZButton::Click(ZPoint point) {
    // Toggled before the notifications, so handlers read the new state.
    if (switchable) SetSwitched(!IsSwitched());
    PostOnChange();
    ZControlEventArgs args;
    args.sender = this;
    args.point = point;
    if (modalValue != kModalNone) {
        // The window and the result are fetched first because a handler may change the button;
        // nothing of it is read after the handlers. They run to their end here, before the window
        // is closed, whereas a button without a modal value queues its click for later.
        ZControl* window = GetWindow();
        const int32_t result = modalValue;
        OnClick.ExecuteImmediately(args);
        if (window) window->EndModal(result);
        return;
    }
    if (OnClick.HasHandlers()) OnClick.Post(&ZPendingEventQueue::Global(), args);
}

// --- ZRepeaterButton ---

ZRepeaterButton::ZRepeaterButton(ZControl* parent, const ZString& name, const ZCaptionPtr& shown)
    : ZButton(parent, name, shown) {}

ZRepeaterButton::~ZRepeaterButton() {
    // The timer calls back into this button, so it is stopped before the members go.
    repeatTimer_.Stop();
}

void ZRepeaterButton::UpdateStyle() {
    ZButton::UpdateStyle();
    // The base has just cleared mousePressed, so the coming left-up would not reach OnRelease and
    // the timer would go on clicking.
    if (repeatTimer_.IsRunning()) repeatTimer_.Stop();
}

// The first click comes with the press itself, the next after initialDelay. The release methods
// therefore stop the timer without clicking, wherever the pointer is.
void ZRepeaterButton::Start(ZPoint point) {
    Click(point);
    currentPeriod = initialDelay;
    repeatTimer_.Start(currentPeriod);
}

bool ZRepeaterButton::OnPress(ZPoint point) {
    Start(point);
    return true;
}

void ZRepeaterButton::OnKeyPress(ZPoint point) {
    Start(point);
}

void ZRepeaterButton::OnRelease(ZPoint point) {
    (void)point;
    if (repeatTimer_.IsRunning()) repeatTimer_.Stop();
}

void ZRepeaterButton::OnKeyRelease(ZPoint point) {
    (void)point;
    if (repeatTimer_.IsRunning()) repeatTimer_.Stop();
}

void ZRepeaterButton::Tick() {
    Click(GetMousePositionInWindow());
    // Each wait is nine tenths of the last, with fractions dropped: 500, 450, 405, 364, and so on
    // down to minimumPeriod. From 44 the product is cut to 39 and raised to the default minimum of
    // 40.
    currentPeriod = std::max(minimumPeriod, (int32_t)(currentPeriod * 0.9));
    repeatTimer_.Start(currentPeriod);
}
