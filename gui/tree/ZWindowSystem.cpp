/*
 * Keeps the record of each native window and runs the loops that feed events, paints, ticks and
 * requests to it. Work enters through PostNativeEvent, InvalidateRect, timers or ZGuiRequests, and
 * the loops take it one item at a time through ProcessOneItem, sleeping in WaitForWork when
 * nothing is left. Window operations change the record found by GetData, many of them under a
 * counting ZMessageLoopCounter, which makes other threads' message handling back off meanwhile.
 * Initialize must run on the GUI thread, since it records which thread that is.
 */
#include "gui/tree/ZWindowSystem.h"

#include <algorithm>

#include "base/ZException.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiRequests.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLibraryState.h"

namespace {
// Bounds of one ProcessPendingMessages: it never runs long, and a stream of
// paints and ticks does not keep it from returning.
constexpr int32_t kMaxPendingMessages = 1024;
// Counts paints and ticks in a row; a native event or a request in between starts the run again at
// 0.
constexpr int32_t kMaxPaintOrTimerRun = 11;

// Atomic, so the hook can be set on one thread while another reads it; null until
// SetWindowProcedure is called.
std::atomic<ZWindowSystem::WindowProcedure> windowProcedure{nullptr};
} // namespace

std::atomic<int32_t> ZPendingMessageSwitch{1};
// Events for other windows are dropped while this is set, not kept for later; a kQuit event still
// gets through.
ZControl* ZExclusiveWindow = nullptr;

ZCriticalSection& ZGuiLock() {
    // Allocated once and never deleted, so the lock stays usable for code that runs during static
    // destruction.
    static ZCriticalSection* lock = new ZCriticalSection;
    return *lock;
}

ZNativeWindowData::ZNativeWindowData() : windowDrawer(std::make_unique<ZDrawerToZBitmap>()) {
    // The drawer is aimed at a member of this same record, so a record must stay at one address
    // for its whole life.
    windowDrawer->SetTarget(&backing);
}

ZNativeWindowData::~ZNativeWindowData() {
    // The system pointer is null for a record that was never attached, and also when the system
    // itself is going away and has cleared it first.
    if (system) system->RemoveWindow(window);
}

// --- Loop counter ---

ZMessageLoopCounter::ZMessageLoopCounter(ZWindowSystem& system, bool counting)
    : system_(system), counting_(counting) {
    // Both modes read or write the count under loopLock_. Counted calls may nest on one thread:
    // Maximize calls SetWindowRect, so the count goes 1, 2, 1, 0. With the count at 1 for thread
    // A, a check on A passes while a check on thread B throws.
    AcquireLock lock(system_.loopLock_);
    if (counting_) {
        ++system_.loopCount_;
        system_.loopThread_ = std::this_thread::get_id();
    } else if (system_.loopCount_ > 0 && system_.loopThread_ != std::this_thread::get_id()) {
        throw ZException(ZString("MessageLoopCounter not available."));
    }
}

ZMessageLoopCounter::~ZMessageLoopCounter() {
    // Checking mode added nothing to the count, so it must take nothing off.
    if (!counting_) return;
    AcquireLock lock(system_.loopLock_);
    --system_.loopCount_;
}

// --- Records ---

ZWindowSystem::ZWindowSystem() = default;

ZWindowSystem::~ZWindowSystem() {
    // The hook holds a raw pointer to this object, so it goes before anything else is torn down.
    ZGuiRequests::SetWakeHook(nullptr, nullptr);
    for (ZControl* window : std::vector<ZControl*>(windows_)) {
        // Cleared before the record is removed, so that its destructor does not call back into
        // RemoveWindow on a system that is being destroyed.
        if (ZNativeWindowData* data = GetData(window)) data->system = nullptr;
        window->attachments.Remove(ZNativeWindowData::kTag);
        window->flags.native = false;
    }
}

ZWindowSystemDescription ZWindowSystem::GetDescription() {
    return ZWindowSystemDescription{0, ZString("Window-system interface")};
}

