// The paint pass of a window: dirty rectangles are collected down the tree
// into paint rectangles, then each control paints what it was given, parents
// before children; and the hand-over of a window's pending invalid area to
// the window system.

#include <algorithm>
#include <cstdint>

#include "base/ZException.h"
#include "graphics/opengl/ZDrawerOpenGL.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {
// PaintFlag's bits: the control paints a rectangle of its own; a control
// below it does (its subtree must be walked although it paints nothing).
constexpr uint8_t kPaintsSelf = 1;
constexpr uint8_t kPaintsBelow = 2;

// Controls this thread has painted, to tell a sibling that painted.
thread_local uint64_t paintedControls = 0;

ZRect Intersection(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}
} // namespace

bool ZControl::MarkAllDirty() {
    const ZSize size = GetEffectiveSize();
    return ReportDirtyRect(ZRect{0, 0, size.width - 1, size.height - 1});
}

void ZControl::CollectDirtyRects(const ZRect* handedDown) {
    AcquireLock lock(PaintLock());
    if (Window && Window->flags.wholeWindowRepaint) return;
    PaintFlag = DirtyFlag ? kPaintsSelf : 0;
    PaintRect = DirtyRect;
    if (handedDown) {
        PaintFlag = kPaintsSelf;
        if (PaintRect.IsEmpty())
            PaintRect = *handedDown;
        else if (!handedDown->IsEmpty())
            PaintRect = ZRect{
                std::min(PaintRect.left, handedDown->left), std::min(PaintRect.top, handedDown->top),
                std::max(PaintRect.right, handedDown->right), std::max(PaintRect.bottom, handedDown->bottom)};
    }
    for (ZControl* child : Children) {
        if (!child->flags.visible) {
            child->PaintFlag = child->DirtyFlag = 0;
            child->DirtyRect = ZRect();
            continue;
        }
        const ZRect r = Intersection(child->GetRectInParent(), PaintRect);
        if (r.IsEmpty()) {
            child->CollectDirtyRects(nullptr);
        } else {
            const ZPoint at = child->GetPositionInParent();
            const ZRect inChild{r.left - at.x, r.top - at.y, r.right - at.x, r.bottom - at.y};
            child->CollectDirtyRects(&inChild);
        }
        if (child->PaintFlag) PaintFlag |= kPaintsBelow;
    }
    DirtyFlag = 0;
    DirtyRect = ZRect();
}

void ZControl::PaintTree() {
    if (!flags.visible) return;
    ZRect rect;
    {
        AcquireLock lock(PaintLock());
        if (Window && Window->flags.wholeWindowRepaint)
            rect = VisibleRect;
        else if (!PaintFlag)
            return; // nothing here or below: a small repaint skips most of the tree
        else if (PaintFlag & kPaintsSelf)
            rect = Intersection(PaintRect, VisibleRect);
    }
    ZPaintContext* context = Window ? Window->PaintContext.get() : nullptr;
    if (ZStyle* style = GetScaledStyle()) style->UpdateInversion(this);
    // Kept aside: painters of items and tabs change the flag and set it back.
    flags.paintedStateCopy = flags.paintedState;
    if (context && !rect.IsEmpty()) {
        ++paintedControls;
        context->PaintControl(this, rect);
    }
    flags.paintedState = flags.paintedStateCopy;
    bool lastPainted = false;
    for (size_t i = 0; i < Children.size(); ++i) {
        // A pass over a large window pushes every control's fields out of
        // the caches before the next pass. While siblings paint one after
        // the other, the next one's fields arrive as this one paints; a small
        // repaint, where most return at once, asks for nothing.
        if (lastPainted && i + 1 < Children.size()) {
            const char* next = reinterpret_cast<const char*>(Children[i + 1]);
            for (size_t at = 0; at < sizeof(ZControl); at += 64)
                __builtin_prefetch(next + at);
        }
        const uint64_t before = paintedControls;
        Children[i]->PaintTree();
        lastPainted = paintedControls != before;
    }
}

void ZControl::PerformPaintDispatch() {
    // The software context may paint straight into the window while it
    // knows everything that went there in this pass.
    auto* software = dynamic_cast<ZSoftwarePaintContext*>(PaintContext.get());
    if (software) software->BeginPass();
    CatchAll("ZControl::PerformPaintDispatch", [&] {
        if (!flags.wholeWindowRepaint) CollectDirtyRects(nullptr);
        PaintTree();
    });
    if (software && PaintContext.get() == software) software->EndPass();
}

void ZControl::FlushInvalidRect() {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    if (!system) return;
    ZRect rect;
    {
        AcquireLock lock(PaintLock());
        if (!PendingFlag) return;
        PendingFlag = 0;
        if (flags.wholeWindowRepaint) {
            const ZSize size = GetEffectiveSize();
            rect = ZRect{0, 0, size.width, size.height};
        } else {
            rect = PendingInvalidRect;
        }
        PendingInvalidRect = ZRect();
    }
    system->InvalidateRect(this, rect);
}

void ZControl::PaintNow() {
    ZControl* window = Window;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    if (!window || !system || !window->flags.native || !window->flags.windowLaidOut) return;
    window->FlushInvalidRect();
    system->UpdateWindow(window);
}

void ZControl::InstallOpenGLPaintContext(ZDrawerOpenGL* drawer) {
    PaintContext = std::make_unique<ZOpenGLPaintContext>();
    ZNativeWindowData* data = GetNativeData();
    if (!data) return;
    drawer->InitializeForWindow(data, GlobalSettings().enableOpenGL);
    flags.wholeWindowRepaint = data->GetFullRepaint();
}
