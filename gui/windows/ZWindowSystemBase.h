#pragma once
// ZWindowSystemBase: the framework's side of every window system. It keeps
// the native records of the windows, their rectangles and states, paints
// them (through their OpenGL drawer, or in software into the backing
// bitmap that the system then shows), runs the message loops and the modal
// loops, and hands each native event to the window procedure. On its own
// it is the neutral system: windows without a screen. A system derives
// from it and does what needs the display: it makes native windows,
// translates their events into ZNativeEvent records, presents frames and
// waits for the next event; and it asks about a window only through the
// protected calls below, never the control itself.
//
// An item of work of a loop is the next native event, else the paint of a
// window with an invalid area, else one due timer tick, else one request
// for the GUI thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ZGeometry.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "gui/system/ZWindowSystem.h"

class ZDrawerOpenGL;

class ZWindowSystemBase : public ZWindowSystem {
public:
    ZWindowSystemBase();
    ~ZWindowSystemBase() override;

    ZWindowSystemDescription GetDescription() override;
    void Initialize(ZWindows* manager) override;
    ZRect GetWindowWorkArea(ZControl* window) override;
    void SetInputOptions(bool mouse, bool keyboard) override;
    void CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar, ZPoint position,
                            ZSize size, bool embedded) override;
    void DestroyNativeWindow(ZControl* window) override;
    double GetWindowScale(ZControl* window) override;
    bool IsWindowVisible(ZControl* window) override;
    void SetWindowPosition(ZControl* window, ZPoint point) override;
    void SetWindowRect(ZControl* window, const ZRect& rect) override;
    ZRect GetWindowRect(ZControl* window) override;
    void Maximize(ZControl* window) override;
    void Restore(ZControl* window) override;
    void Minimize(ZControl* window) override;
    bool IsMaximized(ZControl* window) override;
    bool IsMinimized(ZControl* window) override;
    void Show(ZControl* window) override;
    void Hide(ZControl* window) override;
    int32_t ProcessPendingMessages() override;
    void RunModalLoop(ZControl* window) override;
    void EndModalLoop(ZControl* window, int32_t code) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void InvalidateRect(ZControl* control, const ZRect& rect) override;
    void UpdateWindow(ZControl* control) override;
    ZDrawer* GetWindowDrawer(ZControl* window) override;
    bool GetScreenShot(ZControl* window, ZBitmap& out) override;
    void PostNativeEvent(const ZNativeEvent& event) override;
    void Wake() override;

    static ZNativeWindowData* GetData(const ZControl* window);
    // Paints the window's invalid rectangle: through its OpenGL drawer, or
    // through the software drawer into its backing bitmap (made anew, and
    // the whole window marked dirty, when the window's size changed).
    void PaintWindow(ZControl* window, ZRect rect);
    // Called on the GUI thread after each paint of a window has been
    // presented, for a look from outside at when frames reach the screen;
    // none by default.
    using PresentHook = void (*)(ZControl* window);
    static void SetPresentHook(PresentHook hook);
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
    // wraps the paint pass (PaintFrame) in one frame. The rectangle is the
    // window's invalid area, inclusive.
    virtual void PaintOpenGL(ZControl* window, ZNativeWindowData& data, const ZRect& rect);
    // Gives the backing bitmap the window's size before a software paint;
    // true when its pixels are new, and the whole window is painted then.
    virtual bool PrepareBacking(ZControl* window, ZNativeWindowData& data, ZSize size);
    // Shows what was painted into the backing bitmap (the system's screen copy).
    virtual void PresentSoftware(ZControl* window, const ZRect& rect) { (void)window, (void)rect; }
    // Nothing is left to do: wait for an event or the next tick. False ends
    // the waiting loop (a system that can never get one).
    virtual bool WaitForWork(ZControl* modalWindow);
    void ForgetWindow(ZControl* window) override;
    bool TakeNativeEvent(ZNativeEvent& event);
    void DispatchNativeEvent(ZNativeEvent& event);
    bool HasPosted();
    // The window of windows_ whose invalid area is to be painted next.
    ZControl* FindWindowToPaint();
    // Nonzero while a native event is handled on the GUI thread; the
    // number changes with every event and every other item the loop runs,
    // so that what a system learns of the display while one event is
    // handled is known to belong to that event alone.
    uint64_t GetEventScope() const { return dispatchDepth_ > 0 ? itemSerial_ : 0; }

    // --- What a system asks about a window ---

    ZString GetWindowTitle(ZControl* window) const;
    // The size the window paints at.
    ZSize GetPaintSize(ZControl* window) const;
    // The smallest and largest client size, in pixels of the window's
    // scale; kNoMaximum where the window sets no largest.
    struct SizeLimits {
        static constexpr int32_t kNoMaximum = INT32_MAX;
        ZSize minimum, maximum;
    };
    SizeLimits GetSizeLimits(ZControl* window) const;
    bool AcceptsDroppedFiles(ZControl* window) const;
    // The window's scale changed from old: it lays itself out again.
    void RescaleWindow(ZControl* window, double old, double now);
    // The window's paint pass, into whichever drawer is current.
    void PaintFrame(ZControl* window);
    // Puts the window in or out of whole-window repaint as its OpenGL
    // drawer's full-repaint flag says for this frame. Out of it again, the
    // window is marked dirty whole: in whole-window repaint nothing that
    // changed meanwhile was recorded.
    void FollowFullRepaint(ZControl* window, bool whole);
    // After a frame painted whole into a kept frame: the window records its
    // changes again, and is marked dirty whole when it was invalidated
    // while it painted.
    void EndFullRepaint(ZControl* window);
    // What the window's last paint pass outside whole-window repaint
    // painted, in the window's pixels (inclusive); empty for nothing. The
    // OpenGL paint context adds every control's dirty rectangle to its
    // window, so the window's own paint rectangle holds them all.
    ZRect GetPaintedArea(ZControl* window) const;
    // Marks the whole window for the next paint.
    void InvalidateWholeWindow(ZControl* window);
    // The window paints through the drawer from now on.
    void InstallOpenGLPaintContext(ZControl* window, ZDrawerOpenGL* drawer);

    ZWindows* manager_ = nullptr;
    double systemScale_ = 1.0;
    std::thread::id guiThread_;
    bool mouseInput_ = true, keyboardInput_ = true;
    std::vector<ZControl*> windows_; // every window with a record, in creation order

    std::mutex postedLock_; // guards posted_
    std::condition_variable postedSignal_;
    std::deque<ZNativeEvent> posted_;

