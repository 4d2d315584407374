// Routing input events through the control tree: hit tests, the delivery
// in its three families, the state kept around a control's own handler
// (pressed buttons, capture, clicks), hover and the base handlers
// DispatchEvent and OnEvent.

#include <algorithm>

#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {

// The style's input hook (HandleInputEvent) for the control.
int32_t AskStyle(ZControl* control, ZInputEvent& event) {
    ZStyle* style = control->GetScaledStyle();
    return style ? style->HandleInputEvent(control, event) : 0;
}

// Runs OnInput with a copy of the event; true when a handler consumed it.
bool RunOnInput(ZControl* control, const ZInputEvent& event) {
    ZControlEvents* events = control->ExistingEvents();
    if (!events || !events->OnInput.HasHandlers()) return false;
    ZInputEventArgs args;
    args.sender = control;
    args.event = event;
    events->OnInput.ExecuteImmediately(args);
    // A handler reports the event as consumed by setting the code of its copy to -1. Its other
    // changes to the copy do not reach the caller's event.
    return args.event.code == -1;
}

ZShortcutArgs ShortcutRecord(const ZInputEvent& event, uint8_t phase) {
    ZShortcutArgs record;
    record.key = event.key;
    record.modifiers = event.buttons;
    record.point = event.point;
    // The phase tells the two shortcut rounds apart: DispatchEvent asks with the early phase
    // before children see the key, FinishDelivery with the late one when nobody took it.
    record.phase = phase;
    return record;
}

ZWindows* Manager() {
    return ZWindows::Get();
}

bool DragInProgress() {
    ZWindows* m = Manager();
    return m && m->dragSource;
}

bool InClickArea(const ZControl* c, ZPoint p) {
    const ZPoint q{p.x - c->Origin.x, p.y - c->Origin.y};
    // The edges count as inside on all four sides. With Origin.x 100 and Rect from 0 to 80, x 180
    // gives 80 and is still a click, 181 is not. This tests Rect, while ContainsPoint tests
    // VisibleRect.
    return q.x >= c->Rect.left && q.x <= c->Rect.right && q.y >= c->Rect.top && q.y <= c->Rect.bottom;
}

void PostClick(ZControl* c, ZLazyEvent<ZControlEventArgs>& event, ZPoint point) {
    ZControlEventArgs args;
    args.sender = c;
    args.point = point;
    // The event is queued rather than run here, so the click handlers do not run in the middle of
    // the delivery.
    event.Post(&ZPendingEventQueue::Global(), args);
}

// The repaint rule: controls that show their hot state repaint on hover and press changes.
void RepaintRule(ZControl* c) {
    if (c->flags.showsHotState && !c->flags.noRepaintOnFocus) c->Invalidate();
}

} // namespace

// --- Hit tests ---

bool ZControl::ContainsPoint(ZPoint point) const {
    const ZPoint q{point.x - Origin.x, point.y - Origin.y};
    if (q.x < VisibleRect.left || q.x > VisibleRect.right || q.y < VisibleRect.top ||
        q.y > VisibleRect.bottom)
        return false;
    if (!flags.roundHitArea) return true;
    const ZSize size = GetEffectiveSize();
    const int64_t dx = q.x - size.width / 2, dy = q.y - size.height / 2;
    // The round area is a circle of half the shorter side around the centre. For 60 by 40 the
    // centre is (30, 20) and r is 20: (45, 30) gives 225 + 100 = 325, within 400, while (55, 20)
    // gives 625 and misses. The 64-bit values keep the squares from overflowing.
    const int64_t r = std::min(size.width, size.height) / 2;
    return dx * dx + dy * dy <= r * r;
}

namespace {
bool Qualifies(const ZControl* c, ZPoint point, bool mouseOnly) {
    if (!c->flags.visible || c->flags.mouseTransparent) return false;
    // With mouseOnly false, disabled controls are found as well, which the help keys in
    // FinishDelivery use.
    if (mouseOnly && (!c->IsEnabled() || !c->flags.takesMouseInput)) return false;
    return c->ContainsPoint(point);
}
} // namespace

