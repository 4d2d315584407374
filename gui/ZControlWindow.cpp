// Window placement as layout needs it, through the window system of the
// window manager (a window without one has no work area). State files are
// read by the state code; until it exists a window has none.

#include <algorithm>
#include <cmath>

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

namespace {
// The work area of the window's owner, else of its monitor; empty without a window system.
ZRect WorkAreaOf(const ZControl* control) {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    const ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    if (!system) return ZRect();
    ZControl* owner = window->OwnerWindow;
    return system->GetWindowWorkArea(owner ? owner : const_cast<ZControl*>(window));
}
} // namespace

void ZControl::CenterWindow() {
    const ZRect area = WorkAreaOf(this);
    if (area.IsEmpty()) return;
    const ZSize size = GetEffectiveSize();
    Position = Pair{std::max((area.left + area.right) / 2 - size.width / 2, 0),
                    std::max((area.top + area.bottom) / 2 - size.height / 2, 0)};
    if (ZWindowSystem* system = ZWindows::GetWindowSystemOrNull())
        if (flags.native) system->SetWindowPosition(this, Position);
}

ZSize ZControl::GetWorkAreaSizeScaled() const {
    const ZRect area = WorkAreaOf(this);
    if (area.IsEmpty()) return ZSize{};
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    const double scale = system->GetWindowScale(const_cast<ZControl*>(Window ? Window : this));
    return ZSize{(int32_t)std::lround(area.Width() / scale), (int32_t)std::lround(area.Height() / scale)};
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
