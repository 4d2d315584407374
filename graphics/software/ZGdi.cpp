/*
 * Wraps the device's handles so that failed drawing calls become exceptions and owned handles are
 * freed with their last reference. A constructor or Create method obtains a handle and hands it to
 * Attach, which stores it in a fresh record; Release later consults that record to decide whether
 * and how to free it. To draw on a bitmap, CreateDC makes a memory context, selects the bitmap and
 * narrows the clip, after which the shape and blit calls run on the context. Selecting writes the
 * replaced object into the selected object's own record, so deselecting must come before either is
 * released. The drawing calls turn inclusive edges into the exclusive edges or extents the device
 * expects, and the tiled blends split into plain AlphaBlend calls.
 */
#include "graphics/software/ZGdi.h"

#include <algorithm>
#include <cstring>

#include "base/ZException.h"
#include "graphics/software/ZGdiSystemBitmaps.h"

namespace {

constexpr char kOperationError[] = "GDI operation error.";
constexpr char kObjectNotInitialized[] = "Specified GDI object is not initialized.";

// Failed device calls carry kZErrDrawing, while failures to create a handle and uninitialised
// objects carry kZErrGeneral, so a catcher can tell them apart by code.
[[noreturn]] void ThrowOperationError() {
    throw ZException(kOperationError, kZErrDrawing);
}

void Check(bool succeeded) {
    if (!succeeded) ThrowOperationError();
}

// The device's exclusive edge of an inclusive one, held inside int32.
int32_t After(int32_t inclusive) {
    // A right edge of 9 becomes 10, so column 9 is still painted. The sum is taken in 64 bits
    // because INT32_MAX + 1 would overflow; that edge stays at INT32_MAX.
    return (int32_t)std::min<int64_t>((int64_t)inclusive + 1, INT32_MAX);
}

// The extent of an inclusive span, held inside int32.
int32_t Extent(int32_t first, int32_t last) {
    // Columns 10 to 19 give 10, and the empty span 5 to 4 gives 0. A span from INT32_MIN to
    // INT32_MAX is 2^32 pixels long and is held at INT32_MAX.
    return (int32_t)std::clamp<int64_t>((int64_t)last - first + 1, INT32_MIN, INT32_MAX);
}

// A context that was never attached, or was released, yields null here instead of dereferencing a
// missing record.
platform::GdiDC DC(const ZGdiHandleRecord* record) {
    return record ? static_cast<platform::GdiDC>(record->handle) : nullptr;
}

} // namespace

// --- ZGdiHandle ---

ZGdiHandle::~ZGdiHandle() = default;

// Calling it again is harmless, because an empty record returns at once. The handle is freed while
// the record still exists, since ReleaseHandle reads the handle, kind and window from it.
void ZGdiHandle::Release() {
    if (!record) return;
    if (--record->referenceCount > 0) {
        // Another wrapper shares the record and owns it from here on.
        (void)record.release();
        // The pointer is let go without deleting the record, so neither the record nor its handle
        // is freed here.
        return;
    }
    // A foreign context, a stock object or a system bitmap's handle has owned 0: only the record
    // goes, and the handle lives on with its owner.
    if (record->handle && record->owned) {
        ReleaseHandle();
        record->handle = nullptr;
    }
    record.reset();
}

// The old handle is freed before the new one is stored, so a wrapper holds at most one. The new
// record starts with a count of 1 and no remembered selection. Kind and window matter only to
// contexts, and objects pass 0 and null.
void ZGdiHandle::Attach(void* handle, int32_t owned, int32_t kind, platform::GdiWindowSurface* window) {
    Release();
    record = std::make_unique<ZGdiHandleRecord>();
    record->handle = handle;
    record->owned = owned;
    record->kind = kind;
    record->window = window;
}

// --- ZDeviceContext ---

ZDeviceContext::ZDeviceContext(platform::GdiWindowSurface* window) {
    CreateForWindow(window);
}

// Release must run here and not in the base destructor: it calls the virtual ReleaseHandle, which
// no longer reaches this class once the base is being destroyed.
ZDeviceContext::~ZDeviceContext() {
    Release();
}

