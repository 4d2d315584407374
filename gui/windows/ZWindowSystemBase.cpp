/*
 * Keeps a ZNativeWindowData record for each native window and carries out geometry, visibility and
 * painting on it, as the common base of a window system. CreateNativeWindow fills and attaches the
 * record; later calls look it up through GetData and do nothing, or fall back to a default,
 * without one. InvalidateRect gathers a pending area in the record and wakes the loop, which finds
 * the window with FindWindowToPaint and hands the area to PaintWindow; UpdateWindow paints it at
 * once. Initialize supplies the manager, the GUI thread and the wake hook, so it belongs before
 * the loops start.
 */
#include "gui/windows/ZWindowSystemBase.h"

#include <algorithm>

#include "base/ZException.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLibraryState.h"

// --- Records ---

ZWindowSystemBase::ZWindowSystemBase() = default;

ZWindowSystemBase::~ZWindowSystemBase() {
    // The hook holds a pointer to this object, so it goes before anything else is taken down.
    ZGuiRequests::SetWakeHook(nullptr, nullptr);
    for (ZControl* window : std::vector<ZControl*>(windows_)) {
        // The back pointer is cleared before the record is removed, so the removal finds no system
        // to call back into. The loop runs over a copy of the list, which stays valid if windows_
        // changes meanwhile.
        if (ZNativeWindowData* data = GetData(window)) data->system = nullptr;
        window->attachments.Remove(ZNativeWindowData::kTag);
        window->flags.native = false;
    }
}

ZWindowSystemDescription ZWindowSystemBase::GetDescription() {
    return ZWindowSystemDescription{0, ZString("Window-system interface")};
}

void ZWindowSystemBase::Initialize(ZWindows* manager) {
    manager_ = manager;
    // The calling thread becomes the GUI thread, against which Show compares its caller.
    guiThread_ = std::this_thread::get_id();
    // A request from another thread wakes the loop that waits.
    ZGuiRequests::SetWakeHook([](void* system) { static_cast<ZWindowSystem*>(system)->Wake(); }, this);
}

ZNativeWindowData* ZWindowSystemBase::GetData(const ZControl* window) {
    return window ? window->GetNativeData() : nullptr;
}

void ZWindowSystemBase::AttachData(ZControl* window, std::unique_ptr<ZNativeWindowData> data) {
    data->system = this;
    data->window = window;
    // release() gives up ownership: from here on the record belongs to the window's attachments
    // and lasts until kTag is removed or replaced.
    window->attachments.SetObject(ZNativeWindowData::kTag, data.release(), true);
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void ZWindowSystemBase::ForgetWindow(ZControl* window) {
    // Queued events and end requests hold plain window pointers, so they must go before the window
    // does, or the loop would follow a dead one. The lock covers posted_ alone, the list that
    // other threads add to.
    std::erase(windows_, window);
    std::erase(endRequests_, window);
    std::lock_guard<std::mutex> guard(postedLock_);
    std::erase_if(posted_, [window](const ZNativeEvent& e) { return e.window == window; });
}

void ZWindowSystemBase::SetInputOptions(bool mouse, bool keyboard) {
    mouseInput_ = mouse;
    keyboardInput_ = keyboard;
}

void ZWindowSystemBase::CreateNativeWindow(ZControl* window, const ZString& title, bool inTaskBar,
                                           ZPoint position, ZSize size, bool embedded) {
    (void)title, (void)inTaskBar;
    auto data = MakeData();
    data->embedded = embedded;
    data->scale = systemScale_;
    NoteScaledStylesChanged();
    if (embedded) position = ZPoint();
    // Right and bottom are inclusive: a window 300 wide at x 10 ends at 309.
    data->rect = ZRect{position.x, position.y, position.x + size.width - 1, position.y + size.height - 1};
    // Taken before the move empties data; it stays valid because the attachments now hold the same
    // record.
    ZNativeWindowData& record = *data;
    AttachData(window, std::move(data));
    // The software context comes first, so the window can paint when OpenGL is turned off;
    // TryOpenGL puts it back if attaching fails halfway.
    window->PaintContext = std::make_unique<ZSoftwarePaintContext>();
    window->flags.native = true;
    if (GlobalSettings().enableOpenGL != 0) TryOpenGL(window, record);
}

void ZWindowSystemBase::TryOpenGL(ZControl* window, ZNativeWindowData& data) {
    try {
        AttachOpenGL(window, data);
    } catch (const ZException& e) {
        // The software drawer paints this window and every later one.
        GlobalSettings().enableOpenGL = 0;
        // A null OpenGL drawer is what makes PaintWindow and GetWindowDrawer choose the software
        // path.
        data.openGLDrawer = nullptr;
        window->PaintContext = std::make_unique<ZSoftwarePaintContext>();
        window->flags.wholeWindowRepaint = false;
        ZString text(
            "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. "
            "Please consider buying a modern graphics card. If this occurs commonly, use software "
            "settings to disable GPU acceleration permanently.\n\nInformation: ");
        text.Append(e.GetMessage());
        // Shown last, when the software state is complete, so any painting done while the message
        // is up already uses it.
        ShowFatalMessage(text);
    }
}

void ZWindowSystemBase::DestroyNativeWindow(ZControl* window) {
    if (!GetData(window)) return;
    // While this counts, a checking counter on another thread throws, so no message is handled
    // there during the removal.
    ZMessageLoopCounter counter(*this, true);
    ForgetWindow(window);
    window->attachments.Remove(ZNativeWindowData::kTag);
    window->flags.native = false;
}

// --- Geometry ---

ZRect ZWindowSystemBase::GetWindowWorkArea(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return GetMonitorWorkArea(nullptr);
    // The centre decides which monitor counts for a window that spans two: left 100 and right 899
    // give 499.
    const ZPoint centre{(data->rect.left + data->rect.right) / 2, (data->rect.top + data->rect.bottom) / 2};
    return GetMonitorWorkArea(&centre);
}

double ZWindowSystemBase::GetWindowScale(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data ? data->scale : systemScale_;
}

bool ZWindowSystemBase::IsWindowVisible(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->visible;
}

void ZWindowSystemBase::SetWindowPosition(ZControl* window, ZPoint point) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    data->rect = ZRect{point.x, point.y, point.x + data->rect.Width() - 1, point.y + data->rect.Height() - 1};
    UpdateMonitorScale(window, false);
}

