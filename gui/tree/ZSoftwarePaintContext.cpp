#include "gui/tree/ZSoftwarePaintContext.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {

bool IsEmptyType(const ZControl* c) {
    return c->ControlType == 0;
}

ZRect Clip(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

ZRect Shift(const ZRect& r, int32_t dx, int32_t dy) {
    return ZRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The nearest ancestor that paints a background of its own.
ZControl* BackgroundAncestor(ZControl* control) {
    ZControl* a = control->GetParent();
    while (a && IsEmptyType(a))
        a = a->GetParent();
    return a;
}

// A control's backing bitmap. Releasing the control's caches keeps the memory
// (the next paint most often wants the same size again) but not the pixels: a
// stale bitmap counts as none until it is painted again.
struct Backing {
    ZBitmap bitmap;
    bool stale = false;
};

Backing* BackingOf(ZControl* control) {
    return static_cast<Backing*>(control->attachments.GetObject(ZSoftwarePaintContext::kBitmapTag));
}

ZBitmap* BitmapOf(ZControl* control) {
    Backing* backing = BackingOf(control);
    return backing && !backing->stale ? &backing->bitmap : nullptr;
}

// Copies pixels without blending; both rectangles have the size of `to`.
void CopyPixels(ZBitmap& target, const ZRect& to, const ZBitmap& source, ZPoint from) {
    ZRect r = Clip(to, ZRect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    r = Clip(r, Shift(ZRect{0, 0, source.GetWidth() - 1, source.GetHeight() - 1}, to.left - from.x,
                      to.top - from.y));
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const ZColor* s = source.GetPixels() + (int64_t)(y - to.top + from.y) * source.GetWidth() +
                          (r.left - to.left + from.x);
        std::memcpy(target.GetPixels() + (int64_t)y * target.GetWidth() + r.left, s,
                    sizeof(ZColor) * (size_t)r.Width());
    }
}

// Rows are set through wmemset (ZColor is one 32-bit value), which the
// library writes many pixels at a time; whole rows go in one call.
void Fill(ZBitmap& target, const ZRect& rect, ZColor color) {
    static_assert(sizeof(wchar_t) == sizeof(ZColor));
    const ZRect r = Clip(rect, ZRect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    if (r.IsEmpty()) return;
    const auto row = [&](int32_t y) { return target.GetPixels() + (int64_t)y * target.GetWidth() + r.left; };
    if (r.left == 0 && r.Width() == target.GetWidth()) {
        std::wmemset(reinterpret_cast<wchar_t*>(row(r.top)), (wchar_t)color.value,
                     (size_t)r.Width() * (size_t)(r.bottom - r.top + 1));
        return;
    }
    for (int32_t y = r.top; y <= r.bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(row(y)), (wchar_t)color.value, (size_t)r.Width());
}

// A bitmap made for the control is black. A stale one of the right size is
// made black again only where this paint's background (`covered`) will not
// overwrite it first, so both give the same pixels.
ZBitmap& EnsureBitmap(ZControl* control, const ZRect& covered) {
    const ZSize size = control->GetEffectiveSize();
    const ZRect whole{0, 0, size.width - 1, size.height - 1};
    if (Backing* backing = BackingOf(control)) {
        ZBitmap& bitmap = backing->bitmap;
        if (bitmap.GetWidth() != size.width || bitmap.GetHeight() != size.height) {
            bitmap.SetSize(size);
            Fill(bitmap, whole, ZColor(0xFF000000));
        } else if (backing->stale && !(covered.left <= 0 && covered.top <= 0 &&
                                       covered.right >= whole.right && covered.bottom >= whole.bottom)) {
            Fill(bitmap, whole, ZColor(0xFF000000));
        }
        backing->stale = false;
        return bitmap;
    }
    auto* backing = new Backing;
    backing->bitmap.SetSize(size);
    Fill(backing->bitmap, whole, ZColor(0xFF000000));
    control->attachments.SetObject(ZSoftwarePaintContext::kBitmapTag, backing, true);
    return backing->bitmap;
}

} // namespace

std::unique_ptr<ZDrawer> ZPaintContext::CreateDrawer(ZControl* control) {
    return std::make_unique<ZDrawerToZBitmap>(control, control ? control->GetScaledStyle() : nullptr);
}

// --- Software ---

bool ZSoftwarePaintContext::AddDirtyRect(ZControl* control, const ZRect& rect) {
    if (!control->AddDirtyRect(rect)) return false;
    if (!IsEmptyType(control)) return true;
    // An "empty" control paints nothing itself: its background is repainted.
    int32_t dx = 0, dy = 0;
    ZControl* c = control;
    while (c->GetParent() && IsEmptyType(c)) {
        const ZPoint at = c->GetPositionInParent();
        dx += at.x;
        dy += at.y;
        c = c->GetParent();
    }
    if (IsEmptyType(c)) return true;
    const ZSize size = c->GetEffectiveSize();
    const ZRect r = Clip(Shift(rect, dx, dy), ZRect{0, 0, size.width - 1, size.height - 1});
    if (!r.IsEmpty()) c->AddDirtyRect(r);
    return true;
}

void ZSoftwarePaintContext::PaintControl(ZControl* control, const ZRect& rect) {
    if (IsEmptyType(control)) return;
    // What the background step below writes: the rectangle, within the
    // pixels of the ancestor it is copied from or when the window is cleared.
    ZControl* ancestor = BackgroundAncestor(control);
    ZBitmap* under = ancestor ? BitmapOf(ancestor) : nullptr;
    const bool clear =
        !ancestor && !control->GetParent() && control->ControlType != 2 && clearWindowBackground;
    const ZPoint at =
        under ? ZPoint{control->Origin.x - ancestor->Origin.x, control->Origin.y - ancestor->Origin.y}
              : ZPoint();
    ZRect covered{0, 0, -1, -1};
    if (under)
        covered = Clip(rect, Shift(ZRect{0, 0, under->GetWidth() - 1, under->GetHeight() - 1}, -at.x, -at.y));
    else if (clear)
        covered = rect;
    ZBitmap& bitmap = EnsureBitmap(control, covered);
    if (under)
        CopyPixels(bitmap, rect, *under, ZPoint{rect.left + at.x, rect.top + at.y});
    else if (clear)
        Fill(bitmap, rect, ZColor(0xFF000000));
    {
        ZDrawerToZBitmap drawer(control, control->GetScaledStyle());
        drawer.SetTarget(&bitmap);
        drawer.SetClipRect(rect);
        if (control->PaintStyleParts(&drawer) && !control->IsCollapsed()) control->Paint(&drawer);
    }
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    ZDrawer* windowDrawer = system ? system->GetWindowDrawer(control->GetWindow()) : nullptr;
    if (windowDrawer)
        windowDrawer->BitBlt(Shift(rect, control->Origin.x, control->Origin.y), bitmap,
                             ZPoint{rect.left, rect.top}, 255, kBlendCopy);
}

void ZSoftwarePaintContext::ReleaseControl(ZControl* control) {
    if (Backing* backing = BackingOf(control)) backing->stale = true;
}

void ZSoftwarePaintContext::OnControlHidden(ZControl* control) {
    control->attachments.Remove(kBitmapTag);
}

// --- OpenGL ---

bool ZOpenGLPaintContext::AddDirtyRect(ZControl* control, const ZRect& rect) {
    if (!control->AddDirtyRect(rect)) return false;
    ZControl* window = control->GetWindow();
    if (repaintWindow && window && window != control) {
        const ZSize size = window->GetEffectiveSize();
        const ZRect r = Clip(Shift(rect, control->Origin.x, control->Origin.y),
                             ZRect{0, 0, size.width - 1, size.height - 1});
        if (!r.IsEmpty()) window->AddDirtyRect(r);
    }
    return true;
}

void ZOpenGLPaintContext::PaintControl(ZControl* control, const ZRect& rect) {
    if (IsEmptyType(control)) return;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    ZDrawer* inner = system ? system->GetWindowDrawer(control->GetWindow()) : nullptr;
    if (!inner) return;
    std::unique_ptr<ZDrawerProxy> proxy = ZDrawerProxy::ForControl(control, inner);
    inner->SetClipRect(Shift(rect, control->Origin.x, control->Origin.y));
    if (control->PaintStyleParts(proxy.get()) && !control->IsCollapsed()) control->Paint(proxy.get());
}