private:
    friend class ZMessageLoopCounter;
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
    bool TakeEndRequest(ZControl* window);
    void TryOpenGL(ZControl* window, ZNativeWindowData& data);

    ZCriticalSection loopLock_; // guards loopCount_ and loopThread_
    int32_t loopCount_ = 0;
    std::thread::id loopThread_;
    int32_t modalDepth_ = 0;
    int64_t modalStart_ = 0;
    bool quit_ = false;
    int32_t lastAnswer_ = 0;
    int32_t dispatchDepth_ = 0;          // native events being handled, nested ones included
    uint64_t itemSerial_ = 1;            // counts the loop's items (see GetEventScope)
    std::vector<ZControl*> endRequests_; // windows whose modal loop is to end
};

// The loop-count guard: counting mode marks a window-system call in progress
// on this thread; checking mode refuses, with "MessageLoopCounter not
// available.", to handle a message while another thread is inside one.
class ZMessageLoopCounter {
public:
    ZMessageLoopCounter(ZWindowSystemBase& system, bool counting);
    ~ZMessageLoopCounter();
    ZMessageLoopCounter(const ZMessageLoopCounter&) = delete;
    ZMessageLoopCounter& operator=(const ZMessageLoopCounter&) = delete;

private:
    ZWindowSystemBase& system_;
    bool counting_;
};