ZControl* ZControl::ChildAt(ZPoint point, bool mouseOnly) const {
    // Earlier children win where they overlap later ones.
    for (ZControl* child : Children)
        if (Qualifies(child, point, mouseOnly)) return child;
    return nullptr;
}

// Follows ChildAt downwards until no child qualifies. The result is never null, and the starting
// control is not itself tested against the point.
ZControl* ZControl::DeepestChildAt(ZPoint point, bool mouseOnly) {
    ZControl* c = this;
    while (ZControl* child = c->ChildAt(point, mouseOnly))
        c = child;
    return c;
}

// Looks only at the siblings after this one, which are those it covers by ChildAt's order.
ZControl* ZControl::NextSiblingAt(ZPoint point, bool mouseOnly) const {
    if (!Parent) return nullptr;
    const auto& siblings = Parent->Children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return nullptr;
    for (++it; it != siblings.end(); ++it)
        if (Qualifies(*it, point, mouseOnly)) return *it;
    return nullptr;
}

bool ZControl::IsEnabled() const {
    for (const ZControl* c = this;; c = c->Parent) {
        if (!c->flags.enabled) return false;
        if (!c->Parent) return true;
        // A parent that switches off its sub-controls blocks a child unless the child is
        // independent or has inheritsEnabledState set. Such a child is exempt from this test only:
        // the walk goes on, and an ancestor whose own enabled flag is off still disables it.
        if (!c->flags.independentChild && !c->Parent->flags.enabledSubControls &&
            !c->flags.inheritsEnabledState)
            return false;
    }
}

// --- Live state ---

ZWindowSystem* ZControl::GetWindowSystem() const {
    ZNativeWindowData* data = (Window ? Window : this)->GetNativeData();
    return data ? data->system : nullptr;
}

ZNativeWindowData* ZControl::GetNativeData() const {
    // The cast relies on nothing but ZNativeWindowData being stored under this tag.
    return static_cast<ZNativeWindowData*>(attachments.GetObject(ZNativeWindowData::kTag));
}

uint8_t ZControl::GetInputState() const {
    ZWindowSystem* system = GetWindowSystem();
    return system ? system->GetInputState() : 0;
}

ZPoint ZControl::GetMousePositionInWindow() const {
    ZWindowSystem* system = GetWindowSystem();
    return system ? system->GetCursorPosInWindow(Window) : ZPoint();
}

// --- Delivery ---

int32_t ZControl::DeliverEvent(ZInputEvent& event) {
    // A nonzero answer means handled and ends the delivery. An event that stays at 0 gets
    // FinishDelivery at each level as the recursion returns, from the deepest control up to the
    // window.
    int32_t r = 0;
    if (IsKeyEventCode(event.code)) {
        if (int32_t s = AskStyle(this, event)) return s;
        if (int32_t d = DispatchEvent(FocusChild, event)) return d;
        // Keys follow the FocusChild links only while the window has a focused control. The
        // control where the links end handles the key itself.
        if (Window && Window->WindowFields().FocusedControl && FocusChild) {
            r = FocusChild->DeliverEvent(event);
        } else {
            PrepareEvent(event);
            r = OnEvent(event);
            FinishEvent(event, r);
        }
    } else if (!IsMouseEventCode(event.code)) {
        if (int32_t s = AskStyle(this, event)) return s;
        PrepareEvent(event);
        r = OnEvent(event);
        FinishEvent(event, r);
    } else {
        ZControl* hit = ChildAt(event.point, true);
        // Hover is brought up to date before the style and the handlers run, so they see the
        // current hot control.
        if (event.code <= EventMouseWheel && event.contact == 0) UpdateHover(event.point, hit);
        if (int32_t s = AskStyle(this, event)) return s;
        // OnInput comes before the routing, except for a left release. That one is routed first,
        // so the pressed flag and the capture are settled before a handler can consume the event.
        // A click posted on the way stays posted.
        if (event.code != EventLeftUp && RunOnInput(this, event)) return 1;
        // A nonzero answer skips only the routing. Here r stays 0 and FinishDelivery still runs,
        // unlike in the key branch, which returns at once.
        if (DispatchEvent(hit, event) == 0) r = RouteMouseEvent(hit, event);
        if (event.code == EventLeftUp && RunOnInput(this, event)) return 1;
    }
    if (r) return r;
    return FinishDelivery(event);
}

