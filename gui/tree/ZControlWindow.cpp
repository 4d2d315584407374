// Windows made from controls: creating the native window, owners, showing,
// running modally or modelessly, hiding, closing, popups and their places.

#include <algorithm>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {
// Turns a ZControl into a native window and takes it through showing, running, hiding and closing.
// CreateWindow settles flags, type and scaled size, then CreateNativeWindow makes the native
// window, sets flags.native and links the owner; without that flag, ShowWindow, ShowModal, Hide
// and EndModal do nothing. Owner and owned windows point at each other, and showing, hiding and
// closing pass down the OwnedWindows lists. flags.running and flags.modeless together decide
// whether ending a window means leaving a modal loop or closing it directly. ZExclusiveWindow is
// shared state that overrides the search for the active modal window.
constexpr int32_t kControlTypeEmpty = 0, kControlTypeNoBackground = 1, kControlTypeWindow = 2,
                  kControlTypeMenu = 23;

// Restores the exclusive window however the scope ends.
class ExclusiveWindowScope {
public:
    explicit ExclusiveWindowScope(ZControl* window) : saved_(ZExclusiveWindow) { ZExclusiveWindow = window; }
    ~ExclusiveWindowScope() { ZExclusiveWindow = saved_; }
    // A copy would write the saved value back a second time, over whatever was set in between.
    ExclusiveWindowScope(const ExclusiveWindowScope&) = delete;
    ExclusiveWindowScope& operator=(const ExclusiveWindowScope&) = delete;

private:
    // The value from before this scope, so nested scopes unwind in reverse order.
    ZControl* saved_;
};
} // namespace

// --- Creation ---

ZControl* GetWindowRoot(ZControl* owner) {
    ZControl* root = nullptr;
    // A root owner is used as it is and another control goes through its module; a null owner, no
    // module or a module without a root all end in the throw below.
    if (owner) root = owner->flags.root ? owner : owner->Module ? owner->Module->GetRootControl() : nullptr;
    if (!root)
        throw ZException(ZString("A window needs the root control of a window module."),
                         kZErrInvalidArgument);
    return root;
}

// GetWindowRoot throws on a null owner, so owner can be dereferenced afterwards. The position
// passed on is not above zero, which makes CreateWindow ignore the 1 by 1 size as well and use the
// control's own Position and Size.
std::unique_ptr<ZControl> CreateWindowControl(ZControl* owner, const ZString& name, const ZString& title,
                                              int32_t option) {
    auto window = std::make_unique<ZGenericControl>(GetWindowRoot(owner), name);
    ZControl* ownerWindow = owner->flags.root ? nullptr : owner->GetWindow();
    window->CreateWindow(ownerWindow, title, option, ZPoint(), ZPoint{1, 1}, 0);
    return window;
}

// The settings must follow CreateWindowControl: CreateWindow replaces a CaptionType of 0 with 3,
// so clearing the caption any earlier would be undone. Option 1 asks for a tool window.
std::unique_ptr<ZControl> CreatePopupWindowControl(ZControl* owner, const ZString& name) {
    std::unique_ptr<ZControl> popup = CreateWindowControl(owner, name, ZString(), 1);
    popup->flags.popup = true;
    popup->flags.clickActivates = true;
    popup->flags.dragNeedsStyleConsent = false;
    popup->flags.moveToScreenCentre = false;
    popup->flags.autoSaveState = false;
    popup->CaptionType = 0;
    popup->Repaint();
    popup->ControlType = kControlTypeMenu;
    return popup;
}

