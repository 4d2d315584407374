#pragma once
// ZBitmap's system bitmaps made as sections of the drawing device, so that
// what the device draws into a bitmap is the bitmap's own memory.

#include <cstdint>
#include <memory>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "graphics/ZSystemBitmap.h"
#include "platform/gdi/Gdi.h"

// Sections as ZBitmap's system bitmaps: each owns its bitmap handle.
class ZGdiSystemBitmapService : public ZSystemBitmapService {
public:
    std::unique_ptr<ZSystemBitmap> CreateSection32(ZSize size) override;
    std::unique_ptr<ZSystemBitmap> CreateSection8(ZSize size, const ZColor palette[256]) override;
    std::unique_ptr<ZSystemBitmap> Create32From(const ZColor* pixels, ZSize size) override;
    std::unique_ptr<ZSystemBitmap> Create8From(const ZColor palette[256], const uint8_t* indices,
                                               ZSize size) override;
};
// Installs one service for the process. Every program's entry point calls it
// first, before any bitmap is made (a section made by the default service
// stays plain memory for its life); the tests that draw through the device
// call it too.
void InstallGdiSystemBitmapService();
// The bitmap handle behind a system bitmap made by the service, else null;
// the system bitmap keeps owning it.
platform::GdiObject GetSystemBitmapHandle(const ZSystemBitmap* bitmap);
// The clip last set on a system bitmap made by the service.
ZRect GetSystemBitmapClip(const ZSystemBitmap* bitmap);
