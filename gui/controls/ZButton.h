#pragma once
// ZButton: the push button, and through its switched state also the toggle
// and the radio button. It shows one of four captions chosen by its state
// and its room, clicks when released under the left button or on Enter,
// can end a modal window with its modal value, can be a default button of
// its window, and saves its switched state with the window's state.
// ZRepeaterButton repeats its click while held, faster and faster.
// ZActionControl is the thin base that carries the reset and execute events.

#include <cstdint>
#include <utility>

#include "base/ZCommand.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLazyFields.h"

// The record of the execute event: the value is passed through.
struct ZExecuteEventArgs : ZEventArgs {
    void* reserved = nullptr;
    int64_t value = 0;
};

class ZActionControl : public ZCaptionControl {
public:
    // A new empty caption.
    ZActionControl(ZControl* parent, const ZString& name);
    ZActionControl(ZControl* parent, const ZString& name, const ZCaptionPtr& caption);
    ZActionControl(ZControl* parent, const ZString& name, ZCaptionPtr&& caption);
    [[gnu::always_inline]] ZActionControl(ZControl* parent, NamedAfter, ZCaptionPtr&& caption)
        : ZCaptionControl(parent, NamedAfter{}, std::move(caption)) {}
    template <class Set>
    [[gnu::always_inline]] ZActionControl(ZControl* parent, NamedAfter, ZCaptionPtr&& caption, Set&& set)
        : ZCaptionControl(parent, NamedAfter{}, std::move(caption), std::forward<Set>(set)) {}
    ~ZActionControl() override;

    // The control base's reset, then OnReset at once.
    void ResetToDefaultState() override;
    // Runs OnExecute at once; whether a handler ran.
    virtual bool Execute(int64_t value);

    ZLazyEvent<ZNotifyEventArgs> OnReset;
    ZLazyEvent<ZExecuteEventArgs> OnExecute;
};

// The standard buttons of the dialogs: caption, icon and modal value.
enum ZStandardButtonKind : int32_t {
    kStandardOk = 0,
    kStandardCancel = 1,
    kStandardClose = 2,
    kStandardYes = 3,
    kStandardNo = 4,
    kStandardProcess = 5,
};

// Modal values: what a click of a button ends its modal window with.
enum ZModalValue : int32_t {
    kModalNone = 0,
    kModalOk = 1,
    kModalCancel = 2,
    kModalYes = 3,
    kModalNo = 4,
};

// What few buttons use: the other captions, the bound alternate and switched
// states, the radio group and the documentation event.
struct ZButtonFields {
    ZButtonFields();

    // Documentation runs: a handler documents the window the button opens
    // (the run is the record's argument, a ZDocumentationGenerator*).
    ZLazyEvent<ZControlEventArgs> OnDocument;
    // Empty until set; a change makes the button's own.
    ZCaptionPtr switchedCaption;  // guarded by captionLock
    ZCaptionPtr alternateCaption; // guarded by captionLock
    ZCaptionPtr largeCaption;     // guarded by captionLock
    ZBoolBinding switched;        // its own flag, or the owner's
    ZBoolBinding alternate;
    int32_t* radioGroup = nullptr;
    int32_t switchedValue = 0;
    int32_t unswitchedValue = -1;
};

class ZButton : public ZActionControl, public ZSwitchStateView {
public:
    // A push button; a given handler joins OnClick (no duplicate check).
    ZButton(ZControl* parent, const ZString& name, ZCaptionPtr caption,
            const ZEventHandler& onClick = ZEventHandler());
    // A push button whose caption is centred already (its fields'
    // alignment 0), so that it shares it as given without looking.
    struct CentredCaption {};
    ZButton(ZControl* parent, const ZString& name, ZCaptionPtr&& caption, CentredCaption);
    // A button of a list made by the thousand, inline: its caption centred
    // already (as above), its control type, least client height and modal
    // value given, and its name written by the caller (empty until then).
    struct Listed {
        int32_t controlType;
        int32_t minClientHeight;
        int32_t modalValue;
    };
    [[gnu::always_inline]] ZButton(ZControl* parent, ZCaptionPtr&& caption, const Listed& listed)
        : ZButton(parent, std::move(caption), listed, [](ZControl&) {}) {}
    // The same with set(control) run as well before the button is linked to
    // its parent (ZControl's NamedAfter constructor with a setter): the
    // list's own fields, its name among them, written with the defaults.
    template <class Set>
    [[gnu::always_inline]] ZButton(ZControl* parent, ZCaptionPtr&& caption, const Listed& listed, Set&& set)
        : ZActionControl(parent, NamedAfter{}, std::move(caption),
                         [&](ZControl& control) {
                             SetButtonFlags(control);
                             control.ControlType = listed.controlType;
                             control.MinClientSize.y = listed.minClientHeight;
                             set(control);
                         }),
          modalValue(listed.modalValue) {}
    // A switchable button whose switched state is the binding's.
    ZButton(ZControl* parent, const ZString& name, ZCaptionPtr caption, const ZBoolBinding& switchState);
    // A standard button of the kind (an empty one above kStandardProcess).
    ZButton(ZControl* parent, const ZString& name, int32_t kind);
    ~ZButton() override;

