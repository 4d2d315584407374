// Handles, contexts, objects, regions, the last error and the test switches.

#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/gdi/GdiInternal.h"

namespace platform {

namespace {

// Every live handle, so that a stale or foreign handle is refused rather than
// followed. Guarded by `mutex`.
struct GdiTable {
    // Guards the two maps, not the fields of the objects in them. It is not recursive, so
    // Register, DestroyContext and the lookups must not be called while it is held.
    std::mutex mutex;
    // The key is the object's own address, which is also the handle. A lookup compares addresses
    // and never follows the caller's value; the mapped pointer owns the object, so erasing an
    // entry destroys it.
    std::unordered_map<GdiObjectImpl*, std::unique_ptr<GdiObjectImpl>> objects;
    std::unordered_map<GdiDCImpl*, std::unique_ptr<GdiDCImpl>> contexts;
};

GdiTable& Table() {
    static GdiTable* table = new GdiTable; // lives for the process: handles may outlive statics
    return *table;
}

// Kept per thread, so a failure on one thread does not replace the code another is about to read.
// Calls that succeed leave it as it was, so it tells something only after a failure.
thread_local uint32_t lastError = 0;
thread_local std::string failNext;
thread_local bool logOn = false;
thread_local std::vector<std::string> callLog;

// Not owned. Stands in for the window of contexts made with a null window, and unlike the test
// switches above it is shared by all threads.
GdiWindowSurface* screenSurface = nullptr;

// Hands ownership to the table and returns the address as the handle. The address is taken before
// the move empties `object`, and stays valid until the entry is erased.
template <class T> T* Register(std::unique_ptr<T> object) {
    T* raw = object.get();
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    // The maps hold different types, so the branch not taken must be dropped at compile time; a
    // plain `if` would not compile.
    if constexpr (std::is_same_v<T, GdiDCImpl>)
        table.contexts.emplace(raw, std::move(object));
    else
        table.objects.emplace(raw, std::move(object));
    return raw;
}

// Makes the shared objects once, on the first call from any thread, and registers them so that the
// lookups accept them like any other handle. A value outside the four cases gives null and leaves
// the last error alone.
GdiObjectImpl* Stock(GdiStockObject which) {
    static GdiObjectImpl* stock[4] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        auto white = std::make_unique<GdiBrushImpl>();
        white->color = ZColor(0xFFFFFFFF);
        auto hollow = std::make_unique<GdiBrushImpl>();
        hollow->hollow = true;
        auto black = std::make_unique<GdiPenImpl>();
        black->color = ZColor(0xFF000000);
        auto bitmap = std::make_unique<GdiBitmapImpl>();
        bitmap->width = bitmap->height = 1;
        bitmap->rowBytes = 4;
        bitmap->memory.reset(new uint8_t[4]());
        // The order here must match the indices returned by the switch below.
        std::unique_ptr<GdiObjectImpl> made[4] = {std::move(white), std::move(hollow), std::move(black),
                                                  std::move(bitmap)};
        for (int i = 0; i < 4; ++i) {
            // Marked before Register makes the object visible to others, so it is never counted or
            // deleted as an ordinary one.
            made[i]->stock = true;
            stock[i] = Register(std::move(made[i]));
        }
    });
    switch (which) {
    case kGdiWhiteBrush:
        return stock[0];
    case kGdiHollowBrush:
        return stock[1];
    case kGdiBlackPen:
        return stock[2];
    case kGdiDefaultBitmap:
        return stock[3];
    }
    return nullptr;
}

// Keeps `selections` equal to the number of slots holding an object, which DeleteObject and
// SelectObject rely on. Choosing the object already in the slot goes from 1 to 0 and back to 1.
void Select(GdiObjectImpl*& slot, GdiObjectImpl* object) {
    if (slot) --slot->selections;
    slot = object;
    if (slot) ++slot->selections;
}

// Fills the slots before registering, so a context that can be looked up has a pen and a brush. A
// window context keeps a null bitmap, since its pixels come from the window; a memory context
// starts on the shared 1 x 1 bitmap.
GdiDC NewContext(bool isWindow, GdiWindowSurface* window) {
    auto dc = std::make_unique<GdiDCImpl>();
    dc->isWindow = isWindow;
    dc->window = window;
    Select(dc->pen, Stock(kGdiBlackPen));
    Select(dc->brush, Stock(kGdiWhiteBrush));
    if (!isWindow) Select(dc->bitmap, Stock(kGdiDefaultBitmap));
    return Register(std::move(dc));
}

