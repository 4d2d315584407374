#pragma once
// ZWindowSystem: the one object through which framework windows reach the
// system: native windows, monitors and scales, the message loops, cursors
// and capture. A window's native side is a ZNativeWindowData record in its
// attachment table under "W3WD"; a window without one has no native window
// and every operation on it answers neutrally (0, false, an empty
// rectangle). The base class is that neutral system and also holds the
// message-loop core that every implementation shares: an item of work is
// the next native event, else the paint of a window with an invalid area,
// else one due timer tick, else one request for the GUI thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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
// window procedure (ZWindowProc.cpp) turns them into calls on the window and
// into ZInputEvent records for its controls.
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

    // Touch contacts (ZWindowProc.cpp): pointer identifiers, -1 for a free
    // slot, and the control each contact went down on.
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
    ZWindowSystem();
    ZWindowSystem(const ZWindowSystem&) = delete;
    ZWindowSystem& operator=(const ZWindowSystem&) = delete;

    virtual ~ZWindowSystem();                               // 0
    virtual int32_t GetFeatures() { return 0; }             // 1
    virtual ZWindowSystemDescription GetDescription();      // 2
    virtual void Initialize(ZWindows* manager);             // 3
    virtual ZRect GetWindowWorkArea(ZControl* window);      // 4
    virtual ZRect GetMonitorWorkArea(const ZPoint* point) { // 5
        (void)point;
        return ZRect();
    }
    virtual void SetInputOptions(bool mouse, bool keyboard); // 6
    virtual void CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar, ZPoint position,
                                    ZSize size, bool embedded);                                  // 7
    virtual void DestroyNativeWindow(ZControl* window);                                          // 8
    virtual void RefreshScale(ZControl* window) { UpdateMonitorScale(window, false); }           // 9
    virtual double GetWindowScale(ZControl* window);                                             // 10
    virtual double GetDefaultScale() { return 1.0; }                                             // 11
    virtual void UpdateMonitorScale(ZControl* window, bool force) { (void)window, (void)force; } // 12
    virtual void ReleaseWindowCaches(ZControl* window) { (void)window; }                         // 13
    virtual void AttachToParent(ZControl* window, ZControl* parent, bool attach) {               // 14
        (void)window, (void)parent, (void)attach;
    }
    virtual void SetParentHandle(ZControl* window, void* handle) { (void)window, (void)handle; } // 15
    virtual void* GetNativeHandle(ZControl* window) {
        (void)window;
        return nullptr;
    } // 16
    virtual intptr_t GetReserved(ZControl* window) {
        (void)window;
        return 0;
    }                                                                // 17
    virtual bool IsWindowVisible(ZControl* window);                  // 18
    virtual void SetWindowTitle(ZControl* window) { (void)window; }  // 19
    virtual void SetWindowPosition(ZControl* window, ZPoint point);  // 20
    virtual void SetWindowRect(ZControl* window, const ZRect& rect); // 21
    virtual ZRect GetWindowRect(ZControl* window);                   // 22
    virtual bool BeginNativeMove(ZControl* window) {
        (void)window;
        return false;
    }                                                                                     // 23
    virtual void Maximize(ZControl* window);                                              // 24
    virtual void Restore(ZControl* window);                                               // 25
    virtual void Minimize(ZControl* window);                                              // 26
    virtual bool IsMaximized(ZControl* window);                                           // 27
    virtual bool IsMinimized(ZControl* window);                                           // 28
    virtual void Show(ZControl* window);                                                  // 29
    virtual void Hide(ZControl* window);                                                  // 30
    virtual void Activate(ZControl* window) { (void)window; }                             // 31
    virtual ZControl* GetForegroundWindow() { return nullptr; }                           // 32
    virtual int32_t ProcessPendingMessages();                                             // 33
    virtual void RunModalLoop(ZControl* window);                                          // 34
    virtual void EndModalLoop(ZControl* window, int32_t code);                            // 35
    virtual void RunMessageLoop();                                                        // 36
    virtual void QuitMessageLoop();                                                       // 37
    virtual void DrawFrameOnScreen(int32_t x, int32_t y, int32_t width, int32_t height) { // 38
        (void)x, (void)y, (void)width, (void)height;
    }
    virtual void InvalidateRect(ZControl* control, const ZRect& rect);                            // 39
    virtual void UpdateWindow(ZControl* control);                                                 // 40
    virtual ZDrawer* GetWindowDrawer(ZControl* window);                                           // 41
    virtual bool GetScreenShot(ZControl* window, ZBitmap& out);                                   // 42
    virtual void SetMouseCapture(ZControl* window, bool capture) { (void)window, (void)capture; } // 43
    virtual void SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) {         // 44
        (void)window, (void)cursor, (void)kind;
    }
    virtual void ResetCursor(ZControl* window) { (void)window; } // 45
    virtual ZPoint GetCursorPos() { return ZPoint(); }           // 46
    virtual ZPoint GetCursorPosInWindow(ZControl* window) {
        (void)window;
        return ZPoint();
    }                                                                   // 47
    virtual bool SetCursorPosInWindow(ZControl* window, ZPoint point) { // 48
        (void)window, (void)point;
        return false;
    }
    virtual void TrackMouseLeave(ZControl* window, bool track) { (void)window, (void)track; } // 49
    virtual uint8_t GetInputState() { return 0; }                                             // 50

    // --- Shared by every system ---

    static ZNativeWindowData* GetData(const ZControl* window);
    // Paints the window's invalid rectangle: through its OpenGL drawer, or
    // through the software drawer into its backing bitmap (made anew, and
    // the whole window marked dirty, when the window's size changed).
    void PaintWindow(ZControl* window, ZRect rect);
    // Queues an event for the GUI thread's loop; any thread. Wakes the loop.
    virtual void PostNativeEvent(const ZNativeEvent& event);
    // Wakes a waiting loop (a request for the GUI thread was queued).
    virtual void Wake();
    // Handles events of kind kUser (the window procedure handles the rest).
    using WindowProcedure = bool (*)(ZWindowSystem& system, ZNativeEvent& event);
    static void SetWindowProcedure(WindowProcedure procedure);
    static WindowProcedure GetWindowProcedureHook();
    // Handles the event at once as the loop would (under the GUI lock, with
    // the checking loop counter) and returns the window procedure's answer:
    // nonzero when the window took it.
    int32_t Dispatch(ZNativeEvent event);
    // The answer to the last event the loop handled.
    int32_t GetLastAnswer() const { return lastAnswer_; }
    // Cleared while the touch handler runs: nothing moves the cursor then.
    bool cursorMovingAllowed = true;
    // Runs one item of work; false when there was none.
    bool ProcessOneItem(bool* paintOrTimer = nullptr);
    int32_t GetModalDepth() const { return modalDepth_; }
    int64_t GetModalStartTime() const { return modalStart_; }
    ZWindows* GetManager() const { return manager_; }
    bool IsQuitting() const { return quit_; }

