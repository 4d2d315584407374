#include "gui/tree/ZGuiServices.h"

#include <atomic>

#include "gui/tree/ZControl.h"

namespace {
constexpr int32_t kButtonControlType = 8;
ZStandardControls defaultControls;
ZDocumentationService defaultDocumentation;
std::atomic<ZStandardControls*> controls{nullptr};
std::atomic<ZDocumentationService*> documentation{nullptr};
std::atomic<ZControlHelpHook> helpHook{nullptr};
std::atomic<ZWindowStateHook> stateHook{nullptr};
} // namespace

int32_t ZStandardControls::RunPopupMenu(ZControl* owner, const std::vector<ZPopupMenuItem>& entries) {
    (void)owner;
    menus.push_back(entries);
    return 0;
}

ZControl* ZStandardControls::MakeButton(ZControl* parent, const ZString& name, const ZString& caption,
                                        int32_t result) {
    auto* button = new ZGenericControl(parent, name);
    button->ControlType = kButtonControlType;
    button->CaptionText = caption;
    button->CaptionType = 2;
    buttons.push_back(ButtonRequest{button, name, caption, result});
    return button;
}

void ZStandardControls::SetDefault(ZControl* button) {
    defaults.push_back(button);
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

void ShowControlHelp(ZControl* control) {
    if (ZControlHelpHook hook = helpHook.load()) hook(control);
}

void SetControlHelpHook(ZControlHelpHook hook) {
    helpHook = hook;
}

void SaveWindowStateFile(ZControl* window) {
    if (ZWindowStateHook hook = stateHook.load()) hook(window);
}

void SetWindowStateHook(ZWindowStateHook hook) {
    stateHook = hook;
}
