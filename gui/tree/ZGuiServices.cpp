#include "gui/tree/ZGuiServices.h"

#include <atomic>

namespace {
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
