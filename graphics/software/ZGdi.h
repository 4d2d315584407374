#pragma once
// Owning wrappers of the drawing device's handles: device contexts, regions,
// pens, brushes and bitmaps. The drawing calls take inclusive rectangles and
// turn every failure into a ZException. Each wrapper holds its handle through
// a small record that also remembers what was selected into a context before
// it, so that the selection can be undone.

#include <cstdint>
#include <memory>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "graphics/ZSystemBitmap.h"
#include "platform/gdi/Gdi.h"

// One per device handle.
struct ZGdiHandleRecord {
    void* handle = nullptr;            // context or object; null when none
    void* previousSelection = nullptr; // what this object replaced when selected
    int32_t owned = 0;                 // the last reference frees the handle
    int32_t kind = 0;                  // 1: a window's context from GetDC
    platform::GdiWindowSurface* window = nullptr;
    int32_t referenceCount = 1;
};

class ZGdiHandle {
public:
    ZGdiHandle() = default;
    ZGdiHandle(const ZGdiHandle&) = delete;
    ZGdiHandle& operator=(const ZGdiHandle&) = delete;
    // Each concrete class releases its record in its own destructor.
    virtual ~ZGdiHandle() = 0;
    // Frees the device handle.
    virtual void ReleaseHandle() = 0;

    // Drops this wrapper's reference; the last one frees an owned handle.
    void Release();
    bool IsInitialized() const { return record != nullptr; }
    const ZGdiHandleRecord* GetRecord() const { return record.get(); }

protected:
    // Releases what it held, then holds a new record.
    void Attach(void* handle, int32_t owned, int32_t kind, platform::GdiWindowSurface* window);

    std::unique_ptr<ZGdiHandleRecord> record;
};

class ZGdiObject;
class ZGdiRegion;

class ZDeviceContext : public ZGdiHandle {
public:
    ZDeviceContext() = default;
    // The context of a window; null stands for the whole screen.
    explicit ZDeviceContext(platform::GdiWindowSurface* window);
    ~ZDeviceContext() override;
    // A window's context goes back to its window, any other is deleted.
    void ReleaseHandle() override;

    void CreateForWindow(platform::GdiWindowSurface* window);
    void CreateCompatible();
    void CreateCompatibleWith(const ZDeviceContext& other);
    // Wraps a context that belongs to someone else: releasing leaves it alone.
    void WrapForeign(platform::GdiDC dc);
    platform::GdiDC GetHandle() const;

    // Remembers what the object replaces in the object's record.
    void SelectObject(ZGdiObject& object);
    // Selects back what the object's record remembers.
    void DeselectObject(ZGdiObject& object);
    void SelectClipRegion(ZGdiRegion& region);

    // With the selected pen and brush; right and bottom included.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The corner ellipse's width and height are passed as they are.
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                   int32_t cornerHeight);
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const ZDeviceContext& source,
                int32_t sourceX, int32_t sourceY, uint32_t rop);
    void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const ZDeviceContext& source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                    uint32_t rop);
    // Inclusive rectangles; perPixelAlpha non-zero: the source is
    // premultiplied. An empty destination draws nothing.
    void AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZDeviceContext& source,
                    int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                    uint8_t alpha, int32_t perPixelAlpha);
    // The source rectangle repeated down (stretched across), across
    // (stretched down), or both ways, cut at the destination's right and
    // bottom. A source without rows or columns draws nothing.
    void AlphaBlendTiledV(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                          int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, int32_t perPixelAlpha);
    void AlphaBlendTiledH(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                          int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, int32_t perPixelAlpha);
    void AlphaBlendTiled(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                         int32_t sourceRight, int32_t sourceBottom, uint8_t alpha, int32_t perPixelAlpha);
};

class ZGdiObject : public ZGdiHandle {
public:
    ZGdiObject() = default;
    ZGdiObject(platform::GdiObject handle, bool owned);
    ~ZGdiObject() override;
    void ReleaseHandle() override;
    platform::GdiObject GetHandle() const;
};

class ZGdiRegion : public ZGdiObject {
public:
    // A rectangle, or the ellipse inscribed in it; right and bottom included.
    ZGdiRegion(int32_t left, int32_t top, int32_t right, int32_t bottom, bool rectangular);
};

// The pen of a style, width and colour (its alpha unused).
class ZGdiPen : public ZGdiObject {
public:
    ZGdiPen(int32_t width, const ZColor& color, int32_t style);
};

class ZGdiBrush : public ZGdiObject {
public:
    // The stock hollow brush: never deleted.
    ZGdiBrush();
    // A solid brush of the colour (its alpha unused).
    explicit ZGdiBrush(const ZColor& color);
};

class ZGdiBitmap : public ZGdiObject {
public:
    ZGdiBitmap(platform::GdiObject handle, bool owned);
    // The bitmap behind a ZBitmap's system bitmap, which keeps owning it; its
    // clip is the one last set on the system bitmap. Not initialised when the
    // system bitmap is plain memory.
    explicit ZGdiBitmap(const ZSystemBitmap& system);

    // Width and height as the device reports them, both 0 when it cannot.
    void UpdateSize();
    // Makes the context a memory context drawing on or from this bitmap, cut
    // to the clip rectangle when that is not the whole bitmap; returns it.
    // Callers deselect the bitmap before they release the context.
    ZDeviceContext& CreateDC(ZDeviceContext& context);

    int32_t width = 0;
    int32_t height = 0;
    ZRect clip; // inclusive
};

// True when the system bitmap is one of the device's sections, which a
// context can draw on; plain memory (the default service's) is not, so the
// drawers paint it in software.
bool IsDeviceSection(const ZSystemBitmap* system);

// DeselectObject as a free function, for scope-exit clean-ups.
void DeselectGdiObject(ZGdiObject& object, ZDeviceContext& context);

// Sections for ZBitmap's system bitmaps; null when none could be made. Rows
// are top-down.
platform::GdiObject CreateGdiBitmap32(int32_t width, int32_t height, const void* pixels);
// 8-bit with the palette's 256 colours; bits receives the index memory.
platform::GdiObject CreateGdiBitmap8(int32_t width, int32_t height, uint8_t** bits, const ZColor* palette);
// Then the index rows (width bytes each, one after the other) copied in.
platform::GdiObject CreateGdiBitmap8From(int32_t width, int32_t height, const uint8_t* indices,
                                         const ZColor* palette);
