// The window procedure: what one native event of a framework window does
// (moves, sizes, focus, closing, capture and mouse leave, dropped files),
// and the mouse, touch and keyboard handlers that turn input records into
// ZInputEvent records for the controls. The loop calls it under the GUI
// lock with the checking loop counter.

#include <algorithm>
#include <cmath>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZWindowSystemBase.h"

namespace {
// A popup that closes on focus loss ignores a loss this soon after its loop began.
constexpr int64_t kFocusLossGraceMs = 100;
// Dropped names longer than this stop the list, as an unreadable name does.
constexpr int32_t kMaxDroppedNameLength = 4096;
// Taps: a second tap within this time may be a double tap or a second finger.
constexpr int64_t kTapSlowMs = 399, kSecondFingerMs = 199;

// Whether the input is inside the short window after a hide (dropped then);
// outside it the window is forgotten.
bool InHideWindow(ZWindows* manager) {
    // With a hideTime of 5000 and an ignoreUntil of 5100, input at 5099 is dropped, while input at
    // 5100 goes through and zeroes ignoreUntil, so later calls end at the first test. A clock
    // reading below hideTime also ends the window instead of blocking input until it catches up.
    if (!manager || manager->ignoreUntil == 0) return false;
    const int64_t now = ZTimer::Now();
    if (now < manager->ignoreUntil && now >= manager->hideTime) return true;
    manager->ignoreUntil = 0;
    return false;
}
} // namespace

int32_t ZWindowSystemBase::RunWindowProcedure(ZNativeEvent& event) {
    ZControl* window = event.window;
    switch (event.kind) {
    case ZNativeEvent::kShow:
        Show(window);
        return 0;
    case ZNativeEvent::kClose:
        // A dialog ends as cancelled (2), never with "no result", which
        // would read as accepted; a plain window closes.
        if (window->flags.running && !window->flags.modeless)
            EndModalLoop(window, 2);
        else if (window->flags.running)
            window->EndModal(2);
        else
            window->Close();
        return 0;
    case ZNativeEvent::kMove:
        if (ZNativeWindowData* data = GetData(window))
            data->rect = ZRect{event.point.x, event.point.y, event.point.x + data->rect.Width() - 1,
                               event.point.y + data->rect.Height() - 1};
        window->Position = event.point;
        UpdateMonitorScale(window, false);
        return 0;
    case ZNativeEvent::kSize:
        HandleSize(window, event);
        return 0;
    case ZNativeEvent::kFocusGained:
        window->ActivateWindow();
        // The gain alone asks AcceptsInput. A loss is delivered without that test, so a window
        // that has stopped accepting input still learns that the focus left.
        if (window->AcceptsInput()) {
            ZInputEvent e;
            e.target = window;
            e.code = EventWindowFocus;
            e.word1 = 1;
            window->DeliverEvent(e);
        }
        return 0;
    case ZNativeEvent::kFocusLost: {
        // The time counts from the start of the modal loop: a loss after 99 ms is swallowed, one
        // after 100 ms reaches the popup.
        if (window->flags.running && window->flags.popup &&
            ZTimer::Now() - GetModalStartTime() < kFocusLossGraceMs)
            return 0;
        // The other window is passed on only while the manager lists it; otherwise word2 is 0, so
        // a handler gets no pointer to a window the manager does not know.
        ZControl* other =
            event.other && manager_ && manager_->IsWindowListed(event.other) ? event.other : nullptr;
        ZInputEvent e;
        e.target = window;
        e.code = EventWindowFocus;
        e.word1 = 0;
        e.word2 = (intptr_t)other;
        window->DeliverEvent(e);
        return 0;
    }
    case ZNativeEvent::kCaptureLost:
        window->ResetMouseState();
        return 0;
    case ZNativeEvent::kMouseLeave:
        if (mouseInput_) window->MouseLeave();
        return 0;
    case ZNativeEvent::kDropFiles:
        HandleDropFiles(window, event);
        // HandleDropFiles leaves its answer in lastAnswer_, and DispatchNativeEvent assigns this
        // return value to the same field, so returning 0 would wipe it.
        return lastAnswer_;
    case ZNativeEvent::kInput:
        if (IsKeyEventCode(event.code)) return HandleKeyboard(window, event);
        if (event.code >= EventLeftDown && event.code <= EventMouseWheel)
            return HandleMouseEvent(window, event);
        return 0;
    case ZNativeEvent::kTouch:
        return HandleTouch(window, event);
    case ZNativeEvent::kScaleChanged:
        UpdateMonitorScale(window, false);
        return 0;
    default:
        if (WindowProcedure procedure = GetWindowProcedureHook()) return procedure(*this, event) ? 1 : 0;
        return 0;
    }
}

