#include "dsp/ZInterleave.h"

#include <cstring>

namespace kernels::generic {

void DeinterleavePairs32(void* first, void* second, const void* src, int32_t count) {
    auto* a = static_cast<uint8_t*>(first);
    auto* b = static_cast<uint8_t*>(second);
    const auto* s = static_cast<const uint8_t*>(src);
    const int32_t pairs = count / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        // memcpy keeps the bit patterns (a NaN's payload too) and any type.
        std::memcpy(a + 4 * (int64_t)i, s + 8 * (int64_t)i, 4);
        std::memcpy(b + 4 * (int64_t)i, s + 8 * (int64_t)i + 4, 4);
    }
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC(DeinterleavePairs32);
