/*
 * Keeps in memory what a real window system would ask of the display: titles, scale, foreground
 * window, capture, cursor and drawn outlines are plain fields that calls change and tests read.
 * Per-window state hangs on the control as native data made by MakeData(), and calls for a window
 * without such data do nothing or return an empty value. Time moves only when the owner sets or
 * advances it, and timers read it through the clock installed by the constructor. When a message
 * loop runs dry, WaitForWork() lets the onIdle hook decide whether it goes on.
 */
#include "gui/windows/ZHeadlessWindowSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "gui/system/ZCursorBitmap.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZStyle.h"

namespace {
class HeadlessData : public ZNativeWindowData {
public:
    ZString title;
    bool trackingLeave = false;
};

// The downcast holds because MakeData() makes every window's data a HeadlessData. The result is
// null for a window without native data.
HeadlessData* Data(ZControl* window) {
    return static_cast<HeadlessData*>(ZWindowSystemBase::GetData(window));
}

// The pointer must be the one the constructor gave to SetClock(), a ZHeadlessWindowSystem*, since
// a void* can only be cast back to the type it came from.
int64_t HeadlessClock(void* system) {
    return static_cast<ZHeadlessWindowSystem*>(system)->GetTime();
}
} // namespace

ZHeadlessWindowSystem::ZHeadlessWindowSystem() {
    ZTimer::SetClock(&HeadlessClock, this);
}

ZHeadlessWindowSystem::~ZHeadlessWindowSystem() {
    // The clock holds a bare pointer to this object, so it is removed before the object goes.
    ZTimer::SetClock(nullptr, nullptr);
}

ZWindowSystemDescription ZHeadlessWindowSystem::GetDescription() {
    return ZWindowSystemDescription{0, ZString("Headless window-system")};
}

void ZHeadlessWindowSystem::Initialize(ZWindows* manager) {
    ZWindowSystemBase::Initialize(manager);
}

std::unique_ptr<ZNativeWindowData> ZHeadlessWindowSystem::MakeData() {
    return std::make_unique<HeadlessData>();
}

ZRect ZHeadlessWindowSystem::GetMonitorWorkArea(const ZPoint* point) {
    (void)point; // one monitor
    return workArea;
}

// Windows that exist keep their own scale until UpdateMonitorScale() runs for them.
void ZHeadlessWindowSystem::SetSystemScale(double scale) {
    systemScale_ = scale;
    NoteScaledStylesChanged();
}

// Brings one window to the system scale. With the window at 1.0 and the system at 1.5, it stores
// 1.5 and rescales from 1.0 to 1.5; a repeated call then returns early unless forced, when it
// rescales from 1.5 to 1.5.
void ZHeadlessWindowSystem::UpdateMonitorScale(ZControl* window, bool force) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    const double old = data->scale;
    if (!force && old == systemScale_) return;
    data->scale = systemScale_;
    NoteScaledStylesChanged();
    RescaleWindow(window, old, systemScale_);
}

void* ZHeadlessWindowSystem::GetNativeHandle(ZControl* window) {
    return GetData(window);
}

void ZHeadlessWindowSystem::SetWindowTitle(ZControl* window) {
    if (HeadlessData* data = Data(window)) data->title = GetWindowTitle(window);
}

ZString ZHeadlessWindowSystem::GetTitle(ZControl* window) const {
    HeadlessData* data = Data(window);
    return data ? data->title : ZString();
}

void ZHeadlessWindowSystem::ForgetWindow(ZControl* window) {
    // These are bare pointers to the control, cleared here so that neither is left dangling once
    // it is destroyed.
    if (foreground_ == window) foreground_ = nullptr;
    if (captured == window) captured = nullptr;
    ZWindowSystemBase::ForgetWindow(window);
}

void ZHeadlessWindowSystem::Activate(ZControl* window) {
    if (!GetData(window)) return;
    // Activation ends any capture, even one held by the window being activated.
    captured = nullptr;
    foreground_ = window;
}

