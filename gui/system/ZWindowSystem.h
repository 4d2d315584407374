#pragma once
// ZWindowSystem: what a window system must do for the framework: native
// windows, monitors and scales, the screen copy of what was painted,
// cursors and capture, and the queue of native events with the wait for
// the next one. The framework's side of every system (the native records,
// the message loops, the modal loops and the window procedure) is
// ZWindowSystemBase in gui/windows, which every system derives from; the
// controls see only this interface.
//
// A window's native side is a ZNativeWindowData record in its attachment
// table under "W3WD"; a window without one has no native window and every
// operation on it answers neutrally (0, false, an empty rectangle).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZAttachmentTable.h"
#include "base/ZGeometry.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawerWindow.h"
#include "gui/system/ZInputEvent.h"

class ZControl;
class ZDrawer;
class ZDrawerToZBitmap;
class ZWindows;
class ZWindowSystem;
struct ZCursorBitmap;

struct ZWindowSystemDescription {
    int32_t kind = 0;
    ZString name;
};

// A message for a window, queued by the system or posted by any thread.
// A system translates what its display reports into these records; the
// window procedure turns them into calls on the window and into ZInputEvent
// records for its controls.
struct ZNativeEvent {
    enum Kind : int32_t {
        kEndModal = 1, // ends the window's modal loop (posted by EndModalLoop)
        kShow,         // shows the window (Show from another thread)
        kClose,        // the user closes the window
        kQuit,         // ends the application loop
        kInput,        // mouse and key input: code is the ZInputEvent code it becomes (below)
        kUser,         // anything else for the window procedure
        kMove,         // the system moved the window: point is its new screen position
        kSize,         // the system sized the window: code a SizeCode, point the new client width and height
        kFocusGained,  // the window got the keyboard focus
        kFocusLost,    // it lost it; other is the framework window that takes it, or none
        kCaptureLost,  // the mouse capture was taken from the window
        kMouseLeave,   // the mouse left the window
        kDropFiles,    // files were dropped on the window: files, as the system named them
        kTouch,        // a touch contact: code a TouchCode, pointerId, pointerFlags, point on the screen
        kScaleChanged, // the window's monitor or its scale changed
    };
    // Codes of kInput: EventLeftDown to EventMouseWheel with point (client
    // coordinates) and buttons (ZInputButtons: the buttons and modifiers
    // held); EventMouseWheel with wheel (120 per notch; the point is taken
    // live); EventKeyDown and EventKeyUp with key (a Windows virtual-key
    // code); EventChar with character (a UTF-16 unit).
    enum SizeCode : int32_t { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
    enum TouchCode : int32_t { kTouchDown = 0, kTouchUpdate = 1, kTouchUp = 2 };
    enum PointerFlags : uint32_t {
        kPointerInContact = 0x0004,
        kPointerFirstButton = 0x0010,
        kPointerSecondButton = 0x0020,
        kPointerThirdButton = 0x0040,
    };

    Kind kind = kUser;
    ZControl* window = nullptr;
    int32_t code = 0;
    intptr_t a = 0, b = 0;
    ZPoint point{};
    uint8_t buttons = 0;
    int32_t key = 0;
    uint16_t character = 0;
    int32_t wheel = 0;
    int64_t pointerId = 0;
    uint32_t pointerFlags = 0;
    ZControl* other = nullptr;
    std::vector<ZString> files{};
};

// The native record of one window; a system derives its own.
class ZNativeWindowData : public ZDrawerWindow {
public:
    ZNativeWindowData();
    ~ZNativeWindowData() override;

    static constexpr int32_t kTag = ZAttachmentTable<16>::Tag("W3WD");

    // The system that keeps the window on its lists; it forgets the window
    // when the record goes with it.
    ZWindowSystem* system = nullptr;
    ZControl* window = nullptr;

    std::unique_ptr<ZDrawerToZBitmap> windowDrawer; // paints into the backing bitmap
    ZDrawer* openGLDrawer = nullptr;                // the window's OpenGL drawer when it has a context
    ZBitmap backing;                                // the software image of the client area
    ZRect rect;                                     // on the screen
    ZRect remembered;                               // before Maximize; empty when none
    ZRect invalid;                                  // what the system still has to paint
    double scale = 1.0;
    bool visible = false, maximized = false, minimized = false, embedded = false;

    // Touch contacts (the window procedure's): pointer identifiers, -1 for a
    // free place, and the control each contact went down on.
    static constexpr int32_t kContacts = 15;
    int64_t touchContacts[kContacts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ZControl* touchTargets[kContacts] = {};
    ZPoint lastTapPoint;
    int64_t lastTapTime = 0;
    int64_t lastTapContact = -1;
    bool rightClickEmulated = false;
};

// Serialises the handling of every message and tick.
ZCriticalSection& ZGuiLock();
// While 0, ProcessPendingMessages processes nothing (a restyle of every window runs).
extern std::atomic<int32_t> ZPendingMessageSwitch;
// The exclusive window: while set, only its messages are handled.
extern ZControl* ZExclusiveWindow;

class ZWindowSystem {
public:
    ZWindowSystem() = default;
    ZWindowSystem(const ZWindowSystem&) = delete;
    ZWindowSystem& operator=(const ZWindowSystem&) = delete;

