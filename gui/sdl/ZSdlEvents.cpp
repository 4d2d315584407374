// The translation of SDL events into our native events: a window event
// keeps the record current and queues what the window procedure handles,
// input becomes one kInput event per mouse, key, character or finger event,
// and a drop collects its names until it completes. Nothing here decides
// what an event does to a control: that is the window procedure's.

#include <SDL2/SDL.h>

#include <algorithm>

#include "gui/sdl/ZSdlWindowSystem.h"

namespace {
// More dropped names than this in one drop are left out.
constexpr int32_t kMaxDroppedNames = 4096;

// Windows-style virtual-key codes of keys that are neither letters, digits
// nor function keys.
struct KeyEntry {
    int32_t keycode;
    int32_t virtualKey;
};
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, 0x08},  {SDLK_TAB, 0x09},         {SDLK_RETURN, 0x0D},      {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10},     {SDLK_RSHIFT, 0x10},      {SDLK_LCTRL, 0x11},       {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},       {SDLK_RALT, 0x12},        {SDLK_PAUSE, 0x13},       {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},     {SDLK_SPACE, 0x20},       {SDLK_PAGEUP, 0x21},      {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},        {SDLK_HOME, 0x24},        {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},      {SDLK_DOWN, 0x28},        {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},     {SDLK_LGUI, 0x5B},        {SDLK_RGUI, 0x5C},        {SDLK_APPLICATION, 0x5D},
    {SDLK_KP_0, 0x60},       {SDLK_KP_1, 0x61},        {SDLK_KP_2, 0x62},        {SDLK_KP_3, 0x63},
    {SDLK_KP_4, 0x64},       {SDLK_KP_5, 0x65},        {SDLK_KP_6, 0x66},        {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},       {SDLK_KP_9, 0x69},        {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},   {SDLK_KP_PERIOD, 0x6E},   {SDLK_KP_DIVIDE, 0x6F},   {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91}, {SDLK_SEMICOLON, 0xBA},   {SDLK_EQUALS, 0xBB},      {SDLK_PLUS, 0xBB},
    {SDLK_COMMA, 0xBC},      {SDLK_MINUS, 0xBD},       {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},  {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC},   {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

uint8_t ModifierBits(uint16_t mods) {
    uint8_t bits = 0;
    if (mods & KMOD_CTRL) bits |= kModifierCtrl;
    if (mods & KMOD_ALT) bits |= kModifierAlt;
    if (mods & KMOD_SHIFT) bits |= kModifierShift;
    return bits;
}

uint8_t ButtonBits(uint32_t state) {
    uint8_t bits = 0;
    if (state & SDL_BUTTON_LMASK) bits |= kButtonLeft;
    if (state & SDL_BUTTON_MMASK) bits |= kButtonMiddle;
    if (state & SDL_BUTTON_RMASK) bits |= kButtonRight;
    return bits;
}

constexpr uint8_t kButtonOfIndex[3] = {kButtonLeft, kButtonRight, kButtonMiddle};

// Index 0 left, 1 right, 2 middle (the order of the event codes); -1 for
// other buttons.
int32_t ButtonIndex(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}
} // namespace

