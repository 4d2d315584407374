/*
 * Keeps one installed service pointer per kind, for controls, documentation and dialogs, next to a
 * built-in default object; each Get returns the installed service or falls back to the default.
 * The default controls build generic controls and recording caption buttons, whose fields simply
 * store what the setters are given, and a click on such a button updates its switched state and
 * runs its handlers. The default dialogs show nothing: they record the request, log it and, where
 * an answer is due, return false. The window state hook follows the same rule that null means the
 * default behaviour.
 */
#include "gui/tree/ZGuiServices.h"

#include <atomic>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "gui/tree/ZControl.h"
#include "io/ZLog.h"

namespace {
ZStandardControls defaultControls;
ZDocumentationService defaultDocumentation;
ZDialogService defaultDialogs;
// Atomic, so a Get may run while another thread calls Set. Only the pointer is covered: the
// service behind it is not owned here and must outlive every reference that Get has handed out.
std::atomic<ZStandardControls*> controls{nullptr};
std::atomic<ZDocumentationService*> documentation{nullptr};
std::atomic<ZDialogService*> dialogs{nullptr};
std::atomic<ZWindowStateHook> stateHook{nullptr};
} // namespace

int32_t ZStandardControls::RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries) {
    (void)owner;
    menus.push_back(entries);
    return 0;
}

ZControl* ZStandardControls::MakeButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                                        int32_t result) {
    (void)result;
    // Owned by the parent from here on.
    auto* button = new ZGenericControl(parent, name);
    button->ControlType = 8;
    button->SetCaptionObject(caption);
    return button;
}

void ZStandardControls::SetDefault(ZControl* button) {
    button->MakeDefaultButton();
}

// --- Caption buttons ---

namespace {
// Null for a control of another class and for a null pointer alike, which is why callers test the
// result before they touch a field.
ZRecordingCaptionButton* Recording(ZControl* button) {
    return dynamic_cast<ZRecordingCaptionButton*>(button);
}
} // namespace

ZControl* ZStandardControls::MakeCaptionButton(ZControl* panel, const ZString& name,
                                               const ZCaptionPtr& caption) {
    // Owned by the panel from here on.
    return new ZRecordingCaptionButton(panel, name, caption);
}

void ZStandardControls::SetCaption(ZControl* button, const ZCaptionPtr& caption) {
    // Both calls are made on the ZControl itself, so this reaches a button of another class too,
    // unlike SetCaptionAlpha, which skips it.
    button->SetCaptionObject(caption);
    button->Invalidate();
}

void ZStandardControls::SetCaptionAlpha(ZControl* button, uint8_t alpha) {
    if (ZRecordingCaptionButton* b = Recording(button)) b->captionAlpha = alpha;
}

void ZStandardControls::SetSwitchedCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZRecordingCaptionButton* b = Recording(button)) {
        b->switchedCaption = std::make_unique<ZCaptionPtr>(caption);
        b->hasSwitchedCaption = true;
    }
}

void ZStandardControls::ClearSwitchedCaption(ZControl* button) {
    // Only the flag goes; the old caption object stays in switchedCaption until the next
    // SetSwitchedCaption replaces it. Code that reads the caption must therefore test
    // hasSwitchedCaption, not the pointer.
    if (ZRecordingCaptionButton* b = Recording(button)) b->hasSwitchedCaption = false;
}

void ZStandardControls::SetAlternateCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZRecordingCaptionButton* b = Recording(button))
        b->alternateCaption = std::make_unique<ZCaptionPtr>(caption);
}

void ZStandardControls::SetLargeCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZRecordingCaptionButton* b = Recording(button)) {
        b->largeCaption = std::make_unique<ZCaptionPtr>(caption);
        b->largeCaptionEnabled = true;
    }
}

void ZStandardControls::BindSwitchState(ZControl* button, const ZBoolBinding& state) {
    ZRecordingCaptionButton* b = Recording(button);
    if (!b) return;
    // Without this flag Click still runs the handlers but leaves the switched state alone.
    b->switchable = true;
    // A binding with its own value is read once here, so a later change to the caller's binding
    // does not reach the button.
    if (state.UsesOwnValue())
        b->switched.Set(state.Get());
    else
        b->switched = state;
}

void ZStandardControls::BindAlternateState(ZControl* button, const ZBoolBinding& state) {
    ZRecordingCaptionButton* b = Recording(button);
    if (!b) return;
    // The same split as in BindSwitchState, but switchable stays as it was: having an alternate
    // state does not make a click toggle the button.
    if (state.UsesOwnValue())
        b->alternate.Set(state.Get());
    else
        b->alternate = state;
}

