// The "MASK" reader over arbitrary bytes: the first byte picks the plain form
// (even) or the zlib form with its fallback to plain (odd); the rest is the
// stream. A damaged stream must be reported and leave the mask as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    const bool compressed = data[0] & 1;
    ZAlphaMask mask;
    mask.SetSize({2, 1});
    mask.Fill(77);
    try {
        mask.LoadFromMemory(data + 1, (int32_t)(size - 1), compressed);
    } catch (const ZException&) {
        if (mask.GetWidth() != 2 || mask.GetHeight() != 1 || mask.At(0, 0) != 77 || mask.At(1, 0) != 77)
            std::abort();
        return 0;
    }
    // What was read can be turned and resampled.
    ZAlphaMask turned;
    mask.RotateLeft(turned);
    if (!mask.IsEmpty() && (int64_t)mask.GetWidth() * mask.GetHeight() < (1 << 16))
        turned.ResampleFrom(mask, {mask.GetWidth() / 2 + 1, mask.GetHeight() + 1}, 1);
    return 0;
}