protected:
    // Attaches a new record to the window (replacing one it had).
    void AttachData(ZControl* window, std::unique_ptr<ZNativeWindowData> data);
    virtual std::unique_ptr<ZNativeWindowData> MakeData() { return std::make_unique<ZNativeWindowData>(); }
    // Gives the window its OpenGL drawer and paint context; false when the
    // system has no OpenGL (the window paints in software). A ZException is
    // a failure of the graphics driver.
    virtual bool AttachOpenGL(ZControl* window, ZNativeWindowData& data) {
        (void)window, (void)data;
        return false;
    }
    // Paints a window that has an OpenGL drawer; a system with contexts
    // wraps the paint pass in one frame.
    virtual void PaintOpenGL(ZControl* window, ZNativeWindowData& data);
    // Shows what was painted into the backing bitmap (the system's screen copy).
    virtual void PresentSoftware(ZControl* window, const ZRect& rect) { (void)window, (void)rect; }
    // Nothing is left to do: wait for an event or the next tick. False ends
    // the waiting loop (a system that can never get one).
    virtual bool WaitForWork(ZControl* modalWindow);
    bool TakeNativeEvent(ZNativeEvent& event);
    void DispatchNativeEvent(ZNativeEvent& event);
    // The window procedure (ZWindowProc.cpp): one native event of a window.
    int32_t RunWindowProcedure(ZNativeEvent& event);
    int32_t HandleMouse(ZControl* window, int32_t code, ZPoint point, uint8_t buttons, int32_t wheel,
                        bool useCurrentState, bool activating);
    int32_t HandleMouseEvent(ZControl* window, const ZNativeEvent& event);
    int32_t HandleTouch(ZControl* window, const ZNativeEvent& event);
    int32_t HandleTouchDown(ZControl* window, ZNativeWindowData& data, int32_t slot, ZInputEvent& input,
                            int32_t pressCode);
    int32_t HandleKeyboard(ZControl* window, const ZNativeEvent& event);
    void HandleSize(ZControl* window, const ZNativeEvent& event);
    void HandleDropFiles(ZControl* window, const ZNativeEvent& event);
    bool HasPosted();
    // The window of windows_ whose invalid area is to be painted next.
    ZControl* FindWindowToPaint();

    ZWindows* manager_ = nullptr;
    double systemScale_ = 1.0;
    std::thread::id guiThread_;
    bool mouseInput_ = true, keyboardInput_ = true;
    std::vector<ZControl*> windows_; // every window with a record, in creation order

    std::mutex postedLock_; // guards posted_
    std::condition_variable postedSignal_;
    std::deque<ZNativeEvent> posted_;

private:
    friend class ZNativeWindowData;
    friend class ZMessageLoopCounter;
    bool TakeEndRequest(ZControl* window);
    void RemoveWindow(ZControl* window);
    void TryOpenGL(ZControl* window, ZNativeWindowData& data);

    ZCriticalSection loopLock_; // guards loopCount_ and loopThread_
    int32_t loopCount_ = 0;
    std::thread::id loopThread_;
    int32_t modalDepth_ = 0;
    int64_t modalStart_ = 0;
    bool quit_ = false;
    int32_t lastAnswer_ = 0;
    std::vector<ZControl*> endRequests_; // windows whose modal loop is to end
};

// The loop-count guard: counting mode marks a window-system call in progress
// on this thread; checking mode refuses, with "MessageLoopCounter not
// available.", to handle a message while another thread is inside one.
class ZMessageLoopCounter {
public:
    ZMessageLoopCounter(ZWindowSystem& system, bool counting);
    ~ZMessageLoopCounter();
    ZMessageLoopCounter(const ZMessageLoopCounter&) = delete;
    ZMessageLoopCounter& operator=(const ZMessageLoopCounter&) = delete;

private:
    ZWindowSystem& system_;
    bool counting_;
};
