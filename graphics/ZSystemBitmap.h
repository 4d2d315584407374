#pragma once
// The bitmaps of the drawing system that a ZBitmap may hold: a section whose
// memory holds the bitmap's own pixels or indices, or a copy made for
// drawing. The GDI layer installs its own service; until then sections are
// plain memory.

#include <cstdint>
#include <memory>

#include "base/ZColor.h"
#include "base/ZGeometry.h"

class ZSystemBitmap {
public:
    virtual ~ZSystemBitmap() = default;
    // The first byte of the top row; rows follow each other top-down.
    virtual void* GetBits() = 0;
    virtual ZSize GetSize() const = 0;
    // The clip that drawing through the system bitmap keeps to.
    virtual void SetClipRect(const ZRect& rect) = 0;
};

class ZSystemBitmapService {
public:
    virtual ~ZSystemBitmapService() = default;
    // A 32-bit section, pixels not initialised; none when it cannot be made.
    virtual std::unique_ptr<ZSystemBitmap> CreateSection32(ZSize size);
    // An 8-bit section with the palette, one index byte a pixel and rows of
    // exactly width bytes, as the bitmap addresses them.
    virtual std::unique_ptr<ZSystemBitmap> CreateSection8(ZSize size, const ZColor palette[256]);
    // A copy of 32-bit pixels.
    virtual std::unique_ptr<ZSystemBitmap> Create32From(const ZColor* pixels, ZSize size);
    // A copy of a paletted image.
    virtual std::unique_ptr<ZSystemBitmap> Create8From(const ZColor palette[256], const uint8_t* indices,
                                                       ZSize size);
};

// The installed service (plain memory by default). Installing null restores
// the default; the caller keeps ownership of what it installs.
ZSystemBitmapService& GetSystemBitmapService();
void SetSystemBitmapService(ZSystemBitmapService* service);