    virtual ~ZWindowSystem();
    virtual int32_t GetFeatures() { return 0; }
    virtual ZWindowSystemDescription GetDescription() = 0;
    virtual void Initialize(ZWindows* manager) = 0;
    virtual ZRect GetWindowWorkArea(ZControl* window) = 0;
    virtual ZRect GetMonitorWorkArea(const ZPoint* point) {
        (void)point;
        return ZRect();
    }
    virtual void SetInputOptions(bool mouse, bool keyboard) = 0;
    virtual void CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar, ZPoint position,
                                    ZSize size, bool embedded) = 0;
    virtual void DestroyNativeWindow(ZControl* window) = 0;
    virtual void RefreshScale(ZControl* window) { UpdateMonitorScale(window, false); }
    virtual double GetWindowScale(ZControl* window) = 0;
    virtual double GetDefaultScale() { return 1.0; }
    virtual void UpdateMonitorScale(ZControl* window, bool force) { (void)window, (void)force; }
    virtual void ReleaseWindowCaches(ZControl* window) { (void)window; }
    virtual void AttachToParent(ZControl* window, ZControl* parent, bool attach) {
        (void)window, (void)parent, (void)attach;
    }
    virtual void SetParentHandle(ZControl* window, void* handle) { (void)window, (void)handle; }
    virtual void* GetNativeHandle(ZControl* window) {
        (void)window;
        return nullptr;
    }
    virtual intptr_t GetReserved(ZControl* window) {
        (void)window;
        return 0;
    }
    virtual bool IsWindowVisible(ZControl* window) = 0;
    virtual void SetWindowTitle(ZControl* window) { (void)window; }
    virtual void SetWindowPosition(ZControl* window, ZPoint point) = 0;
    virtual void SetWindowRect(ZControl* window, const ZRect& rect) = 0;
    virtual ZRect GetWindowRect(ZControl* window) = 0;
    virtual bool BeginNativeMove(ZControl* window) {
        (void)window;
        return false;
    }
    virtual void Maximize(ZControl* window) = 0;
    virtual void Restore(ZControl* window) = 0;
    virtual void Minimize(ZControl* window) = 0;
    virtual bool IsMaximized(ZControl* window) = 0;
    virtual bool IsMinimized(ZControl* window) = 0;
    virtual void Show(ZControl* window) = 0;
    virtual void Hide(ZControl* window) = 0;
    virtual void Activate(ZControl* window) { (void)window; }
    virtual ZControl* GetForegroundWindow() { return nullptr; }
    virtual int32_t ProcessPendingMessages() = 0;
    virtual void RunModalLoop(ZControl* window) = 0;
    // Any thread; the first code given ends the loop.
    virtual void EndModalLoop(ZControl* window, int32_t code) = 0;
    virtual void RunMessageLoop() = 0;
    virtual void QuitMessageLoop() = 0;
    virtual void DrawFrameOnScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x, (void)y, (void)width, (void)height;
    }
    virtual void InvalidateRect(ZControl* control, const ZRect& rect) = 0;
    virtual void UpdateWindow(ZControl* control) = 0;
    virtual ZDrawer* GetWindowDrawer(ZControl* window) = 0;
    virtual bool GetScreenShot(ZControl* window, ZBitmap& out) = 0;
    virtual void SetMouseCapture(ZControl* window, bool capture) { (void)window, (void)capture; }
    virtual void SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) {
        (void)window, (void)cursor, (void)kind;
    }
    virtual void ResetCursor(ZControl* window) { (void)window; }
    virtual ZPoint GetCursorPos() { return ZPoint(); }
    virtual ZPoint GetCursorPosInWindow(ZControl* window) {
        (void)window;
        return ZPoint();
    }
    virtual bool SetCursorPosInWindow(ZControl* window, ZPoint point) {
        (void)window, (void)point;
        return false;
    }
    virtual void TrackMouseLeave(ZControl* window, bool track) { (void)window, (void)track; }
    virtual uint8_t GetInputState() { return 0; }

    // Queues an event for the GUI thread's loop; any thread. Wakes the loop.
    virtual void PostNativeEvent(const ZNativeEvent& event) = 0;
    // Wakes a waiting loop (a request for the GUI thread was queued).
    virtual void Wake() = 0;

protected:
    friend class ZNativeWindowData;
    // The window's record goes with it: the system forgets the window.
    virtual void ForgetWindow(ZControl* window) = 0;
};
