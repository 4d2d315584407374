// The wait cursor that long operations force over every window.

#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZWindows.h"

namespace {
// Sets the foreground window's cursor again, so that a change shows at once.
// A cursor that cannot be set must not stop the change, which callers make
// on their way out of failures as well.
void RefreshForegroundCursor(ZWindowSystem* system) {
    if (!system) return;
    CatchAll("ZWindows::RefreshForegroundCursor", [system] {
        if (ZControl* window = system->GetForegroundWindow()) window->UpdateMouseCursor();
    });
}
} // namespace

void ZWindows::ForceWaitCursor() {
    SetForcedCursor(1);
}

void ZWindows::ClearForcedCursor() {
    SetForcedCursor(-1);
}

void ZWindows::SetForcedCursor(int32_t kind) {
    forcedCursor = kind;
    RefreshForegroundCursor(windowSystem_.get());
}

double ZWindows::GetSystemScale() const {
    // A window system answers its own scale for a control without a window.
    return windowSystem_ ? windowSystem_->GetWindowScale(nullptr) : 1.0;
}

ZWaitCursorGuard::ZWaitCursorGuard() {
    if (ZWindows* manager = ZWindows::Get()) manager->ForceWaitCursor();
}

ZWaitCursorGuard::~ZWaitCursorGuard() {
    if (ZWindows* manager = ZWindows::Get()) manager->ClearForcedCursor();
}
