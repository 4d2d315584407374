#pragma once
// Input as a user gives it to a window of the headless system: the cursor
// moves first, then the system's event goes to the window procedure. Now
// handles each event at once (as the loop would); Queued leaves it for the
// loop that runs (a modal loop's answerer uses that form). Points are in
// the window's client coordinates.

#include <cstdint>
#include <string>

#include "gui/tree/ZControl.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace testsupport {

// The first control named so in the subtree (depth first), or none.
inline ZControl* FindControl(ZControl* root, const ZString& name) {
    if (!root) return nullptr;
    for (ZControl* child : root->GetChildren()) {
        if (child->name.Equals(name)) return child;
        if (ZControl* found = FindControl(child, name)) return found;
    }
    return nullptr;
}
inline ZControl* FindControl(ZControl* root, const char* name) {
    return FindControl(root, ZString::FromNarrow(name));
}

// The middle of the control, in its window's coordinates.
inline ZPoint CentreOf(const ZControl* control) {
    const ZSize size = control->GetEffectiveSize();
    return ZPoint{control->Origin.x + size.width / 2, control->Origin.y + size.height / 2};
}

class TestInput {
public:
    enum Delivery { Now, Queued };

    TestInput(ZHeadlessWindowSystem& system, ZControl* window, Delivery delivery = Now)
        : system_(system), window_(window), delivery_(delivery) {}

    // The last answer of the window procedure (Now only).
    int32_t answer = 0;

    void MoveTo(ZPoint p, uint8_t buttons = 0) { Mouse(EventMouseMove, p, buttons); }
    void Press(ZPoint p, uint8_t modifiers = 0) {
        Mouse(EventLeftDown, p, (uint8_t)(kButtonLeft | modifiers));
    }
    void Release(ZPoint p, uint8_t modifiers = 0) { Mouse(EventLeftUp, p, modifiers); }
    void Click(ZPoint p, uint8_t modifiers = 0) {
        Press(p, modifiers);
        Release(p, modifiers);
    }
    void DoubleClick(ZPoint p, uint8_t modifiers = 0) {
        Click(p, modifiers);
        Mouse(EventLeftDoubleClick, p, (uint8_t)(kButtonLeft | modifiers));
        Release(p, modifiers);
    }
    void RightClick(ZPoint p, uint8_t modifiers = 0) {
        Mouse(EventRightDown, p, (uint8_t)(kButtonRight | modifiers));
        Mouse(EventRightUp, p, modifiers);
    }
    // Presses at one point, moves in even steps with the button held and
    // releases at the other.
    void Drag(ZPoint from, ZPoint to, int32_t steps = 4, uint8_t modifiers = 0) {
        Press(from, modifiers);
        for (int32_t i = 1; i <= steps; ++i)
            MoveTo(ZPoint{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps},
                   (uint8_t)(kButtonLeft | modifiers));
        Release(to, modifiers);
    }
    void ClickControl(const ZControl* control, uint8_t modifiers = 0) { Click(CentreOf(control), modifiers); }

    // The wheel with the modifiers the keyboard reports while it turns.
    void Wheel(ZPoint p, int32_t amount, uint8_t modifiers = 0) {
        const ZRect r = system_.GetWindowRect(window_);
        system_.MoveCursor(ZPoint{r.left + p.x, r.top + p.y});
        system_.inputState = modifiers;
        Send(ZNativeEvent{.kind = ZNativeEvent::kInput,
                          .window = window_,
                          .code = EventMouseWheel,
                          .point = p,
                          .wheel = amount});
        if (delivery_ == Now) system_.inputState = 0;
    }
    // Keys carry the modifiers the system reports while they are handled;
    // queued, the modifiers stay reported until the next key call.
    void KeyDown(int32_t key, uint8_t modifiers = 0) { Key(EventKeyDown, key, modifiers); }
    void KeyUp(int32_t key, uint8_t modifiers = 0) { Key(EventKeyUp, key, modifiers); }
    void PressKey(int32_t key, uint8_t modifiers = 0) {
        KeyDown(key, modifiers);
        KeyUp(key, modifiers);
    }
    // One character event per UTF-16 unit of the text.
    void Type(const ZString& text) {
        for (int32_t i = 0; i < text.Length(); ++i)
            Send(ZNativeEvent{.kind = ZNativeEvent::kInput,
                              .window = window_,
                              .code = EventChar,
                              .character = (uint16_t)text[i]});
    }
    void Type(const char* text) { Type(ZString::FromUTF8(std::string(text))); }

private:
    void Mouse(int32_t code, ZPoint p, uint8_t buttons) {
        const ZRect r = system_.GetWindowRect(window_);
        system_.MoveCursor(ZPoint{r.left + p.x, r.top + p.y});
        Send(ZNativeEvent{
            .kind = ZNativeEvent::kInput, .window = window_, .code = code, .point = p, .buttons = buttons});
    }
    void Key(int32_t code, int32_t key, uint8_t modifiers) {
        system_.inputState = modifiers;
        Send(ZNativeEvent{.kind = ZNativeEvent::kInput, .window = window_, .code = code, .key = key});
        if (delivery_ == Now) system_.inputState = 0;
    }
    void Send(const ZNativeEvent& event) {
        if (delivery_ == Queued)
            system_.Inject(event);
        else
            answer = system_.Dispatch(event);
    }

    ZHeadlessWindowSystem& system_;
    ZControl* window_;
    Delivery delivery_;
};

} // namespace testsupport