// Emptying the slots first lowers the counts, so that the objects can be deleted once the context
// is gone. The objects themselves stay alive; `dc` is dangling on return.
void DestroyContext(GdiDCImpl* dc) {
    Select(dc->bitmap, nullptr);
    Select(dc->pen, nullptr);
    Select(dc->brush, nullptr);
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.contexts.erase(dc);
}

GdiRegionImpl* NewRegion() {
    return Register(std::make_unique<GdiRegionImpl>());
}

// Goes by the number of rectangles, not the outline: the 4 x 4 ellipse is stored as four one-row
// rectangles and so counts as complex.
int32_t RegionKind(const std::vector<GdiRect>& rects) {
    if (rects.empty()) return kGdiRegionNull;
    return rects.size() == 1 ? kGdiRegionSimple : kGdiRegionComplex;
}

} // namespace

void SetGdiLastError(uint32_t error) {
    lastError = error;
}

uint32_t GetGdiLastError() {
    return lastError;
}

// Returning false lets a bool function fail in one statement; those that return handles write
// `GdiFail(code), nullptr`.
bool GdiFail(uint32_t error) {
    lastError = error;
    return false;
}

// Logs before looking for a fault, so a call made to fail still shows up. Rectangle with 0, 0, 10,
// 5 gives the line "Rectangle 0 0 10 5".
bool EnterGdiCall(const char* function, std::initializer_list<int64_t> args) {
    if (logOn) {
        std::string line = function;
        for (int64_t a : args)
            line += " " + std::to_string(a);
        callLog.push_back(std::move(line));
    }
    if (!failNext.empty() && failNext == function) {
        // Cleared before failing, so one request fails one call. Calls by other names pass and
        // leave the fault waiting.
        failNext.clear();
        return GdiFail(kGdiErrorGeneral);
    }
    return true;
}

// Holds a single name for the calling thread: a second request replaces the first, and null
// cancels it.
void GdiFailNext(const char* function) {
    failNext = function ? function : "";
}

// Switching either way drops the lines gathered so far, so they must be taken before logging is
// turned off.
void GdiSetCallLog(bool on) {
    logOn = on;
    callLog.clear();
}

// Moves the lines out and leaves an empty log behind; logging itself stays as it was.
std::vector<std::string> GdiTakeCallLog() {
    return std::exchange(callLog, {});
}

int64_t GdiLiveHandleCount() {
    // Must come before the lock: the first call registers the stock objects, which takes the same
    // mutex.
    Stock(kGdiWhiteBrush);
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    int64_t n = (int64_t)table.contexts.size();
    for (const auto& entry : table.objects)
        n += entry.first->stock ? 0 : 1;
    return n;
}

namespace {

// Accepts objects of all kinds, for SelectObject, which picks the slot by kind. The lock ends with
// the lookup, before the caller uses the pointer.
GdiObjectImpl* FindAnyGdiObject(GdiObject handle) {
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) {
        lastError = kGdiErrorInvalidHandle;
        return nullptr;
    }
    return it->first;
}

} // namespace

// A live object of the wrong kind is reported just like a dead handle. Callers rely on this check
// when they static_cast the result to the type that belongs to `kind`.
GdiObjectImpl* FindGdiObject(GdiObject handle, GdiKind kind) {
    GdiObjectImpl* found = FindAnyGdiObject(handle);
    if (found && found->kind != kind) {
        lastError = kGdiErrorInvalidHandle;
        return nullptr;
    }
    return found;
}

GdiDCImpl* FindGdiDC(GdiDC handle) {
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.contexts.find(handle);
    if (it == table.contexts.end()) {
        lastError = kGdiErrorInvalidHandle;
        return nullptr;
    }
    return it->first;
}

// The result borrows the bitmap's memory and palette, so it must not outlive the bitmap. The
// palette is set for 32-bit bitmaps too; bitsPerPixel, not a null palette, tells the formats
// apart.
GdiSurface SurfaceOf(GdiBitmapImpl& bitmap) {
    GdiSurface s;
    s.bits = bitmap.memory.get();
    s.width = bitmap.width;
    s.height = bitmap.height;
    s.rowBytes = bitmap.rowBytes;
    s.bitsPerPixel = bitmap.bitsPerPixel;
    s.palette = bitmap.palette;
    return s;
}

