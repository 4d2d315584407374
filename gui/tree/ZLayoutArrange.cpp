// Sharing a column or a row among the members, and the side and linear
// layouts built on it.

#include <algorithm>
#include <climits>
#include <vector>

#include "base/ZException.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZSiblingMeasure.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

bool IsShown(const ZControl* c) {
    return c->flags.visible;
}

// The longest cell a ratio share may give this member along one axis. A member that is not
// resizable on that axis stops at its minimum size. kNoMaximum is compared before scaling, since a
// scaled marker would no longer match and would turn into a real limit.
int64_t StretchLimit(const ZControl& c, bool vertical) {
    const bool resizable = vertical ? c.flags.resizableByHeight : c.flags.resizableByWidth;
    const int32_t limit = resizable ? (vertical ? c.MaximumSize.y : c.MaximumSize.x)
                                    : (vertical ? c.MinimumSize.y : c.MinimumSize.x);
    if (limit == ZControl::kNoMaximum) return INT64_MAX;
    ZStyle* style = c.GetScaledStyle();
    if (!style) return limit;
    return vertical ? style->ScaleY(limit) : style->ScaleX(limit);
}

// Positions are kept in 64 bits while cells are laid out, as lengths and spaces can add up past
// int32. They are narrowed only here, by saturating instead of wrapping.
int32_t ClampCoordinate(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// The direction is a public field that can hold any int32, so Arrange and ComputeSize check it
// before using it. Both return earlier for an empty list, so a wrong direction shows only once
// there is a member.
[[noreturn]] void ThrowInvalidSide() {
    throw ZException(ZString("Invalid side-layout direction."));
}

// Shared by the side and linear layouts. Without the attribute the member keeps the LayoutSpace it
// has.
void ReadSpace(ZControl* member, ZXMLItem& element) {
    static const ZHashedName space = ZHashedName::FromNarrow("space");
    if (element.HasAttribute(space)) member->LayoutSpace = ReadLayoutLength(element.GetAttribute());
}

} // namespace

// Places the shown members one below the other. The caller passes the sums of SumMemberHeights,
// which must run first because it also sets the Size.y of plastic members that is read here. With
// reverse the list is walked backwards from the bottom edge, so members keep their order on screen
// but are packed against the bottom.
void ZLayout::DistributeVertically(const ZRect& column, int64_t fixed, int64_t ratioSum, bool reverse) {
    // A lone shown member gets the whole column, whatever its ratio, size or stretch limit.
    if (VisibleCount() == 1) {
        for (ZControl* c : controls_)
            if (IsShown(c)) c->PlaceClientControl(column);
        return;
    }
    bool aspect = false;
    for (const ZControl* c : controls_)
        aspect |= IsShown(c) && (c->flags.saveLayoutRatioX || c->flags.saveLayoutRatioY);
    const int32_t g = GetSpacing(true);
    // The sums hold one gap per member, but n members have n - 1 gaps between them, so one is
    // taken back. Two members, one 20 high and one stretched, with a gap of 4 give fixed = 28, and
    // a column of 100 leaves 100 - 24 = 76 to share.
    int64_t free = std::max<int64_t>(column.Height() - (aspect ? g : fixed - g), 0);
    int64_t pos = reverse ? column.bottom : column.top;
    const int32_t n = (int32_t)controls_.size();
    for (int32_t k = 0; k < n; ++k) {
        ZControl* c = controls_[(size_t)(reverse ? n - 1 - k : k)];
        if (!IsShown(c)) continue;
        int64_t length;
        if (c->IsCollapsed() || c->LayoutRatio.y == 0) {
            length = 2 * c->EffectiveLayoutBorder.y + (c->IsCollapsed() ? c->CollapsedSize.y : c->Size.y);
        } else {
            // Each share is taken from what is left, and free and ratioSum then shrink by it.
            // Rounding and the room a capped member gives up thus pass to the members placed
            // later: 100 over three ratios of 1 gives 33, 33 and 34, and with the first capped at
            // 20 it gives 20, 40 and 40.
            length = ratioSum > 0 ? free * c->LayoutRatio.y / ratioSum : 0;
            length = std::min(length, StretchLimit(*c, true));
            free -= length;
            ratioSum -= c->LayoutRatio.y;
        }
        ZRect cell{column.left, 0, column.right, 0};
        // Both edges of a cell are inclusive, hence the 1. From pos 99 a length of 20 fills 80 to
        // 99, and with a gap of 4 the next cell ends at 75.
        if (reverse) {
            cell.bottom = ClampCoordinate(pos);
            cell.top = ClampCoordinate(pos - length + 1);
            pos -= length + g + c->LayoutSpace;
        } else {
            cell.top = ClampCoordinate(pos);
            cell.bottom = ClampCoordinate(pos + length - 1);
            pos += length + g + c->LayoutSpace;
        }
        c->PlaceClientControl(cell);
    }
}

