// The framework's message loops: the loop core that takes one item of work
// at a time, the waiting application loop and the nested modal loops, and
// the loop counter that keeps another thread out while a call runs.

#include <algorithm>

#include "base/ZException.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "gui/windows/ZWindowSystemBase.h"

namespace {
// Bounds of one ProcessPendingMessages: it never runs long, and a stream of
// paints and ticks does not keep it from returning.
constexpr int32_t kMaxPendingMessages = 1024;
constexpr int32_t kMaxPaintOrTimerRun = 11;

std::atomic<ZWindowSystemBase::WindowProcedure> windowProcedure{nullptr};
} // namespace

// --- Loop counter ---

ZMessageLoopCounter::ZMessageLoopCounter(ZWindowSystemBase& system, bool counting)
    : system_(system), counting_(counting) {
    AcquireLock lock(system_.loopLock_);
    if (counting_) {
        ++system_.loopCount_;
        system_.loopThread_ = std::this_thread::get_id();
    } else if (system_.loopCount_ > 0 && system_.loopThread_ != std::this_thread::get_id()) {
        throw ZException(ZString("MessageLoopCounter not available."));
    }
}

ZMessageLoopCounter::~ZMessageLoopCounter() {
    if (!counting_) return;
    AcquireLock lock(system_.loopLock_);
    --system_.loopCount_;
}

// --- Events and the loops ---

void ZWindowSystemBase::SetWindowProcedure(WindowProcedure procedure) {
    windowProcedure = procedure;
}

ZWindowSystemBase::WindowProcedure ZWindowSystemBase::GetWindowProcedureHook() {
    return windowProcedure.load();
}

void ZWindowSystemBase::PostNativeEvent(const ZNativeEvent& event) {
    {
        std::lock_guard<std::mutex> guard(postedLock_);
        posted_.push_back(event);
    }
    postedSignal_.notify_all();
}

void ZWindowSystemBase::Wake() {
    // Taking the lock orders the wake after a waiter's check of its condition.
    { std::lock_guard<std::mutex> guard(postedLock_); }
    postedSignal_.notify_all();
}

bool ZWindowSystemBase::HasPosted() {
    std::lock_guard<std::mutex> guard(postedLock_);
    return !posted_.empty();
}

namespace {
// Whether the window runs modally over the exclusive one: its own loop,
// further out on the stack, is the one to take its events.
bool RunsModallyOver(const ZControl* window, ZControl* exclusive) {
    for (ZControl* modal = exclusive->FindModalOwnedWindow(); modal; modal = modal->FindModalOwnedWindow())
        if (modal == window) return true;
    return false;
}
} // namespace

bool ZWindowSystemBase::TakeNativeEvent(ZNativeEvent& event) {
    std::lock_guard<std::mutex> guard(postedLock_);
    auto next = posted_.begin();
    // While a window's messages are flushed (a progress bar repainting at
    // once), the others' are taken and dropped; but a box over that window
    // keeps its input for its own loop, or the user's click on it is lost.
    if (ZControl* exclusive = ZExclusiveWindow)
        next = std::find_if(posted_.begin(), posted_.end(), [exclusive](const ZNativeEvent& e) {
            return !e.window || e.window == exclusive || !RunsModallyOver(e.window, exclusive);
        });
    if (next == posted_.end()) return false;
    event = std::move(*next);
    posted_.erase(next);
    return true;
}

void ZWindowSystemBase::DispatchNativeEvent(ZNativeEvent& event) {
    lastAnswer_ = 0;
    if (event.kind == ZNativeEvent::kQuit) {
        quit_ = true;
        return;
    }
    ZControl* window = event.window;
    if (!window || !GetData(window) || (ZExclusiveWindow && ZExclusiveWindow != window)) return;
    ++itemSerial_;
    ++dispatchDepth_;
    CatchAll("ZWindowProc (messages)", [&] {
        AcquireLock gui(ZGuiLock());
        ZMessageLoopCounter check(*this, false);
        if (event.kind == ZNativeEvent::kEndModal) {
            if (std::find(endRequests_.begin(), endRequests_.end(), window) == endRequests_.end())
                endRequests_.push_back(window);
            return;
        }
        lastAnswer_ = RunWindowProcedure(event);
    });
    --dispatchDepth_;
    ++itemSerial_;
}

