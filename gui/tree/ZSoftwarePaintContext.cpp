#include "gui/tree/ZSoftwarePaintContext.h"

#include <algorithm>
#include <cstring>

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

ZBitmap* BitmapOf(ZControl* control) {
    return static_cast<ZBitmap*>(control->attachments.GetObject(ZSoftwarePaintContext::kBitmapTag));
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

void Fill(ZBitmap& target, const ZRect& rect, ZColor color) {
    const ZRect r = Clip(rect, ZRect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    for (int32_t y = r.top; y <= r.bottom; ++y)
        std::fill_n(target.GetPixels() + (int64_t)y * target.GetWidth() + r.left, r.Width(), color);
}

ZBitmap& EnsureBitmap(ZControl* control) {
    const ZSize size = control->GetEffectiveSize();
    if (ZBitmap* bitmap = BitmapOf(control)) {
        if (bitmap->GetWidth() != size.width || bitmap->GetHeight() != size.height) {
            bitmap->SetSize(size);
            Fill(*bitmap, ZRect{0, 0, size.width - 1, size.height - 1}, ZColor(0xFF000000));
        }
        return *bitmap;
    }
    auto* bitmap = new ZBitmap;
    bitmap->SetSize(size);
    Fill(*bitmap, ZRect{0, 0, size.width - 1, size.height - 1}, ZColor(0xFF000000));
    control->attachments.SetObject(ZSoftwarePaintContext::kBitmapTag, bitmap, true);
    return *bitmap;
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
    ZBitmap& bitmap = EnsureBitmap(control);
    if (ZControl* ancestor = BackgroundAncestor(control)) {
        if (ZBitmap* under = BitmapOf(ancestor)) {
            const ZPoint at{control->Origin.x - ancestor->Origin.x, control->Origin.y - ancestor->Origin.y};
            CopyPixels(bitmap, rect, *under, ZPoint{rect.left + at.x, rect.top + at.y});
        }
    } else if (!control->GetParent() && control->ControlType != 2 && clearWindowBackground) {
        Fill(bitmap, rect, ZColor(0xFF000000));
    }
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
