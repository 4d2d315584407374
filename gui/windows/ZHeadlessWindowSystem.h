#pragma once
// ZHeadlessWindowSystem: windows without a display. Each window is its
// backing bitmap; one 1920 x 1080 monitor; visibility, rectangles,
// maximizing, the cursor, the capture and cursor moves are recorded; input
// is injected by calls and queued for the window procedure like the
// system's own events; time is a clock the test sets. Tests use it, and it
// stands in when no display can be opened, so that silent runs and
// windowless paths need none.

#include <functional>
#include <vector>

#include "gui/windows/ZWindowSystemBase.h"

class ZHeadlessWindowSystem : public ZWindowSystemBase {
public:
    ZHeadlessWindowSystem();
    ~ZHeadlessWindowSystem() override;

    int32_t GetFeatures() override { return features; }
    ZWindowSystemDescription GetDescription() override;
    void Initialize(ZWindows* manager) override;
    ZRect GetMonitorWorkArea(const ZPoint* point) override;
    void UpdateMonitorScale(ZControl* window, bool force) override;
    void* GetNativeHandle(ZControl* window) override;
    void SetWindowTitle(ZControl* window) override;
    void Activate(ZControl* window) override;
    ZControl* GetForegroundWindow() override { return foreground_; }
    void SetMouseCapture(ZControl* window, bool capture) override;
    void SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) override;
    ZPoint GetCursorPos() override { return cursor_; }
    ZPoint GetCursorPosInWindow(ZControl* window) override;
    bool SetCursorPosInWindow(ZControl* window, ZPoint point) override;
    void TrackMouseLeave(ZControl* window, bool track) override;
    void DrawFrameOnScreen(int32_t x, int32_t y, int32_t width, int32_t height) override;
    uint8_t GetInputState() override { return inputState; }

    // Set where the system stands in for a display that could not be
    // opened: nobody sees its windows, so nothing waits for an answer there.
    bool standsInForDisplay = false;

    // --- What tests set and read ---

    // Bit 0: the system reports the mouse leaving; bit 1: windows resize live.
    int32_t features = 3;
    ZRect monitor{0, 0, 1919, 1079};
    ZRect workArea{0, 0, 1919, 1079};
    uint8_t inputState = 0;
    int32_t cursorKind = 0;
    // Kinds 0 to 15 are system cursors while this is set; other kinds, and
    // every kind while it is clear, show the cursor's bitmap.
    bool systemCursors = true;
    const ZCursorBitmap* cursorBitmap = nullptr; // the bitmap cursor shown; none for a system cursor
    int32_t bitmapCursorsMade = 0;               // native cursors made from bitmaps (each once)
    // The outlines on the screen (drawing one again removes it), and every draw.
    std::vector<ZRect> frames;
    int32_t frameDraws = 0;
    ZControl* captured = nullptr;
    std::vector<ZPoint> warps; // every cursor move the program made, in screen points
    // Refuses every cursor move, as a system does that lets no program move
    // the pointer (touch input, a window the system does not show, a
    // compositor that forbids it); the refusals are counted.
    bool refuseWarps = false;
    int32_t refusedWarps = 0;
    ZString GetTitle(ZControl* window) const;

    void SetSystemScale(double scale);
    // The clock the timers and loops of the process run on while this system lives.
    void SetTime(int64_t ms) { now_ = ms; }
    void AdvanceTime(int64_t ms) { now_ += ms; }
    int64_t GetTime() const { return now_; }
    // Moves the cursor as the user would (no warp is recorded).
    void MoveCursor(ZPoint screenPoint) { cursor_ = screenPoint; }
    // Queues an event as the system would.
    void Inject(const ZNativeEvent& event) { PostNativeEvent(event); }
    // Asked when a loop runs out of work; true lets the loop go on (the hook
    // queued an event, advanced the clock or waited for another thread).
    // Without a hook, or when it answers false, the loop ends: a modal loop
    // with the result 2.
    std::function<bool(ZHeadlessWindowSystem& system, ZControl* modalWindow)> onIdle;
    // Waits up to the time for an event or a request from another thread;
    // true when one is queued.
    bool WaitForPosted(int32_t timeoutMs);

protected:
    std::unique_ptr<ZNativeWindowData> MakeData() override;
    // A window that goes is neither in front nor capturing any more.
    void ForgetWindow(ZControl* window) override;
    bool WaitForWork(ZControl* modalWindow) override;

private:
    int64_t now_ = 0;
    ZPoint cursor_;
    ZControl* foreground_ = nullptr;
};
