#pragma once
// An input event as the window system hands it to the control tree.

#include <cstdint>

#include "base/ZEvent.h"
#include "base/ZGeometry.h"

class ZControl;

// Button and modifier bits of ZInputEvent::buttons.
enum ZInputButtons : uint8_t {
    kButtonLeft = 0x01,
    kButtonMiddle = 0x02,
    kButtonRight = 0x04,
    kModifierCtrl = 0x10,
    kModifierAlt = 0x20,
    kModifierShift = 0x40,
};

// Event codes: 0 to 12 the mouse family, 13 to 15 the keys, the rest
// focus, hiding and popup results. No code of the framework makes 20.
enum ZInputEventCode : int32_t {
    EventLeftDown = 0,
    EventRightDown = 1,
    EventMiddleDown = 2,
    EventLeftUp = 3,
    EventRightUp = 4,
    EventMiddleUp = 5,
    EventLeftDoubleClick = 6,
    EventRightDoubleClick = 7,
    EventMiddleDoubleClick = 8,
    EventMouseMove = 9,
    EventMouseWheel = 10, // point: the live mouse position in the window
    EventMouseEnter = 11,
    EventMouseLeave = 12,
    EventKeyDown = 13,
    EventKeyUp = 14,
    EventChar = 15,
    EventFocusGained = 16,
    EventFocusLost = 17,
    EventWindowFocus = 18, // word1: 1 gained, 0 lost; word2 on loss: the window taking the focus
    EventHidden = 19,
    EventPopupResult = 21, // word1: the sending control; word2: the result
};

inline bool IsMouseEventCode(int32_t code) {
    return code >= EventLeftDown && code <= EventMouseLeave;
}
inline bool IsKeyEventCode(int32_t code) {
    return code >= EventKeyDown && code <= EventChar;
}

// The virtual-key codes the framework itself reacts to (the codes of the
// Windows keyboard, which every window system translates its keys into).
enum ZVirtualKey : int32_t {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyMenu = 0x12, // Alt
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPrior = 0x21,
    kKeyNext = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKeyF1 = 0x70,
    kKeyF4 = 0x73,
    kKeyF10 = 0x79,
};

struct ZInputEvent {
    ZControl* target = nullptr;
    int32_t code = 0; // 0 to 21; a handler that consumes its copy sets -1
    ZPoint point;     // window client coordinates
    uint8_t buttons = 0;
    int32_t key = 0; // virtual-key code
    uint16_t character = 0;
    int32_t wheel = 0;   // 120 per notch
    int32_t contact = 0; // touch contact 1 to 15; 0 for the mouse and the keyboard
    intptr_t word1 = 0;
    intptr_t word2 = 0;
};

// The record OnInput handlers receive: a copy of the event they may consume.
struct ZInputEventArgs : ZEventArgs {
    ZInputEvent event;
};
