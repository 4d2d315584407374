// Moving and resizing windows by mouse, the window commands, the mouse
// cursor over every control and the mouse positions controls read and set.

#include <algorithm>

#include "base/ZCommand.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {
// Distance from the press to the right and bottom edges of the resize in
// progress; only one resize happens at a time in the program.
ZPoint gripOffset;

// Converts a length from style units to pixels along one axis; without a style the length passes
// through unchanged.
int32_t Scaled(ZControl* control, int32_t length, bool vertical) {
    ZStyle* style = control->GetScaledStyle();
    if (!style) return length;
    return vertical ? style->ScaleY(length) : style->ScaleX(length);
}

// The largest length along an axis, in pixels; the maximum size is kept in style units.
int32_t MaximumPixels(ZControl* c, bool vertical) {
    // The kNoMaximum marker must come back exactly as it is, since scaling would turn it into an
    // ordinary length.
    const int32_t units = vertical ? c->MaximumSize.y : c->MaximumSize.x;
    return units == ZControl::kNoMaximum ? units : Scaled(c, units, vertical);
}

// Edge bits are 1 left, 2 right, 4 top and 8 bottom, so 3 masks the horizontal pair and 12 the
// vertical one. Edges 10 (right and bottom) give kind 10, edges 8 give 11, edges 2 give 12. Zero
// would also give 12, so callers test for it first.
int32_t ResizeCursor(uint8_t edges) {
    const bool horizontal = (edges & 3) != 0, vertical = (edges & 12) != 0;
    return horizontal && vertical ? 10 : vertical ? 11 : 12;
}

// With this feature bit the window itself follows each step of a resize; without it, or without a
// system, an outline is drawn on the screen until the button is released.
bool ResizesLive(ZWindowSystem* system) {
    return system && (system->GetFeatures() & 2) != 0;
}

// Clears the capture path below the window and releases the mouse.
void ClearCapturePath(ZControl* window) {
    for (ZControl* c = window; c;) {
        // The link is read before it is cleared, or the rest of the path would be lost.
        ZControl* next = c->CaptureChild;
        c->CaptureChild = nullptr;
        c = next;
    }
    if (ZWindowSystem* system = window->GetWindowSystem()) system->SetMouseCapture(window, false);
}

// Takes the position from the window system, because the resize rectangle is computed from
// Position.
void RefreshPosition(ZControl* window, ZWindowSystem* system) {
    const ZRect rect = system->GetWindowRect(window);
    window->Position = ZPoint{rect.left, rect.top};
}
} // namespace

// --- Borders ---

uint8_t ZControl::HitTestBorder(ZPoint p) {
    // Returns the edge bits under a point in window coordinates, or 0 if the point grips nothing.
    // Collapsed, maximized and non-resizable windows have no grip.
    if (IsCollapsed() || !(flags.resizableByWidth || flags.resizableByHeight)) return 0;
    if (ZWindowSystem* system = GetWindowSystem(); system && system->IsMaximized(this)) return 0;
    const ZSize size = GetEffectiveSize();
    int32_t g = Scaled(this, GetResizeBorderSize(), false);
    // With a border of 16 and a size of 200 by 100, the point (190, 90) is near both edges, keeps
    // the grip of 16 and yields 2 | 8 = 10. The point (190, 50) is near one edge only, so the grip
    // drops to 4 and 190 > 196 fails.
    const bool nearX = p.x < g || p.x > size.width - g, nearY = p.y < g || p.y > size.height - g;
    // Corners have a wide grip, plain edges a narrow one.
    if (!(nearX && nearY)) g /= 4;
    uint8_t edges = 0;
    if (flags.resizableByWidth) {
        // The right edge is tested before the left, so it wins in a window so narrow that both
        // grips overlap. A fixed origin rules out the left and top edges, which would move the
        // window.
        if (p.x > size.width - g)
            edges |= 2;
        else if (!flags.fixedOrigin && p.x < g)
            edges |= 1;
    }
    if (flags.resizableByHeight) {
        if (p.y > size.height - g)
            edges |= 8;
        else if (!flags.fixedOrigin && p.y < g)
            edges |= 4;
    }
    // A child lying over the border takes the press instead of the resize.
    if (edges && ChildAt(p, true)) return 0;
    return edges;
}