// Steps 8.1 to 8.4 of the mouse family: capture path, the child under the
// point, the control's own handling and the cursor.
int32_t ZControl::RouteMouseEvent(ZControl* hit, ZInputEvent& event) {
    // While the mouse is captured, the event goes down the capture path wherever the point lies.
    if (CaptureChild) return CaptureChild->DeliverEvent(event);
    int32_t r = 0;
    bool passed = false;
    // True for the control that captured the mouse itself: its parent points to it and the path
    // goes no further. Its children then get nothing, even with the pointer over them, until the
    // capture ends.
    const bool endOfCapturePath = Parent && Parent->CaptureChild == this && !CaptureChild;
    // The child was found before hover changes and handlers ran, so its state is tested again.
    if (hit && hit->IsEnabled() && hit->flags.takesMouseInput && hit->IsDisplayed() && !endOfCapturePath) {
        r = hit->DeliverEvent(event);
        if (r) return r;
        // The child saw the event but did not answer it. This control handles it as well, yet
        // leaves the cursor as the child set it.
        passed = true;
    }
    bool handle = true;
    switch (event.code) {
    case EventLeftUp:
        if (DragInProgress()) {
            FinishDragDrop(event);
            handle = false;
        } else {
            // A release is handled only where the press was noted. Pressing elsewhere and
            // releasing over this control therefore gives no click.
            handle = flags.leftPressed;
        }
        break;
    case EventRightUp:
        handle = flags.rightPressed;
        break;
    case EventMiddleUp:
        handle = flags.middlePressed;
        break;
    case EventMouseMove:
        // A move during a drag asks the control about a drop, with the point made relative to its
        // Origin. The normal handling of the move follows.
        if (ZWindows* m = Manager(); m && m->dragSource)
            CanAcceptDrop(m->dragSource, m->draggedName,
                          ZPoint{event.point.x - Origin.x, event.point.y - Origin.y});
        break;
    default:
        break;
    }
    if (handle && !flags.mouseTransparent) r = HandleMouseEvent(event, false);
    if (!passed && !flags.mouseTransparent)
        SetCursorAt(ZPoint{event.point.x - Origin.x, event.point.y - Origin.y});
    return r;
}

// Steps 11 to 14: late shortcuts, the window's drag hook and default
// buttons, the help keys and the answers the window system relies on.
int32_t ZControl::FinishDelivery(ZInputEvent& event) {
    int32_t r = 0;
    if (event.code == EventKeyDown) {
        if (EventsToRaise().OnShortcut.PostMatching(&ZPendingEventQueue::Global(),
                                                    ShortcutRecord(event, ZShortcutEvent::kPhaseLate)))
            r = 1;
    } else if (event.code == EventKeyUp) {
        // The key's release only asks for a match and posts nothing, so a shortcut runs once for
        // each key-down event.
        if (EventsToRaise().OnShortcut.HasMatching(ShortcutRecord(event, ZShortcutEvent::kPhaseLate))) r = 1;
    }
    if (IsWindow() && r == 0) {
        // The list is copied because StartWindowDrag may change it, which would invalidate the
        // iterators of a loop over the original.
        for (ZControl* button : std::vector<ZControl*>(WindowFields().DefaultButtons))
            if ((r = button->StartWindowDrag(event)) != 0) break;
        if (r == 0) r = StartWindowDrag(event);
    }
    // Help is for the control under the event's point, not for the focused one, and the answer r
    // is left unchanged.
    if (IsWindow() && flags.helpKeys && event.code == EventKeyDown &&
        (event.key == kKeyF1 || (event.key == 'H' && (event.buttons & kModifierCtrl))))
        ShowControlHelp(DeepestChildAt(event.point, false));
    // An independent child reports exactly what happened. For other controls, right and middle
    // presses count as handled in any case, a left press only when the window's
    // dragNeedsStyleConsent is set.
    if (flags.independentChild) return r;
    if (event.code == EventRightDown || event.code == EventMiddleDown) return 1;
    if (event.code == EventLeftDown && r == 0 && Window && Window->flags.dragNeedsStyleConsent) return 1;
    return r;
}