int32_t ZWindowSystemBase::Dispatch(ZNativeEvent event) {
    DispatchNativeEvent(event);
    return lastAnswer_;
}

namespace {
// Runs one timer tick or request like a message: under the GUI lock and the
// checking loop counter. False when another thread is inside a counted call.
template <class F> bool RunAsMessage(ZWindowSystemBase& system, F&& body) {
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

bool ZWindowSystemBase::ProcessOneItem(bool* paintOrTimer) {
    if (paintOrTimer) *paintOrTimer = false;
    // An item run inside a handler (a modal loop's) ends that handler's scope.
    ++itemSerial_;
    ZNativeEvent event;
    if (TakeNativeEvent(event)) {
        DispatchNativeEvent(event);
        return true;
    }
    if (ZControl* window = FindWindowToPaint()) {
        if (paintOrTimer) *paintOrTimer = true;
        ZNativeWindowData* data = GetData(window);
        const ZRect rect = data->invalid;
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

int32_t ZWindowSystemBase::ProcessPendingMessages() {
    if (ZPendingMessageSwitch.load() <= 0) return 0;
    ZMessageLoopCounter counter(*this, true);
    int32_t count = 0, run = 0;
    while (count < kMaxPendingMessages) {
        bool paintOrTimer = false;
        if (!ProcessOneItem(&paintOrTimer)) break;
        ++count;
        run = paintOrTimer ? run + 1 : 0;
        if (run >= kMaxPaintOrTimerRun) break;
    }
    return count;
}

bool ZWindowSystemBase::TakeEndRequest(ZControl* window) {
    auto it = std::find(endRequests_.begin(), endRequests_.end(), window);
    if (it == endRequests_.end()) return false;
    endRequests_.erase(it);
    return true;
}

bool ZWindowSystemBase::WaitForWork(ZControl* modalWindow) {
    (void)modalWindow;
    const int64_t due = ZTimer::NextDue();
    std::unique_lock<std::mutex> lock(postedLock_);
    if (!posted_.empty()) return true;
    if (due == INT64_MAX) {
        postedSignal_.wait_for(lock, std::chrono::milliseconds(100));
    } else {
        const int64_t wait = std::max<int64_t>(due - ZTimer::Now(), 0);
        postedSignal_.wait_for(lock, std::chrono::milliseconds(wait));
    }
    return true;
}

void ZWindowSystemBase::RunModalLoop(ZControl* window) {
    modalStart_ = ZTimer::Now();
    ++modalDepth_;
    // Each loop ends on its own window's request, also one that an inner
    // loop took from the queue while this one waited.
    while (window->ModalResult == 0 && !TakeEndRequest(window) && !quit_) {
        if (ProcessOneItem()) continue;
        if (!WaitForWork(window)) {
            int32_t none = 0;
            window->ModalResult.compare_exchange_strong(none, 2);
            break;
        }
    }
    // The request that ended the loop, if it is still queued, is spent.
    TakeEndRequest(window);
    {
        std::lock_guard<std::mutex> guard(postedLock_);
        std::erase_if(posted_, [window](const ZNativeEvent& e) {
            return e.kind == ZNativeEvent::kEndModal && e.window == window;
        });
    }
    --modalDepth_;
}

void ZWindowSystemBase::EndModalLoop(ZControl* window, int32_t code) {
    // Another thread may end the loop while it reads the result: the result
    // changes hands atomically, and the first code given stays.
    int32_t none = 0;
    if (!window->ModalResult.compare_exchange_strong(none, code)) return;
    PostNativeEvent(ZNativeEvent{ZNativeEvent::kEndModal, window});
}

void ZWindowSystemBase::RunMessageLoop() {
    ZMessageLoopCounter counter(*this, true);
    while (!quit_) {
        if (ProcessOneItem()) continue;
        if (!WaitForWork(nullptr)) break;
    }
    quit_ = false;
}

void ZWindowSystemBase::QuitMessageLoop() {
    PostNativeEvent(ZNativeEvent{ZNativeEvent::kQuit});
}