// Returns 1 when the press was taken for a resize or a move, 0 when it is left to others. The
// border is tried first, so a press there resizes even a movable window.
int32_t ZControl::StartWindowDrag(ZInputEvent& event) {
    if (!IsWindow() || event.code != EventLeftDown) return 0;
    const ZPoint p = event.point;
    if (!IsCollapsed() && (flags.resizableByWidth || flags.resizableByHeight))
        if (const uint8_t edges = HitTestBorder(p)) {
            BeginResize(p, edges, 0);
            return 1;
        }
    if (!flags.movable || flags.fixedOrigin) return 0;
    if (flags.dragNeedsStyleConsent) {
        // The style agrees only on the caption.
        ZStyle* style = GetScaledStyle();
        // The press point is handed over in the form of a size; a true result is the consent.
        if (!style || !style->IsTooSmallForCaption(this, ZSize{p.x, p.y})) return 0;
    }
    ClearCapturePath(this);
    BeginWindowMove(p);
    return 1;
}

void ZControl::BeginWindowMove(ZPoint point) {
    ZWindowSystem* system = GetWindowSystem();
    if (!system || system->IsMaximized(this)) return;
    RefreshPosition(this, system);
    // When the system runs the move itself, none of the drag state below is set and
    // ContinueWindowDrag sees no move.
    if (system->BeginNativeMove(this)) return;
    // The press point stays under the cursor for the whole move: ContinueWindowDrag subtracts it
    // from the cursor's screen position.
    EditWindowFields().GripPoint = point;
    flags.moving = true;
    flags.movingOrResizing = true;
    CaptureMouse();
}

void ZControl::BeginResize(ZPoint point, int32_t edges, intptr_t reserved) {
    (void)reserved;
    ClearCapturePath(Window ? Window : this);
    if (ZControl* hot = HotChild) {
        // Cleared before the call, so that code run by MouseLeave no longer finds the child as
        // hot.
        HotChild = nullptr;
        hot->MouseLeave();
    }
    const ZSize size = GetEffectiveSize();
    // Keeps the edge from jumping to the cursor. With a width of 300 and a press at x = 297 the
    // offset is 3, and a drag to x = 350 gives a width of 353.
    gripOffset = ZPoint{(edges & 3) ? size.width - point.x : 0, (edges & 12) ? size.height - point.y : 0};
    ZWindowSystem* system = GetWindowSystem();
    if (!system || system->IsMaximized(this)) return;
    RefreshPosition(this, system);
    // The order matters: ComputeResizeRect reads the edges, and ShowResizeFrame draws the
    // rectangle it computes.
    EditWindowFields().ResizeEdges = (uint8_t)edges;
    ComputeResizeRect(point);
    if (!ResizesLive(system)) ShowResizeFrame();
    flags.movingOrResizing = true;
    CaptureMouse();
}

