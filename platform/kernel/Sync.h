#pragma once
// Counting semaphore with a maximum, on a mutex and a condition variable.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Semaphore {
public:
    Semaphore(int32_t initial, int32_t maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one unit; timeoutMs < 0 waits without limit, 0 only tries.
    // True when a unit was taken.
    bool Wait(int64_t timeoutMs);
    // Adds count units; false (and nothing added) when that would pass the maximum.
    bool Release(int32_t count);
    int32_t Count();

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int32_t count_; // guarded by mutex_
    int32_t maximum_;
};

} // namespace platform