void ZWindowSystem::Initialize(ZWindows* manager) {
    manager_ = manager;
    // Show compares against this thread to decide whether to act at once or to post.
    guiThread_ = std::this_thread::get_id();
    // A request from another thread wakes the loop that waits.
    ZGuiRequests::SetWakeHook([](void* system) { static_cast<ZWindowSystem*>(system)->Wake(); }, this);
}

ZNativeWindowData* ZWindowSystem::GetData(const ZControl* window) {
    if (!window) return nullptr;
    return static_cast<ZNativeWindowData*>(window->attachments.GetObject(ZNativeWindowData::kTag));
}

void ZWindowSystem::AttachData(ZControl* window, std::unique_ptr<ZNativeWindowData> data) {
    data->system = this;
    data->window = window;
    // Replacing a record can run the old one's destructor, which takes the window off windows_.
    // The search below therefore comes after this call, and puts the window back exactly once.
    window->attachments.SetObject(ZNativeWindowData::kTag, data.release(), true);
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

// Forgets the window everywhere the loops could find it again, including events still queued for
// it, so that none is dispatched to a window that is gone. Calling it twice is harmless:
// DestroyNativeWindow calls it, and the record's destructor does so again.
void ZWindowSystem::RemoveWindow(ZControl* window) {
    std::erase(windows_, window);
    std::erase(endRequests_, window);
    std::lock_guard<std::mutex> guard(postedLock_);
    std::erase_if(posted_, [window](const ZNativeEvent& e) { return e.window == window; });
}

void ZWindowSystem::SetInputOptions(bool mouse, bool keyboard) {
    mouseInput_ = mouse;
    keyboardInput_ = keyboard;
}

void ZWindowSystem::CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar,
                                       ZPoint position, ZSize size, bool embedded) {
    (void)title, (void)inTaskBar;
    auto data = MakeData();
    data->embedded = embedded;
    data->scale = systemScale_;
    if (embedded) position = ZPoint();
    // Screen rectangles include their right and bottom edges, hence the -1: x = 10 with width 200
    // gives right = 209. An embedded window starts at 0,0 whatever position was passed.
    data->rect = ZRect{position.x, position.y, position.x + size.width - 1, position.y + size.height - 1};
    // Taken before the move below empties the pointer; the record itself stays where it is, now
    // held by the attachment table.
    ZNativeWindowData& record = *data;
    AttachData(window, std::move(data));
    window->PaintContext = std::make_unique<ZSoftwarePaintContext>();
    window->flags.native = true;
    // Comes last because the window already has a complete software setup here, which stays in use
    // when AttachOpenGL answers false.
    if (GlobalSettings().enableOpenGL != 0) TryOpenGL(window, record);
}

void ZWindowSystem::TryOpenGL(ZControl* window, ZNativeWindowData& data) {
    try {
        AttachOpenGL(window, data);
    } catch (const ZException& e) {
        // The software drawer paints this window and every later one.
        GlobalSettings().enableOpenGL = 0;
        // PaintWindow and GetWindowDrawer choose OpenGL by this pointer alone, so clearing it
        // sends both back to the software drawer.
        data.openGLDrawer = nullptr;
        window->PaintContext = std::make_unique<ZSoftwarePaintContext>();
        window->flags.wholeWindowRepaint = false;
        ZString text(
            "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. "
            "Please consider buying a modern graphics card. If this occurs commonly, use software "
            "settings to disable GPU acceleration permanently.\n\nInformation: ");
        text.Append(e.GetMessage());
        ShowFatalMessage(text);
    }
}

void ZWindowSystem::DestroyNativeWindow(ZControl* window) {
    if (!GetData(window)) return;
    ZMessageLoopCounter counter(*this, true);
    RemoveWindow(window);
    window->attachments.Remove(ZNativeWindowData::kTag);
    window->flags.native = false;
}

// --- Geometry ---

