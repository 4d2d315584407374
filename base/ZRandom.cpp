/*
 * Keeps one random state for the process and advances it one step per call.
 */
#include "base/ZRandom.h"

#include <time.h>

namespace {
uint64_t MillisecondCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}
} // namespace

std::atomic<uint64_t> RandomState{MillisecondCounter() & 0xFFFFFFFF};

uint32_t NextRandom() {
    // Threads that load the same state get the same number.
    uint64_t s = RandomState.load(std::memory_order_relaxed);
    const uint32_t result = StepRandom(s);
    RandomState.store(s, std::memory_order_relaxed);
    return result;
}
