// Laying out a window: positions, origins, client rectangles and the cell
// a control gets from its layout or parent.

#include <algorithm>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {
// A style that keeps changing under a relayout is taken as it stands after this many runs.
constexpr int kMaxRelayoutRuns = 8;
} // namespace

// --- Relayout ---

void ZControl::RelayoutWindow() {
    // The relayoutRunning flag makes a call from within a running layout return at once instead of
    // recursing.
    if (!IsWindow() || flags.relayoutRunning) return;
    LayOutWindow();
    Invalidate();
    if (flags.native) ApplyWindowRect();
}

namespace {

// Where a control sits and what of it shows: a layout that keeps all of
// these for every control paints every control as before.
struct Placement {
    const ZControl* control;
    ZPoint position, size, collapsed, offset, origin;
    ZRect rect, client, content, visible;
    bool shown;
    bool operator==(const Placement&) const = default;
};

void CollectPlacements(const ZControl& c, std::vector<Placement>& out) {
    out.push_back(Placement{&c, c.Position, c.Size, c.CollapsedSize, c.LayoutOffset, c.Origin, c.Rect,
                            c.ClientRect, c.ContentRect, c.VisibleRect, c.flags.visible});
    for (const ZControl* child : c.Children)
        CollectPlacements(*child, out);
}

} // namespace

void ZControl::RelayoutWindowAfterChangeOf(ZControl& changed) {
    if (!IsWindow() || flags.relayoutRunning) return;
    std::vector<Placement> before, after;
    CollectPlacements(*this, before);
    LayOutWindow();
    CollectPlacements(*this, after);
    // If no placement differs, only the changed control needs painting. The lists also differ when
    // a child was added, removed or reordered.
    if (before == after)
        changed.Invalidate();
    else
        Invalidate();
    if (flags.native) ApplyWindowRect();
}

void ZControl::LayOutWindow() {
    for (int run = 1;; ++run) {
        // While this is false, ApplyStyle returns at once and SetVisible skips its focus and
        // repaint steps.
        flags.windowLaidOut = false;
        flags.relayoutRunning = true;
        ZWindowSystem* system = flags.native ? ZWindows::GetWindowSystemOrNull() : nullptr;
        if (system) system->RefreshScale(this);
        if (ControlType != 1 && ControlType != 2 && ControlType != 23) ControlType = 2;
        bool stateReadNow = false;
        if (flags.autoSaveState && !flags.stateFileRead) {
            stateReadNow = !LoadStateFile();
            // Set whatever the outcome, so the state file is tried only once.
            flags.stateFileRead = true;
        }
        ZStyle* style = GetScaledStyle();
        if (IsCollapsed() && style) {
            const ZSize least = style->GetMinimumSize(this);
            CollapsedSize = Pair{least.width, least.height};
        }
        // The tab ring closes at the window.
        if (ZControl* last = LinkTabOrder(nullptr); last != this) {
            last->NextInTabOrder = this;
            PreviousInTabOrder = last;
        }
        // The minimum size is worked out again only after minimumSizeValid has been cleared. The
        // resize bits are then taken in the same step: 1 is width and 2 is height, so a value of 2
        // lets only the height change.
        if ((flags.autoMinimumWidth || flags.autoMinimumHeight) && !flags.minimumSizeValid) {
            ResetPlasticSizes();
            UpdateMinimumSize();
            flags.minimumSizeValid = true;
            if (flags.resizableFromContent) {
                uint8_t bits = 0;
                GetResizable(&bits);
                flags.resizableByWidth = (bits & 1) != 0;
                flags.resizableByHeight = (bits & 2) != 0;
            }
        }
        flags.windowLaidOut = true;
        if (system && !CanMaximize() && system->IsMaximized(this)) system->Restore(this);
        if (flags.moveToScreenCentre && (!stateReadNow || !flags.positionRestored)) {
            CenterWindow();
            flags.moveToScreenCentre = false;
        }
        flags.relayoutRunning = false;
        // If the scaled style is no longer the one fetched above, sizes measured with that one are
        // stale and the pass repeats, up to eight runs in all.
        if (GetScaledStyle() == style || run >= kMaxRelayoutRuns) break;
    }
    // Raised again so that a RelayoutWindow call made while styles are applied is ignored.
    flags.relayoutRunning = true;
    ApplyStyle();
    flags.relayoutRunning = false;
}