ZRect ZWindowSystem::GetWindowWorkArea(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return GetMonitorWorkArea(nullptr);
    // The monitor is chosen by the window's middle, so a window that straddles two monitors
    // belongs to the one under its centre.
    const ZPoint centre{(data->rect.left + data->rect.right) / 2, (data->rect.top + data->rect.bottom) / 2};
    return GetMonitorWorkArea(&centre);
}

double ZWindowSystem::GetWindowScale(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data ? data->scale : systemScale_;
}

bool ZWindowSystem::IsWindowVisible(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->visible;
}

void ZWindowSystem::SetWindowPosition(ZControl* window, ZPoint point) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    // Only the corner moves; width and height are taken from the old rectangle before it is
    // overwritten.
    data->rect = ZRect{point.x, point.y, point.x + data->rect.Width() - 1, point.y + data->rect.Height() - 1};
    UpdateMonitorScale(window, false);
}

void ZWindowSystem::SetWindowRect(ZControl* window, const ZRect& rect) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    // An embedded window keeps its place in its host.
    const ZPoint at = data->embedded ? ZPoint{data->rect.left, data->rect.top} : ZPoint{rect.left, rect.top};
    data->rect = ZRect{at.x, at.y, at.x + rect.Width() - 1, at.y + rect.Height() - 1};
    UpdateMonitorScale(window, false);
}

ZRect ZWindowSystem::GetWindowRect(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data ? data->rect : ZRect();
}

void ZWindowSystem::Maximize(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    // A second call must stop here, or the maximized rectangle would replace the one kept for
    // Restore.
    if (!data || data->maximized) return;
    ZMessageLoopCounter counter(*this, true);
    data->maximized = true;
    data->remembered = data->rect;
    SetWindowRect(window, GetWindowWorkArea(window));
}

void ZWindowSystem::Restore(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    if (data->minimized) {
        data->minimized = false;
        data->maximized = false;
        return;
    }
    if (!data->maximized) return;
    data->maximized = false;
    if (!data->remembered.IsEmpty()) SetWindowRect(window, data->remembered);
}

void ZWindowSystem::Minimize(ZControl* window) {
    if (ZNativeWindowData* data = GetData(window)) data->minimized = true;
}

bool ZWindowSystem::IsMaximized(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->maximized;
}

bool ZWindowSystem::IsMinimized(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->minimized;
}

void ZWindowSystem::Show(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    // Another thread only queues the request, and the GUI thread's loop then shows the window.
    // Before Initialize has run guiThread_ is the empty id, and the window is shown directly on
    // the calling thread.
    if (std::this_thread::get_id() != guiThread_ && guiThread_ != std::thread::id()) {
        PostNativeEvent(ZNativeEvent{ZNativeEvent::kShow, window});
        return;
    }
    ZMessageLoopCounter counter(*this, true);
    data->visible = true;
    data->minimized = false;
}

void ZWindowSystem::Hide(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    data->visible = false;
    // A click meant for the window just hidden must not reach the one beneath.
    if (manager_) {
        manager_->hideTime = ZTimer::Now();
        // The times are in milliseconds: a window hidden at 5000 sets ignoreUntil to 5100.
        manager_->ignoreUntil = manager_->hideTime + 100;
    }
}

// --- Painting ---