void ZWindowSystemBase::HandleSize(ZControl* window, const ZNativeEvent& event) {
    if (event.code == ZNativeEvent::kSizeRestored) {
        window->SetSizeRequest(event.point);
    } else if (event.code == ZNativeEvent::kSizeMaximized) {
        // A maximize of the window manager fills the work area in the normal state.
        const ZRect area = GetWindowWorkArea(window);
        if (ZNativeWindowData* data = GetData(window)) data->minimized = false;
        // SetWindowRect updates the native record; Position and the size request then bring the
        // control into line with it.
        SetWindowRect(window, area);
        window->Position = ZPoint{area.left, area.top};
        window->SetSizeRequest(ZPoint{area.Width(), area.Height()});
    }
    UpdateMonitorScale(window, false);
}

void ZWindowSystemBase::HandleDropFiles(ZControl* window, const ZNativeEvent& event) {
    ZStringArray names;
    for (const ZString& name : event.files) {
        // Ends the list instead of skipping the name: of three names with an empty second one,
        // only the first is delivered. DropFiles is called even when no name was collected.
        if (name.IsEmpty() || name.Length() > kMaxDroppedNameLength) break;
        names.Add(MakeAbsolutePath(name));
    }
    lastAnswer_ = window->DropFiles(names) ? 1 : 0;
}

// --- Mouse ---

int32_t ZWindowSystemBase::HandleMouseEvent(ZControl* window, const ZNativeEvent& event) {
    const int32_t code = event.code;
    if (code >= EventLeftDoubleClick && code <= EventMiddleDoubleClick) {
        // A double-click nobody took is replayed as a press with the live state.
        const int32_t r = HandleMouse(window, code, event.point, event.buttons, 0, false, true);
        if (r) return r;
        // The subtraction leaves 0, 1 or 2 for the three buttons, and that number is used as the
        // press code itself. This holds only while the press codes start at 0 in the same button
        // order as the double-clicks.
        return HandleMouse(window, code - EventLeftDoubleClick, event.point, event.buttons, 0, true, true);
    }
    const bool activating = code <= EventMiddleDown;
    return HandleMouse(window, code, event.point, event.buttons, event.wheel, code == EventMouseWheel,
                       activating);
}

// The gates run in a fixed order: input allowed, focus, live state, hide time, then delivery.
// Input stopped at the first two answers 0, so a double-click stopped there is tried once more as
// a press.
int32_t ZWindowSystemBase::HandleMouse(ZControl* window, int32_t code, ZPoint point, uint8_t buttons,
                                       int32_t wheel, bool useCurrentState, bool activating) {
    int32_t answer = 0;
    CatchAll("WndProcMouse", [&] {
        if (!mouseInput_ || !window->AcceptsInput()) {
            window->UpdateMouseCursor();
            return;
        }
        if (!window->flags.windowFocused &&
            (GlobalSettings().enablePluginKeyboardInput || !window->flags.inputWhileUnfocused)) {
            ZControl* deepest = window->DeepestChildAt(point, true);
            if (!(deepest && deepest->flags.submenuOpen)) {
                if (activating || window->flags.clickActivates) {
                    window->ActivateWindow();
                } else {
                    // Over an inactive window a move or release only sets the cursor.
                    window->UpdateMouseCursor();
                    return;
                }
            }
        }
        if (useCurrentState) {
            point = window->GetMousePositionInWindow();
            buttons = window->GetInputState();
        }
        // Moves pass even right after a hide. The answer 1 claims the input as taken; with 0,
        // HandleMouseEvent would go on to replay a dropped double-click as a press, which might
        // fall just past the end of the window.
        if (code != EventMouseMove && InHideWindow(manager_)) {
            answer = 1;
            return;
        }
        ZInputEvent e;
        e.target = window;
        e.code = code;
        e.point = point;
        e.buttons = buttons;
        e.wheel = wheel;
        answer = window->DeliverEvent(e);
    });
    return answer;
}

// --- Touch ---