void ZControl::CreateWindow(ZControl* owner, const ZString& title, int32_t windowFlags, ZPoint position,
                            ZPoint size, uint8_t option) {
    ZControl* ownerWindow = nullptr;
    // Only a control whose window is already native gives an owner; otherwise the new window
    // stands alone.
    if (owner && !owner->flags.root && owner->Window && owner->Window->flags.native)
        ownerWindow = owner->Window;
    if (ownerWindow && ownerWindow->Style) SetStyle(ownerWindow->Style);
    Window = this;
    flags.movable = true;
    if (flags.resizableFromContent) flags.resizableByWidth = flags.resizableByHeight = true;
    flags.tabStop = false;
    flags.running = false;
    // Empty, background-less and menu controls keep their type; other types become plain windows.
    if (ControlType != kControlTypeEmpty && ControlType != kControlTypeNoBackground &&
        ControlType != kControlTypeMenu)
        ControlType = kControlTypeWindow;
    if (CaptionType == 0) CaptionType = 3;
    // Position and size are taken together: when neither coordinate is above 0 the size argument
    // is dropped too. A width below 2 means that no size is given, and the position alone is used.
    if (position.x > 0 || position.y > 0) {
        Position = position;
        if (size.x >= 2) {
            ZStyle* style = GetScaledStyle();
            const int32_t w = style ? style->ScaleX(size.x) : size.x;
            const int32_t h = style ? style->ScaleY(size.y) : size.y;
            // Scaling down may round a small size to 0, so each side is kept at 1 or more.
            Size = Pair{w < 2 ? 1 : w, h < 2 ? 1 : h};
        }
    }
    CreateNativeWindow(title, windowFlags, Position, Size, ownerWindow, option);
}

void ZControl::CreateNativeWindow(const ZString& title, int32_t windowFlags, ZPoint position, ZPoint size,
                                  ZControl* owner, uint8_t option) {
    // Checked before any field changes, so a throw here leaves the control as CreateWindow set it
    // up.
    ZWindows* manager = ZWindows::Get();
    ZWindowSystem* system = manager ? manager->GetWindowSystem() : nullptr;
    if (!system) throw ZException(ZString("No window system is installed."), kZErrInvalidArgument);
    CaptionText = title;
    // Each side is at least 16; the control's own Size is not changed by this or by the rounding
    // below.
    ZSize native{size.x < 17 ? 16 : size.x, size.y < 17 ? 16 : size.y};
    if (const int32_t step = manager->sizeStep; step >= 2) {
        // Rounds up to a multiple of the step: with step 8, a width of 50 gives 57 / 8 * 8 = 56,
        // and 56 stays 56.
        native.width = (native.width + step - 1) / step * step;
        native.height = (native.height + step - 1) / step * step;
    }
    // Window flag 1: a tool window, kept out of the task bar.
    system->CreateNativeWindow(this, title, (windowFlags & 1) == 0, position, native, flags.embedded);
    flags.inputWhileUnfocused = option != 0;
    if (!PaintContext) PaintContext = std::make_unique<ZSoftwarePaintContext>();
    // Made now, before the window is shown and painted.
    EditWindowFields().OwnerWindow = nullptr;
    flags.native = true;
    // OwnerWindow was just cleared, so an owner with a window counts as a change and is listed,
    // attached and asked for its style; a null owner returns at once.
    SetOwnerWindow(owner);
    flags.visible = false;
    manager->AddWindow(this);
}

// Accepts a control inside the owner window too, since the link is made to its Window. The old
// owner's list loses this window before the new one gains it, so it stands in one list at a time.
void ZControl::SetOwnerWindow(ZControl* owner) {
    ZControl* next = owner ? owner->Window : nullptr;
    // Without this return, setting the same owner again would repeat the style and attach steps.
    if (next == WindowFields().OwnerWindow) return;
    ZWindowFields& fields = EditWindowFields();
    if (fields.OwnerWindow) std::erase(fields.OwnerWindow->EditWindowFields().OwnedWindows, this);
    fields.OwnerWindow = next;
    // Listed always, so that an owner that goes first never leaves this window pointing at it.
    if (next) next->EditWindowFields().OwnedWindows.push_back(this);
    UseStyleOf(next);
    if (ZWindowSystem* system = GetWindowSystem()) system->AttachToParent(this, next, flags.embedded);
}

void ZControl::UnregisterWindow() {
    // The flag is cleared before the work starts, so a second call returns here and does not
    // destroy the native window twice.
    if (!flags.native) return;
    flags.native = false;
    ZWindows* manager = ZWindows::Get();
    if (!manager) return;
    manager->RemoveWindow(this);
    if (ZControl* owner = WindowFields().OwnerWindow)
        std::erase(owner->EditWindowFields().OwnedWindows, this);
    if (ZWindowSystem* system = manager->GetWindowSystem()) system->DestroyNativeWindow(this);
}