int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode) {
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return 0x70 + (keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return 0x7C + (keycode - SDLK_F13);
    if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9') return keycode;
    for (const KeyEntry& k : kKeys)
        if (k.keycode == keycode) return k.virtualKey;
    // A layout without Latin letters: the key's place names it.
    if (!(keycode & SDLK_SCANCODE_MASK) && keycode > 0x7F) {
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
            return 'A' + (scancode - SDL_SCANCODE_A);
        if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
            return '1' + (scancode - SDL_SCANCODE_1);
        if (scancode == SDL_SCANCODE_0) return '0';
    }
    return 0;
}

bool ZSdlWindowSystem::TranslateEvent(const SDL_Event& event) {
    // Whatever the display says now may have moved the pointer or a window.
    ForgetPointer();
    if (userEvents_ && event.type >= userEvents_ && event.type < userEvents_ + 4) {
        // Our posted events wait in our own queue; this one only woke the loop.
        wakePending_ = false;
        return false;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        HandleDropEvent(event);
        break;
    default:
        return HandleInputEvent(event);
    }
    return false;
}

void ZSdlWindowSystem::Queue(ZNativeEvent event) {
    ZWindowSystemBase::PostNativeEvent(event);
}

void ZSdlWindowSystem::HandleWindowEvent(const SDL_Event& event) {
    const SDL_WindowEvent& w = event.window;
    ZControl* window = FindWindow(w.windowID);
    Data* data = SdlData(window);
    if (!data) return;
    ZNativeEvent e{ZNativeEvent::kUser, window};
    switch (w.event) {
    case SDL_WINDOWEVENT_MOVED:
        // Our own moves come back as events: only another's move is news.
        if (data->embedded || (w.data1 == data->rect.left && w.data2 == data->rect.top)) return;
        e.kind = ZNativeEvent::kMove;
        e.point = ZPoint{w.data1, w.data2};
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Our own size coming back once the window is mapped, after its
        // first OpenGL frame showed the window whole at that size, asks for
        // nothing (with llvmpipe a repaint is a whole frame again); any
        // other size is news from then on.
        if (data->firstFrameSize != ZSize{w.data1, w.data2}) {
            data->firstFrameSize = ZSize();
            InvalidateRect(window, ZRect{0, 0, w.data1, w.data2});
        }
        if (w.data1 == data->rect.Width() && w.data2 == data->rect.Height()) return;
        e.kind = ZNativeEvent::kSize;
        e.code = ZNativeEvent::kSizeRestored;
        e.point = ZPoint{w.data1, w.data2};
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(window, ZRect{0, 0, data->rect.Width(), data->rect.Height()});
        return;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Maximizing stays ours: the window manager's state is undone and
        // the window procedure fills the work area.
        SDL_RestoreWindow(data->sdl);
        e.kind = ZNativeEvent::kSize;
        e.code = ZNativeEvent::kSizeMaximized;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        data->minimized = true;
        return;
    case SDL_WINDOWEVENT_RESTORED:
        data->minimized = false;
        return;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        e.kind = ZNativeEvent::kScaleChanged;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        e.kind = ZNativeEvent::kFocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // The window that takes the focus: a queued focus gain names it,
        // else the keyboard focus.
        SDL_Event queued[16];
        const int n = SDL_PeepEvents(queued, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n && !e.other; ++i)
            if (queued[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                e.other = FindWindow(queued[i].window.windowID);
        if (!e.other)
            if (SDL_Window* focus = SDL_GetKeyboardFocus()) e.other = FindWindow(SDL_GetWindowID(focus));
        if (e.other == window) e.other = nullptr;
        if (captured_ == window) {
            // Without the focus SDL gives up the capture.
            captured_ = nullptr;
            Queue(ZNativeEvent{ZNativeEvent::kCaptureLost, window});
        }
        e.kind = ZNativeEvent::kFocusLost;
        break;
    }
    case SDL_WINDOWEVENT_LEAVE:
        e.kind = ZNativeEvent::kMouseLeave;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        e.kind = ZNativeEvent::kClose;
        break;
    default:
        return;
    }
    Queue(std::move(e));
}

bool ZSdlWindowSystem::HandleInputEvent(const SDL_Event& event) {
    ZNativeEvent e{ZNativeEvent::kInput};
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& m = event.motion;
        if (m.which == SDL_TOUCH_MOUSEID) return false;
        e.window = FindWindow(m.windowID);
        e.code = EventMouseMove;
        e.point = ZPoint{m.x, m.y};
        e.buttons = ButtonBits(m.state) | ModifierBits(modifiers_);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& m = event.button;
        const int32_t index = ButtonIndex(m.button);
        if (m.which == SDL_TOUCH_MOUSEID || index < 0) return false;
        e.window = FindWindow(m.windowID);
        // The buttons held as of this event, not as of the last one pumped.
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // An even click count is a double click.
            e.code =
                m.clicks >= 2 && m.clicks % 2 == 0 ? EventLeftDoubleClick + index : EventLeftDown + index;
            buttons_ |= kButtonOfIndex[index];
        } else {
            e.code = EventLeftUp + index;
            buttons_ &= (uint8_t)~kButtonOfIndex[index];
        }
        e.point = ZPoint{m.x, m.y};
        e.buttons = buttons_ | ModifierBits(modifiers_);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& m = event.wheel;
        if (m.which == SDL_TOUCH_MOUSEID || m.y == 0) return false;
        e.window = FindWindow(m.windowID);
        e.code = EventMouseWheel;
        e.point = ZPoint{m.mouseX, m.mouseY};
        e.buttons = buttons_ | ModifierBits(modifiers_);
        e.wheel = (m.direction == SDL_MOUSEWHEEL_FLIPPED ? -m.y : m.y) * 120;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_KeyboardEvent& k = event.key;
        modifiers_ = k.keysym.mod;
        e.window = FindWindow(k.windowID);
        e.code = event.type == SDL_KEYDOWN ? EventKeyDown : EventKeyUp;
        e.key = VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode);
        break;
    }
    case SDL_TEXTINPUT: {
        ZControl* window = FindWindow(event.text.windowID);
        if (!window) return false;
        // One character event per UTF-16 unit, as the system's own would come.
        const ZString text = ZString::FromUTF8(event.text.text);
        for (int32_t i = 0; i < text.Length(); ++i) {
            ZNativeEvent c{ZNativeEvent::kInput, window, EventChar};
            c.character = text.CharAt(i);
            Queue(std::move(c));
        }
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return QueueTouch(event);
    default:
        return false;
    }
    if (!e.window) return false;
    Queue(std::move(e));
    return true;
}