// Runs from Release with the record still set. A context from GetDC has to be returned together
// with the window it came from, which is why the record keeps both kind and window.
void ZDeviceContext::ReleaseHandle() {
    if (record->kind == 1)
        platform::ReleaseDC(record->window, DC(record.get()));
    else
        platform::DeleteDC(DC(record.get()));
}

// The old context goes first, so when GetDC fails the wrapper is left empty and not holding its
// former context.
void ZDeviceContext::CreateForWindow(platform::GdiWindowSurface* window) {
    Release();
    platform::GdiDC dc = platform::GetDC(window);
    if (!dc) throw ZException("Could create device context for a window.", kZErrGeneral);
    Attach(dc, 1, 1, window);
}

// A null reference context asks for a memory context that matches the screen. It has no useful
// drawing surface until a bitmap is selected into it, as CreateDC does.
void ZDeviceContext::CreateCompatible() {
    Release();
    platform::GdiDC dc = platform::CreateCompatibleDC(nullptr);
    if (!dc) throw ZException("Could not create device context compatible with desktop.", kZErrGeneral);
    Attach(dc, 1, 0, nullptr);
}

void ZDeviceContext::CreateCompatibleWith(const ZDeviceContext& other) {
    platform::GdiDC base = other.GetHandle();
    Release();
    platform::GdiDC dc = platform::CreateCompatibleDC(base);
    if (!dc) throw ZException("Could not close a device context.", kZErrGeneral);
    Attach(dc, 1, 0, nullptr);
}

// Whatever was held before is released by Attach; the foreign context is stored with owned 0.
void ZDeviceContext::WrapForeign(platform::GdiDC dc) {
    Attach(dc, 0, 0, nullptr);
}

platform::GdiDC ZDeviceContext::GetHandle() const {
    return DC(record.get());
}

// The object needs both a record and a handle, since a wrapper built around a null handle has a
// record all the same. A record has room for one previous selection, so selecting the object a
// second time before deselecting it overwrites what the first selection replaced.
void ZDeviceContext::SelectObject(ZGdiObject& object) {
    ZGdiHandleRecord* objectRecord = const_cast<ZGdiHandleRecord*>(object.GetRecord());
    if (!objectRecord || !objectRecord->handle) throw ZException(kObjectNotInitialized, kZErrGeneral);
    // Failure is judged by the last error, so it is cleared first; otherwise an error left by an
    // earlier call would be taken for this one's.
    platform::SetGdiLastError(0);
    platform::GdiObject previous = platform::SelectObject(GetHandle(), object.GetHandle());
    if (platform::GetGdiLastError() != 0) ThrowOperationError();
    // Stored only after success, so a failed selection leaves the record as it was.
    objectRecord->previousSelection = previous;
}

// Must be given the context the object was selected into, as the record does not say which one
// that was. An object that replaced nothing leaves the context unchanged. The remembered selection
// is not cleared, and the device's result is not checked.
void ZDeviceContext::DeselectObject(ZGdiObject& object) {
    const ZGdiHandleRecord* objectRecord = object.GetRecord();
    if (!objectRecord) throw ZException(kObjectNotInitialized, kZErrGeneral);
    if (objectRecord->previousSelection)
        platform::SelectObject(GetHandle(),
                               static_cast<platform::GdiObject>(objectRecord->previousSelection));
}

void DeselectGdiObject(ZGdiObject& object, ZDeviceContext& context) {
    context.DeselectObject(object);
}

void ZDeviceContext::SelectClipRegion(ZGdiRegion& region) {
    if (!region.GetRecord() || !region.GetHandle())
        throw ZException("Specified clipping region not initialized.", kZErrGeneral);
    // Only the error result throws; an empty resulting region is accepted, and drawing is then
    // clipped away.
    if (platform::SelectClipRgn(GetHandle(), region.GetHandle()) == platform::kGdiRegionError)
        ThrowOperationError();
}

void ZDeviceContext::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(platform::Rectangle(GetHandle(), left, top, After(right), After(bottom)));
}

void ZDeviceContext::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Check(platform::Ellipse(GetHandle(), left, top, After(right), After(bottom)));
}