// --- Showing ---

namespace {
// The first focusable control of the window's tab ring, or none.
ZControl* FirstFocusable(ZControl* window) {
    // The ring normally leads back to the window, which ends the search; the window itself is not
    // tried.
    for (ZControl* c = window->NextInTabOrder; c && c != window; c = c->NextInTabOrder)
        if (c->CanFocus()) return c;
    return nullptr;
}
} // namespace

void ZControl::ShowWindow() {
    ZWindowSystem* system = flags.native ? GetWindowSystem() : nullptr;
    if (!system) return;
    flags.shownOnce = true;
    flags.visible = true;
    // The flag is off just while ReadNativePlacement runs. Its old value is then put back and
    // picks the cheaper repaint for a window that was laid out before.
    const bool laidOut = flags.windowLaidOut;
    flags.windowLaidOut = false;
    ReadNativePlacement(false);
    flags.windowLaidOut = laidOut;
    if (laidOut)
        Repaint();
    else
        RelayoutWindow();
    // A window shown again keeps the control that had the focus.
    if (!WindowFields().FocusedControl)
        if (ZControl* first = FirstFocusable(this)) first->SetFocus();
    system->Show(this);
    // Walks a copy, since a change to the list during the loop would invalidate its iterators.
    // Hide leaves shownOnce set, so windows hidden with their owner return with it, while closed
    // ones stay away.
    for (ZControl* owned : std::vector<ZControl*>(WindowFields().OwnedWindows))
        if (owned->flags.shownOnce) owned->ShowWindow();
    // Owned windows activate themselves in their own ShowWindow, so doing this last leaves the
    // activation with this window.
    ActivateWindow();
}

int32_t ZControl::ShowModal() {
    ZWindowSystem* system = flags.native ? GetWindowSystem() : nullptr;
    // The same result that Close passes on, so callers see a window that cannot run as cancelled.
    if (!system) return 2;
    {
        // With the exclusive window cleared, GetActiveModalWindow goes by the running flags during
        // the loop, even when called from within FlushMessagesOfThisWindow.
        ExclusiveWindowScope exclusive(nullptr);
        flags.running = true;
        flags.modeless = false;
        const bool popup = flags.popup;
        // The popup flag is off just for ShowWindow and is back before the loop starts.
        flags.popup = false;
        ModalResult = 0;
        ShowWindow();
        if (popup) flags.popup = true;
        system->RunModalLoop(this);
        // Keeps the finished window from coming back when its owner is shown again.
        flags.shownOnce = false;
        flags.running = false;
        // Runs once the loop has ended, because Hide looks at ModalResult to decide whether to
        // save the window state.
        Hide();
        if (WindowFields().OwnerWindow) {
            WindowFields().OwnerWindow->ModalResult = 0;
            WindowFields().OwnerWindow->ActivateWindow();
        }
    }
    return ModalResult;
}

// Returns without waiting. As modeless is set, EndModal stores the result and closes the window
// instead of ending a loop that was never started.
void ZControl::ShowModeless() {
    flags.running = true;
    flags.modeless = true;
    const bool popup = flags.popup;
    flags.popup = false;
    ModalResult = 0;
    ShowWindow();
    if (popup) flags.popup = true;
}

void ZControl::Hide() {
    if (!flags.native) return;
    flags.running = false;
    // A window that saves its state only when accepted keeps it for results 0 and 1.
    if (flags.autoSaveState && !(flags.saveStateOnlyWhenAccepted && ModalResult != 0 && ModalResult != 1))
        SaveWindowStateFile(this);
    // Owned windows are hidden before their owner and keep shownOnce, which lets ShowWindow bring
    // them back.
    for (ZControl* owned : std::vector<ZControl*>(WindowFields().OwnedWindows))
        owned->Hide();
    ReleaseCaptureUpwards();
    if (ZWindowSystem* system = GetWindowSystem()) system->Hide(this);
    flags.visible = false;
    NotifyHidden();
}

