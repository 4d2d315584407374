// Window placement: sizes asked for, the window rectangle handed to the
// native window within its work area, centring. A window without a window
// system has no work area.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

// A collapsed window, or one fixed in either direction, is refused. LoadWindowPlacement asks this
// before it honours a stored maximized state.
bool ZControl::CanMaximize() const {
    return IsWindow() && (HelpFlags & 0x02) && !IsCollapsed() && flags.resizableByWidth &&
           flags.resizableByHeight;
}

namespace {
// The work area of the window's owner, else of its monitor; empty without a window system.
ZRect WorkAreaOf(const ZControl* control) {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    // A control that has no window yet is taken as the window itself, so the owner lookup below
    // has something to read.
    const ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    if (!system) return ZRect();
    ZControl* owner = window->WindowFields().OwnerWindow;
    return system->GetWindowWorkArea(owner ? owner : const_cast<ZControl*>(window));
}
} // namespace

// A window stores the size first, then cuts it to the work area once it is native. The size is not
// raised to MinimumSize here, unlike in SetSizeRequest. A control inside a window just asks for a
// repaint, and before the first layout storing the size is enough.
void ZControl::SetSize(ZPoint size) {
    if (size == Size) return;
    Size = size;
    if (IsWindow()) {
        if (flags.windowLaidOut) Repaint();
        if (flags.native) {
            const ZRect area = WorkAreaOf(this);
            // The two directions are cut separately: 3000x500 asked for in a work area of
            // 1920x1040 becomes 1920x500.
            if (!area.IsEmpty()) Size = Pair{std::min(Size.x, area.Width()), std::min(Size.y, area.Height())};
            if (flags.windowLaidOut) ApplyWindowRect();
        }
        return;
    }
    if (!Window || !Window->flags.windowLaidOut) return;
    if (Parent && Parent->ClientControl == this) {
        // The parent's arrangement decides where its client control goes.
        Parent->ApplyStyle();
        Parent->Invalidate();
    } else {
        Invalidate();
    }
}

// One missing dimension drops the whole request: 300x0 yields MinimumSize in both directions, not
// a width of 300. Otherwise the size is raised to the minimum, except for a collapsed control,
// whose expanded size is stored as asked.
void ZControl::SetSizeRequest(ZPoint size) {
    if (size.x <= 0 || size.y <= 0) {
        Size = MinimumSize;
    } else {
        if (size == Size) return;
        // With a minimum of 120x80, a request for 50x400 becomes 120x400.
        if (!IsCollapsed()) size = Pair{std::max(size.x, MinimumSize.x), std::max(size.y, MinimumSize.y)};
        Size = size;
    }
    if (Window && Window->flags.windowLaidOut) Repaint();
}

void ZControl::SetRect(const ZRect& rect) {
    Position = Pair{rect.left, rect.top};
    SetSizeRequest(Pair{rect.Width(), rect.Height()});
    // SetSizeRequest may return early on an unchanged size, so the new position reaches the native
    // window through this call. It returns at once for a control that is no native window.
    ApplyWindowRect();
}

void ZControl::CenterWindow() {
    const ZRect area = WorkAreaOf(this);
    if (area.IsEmpty()) return;
    const ZSize size = GetEffectiveSize();
    // In a work area from 0 to 1919, a width of 800 gives 959 - 400 = 559. A width of 2000 would
    // give -41 and is held at 0, which keeps the top left corner reachable.
    Position = Pair{std::max((area.left + area.right) / 2 - size.width / 2, 0),
                    std::max((area.top + area.bottom) / 2 - size.height / 2, 0)};
    // Position is stored in either case; a window not yet native has nothing to move.
    if (ZWindowSystem* system = ZWindows::GetWindowSystemOrNull())
        if (flags.native) system->SetWindowPosition(this, Position);
}