namespace {

// A member whose width the row's ratios share out.
bool SharesWidth(const ZControl& c, size_t index) {
    // Plastic and collapsed members keep no least width, nor does an independent first child,
    // whose width comes from the room left in the row.
    return IsShown(&c) && c.LayoutRatio.x > 0 && !c.flags.plastic && !c.IsCollapsed() &&
           !(index == 0 && c.flags.independentChild);
}

} // namespace

// Finds the members whose ratio share would fall below their least width and pins them there. The
// result runs parallel to controls_, so its indexes hold only while the list is unchanged.
std::vector<int64_t> ZLayout::SqueezedFloors(int64_t free, int64_t ratioSum) const {
    std::vector<int64_t> floors;
    if (ratioSum <= 0) return floors;
    const size_t n = controls_.size();
    std::vector<int64_t> least(n, 0);
    int64_t needed = 0;
    for (size_t i = 0; i < n; ++i) {
        const ZControl& c = *controls_[i];
        if (!SharesWidth(c, i)) continue;
        // The floor may not exceed the stretch limit, or pinning would make a member wider than
        // sharing ever could.
        least[i] = std::min<int64_t>((int64_t)c.MinimumSize.x + 2 * c.EffectiveLayoutBorder.x,
                                     StretchLimit(c, false));
        needed += least[i];
    }
    // Room enough for every share, or not even for the least widths: the
    // ratios alone decide.
    if (needed > free) return floors;
    floors.assign(n, 0);
    bool pinned = true, any = false;
    // Pinning one member shrinks the shares of the others, so the walk repeats until a pass pins
    // none. With free 100, ratios 1, 1, 1 and least widths 30, 50, 10, the first pass pins only
    // the second (33 < 50), leaving 50 for two. The next pass pins the first (25 < 30), and the
    // third keeps 20. Pinned members are skipped, so the loop ends.
    while (pinned) {
        pinned = false;
        // ratioSum reaches 0 when the last sharing member is pinned; the test keeps it from being
        // a divisor then.
        for (size_t i = 0; i < n && ratioSum > 0; ++i) {
            const ZControl& c = *controls_[i];
            if (least[i] <= 0 || floors[i] > 0 || free * c.LayoutRatio.x / ratioSum >= least[i]) continue;
            floors[i] = least[i];
            free -= least[i];
            ratioSum -= c.LayoutRatio.x;
            pinned = any = true;
        }
    }
    if (!any) floors.clear();
    return floors;
}

