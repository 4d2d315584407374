#pragma once
// The monotonic clock at the resolution of the system's tick (a few
// milliseconds): far cheaper to read than the precise one, for loops that
// read it on every pass.

#include <atomic>
#include <cstdint>

namespace platform {

int64_t GetCoarseMilliseconds64();

// The coarse clock as a thread of its own publishes it, so that a read costs a
// load or two: for throttles read on every pass of an inner loop, where even
// the coarse clock's system call stub costs several times the loop's own work.
// A published value lags the coarse clock by at most about
// kPublishedClockPeriodMs (and whatever the scheduler delays the publishing
// thread), and it never goes back. The thread starts on the first read; when
// nobody has read for kPublishedClockIdleMs it sleeps without waking, and the
// next read (which then reads the coarse clock itself) wakes it. In a child of
// fork every read reads the coarse clock.
constexpr int32_t kPublishedClockPeriodMs = 5;
constexpr int32_t kPublishedClockIdleMs = 250;
inline int64_t GetPublishedCoarseMilliseconds64();
// Whether the publishing thread sleeps (or has not started): a read now reads
// the coarse clock. Does not count as a read.
bool IsPublishedClockAsleep();

namespace published_clock {
struct alignas(64) Published {
    std::atomic<int64_t> milliseconds{-1}; // below 0 while nothing publishes
    std::atomic<bool> read{false};         // read since the thread last looked
};
extern Published published;
// Reads the coarse clock and wakes (or starts) the publishing thread.
int64_t ReadAndWake();
} // namespace published_clock

inline int64_t GetPublishedCoarseMilliseconds64() {
    published_clock::Published& p = published_clock::published;
    const int64_t now = p.milliseconds.load(std::memory_order_relaxed);
    if (now < 0) [[unlikely]]
        return published_clock::ReadAndWake();
    // Written once a period at most, so the line mostly stays shared.
    if (!p.read.load(std::memory_order_relaxed)) p.read.store(true, std::memory_order_relaxed);
    return now;
}

} // namespace platform