// Derives ProposedRect from the current position and size and a point in window coordinates; it
// changes neither Position nor the size, so it can be repeated for each mouse step.
void ZControl::ComputeResizeRect(ZPoint p) {
    const ZSize size = GetEffectiveSize();
    int32_t x = Position.x, y = Position.y, w = size.width, h = size.height;
    if (WindowFields().ResizeEdges & 1) {
        // A left or top edge moves the origin and changes the length by the opposite amount, so
        // the far edge stays in place.
        x += p.x;
        w = size.width - p.x;
        if (w < MinimumSize.x) {
            // The left edge stops where the minimum width leaves it.
            x = Position.x + size.width - MinimumSize.x;
            // With x = 100, width 300 and minimum 200, a drag to p.x = 150 would leave 150;
            // instead x becomes 200 and the width 200, and the right edge stays at 400.
            w = MinimumSize.x;
        }
    } else if (WindowFields().ResizeEdges & 2) {
        w = gripOffset.x + p.x;
    }
    if (WindowFields().ResizeEdges & 4) {
        y += p.y;
        h = size.height - p.y;
        if (h < MinimumSize.y) {
            y = Position.y + size.height - MinimumSize.y;
            h = MinimumSize.y;
        }
    } else if (WindowFields().ResizeEdges & 8) {
        h = gripOffset.y + p.y;
    }
    // On an axis that can't be resized the limit is the minimum itself, so the clamp below yields
    // exactly MinimumSize there.
    const int32_t limitW = flags.resizableByWidth ? MaximumPixels(this, false) : MinimumSize.x;
    const int32_t limitH = flags.resizableByHeight ? MaximumPixels(this, true) : MinimumSize.y;
    // The minimum is applied last and so wins over a smaller maximum.
    w = std::max(MinimumSize.x, std::min(limitW, w));
    h = std::max(MinimumSize.y, std::min(limitH, h));
    // Right and bottom are inclusive: x = 200 with width 200 ends at 399.
    EditWindowFields().ProposedRect = ZRect{x, y, x + w - 1, y + h - 1};
}

void ZControl::ApplyProposedRect(bool live) {
    (void)live;
    const ZSize size =
        ConstrainSize(ZSize{WindowFields().ProposedRect.Width(), WindowFields().ProposedRect.Height()});
    // A window with a fixed origin takes only the new size; its position is not touched.
    if (flags.fixedOrigin) {
        SetSize(Pair{size.width, size.height});
        return;
    }
    // Position and requested size are both stored before ApplyWindowRect is called.
    Position = Pair{WindowFields().ProposedRect.left, WindowFields().ProposedRect.top};
    SetSizeRequest(Pair{size.width, size.height});
    ApplyWindowRect();
}

// Handles one mouse step and returns true while a move or resize is in progress.
bool ZControl::ContinueWindowDrag(ZPoint point) {
    ZWindowSystem* system = GetWindowSystem();
    if (!system) return false;
    if (flags.moving) {
        // The cursor is read in screen coordinates, since the window that point is relative to
        // moves along. Cursor (530, 210) with grip (30, 10) puts the window at (500, 200).
        const ZPoint screen = system->GetCursorPos();
        Position = ZPoint{screen.x - WindowFields().GripPoint.x, screen.y - WindowFields().GripPoint.y};
        system->SetWindowPosition(this, Position);
        return true;
    }
    if (!WindowFields().ResizeEdges) return false;
    if (ResizesLive(system)) {
        ComputeResizeRect(point);
        ApplyProposedRect(true);
    } else {
        // The old outline must go before ProposedRect changes, because it is removed by drawing
        // the same rectangle once more.
        HideResizeFrame();
        ComputeResizeRect(point);
        ShowResizeFrame();
    }
    return true;
}

// Finishes a move or resize and returns whether one was in progress. A move needs no last step,
// while a resize is computed again for the release point.
bool ZControl::EndWindowDrag(ZPoint point) {
    ZWindowSystem* system = GetWindowSystem();
    bool ended = false;
    if (flags.moving) {
        flags.moving = false;
        flags.movingOrResizing = false;
        ReleaseCaptureUpwards();
        ended = true;
    }
    if (WindowFields().ResizeEdges) {
        if (!ResizesLive(system)) HideResizeFrame();
        ComputeResizeRect(point);
        ApplyProposedRect(ResizesLive(system));
        // PaintNow hands the area marked by Invalidate to the window system and has the window
        // updated at once.
        Invalidate();
        PaintNow();
        // Cleared only now, because ComputeResizeRect above still needs the edges.
        EditWindowFields().ResizeEdges = 0;
        flags.movingOrResizing = false;
        ReleaseCaptureUpwards();
        ended = true;
    }
    return ended;
}