// The row counterpart of DistributeVertically, with the same sums, gaps and inclusive edges. It
// adds three ways to find a width: a pinned floor, an independent first child, and a width that
// follows the row's height.
void ZLayout::DistributeHorizontally(const ZRect& row, int64_t fixed, int64_t ratioSum, bool reverse) {
    if (VisibleCount() == 1) {
        for (ZControl* c : controls_)
            if (IsShown(c)) c->PlaceClientControl(row);
        return;
    }
    bool aspect = false;
    for (const ZControl* c : controls_)
        aspect |= IsShown(c) && (c->flags.saveLayoutRatioX || c->flags.saveLayoutRatioY);
    const int32_t g = GetSpacing(true);
    int64_t free = std::max<int64_t>(row.Width() - (aspect ? g : fixed - g), 0);
    int64_t pos = reverse ? row.right : row.left;
    const int32_t n = (int32_t)controls_.size();
    // A row narrower than its minimum keeps its stretched members at their
    // least widths where the others can give the room, so that a caption
    // is not cut while a wider neighbour has width to spare.
    const std::vector<int64_t> floors = aspect ? std::vector<int64_t>() : SqueezedFloors(free, ratioSum);
    // Pinned widths leave the pool before the walk starts. Otherwise a member placed ahead of a
    // pinned one would take a share of room that is already promised.
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i] > 0) free -= floors[i], ratioSum -= controls_[i]->LayoutRatio.x;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = reverse ? n - 1 - k : k;
        ZControl* c = controls_[(size_t)index];
        if (!IsShown(c)) continue;
        const bool saveRatio = c->flags.saveLayoutRatioX || c->flags.saveLayoutRatioY;
        const int64_t inner = row.Height() - 2 * c->EffectiveLayoutBorder.y;
        int64_t length;
        bool stretched = false;
        // The floor was deducted above, so stretched stays false and it is not taken from free
        // twice.
        if (!floors.empty() && floors[(size_t)index] > 0) {
            length = floors[(size_t)index];
        } else if (index == 0 && c->flags.independentChild) {
            // In a reversed row the first member of the list is placed last, so this is all the
            // room between the row's left edge and the cells already placed: with left 0 and pos
            // 59 it is 60.
            length = pos - row.left + 1;
            stretched = c->LayoutRatio.x > 0;
        } else if (saveRatio && c->MinimumSize.x > 0 && c->MinimumSize.y > 0) {
            int64_t after = 0;
            for (int32_t j = index + 1; j < n; ++j)
                after += controls_[(size_t)j]->MinimumSize.x;
            const int64_t available = free - after;
            // The width that keeps the proportions of MinimumSize at the row's inner height, cut
            // to the room left once the minimum widths of later list members are held back. A
            // minimum of 40 by 20 in an inner height of 50 gives 2000 / 20 = 100, or 80 when only
            // 80 is available. Both minimum sizes must be positive, as the height is the divisor.
            length =
                std::min<int64_t>((int64_t)c->MinimumSize.y * available, (int64_t)c->MinimumSize.x * inner) /
                c->MinimumSize.y;
            stretched = true;
        } else if (c->LayoutRatio.x > 0) {
            length = ratioSum > 0 ? free * c->LayoutRatio.x / ratioSum : 0;
            length = std::min(length, StretchLimit(*c, false));
            stretched = true;
        } else {
            // A collapsed member keeps the larger of its two widths, as CurrentWidth measures it,
            // so that the cell matches the width counted in fixed.
            length = 2 * c->EffectiveLayoutBorder.x +
                     (c->IsCollapsed() ? std::max(c->Size.x, c->CollapsedSize.x) : c->Size.x);
        }
        // Only widths drawn from the shared room reduce it; those of fixed members were already
        // subtracted through fixed.
        if (stretched) {
            free -= length;
            ratioSum -= c->LayoutRatio.x;
        }
        ZRect cell{0, row.top, 0, row.bottom};
        if (reverse) {
            cell.right = ClampCoordinate(pos);
            cell.left = ClampCoordinate(pos - length + 1);
            pos -= length + g + c->LayoutSpace;
        } else {
            cell.left = ClampCoordinate(pos);
            cell.right = ClampCoordinate(pos + length - 1);
            pos += length + g + c->LayoutSpace;
        }
        c->PlaceClientControl(cell);
    }
}

// --- Side layouts ---

void ZSideLayout::ReadControlProperties(ZControl* member, ZXMLItem& element) {
    ReadSpace(member, element);
}

// Measures the thickness t across the edge, sums the members along it, places them in a strip of
// that thickness and returns the rectangle less the strip and one gap.
ZRect ZSideLayout::Arrange(ZControl* control, ZRect r) {
    (void)control;
    const int32_t g = GetSpacing(true);
    if (controls_.empty()) return r;
    if (direction < kLeft || direction > kBottom) ThrowInvalidSide();
    // The current measure of a plastic member reads its MinimumSize alone, so a lone one must have
    // it computed from the real rectangle before the thickness is measured.
    if (controls_.size() == 1 && controls_[0]->flags.plastic && IsShown(controls_[0])) {
        ZControl* m = controls_[0];
        if (direction <= kRight)
            m->MinimumSize.x = m->ComputePlasticSize(0, r.Height());
        else
            m->MinimumSize.y = m->ComputePlasticSize(1, r.Width());
    }
    int32_t t = 0;
    if (direction <= kRight) {
        // With no shown member that counts, or no thickness, the layout takes no room and no gap,
        // and its members are not placed.
        if (MaxMemberWidth(ZLayoutMeasure::Current(), t) == 0 || t < 1) return r;
        const Sums s = SumMemberHeights(t, ZLayoutMeasure::Current());
        // With left 0, t 50 and a gap of 4 the strip covers 0 to 49 and the rest starts at 54.
        const ZRect column = direction == kLeft ? ZRect{r.left, r.top, r.left + t - 1, r.bottom}
                                                : ZRect{r.right - t + 1, r.top, r.right, r.bottom};
        DistributeVertically(column, s.fixed, s.ratioSum, reverse);
        if (direction == kLeft)
            r.left += t + g;
        else
            r.right -= t + g;
    } else {
        if (MaxMemberHeight(ZLayoutMeasure::Current(), t) == 0 || t < 1) return r;
        const Sums s = SumMemberWidths(t, ZLayoutMeasure::Current());
        const ZRect row = direction == kTop ? ZRect{r.left, r.top, r.right, r.top + t - 1}
                                            : ZRect{r.left, r.bottom - t + 1, r.right, r.bottom};
        DistributeHorizontally(row, s.fixed, s.ratioSum, reverse);
        if (direction == kTop)
            r.top += t + g;
        else
            r.bottom -= t + g;
    }
    return r;
}