void ZStandardControls::SetSwitched(ZControl* button, bool switched) {
    // Goes through the view instead of the recording class, so any control that implements
    // ZSwitchStateView is switched and others are left alone.
    if (ZSwitchStateView* view = ZSwitchStateView::Of(button)) view->SetSwitched(switched);
}

void ZStandardControls::AttachClickHandler(ZControl* button, const ZEventHandler& handler) {
    button->OnClick().AttachHandler(handler);
}

void ZStandardControls::AttachRightClickHandler(ZControl* button, const ZEventHandler& handler) {
    button->OnRightClick().AttachHandler(handler);
}

ZSwitchStateView* ZSwitchStateView::Of(ZControl* control) {
    return dynamic_cast<ZSwitchStateView*>(control);
}

ZRecordingCaptionButton::ZRecordingCaptionButton(ZControl* panel, const ZString& name,
                                                 const ZCaptionPtr& caption)
    : ZGenericControl(panel, name) {
    ControlType = 9;
    SetCaptionObject(caption);
}

bool ZRecordingCaptionButton::IsSwitched() const {
    // A group takes precedence over the bound flag. With switchedValue 2 the button is on while
    // the group's number is 2; once another member writes 3 it reads as off, without having been
    // called itself.
    return radioGroup ? *radioGroup == switchedValue : switched.Get();
}

void ZRecordingCaptionButton::SetSwitched(bool value) {
    if (radioGroup) {
        // A member is only ever selected; the group's other members let go.
        if (value) *radioGroup = switchedValue;
    } else {
        switched.Set(value);
    }
    Invalidate();
}

void ZRecordingCaptionButton::Click() {
    // The state changes before the handlers run, so they see the new one. A group member that is
    // already selected asks for false here, which SetSwitched ignores: it stays selected, yet its
    // handlers run again.
    if (switchable) SetSwitched(!IsSwitched());
    ZControlEventArgs args;
    args.sender = this;
    OnClick().ExecuteImmediately(args);
}

ZStandardControls& ZStandardControls::Get() {
    // Loaded once into a local, so the test and the dereference use the same pointer even if Set
    // runs in between.
    ZStandardControls* c = controls.load();
    return c ? *c : defaultControls;
}

void ZStandardControls::Set(ZStandardControls* c) {
    controls = c;
}

ZDocumentationService& ZDocumentationService::Get() {
    ZDocumentationService* d = documentation.load();
    return d ? *d : defaultDocumentation;
}

void ZDocumentationService::Set(ZDocumentationService* service) {
    documentation = service;
}

ZString ZDocumentationService::WriteDocumentationIndex(ZControl* control) {
    (void)control;
    throw ZException(ZString("Service \"write documentation index\" is not implemented."),
                     kZErrNotImplemented);
}

bool ZDialogService::AskQuestion(ZControl* parent, const ZString& question) {
    (void)parent;
    asked.push_back(ZFormatter(ZString("Question: {0}")).Arg(question).Text());
    WriteLogLine(
        ZFormatter(ZString("\nQuestion answered No, no dialog to ask it: {0}")).Arg(question).Text());
    return false;
}

void ZDialogService::ShowErrorMessage(ZControl* parent, const ZString& message, const ZString& title) {
    (void)parent;
    // Replaced before both uses, so the record and the log agree: an empty title with the message
    // "Disk full" is recorded as "Error: Disk full".
    const ZString heading = title.IsEmpty() ? ZString("Error") : title;
    asked.push_back(ZFormatter(ZString("{0}: {1}")).Arg(heading).Arg(message).Text());
    WriteLogLine(ZFormatter(ZString("\n{0}: {1}")).Arg(heading).Arg(message).Text());
}

bool ZDialogService::ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title,
                                 bool withoutBrowserButton) {
    (void)parent, (void)caption, (void)withoutBrowserButton;
    // Only the title is kept; the caption reaches neither the record nor the log.
    asked.push_back(ZFormatter(ZString("Help: {0}")).Arg(title).Text());
    WriteLogLine(
        ZFormatter(ZString("\nHelp box \"{0}\" not shown, no dialog to show it.")).Arg(title).Text());
    return false;
}

ZDialogService& ZDialogService::Get() {
    ZDialogService* d = dialogs.load();
    return d ? *d : defaultDialogs;
}

void ZDialogService::Set(ZDialogService* service) {
    dialogs = service;
}

void SaveWindowStateFile(ZControl* window) {
    // An installed hook runs instead of SaveStateFile, not in addition to it, so no state file is
    // written here unless the hook does so.
    if (ZWindowStateHook hook = stateHook.load())
        hook(window);
    else
        window->SaveStateFile();
}

void SetWindowStateHook(ZWindowStateHook hook) {
    stateHook = hook;
}