void ZHeadlessWindowSystem::SetMouseCapture(ZControl* window, bool capture) {
    if (!GetData(window)) return;
    ZMessageLoopCounter counter(*this, true);
    captured = capture ? window : nullptr;
}

namespace {
// The native side of a bitmap cursor: a copy of the image, made once per cursor bitmap.
struct HeadlessCursor {
    static constexpr int32_t kTag = ZAttachmentTable<8>::Tag("W3CD");
    ZBitmap image;
    ZPoint hotSpot;
};
} // namespace

void ZHeadlessWindowSystem::SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) {
    if (!GetData(window)) return;
    ZMessageLoopCounter counter(*this, true);
    cursorKind = kind;
    // Cleared before the early returns, so a system cursor or a missing bitmap leaves no earlier
    // bitmap on record.
    cursorBitmap = nullptr;
    if (systemCursors && kind >= 0 && kind <= 15) return;
    if (!cursor || !cursor->bitmap) return;
    // The cursor record is the style's; its slots keep what the system made of it.
    auto& slots = const_cast<ZCursorBitmap*>(cursor)->attachments;
    // Setting the same cursor record again finds the copy in its slot, so bitmapCursorsMade rises
    // once per record and not once per call.
    if (!slots.GetObject(HeadlessCursor::kTag)) {
        auto made = std::make_unique<HeadlessCursor>();
        made->image = *cursor->bitmap;
        made->hotSpot = cursor->hotSpot;
        slots.SetObject(HeadlessCursor::kTag, made.release(), true);
        ++bitmapCursorsMade;
    }
    cursorBitmap = cursor;
}

void ZHeadlessWindowSystem::DrawFrameOnScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    ++frameDraws;
    // The right and bottom edges are inclusive: x 10 with width 100 ends at 109. An equal
    // rectangle must match in all four edges to count as drawn again.
    const ZRect frame{x, y, x + width - 1, y + height - 1};
    auto it = std::find(frames.begin(), frames.end(), frame);
    if (it != frames.end())
        frames.erase(it);
    else
        frames.push_back(frame);
}

ZPoint ZHeadlessWindowSystem::GetCursorPosInWindow(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return ZPoint();
    // Relative to the window's top left corner: a cursor at 500, 300 over a window at 200, 100
    // gives 300, 200.
    return ZPoint{cursor_.x - data->rect.left, cursor_.y - data->rect.top};
}

bool ZHeadlessWindowSystem::SetCursorPosInWindow(ZControl* window, ZPoint point) {
    ZNativeWindowData* data = GetData(window);
    // Tested before refuseWarps, so a move that fails here is not counted as a refusal.
    if (!cursorMovingAllowed || !data) return false;
    if (refuseWarps) {
        ++refusedWarps;
        return false;
    }
    const ZPoint screen{point.x + data->rect.left, point.y + data->rect.top};
    // A move to the present position succeeds but records no warp.
    if (screen != cursor_) {
        cursor_ = screen;
        warps.push_back(screen);
    }
    return true;
}

void ZHeadlessWindowSystem::TrackMouseLeave(ZControl* window, bool track) {
    if (HeadlessData* data = Data(window)) data->trackingLeave = track;
}

bool ZHeadlessWindowSystem::WaitForPosted(int32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(postedLock_);
    // The condition is tested under the lock before waiting and after each wake-up, so work
    // already queued returns at once and a stray wake-up does not end the wait. On a timeout the
    // result is the condition's last value.
    return postedSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return !posted_.empty() || ZGuiRequests::Pending() > 0; });
}

bool ZHeadlessWindowSystem::WaitForWork(ZControl* modalWindow) {
    if (onIdle && onIdle(*this, modalWindow)) return true;

    std::fprintf(stderr, "Headless window-system: nothing left to do, the %s loop ends.\n",
                 modalWindow ? "modal" : "message");
    return false;
}