void ZWindowSystem::InvalidateRect(ZControl* control, const ZRect& rect) {
    ZControl* window = control ? control->GetWindow() : nullptr;
    ZNativeWindowData* data = GetData(window);
    if (!data || rect.IsEmpty()) return;
    // Pending rectangles have exclusive right and bottom edges.
    const ZRect r{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    // One bounding rectangle stands for all pending areas. With 0,0,9,9 pending, a new 5,5,20,20
    // becomes 5,5,19,19 once its edges are inclusive, and the union is 0,0,19,19.
    if (data->invalid.IsEmpty())
        data->invalid = r;
    else
        data->invalid =
            ZRect{std::min(data->invalid.left, r.left), std::min(data->invalid.top, r.top),
                  std::max(data->invalid.right, r.right), std::max(data->invalid.bottom, r.bottom)};
    Wake();
}

void ZWindowSystem::UpdateWindow(ZControl* control) {
    ZControl* window = control ? control->GetWindow() : nullptr;
    ZNativeWindowData* data = GetData(window);
    if (!data || data->invalid.IsEmpty()) return;
    ZMessageLoopCounter counter(*this, true);
    const ZRect rect = data->invalid;
    // Cleared before painting, so that an area invalidated during the paint is kept for the next
    // one.
    data->invalid = ZRect();
    PaintWindow(window, rect);
}

ZDrawer* ZWindowSystem::GetWindowDrawer(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return nullptr;
    ZDrawer* drawer = data->openGLDrawer ? data->openGLDrawer : data->windowDrawer.get();
    // Each caller starts with the whole surface, whatever clip an earlier user of the shared
    // drawer left behind.
    drawer->SetClipRect(ZRect{0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1});
    return drawer;
}

bool ZWindowSystem::GetScreenShot(ZControl* window, ZBitmap& out) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return false;
    window->RepaintIfShown();
    window->RepaintIfShown();
    window->FlushInvalidRect();
    UpdateWindow(window);
    out = data->backing;
    ZColor* p = out.GetPixels();
    // Sets every pixel's alpha to opaque and keeps its colour: 0x00336699 becomes 0xFF336699. The
    // count is 64-bit so that width times height cannot overflow.
    for (int64_t i = 0, n = (int64_t)out.GetWidth() * out.GetHeight(); i < n; ++i)
        p[i] = ZColor(p[i].value | 0xFF000000u);
    return true;
}

void ZWindowSystem::PaintWindow(ZControl* window, ZRect rect) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    const ZSize size = window->GetEffectiveSize();
    if (data->openGLDrawer) {
        PaintOpenGL(window, *data);
        return;
    }
    // A resized bitmap no longer holds a valid picture, so everything is marked dirty and the
    // rectangle to present grows to the full client area, whatever the caller asked for.
    if (size.width != data->backing.GetWidth() || size.height != data->backing.GetHeight()) {
        data->backing.SetSize(size);
        data->windowDrawer->SetTarget(&data->backing);
        window->MarkAllDirty();
        rect = ZRect{0, 0, size.width - 1, size.height - 1};
    }
    window->PerformPaintDispatch();
    PresentSoftware(window, rect);
}

void ZWindowSystem::PaintOpenGL(ZControl* window, ZNativeWindowData& data) {
    (void)data;
    window->PerformPaintDispatch();
}

ZControl* ZWindowSystem::FindWindowToPaint() {
    for (ZControl* window : windows_) {
        ZNativeWindowData* data = GetData(window);
        // A hidden window keeps its invalid area and is painted once it is visible. Among several
        // candidates the earliest in windows_ goes first.
        if (data && data->visible && !data->invalid.IsEmpty()) return window;
    }
    return nullptr;
}

// --- Events and the loops ---

void ZWindowSystem::SetWindowProcedure(WindowProcedure procedure) {
    windowProcedure = procedure;
}

ZWindowSystem::WindowProcedure ZWindowSystem::GetWindowProcedureHook() {
    return windowProcedure.load();
}

void ZWindowSystem::PostNativeEvent(const ZNativeEvent& event) {
    {
        // The lock ends with this block, before the signal, so a woken loop does not have to wait
        // for it.
        std::lock_guard<std::mutex> guard(postedLock_);
        posted_.push_back(event);
    }
    postedSignal_.notify_all();
}

void ZWindowSystem::Wake() {
    // Taking the lock orders the wake after a waiter's check of its condition.
    { std::lock_guard<std::mutex> guard(postedLock_); }
    postedSignal_.notify_all();
}

bool ZWindowSystem::HasPosted() {
    std::lock_guard<std::mutex> guard(postedLock_);
    return !posted_.empty();
}

bool ZWindowSystem::TakeNativeEvent(ZNativeEvent& event) {
    std::lock_guard<std::mutex> guard(postedLock_);
    if (posted_.empty()) return false;
    event = posted_.front();
    posted_.pop_front();
    return true;
}