// --- Closing ---

void ZControl::Close() {
    for (ZControl* owned : std::vector<ZControl*>(WindowFields().OwnedWindows))
        owned->Close();
    // For a modal window this only ends the loop, and ShowModal does the hiding; a modeless one
    // gets result 2 and is closed at once.
    if (flags.running)
        EndModal(2);
    else
        CloseWindow();
}

void ZControl::CloseWindow() {
    for (ZControl* owned : std::vector<ZControl*>(WindowFields().OwnedWindows))
        owned->CloseWindow();
    if (!flags.native) {
        flags.visible = false;
        flags.running = false;
        return;
    }
    // A window already hidden stops here, so closing it twice does not call OnClosed again.
    if (!flags.visible) return;
    Hide();
    flags.shownOnce = false;
    if (WindowFields().OwnerWindow) WindowFields().OwnerWindow->ActivateWindow();
    // Asked after Hide has cleared this window's visible flag, so that it does not keep the
    // message loop alive itself.
    if (ZWindows* manager = ZWindows::Get())
        if (manager->quitAfterLastWindow && !manager->IsAnyWindowVisible())
            if (ZWindowSystem* system = manager->GetWindowSystem()) system->QuitMessageLoop();
    OnClosed();
}

void ZControl::EndModal(int32_t result) {
    ZWindowSystem* system = flags.native ? GetWindowSystem() : nullptr;
    if (!system) return;
    if (!flags.running || flags.modeless) {
        ModalResult = result;
        CloseWindow();
        return;
    }
    // Hiding and activating the owner follow in ShowModal when RunModalLoop returns.
    system->EndModalLoop(this, result);
}

// --- Popups ---

void ZControl::KeepOnScreen(ZPoint point) {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    const ZRect area = system ? system->GetMonitorWorkArea(&point) : ZRect();
    const ZSize size = GetEffectiveSize();
    if (!area.IsEmpty()) {
        // Edges are inclusive, hence the - 1. With area.right 1919, width 200 and x 1800, right is
        // 1999, which is 80 too far, and x becomes 1720.
        const int32_t right = point.x + size.width - 1, bottom = point.y + size.height - 1;
        if (right > area.right) point.x -= right - area.right;
        if (bottom > area.bottom) point.y -= bottom - area.bottom;
        // Done after the right and bottom shifts, so a window larger than the area keeps its top
        // left corner in view and runs over at the far side.
        point.x = std::max(point.x, area.left);
        point.y = std::max(point.y, area.top);
    }
    Position = point;
    if (flags.native)
        if (ZWindowSystem* own = GetWindowSystem()) own->SetWindowPosition(this, point);
}

void ZControl::PositionNear(ZControl* anchor, bool below) {
    flags.moveToScreenCentre = false;
    flags.saveWindowPosition = false;
    // Must come before the sizes are worked out, since MinimumSize is their lower bound below.
    UpdateMinimumSize();
    flags.minimumSizeValid = true;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    ZControl* anchorWindow = anchor->GetWindow() ? anchor->GetWindow() : anchor;
    ZPoint at = anchor->Origin;
    ZRect area;
    if (system) {
        const bool native = anchorWindow->GetNativeData() != nullptr;
        const ZRect rect = system->GetWindowRect(anchorWindow);
        // Origin counts from the anchor's window, so the window's screen position is added when it
        // has a native one.
        if (native) at = ZPoint{at.x + rect.left, at.y + rect.top};
        area = native ? system->GetWindowWorkArea(anchorWindow) : system->GetMonitorWorkArea(nullptr);
    }
    const ZSize anchorSize = anchor->GetEffectiveSize();
    const ZSize own = GetEffectiveSize();
    const int32_t w = std::max(own.width, MinimumSize.x), h = std::max(own.height, MinimumSize.y);
    // Centres on the anchor: at x 100 with width 80, a window 200 wide starts at 100 + 40 - 100 =
    // 40.
    int32_t x = at.x + anchorSize.width / 2 - w / 2;
    int32_t y = below ? at.y + anchorSize.height : at.y;
    if (!area.IsEmpty()) {
        if (x + w - 1 > area.right) x = area.right - w + 1;
        x = std::max(x, area.left);
        // Without room below, the window moves up and may cover the anchor.
        if (y + h - 1 > area.bottom) y = area.bottom - h + 1;
        y = std::max(y, area.top);
    }
    Position = Pair{x, y};
    // A window larger than the work area is cut to it, which fits the left and top limits set
    // above.
    Size = area.IsEmpty() ? Pair{w, h} : Pair{std::min(w, area.Width()), std::min(h, area.Height())};
    if (flags.native) {
        if (ZWindowSystem* own = GetWindowSystem()) own->SetWindowPosition(this, Position);
        ApplyWindowRect();
    }
}