bool ZSdlWindowSystem::QueueTouch(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    ZControl* window = FindWindow(f.windowID);
    Data* data = SdlData(window);
    if (!data) return false;
    ZNativeEvent e{ZNativeEvent::kTouch, window};
    e.code = event.type == SDL_FINGERDOWN ? ZNativeEvent::kTouchDown
             : event.type == SDL_FINGERUP ? ZNativeEvent::kTouchUp
                                          : ZNativeEvent::kTouchUpdate;
    e.pointerId = (int64_t)f.fingerId;
    // A finger is a first button in contact until it lifts.
    e.pointerFlags = ZNativeEvent::kPointerFirstButton;
    if (e.code != ZNativeEvent::kTouchUp) e.pointerFlags |= ZNativeEvent::kPointerInContact;
    // SDL gives the place within the window; the window procedure takes it on the screen.
    e.point = ZPoint{data->rect.left + (int32_t)(f.x * data->rect.Width()),
                     data->rect.top + (int32_t)(f.y * data->rect.Height())};
    Queue(std::move(e));
    return true;
}

void ZSdlWindowSystem::HandleDropEvent(const SDL_Event& event) {
    const SDL_DropEvent& d = event.drop;
    switch (event.type) {
    case SDL_DROPBEGIN:
        dropTarget_ = FindWindow(d.windowID);
        dropping_.clear();
        break;
    case SDL_DROPFILE:
        if (!dropTarget_) dropTarget_ = FindWindow(d.windowID);
        // A name is only ever text for the window: nothing here runs or opens it.
        if (d.file && (int32_t)dropping_.size() < kMaxDroppedNames)
            dropping_.push_back(ZString::FromUTF8(d.file));
        break;
    case SDL_DROPCOMPLETE: {
        ZControl* window = dropTarget_ ? dropTarget_ : FindWindow(d.windowID);
        // A window that takes no files refuses the drop.
        if (GetData(window) && AcceptsDroppedFiles(window) && !dropping_.empty()) {
            ZNativeEvent e{ZNativeEvent::kDropFiles, window};
            e.files = std::move(dropping_);
            Queue(std::move(e));
        }
        dropTarget_ = nullptr;
        dropping_.clear();
        break;
    }
    default:
        break;
    }
    if (d.file) SDL_free(d.file);
}