// Asks for pixels and size afresh on each call, so a window that has changed since GetDC is drawn
// at its present size. False leaves the last error untouched, because having nothing to draw on is
// not a failure.
bool GetDCSurface(const GdiDCImpl& dc, GdiSurface& surface) {
    if (!dc.isWindow) {
        if (!dc.bitmap) return false;
        surface = SurfaceOf(static_cast<GdiBitmapImpl&>(*dc.bitmap));
        return surface.bits != nullptr;
    }
    GdiWindowSurface* window = dc.window ? dc.window : screenSurface;
    if (!window || !window->GetPixels()) return false;
    const ZSize size = window->GetSize();
    if (size.width <= 0 || size.height <= 0) return false;
    surface.bits = reinterpret_cast<uint8_t*>(window->GetPixels());
    surface.width = size.width;
    surface.height = size.height;
    // Window pixels are taken as packed 32-bit rows, so a width of 100 gives a stride of 400
    // bytes.
    surface.rowBytes = size.width * 4;
    surface.bitsPerPixel = 32;
    surface.palette = nullptr;
    return true;
}

// Keeps a pointer to the context's clip list rather than a copy, so the clipper must not outlive
// the context or a change of its clip region.
GdiClipper::GdiClipper(const GdiDCImpl& dc, const GdiSurface& surface)
    : right(surface.width), bottom(surface.height) {
    if (!dc.hasClip) return;
    rects = &dc.clip;
    // A region without rectangles hides everything: with top at 0, a bottom of 0 leaves no rows.
    // Returning here also keeps front() and back() below from being called on an empty list.
    if (dc.clip.empty()) {
        bottom = 0;
        return;
    }
    // The region's bounds narrow the rows and columns walked at all.
    int64_t l = INT64_MAX, r = INT64_MIN;
    for (const GdiRect& c : dc.clip) {
        l = std::min<int64_t>(l, c.left);
        r = std::max<int64_t>(r, c.right);
    }
    // Left and right need the scan above, but the list is sorted in bands, so its first rectangle
    // has the smallest top and its last the largest bottom. On a surface 100 wide, columns 10 to
    // 150 become 10 to 100. A region wholly off the surface leaves left >= right or top >= bottom,
    // which ForSpans and GetClipBox treat as empty.
    left = std::max<int64_t>(left, l);
    right = std::min<int64_t>(right, r);
    top = std::max<int64_t>(top, dc.clip.front().top);
    bottom = std::min<int64_t>(bottom, dc.clip.back().bottom);
}

void SetGdiScreenSurface(GdiWindowSurface* screen) {
    screenSurface = screen;
}

// Each call makes a new context. Whether the window has pixels is not asked here but when
// something is drawn.
GdiDC GetDC(GdiWindowSurface* window) {
    if (!EnterGdiCall("GetDC", {window ? 1 : 0})) return nullptr;
    return NewContext(true, window);
}

bool ReleaseDC(GdiWindowSurface* window, GdiDC handle) {
    if (!EnterGdiCall("ReleaseDC", {window ? 1 : 0})) return false;
    GdiDCImpl* dc = FindGdiDC(handle);
    if (!dc) return false;
    // The window must be the one given to GetDC, null included for the screen. Memory contexts are
    // refused here and end through DeleteDC, which in turn refuses window contexts.
    if (!dc->isWindow || dc->window != window) return GdiFail(kGdiErrorInvalidParameter);
    DestroyContext(dc);
    return true;
}

GdiDC CreateCompatibleDC(GdiDC other) {
    if (!EnterGdiCall("CreateCompatibleDC", {other ? 1 : 0})) return nullptr;
    // `other` only has to be null or live; nothing is taken over from it.
    if (other && !FindGdiDC(other)) return nullptr;
    return NewContext(false, nullptr);
}

bool DeleteDC(GdiDC handle) {
    if (!EnterGdiCall("DeleteDC", {})) return false;
    GdiDCImpl* dc = FindGdiDC(handle);
    if (!dc) return false;
    if (dc->isWindow) return GdiFail(kGdiErrorInvalidParameter);
    DestroyContext(dc);
    return true;
}

