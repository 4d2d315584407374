#pragma once
// The drawing device of the framework: device contexts over 32-bit and 8-bit
// surfaces, regions as rectangle lists, solid pens and brushes, and the few
// drawing calls the drawers and the window painting make, all in software.
//
// Pixel rules (every call keeps to these):
// - Coordinates are device pixels; boxes (x, y, right, bottom) exclude right
//   and bottom. A box with right <= left or bottom <= top draws nothing and
//   succeeds: boxes are never swapped into shape.
// - Every call clips to its surface and to the context's clip region and
//   works on visible rows and columns only, so boxes of any size cost what
//   they show. Coordinates are computed in 64 bits.
// - A surface is 32-bit BGRA or 8-bit indices with a 256-entry colour table;
//   rows follow each other top-down, 4 x width (32-bit) or width (8-bit)
//   bytes apart. Only 32-bit surfaces are drawn on; an 8-bit surface can be a
//   source of BitBlt and StretchBlt, its pixels read as the colour table's
//   words.
// - Shapes (Rectangle, RoundRect, Ellipse): a pixel belongs to an ellipse
//   when its centre lies inside or on the ellipse inscribed in the box; a
//   round rectangle takes its corners from the ellipse of the corner size,
//   cut to the box. The pen of width w (0 counts as 1) outlines the shape:
//   a pixel of row y is inside when it lies in the shape's span of rows y - w
//   and y + w and at least w pixels from the ends of its own row's span; the
//   brush fills the inside, the pen everything else. Without a pen the brush
//   fills the whole shape. Both write their colour with alpha 255.
// - DrawFocusRect inverts B, G and R (alpha kept) of every other pixel of the
//   box's one-pixel frame, those whose distance from the box's top-left
//   corner (dx + dy) is even, each pixel once.
// - BitBlt copies whole pixel words (SRCCOPY only). StretchBlt takes, for
//   each destination pixel, the source pixel under its centre, box edge to
//   box edge: a box with a negative extent runs from x back to x + width, and
//   pixels are counted from x in the extent's direction, so destination
//   pixel k shows source pixel floor((k + 1/2) * |sw| / |dw|) and opposite
//   signs mirror. Destination pixels whose source pixel lies outside the
//   source surface are left alone; a stretch within one surface may read
//   what it has already written.
// - AlphaBlend with constant alpha S, div255(x) = (x + 128 + ((x + 128) >> 8))
//   >> 8 (x / 255 rounded): with premultiplied per-pixel alpha
//   s' = div255(s * S) for B, G, R and A, then d = s' + div255(d * (255 - a'))
//   for all four bytes (held at 255 if a source breaks premultiplication);
//   without it d = div255(s * S + d * (255 - S)). A source of another size is
//   stretched as StretchBlt. A negative extent, a source box that does not lie
//   inside the source surface, or a source that is not 32-bit fails.
// - An object selected into a context cannot be deleted (the call fails), so
//   no context ever draws with freed memory; deleting a stock object does
//   nothing and succeeds.
// - A failing call returns 0 (null) and sets the thread's last error.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ZColor.h"
#include "base/ZGeometry.h"