void ZWindowSystemBase::SetWindowRect(ZControl* window, const ZRect& rect) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    // An embedded window keeps its place in its host.
    const ZPoint at = data->embedded ? ZPoint{data->rect.left, data->rect.top} : ZPoint{rect.left, rect.top};
    data->rect = ZRect{at.x, at.y, at.x + rect.Width() - 1, at.y + rect.Height() - 1};
    UpdateMonitorScale(window, false);
}

ZRect ZWindowSystemBase::GetWindowRect(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data ? data->rect : ZRect();
}

void ZWindowSystemBase::Maximize(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    // A second call must stop here, or remembered would be overwritten with the work area and
    // Restore would have nothing to go back to.
    if (!data || data->maximized) return;
    ZMessageLoopCounter counter(*this, true);
    data->maximized = true;
    data->remembered = data->rect;
    SetWindowRect(window, GetWindowWorkArea(window));
}

void ZWindowSystemBase::Restore(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    // Minimize sets only a flag, so leaving that state needs no change of the rectangle.
    if (data->minimized) {
        data->minimized = false;
        data->maximized = false;
        return;
    }
    if (!data->maximized) return;
    data->maximized = false;
    if (!data->remembered.IsEmpty()) SetWindowRect(window, data->remembered);
}

void ZWindowSystemBase::Minimize(ZControl* window) {
    if (ZNativeWindowData* data = GetData(window)) data->minimized = true;
}

bool ZWindowSystemBase::IsMaximized(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->maximized;
}

bool ZWindowSystemBase::IsMinimized(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    return data && data->minimized;
}

void ZWindowSystemBase::Show(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    // A call from another thread comes back as a kShow event, which RunWindowProcedure turns into
    // this call again on the loop's thread. A default id means Initialize has not run yet; the
    // window is then shown directly.
    if (std::this_thread::get_id() != guiThread_ && guiThread_ != std::thread::id()) {
        PostNativeEvent(ZNativeEvent{ZNativeEvent::kShow, window});
        return;
    }
    ZMessageLoopCounter counter(*this, true);
    data->visible = true;
    data->minimized = false;
}

