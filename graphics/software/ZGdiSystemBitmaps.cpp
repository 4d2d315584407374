// ZBitmap's system bitmaps as the device's sections.

#include "graphics/software/ZGdiSystemBitmaps.h"

namespace {

// Owns the handle and deletes it on destruction. The bits pointer is borrowed from that bitmap, so
// it is good only as long as this object lives. SetClipRect merely records the rectangle: GetBits
// does not apply it, and GetSystemBitmapClip hands it out.
class GdiSection : public ZSystemBitmap {
public:
    // The clip starts as the whole bitmap with inclusive edges: a 640 by 480 size gives 0, 0, 639,
    // 479.
    GdiSection(platform::GdiObject handle, void* bits, ZSize size)
        : handle(handle), bits(bits), size(size), clip{0, 0, size.width - 1, size.height - 1} {}
    // A section still selected into a context stays alive (and is lost)
    // rather than leave the context drawing into freed memory.
    ~GdiSection() override { platform::DeleteObject(handle); }
    void* GetBits() override { return bits; }
    ZSize GetSize() const override { return size; }
    void SetClipRect(const ZRect& rect) override { clip = rect; }

    platform::GdiObject handle;
    void* bits;
    ZSize size;
    ZRect clip;
};

// Takes over the handle whatever happens: the returned section owns it, or it is deleted here when
// the bitmap has no reachable bits. A null handle gives null, so the creators pass their results
// on unchecked. The size is the caller's, not read back from info.
std::unique_ptr<ZSystemBitmap> Wrap(platform::GdiObject handle, ZSize size) {
    platform::GdiBitmapInfo info;
    if (!handle || !platform::GetBitmapInfo(handle, info) || !info.bits) {
        if (handle) platform::DeleteObject(handle);
        return nullptr;
    }
    return std::make_unique<GdiSection>(handle, info.bits, size);
}

} // namespace

std::unique_ptr<ZSystemBitmap> ZGdiSystemBitmapService::CreateSection32(ZSize size) {
    return Wrap(platform::CreateDIBSection32(size, nullptr), size);
}

std::unique_ptr<ZSystemBitmap> ZGdiSystemBitmapService::CreateSection8(ZSize size,
                                                                       const ZColor palette[256]) {
    return Wrap(platform::CreateDIBSection8(size, palette, nullptr), size);
}

std::unique_ptr<ZSystemBitmap> ZGdiSystemBitmapService::Create32From(const ZColor* pixels, ZSize size) {
    return Wrap(platform::CreateBitmap32From(pixels, size), size);
}

std::unique_ptr<ZSystemBitmap> ZGdiSystemBitmapService::Create8From(const ZColor palette[256],
                                                                    const uint8_t* indices, ZSize size) {
    return Wrap(platform::CreateBitmap8From(palette, indices, size), size);
}

void InstallGdiSystemBitmapService() {
    // A function static outlives the call, so the registered pointer stays valid; calling again
    // registers the same object.
    static ZGdiSystemBitmapService service;
    SetSystemBitmapService(&service);
}

platform::GdiObject GetSystemBitmapHandle(const ZSystemBitmap* bitmap) {
    // The cast gives null for a null pointer or another kind of system bitmap.
    const auto* section = dynamic_cast<const GdiSection*>(bitmap);
    return section ? section->handle : nullptr;
}

ZRect GetSystemBitmapClip(const ZSystemBitmap* bitmap) {
    const auto* section = dynamic_cast<const GdiSection*>(bitmap);
    return section ? section->clip : ZRect{};
}
