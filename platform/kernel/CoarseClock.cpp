#include "platform/kernel/CoarseClock.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

int64_t GetCoarseMilliseconds64() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

namespace published_clock {

Published published;

namespace {

constexpr int32_t kIdlePeriods = kPublishedClockIdleMs / kPublishedClockPeriodMs;

// The publishing thread's side. Every store of the published value happens
// under the lock and takes the larger of the old value and a fresh read, so
// the value never goes back.
struct Publisher {
    std::mutex lock;
    std::condition_variable wake;
    bool started = false;
    bool failed = false; // no thread to be had: every read reads the clock
};

// Never destroyed: the detached thread uses it until the process ends.
Publisher* publisher = nullptr;

void Reset() {
    publisher = new Publisher;
    published.milliseconds.store(-1, std::memory_order_relaxed);
    published.read.store(false, std::memory_order_relaxed);
}

// A child of fork has no publishing thread and maybe a held lock. Starting a
// thread there is not always safe (under the sanitizers it could hang), and
// such a child mostly goes on to exec, so it reads the coarse clock itself.
void ResetInChild() {
    Reset();
    publisher->failed = true;
}

Publisher& GetPublisher() {
    static const bool once = [] {
        Reset();
        pthread_atfork(nullptr, nullptr, &ResetInChild);
        return true;
    }();
    (void)once;
    return *publisher;
}

void Publish(Publisher& p) {
    std::unique_lock<std::mutex> hold(p.lock);
    int32_t idle = 0;
    for (;;) {
        hold.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPublishedClockPeriodMs));
        hold.lock();
        if (published.read.exchange(false, std::memory_order_relaxed)) {
            idle = 0;
        } else if (++idle >= kIdlePeriods) {
            published.milliseconds.store(-1, std::memory_order_relaxed);
            // The read that finds nothing published stores a fresh value and wakes us.
            p.wake.wait(hold, [] { return published.milliseconds.load(std::memory_order_relaxed) >= 0; });
            idle = 0;
            continue;
        }
        const int64_t old = published.milliseconds.load(std::memory_order_relaxed);
        published.milliseconds.store(std::max(old, GetCoarseMilliseconds64()), std::memory_order_relaxed);
    }
}

} // namespace

int64_t ReadAndWake() {
    Publisher& p = GetPublisher();
    std::lock_guard<std::mutex> hold(p.lock);
    const int64_t current = published.milliseconds.load(std::memory_order_relaxed);
    if (current >= 0) return current; // another read woke it meanwhile
    const int64_t now = GetCoarseMilliseconds64();
    if (p.failed) return now;
    if (!p.started) {
        try {
            std::thread(&Publish, std::ref(p)).detach();
        } catch (const std::system_error&) {
            p.failed = true;
            return now;
        }
        p.started = true;
    }
    published.milliseconds.store(now, std::memory_order_relaxed);
    published.read.store(true, std::memory_order_relaxed);
    p.wake.notify_one();
    return now;
}

} // namespace published_clock

bool IsPublishedClockAsleep() {
    return published_clock::published.milliseconds.load(std::memory_order_relaxed) < 0;
}

} // namespace platform