// Adds this layout's strip to the room consumed and takes it off the inner minimum that the
// layouts after it still see. Along the edge, the members' own least length can only raise the
// inner minimum.
void ZSideLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a, const ZLayoutMeasure& m) {
    (void)control;
    if (controls_.empty()) return;
    if (direction < kLeft || direction > kBottom) ThrowInvalidSide();
    const int32_t g = GetSpacing(true);
    int32_t t = 0;
    if (direction >= kTop) {
        if (MaxMemberHeight(m, t) == 0 || t <= 0) return;
        const Sums s = SumMemberWidths(t, m);
        const int32_t row = MinRowWidth(s.fixed + s.plasticFixed, s.ratioSum, m, g);
        a.consumedHeight += t + g;
        a.innerMinimumHeight -= t + g;
        // The gap is the part of the spacing by which the strip overshoots the inner minimum, so
        // it must be read before the clamp to 0 below. With t 60 and g 4, an inner minimum of 62
        // becomes -2 and the gap is 2; one of 100 leaves 36 and no gap.
        const int32_t gap = std::max(std::min(g, -a.innerMinimumHeight), 0);
        (direction == kTop ? a.gapTop : a.gapBottom) = gap;
        a.gapLeft = a.gapRight = 0;
        a.innerMinimumHeight = std::max(a.innerMinimumHeight, 0);
        a.innerMinimumWidth = std::max(a.innerMinimumWidth, row);
    } else {
        Sums s;
        int32_t counted = 0, column = 0;
        // Besides measuring in one walk, this call records in noneResizes_ what GetResizable later
        // relies on.
        if (MeasureColumn(m, g, t, counted, s, column)) {
            if (counted == 0 || t <= 0) return;
        } else {
            // The order matters here: the heights of plastic members are computed for the
            // thickness t, so the widest width comes first.
            if (MaxMemberWidth(m, t) == 0 || t <= 0) return;
            s = SumMemberHeights(t, m);
            column = MinColumnHeight(s.fixed + s.plasticFixed, s.ratioSum, m, g);
        }
        a.consumedWidth += t + g;
        a.innerMinimumWidth -= t + g;
        const int32_t gap = std::max(std::min(g, -a.innerMinimumWidth), 0);
        (direction == kLeft ? a.gapLeft : a.gapRight) = gap;
        a.gapTop = a.gapBottom = 0;
        a.innerMinimumWidth = std::max(a.innerMinimumWidth, 0);
        a.innerMinimumHeight = std::max(a.innerMinimumHeight, column);
    }
}

void ZSideLayout::ComputeMinimumSize(ZControl* control, ZLayoutAccumulators& a) {
    // No rectangle exists yet while minimum sizes are computed, so the scaled MinClientSize stands
    // in for the one Arrange uses. Without a control this step is skipped, and ComputeSize does
    // not need one.
    if (controls_.size() == 1 && controls_[0]->flags.plastic && IsShown(controls_[0]) && control) {
        ZControl* m = controls_[0];
        ZStyle* style = control->GetScaledStyle();
        const int32_t cw = style ? style->ScaleX(control->MinClientSize.x) : control->MinClientSize.x;
        const int32_t ch = style ? style->ScaleY(control->MinClientSize.y) : control->MinClientSize.y;
        if (direction == kLeft || direction == kRight)
            m->MinimumSize.x = m->ComputePlasticSize(0, ch);
        else if (direction == kTop || direction == kBottom)
            m->MinimumSize.y = m->ComputePlasticSize(1, cw);
    }
    ComputeSize(control, a, ZLayoutMeasure::Minimum());
}

namespace {

// ZSideLayout::GetResizable's walk: the members asked one by one.
[[gnu::noinline]] uint8_t AskSideMembers(const ZLayout::Members& controls, bool row,
                                         const ZFreshMetrics* fresh) {
    const size_t count = controls.size();
    for (size_t i = 0; i < count; ++i) {
        ZControl* c = controls[i];
        if (fresh && i + ZFreshMetrics::kMembersAhead < count)
            ZFreshMetrics::PrefetchMember(*controls[i + ZFreshMetrics::kMembersAhead]);
        // Hidden members have no say, and those the current pass knows to answer none are spared
        // the call.
        if (!IsShown(c) || (fresh && fresh->AnswersNone(*c))) continue;
        uint8_t bits = 0;
        c->GetResizable(&bits);
        // A member's answer counts only along the edge, and only if a ratio lets it take up the
        // extra room. One such member settles the result, so the walk stops there.
        if (row && c->LayoutRatio.x > 0 && (bits & 1)) return 1;
        if (!row && c->LayoutRatio.y > 0 && (bits & 2)) return 2;
    }
    return 0;
}

} // namespace