void ZControl::ApplyStyle() {
    if (!Window || !Window->flags.windowLaidOut) return;
    UpdateStyle();
    for (ZControl* child : Children)
        if (child->flags.visible) child->ApplyStyle();
    flags.styled = true;
}

// --- Arrangement ---

void ZControl::Arrange() {
    if (!flags.visible) return;
    // The client rectangle comes first, because the layouts start from it and ordinary children
    // add its corner to their positions.
    ComputeClientRect();
    ComputeOrigin();
    ZStyle* style = GetScaledStyle();
    if (style)
        for (ZControl* child : Children)
            if (child->IsCollapsed()) {
                const ZSize least = style->GetMinimumSize(child);
                child->CollapsedSize = Pair{least.width, least.height};
            }
    // Each layout gets what the one before it left over, so their order matters; what the last one
    // leaves goes to the client control.
    for (const auto& layout : Layouts)
        ClientRect = layout->Arrange(this, ClientRect);
    Rect.left = std::max(Rect.left, ClientRect.left);
    Rect.top = std::max(Rect.top, ClientRect.top);
    Rect.right = std::min(Rect.right, ClientRect.right);
    Rect.bottom = std::min(Rect.bottom, ClientRect.bottom);
    if (ClientControl) ClientControl->PlaceClientControl(ClientRect);
}

void ZControl::ComputeClientRect() {
    if (ZStyle* style = GetScaledStyle()) {
        style->GetClientRect(this, Rect, ClientRect);
        AdjustClientRect(Rect, ClientRect);
    } else {
        // Rectangles include their right and bottom edges: a Size of 100 by 40 gives 0, 0, 99, 39.
        Rect = ClientRect = ZRect{0, 0, Size.x - 1, Size.y - 1};
    }
    // Keeps the area as it was before Arrange lets the layouts replace ClientRect.
    ContentRect = ClientRect;
}

void ZControl::ComputeOrigin() {
    if (!Parent) {
        Origin = Pair();
        return;
    }
    const ZPoint at = GetPositionInParent();
    // The parent's Origin must already be current, which is why UpdateOrigin works from parent to
    // child.
    Origin = Pair{Parent->Origin.x + at.x, Parent->Origin.y + at.y};
}

void ZControl::UpdateOrigin() {
    ComputeOrigin();
    for (ZControl* child : Children)
        child->UpdateOrigin();
}

ZPoint ZControl::GetPositionInParent() const {
    if (flags.overlay) return Position;
    // PlaceClientControl has already counted the parent's client corner into Position, so it is
    // not added again. For an ordinary child it is: Position 10, offset 2 and client left 5 give
    // 17.
    if (flags.clientControl)
        return flags.rawPosition ? Position
                                 : ZPoint{Position.x + LayoutOffset.x, Position.y + LayoutOffset.y};
    const int32_t left = Parent ? Parent->ClientRect.left : 0, top = Parent ? Parent->ClientRect.top : 0;
    return ZPoint{Position.x + LayoutOffset.x + left, Position.y + LayoutOffset.y + top};
}

ZRect ZControl::GetRectInParent() const {
    const ZPoint at = GetPositionInParent();
    const ZSize size = GetEffectiveSize();
    return ZRect{at.x, at.y, at.x + size.width - 1, at.y + size.height - 1};
}

