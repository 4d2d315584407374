#pragma once
// ZBoolBinding, the check state of a command or a check box, and ZCommand, a
// named user action that controls show as menu entries and buttons.

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZString.h"

class ZControl;
class ZCommand;
class ZDocumentationGenerator;

// A flag in use: the binding's own value, or a flag elsewhere that several
// commands or controls share. A copy of a binding that uses its own value
// uses the copy's own value (carrying the value only when it was set).
struct ZBoolBinding {
    bool value = false;
    bool* target = &value;
    bool valueSet = false;

    ZBoolBinding() noexcept = default;
    explicit ZBoolBinding(bool initial) noexcept : value(initial), valueSet(true) {}
    // Shares a flag that lives elsewhere; null gives an own value.
    explicit ZBoolBinding(bool* shared) noexcept : target(shared ? shared : &value) {}
    ZBoolBinding(const ZBoolBinding& other) noexcept { CopyFrom(other); }
    ZBoolBinding& operator=(const ZBoolBinding& other) noexcept {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    bool Get() const { return *target; }
    void Set(bool v) {
        *target = v;
        if (target == &value) valueSet = true;
    }
    bool UsesOwnValue() const { return target == &value; }

private:
    void CopyFrom(const ZBoolBinding& other) noexcept {
        if (other.UsesOwnValue()) {
            value = other.valueSet ? other.value : false;
            target = &value;
        } else {
            value = other.value;
            target = other.target;
        }
        valueSet = other.valueSet;
    }
};

// The record of a command's events.
struct ZCommandEventArgs : ZEventArgs {
    ZCommand* command = nullptr;
    int64_t value = 0;
};

// An object a service keeps in a command's tagged slots.
// The record of a command's documentation event: the control whose caption
// shows the command and the documentation run, which a handler hands back to
// document the window the command opens.
struct ZCommandDocumentArgs : ZEventArgs {
    ZControl* control = nullptr;
    ZDocumentationGenerator* run = nullptr;
};

class ZTaggedObject {
public:
    virtual ~ZTaggedObject() = default;
};

struct ZTaggedSlot {
    static constexpr int32_t kOwned = 2;
    int32_t tag = -1;      // four letters as a little-endian word; -1 when empty
    int32_t ownership = 0; // kOwned when the slot holds an object
    ZTaggedObject* object = nullptr;
    bool deletes = false; // the slot deletes its object when cleared
};

class ZCommand : public ZEventReceiver {
public:
    static constexpr uint8_t kFlagsDefault = 0xD3;
    static constexpr uint8_t kFlagHelp = 0x01;       // the help text joins the control's help
    static constexpr uint8_t kFlagVisible = 0x01;    // the same bit shows its caption button
    static constexpr uint8_t kFlagDocumented = 0x80; // documentation runs document the command
    static constexpr uint8_t kFlagEnabled = 0x02;    // its button is enabled
    static constexpr uint8_t kFlagCheckable = 0x20;  // the control saves and loads the check state
    // The second flag byte: a gap of 8 by 1 follows the button; the button
    // shows the large caption when its width allows.
    static constexpr uint8_t kFlag2Spacer = 0x04;
    static constexpr uint8_t kFlag2LargeCaption = 0x20;

    ZCommand(const ZString& name, const ZCaptionPtr& caption, bool checkable = false,
             const ZBoolBinding& checkState = ZBoolBinding());
    ~ZCommand() override;
    ZCommand(const ZCommand&) = delete;
    ZCommand& operator=(const ZCommand&) = delete;

    // Called when the owning control's style is applied; a command with its
    // own enabled state refreshes itself here.
    virtual void Update() {}

    bool IsCheckable() const { return (flags & kFlagCheckable) != 0; }
    bool IsChecked() const { return checkState.Get(); }
    void SetChecked(bool checked) { checkState.Set(checked); }
    // Empties a slot, deleting an owned object when the slot says so.
    void ClearSlot(int32_t index);

    ZCaptionPtr caption;
    ZCaptionPtr onCaption;
    ZCaptionPtr alternateCaption;
    ZCaptionPtr largeCaption;
    ZBoolBinding checkState;
    ZBoolBinding secondState{false};
    ZString name; // also the attribute under which a control saves the check state
    ZString helpText;
    ZTaggedSlot slots[8];
    ZControl* owner = nullptr;  // set when a control registers the command
    ZControl* button = nullptr; // the caption button that shows it, while a caption bar does
    uintptr_t reserved = 0;
    ZEvent<ZCommandEventArgs> OnExecute; // the command's action
    ZEvent<ZCommandEventArgs> OnInput;
    ZEvent<ZCommandEventArgs> OnChange;
    // Run during documentation runs: a command that opens a window documents it.
    ZEvent<ZCommandDocumentArgs> OnDocument;
    int32_t minimumWidth = 0;
    int32_t maximumWidth = 2147483647;
    uint8_t flags;
    uint8_t flags2 = 1;
    uint8_t layoutRatio = 0;
    // Where the command's button stands among its control's buttons,
    // ascending (ZControl::SortCommands).
    int8_t order = 0;
    // Alpha 0: registering the command with a control takes the control's colour.
    ZColor color{0x00808080};
};