void ZWindowSystemBase::Hide(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    ZMessageLoopCounter counter(*this, true);
    data->visible = false;
    // A click meant for the window just hidden must not reach the one beneath.
    if (manager_) {
        // InHideWindow reads these two times and drops clicks, wheel and touches for the next 100
        // ms.
        manager_->hideTime = ZTimer::Now();
        manager_->ignoreUntil = manager_->hideTime + 100;
    }
}

// --- Painting ---

void ZWindowSystemBase::InvalidateRect(ZControl* control, const ZRect& rect) {
    ZControl* window = control ? control->GetWindow() : nullptr;
    ZNativeWindowData* data = GetData(window);
    if (!data || rect.IsEmpty()) return;
    // Pending rectangles have exclusive right and bottom edges.
    const ZRect r{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    // The pending area is one bounding rectangle: 0, 0, 99, 49 joined with 200, 10, 249, 29 gives
    // 0, 0, 249, 49, including the gap between them.
    if (data->invalid.IsEmpty())
        data->invalid = r;
    else
        data->invalid =
            ZRect{std::min(data->invalid.left, r.left), std::min(data->invalid.top, r.top),
                  std::max(data->invalid.right, r.right), std::max(data->invalid.bottom, r.bottom)};
    // The loop may be asleep in WaitForWork until the next timer is due; the wake lets it find
    // this area at once.
    Wake();
}

void ZWindowSystemBase::UpdateWindow(ZControl* control) {
    ZControl* window = control ? control->GetWindow() : nullptr;
    ZNativeWindowData* data = GetData(window);
    if (!data || data->invalid.IsEmpty()) return;
    ZMessageLoopCounter counter(*this, true);
    const ZRect rect = data->invalid;
    // Cleared before painting, so an area invalidated by the paint itself stays pending for the
    // next pass instead of being wiped.
    data->invalid = ZRect();
    PaintWindow(window, rect);
}

ZDrawer* ZWindowSystemBase::GetWindowDrawer(ZControl* window) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return nullptr;
    ZDrawer* drawer = data->openGLDrawer ? data->openGLDrawer : data->windowDrawer.get();
    // Each call resets the clip to the full drawer, so a clip left by an earlier user does not
    // carry over.
    drawer->SetClipRect(ZRect{0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1});
    return drawer;
}

bool ZWindowSystemBase::GetScreenShot(ZControl* window, ZBitmap& out) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return false;
    window->RepaintIfShown();
    window->RepaintIfShown();
    // UpdateWindow paints only what has reached data->invalid, so the flush comes before it, and
    // the backing is read after both.
    window->FlushInvalidRect();
    UpdateWindow(window);
    out = data->backing;
    ZColor* p = out.GetPixels();
    // Forces the top byte to opaque: 0x00112233 becomes 0xFF112233. The count is computed in 64
    // bits, so a large bitmap does not overflow it.
    for (int64_t i = 0, n = (int64_t)out.GetWidth() * out.GetHeight(); i < n; ++i)
        p[i] = ZColor(p[i].value | 0xFF000000u);
    return true;
}

namespace {
ZWindowSystemBase::PresentHook presentHook = nullptr;
} // namespace

void ZWindowSystemBase::SetPresentHook(PresentHook hook) {
    presentHook = hook;
}

void ZWindowSystemBase::PaintWindow(ZControl* window, ZRect rect) {
    ZNativeWindowData* data = GetData(window);
    if (!data) return;
    const ZSize size = window->GetEffectiveSize();
    // OpenGL windows use no backing bitmap, so this path returns before the software steps but
    // still calls the hook.
    if (data->openGLDrawer) {
        PaintOpenGL(window, *data, rect);
        if (presentHook) presentHook(window);
        return;
    }
    // A resized backing no longer holds a valid picture, so the requested rectangle is widened to
    // the whole window, 0, 0, 799, 599 for 800 by 600, and everything is marked dirty before the
    // dispatch.
    if (PrepareBacking(window, *data, size)) {
        data->windowDrawer->SetTarget(&data->backing);
        window->MarkAllDirty();
        rect = ZRect{0, 0, size.width - 1, size.height - 1};
    }
    window->PerformPaintDispatch();
    PresentSoftware(window, rect);
    if (presentHook) presentHook(window);
}

bool ZWindowSystemBase::PrepareBacking(ZControl* window, ZNativeWindowData& data, ZSize size) {
    (void)window;
    if (size.width == data.backing.GetWidth() && size.height == data.backing.GetHeight()) return false;
    data.backing.SetSize(size);
    return true;
}