void ZControl::ShowResizeFrame() {
    const ZSize size =
        ConstrainSize(ZSize{WindowFields().ProposedRect.Width(), WindowFields().ProposedRect.Height()});
    // The constrained size is written back, so ProposedRect describes the outline really drawn and
    // HideResizeFrame can hit the same pixels.
    EditWindowFields().ProposedRect.right = WindowFields().ProposedRect.left + size.width - 1;
    EditWindowFields().ProposedRect.bottom = WindowFields().ProposedRect.top + size.height - 1;
    if (ZWindowSystem* system = GetWindowSystem())
        system->DrawFrameOnScreen(WindowFields().ProposedRect.left, WindowFields().ProposedRect.top,
                                  size.width, size.height);
}

void ZControl::HideResizeFrame() {
    // Drawing the same outline again removes it.
    ShowResizeFrame();
}

// --- Window commands ---

bool ZControl::IsMaximized() const {
    ZWindowSystem* system = GetWindowSystem();
    return system && system->IsMaximized(const_cast<ZControl*>(this));
}

void ZControl::ToggleMaximize() {
    if (IsMaximized())
        Restore();
    else
        Maximize();
}

void ZControl::Maximize() {
    ZWindowSystem* system = GetWindowSystem();
    if (!system || !flags.visible || !(flags.resizableByWidth || flags.resizableByHeight)) return;
    ReleaseCaptureUpwards();
    system->Maximize(this);
    // Any drag in progress is dropped, so later mouse steps don't resize or move the maximized
    // window.
    if (ZWindowFields* w = ExistingWindowFields()) w->ResizeEdges = 0;
    flags.moving = false;
    ReadNativePlacement(true);
}

void ZControl::Restore() {
    ZWindowSystem* system = GetWindowSystem();
    if (!system || !flags.visible || !(flags.resizableByWidth || flags.resizableByHeight)) return;
    ReleaseCaptureUpwards();
    system->Restore(this);
    if (ZWindowFields* w = ExistingWindowFields()) w->ResizeEdges = 0;
    flags.moving = false;
    ReadNativePlacement(true);
}

void ZControl::MinimizeWindow() {
    ZWindowSystem* system = GetWindowSystem();
    if (!system || !flags.visible || !IsChainMovable()) return;
    // Minimizes this window and then its owners, going on to the next owner only while the current
    // window has its running flag set. A running window with an owner that isn't running minimizes
    // both and stops there.
    for (ZControl* c = this; c; c = c->WindowFields().OwnerWindow) {
        c->ReleaseCaptureUpwards();
        system->Minimize(c);
        if (!c->flags.running) break;
    }
    if (ZWindowFields* w = ExistingWindowFields()) w->ResizeEdges = 0;
    flags.moving = false;
}

void ZControl::CloseCommand() {
    if (CanClose()) Close();
}

void ZControl::ToggleCollapsed() {
    SetCollapsed(ZValueRef<bool>(!IsCollapsed()));
}

// Runs the command attached to a caption button. A checkable command first takes over the button's
// switched state, so the value passed to OnExecute, 1 or 0, already reflects it.
void ZControl::SyncSwitchButton(ZControlEventArgs& args) {
    (void)args;
    auto* command = static_cast<ZCommand*>(attachments.GetObject(kCaptionButtonCommandTag));
    if (!command) return;
    if (const ZSwitchStateView* view = ZSwitchStateView::Of(this); view && command->IsCheckable())
        command->SetChecked(view->IsSwitched());
    ZCommandEventArgs run;
    run.sender = this;
    run.command = command;
    run.value = command->IsChecked() ? 1 : 0;
    command->OnExecute.ExecuteImmediately(run);
}

// --- Cursors ---

int32_t ZControl::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    // A window answers with a resize cursor on its border and 0 elsewhere.
    if (IsWindow()) {
        const uint8_t edges = HitTestBorder(point);
        return edges ? ResizeCursor(edges) : 0;
    }
    if (flags.postsPressEvent) return 4;
    if (flags.noRepaintOnFocus && Parent)
        return Parent->GetCursorAt(
            ZPoint{point.x + Origin.x - Parent->Origin.x, point.y + Origin.y - Parent->Origin.y}, custom);
    return 0;
}