void ZDeviceContext::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const platform::GdiRect rect{left, top, After(right), After(bottom)};
    Check(platform::DrawFocusRect(GetHandle(), rect));
}

// Only the edges are inclusive and need After; the corner sizes are extents already.
void ZDeviceContext::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                               int32_t cornerHeight) {
    Check(
        platform::RoundRect(GetHandle(), left, top, After(right), After(bottom), cornerWidth, cornerHeight));
}

// Unlike the shapes and AlphaBlend, this and StretchBlt take widths and heights, which go to the
// device unchanged.
void ZDeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const ZDeviceContext& source,
                            int32_t sourceX, int32_t sourceY, uint32_t rop) {
    Check(platform::BitBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY, rop));
}

void ZDeviceContext::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height,
                                const ZDeviceContext& source, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    Check(platform::StretchBlt(GetHandle(), x, y, width, height, source.GetHandle(), sourceX, sourceY,
                               sourceWidth, sourceHeight, rop));
}

void ZDeviceContext::AlphaBlend(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                int32_t perPixelAlpha) {
    // Equal edges are a span of one pixel and still draw. Only the destination is tested here; the
    // tiled versions test their source before they call.
    if (right < left || bottom < top) return;
    platform::GdiBlendFunction blend;
    blend.constantAlpha = alpha;
    blend.alphaFormat = perPixelAlpha ? 1 : 0;
    Check(platform::AlphaBlend(GetHandle(), left, top, Extent(left, right), Extent(top, bottom),
                               source.GetHandle(), sourceLeft, sourceTop, Extent(sourceLeft, sourceRight),
                               Extent(sourceTop, sourceBottom), blend));
}

namespace {

// The tiles of one axis: tile starts from `first` every `size` pixels while
// they reach `last`, skipping those wholly outside what the context shows
// [visibleFirst, visibleLast]. Calls f(start, end) with end cut to last.
template <class F>
void ForEachTile(int64_t first, int64_t last, int64_t size, int64_t visibleFirst, int64_t visibleLast,
                 F&& f) {
    // Whole tiles before the visible part are jumped over, which keeps the pattern in phase. With
    // first 10, size 4 and visibleFirst 19, skip is 2 and the loop starts at 18, whose tile 18 to
    // 21 covers 19.
    const int64_t skip = visibleFirst > first ? (visibleFirst - first) / size : 0;
    // The visible edge only stops new tiles from starting. A tile that crosses it keeps its full
    // length, and the device's clip cuts it; only last shortens a tile. The 64-bit arithmetic lets
    // start + size pass INT32_MAX without wrapping.
    const int64_t end = std::min(last, visibleLast);
    for (int64_t start = first + skip * size; start <= end; start += size)
        f(start, std::min(start + size - 1, last));
}

// The rows and columns the context can show, inclusive; an empty box when none.
void VisibleBox(platform::GdiDC dc, int64_t& left, int64_t& top, int64_t& right, int64_t& bottom) {
    platform::GdiRect box;
    // Covers both an error and an empty clip. The box 0 to -1 stops ForEachTile before its first
    // tile for a destination that starts at 0 or later.
    if (platform::GetClipBox(dc, box) <= platform::kGdiRegionNull) {
        left = top = 0;
        right = bottom = -1;
        return;
    }
    // The device's box excludes its right and bottom edges, so each loses one to become inclusive.
    left = box.left, top = box.top, right = (int64_t)box.right - 1, bottom = (int64_t)box.bottom - 1;
}

} // namespace

void ZDeviceContext::AlphaBlendTiledV(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                      int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                      int32_t perPixelAlpha) {
    // Computed in 64 bits because the rows 0 to INT32_MAX number one more than an int32 holds. A
    // positive size is also what ForEachTile needs, since it divides by it and steps by it.
    const int64_t tileHeight = (int64_t)sourceBottom - sourceTop + 1;
    if (tileHeight <= 0 || sourceRight < sourceLeft) return;
    int64_t vl, vt, vr, vb;
    VisibleBox(GetHandle(), vl, vt, vr, vb);
    ForEachTile(top, bottom, tileHeight, vt, vb, [&](int64_t y, int64_t y2) {
        // The source is cut by as many rows as the tile, so rows are never squeezed. Source rows 0
        // to 9 over destination rows 0 to 24 give tiles 0 to 9, 10 to 19 and 20 to 24, the last
        // one reading only source rows 0 to 4.
        AlphaBlend(left, (int32_t)y, right, (int32_t)y2, source, sourceLeft, sourceTop, sourceRight,
                   (int32_t)(sourceTop + (y2 - y)), alpha, perPixelAlpha);
    });
}