void ZControl::PlaceClientControl(const ZRect& r) {
    const int32_t bx = EffectiveLayoutBorder.x, by = EffectiveLayoutBorder.y;
    const int32_t mw = MinimumSize.x, mh = MinimumSize.y;
    // With a minimum of 40 by 20 in a 100 by 100 area at 0, 0 without border, m is min(2000,
    // 4000), so the box is 100 by 50. The max calls keep rounding from pushing it over the border:
    // x comes out as -1 and is raised to 0.
    if (flags.saveLayoutRatioX && flags.saveLayoutRatioY && mw > 0 && mh > 0) {
        // The largest box of the minimum size's proportions, centred; the
        // ratio products stay in 64 bits.
        const int64_t m = std::min<int64_t>((int64_t)(r.right - r.left - 2 * bx + 1) * mh,
                                            (int64_t)mw * (r.bottom - r.top - 2 * by + 1));
        const int32_t w = (int32_t)(m / mh), h = (int32_t)(m / mw);
        Size = Pair{w, h};
        Position = Pair{std::max((r.left + r.right) / 2 - (w + 1) / 2, r.left + bx),
                        std::max((r.top + r.bottom) / 2 - (h + 1) / 2, r.top + by)};
    } else if (!flags.saveLayoutRatioX && !flags.saveLayoutRatioY && LayoutPlacement != 16) {
        // Across, the control is stretched, set right (2), set left (1) or centred. In a 100 wide
        // area at 0 without border, a width of 20 starts at 80, 0 or 40.
        int32_t c = Size.x, x = r.left + bx;
        if (LayoutRatio.x != 0 || flags.plastic)
            c = r.right - x - bx + 1;
        else if (LayoutPlacement & 2)
            x = r.right - c - bx + 1;
        else if (!(LayoutPlacement & 1))
            x = r.left + (r.right - r.left - c + 1) / 2;
        // Downwards, 8 means bottom and 4 means top. A collapsed control is not stretched and is
        // placed by CollapsedSize.y, while Size keeps the full height.
        int32_t d = Size.y, y = r.top + by;
        if ((LayoutRatio.y != 0 || flags.plastic) && !IsCollapsed())
            d = r.bottom - y - by + 1;
        else if (LayoutPlacement & 8)
            y = r.bottom - (IsCollapsed() ? CollapsedSize.y : d) - by + 1;
        else if (!(LayoutPlacement & 4))
            y = r.top + (r.bottom - r.top - (IsCollapsed() ? CollapsedSize.y : d) + 1) / 2;
        Size = Pair{c, d};
        Position = Pair{x, y};
    } else {
        // Reached with one ratio flag alone, with both but no positive minimum size, or with
        // placement 16 and neither flag: the control fills the area inside the border.
        Position = Pair{r.left + bx, r.top + by};
        Size = Pair{r.right - r.left - 2 * bx + 1, r.bottom - r.top - 2 * by + 1};
    }
    ComputeOrigin();
}

// --- Help, layouts, background ---

bool ZControl::HasHelp(bool deep) {
    if (!HelpText.IsEmpty()) return true;
    // Children are asked with deep false, so class help does not count for them, and one without
    // its own text goes on only if it is a helpRoot.
    if (deep) {
        if (HasClassHelp()) return true;
    } else if (!flags.helpRoot) {
        return false;
    }
    for (const auto& command : Commands())
        if (!command->helpText.IsEmpty()) return true;
    for (ZControl* child : Children)
        if (child->flags.visible && child->flags.contributesHelp && child->HasHelp(false)) return true;
    return false;
}

void ZControl::RemoveLayout(ZLayout* layout) {
    auto it = std::find_if(Layouts.begin(), Layouts.end(),
                           [layout](const std::unique_ptr<ZLayout>& l) { return l.get() == layout; });
    if (it == Layouts.end()) throw ZException(ZString("Index out of range."));
    // Erasing destroys the layout, so the caller's pointer must not be used afterwards.
    Layouts.erase(it);
}

int32_t ZControl::GetParentBackgroundType() const {
    // An editor is a background too: knobs and rotators on it take its variant.
    for (const ZControl* c = Parent; c; c = c->Parent) {
        const int32_t t = c->ControlType;
        // The nearest ancestor of one of these types wins; the control's own type is not looked
        // at.
        if (t == 2 || t == 3 || t == 4 || t == 5 || t == 6 || t == 17 || t == 23) return t;
    }
    return 2;
}

void ZControl::ClearLayouts() {
    Layouts.clear();
}
