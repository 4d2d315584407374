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

struct ZInputEvent {
    ZControl* target = nullptr;
    int32_t code = 0; // 0 to 21; a handler that consumes its copy sets -1
    ZPoint point;     // window client coordinates
    uint8_t buttons = 0;
    int32_t key = 0; // virtual-key code
    uint16_t character = 0;
    int32_t wheel = 0;
    int32_t contact = 0;
    intptr_t word1 = 0;
    intptr_t word2 = 0;
};

// The record OnInput handlers receive: a copy of the event they may consume.
struct ZInputEventArgs : ZEventArgs {
    ZInputEvent event;
};
