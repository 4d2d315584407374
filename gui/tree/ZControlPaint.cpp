// Invalidation: dirty rectangles of controls and the pending rectangle of
// their window, all under the one paint lock (the install worker
// invalidates too).

#include <algorithm>
#include <atomic>

#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZControl.h"

namespace {
// An empty outer rectangle covers nothing, so the first rectangle added to a control always counts
// as new.
bool Covers(const ZRect& outer, const ZRect& inner) {
    return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

ZRect Union(const ZRect& a, const ZRect& b) {
    return ZRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}
} // namespace

bool ZPaintContext::AddDirtyRect(ZControl* control, const ZRect& rect) {
    return control->AddDirtyRect(rect);
}

ZCriticalSection& ZControl::PaintLock() {
    // Allocated once and never deleted, so the lock stays valid for threads still running while
    // statics are destroyed.
    static ZCriticalSection* lock = new ZCriticalSection;
    return *lock;
}

void ZControl::SetGuiThread(std::thread::id id) {
    ZGuiRequests::SetGuiThread(id);
}

void ZControl::ClearGuiThread() {
    ZGuiRequests::ClearGuiThread();
}

bool ZControl::IsGuiThread() {
    return ZGuiRequests::IsGuiThread();
}

// Returns false if the area was already dirty, which lets InvalidateRect leave the window's
// pending rectangle alone.
bool ZControl::AddDirtyRect(const ZRect& rect) {
    AcquireLock lock(PaintLock());
    if (Covers(DirtyRect, rect)) return false;
    if (DirtyRect.IsEmpty())
        DirtyRect = rect;
    else if (!rect.IsEmpty())
        DirtyRect = Union(DirtyRect, rect);
    DirtyFlag = 1;
    return true;
}

void ZControl::Invalidate() {
    // A copy, because InvalidateRect clips its argument in place.
    ZRect r = VisibleRect;
    InvalidateRect(r);
}

bool ZControl::ReportDirtyRect(const ZRect& rect) {
    // InvalidateRect calls this with the lock already held, and AddDirtyRect takes it again, so
    // the lock must allow nested entry by one thread.
    AcquireLock lock(PaintLock());
    if (rect.IsEmpty() || !Window || Window->flags.wholeWindowRepaint) return false;
    return Window->PaintContext ? Window->PaintContext->AddDirtyRect(this, rect) : AddDirtyRect(rect);
}

void ZControl::InvalidateRect(ZRect& r) {
    ZControl* window = Window;
    if (!window || !window->flags.native || !window->flags.windowLaidOut || !IsDisplayed()) return;
    AcquireLock lock(PaintLock());
    if (window->flags.wholeWindowRepaint) {
        // The flag alone is enough here, since FlushInvalidRect then uses the whole window size.
        window->PendingFlag = 1;
        return;
    }
    r.left = std::max(r.left, VisibleRect.left);
    r.top = std::max(r.top, VisibleRect.top);
    r.right = std::min(r.right, VisibleRect.right);
    r.bottom = std::min(r.bottom, VisibleRect.bottom);
    if (!ReportDirtyRect(r)) return;
    // Control rectangles include their right and bottom pixels, the window's pending one does not:
    // {0, 0, 9, 9} at origin (50, 20) becomes {50, 20, 60, 30}.
    const ZRect w{r.left + Origin.x, r.top + Origin.y, r.right + Origin.x + 1, r.bottom + Origin.y + 1};
    if (!window->PendingFlag) {
        window->PendingInvalidRect = w;
        window->PendingFlag = 1;
    } else if (window->PendingInvalidRect.IsEmpty()) {
        // An empty rectangle is replaced, not merged, as its coordinates would distort the union.
        window->PendingInvalidRect = w;
    } else if (!w.IsEmpty()) {
        window->PendingInvalidRect = Union(window->PendingInvalidRect, w);
    }
}
