// Sections that hold copies of pixels.

#include <cstring>

#include "platform/gdi/GdiInternal.h"

namespace platform {

// One copy is enough because 32-bit sections have rows of exactly width * 4 bytes. A section
// without bits is deleted, so failure leaves no handle behind.
GdiObject CreateBitmap32From(const ZColor* pixels, ZSize size) {
    void* bits = nullptr;
    GdiObject made = CreateDIBSection32(size, &bits);
    if (!made || !bits) return made ? (DeleteObject(made), nullptr) : nullptr;
    std::memcpy(bits, pixels, (size_t)size.width * (size_t)size.height * 4);
    return made;
}

// Source rows are `width` bytes apart and the section's are info.rowBytes apart, so rows are
// copied singly.
GdiObject CreateBitmap8From(const ZColor palette[256], const uint8_t* indices, ZSize size) {
    void* bits = nullptr;
    GdiObject made = CreateDIBSection8(size, palette, &bits);
    GdiBitmapInfo info;
    if (!made || !bits || !GetBitmapInfo(made, info)) return made ? (DeleteObject(made), nullptr) : nullptr;
    for (int32_t y = 0; y < size.height; ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + (size_t)y * info.rowBytes, indices + (size_t)y * size.width,
                    (size_t)size.width);
    return made;
}

} // namespace platform