void ZWindowSystem::DispatchNativeEvent(ZNativeEvent& event) {
    lastAnswer_ = 0;
    // Handled before the window tests because a quit event names no window and would be dropped by
    // them.
    if (event.kind == ZNativeEvent::kQuit) {
        quit_ = true;
        return;
    }
    ZControl* window = event.window;
    if (!window || !GetData(window) || (ZExclusiveWindow && ZExclusiveWindow != window)) return;
    try {
        AcquireLock gui(ZGuiLock());
        ZMessageLoopCounter check(*this, false);
        if (event.kind == ZNativeEvent::kEndModal) {
            // Only noted here, since the window may belong to an outer modal loop while an inner
            // one took the event. RunModalLoop collects its own window's entry through
            // TakeEndRequest, and one entry per window is enough.
            if (std::find(endRequests_.begin(), endRequests_.end(), window) == endRequests_.end())
                endRequests_.push_back(window);
            return;
        }
        // Assigned after the procedure returns, so events handled in a nested loop meanwhile do
        // not leave their answer in place of this one.
        lastAnswer_ = RunWindowProcedure(event);
    } catch (const ZException&) {
    } catch (...) {
        ReportSystemException("ZWindowProc (messages)");
    }
}

int32_t ZWindowSystem::Dispatch(ZNativeEvent event) {
    DispatchNativeEvent(event);
    return lastAnswer_;
}

namespace {
// Runs one timer tick or request like a message: under the GUI lock and the
// checking loop counter. False when another thread is inside a counted call.
template <class F> bool RunAsMessage(ZWindowSystem& system, F&& body) {
    // False means the body did not run and the caller may try again later. An exception from the
    // body goes to CatchAll, and the answer is still true.
    AcquireLock gui(ZGuiLock());
    try {
        // A checking counter only looks; it keeps nothing to undo.
        ZMessageLoopCounter check(system, false);
    } catch (const ZException&) {
        return false;
    }
    CatchAll("ZWindowProc (messages)", body);
    return true;
}
} // namespace

bool ZWindowSystem::ProcessOneItem(bool* paintOrTimer) {
    if (paintOrTimer) *paintOrTimer = false;
    ZNativeEvent event;
    if (TakeNativeEvent(event)) {
        DispatchNativeEvent(event);
        return true;
    }
    if (ZControl* window = FindWindowToPaint()) {
        if (paintOrTimer) *paintOrTimer = true;
        ZNativeWindowData* data = GetData(window);
        const ZRect rect = data->invalid;
        // Taken off before painting, as in UpdateWindow. If the paint fails, the handler adds 1 to
        // the right and bottom because InvalidateRect subtracts it again: 99 goes in as 100 and is
        // stored as 99.
        data->invalid = ZRect();
        try {
            AcquireLock gui(ZGuiLock());
            ZMessageLoopCounter check(*this, false);
            PaintWindow(window, rect);
        } catch (const ZException&) {
            // Painted later: the area stays invalid.
            InvalidateRect(window, ZRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1});
        }
        return true;
    }
    if (ZTimer::NextDue() <= ZTimer::Now()) {
        bool fired = false;
        // A refused tick stays due, so WaitForWork computes a wait of 0 and the loop soon tries
        // again. When the body ran but nothing fired, control falls through to the requests.
        if (!RunAsMessage(*this, [&] { fired = ZTimer::FireDue(); })) {
            // Another thread is inside a counted call: the tick waits for it.
            std::this_thread::yield();
            return false;
        }
        if (fired) {
            if (paintOrTimer) *paintOrTimer = true;
            return true;
        }
    }
    if (ZGuiRequests::Pending() == 0) return false;
    bool serviced = false;
    if (!RunAsMessage(*this, [&] { serviced = ZGuiRequests::ServiceOne(); })) {
        std::this_thread::yield();
        return false;
    }
    return serviced;
}