int32_t ZControl::HandleMouseEvent(ZInputEvent& event, bool passOn) {
    PrepareEvent(event);
    const int32_t r = OnEvent(event);
    FinishEvent(event, r);
    // An unanswered event can go on to the window. RouteMouseEvent passes false, since it already
    // runs inside a delivery that returns through the parents.
    if (passOn && r == 0 && Window && Window != this) return Window->DeliverEvent(event);
    return r;
}

int32_t ZControl::ForwardEvent(ZControl* other, ZInputEvent& event) {
    if (!other) return 0;
    if (IsMouseEventCode(event.code)) {
        const ZPoint from = Window ? Window->Position : Position;
        const ZPoint to = other->Window ? other->Window->Position : other->Position;
        event.point.x += Origin.x + from.x - other->Origin.x - to.x;
        event.point.y += Origin.y + from.y - other->Origin.y - to.y;
    }
    return other->DeliverEvent(event);
}

// --- Around the control's own handler ---

void ZControl::PrepareEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventLeftDown:
        // Only contact 0 moves the focus and captures the mouse; the pressed flag is set for other
        // contacts too.
        if (event.contact == 0) SetFocus();
        if (flags.postsPressEvent && InClickArea(this, event.point))
            PostClick(this, EventsToRaise().OnPress, event.point);
        if (event.contact == 0 && !flags.noCaptureOnPress) CaptureMouse();
        // RouteMouseEvent reads this flag to decide whether the matching release belongs to this
        // control.
        flags.leftPressed = true;
        RepaintRule(this);
        break;
    case EventRightDown:
    case EventMiddleDown:
        SetFocus();
        CaptureMouse();
        if (event.code == EventRightDown)
            flags.rightPressed = true;
        else
            flags.middlePressed = true;
        RepaintRule(this);
        break;
    case EventLeftDoubleClick:
        if (event.contact == 0) CaptureMouse();
        // Marking the button pressed again lets the following release through, so a double click
        // posts OnDoubleClick now and OnClick on the release.
        flags.leftPressed = true;
        RepaintRule(this);
        break;
    case EventRightDoubleClick:
    case EventMiddleDoubleClick:
        CaptureMouse();
        if (event.code == EventRightDoubleClick)
            flags.rightPressed = true;
        else
            flags.middlePressed = true;
        RepaintRule(this);
        break;
    case EventMouseEnter:
        RepaintRule(this);
        break;
    case EventFocusGained:
    case EventFocusLost:
        if (!flags.noRepaintOnFocus) Invalidate();
        break;
    case EventWindowFocus:
        // The low byte of word1 tells gaining (nonzero) from losing the focus.
        if (event.word1 & 0xFF) {
            // No control looks different in a focused window (the focus
            // frame follows the focused control): nothing to repaint.
            flags.windowFocused = true;
            UpdateMouseCursor();
        } else {
            // The focused control is told through OnEvent directly, without PrepareEvent or
            // FinishEvent. FocusedControl stays set, and windowFocused is cleared only after this
            // call, so the handler still finds it set.
            if (ZControl* focused = WindowFields().FocusedControl) {
                ZInputEvent lost;
                lost.target = this;
                lost.code = EventFocusLost;
                focused->OnEvent(lost);
            }
            flags.windowFocused = false;
            Invalidate();
        }
        break;
    default:
        break;
    }
}