// Returns the object it replaces, so that the caller can select it back later. Null means failure,
// with the old selection unchanged.
GdiObject SelectObject(GdiDC handle, GdiObject object) {
    if (!EnterGdiCall("SelectObject", {})) return nullptr;
    GdiDCImpl* dc = FindGdiDC(handle);
    if (!dc) return nullptr;
    GdiObjectImpl* found = FindAnyGdiObject(object);
    if (!found) return nullptr;
    if (found->kind == GdiKind::Region) return GdiFail(kGdiErrorInvalidParameter), nullptr;
    GdiObjectImpl** slot = found->kind == GdiKind::Pen     ? &dc->pen
                           : found->kind == GdiKind::Brush ? &dc->brush
                                                           : &dc->bitmap;
    if (found->kind == GdiKind::Bitmap) {
        // A bitmap draws through one memory context at a time.
        if (dc->isWindow) return GdiFail(kGdiErrorInvalidParameter), nullptr;
        // Selecting the same bitmap again is allowed, and the stock bitmap may sit in many
        // contexts at once. Otherwise a count above 0 means that another context holds it. Pens
        // and brushes have no such limit.
        if (found != dc->bitmap && found->selections > 0 && !found->stock)
            return GdiFail(kGdiErrorBusy), nullptr;
    }
    GdiObjectImpl* previous = *slot;
    Select(*slot, found);
    return previous;
}

int32_t SelectClipRgn(GdiDC handle, GdiObject region) {
    if (!EnterGdiCall("SelectClipRgn", {})) return kGdiRegionError;
    GdiDCImpl* dc = FindGdiDC(handle);
    if (!dc) return kGdiRegionError;
    // No region means no clipping, unlike an empty region, which hides everything.
    if (!region) {
        dc->hasClip = false;
        dc->clip.clear();
        return kGdiRegionSimple;
    }
    auto* found = static_cast<GdiRegionImpl*>(FindGdiObject(region, GdiKind::Region));
    if (!found) return kGdiRegionError;
    // A copy, so the region can be deleted afterwards without affecting the context.
    dc->clip = found->rects;
    dc->hasClip = true;
    return RegionKind(dc->clip);
}

// Does not go through EnterGdiCall, so it is neither logged nor open to test faults. The box stays
// all zero unless some of the surface is visible.
int32_t GetClipBox(GdiDC handle, GdiRect& box) {
    box = {};
    GdiDCImpl* dc = FindGdiDC(handle);
    if (!dc) return kGdiRegionError;
    GdiSurface surface;
    if (!GetDCSurface(*dc, surface)) return kGdiRegionNull;
    const GdiClipper clip(*dc, surface);
    if (clip.Left() >= clip.Right() || clip.Top() >= clip.Bottom()) return kGdiRegionNull;
    box = {(int32_t)clip.Left(), (int32_t)clip.Top(), (int32_t)clip.Right(), (int32_t)clip.Bottom()};
    // Judged by the whole region, even when only one of its rectangles lies on the surface.
    return dc->hasClip && dc->clip.size() > 1 ? kGdiRegionComplex : kGdiRegionSimple;
}

bool DeleteObject(GdiObject handle) {
    if (!EnterGdiCall("DeleteObject", {})) return false;
    GdiTable& table = Table();
    // Held from the search to the erase, so two threads deleting the same handle cannot both find
    // it.
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) return GdiFail(kGdiErrorInvalidHandle);
    // Deleting a stock object reports success but keeps it, as other contexts share it.
    if (it->first->stock) return true;
    // Erasing a selected object would leave a context's slot dangling. Select another in its place
    // or destroy the context first.
    if (it->first->selections > 0) return GdiFail(kGdiErrorBusy);
    table.objects.erase(it);
    return true;
}

GdiObject CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!EnterGdiCall("CreateRectRgn", {left, top, right, bottom})) return nullptr;
    GdiRegionImpl* region = NewRegion();
    // An empty or reversed box still gives a valid handle, to a region without rectangles.
    if (right > left && bottom > top) region->rects.push_back({left, top, right, bottom});
    return region;
}

GdiObject CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!EnterGdiCall("CreateEllipticRgn", {left, top, right, bottom})) return nullptr;
    const GdiRect box{left, top, right, bottom};
    // Each row can cost a rectangle, so the height is limited before any work. The subtraction is
    // done in 64 bits, as the difference of two int32 values may not fit in 32.
    if ((int64_t)bottom - top > kGdiMaxRegionRows) return GdiFail(kGdiErrorNotEnoughMemory), nullptr;
    std::vector<GdiRect> rects;
    if (right > left && bottom > top) {
        const int64_t w = (int64_t)right - left, h = (int64_t)bottom - top;
        for (int64_t y = top; y < bottom; ++y) {
            int64_t x0, x1;
            // Corners as large as the box make the shape a full ellipse. Walking down in one-row
            // bands gives the order GdiRegionImpl requires. A 4 x 4 box at 0, 0 gives columns 1 to
            // 3, 0 to 4, 0 to 4 and 1 to 3.
            if (GdiShapeRowSpan(box, w, h, y, x0, x1))
                rects.push_back({(int32_t)x0, (int32_t)y, (int32_t)x1, (int32_t)(y + 1)});
        }
    }
    GdiRegionImpl* region = NewRegion();
    region->rects = std::move(rects);
    return region;
}