void ZDeviceContext::AlphaBlendTiledH(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                      int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                      int32_t perPixelAlpha) {
    const int64_t tileWidth = (int64_t)sourceRight - sourceLeft + 1;
    if (tileWidth <= 0 || sourceBottom < sourceTop) return;
    int64_t vl, vt, vr, vb;
    VisibleBox(GetHandle(), vl, vt, vr, vb);
    // The same cutting as in AlphaBlendTiledV, turned to columns: the last tile narrows its source
    // to match, while each tile is stretched over the full height.
    ForEachTile(left, right, tileWidth, vl, vr, [&](int64_t x, int64_t x2) {
        AlphaBlend((int32_t)x, top, (int32_t)x2, bottom, source, sourceLeft, sourceTop,
                   (int32_t)(sourceLeft + (x2 - x)), sourceBottom, alpha, perPixelAlpha);
    });
}

void ZDeviceContext::AlphaBlendTiled(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     const ZDeviceContext& source, int32_t sourceLeft, int32_t sourceTop,
                                     int32_t sourceRight, int32_t sourceBottom, uint8_t alpha,
                                     int32_t perPixelAlpha) {
    const int64_t tileWidth = (int64_t)sourceRight - sourceLeft + 1;
    const int64_t tileHeight = (int64_t)sourceBottom - sourceTop + 1;
    if (tileWidth <= 0 || tileHeight <= 0) return;
    int64_t vl, vt, vr, vb;
    VisibleBox(GetHandle(), vl, vt, vr, vb);
    // Rows of tiles outside, columns inside. Both axes cut the source together with the tile, so
    // every blend here is unscaled, and the corner tile may be cut both ways.
    ForEachTile(top, bottom, tileHeight, vt, vb, [&](int64_t y, int64_t y2) {
        ForEachTile(left, right, tileWidth, vl, vr, [&](int64_t x, int64_t x2) {
            AlphaBlend((int32_t)x, (int32_t)y, (int32_t)x2, (int32_t)y2, source, sourceLeft, sourceTop,
                       (int32_t)(sourceLeft + (x2 - x)), (int32_t)(sourceTop + (y2 - y)), alpha,
                       perPixelAlpha);
        });
    });
}

// --- Objects ---

ZGdiObject::ZGdiObject(platform::GdiObject handle, bool owned) {
    // A null handle still gets a record, so IsInitialized is true while GetHandle returns null.
    // SelectObject and SelectClipRegion therefore test the handle as well.
    Attach(handle, owned ? 1 : 0, 0, nullptr);
}

// The derived regions, pens, brushes and bitmaps need no destructor of their own, because they add
// no ReleaseHandle and this one serves them.
ZGdiObject::~ZGdiObject() {
    Release();
}

void ZGdiObject::ReleaseHandle() {
    platform::DeleteObject(GetHandle());
}

platform::GdiObject ZGdiObject::GetHandle() const {
    return record ? static_cast<platform::GdiObject>(record->handle) : nullptr;
}

ZGdiRegion::ZGdiRegion(int32_t left, int32_t top, int32_t right, int32_t bottom, bool rectangular) {
    platform::GdiObject made = rectangular
                                   ? platform::CreateRectRgn(left, top, After(right), After(bottom))
                                   : platform::CreateEllipticRgn(left, top, After(right), After(bottom));
    if (!made) throw ZException("Could not create rectangular region.", kZErrGeneral);
    Attach(made, 1, 0, nullptr);
}

ZGdiPen::ZGdiPen(int32_t width, const ZColor& color, int32_t style) {
    platform::GdiObject made = platform::CreatePen(style, width, color);
    if (!made) throw ZException("Could not create system pen.", kZErrGeneral);
    Attach(made, 1, 0, nullptr);
}

