// Placing a control in the cell its layout gives it.

#include <algorithm>

#include "gui/ZControl.h"

// Works from the parent's Origin, so that must be current before the call. The children are
// updated after this control for the same reason: each one adds its Position to the value just
// stored here.
void ZControl::UpdateOrigin() {
    if (IsWindow() || !Parent) {
        Origin = Pair();
    } else {
        Origin = Pair{Parent->Origin.x + Position.x, Parent->Origin.y + Position.y};
        if (!flags.rawPosition) Origin = Pair{Origin.x + LayoutOffset.x, Origin.y + LayoutOffset.y};
    }
    for (ZControl* child : Children)
        child->UpdateOrigin();
}

void ZControl::PlaceClientControl(const ZRect& r) {
    const int32_t bx = EffectiveLayoutBorder.x, by = EffectiveLayoutBorder.y;
    const int32_t mw = MinimumSize.x, mh = MinimumSize.y;
    // Rectangles include their right and bottom edges, hence the + 1 in the sizes. With no border,
    // a cell 0..99 by 0..49 and a minimum of 40 x 10, m is min(100 * 10, 40 * 50) = 1000, which
    // gives 100 x 25 placed at 0, 11.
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
        int32_t c = Size.x, x = r.left + bx;
        if (LayoutRatio.x != 0 || flags.plastic)
            c = r.right - x - bx + 1;
        else if (LayoutPlacement & 2)
            x = r.right - c - bx + 1;
        else if (!(LayoutPlacement & 1))
            x = r.left + (r.right - r.left - c + 1) / 2;
        int32_t d = Size.y, y = r.top + by;
        // A collapsed control keeps its full height in Size; just its position is reckoned from
        // CollapsedSize.
        if ((LayoutRatio.y != 0 || flags.plastic) && !IsCollapsed())
            d = r.bottom - y - by + 1;
        else if (LayoutPlacement & 8)
            y = r.bottom - (IsCollapsed() ? CollapsedSize.y : d) - by + 1;
        else if (!(LayoutPlacement & 4))
            y = r.top + (r.bottom - r.top - (IsCollapsed() ? CollapsedSize.y : d) + 1) / 2;
        Size = Pair{c, d};
        Position = Pair{x, y};
    } else {
        // Reached with placement 16, with one ratio flag alone, or with both when a minimum is not
        // positive: the control fills the cell inside its border.
        Position = Pair{r.left + bx, r.top + by};
        Size = Pair{r.right - r.left - 2 * bx + 1, r.bottom - r.top - 2 * by + 1};
    }
    UpdateOrigin();
}
