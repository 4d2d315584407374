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
std::atomic<ZStandardControls*> controls{nullptr};
std::atomic<ZDocumentationService*> documentation{nullptr};
std::atomic<ZDialogService*> dialogs{nullptr};
std::atomic<ZWindowStateHook> stateHook{nullptr};
} // namespace

int32_t ZStandardControls::RunPopupMenu(ZControl* owner, const std::vector<ZPopupMenuItem>& entries) {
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

ZStandardControls& ZStandardControls::Get() {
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
    const ZString heading = title.IsEmpty() ? ZString("Error") : title;
    asked.push_back(ZFormatter(ZString("{0}: {1}")).Arg(heading).Arg(message).Text());
    WriteLogLine(ZFormatter(ZString("\n{0}: {1}")).Arg(heading).Arg(message).Text());
}

bool ZDialogService::ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title,
                                 bool withoutBrowserButton) {
    (void)parent, (void)caption, (void)withoutBrowserButton;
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
    if (ZWindowStateHook hook = stateHook.load())
        hook(window);
    else
        window->SaveStateFile();
}

void SetWindowStateHook(ZWindowStateHook hook) {
    stateHook = hook;
}
