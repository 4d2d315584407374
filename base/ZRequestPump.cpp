/*
 * Keeps one process-wide function pointer that can be swapped and called from different threads.
 */
#include "base/ZRequestPump.h"

#include <atomic>

namespace {
std::atomic<ZRequestPump> installedPump{nullptr};
} // namespace

ZRequestPump SetRequestPump(ZRequestPump pump) {
    return installedPump.exchange(pump);
}

int32_t PumpRequests() {
    // Loaded once, so the test and the call use the same pointer.
    ZRequestPump pump = installedPump.load();
    return pump ? pump() : 0;
}