int32_t ZControl::ShowModalAtCursor() {
    // Brought up to date before KeepOnScreen measures the window.
    UpdateMinimumSize();
    ZWindowSystem* system = GetWindowSystem();
    KeepOnScreen(system ? system->GetCursorPos() : ZPoint());
    return ShowModal();
}

void ZControl::ShowAndDocument(ZDocumentationGenerator* run, const ZString& name, int32_t placement) {
    // Both flags stay off afterwards. Without autoSaveState, the Hide reached through Close does
    // not write this run's window state.
    flags.popup = false;
    flags.autoSaveState = false;
    ShowWindow();
    // A window made only to be documented goes away also when the run fails.
    try {
        ZDocumentationService::Get().DocumentWindow(run, this, name, placement, false);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

// --- Messages and modal windows ---

void ZControl::FlushMessagesOfThisWindow() {
    // GetActiveModalWindow answers with this window while the messages are handled; the scope puts
    // the former one back.
    ExclusiveWindowScope exclusive(this);
    CatchAll("ZControl::FlushMessagesOfThisWindow", [&] {
        if (ZWindowSystem* system = GetWindowSystem()) system->ProcessPendingMessages();
    });
}

void ZControl::FlushWindowMessages() {
    if (ZWindowSystem* system = GetWindowSystem()) system->ProcessPendingMessages();
}

ZControl* ZControl::FindModalOwnedWindow() {
    // Direct owned windows are tried before any deeper level, and the first in the list wins.
    // ShowModeless sets running too, so modeless windows count here.
    for (ZControl* owned : WindowFields().OwnedWindows)
        if (owned->flags.running && owned->IsDisplayed()) return owned;
    for (ZControl* owned : WindowFields().OwnedWindows)
        if (ZControl* found = owned->FindModalOwnedWindow()) return found;
    return nullptr;
}

ZControl* ZControl::FindDeepestModalWindow() {
    ZControl* deepest = FindModalOwnedWindow();
    // Goes down one running window at a time: if A owns running B and B owns running C, a search
    // from A returns C.
    while (deepest) {
        ZControl* next = deepest->FindModalOwnedWindow();
        if (!next) break;
        deepest = next;
    }
    return deepest;
}

ZControl* ZControl::GetActiveModalWindow() {
    // The order matters: the exclusive window wins, then the module's running modal window, then
    // the nearest running window up the owner chain, or the deepest one running under it.
    if (ZExclusiveWindow) return ZExclusiveWindow;
    if (Module)
        if (ZControl* modal = Module->GetModalWindow(); modal && modal->flags.running) return modal;
    for (ZControl* c = Window ? Window : this; c; c = c->WindowFields().OwnerWindow)
        if (c->flags.running) {
            ZControl* inner = c->FindDeepestModalWindow();
            return inner ? inner : c;
        }
    // Nothing up the chain is running, so only windows below this one remain; the result may be
    // null.
    ZControl* inner = (Window ? Window : this)->FindDeepestModalWindow();
    return inner;
}

bool ZControl::IsChainMovable() {
    // Climbs through running windows and ends at the first that is not running, whose own
    // fixedOrigin is still checked. Owners above that one have no say.
    for (ZControl* c = Window ? Window : this; c; c = c->WindowFields().OwnerWindow) {
        if (c->flags.fixedOrigin) return false;
        if (!c->flags.running) break;
    }
    return true;
}
