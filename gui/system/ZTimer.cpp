/*
 * Keeps the timers on one mutex-guarded list and fires at most one per FireDue call. A timer
 * enrols itself when constructed and leaves when destroyed; Start sets its due time, NextDue tells
 * a loop how long it may sleep, and FireDue picks, rearms and ticks the most overdue one.
 */
#include "gui/system/ZTimer.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/kernel/Threads.h"

namespace {

struct TimerList {
    std::mutex lock; // guards timers and the clock
    std::vector<ZTimer*> timers;
    ZTimer::Clock clock = nullptr;
    void* context = nullptr;
};

TimerList& List() {
    static TimerList* list = new TimerList;
    return *list;
}

} // namespace

ZTimer::ZTimer() {
    TimerList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    list.timers.push_back(this);
}

ZTimer::~ZTimer() {
    TimerList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    std::erase(list.timers, this);
}

int64_t ZTimer::Now() {
    TimerList& list = List();
    Clock clock;
    void* context;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        clock = list.clock;
        context = list.context;
    }
    // The clock runs outside the lock, so an installed one may itself use timers.
    return clock ? clock(context) : (int64_t)platform::GetMilliseconds64();
}

void ZTimer::SetClock(Clock clock, void* context) {
    TimerList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    list.clock = clock;
    list.context = clock ? context : nullptr;
    clockInstalled_.store(clock != nullptr, std::memory_order_release);
}

int32_t ZTimer::Start(int32_t periodMs) {
    // Read before locking, since Now takes the same non-recursive mutex.
    const int64_t now = Now();
    std::lock_guard<std::mutex> guard(List().lock);
    period_ = std::max(periodMs, kMinimumPeriod);
    due_ = now + period_;
    running_ = true;
    return 1;
}

void ZTimer::Stop() {
    std::lock_guard<std::mutex> guard(List().lock);
    running_ = false;
}

void ZTimer::OnTimer() {
    ZTimerEventArgs args;
    args.sender = this;
    OnTimerEvent.ExecuteImmediately(args);
}

int64_t ZTimer::NextDue() {
    TimerList& list = List();
    std::lock_guard<std::mutex> guard(list.lock);
    int64_t next = INT64_MAX;
    for (const ZTimer* t : list.timers)
        if (t->running_) next = std::min(next, t->due_);
    return next;
}

bool ZTimer::FireDue() {
    const int64_t now = Now();
    ZTimer* due = nullptr;
    {
        TimerList& list = List();
        std::lock_guard<std::mutex> guard(list.lock);
        // The strict comparison lets the timer constructed first win a tie. At 1000, timers due at
        // 990 and 970 give the one due at 970; the other waits for the next call.
        for (ZTimer* t : list.timers)
            if (t->running_ && t->due_ <= now && (!due || t->due_ < due->due_)) due = t;
        if (!due) return false;
        // Rearmed before the tick, so a Stop or Start inside the handler has the last word. With
        // period 100, a tick due at 1000 but fired at 1250 is next due at 1350.
        due->due_ = now + due->period_;
    }
    due->OnTimer();
    return true;
}