namespace {
// Finds the slot of a contact or claims one: with 7 in the first slot and -1, the mark of a free
// slot, in the second, id 7 gets slot 0 and a new id 9 gets slot 1.
int32_t ContactSlot(ZNativeWindowData& data, int64_t id) {
    for (int32_t i = 0; i < ZNativeWindowData::kContacts; ++i)
        if (data.touchContacts[i] == id) return i;
    for (int32_t i = 0; i < ZNativeWindowData::kContacts; ++i)
        if (data.touchContacts[i] == -1) {
            data.touchContacts[i] = id;
            return i;
        }
    // Every slot taken: contacts whose lift was lost are forgotten.
    for (int32_t i = 0; i < ZNativeWindowData::kContacts; ++i) {
        data.touchContacts[i] = -1;
        data.touchTargets[i] = nullptr;
    }
    data.touchContacts[0] = id;
    return 0;
}

bool ContactDown(const ZNativeWindowData& data, int64_t id) {
    // Free slots hold -1, so searching for it would report a finger that is not there.
    if (id == -1) return false;
    return std::find(std::begin(data.touchContacts), std::end(data.touchContacts), id) !=
           std::end(data.touchContacts);
}

// Clears the cursor-moving switch while a touch is handled.
struct CursorStill {
    ZWindowSystemBase& system;
    explicit CursorStill(ZWindowSystemBase& s) : system(s) { system.cursorMovingAllowed = false; }
    // Sets true, not the value found on entry, so one of these must not be opened inside another:
    // the inner end would release the cursor early.
    ~CursorStill() { system.cursorMovingAllowed = true; }
    CursorStill(const CursorStill&) = delete;
    CursorStill& operator=(const CursorStill&) = delete;
};
} // namespace

// A slot keeps the control its finger landed on, so moves and the lift go to that control even
// after the finger has left it. Only a down looks for the control under the point.
int32_t ZWindowSystemBase::HandleTouch(ZControl* window, const ZNativeEvent& event) {
    const char* where = event.code == ZNativeEvent::kTouchDown     ? "Touch down"
                        : event.code == ZNativeEvent::kTouchUpdate ? "Touch move"
                                                                   : "Touch up";
    int32_t answer = 0;
    CatchAll(where, [&] {
        ZNativeWindowData* data = GetData(window);
        if (!data) return;
        if (InHideWindow(manager_)) return;
        // Hovering pens and fingers are not input.
        if (event.code != ZNativeEvent::kTouchUp && !(event.pointerFlags & ZNativeEvent::kPointerInContact))
            return;
        // The record has its origin at the window's top left corner: a touch at 340, 220 in a
        // window placed at 300, 200 becomes 40, 20.
        const ZPoint point{event.point.x - data->rect.left, event.point.y - data->rect.top};
        const int32_t slot = ContactSlot(*data, event.pointerId);
        // Counted after ContactSlot has entered this contact, so a first finger gives 1. A lift is
        // counted before its slot is freed, so lifting one of two fingers still has single false.
        int32_t active = 0;
        for (int64_t id : data->touchContacts)
            active += id != -1;
        const bool single = active < 2;
        const uint32_t f = event.pointerFlags;
        // With several flags set the first one tested wins. The number is an offset added to the
        // left-button code of a press, release or double-click.
        const int32_t button = (f & ZNativeEvent::kPointerFirstButton)    ? 0
                               : (f & ZNativeEvent::kPointerSecondButton) ? 1
                               : (f & ZNativeEvent::kPointerThirdButton)  ? 2
                                                                          : 0;
        ZInputEvent input;
        input.target = window;
        input.point = point;
        input.buttons = window->GetInputState();
        input.contact = slot + 1;
        if (event.code == ZNativeEvent::kTouchDown) {
            // The mouse jumps to a single finger before the cursor is held still.
            if (active < 2) window->SetMousePosition(point, point, false);
            CursorStill still(*this);
            answer = HandleTouchDown(window, *data, slot, input, button);
            return;
        }
        CursorStill still(*this);
        ZControl* target = data->touchTargets[slot];
        if (event.code == ZNativeEvent::kTouchUpdate) {
            if (!target) return;
            input.code = EventMouseMove;
            answer = target->HandleMouseEvent(input, single);
            return;
        }
        // The slot is freed even without a target, and before the control is called, so a modal
        // loop run by the handler does not count this finger as down.
        data->touchContacts[slot] = -1;
        data->touchTargets[slot] = nullptr;
        if (!target) return;
        // After an emulated right click the first finger still has its target, and its lift must
        // end the right press instead of sending a left release.
        input.code = data->rightClickEmulated ? EventRightUp : EventLeftUp + button;
        answer = target->HandleMouseEvent(input, single);
    });
    return answer;
}