namespace platform {

struct GdiObjectImpl;
struct GdiDCImpl;
// Handles: opaque, checked against the live objects on every call.
using GdiObject = GdiObjectImpl*;
using GdiDC = GdiDCImpl*;

// Last errors.
enum : uint32_t {
    kGdiErrorNone = 0,
    kGdiErrorInvalidHandle = 6,
    kGdiErrorNotEnoughMemory = 8,
    kGdiErrorGeneral = 31,
    kGdiErrorNotSupported = 50,
    kGdiErrorInvalidParameter = 87,
    kGdiErrorBusy = 170, // the object is selected into a context
};
void SetGdiLastError(uint32_t error);
uint32_t GetGdiLastError();

// A box; right and bottom excluded.
struct GdiRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What a window hands the device for painting: 32-bit pixels, rows width
// apart. The window system implements it.
class GdiWindowSurface {
public:
    virtual ~GdiWindowSurface() = default;
    virtual ZColor* GetPixels() = 0;
    virtual ZSize GetSize() const = 0;
};
// The surface that the null window (the whole screen) draws on; none by
// default, so that drawing on the screen draws nothing.
void SetGdiScreenSurface(GdiWindowSurface* screen);

// --- Device contexts ---

// A context for a window (null: the screen); given back with ReleaseDC.
GdiDC GetDC(GdiWindowSurface* window);
bool ReleaseDC(GdiWindowSurface* window, GdiDC dc);
// A memory context (compatible with another, or with the screen when null)
// holding the stock 1 x 1 bitmap until a bitmap is selected.
GdiDC CreateCompatibleDC(GdiDC other);
bool DeleteDC(GdiDC dc);

// Selects a bitmap (memory contexts only), pen or brush and returns the one
// it replaces. Regions are selected with SelectClipRgn.
GdiObject SelectObject(GdiDC dc, GdiObject object);
// Region kinds SelectClipRgn returns.
enum : int32_t { kGdiRegionError = 0, kGdiRegionNull = 1, kGdiRegionSimple = 2, kGdiRegionComplex = 3 };
// Copies the region into the context as its clip; null clears the clip.
int32_t SelectClipRgn(GdiDC dc, GdiObject region);

// The bounds of what the context can draw on (its surface cut to its clip
// region) in `box`; the region kind, kGdiRegionNull when nothing is visible.
int32_t GetClipBox(GdiDC dc, GdiRect& box);

// --- Objects ---

bool DeleteObject(GdiObject object);
GdiObject CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// One span a row; taller regions than kGdiMaxRegionRows fail.
GdiObject CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
constexpr int64_t kGdiMaxRegionRows = int64_t{1} << 20;
// The rectangles of a region, top-down and left to right.
bool GetRegionRects(GdiObject region, std::vector<GdiRect>& rects);

enum : int32_t { kGdiPenSolid = 0, kGdiPenNull = 5 };
GdiObject CreatePen(int32_t style, int32_t width, ZColor color);
GdiObject CreateSolidBrush(ZColor color);
enum GdiStockObject : int32_t {
    kGdiWhiteBrush = 0,
    kGdiHollowBrush = 5,
    kGdiBlackPen = 7,
    kGdiDefaultBitmap = 21
};
GdiObject GetStockObject(GdiStockObject which);

// Sections: bitmaps whose memory the caller may address. 8-bit sections take
// their colour table from the palette's B, G, R and A bytes.
GdiObject CreateDIBSection32(ZSize size, void** bits);
GdiObject CreateDIBSection8(ZSize size, const ZColor palette[256], void** bits);
struct GdiBitmapInfo {
    int32_t width = 0, height = 0, rowBytes = 0, bitsPerPixel = 0;
    void* bits = nullptr;
};
bool GetBitmapInfo(GdiObject bitmap, GdiBitmapInfo& info);

// --- Drawing ---

bool Rectangle(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RoundRect(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
               int32_t cornerHeight);
bool Ellipse(GdiDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool DrawFocusRect(GdiDC dc, const GdiRect& rect);

constexpr uint32_t kGdiSrcCopy = 0x00CC0020;
bool BitBlt(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rop);
bool StretchBlt(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);

// Source over, constant alpha, alpha format 1 when the source carries
// premultiplied per-pixel alpha.
struct GdiBlendFunction {
    uint8_t operation = 0;
    uint8_t flags = 0;
    uint8_t constantAlpha = 255;
    uint8_t alphaFormat = 0;
};
bool AlphaBlend(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, GdiBlendFunction blend);

// --- Sections holding copies ---

// A 32-bit section holding a copy of the pixels, null when none can be made.
GdiObject CreateBitmap32From(const ZColor* pixels, ZSize size);
// An 8-bit section holding the palette and a copy of the index rows (width
// bytes each), null when none can be made.
GdiObject CreateBitmap8From(const ZColor palette[256], const uint8_t* indices, ZSize size);

// --- For tests: both are off unless a test turns them on (this thread) ---

// The next call of the named function fails ("AlphaBlend", "GetDC", ...).
void GdiFailNext(const char* function);
// Records each drawing and context call as one line ("AlphaBlend 0 0 3 4 ...").
void GdiSetCallLog(bool on);
std::vector<std::string> GdiTakeCallLog();
// Live handles (objects and contexts, stock objects not counted).
int64_t GdiLiveHandleCount();

} // namespace platform