void ZControl::FinishEvent(ZInputEvent& event, int32_t answer) {
    (void)answer;
    const bool inArea = InClickArea(this, event.point);
    switch (event.code) {
    case EventLeftUp:
    case EventRightUp:
    case EventMiddleUp: {
        const int32_t code = event.code;
        // Bit-fields: one assignment per button (clang takes no conditional of them).
        if (code == EventLeftUp)
            flags.leftPressed = false;
        else if (code == EventRightUp)
            flags.rightPressed = false;
        else
            flags.middlePressed = false;
        // Flag and capture are reset wherever the button is released; only the click depends on
        // the place. Pressing a button, dragging off it and releasing there ends the press without
        // a click.
        ReleaseCaptureUpwards();
        RepaintRule(this);
        if (inArea)
            PostClick(this,
                      code == EventLeftUp    ? EventsToRaise().OnClick
                      : code == EventRightUp ? EventsToRaise().OnRightClick
                                             : EventsToRaise().OnMiddleClick,
                      event.point);
        break;
    }
    case EventLeftDoubleClick:
        if (inArea) PostClick(this, EventsToRaise().OnDoubleClick, event.point);
        break;
    case EventRightDoubleClick:
        if (inArea) PostClick(this, EventsToRaise().OnRightDoubleClick, event.point);
        break;
    case EventMiddleDoubleClick:
        if (inArea) PostClick(this, EventsToRaise().OnMiddleDoubleClick, event.point);
        break;
    case EventMouseLeave:
        // Once the mouse has left, a later release no longer finds its pressed flag and is not
        // handled as a click here.
        flags.leftPressed = flags.middlePressed = flags.rightPressed = false;
        RepaintRule(this);
        break;
    default:
        break;
    }
}

// --- Hover and capture ---

void ZControl::UpdateHover(ZPoint point, ZControl* child) {
    // Hover stands still while a child or this control is on the capture path, and while the
    // window is being moved or resized.
    if (CaptureChild || (Window && Window->flags.movingOrResizing) ||
        (Parent && Parent->CaptureChild == this))
        return;
    // Null also stands for a child not looked up yet, as in the call from ResetMouseState.
    if (!child) child = ChildAt(point, true);
    if (HotChild != child) {
        if (ZControl* former = HotChild) {
            // The link is cut before the call, because MouseLeave runs handlers that must not find
            // the former child still hot.
            HotChild = nullptr;
            former->MouseLeave();
        }
        // Only the link is set here. The new child's MouseEnter comes from its own UpdateHover
        // when the event reaches it.
        HotChild = child;
    }
    ZWindowSystem* system = GetWindowSystem();
    const bool systemReportsLeave = system && (system->GetFeatures() & 1);
    // Where the system does not report the mouse leaving, a point outside the control is the only
    // sign of it.
    if (!systemReportsLeave && !ContainsPoint(point)) {
        if (flags.hot) MouseLeave();
        return;
    }
    if (!flags.hot) MouseEnter();
}

namespace {
ZInputEvent HoverEvent(ZControl* control, int32_t code) {
    ZInputEvent e;
    e.target = control->GetWindow();
    e.code = code;
    // Position and buttons are asked of the window system now, since no triggering event is at
    // hand.
    e.point = control->GetMousePositionInWindow();
    e.buttons = control->GetInputState();
    return e;
}
} // namespace

void ZControl::MouseEnter() {
    // Set before the event goes out, so that an UpdateHover during its delivery does not enter a
    // second time.
    flags.hot = true;
    if (Parent) Parent->HotChild = this;
    ZInputEvent e = HoverEvent(this, EventMouseEnter);
    DeliverEvent(e);
    if (IsWindow())
        if (ZWindowSystem* system = GetWindowSystem()) system->TrackMouseLeave(this, true);
}

void ZControl::MouseLeave() {
    if (IsWindow())
        if (ZWindowSystem* system = GetWindowSystem()) system->TrackMouseLeave(this, false);
    // The hot child leaves first, so for a button in a panel in a window the leave events reach
    // the button, then the panel, then the window.
    if (ZControl* hot = HotChild) {
        HotChild = nullptr;
        hot->MouseLeave();
    }
    flags.hot = false;
    // Cleared before the event is delivered, so the leave is not sent down an old capture path.
    CaptureChild = nullptr;
    if (Parent && Parent->HotChild == this) Parent->HotChild = nullptr;
    ZInputEvent e = HoverEvent(this, EventMouseLeave);
    DeliverEvent(e);
}