bool GetRegionRects(GdiObject handle, std::vector<GdiRect>& rects) {
    auto* region = static_cast<GdiRegionImpl*>(FindGdiObject(handle, GdiKind::Region));
    if (!region) return false;
    rects = region->rects;
    return true;
}

GdiObject CreatePen(int32_t style, int32_t width, ZColor color) {
    if (!EnterGdiCall("CreatePen", {style, width})) return nullptr;
    if (style != kGdiPenSolid && style != kGdiPenNull) return GdiFail(kGdiErrorInvalidParameter), nullptr;
    auto pen = std::make_unique<GdiPenImpl>();
    pen->style = style;
    // Widths of 0 and below become 1, so a solid pen draws at least one pixel.
    pen->width = std::max(width, 1);
    pen->color = color;
    return Register(std::move(pen));
}

GdiObject CreateSolidBrush(ZColor color) {
    if (!EnterGdiCall("CreateSolidBrush", {})) return nullptr;
    auto brush = std::make_unique<GdiBrushImpl>();
    brush->color = color;
    return Register(std::move(brush));
}

GdiObject GetStockObject(GdiStockObject which) {
    if (!EnterGdiCall("GetStockObject", {which})) return nullptr;
    return Stock(which);
}

namespace {

GdiObject NewSection(ZSize size, int32_t bitsPerPixel, const ZColor* palette, void** bits) {
    // Cleared first, so every failure below leaves the caller with null.
    if (bits) *bits = nullptr;
    if (size.width <= 0 || size.height <= 0) return GdiFail(kGdiErrorInvalidParameter), nullptr;
    // A row must stay addressable with int32 strides, as rows are below.
    const int64_t rowBytes = (int64_t)size.width * (bitsPerPixel / 8);
    // Caps the whole section at 2^34 bytes: 65536 x 65536 at 32 bits is exactly that and passes.
    // Both factors are below 2^32, and their product stays below 2^62, so it cannot overflow.
    if (rowBytes > INT32_MAX || rowBytes * size.height > (int64_t{1} << 34))
        return GdiFail(kGdiErrorNotEnoughMemory), nullptr;
    auto bitmap = std::make_unique<GdiBitmapImpl>();
    // The nothrow form turns a failed allocation into a null pointer, and so into an error code
    // instead of an exception.
    bitmap->memory.reset(new (std::nothrow) uint8_t[(size_t)(rowBytes * size.height)]);
    if (!bitmap->memory) return GdiFail(kGdiErrorNotEnoughMemory), nullptr;
    bitmap->width = size.width;
    bitmap->height = size.height;
    bitmap->rowBytes = (int32_t)rowBytes;
    bitmap->bitsPerPixel = bitsPerPixel;
    // Copies all 256 entries, so the caller's array must be that long.
    if (palette) std::memcpy(bitmap->palette, palette, sizeof bitmap->palette);
    // The section keeps ownership; the pointer is good until the object is deleted.
    if (bits) *bits = bitmap->memory.get();
    return Register(std::move(bitmap));
}

} // namespace

GdiObject CreateDIBSection32(ZSize size, void** bits) {
    // Both depths use this name, so a fault set for it hits whichever is created next; the last
    // logged number tells them apart.
    if (!EnterGdiCall("CreateDIBSection", {size.width, size.height, 32})) return nullptr;
    return NewSection(size, 32, nullptr, bits);
}

GdiObject CreateDIBSection8(ZSize size, const ZColor palette[256], void** bits) {
    if (!EnterGdiCall("CreateDIBSection", {size.width, size.height, 8})) return nullptr;
    return NewSection(size, 8, palette, bits);
}

// Logged and failed under the name "GetObject". The info is zeroed even when the call fails, and
// its `bits` point at the live pixels, not a copy.
bool GetBitmapInfo(GdiObject handle, GdiBitmapInfo& info) {
    info = {};
    if (!EnterGdiCall("GetObject", {})) return false;
    auto* bitmap = static_cast<GdiBitmapImpl*>(FindGdiObject(handle, GdiKind::Bitmap));
    if (!bitmap) return false;
    info.width = bitmap->width;
    info.height = bitmap->height;
    info.rowBytes = bitmap->rowBytes;
    info.bitsPerPixel = bitmap->bitsPerPixel;
    info.bits = bitmap->memory.get();
    return true;
}

} // namespace platform
