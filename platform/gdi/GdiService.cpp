// ZBitmap's system bitmaps as the device's sections.

#include <cstring>

#include "platform/gdi/GdiInternal.h"

namespace platform {

namespace {

class GdiSection : public ZSystemBitmap {
public:
    GdiSection(GdiObject handle, void* bits, ZSize size)
        : handle(handle), bits(bits), size(size), clip{0, 0, size.width - 1, size.height - 1} {}
    // A section still selected into a context stays alive (and is lost)
    // rather than leave the context drawing into freed memory.
    ~GdiSection() override { DeleteObject(handle); }
    void* GetBits() override { return bits; }
    ZSize GetSize() const override { return size; }
    void SetClipRect(const ZRect& rect) override { clip = rect; }

    GdiObject handle;
    void* bits;
    ZSize size;
    ZRect clip;
};

std::unique_ptr<ZSystemBitmap> Wrap(GdiObject handle, ZSize size) {
    GdiBitmapInfo info;
    if (!handle || !GetBitmapInfo(handle, info) || !info.bits) {
        if (handle) DeleteObject(handle);
        return nullptr;
    }
    return std::make_unique<GdiSection>(handle, info.bits, size);
}

} // namespace

GdiObject CreateBitmap32From(const ZColor* pixels, ZSize size) {
    void* bits = nullptr;
    GdiObject made = CreateDIBSection32(size, &bits);
    if (!made || !bits) return made ? (DeleteObject(made), nullptr) : nullptr;
    std::memcpy(bits, pixels, (size_t)size.width * (size_t)size.height * 4);
    return made;
}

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

std::unique_ptr<ZSystemBitmap> GdiSystemBitmapService::CreateSection32(ZSize size) {
    return Wrap(CreateDIBSection32(size, nullptr), size);
}

std::unique_ptr<ZSystemBitmap> GdiSystemBitmapService::CreateSection8(ZSize size, const ZColor palette[256]) {
    return Wrap(CreateDIBSection8(size, palette, nullptr), size);
}

std::unique_ptr<ZSystemBitmap> GdiSystemBitmapService::Create32From(const ZColor* pixels, ZSize size) {
    return Wrap(CreateBitmap32From(pixels, size), size);
}

std::unique_ptr<ZSystemBitmap> GdiSystemBitmapService::Create8From(const ZColor palette[256],
                                                                   const uint8_t* indices, ZSize size) {
    return Wrap(CreateBitmap8From(palette, indices, size), size);
}

void InstallGdiSystemBitmapService() {
    static GdiSystemBitmapService service;
    SetSystemBitmapService(&service);
}

GdiObject GetSystemBitmapHandle(const ZSystemBitmap* bitmap) {
    const auto* section = dynamic_cast<const GdiSection*>(bitmap);
    return section ? section->handle : nullptr;
}

ZRect GetSystemBitmapClip(const ZSystemBitmap* bitmap) {
    const auto* section = dynamic_cast<const GdiSection*>(bitmap);
    return section ? section->clip : ZRect{};
}

} // namespace platform