ZSize ZControl::GetWorkAreaSizeScaled() const {
    const ZRect area = WorkAreaOf(this);
    if (area.IsEmpty()) return ZSize{};
    // Not null here, since WorkAreaOf returns an empty rectangle without a window system and that
    // case has left already.
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    const double scale = system->GetWindowScale(const_cast<ZControl*>(Window ? Window : this));
    return ZSize{(int32_t)std::lround(area.Width() / scale), (int32_t)std::lround(area.Height() / scale)};
}

ZSize ZControl::UnscaleSize(ZSize size) const {
    ZStyle* style = GetScaledStyle();
    // Written as a negation so that a scale that is not a number is caught too, along with zero
    // and negative ones.
    const double scale = style ? style->GetScale() : 1.0;
    // A style without a usable scale leaves the pixels as they are.
    if (!(scale > 0)) return size;
    return ZSize{(int32_t)std::lround(size.width / scale), (int32_t)std::lround(size.height / scale)};
}

namespace {
// Clears the re-entrancy word of ApplyWindowRect on every exit.
struct BusyWord {
    // Holds 1 while ApplyWindowRect runs and 0 otherwise.
    std::atomic<int32_t>& word;
    ~BusyWord() { word = 0; }
};

// Shifts an extent that does not fit the work area into it, then cuts it there.
void FitAxis(int32_t& low, int32_t& high, int32_t areaLow, int32_t areaHigh) {
    // With an area from 0 to 1919, an extent from 1800 to 2199 moves back by 280 and becomes 1520
    // to 1919.
    if (high > areaHigh) {
        low -= high - areaHigh;
        high = areaHigh;
    }
    if (low < areaLow) {
        high += areaLow - low;
        low = areaLow;
    }
    // Needed for an extent longer than the area: 100 to 2099 first becomes -80 to 1919, then 0 to
    // 1999, and is cut here to 0 to 1919.
    high = std::min(high, areaHigh);
}
} // namespace

void ZControl::ApplyWindowRect() {
    if (!IsWindow() || !flags.native) return;
    ZWindowSystem* system = GetWindowSystem();
    int32_t idle = 0;
    // Moving the window or telling it of its size can lead back into this method. Such a nested
    // call finds the word at 1 and leaves, which ends the recursion.
    if (!system || !applyingRect_.compare_exchange_strong(idle, 1)) return;
    // Created after the word was taken, so a refused call does not clear the word of the call
    // still running.
    BusyWord busy{applyingRect_};
    const ZSize before = GetEffectiveSize();
    // Right and bottom name the last pixel inside the rectangle, hence the -1: a width of 800 at
    // 100 ends at 899.
    ZRect r{Position.x, Position.y, Position.x + before.width - 1, Position.y + before.height - 1};
    const ZRect area = WorkAreaOf(this);
    // A window that merely hangs over an edge keeps its place. Once it is too large in one
    // direction, both directions are fitted.
    if (!area.IsEmpty() && (r.Width() > area.Width() || r.Height() > area.Height())) {
        FitAxis(r.left, r.right, area.left, area.right);
        FitAxis(r.top, r.bottom, area.top, area.bottom);
    }
    ZSize after{r.Width(), r.Height()};
    if (ZWindows* manager = ZWindows::Get(); manager && manager->sizeStep > 1) {
        const int32_t step = manager->sizeStep;
        // Rounds up to a whole number of steps: with a step of 8, 1001 becomes 1008 while 1000
        // stays 1000.
        after.width = ((after.width - 1) / step + 1) * step;
        after.height = ((after.height - 1) / step + 1) * step;
    }
    Position = Pair{r.left, r.top};
    const bool changed = after != before;
    if (changed) {
        // The collapsed height goes to CollapsedSize, so that Size still holds the expanded size
        // to return to.
        if (IsCollapsed())
            CollapsedSize.y = after.height;
        else
            Size = Pair{after.width, after.height};
    }
    system->SetWindowRect(this, ZRect{r.left, r.top, r.left + after.width - 1, r.top + after.height - 1});
    OnResized(after, after);
    if (changed) Repaint();
}
