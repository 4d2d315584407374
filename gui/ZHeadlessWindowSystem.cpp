/*
 * Stands in for a real window system by keeping the screen's state in memory: cursor, capture,
 * foreground window, titles and scale are plain values that calls change and read back. What
 * belongs to one window lies in the record MakeData creates, and a window without a record is left
 * alone or answered with an empty value. While an instance lives it is also the clock of ZTimer.
 * The inherited message loop comes to WaitForWork when it has run out of work.
 */
#include "gui/ZHeadlessWindowSystem.h"

#include <chrono>
#include <cstdio>

#include "gui/ZControl.h"
#include "gui/ZGuiRequests.h"
#include "gui/ZTimer.h"

namespace {
class HeadlessData : public ZNativeWindowData {
public:
    ZString title;
    bool trackingLeave = false;
};

// The cast is unchecked and relies on MakeData creating every record as HeadlessData; a null
// record stays null.
HeadlessData* Data(ZControl* window) {
    return static_cast<HeadlessData*>(ZWindowSystem::GetData(window));
}

int64_t HeadlessClock(void* system) {
    return static_cast<ZHeadlessWindowSystem*>(system)->GetTime();
}
} // namespace

ZHeadlessWindowSystem::ZHeadlessWindowSystem() {
    ZTimer::SetClock(&HeadlessClock, this);
}

ZHeadlessWindowSystem::~ZHeadlessWindowSystem() {
    // The clock holds a bare pointer to this object, so it must be cleared before the object goes.
    ZTimer::SetClock(nullptr, nullptr);
}

ZWindowSystemDescription ZHeadlessWindowSystem::GetDescription() {
    return ZWindowSystemDescription{0, ZString("Headless window-system")};
}

void ZHeadlessWindowSystem::Initialize(ZWindows* manager) {
    ZWindowSystem::Initialize(manager);
}

std::unique_ptr<ZNativeWindowData> ZHeadlessWindowSystem::MakeData() {
    return std::make_unique<HeadlessData>();
}

ZRect ZHeadlessWindowSystem::GetMonitorWorkArea(const ZPoint* point) {
    (void)point; // one monitor
    return workArea;
}

void ZHeadlessWindowSystem::UpdateMonitorScale(ZControl* window, bool force) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    const double old = data->scale;
    // With force, Rescale runs even when the scale is unchanged.
    if (!force && old == systemScale_) return;
    data->scale = systemScale_;
    window->Rescale(old, systemScale_);
}

void* ZHeadlessWindowSystem::GetNativeHandle(ZControl* window) {
    return GetData(window);
}

void ZHeadlessWindowSystem::SetWindowTitle(ZControl* window) {
    if (HeadlessData* data = Data(window)) data->title = window->GetTitle();
}

ZString ZHeadlessWindowSystem::GetTitle(ZControl* window) const {
    HeadlessData* data = Data(window);
    return data ? data->title : ZString();
}

void ZHeadlessWindowSystem::Activate(ZControl* window) {
    if (!GetData(window)) return;
    captured = nullptr;
    foreground_ = window;
}

void ZHeadlessWindowSystem::SetMouseCapture(ZControl* window, bool capture) {
    if (!GetData(window)) return;
    ZMessageLoopCounter counter(*this, true);
    // A release clears the capture whichever window held it.
    captured = capture ? window : nullptr;
}

void ZHeadlessWindowSystem::SetCursor(ZControl* window, const ZCursorBitmap* cursor, int32_t kind) {
    (void)cursor;
    if (!GetData(window)) return;
    cursorKind = kind;
}

ZPoint ZHeadlessWindowSystem::GetCursorPosInWindow(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return ZPoint();
    return ZPoint{cursor_.x - data->rect.left, cursor_.y - data->rect.top};
}

bool ZHeadlessWindowSystem::SetCursorPosInWindow(ZControl* window, ZPoint point) {
    ZNativeWindowData* data = GetData(window);
    if (!cursorMovingAllowed || !data) return false;
    const ZPoint screen{point.x + data->rect.left, point.y + data->rect.top};
    // With the window's left edge at 100, x = 5 becomes 105 on the screen. Just real moves are
    // added to warps, but an unmoved cursor still counts as success.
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
    // The condition is tested under the lock before sleeping, so an event posted earlier ends the
    // wait at once; false means the time ran out with nothing queued.
    std::unique_lock<std::mutex> lock(postedLock_);
    return postedSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return !posted_.empty() || ZGuiRequests::Pending() > 0; });
}

bool ZHeadlessWindowSystem::WaitForWork(ZControl* modalWindow) {
    // True from onIdle sends the loop round again; otherwise the false below ends it, since no
    // outside event would wake it.
    if (onIdle && onIdle(*this, modalWindow)) return true;

    std::fprintf(stderr, "Headless window-system: nothing left to do, the %s loop ends.\n",
                 modalWindow ? "modal" : "message");
    return false;
}
