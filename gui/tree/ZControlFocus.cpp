// The focus of a window: which controls can take it, moving it along the
// tab ring, activating windows, showing and hiding controls, default buttons.

#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"

bool ZControl::CanFocus() {
    if (!flags.tabStop || !IsEnabled() || !flags.takesMouseInput) return false;
    if (IsDisplayed()) return true;
    // Focus moves made before the window shows may land on controls not yet displayed.
    ZWindowSystem* system = GetWindowSystem();
    // Without a window system the window counts as not yet shown, so the control may take the
    // focus.
    return !system || !system->IsWindowVisible(Window);
}

void ZControl::SetFocus() {
    if (IsWindow()) ActivateWindow();
    ZControl* window = Window;
    if (!window || window->WindowFields().FocusedControl == this || !CanFocus()) return;
    ZControl* previous = window->WindowFields().FocusedControl;
    // Unlinks the old focus path, touching a parent only if it still points at this child. The
    // second loop links the new path, so that following FocusChild from the window ends at
    // FocusedControl.
    for (ZControl* c = previous; c && c != window; c = c->Parent)
        if (c->Parent && c->Parent->FocusChild == c) c->Parent->FocusChild = nullptr;
    window->EditWindowFields().FocusedControl = this;
    FocusChild = nullptr;
    for (ZControl* c = this; c != window && c->Parent; c = c->Parent)
        c->Parent->FocusChild = c;
    // Both events go out after the fields and links are updated, so handlers already see the new
    // focus; the loser is told first.
    if (previous) {
        ZInputEvent lost;
        lost.target = previous;
        lost.code = EventFocusLost;
        previous->DeliverEvent(lost);
    }
    ZInputEvent gained;
    gained.target = this;
    gained.code = EventFocusGained;
    DeliverEvent(gained);
}

void ZControl::FocusFirst() {
    // The search begins after this control, not at the head of the ring. A null link means the
    // ring is not closed, and the focus stays put; after a full round the control tries itself.
    for (ZControl* c = NextInTabOrder; c != this; c = c->NextInTabOrder) {
        if (!c) return;
        if (c->CanFocus()) {
            c->SetFocus();
            return;
        }
    }
    SetFocus();
}

void ZControl::FocusPrevious() {
    for (ZControl* c = PreviousInTabOrder; c != this; c = c->PreviousInTabOrder) {
        if (!c) return;
        if (c->CanFocus()) {
            c->SetFocus();
            return;
        }
    }
    SetFocus();
}

void ZControl::ActivateWindow() {
    ZControl* window = Window ? Window : this;
    ZWindowSystem* system = GetWindowSystem();
    if (!system) return;
    // The owner is told of the loss before this window is activated; word2 names the window that
    // takes over.
    if (ZControl* owner = window->WindowFields().OwnerWindow) {
        ZInputEvent lost;
        lost.target = owner;
        lost.code = EventWindowFocus;
        lost.word1 = 0;
        lost.word2 = (intptr_t)window;
        owner->DeliverEvent(lost);
        owner->MouseLeave();
    }
    window->MouseLeave();
    if (window->AcceptsInput()) {
        system->Activate(window);
        ZInputEvent result;
        result.target = window;
        result.code = EventPopupResult;
        result.word2 = 1;
        window->OnEvent(result);
        window->flags.windowFocused = true;
    } else if (ZControl* modal = window->GetActiveModalWindow();
               modal && modal != window && modal->AcceptsInput()) {
        // A window that takes no input passes the activation on to its modal window; the test
        // against itself stops endless recursion.
        modal->ActivateWindow();
    }
}

bool ZControl::SetVisible(bool show) {
    // Returns false if nothing changes. The mayBeShown flag bars showing only, so hiding still
    // works without it.
    if (flags.visible == show || (show && !flags.mayBeShown)) return false;
    const bool wasDisplayed = IsDisplayed();
    flags.visible = show;
    if (Companion) Companion->flags.visible = show;
    if (!show && wasDisplayed) NotifyHidden();
    if (!Window || !Window->flags.windowLaidOut) return true;
    if (!show && Window->WindowFields().FocusedControl) {
        // The focus moves only if the hidden control lies on the focus path: hiding a panel around
        // the focused field moves it, hiding that panel's sibling does not.
        bool onPath = IsWindow();
        if (!onPath) {
            onPath = true;
            for (const ZControl* c = this; c != Window; c = c->Parent)
                if (!c->Parent || c->Parent->FocusChild != c) {
                    onPath = false;
                    break;
                }
        }
        if (onPath) FocusFirst();
    }
    if (Parent) {
        if (Parent->IsDisplayed()) Parent->Repaint();
    } else {
        Invalidate();
    }
    return true;
}

namespace {
void DeliverHidden(ZControl* control, ZControl* window) {
    ZInputEvent e;
    e.target = window;
    e.code = EventHidden;
    control->DeliverEvent(e);
    // Loops over a copy of the list, since a handler may add or remove children. A child hidden by
    // its own flag is skipped with everything below it.
    for (ZControl* child : std::vector<ZControl*>(control->Children))
        if (child->flags.visible) DeliverHidden(child, window);
}
} // namespace

void ZControl::NotifyHidden() {
    if (Window && Window->PaintContext) Window->PaintContext->OnControlHidden(this);
    DeliverHidden(this, Window);
}

void ZControl::MakeDefaultButton() {
    FontIndex = 1;
    if (Window) Window->EditWindowFields().DefaultButtons.push_back(this);
}

void EnableControls(const std::vector<ZControl*>& controls, bool enabled) {
    for (ZControl* control : controls)
        control->SetEnabled(enabled);
}