uint8_t ZSideLayout::GetResizable() {
    const ZFreshMetrics* fresh = ZFreshMetrics::current;
    // The window's measure of this column found that no member resizes.
    if (fresh && fresh->Proved(noneResizes_.pass, noneResizes_.count, controls_.size())) return 0;
    return AskSideMembers(controls_, direction == kTop || direction == kBottom, fresh);
}

// --- Linear layouts ---

void ZLinearLayout::ReadControlProperties(ZControl* member, ZXMLItem& element) {
    ReadSpace(member, element);
}

// Arrange and ComputeSize both ask this, so measuring and placing agree on the direction. An empty
// list would count as all hidden, but both return before asking.
int32_t ZLinearLayout::EffectiveDirection() const {
    if (!turnWhenAllHidden) return direction;
    for (const ZControl* c : controls_)
        if (IsShown(c) && !c->IsCollapsed()) return direction;
    return direction == kVertical ? kHorizontal : kVertical;
}

ZRect ZLinearLayout::Arrange(ZControl* control, ZRect r) {
    (void)control;
    if (controls_.empty()) return r;
    if (EffectiveDirection() == kVertical) {
        const Sums s = SumMemberHeights(r.Width(), ZLayoutMeasure::Current());
        // The sums keep plastic sizes apart from fixed. Those without a ratio take room of their
        // own and are added here; those with one get their length from the shared room.
        if (s.count > 0) DistributeVertically(r, s.fixed + s.plasticFixed, s.ratioSum, reverse);
    } else {
        const Sums s = SumMemberWidths(r.Height(), ZLayoutMeasure::Current());
        if (s.count > 0) DistributeHorizontally(r, s.fixed + s.plasticFixed, s.ratioSum, reverse);
    }
    // The layout uses up the whole rectangle, even when no member is shown. Only an empty list
    // hands it on.
    return ZRect();
}

void ZLinearLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a, const ZLayoutMeasure& m) {
    (void)control;
    if (controls_.empty()) return;
    const int32_t g = GetSpacing(true);
    int32_t t = 0;
    if (EffectiveDirection() == kVertical) {
        if (MaxMemberWidth(m, t) > 0) {
            const Sums s = SumMemberHeights(t, m);
            // Stretched plastic sizes are added here because MinColumnHeight skips plastic members
            // when it looks for the height the ratios need. For the others, ratios 1 and 3 with
            // heights 20 and 30 need max(4 * 20 / 1, 4 * 30 / 3) = 80.
            const int32_t column =
                MinColumnHeight(s.fixed + s.plasticStretched + s.plasticFixed, s.ratioSum, m, g);
            a.consumedWidth += g + t;
            a.innerMinimumWidth = std::max(a.innerMinimumWidth - (g + t), 0);
            a.innerMinimumHeight = std::max(a.innerMinimumHeight, column);
        }
    } else if (MaxMemberHeight(m, t) > 0) {
        const Sums s = SumMemberWidths(t, m);
        const int32_t row = MinRowWidth(s.fixed + s.plasticStretched + s.plasticFixed, s.ratioSum, m, g);
        a.consumedHeight += g + t;
        a.innerMinimumHeight = std::max(a.innerMinimumHeight - (g + t), 0);
        a.innerMinimumWidth = std::max(a.innerMinimumWidth, row);
    }
    // Clears the gaps that side layouts earlier in the control's list may have set.
    a.gapLeft = a.gapTop = a.gapRight = a.gapBottom = 0;
}

// Unlike a side layout, this one reports both axes whatever its direction, so it cannot stop at
// the first member that resizes.
uint8_t ZLinearLayout::GetResizable() {
    const ZFreshMetrics* fresh = ZFreshMetrics::current;
    uint8_t result = 0;
    for (ZControl* c : controls_) {
        if (!IsShown(c) || (fresh && fresh->AnswersNone(*c))) continue;
        uint8_t bits = 0;
        c->GetResizable(&bits);
        if (c->LayoutRatio.x > 0 && (bits & 1)) result |= 1;
        if (c->LayoutRatio.y > 0 && (bits & 2)) result |= 2;
    }
    return result;
}
