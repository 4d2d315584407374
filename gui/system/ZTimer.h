#pragma once
// ZTimer: a periodic timer that ticks on the GUI thread. Every running timer
// is on one process-wide list; the message loop fires the timer that is due
// soonest between its other work. A tick that comes late is not caught up:
// the next one is due a whole period after the tick was delivered.

#include <atomic>
#include <cstdint>

#include "base/ZEvent.h"
#include "platform/kernel/CoarseClock.h"

struct ZTimerEventArgs : ZEventArgs {};

class ZTimer : public ZEventReceiver {
public:
    // Periods below this are raised to it.
    static constexpr int32_t kMinimumPeriod = 10;

    ZTimer();
    ~ZTimer() override;
    ZTimer(const ZTimer&) = delete;
    ZTimer& operator=(const ZTimer&) = delete;

    // (Re)arms the timer: the first tick is due a period from now. Returns 1.
    int32_t Start(int32_t periodMs);
    void Stop();
    bool IsRunning() const { return running_; }
    int32_t GetPeriod() const { return period_; }
    // Runs OnTimerEvent at once; derived timers do their own work instead.
    virtual void OnTimer();

    ZEvent<ZTimerEventArgs> OnTimerEvent;

    // --- The loop's side ---

    // Milliseconds of the clock the timers run on: the monotonic clock, or
    // the one a window system installs (a test's manual clock).
    static int64_t Now();
    // The same clock read without the lock, the monotonic one at the
    // resolution of the system's tick as a thread publishes it (a load, a
    // few milliseconds late at most): for throttles on hot paths.
    static int64_t CoarseNow() {
        if (clockInstalled_.load(std::memory_order_acquire)) [[unlikely]]
            return Now();
        return platform::GetPublishedCoarseMilliseconds64();
    }
    using Clock = int64_t (*)(void* context);
    // None restores the monotonic clock.
    static void SetClock(Clock clock, void* context);
    // Fires the running timer that is due soonest when it is due. True when one fired.
    static bool FireDue();
    // When the next tick is due; INT64_MAX without a running timer.
    static int64_t NextDue();

private:
    // Set while a clock is installed, so that CoarseNow needs the lock only then.
    static inline std::atomic<bool> clockInstalled_{false};

    bool running_ = false;
    int32_t period_ = 0;
    int64_t due_ = 0;
};