ZGdiBrush::ZGdiBrush() {
    // A hollow brush leaves the inside of a shape unpainted, so only the pen's outline shows.
    platform::GdiObject stock = platform::GetStockObject(platform::kGdiHollowBrush);
    if (!stock) throw ZException("Could not create hollow brush.", kZErrGeneral);
    Attach(stock, 0, 0, nullptr);
}

ZGdiBrush::ZGdiBrush(const ZColor& color) {
    platform::GdiObject made = platform::CreateSolidBrush(color);
    if (!made) throw ZException("Could not create solid brush.", kZErrGeneral);
    Attach(made, 1, 0, nullptr);
}

ZGdiBitmap::ZGdiBitmap(platform::GdiObject handle, bool owned) : ZGdiObject(handle, owned) {
    UpdateSize();
    // The whole bitmap in inclusive edges: a size of 100 by 50 gives 0, 0, 99, 49. When the size
    // is unknown the clip is the empty 0, 0, -1, -1.
    clip = {0, 0, width - 1, height - 1};
}

ZGdiBitmap::ZGdiBitmap(const ZSystemBitmap& system) {
    // Without a handle no record is made and the size stays 0, so CreateDC would throw at
    // SelectObject. The clip is copied either way. The handle is only borrowed, so the system
    // bitmap must outlive the use of this wrapper.
    if (platform::GdiObject handle = GetSystemBitmapHandle(&system)) {
        Attach(handle, 0, 0, nullptr);
        UpdateSize();
    }
    clip = GetSystemBitmapClip(&system);
}

void ZGdiBitmap::UpdateSize() {
    platform::GdiBitmapInfo info;
    if (GetHandle() && platform::GetBitmapInfo(GetHandle(), info)) {
        width = info.width;
        height = info.height;
    } else {
        width = height = 0;
    }
}

bool IsDeviceSection(const ZSystemBitmap* system) {
    return system && GetSystemBitmapHandle(system) != nullptr;
}

// Anything the context held before is released by CreateCompatible. The clip is read once, so a
// later change to it does not reach a context already made.
ZDeviceContext& ZGdiBitmap::CreateDC(ZDeviceContext& context) {
    try {
        context.CreateCompatible();
        context.SelectObject(*this);
        // Compares the inclusive clip with the size: for a width of 100 a right edge of 99 is the
        // full width. A clip equal to the whole bitmap needs no region.
        if (clip.left != 0 || clip.top != 0 || clip.right + 1 != width || clip.bottom + 1 != height) {
            ZGdiRegion region(clip.left, clip.top, clip.right, clip.bottom, true);
            // The region object is destroyed at the end of this block; the clip stays in force
            // because the device keeps its own copy of a selected clip region.
            context.SelectClipRegion(region);
        }
    } catch (...) {
        // The caller gets back either a context ready for drawing or an empty one, never one half
        // set up.
        context.Release();
        throw;
    }
    return context;
}

// --- Sections ---

platform::GdiObject CreateGdiBitmap32(int32_t width, int32_t height, const void* pixels) {
    // The untyped memory is read as ZColor values, so it must hold width times height of them.
    return platform::CreateBitmap32From(static_cast<const ZColor*>(pixels), {width, height});
}

platform::GdiObject CreateGdiBitmap8(int32_t width, int32_t height, uint8_t** bits, const ZColor* palette) {
    void* memory = nullptr;
    platform::GdiObject made = platform::CreateDIBSection8({width, height}, palette, &memory);
    // The pointer is optional, and is written on failure too, so the result decides whether it may
    // be used. The memory belongs to the section and goes away with it.
    if (bits) *bits = static_cast<uint8_t*>(memory);
    // A section without reachable index memory counts as a failure, and it is deleted first so
    // that the handle does not leak.
    if (made && !memory) {
        platform::DeleteObject(made);
        return nullptr;
    }
    return made;
}

platform::GdiObject CreateGdiBitmap8From(int32_t width, int32_t height, const uint8_t* indices,
                                         const ZColor* palette) {
    return platform::CreateBitmap8From(palette, indices, {width, height});
}
