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
struct ZNativeEvent {
    enum Kind : int32_t {
        kEndModal = 1, // ends the window's modal loop (posted by EndModalLoop and by closing a dialog)
        kShow,         // shows the window (Show from another thread)
        kClose,        // the user closes the window
        kQuit,         // ends the application loop
        kInput,        // mouse, touch and key input for the window procedure
        kUser,         // anything else for the window procedure
    };
    Kind kind = kUser;
    ZControl* window = nullptr;
    int32_t code = 0;
    intptr_t a = 0, b = 0;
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
    // Handles one event as the window procedure does; Windows IV hands the
    // input events to the controls through this hook.
    using WindowProcedure = bool (*)(ZWindowSystem& system, ZNativeEvent& event);
    static void SetWindowProcedure(WindowProcedure procedure);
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
