// Window placement as layout needs it. The native side (work areas,
// native rectangles) and the state files are filled in by the window
// system and the state code; until then a window has no work area and no
// state file.

#include "gui/ZControl.h"
#include "gui/ZLayout.h"
#include "gui/ZWindowSystem.h"
#include "gui/ZWindows.h"

void ZControl::SetSize(ZPoint size) {
    if (size == Size) return;
    Size = size;
    if (!Window || !Window->flags.windowLaidOut) return;
    if (IsWindow()) {
        Repaint();
        if (flags.native) ApplyWindowRect();
    } else if (Parent && Parent->ClientControl == this) {
        // The parent's arrangement decides where its client control goes.
        Parent->ApplyStyle();
        Parent->Invalidate();
    } else {
        Invalidate();
    }
}

bool ZControl::CanMaximize() const {
    return IsWindow() && (HelpFlags & 0x02) && !IsCollapsed() && flags.resizableByWidth &&
           flags.resizableByHeight;
}

void ZControl::CenterWindow() {}

ZSize ZControl::GetWorkAreaSizeScaled() const {
    return ZSize{};
}

bool ZControl::LoadStateFile() {
    return true;
}

void ZControl::ApplyWindowRect() {}

void ZControl::UnregisterWindow() {
    ZWindows* manager = ZWindows::Get();
    if (!manager) return;
    manager->RemoveWindow(this);
    if (ZWindowSystem* system = manager->GetWindowSystem()) system->DestroyNativeWindow(this);
}
