/*
 * Keeps bitmaps in plain memory and decides which service makes them. Each creating method goes
 * through MakeMemory, directly or by way of CreateSection8, then copies in the palette or pixels
 * it was given, and passes on the null that a width or height of 0 or less yields.
 * GetSystemBitmapService picks the installed service or the built-in one, a process-wide choice
 * kept without a lock.
 */
#include "graphics/ZSystemBitmap.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

class ZMemorySystemBitmap : public ZSystemBitmap {
public:
    ZMemorySystemBitmap(ZSize size, size_t bytesPerPixel)
        : size(size), bits((size_t)size.width * (size_t)size.height * bytesPerPixel) {}
    void* GetBits() override { return bits.data(); }
    ZSize GetSize() const override { return size; }
    void SetClipRect(const ZRect& rect) override { clip = rect; }

    ZSize size;
    ZRect clip;
    std::vector<uint8_t> bits;
    ZColor palette[256] = {};
};

ZSystemBitmapService defaultService;
ZSystemBitmapService* installed = nullptr;

std::unique_ptr<ZSystemBitmap> MakeMemory(ZSize size, size_t bytesPerPixel) {
    // Tested before the constructor casts both sides to size_t, where a negative one would turn
    // into a huge allocation.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    return std::make_unique<ZMemorySystemBitmap>(size, bytesPerPixel);
}

} // namespace

std::unique_ptr<ZSystemBitmap> ZSystemBitmapService::CreateSection32(ZSize size) {
    return MakeMemory(size, 4);
}

std::unique_ptr<ZSystemBitmap> ZSystemBitmapService::CreateSection8(ZSize size, const ZColor palette[256]) {
    auto made = MakeMemory(size, 1);
    // The cast holds because MakeMemory makes no other class.
    if (made)
        std::memcpy(static_cast<ZMemorySystemBitmap*>(made.get())->palette, palette, 256 * sizeof(ZColor));
    return made;
}

std::unique_ptr<ZSystemBitmap> ZSystemBitmapService::Create32From(const ZColor* pixels, ZSize size) {
    auto made = MakeMemory(size, 4);
    if (made) std::memcpy(made->GetBits(), pixels, (size_t)size.width * (size_t)size.height * 4);
    return made;
}

std::unique_ptr<ZSystemBitmap> ZSystemBitmapService::Create8From(const ZColor palette[256],
                                                                 const uint8_t* indices, ZSize size) {
    auto made = CreateSection8(size, palette);
    if (made) std::memcpy(made->GetBits(), indices, (size_t)size.width * (size_t)size.height);
    return made;
}

ZSystemBitmapService& GetSystemBitmapService() {
    return installed ? *installed : defaultService;
}

void SetSystemBitmapService(ZSystemBitmapService* service) {
    installed = service;
}
