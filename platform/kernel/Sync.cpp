/*
 * Keeps a count of units under a mutex: Wait sleeps on the condition variable until the count is
 * positive and takes one, Release adds units and wakes waiters.
 */
#include "platform/kernel/Sync.h"

#include <chrono>

namespace platform {

Semaphore::Semaphore(int32_t initial, int32_t maximum) : count_(initial), maximum_(maximum) {}

bool Semaphore::Wait(int64_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto available = [&] { return count_ > 0; };
    if (timeoutMs < 0)
        available_.wait(lock, available);
    else if (!available_.wait_for(lock, std::chrono::milliseconds(timeoutMs), available))
        return false;
    --count_;
    return true;
}

bool Semaphore::Release(int32_t count) {
    if (count <= 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Subtracting avoids an overflow in the sum. With maximum 5 and count 3, releasing 3 is
        // refused because 3 > 2.
        if (count > maximum_ - count_) return false;
        count_ += count;
    }
    if (count == 1)
        available_.notify_one();
    else
        available_.notify_all();
    return true;
}

int32_t Semaphore::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

} // namespace platform