    void ReadProperties(ZXMLItem& element) override;
    void UpdateStyle() override;
    uint8_t GetStateFlags(uint8_t* flags) override;
    using ZControl::GetStateFlags;
    bool PaintStyleParts(ZDrawer* drawer) override;
    int32_t StartWindowDrag(ZInputEvent& event) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    void CaptionChanged(ZCaptionPtr& member) override;
    const ZCaptionPtr& ShownCaption(ZDrawer* drawer, ZSize available) override;
    bool MeasureContentInRun(ZSiblingMeasure* run, ZStyle* style, int32_t& width, int32_t& height) override;
    ZSiblingRun MeasureRun() const override;
    // ShownCaption is the member without a call (no other captions, none large).
    static bool ShowsMember(const ZButton& b) { return !b.ExistingButtonFields() && !b.largeCaptionEnabled; }
    // Runs OnDocument with the run as the record's argument. The click
    // handlers are not run: a documentation run must not press buttons.
    void Document(ZDocumentationGenerator* run) override;

    // Points are in window coordinates.
    virtual void Click(ZPoint point);
    // False takes the press back.
    virtual bool OnPress(ZPoint point);
    virtual void OnRelease(ZPoint point);
    virtual void OnKeyPress(ZPoint point);
    virtual void OnKeyRelease(ZPoint point);

    // A radio member ignores the value: it selects itself, or deselects
    // itself when selected and unswitchable.
    void SetSwitched(bool value) override;
    // The radio group's value equals switchedValue, or the switched bool.
    bool IsSwitched() const override;
    // Each true when the target or the value changed (and then repaints).
    bool BindSwitchState(const ZBoolBinding& binding);
    bool BindAlternateState(const ZBoolBinding& binding);
    // The shared number outlives the button or is set again.
    void SetRadioGroup(int32_t* group);
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetSwitchedCaption(const ZCaptionPtr& shown);
    void ClearSwitchedCaption();
    void SetAlternateCaption(const ZCaptionPtr& shown);
    void SetLargeCaption(const ZCaptionPtr& shown);
    // Control type "button" with a body, "nobackground" with the overlay.
    void ShowBackground(bool show);
    // Bold, and offered Enter by its window.
    void SetDefault();
    bool IsDown() const;
    // What every button starts its optional captions with: a holder of no
    // caption, which reads as an empty one and is copied without touching
    // a shared count.
    static const ZCaptionPtr& EmptyCaption();

    // The button's fields; the defaults while none were written.
    const ZButtonFields& ButtonFields() const { return fields_.Read(NoButtonFields()); }
    // Made on first use (by any thread: captions are replaced from others).
    ZButtonFields& EditButtonFields() { return fields_.Get(); }
    // None while nothing was written.
    ZButtonFields* ExistingButtonFields() const { return fields_.Find(); }
    ZLazyEvent<ZControlEventArgs>& OnDocument() { return EditButtonFields().OnDocument; }

    int32_t modalValue = kModalNone;
    ZLazyEvent<ZControlEventArgs> OnClick; // the button's click; hides the base's raw release event
    uint8_t pressedAlpha = 255;            // 0 draws no pressed overlay
    int8_t highlightOverride = -1;         // 0 or 1 decides the highlight of a button without a body
    bool hasSwitchedCaption : 1 = false;
    bool mousePressed : 1 = false;
    bool keyPressed : 1 = false;
    bool switchable : 1 = false;
    bool unswitchable : 1 = false;
    bool largeCaptionEnabled : 1 = false;
    bool buttonColored : 1 = false;
    bool isDefault : 1 = false;

private:
    static const ZButtonFields& NoButtonFields();
    void SetButtonDefaults();
    static constexpr int32_t kTypeButton = 8;
    // Inline: the listed buttons' constructor is (on the control before
    // the button's own members are made).
    void SetButtonFlags() { SetButtonFlags(*this); }
    static void SetButtonFlags(ZControl& control) {
        control.ControlType = kTypeButton;
        control.flags.showsHotState = true;
        control.flags.upperCaseText = false;
    }
    void ReplaceCaption(ZCaptionPtr ZButtonFields::*member, const ZCaptionPtr& shown);

    ZLazyFields<ZButtonFields> fields_;
};

class ZRepeaterButton : public ZButton {
public:
    ZRepeaterButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption);
    ~ZRepeaterButton() override;

    void UpdateStyle() override;
    bool OnPress(ZPoint point) override;
    void OnRelease(ZPoint point) override;
    void OnKeyPress(ZPoint point) override;
    void OnKeyRelease(ZPoint point) override;

    bool IsRepeating() const { return repeatTimer_.IsRunning(); }

    int32_t currentPeriod = 0; // of the next tick, milliseconds
    int32_t minimumPeriod = 40;
    int32_t initialDelay = 500;

private:
    class RepeatTimer : public ZTimer {
    public:
        explicit RepeatTimer(ZRepeaterButton& owner) : owner_(owner) {}
        void OnTimer() override { owner_.Tick(); }

    private:
        ZRepeaterButton& owner_;
    };
    void Start(ZPoint point);
    void Tick();

    RepeatTimer repeatTimer_{*this};
};