void ZWindowSystemBase::PaintOpenGL(ZControl* window, ZNativeWindowData& data, const ZRect& rect) {
    (void)data, (void)rect;
    window->PerformPaintDispatch();
}

ZControl* ZWindowSystemBase::FindWindowToPaint() {
    for (ZControl* window : windows_) {
        ZNativeWindowData* data = GetData(window);
        // A hidden window keeps its pending area and is painted once it becomes visible.
        if (data && data->visible && !data->invalid.IsEmpty()) return window;
    }
    return nullptr;
}

// --- What a system asks about a window ---

ZString ZWindowSystemBase::GetWindowTitle(ZControl* window) const {
    return window->GetTitle();
}

ZSize ZWindowSystemBase::GetPaintSize(ZControl* window) const {
    return window->GetEffectiveSize();
}

ZWindowSystemBase::SizeLimits ZWindowSystemBase::GetSizeLimits(ZControl* window) const {
    ZStyle* style = window->GetScaledStyle();
    const auto most = [&](int32_t units, bool vertical) {
        // The mark for no maximum must bypass the scaling, which would turn it into an ordinary
        // limit.
        if (units == ZControl::kNoMaximum) return SizeLimits::kNoMaximum;
        return !style ? units : vertical ? style->ScaleY(units) : style->ScaleX(units);
    };
    return SizeLimits{ZSize{window->MinimumSize.x, window->MinimumSize.y},
                      ZSize{most(window->MaximumSize.x, false), most(window->MaximumSize.y, true)}};
}

bool ZWindowSystemBase::AcceptsDroppedFiles(ZControl* window) const {
    return window->flags.acceptsDroppedFiles;
}

void ZWindowSystemBase::RescaleWindow(ZControl* window, double old, double now) {
    window->Rescale(old, now);
}

void ZWindowSystemBase::PaintFrame(ZControl* window) {
    window->PerformPaintDispatch();
}

void ZWindowSystemBase::FollowFullRepaint(ZControl* window, bool whole) {
    bool leaving = false;
    {
        AcquireLock lock(ZControl::PaintLock());
        // Must be worked out before the next line overwrites the old flag.
        leaving = window->flags.wholeWindowRepaint && !whole;
        window->flags.wholeWindowRepaint = whole;
        if (whole) {
            // This frame repaints everything invalidated before it.
            window->PendingFlag = 0;
            window->PendingInvalidRect = ZRect();
        }
    }
    // While whole frames were painted, single changes were not recorded, so the first partial
    // frame has to start with everything dirty. Done after the lock is released, as in
    // EndFullRepaint.
    if (leaving) window->MarkAllDirty();
}

void ZWindowSystemBase::EndFullRepaint(ZControl* window) {
    bool missed = false;
    {
        AcquireLock lock(ZControl::PaintLock());
        if (!window->flags.wholeWindowRepaint) return;
        window->flags.wholeWindowRepaint = false;
        // Invalidated while it was painted: what changed was not recorded.
        missed = window->PendingFlag != 0;
    }
    if (!missed) return;
    window->MarkAllDirty();
    const ZSize size = window->GetEffectiveSize();
    // InvalidateRect takes exclusive edges and subtracts 1 itself, hence the plain width and
    // height here.
    InvalidateRect(window, ZRect{0, 0, size.width, size.height});
}

ZRect ZWindowSystemBase::GetPaintedArea(ZControl* window) const {
    // An empty result means there is no partial area to rely on: either the whole window is
    // repainted or no control rectangle was noted. The lock keeps the flags and PaintRect
    // consistent with each other.
    AcquireLock lock(ZControl::PaintLock());
    // Bit 1 of the paint flag: the control painted a rectangle of its own.
    if (window->flags.wholeWindowRepaint || !(window->PaintFlag & 1)) return ZRect();
    return window->PaintRect;
}

void ZWindowSystemBase::InvalidateWholeWindow(ZControl* window) {
    // Marking comes first, so that the flush has the full area to pass on.
    window->MarkAllDirty();
    window->FlushInvalidRect();
}

void ZWindowSystemBase::InstallOpenGLPaintContext(ZControl* window, ZDrawerOpenGL* drawer) {
    window->InstallOpenGLPaintContext(drawer);
}
