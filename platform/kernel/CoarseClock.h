#pragma once
// The monotonic clock at the resolution of the system's tick (a few
// milliseconds): far cheaper to read than the precise one, for loops that
// read it on every pass.

#include <cstdint>

namespace platform {

int64_t GetCoarseMilliseconds64();

} // namespace platform