// Sorts a down by time, distance and whether the last tap's finger is still down into a new tap, a
// double tap or an emulated right click. The slot must already hold this contact's id, as
// HandleTouch arranges.
int32_t ZWindowSystemBase::HandleTouchDown(ZControl* window, ZNativeWindowData& data, int32_t slot,
                                           ZInputEvent& input, int32_t button) {
    int32_t active = 0;
    for (int64_t id : data.touchContacts)
        active += id != -1;
    const bool single = active < 2;
    ZControl* target = window->DeepestChildAt(input.point, true);
    data.touchTargets[slot] = target;
    data.rightClickEmulated = false;
    if (!target) return 0;
    const int64_t now = ZTimer::Now();
    ZStyle* style = window->GetScaledStyle();
    const int32_t nearDistance = style ? style->ScaleX(16) : 16;
    const int32_t farDistance = style ? style->ScaleX(150) : 150;
    const double dist = std::hypot((double)(input.point.x - data.lastTapPoint.x),
                                   (double)(input.point.y - data.lastTapPoint.y));
    // An absolute difference: a clock that stepped back from 1200 to 1000 gives 200, not a
    // negative time that would pass as quick.
    const int64_t dt = now > data.lastTapTime ? now - data.lastTapTime : data.lastTapTime - now;
    const bool firstStillDown = ContactDown(data, data.lastTapContact);
    const auto newTap = [&] {
        data.lastTapContact = data.touchContacts[slot];
        data.lastTapPoint = input.point;
        data.lastTapTime = now;
        input.code = EventLeftDown + button;
        return target->HandleMouseEvent(input, single);
    };
    if (dt > kTapSlowMs) return newTap();
    // A tap 250 ms after the last one, 5 pixels away and with that finger lifted, is a double tap.
    // As with the mouse, one that no control takes is sent again as a press.
    if (dist < nearDistance && !firstStillDown) {
        input.code = EventLeftDoubleClick + button;
        // Makes a third quick tap a new one: dt is then the whole clock value, normally far above
        // kTapSlowMs.
        data.lastTapTime = 0;
        if (const int32_t r = target->HandleMouseEvent(input, single)) return r;
        input.code = EventLeftDown + button;
        return target->HandleMouseEvent(input, single);
    }
    // At a farDistance of 150, a finger landing 120 ms later and 60 pixels away while the first is
    // down goes on to the right click; after 250 ms it is a plain new tap.
    if (dt > kSecondFingerMs || dist >= farDistance || !firstStillDown) return newTap();
    // A second finger near a first one still down: a right click at the first finger.
    input.point = data.lastTapPoint;
    input.code = EventLeftUp;
    target->HandleMouseEvent(input, false);
    // The second finger loses its target, so its moves and its lift send nothing.
    data.touchTargets[slot] = nullptr;
    data.rightClickEmulated = true;
    input.code = EventRightDown;
    target->HandleMouseEvent(input, false);
    data.lastTapTime = 0;
    return 1;
}

// --- Keyboard ---

int32_t ZWindowSystemBase::HandleKeyboard(ZControl* window, const ZNativeEvent& event) {
    if (!keyboardInput_) return 0;
    const char* where = event.code == EventKeyDown ? "Processing keyboard event KeyDown"
                        : event.code == EventKeyUp ? "Processing keyboard event KeyUp"
                                                   : "Processing keyboard event Char";
    int32_t answer = 0;
    CatchAll(where, [&] {
        ZInputEvent e;
        e.target = window;
        e.code = event.code;
        e.point = window->GetMousePositionInWindow();
        e.buttons = window->GetInputState();
        if (event.code == EventChar)
            e.character = event.character;
        else
            e.key = event.key;
        answer = window->DeliverEvent(e);
        // An unconsumed key keeps one meaning of the system: Alt+F4 asks to close.
        if (answer == 0 && event.code == EventKeyDown && event.key == kKeyF4 && (e.buttons & kModifierAlt)) {
            // Posted rather than carried out here, so the close runs as an item of its own after
            // this key event has returned.
            PostNativeEvent(ZNativeEvent{ZNativeEvent::kClose, window});
            answer = 1;
        }
    });
    return answer;
}