int32_t ZWindowSystem::ProcessPendingMessages() {
    if (ZPendingMessageSwitch.load() <= 0) return 0;
    // Marks this thread as inside a call for the whole run; the checks made for each item still
    // pass, because they come from the same thread.
    ZMessageLoopCounter counter(*this, true);
    int32_t count = 0, run = 0;
    while (count < kMaxPendingMessages) {
        bool paintOrTimer = false;
        if (!ProcessOneItem(&paintOrTimer)) break;
        ++count;
        run = paintOrTimer ? run + 1 : 0;
        // Eleven paints in a row return 11, while ten paints, one native event and more paints
        // carry on, as the event reset the run.
        if (run >= kMaxPaintOrTimerRun) break;
    }
    return count;
}

bool ZWindowSystem::TakeEndRequest(ZControl* window) {
    auto it = std::find(endRequests_.begin(), endRequests_.end(), window);
    if (it == endRequests_.end()) return false;
    endRequests_.erase(it);
    return true;
}

bool ZWindowSystem::WaitForWork(ZControl* modalWindow) {
    (void)modalWindow;
    // Read before postedLock_ is taken, so the timer code is not entered with the queue locked.
    const int64_t due = ZTimer::NextDue();
    std::unique_lock<std::mutex> lock(postedLock_);
    if (!posted_.empty()) return true;
    if (due == INT64_MAX) {
        // With no timer set, the wait still ends after 100 ms, so the calling loop rechecks
        // conditions that nobody signals, such as a ModalResult set directly on the window.
        postedSignal_.wait_for(lock, std::chrono::milliseconds(100));
    } else {
        // A tick due at 5040 when it is 5000 waits 40 ms; an overdue one would give a negative
        // time and is raised to 0. Waking early does no harm, since the callers loop and look for
        // work again.
        const int64_t wait = std::max<int64_t>(due - ZTimer::Now(), 0);
        postedSignal_.wait_for(lock, std::chrono::milliseconds(wait));
    }
    return true;
}

void ZWindowSystem::RunModalLoop(ZControl* window) {
    // An inner loop overwrites the start time, and it is not put back when that loop ends; only
    // the depth is undone.
    modalStart_ = ZTimer::Now();
    ++modalDepth_;
    // Each loop ends on its own window's request, also one that an inner
    // loop took from the queue while this one waited.
    while (window->ModalResult == 0 && !TakeEndRequest(window) && !quit_) {
        if (ProcessOneItem()) continue;
        if (!WaitForWork(window)) {
            // A loop that can no longer wait must still leave a nonzero result, but a result
            // already set is kept.
            if (window->ModalResult == 0) window->ModalResult = 2;
            break;
        }
    }
    // The request that ended the loop, if it is still queued, is spent.
    TakeEndRequest(window);
    {
        // EndModalLoop sets ModalResult before it posts, so the loop often ends with its kEndModal
        // still queued. Left there, it would end the next modal loop of the same window at once.
        std::lock_guard<std::mutex> guard(postedLock_);
        std::erase_if(posted_, [window](const ZNativeEvent& e) {
            return e.kind == ZNativeEvent::kEndModal && e.window == window;
        });
    }
    --modalDepth_;
}

void ZWindowSystem::EndModalLoop(ZControl* window, int32_t code) {
    // The first code wins; later calls neither change the result nor post a second event.
    if (window->ModalResult != 0) return;
    window->ModalResult = code;
    // The result alone would not wake a sleeping loop; the posted event does.
    PostNativeEvent(ZNativeEvent{ZNativeEvent::kEndModal, window});
}

void ZWindowSystem::RunMessageLoop() {
    ZMessageLoopCounter counter(*this, true);
    while (!quit_) {
        if (ProcessOneItem()) continue;
        if (!WaitForWork(nullptr)) break;
    }
    // Cleared only here, so a quit first ends every nested modal loop on the way out, and a later
    // RunMessageLoop can run again.
    quit_ = false;
}

void ZWindowSystem::QuitMessageLoop() {
    // Queued rather than set directly, so events posted earlier are handled first and any thread
    // may ask for the end.
    PostNativeEvent(ZNativeEvent{ZNativeEvent::kQuit});
}