void ZControl::SetCursorAt(ZPoint point) {
    ZWindowSystem* system = GetWindowSystem();
    if (!system) return;
    ZControl* window = Window;
    ZWindows* manager = ZWindows::Get();
    int32_t kind = 0;
    ZCursorBitmap* custom = nullptr;
    // A drag and drop decides first, then a forced cursor; the controls are asked only if the
    // window has the focus or takes input without it. Otherwise kind 0 stays.
    if (manager && manager->dragSource) {
        kind = CanAcceptDrop(manager->dragSource, manager->draggedName, point) ? 14 : 15;
    } else if (manager && manager->forcedCursor != -1) {
        kind = manager->forcedCursor;
    } else if (window->flags.windowFocused ||
               (!GlobalSettings().enablePluginKeyboardInput && window->flags.inputWhileUnfocused)) {
        const ZPoint inWindow{point.x + Origin.x, point.y + Origin.y};
        // Here -1 without a bitmap means no answer, and the next sibling under the same point is
        // asked; if none answers, kind falls back to 0.
        kind = -1;
        for (ZControl* c = this; c; c = c->NextSiblingAt(inWindow, true)) {
            kind = c->GetCursorAt(ZPoint{inWindow.x - c->Origin.x, inWindow.y - c->Origin.y}, &custom);
            if (kind != -1 || custom) break;
        }
        if (kind == -1) kind = 0;
    }
    // A bitmap supplied by a control takes precedence over the style's image for the kind.
    if (!custom)
        if (ZStyle* style = GetScaledStyle()) custom = style->GetCursorImage(kind, this, GetStateFlags());
    system->SetCursor(window, custom, kind);
}

void ZControl::UpdateMouseCursor() {
    ZWindowSystem* system = GetWindowSystem();
    if (!system) return;
    const ZPoint p = GetMousePositionInWindow();
    if (ContainsPoint(p)) {
        ZControl* deepest = DeepestChildAt(p, true);
        deepest->SetCursorAt(ZPoint{p.x - deepest->Origin.x, p.y - deepest->Origin.y});
    } else if (WindowFields().ResizeEdges) {
        const int32_t kind = ResizeCursor(WindowFields().ResizeEdges);
        ZStyle* style = GetScaledStyle();
        system->SetCursor(Window, style ? style->GetCursorImage(kind, this, GetStateFlags()) : nullptr, kind);
    } else {
        system->ResetCursor(Window);
    }
}

// --- Mouse positions ---

ZPoint ZControl::GetMousePosition() const {
    if (!GetWindowSystem()) return ZPoint();
    const ZPoint p = GetMousePositionInWindow();
    return ZPoint{p.x - Origin.x, p.y - Origin.y};
}

ZPoint ZControl::GetScreenCursorPos() const {
    ZWindowSystem* system = GetWindowSystem();
    return system ? system->GetCursorPos() : ZPoint();
}

// The cursor serves as a common point of both coordinate systems. Screen (520, 340) and window
// (20, 40) put the window at (500, 300), so a control with origin (100, 10) is at (600, 310).
ZPoint ZControl::GetScreenOrigin() const {
    const ZPoint screen = GetScreenCursorPos(), inWindow = GetMousePositionInWindow();
    return ZPoint{screen.x - inWindow.x + Origin.x, screen.y - inWindow.y + Origin.y};
}

// Returns the position the caller should go on with: point if the cursor was really moved there,
// otherwise fallback.
ZPoint ZControl::SetMousePosition(ZPoint point, ZPoint fallback, bool keepStill) {
    if (keepStill || GlobalSettings().tabletMode) return fallback;
    ZWindowSystem* system = GetWindowSystem();
    if (system && system->SetCursorPosInWindow(Window, ZPoint{Origin.x + point.x, Origin.y + point.y}))
        return point;
    return fallback;
}