void ZControl::ResetMouseState() {
    // The capture path is reset from its far end upwards, each control on it before its parent.
    if (ZControl* captured = CaptureChild) captured->ResetMouseState();
    flags.hot = false;
    CaptureChild = nullptr;
    ZControl* hot = HotChild;
    HotChild = nullptr;
    while (hot) {
        // The next link is read before it is cut. The controls in this chain lose their hot state
        // without a leave event of their own; the event below goes to this control only.
        ZControl* next = hot->HotChild;
        hot->HotChild = nullptr;
        hot->flags.hot = false;
        hot = next;
    }
    ZInputEvent e = HoverEvent(this, EventMouseLeave);
    DeliverEvent(e);
    // With the old state gone, hover is worked out afresh from where the cursor is now.
    UpdateHover(GetMousePositionInWindow(), nullptr);
}

void ZControl::CaptureMouse() {
    // A null CaptureChild marks the end of the path. For a button in a panel in a window, the loop
    // sets the panel's link to the button and the window's to the panel, which is the path
    // RouteMouseEvent follows.
    CaptureChild = nullptr;
    ZControl* from = this;
    for (ZControl* c = Parent; c; from = c, c = c->Parent) {
        c->CaptureChild = from;
        // The hot path is made to agree with the capture path, and a different hot child is told
        // that the mouse left, because UpdateHover does nothing during the capture.
        if (c->HotChild != from) {
            if (ZControl* former = c->HotChild) {
                c->HotChild = nullptr;
                former->MouseLeave();
            }
            c->HotChild = from;
        }
        // Neither path goes beyond the control's own window, even if that window has a parent.
        if (c == Window) break;
    }
    if (ZWindowSystem* system = GetWindowSystem()) system->SetMouseCapture(Window, true);
}

void ZControl::ReleaseCaptureUpwards() {
    // Clears the links from here up to the window, matching the path CaptureMouse built; links
    // below this control stay.
    for (ZControl* c = this; c; c = c->Parent) {
        c->CaptureChild = nullptr;
        if (c == Window) break;
    }
    if (ZWindowSystem* system = GetWindowSystem()) system->SetMouseCapture(Window, false);
}

void ZControl::ResetMouseTracking() {
    ZControl* hot = HotChild;
    MouseLeave();
    if (hot) hot->MouseLeave();
    // The focus link goes as well. Key events reaching this control are then handled by it instead
    // of being passed down.
    HotChild = FocusChild = nullptr;
    if (ZWindowFields* w = ExistingWindowFields()) w->FocusedControl = nullptr;
}

// --- Modal blocking ---

bool ZControl::AcceptsInput() {
    ZControl* window = Window ? Window : this;
    if (Module)
        if (ZControl* modal = Module->GetModalWindow(); modal && modal != window && modal->flags.running) {
            // The windows the modal window opens itself stay usable.
            bool ownedByModal = false;
            // Follows the owners upwards: a list opened by a dialog that the modal window opened
            // has the modal window two steps up and stays usable.
            for (ZControl* o = window->WindowFields().OwnerWindow; o && !ownedByModal;
                 o = o->WindowFields().OwnerWindow)
                ownedByModal = o == modal;
            if (!ownedByModal) return false;
        }
    ZControl* above = window->FindDeepestModalWindow();
    // Besides the module's modal window, one found from this window can block it too, unless it is
    // this window itself or is modeless.
    return !above || above == window || above->flags.modeless;
}

// --- DispatchEvent and OnEvent of the base ---

