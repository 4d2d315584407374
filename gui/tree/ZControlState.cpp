// Enabling and collapsing controls.

#include <algorithm>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"

// --- Enabled state ---

void ZControl::SetEnabled(bool enabled) {
    if (!IsGuiThread()) {
        // The install worker: only the flag and the dirty rectangle; the
        // rest runs on the GUI thread when the queue drains.
        {
            AcquireLock lock(PaintLock());
            // Nothing is posted when the flag already has this value.
            if (flags.enabled == enabled) return;
            flags.enabled = enabled;
            Invalidate();
        }
        ZLazyEvent<ZNotifyEventArgs>& followUp = Events().EnabledFollowUp;
        followUp.Connect(this, &ZControl::OnEnabledFollowUp);
        ZNotifyEventArgs args;
        args.sender = this;
        followUp.PostOnce(&ZPendingEventQueue::Global(), args);
        return;
    }
    if (flags.enabled == enabled) return;
    {
        AcquireLock lock(PaintLock());
        flags.enabled = enabled;
    }
    Invalidate();
    // The companion takes the same path, including its own repaint and focus check.
    if (Companion) Companion->SetEnabled(enabled);
    // A disabled control must not keep the keyboard focus, whether it holds it itself or one of
    // its descendants does.
    if (!enabled && FocusLiesInside()) FocusNextControl();
}

// The second half of SetEnabled for a call from another thread. The flag is read anew instead of
// being carried in the event, so the latest state counts: a control switched off and on again
// before the queue drains keeps its focus.
void ZControl::OnEnabledFollowUp(ZNotifyEventArgs& args) {
    (void)args;
    bool enabled;
    {
        AcquireLock lock(PaintLock());
        enabled = flags.enabled;
    }
    if (Companion) Companion->SetEnabled(enabled);
    if (!enabled && FocusLiesInside()) FocusNextControl();
}

// Follows the focus path upwards: every parent between this control and the window must name the
// child below it as its FocusChild. For the window itself the loop does not run, so a focused
// control anywhere in it is enough.
bool ZControl::FocusLiesInside() const {
    if (!Window || !Window->WindowFields().FocusedControl) return false;
    for (const ZControl* c = this; c != Window; c = c->Parent)
        if (!c->Parent || c->Parent->FocusChild != c) return false;
    return true;
}

void ZControl::FocusNextControl() {
    ZControl* window = Window;
    if (!window) return;
    // With nothing focused, the search starts from the control being left.
    ZControl* from = window->WindowFields().FocusedControl ? window->WindowFields().FocusedControl : this;
    ZControl* next = nullptr;
    // Ends either at an open end of the tab order or back at the start, so a closed ring does not
    // loop forever.
    for (ZControl* c = from->NextInTabOrder; c && c != from; c = c->NextInTabOrder) {
        // Controls inside this one are skipped, since the focus is meant to leave it.
        if (Contains(c) || !c->flags.tabStop || !c->IsDisplayed()) continue;
        uint8_t state;
        if (c->GetStateFlags(&state) & kControlEnabled) {
            next = c;
            break;
        }
    }
    // The focus path: each control on the way down names its child.
    for (ZControl* c = window->WindowFields().FocusedControl; c && c != window; c = c->Parent)
        if (c->Parent && c->Parent->FocusChild == c) c->Parent->FocusChild = nullptr;
    // Replaced after the loop above, which still needs the old value to find the path to clear. It
    // becomes null when no other control qualifies, and then the window has no focus.
    window->EditWindowFields().FocusedControl = next;
    for (ZControl* c = next; c && c != window; c = c->Parent)
        if (c->Parent) c->Parent->FocusChild = c;
}

// --- Collapsed state ---

bool ZControl::ApplyCollapsedBinding(const ZValueRef<bool>& binding) {
    // Read in the defaults while the control has no fields: only a change makes them.
    const ZValueRef<bool>& current = PanelFields().Collapsed;
    if (!binding.HoldsOwn()) {
        // Bound to the same outside value already, so there is no change to report.
        if (current.target == binding.target) return false;
        EditPanelFields().Collapsed.BindTo(binding);
        return true;
    }
    if (binding.valid) {
        if (current.Get() == binding.value) return false;
        EditPanelFields().Collapsed.Set(binding.value);
        return true;
    }
    // A binding with neither a target outside nor a valid value asks for detaching. A control that
    // already holds its own value has nothing to do.
    if (current.HoldsOwn()) return false;
    ZValueRef<bool>& own = EditPanelFields().Collapsed;
    own.target = &own.value;
    return true;
}

// Applies the binding here and then to the controls linked through CollapseRing, stopping at null
// or on coming round to this one. If nothing changes here, the ring is left alone too. Before the
// window's first layout just the state changes, since there is no size to adjust yet.
void ZControl::SetCollapsed(const ZValueRef<bool>& binding) {
    if (!ApplyCollapsedBinding(binding)) return;
    OnCollapsedChange();
    for (ZControl* c = PanelFields().CollapseRing; c && c != this; c = c->PanelFields().CollapseRing)
        if (c->ApplyCollapsedBinding(binding)) c->OnCollapsedChange();
    if (!Window || !Window->flags.windowLaidOut) return;
    if (IsWindow()) {
        flags.minimumSizeValid = false;
        Repaint();
        if (flags.native) ApplyWindowRect();
        return;
    }
    // A panel inside a window changes the room its window needs, while a window adjusts itself
    // above.
    ResizeWindowAfterCollapse();
}

// On expanding, notes in which directions the window had to grow; on collapsing, takes the growth
// back in just those directions. A window that already had room for the expanded panel thus keeps
// its size.
void ZControl::ResizeWindowAfterCollapse() {
    ZControl* window = Window;
    // Taken before the repaint, as the comparison further down needs the size from before the new
    // layout.
    const ZSize before = window->GetEffectiveSize();
    const bool collapsed = IsCollapsed();
    if (collapsed && flags.collapseNotifiesStyle) {
        if (ZStyle* style = GetScaledStyle()) style->CollapseWindowHeight(window);
        window->flags.saveWindowSize = false;
    }
    if (collapsed) {
        ZSize size = before;
        if (flags.expandGrewWidth) size.width = std::max(0, size.width - (Size.x - CollapsedSize.x));
        // With a window height of 600 and a panel of 200 that collapses to 20, the window goes to
        // 600 - 180 = 420.
        if (flags.expandGrewHeight) size.height = std::max(0, size.height - (Size.y - CollapsedSize.y));
        window->Size = Pair{size.width, size.height};
    }
    window->flags.minimumSizeValid = false;
    window->Repaint();
    if (!collapsed) {
        const ZSize after = window->GetEffectiveSize();
        flags.expandGrewWidth = after.width > before.width;
        flags.expandGrewHeight = after.height > before.height;
    }
}
