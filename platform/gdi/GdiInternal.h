#pragma once
// The objects behind the device's handles, shared by its source files.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace platform {

enum class GdiKind { Bitmap, Region, Pen, Brush };

struct GdiObjectImpl {
    explicit GdiObjectImpl(GdiKind kind) : kind(kind) {}
    virtual ~GdiObjectImpl() = default;
    GdiKind kind;
    bool stock = false;
    int32_t selections = 0; // contexts it is selected into
};

struct GdiBitmapImpl : GdiObjectImpl {
    GdiBitmapImpl() : GdiObjectImpl(GdiKind::Bitmap) {}
    std::unique_ptr<uint8_t[]> memory;
    int32_t width = 0, height = 0, rowBytes = 0, bitsPerPixel = 32;
    ZColor palette[256] = {};
};

// Rectangles sorted by top, then left, in bands of equal top and bottom that
// do not overlap.
struct GdiRegionImpl : GdiObjectImpl {
    GdiRegionImpl() : GdiObjectImpl(GdiKind::Region) {}
    std::vector<GdiRect> rects;
};

struct GdiPenImpl : GdiObjectImpl {
    GdiPenImpl() : GdiObjectImpl(GdiKind::Pen) {}
    int32_t style = kGdiPenSolid;
    int32_t width = 1;
    ZColor color;
};

struct GdiBrushImpl : GdiObjectImpl {
    GdiBrushImpl() : GdiObjectImpl(GdiKind::Brush) {}
    bool hollow = false;
    ZColor color;
};

struct GdiDCImpl {
    bool isWindow = false;              // from GetDC
    GdiWindowSurface* window = nullptr; // null with isWindow: the screen
    GdiObjectImpl* bitmap = nullptr;    // memory contexts
    GdiObjectImpl* pen = nullptr;
    GdiObjectImpl* brush = nullptr;
    bool hasClip = false;
    std::vector<GdiRect> clip; // a region's rectangles when hasClip
};

// The pixels a call reads or writes.
struct GdiSurface {
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, rowBytes = 0, bitsPerPixel = 32;
    const ZColor* palette = nullptr;

    uint32_t* Row32(int64_t y) const { return reinterpret_cast<uint32_t*>(bits + y * rowBytes); }
    const uint8_t* Row8(int64_t y) const { return bits + y * rowBytes; }
};

// The context's visible area: its surface cut to its clip region.
class GdiClipper {
public:
    GdiClipper(const GdiDCImpl& dc, const GdiSurface& surface);
    // Visible rows [top, bottom).
    int64_t Top() const { return top; }
    int64_t Bottom() const { return bottom; }
    int64_t Left() const { return left; }
    int64_t Right() const { return right; }
    bool HasRegion() const { return rects != nullptr; }
    // Calls f(x0, x1) for the visible parts [x0, x1) of [from, to) on row y.
    template <class F> void ForSpans(int64_t y, int64_t from, int64_t to, F&& f) const;

private:
    const std::vector<GdiRect>* rects = nullptr;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

template <class F> void GdiClipper::ForSpans(int64_t y, int64_t from, int64_t to, F&& f) const {
    from = std::max(from, left);
    to = std::min(to, right);
    if (from >= to || y < top || y >= bottom) return;
    if (!rects) {
        f(from, to);
        return;
    }
    // Bands lie top-down, so the first that can hold row y is found by halves.
    const auto first =
        std::partition_point(rects->begin(), rects->end(), [y](const GdiRect& r) { return r.bottom <= y; });
    for (auto it = first; it != rects->end(); ++it) {
        const GdiRect& r = *it;
        if (r.top > y) break;
        if (r.bottom <= y) continue;
        const int64_t a = std::max<int64_t>(from, r.left), b = std::min<int64_t>(to, r.right);
        if (a < b) f(a, b);
    }
}

// The span [x0, x1) of row y of a box (right and bottom excluded) whose
// corners are cut by the ellipse of cornerWidth x cornerHeight (both already
// cut to the box; 0 for square corners). False when the row has no pixel.
bool GdiShapeRowSpan(const GdiRect& box, int64_t cornerWidth, int64_t cornerHeight, int64_t y, int64_t& x0,
                     int64_t& x1);

// Looks handles up among the live ones; null (and the last error set) when
// a handle is not live.
GdiObjectImpl* FindGdiObject(GdiObject handle, GdiKind kind);
GdiDCImpl* FindGdiDC(GdiDC handle);
// The pixels a context draws on; false when it has none (nothing to draw).
bool GetDCSurface(const GdiDCImpl& dc, GdiSurface& surface);
GdiSurface SurfaceOf(GdiBitmapImpl& bitmap);

// The start of every call: logs it and takes a test fault meant for it.
// False means the call must fail.
bool EnterGdiCall(const char* function, std::initializer_list<int64_t> args);
// Sets the last error and returns false.
bool GdiFail(uint32_t error);

} // namespace platform