int32_t ZControl::DispatchEvent(ZControl* child, ZInputEvent& event) {
    (void)child;
    switch (event.code) {
    case EventLeftDown:
    case EventRightDown:
    case EventMiddleDown:
        // A new press drops a drag source left from before, so its release is not taken for a
        // drop.
        if (ZWindows* m = Manager()) m->dragSource = nullptr;
        return 0;
    case EventLeftUp:
        // When the release ends a window drag, the window's OnEvent sees it without FinishEvent,
        // so no click is posted, and the children do not get it.
        if (IsWindow() && EndWindowDrag(event.point)) {
            OnEvent(event);
            return 1;
        }
        return 0;
    case EventMouseMove:
        if (IsWindow() && ContinueWindowDrag(event.point)) {
            OnEvent(event);
            return 1;
        }
        return 0;
    case EventKeyDown:
        UpdateMouseCursor();
        return EventsToRaise().OnShortcut.PostMatching(&ZPendingEventQueue::Global(),
                                                       ShortcutRecord(event, ZShortcutEvent::kPhaseEarly))
                   ? 1
                   : 0;
    case EventKeyUp:
        UpdateMouseCursor();
        // Only a match is asked for: the release of a shortcut key is kept from the children like
        // its press, without posting the handlers again.
        return EventsToRaise().OnShortcut.HasMatching(ShortcutRecord(event, ZShortcutEvent::kPhaseEarly)) ? 1
                                                                                                          : 0;
    default:
        return 0;
    }
}

int32_t ZControl::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventRightUp:
        // The built-in help menu appears only on a control that has its own help text and no
        // OnRightClick handlers, and is not a window.
        if (!IsWindow() && !HelpText.IsEmpty() && !EventsToRaise().OnRightClick.HasHandlers()) {
            std::vector<ZMenuEntry> entries{
                ZMenuEntry{ZString("Help"), ZString("Displays information about the control."), 30, 2}};
            // The 2 compared here is the last value of the entry above; the two must stay equal.
            if (ZStandardControls::Get().RunPopupMenu(this, entries) == 2) ShowControlHelp(this);
        }
        return 1;
    case EventKeyDown:
        return OnKeyDown(event);
    case EventKeyUp:
        // These keys are answered by OnKeyDown, so their release is answered too and does not
        // reach the parents. The range test needs the four arrow codes to be adjacent, with left
        // lowest and down highest.
        if (event.key == kKeyTab || (event.key >= kKeyLeft && event.key <= kKeyDown)) return 1;
        if (event.key == kKeyEscape) return Window && Window->flags.closeOnEscape ? 1 : 0;
        return 0;
    case EventWindowFocus:
        // A running popup closes when its window loses the focus, unless it has opened a modal
        // window of its own.
        if ((event.word1 & 0xFF) == 0 && IsWindow() && flags.popup && flags.running &&
            !FindModalOwnedWindow())
            EndModal(2);
        // The copy keeps the loop valid if a handler adds or removes children. Each child's base
        // handler passes the event on in turn, so it reaches the whole subtree.
        for (ZControl* child : std::vector<ZControl*>(Children))
            child->OnEvent(event);
        return 0;
    default:
        return 0;
    }
}

int32_t ZControl::OnKeyDown(ZInputEvent& event) {
    switch (event.key) {
    case kKeyTab:
        if (event.buttons & kModifierShift)
            FocusPrevious();
        else
            FocusFirst();
        return 1;
    case kKeyRight:
    case kKeyDown:
        FocusFirst();
        return 1;
    case kKeyLeft:
    case kKeyUp:
        FocusPrevious();
        return 1;
    case kKeyEscape:
        // Escape cancels a running drag first and leaves the window open. The source is cleared
        // before the callback, so the drag is already over when the callback runs.
        if (ZWindows* m = Manager(); m && m->dragSource) {
            m->dragSource = nullptr;
            OnDragDropFinished(this, m->draggedName, ZPoint(), false);
            return 1;
        }
        if (!Window || !Window->flags.closeOnEscape) return 0;
        // The key counts as handled even when CanClose refuses.
        if (Window->CanClose()) Window->Close();
        return 1;
    default:
        return 0;
    }
}
