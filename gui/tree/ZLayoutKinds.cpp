/*
 * Arranges and measures three kinds of layout. Each Arrange takes the rectangle still free, places
 * its members in it and returns what remains for whatever comes next. Each ComputeSize works on
 * the caller's accumulators: the frame and the margins add what they take to the consumed size and
 * count it off the inner minimum, while the overlay consumes nothing and only raises that minimum.
 * Rectangles include their right and bottom pixels, hence the - 1 and + 1 in the frame's
 * arithmetic.
 */
#include "gui/tree/ZLayoutKinds.h"

#include <algorithm>
#include <climits>

#include "base/ZException.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

// --- Corner layout ---

ZCornerLayout::ZCornerLayout(ZControl* owner) : ZLayout(owner) {
    // FileControl reaches these by target minus 4, and MeasureStrips and Arrange address them by
    // position, so the order must not change.
    edges_[0] = std::make_unique<ZLinearLayout>(owner, ZLinearLayout::kVertical);
    edges_[1] = std::make_unique<ZLinearLayout>(owner, ZLinearLayout::kHorizontal);
    edges_[2] = std::make_unique<ZLinearLayout>(owner, ZLinearLayout::kVertical);
    edges_[3] = std::make_unique<ZLinearLayout>(owner, ZLinearLayout::kHorizontal);
}

ZCornerLayout::~ZCornerLayout() {
    for (auto& edge : edges_)
        edge.reset();
}

void ZCornerLayout::ReadControlProperties(ZControl* member, ZXMLItem& element) {
    const ZString target = element.GetRequiredAttribute(ZHashedName::FromNarrow("target")).ToString();
    const int32_t index = GetCornerTargetIndex(target);
    if (index < 0) throw ZException(ZString("Invalid target for corner layout."));
    FileControl(member, index);
    // Must come after FileControl, which sets LayoutSpace to 0 for edge members.
    if (index >= 4 && element.HasAttribute(ZHashedName::FromNarrow("space")))
        member->LayoutSpace = ReadLayoutLength(element.GetAttribute());
}

void ZCornerLayout::FileControl(ZControl* member, int32_t target) {
    if (target < 4) {
        // Filing a member again in the corner it already holds must not remove it, hence the
        // second test.
        if (corners_[target] && corners_[target] != member) RemoveControl(corners_[target]);
        AddControl(member);
        member->LayoutPlacement = 0;
        corners_[target] = member;
    } else {
        // Edge members join the strip's own list, not this layout's, so the strip measures and
        // places them.
        edges_[target - 4]->AddControl(member);
        member->LayoutSpace = 0;
    }
}

void ZCornerLayout::RemoveControl(ZControl* control) {
    // Clearing the slots keeps Arrange from placing a control that has left the list.
    for (ZControl*& corner : corners_)
        if (corner == control) corner = nullptr;
    ZLayout::RemoveControl(control);
}

bool ZCornerLayout::CornerShown(int32_t index) const {
    return corners_[index] && corners_[index]->flags.visible;
}

// Finds the thickness of the four sides, plus the inner height (column) and width (row) the strips
// need along their length. The strips measure into accumulators of their own, so the caller's
// totals stay untouched.
ZCornerLayout::Strips ZCornerLayout::MeasureStrips(ZControl* control) {
    ZLayoutAccumulators a[4];
    for (int32_t i = 0; i < 4; ++i)
        edges_[i]->ComputeMinimumSize(control, a[i]);
    Strips s;
    s.left = a[0].consumedWidth;
    s.top = a[1].consumedHeight;
    s.right = a[2].consumedWidth;
    s.bottom = a[3].consumedHeight;
    s.column = std::max(a[0].innerMinimumHeight, a[2].innerMinimumHeight);
    s.row = std::max(a[1].innerMinimumWidth, a[3].innerMinimumWidth);
    // Each shown corner can widen the two strips it touches. A top-left corner of 40 x 20 beside a
    // left strip 30 wide and a top strip 25 high gives left = 40 and top = 25.
    int32_t* across[4][2] = {
        {&s.left, &s.top}, {&s.right, &s.top}, {&s.left, &s.bottom}, {&s.right, &s.bottom}};
    for (int32_t i = 0; i < 4; ++i) {
        if (!CornerShown(i)) continue;
        *across[i][0] = std::max(*across[i][0], corners_[i]->MinimumSize.x);
        *across[i][1] = std::max(*across[i][1], corners_[i]->MinimumSize.y);
    }
    return s;
}

ZRect ZCornerLayout::Arrange(ZControl* control, ZRect r) {
    const Strips s = MeasureStrips(control);
    const int32_t g = GetSpacing(false);
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Strips leave the corner areas free even when a corner is empty; a shown corner also moves
    // the ends next to it in by the spacing. With L = 0, s.left = 40 and g = 4, the corner fills 0
    // to 39 and the top strip starts at 44, or at 40 without the corner.
    int32_t topStart = L + s.left, topEnd = R - s.right, bottomStart = L + s.left, bottomEnd = R - s.right;
    int32_t leftStart = T + s.top, leftEnd = B - s.bottom, rightStart = T + s.top, rightEnd = B - s.bottom;
    if (CornerShown(0)) {
        corners_[0]->PlaceClientControl(ZRect{L, T, L + s.left - 1, T + s.top - 1});
        topStart += g, leftStart += g;
    }
    if (CornerShown(1)) {
        corners_[1]->PlaceClientControl(ZRect{R - s.right + 1, T, R, T + s.top - 1});
        topEnd -= g, rightStart += g;
    }
    if (CornerShown(2)) {
        corners_[2]->PlaceClientControl(ZRect{L, B - s.bottom + 1, L + s.left - 1, B});
        bottomStart += g, leftEnd -= g;
    }
    if (CornerShown(3)) {
        corners_[3]->PlaceClientControl(ZRect{R - s.right + 1, B - s.bottom + 1, R, B});
        bottomEnd -= g, rightEnd -= g;
    }
    edges_[0]->Arrange(control, ZRect{L, leftStart, L + s.left - 1, leftEnd});
    edges_[1]->Arrange(control, ZRect{topStart, T, topEnd, T + s.top - 1});
    edges_[2]->Arrange(control, ZRect{R - s.right + 1, rightStart, R, rightEnd});
    edges_[3]->Arrange(control, ZRect{bottomStart, B - s.bottom + 1, bottomEnd, B});
    // A side without thickness adds no gap, so an empty frame hands back the whole rectangle.
    return ZRect{L + s.left + (s.left > 0 ? g : 0), T + s.top + (s.top > 0 ? g : 0),
                 R - s.right - (s.right > 0 ? g : 0), B - s.bottom - (s.bottom > 0 ? g : 0)};
}

void ZCornerLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a, const ZLayoutMeasure& measure) {
    (void)measure;
    const Strips s = MeasureStrips(control);
    const int32_t g = GetSpacing(true);
    const int32_t rightCorners = CornerShown(1) + CornerShown(3),
                  leftCorners = CornerShown(0) + CornerShown(2);
    const int32_t bottomCorners = CornerShown(2) + CornerShown(3),
                  topCorners = CornerShown(0) + CornerShown(1);
    const int32_t horizontal = s.left + s.right + g * std::max(rightCorners, leftCorners);
    const int32_t vertical = s.top + s.bottom + g * std::max(bottomCorners, topCorners);
    a.consumedWidth += horizontal;
    a.consumedHeight += vertical;
    // The inside must cover the earlier minimum less the frame, and also the length the strips
    // need. A minimum of 100 with 60 taken and s.row = 50 gives max(40, 0, 50) = 50.
    a.innerMinimumWidth = std::max({a.innerMinimumWidth - horizontal, 0, s.row});
    a.innerMinimumHeight = std::max({a.innerMinimumHeight - vertical, 0, s.column});
    a.gapLeft = a.gapTop = a.gapRight = a.gapBottom = 0;
}

uint8_t ZCornerLayout::GetResizable() {
    uint8_t bits = 0;
    // Only the strips contribute bits; corner members are not asked.
    for (auto& edge : edges_)
        bits |= edge->GetResizable();
    return bits;
}

// --- Overlay layout ---

ZRect ZOverlayLayout::Arrange(ZControl* control, ZRect rect) {
    (void)control;
    // The first visible member ends the search, so later ones are not placed. With none visible,
    // the rectangle passes on unchanged.
    for (ZControl* c : controls_) {
        if (!c->flags.visible) continue;
        c->PlaceClientControl(rect);
        return ZRect();
    }
    return rect;
}

void ZOverlayLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a, const ZLayoutMeasure& m) {
    (void)control;
    // Height is settled first because a plastic member's width is computed from it: heights of 20
    // and 35 give h = 35 for that call.
    int32_t h = 0, w = 0;
    for (const ZControl* c : controls_)
        if (countHidden || c->flags.visible) h = std::max(h, m.height(*c));
    for (ZControl* c : controls_)
        if (countHidden || c->flags.visible)
            w = std::max(w, c->flags.plastic ? c->ComputePlasticSize(0, h) : m.width(*c));
    a.innerMinimumWidth = std::max(a.innerMinimumWidth, w);
    a.innerMinimumHeight = std::max(a.innerMinimumHeight, h);
    a.gapLeft = a.gapTop = a.gapRight = a.gapBottom = 0;
}

uint8_t ZOverlayLayout::GetResizable() {
    uint8_t bits = 0;
    for (ZControl* c : controls_) {
        // Receives the call's second result, which is not used here. Hidden members add their bits
        // whatever countHidden says.
        uint8_t b = 0;
        bits |= c->GetResizable(&b);
    }
    return bits;
}

// --- Occupy-border layout ---

void ZOccupyBorderLayout::ReadProperties(ZXMLItem& element) {
    ZLayout::ReadProperties(element);
    const struct {
        const char* name;
        int32_t* margin;
    } margins[] = {{"x1", &left}, {"y1", &top}, {"x2", &right}, {"y2", &bottom}};
    // A margin whose attribute is absent keeps the value it had.
    for (const auto& m : margins)
        if (element.HasAttribute(ZHashedName::FromNarrow(m.name)))
            *m.margin = ReadLayoutLength(element.GetAttribute());
}

namespace {
// Margins come from layout files as any int32: sums are taken in 64 bits.
int32_t ClampMargin(int64_t v) {
    // Limits before narrowing, so 2147483647 + 10 stays 2147483647 instead of wrapping.
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}
// Takes 64 bits because ComputeSize passes the sum of two margins. Without a style the clamped
// value is used unscaled.
int32_t ScaledMargin(ZStyle* style, int64_t v, bool vertical) {
    const int32_t m = ClampMargin(v);
    return style ? (vertical ? style->ScaleY(m) : style->ScaleX(m)) : m;
}
} // namespace

ZRect ZOccupyBorderLayout::Arrange(ZControl* control, ZRect r) {
    ZStyle* style = control ? control->GetScaledStyle() : nullptr;
    // Left and top move first, since they are the lower limits for right and bottom. Unscaled, a
    // span of 0 to 10 with margins 8 and 5 gives left = 8 and right = max(5, 8) = 8.
    r.left = ClampMargin((int64_t)r.left + ScaledMargin(style, left, false));
    r.top = ClampMargin((int64_t)r.top + ScaledMargin(style, top, true));
    // Any margins: never an inverted rectangle.
    r.right = ClampMargin(std::max<int64_t>((int64_t)r.right - ScaledMargin(style, right, false), r.left));
    r.bottom = ClampMargin(std::max<int64_t>((int64_t)r.bottom - ScaledMargin(style, bottom, true), r.top));
    return r;
}

void ZOccupyBorderLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a,
                                      const ZLayoutMeasure& measure) {
    (void)measure;
    ZStyle* style = control ? control->GetScaledStyle() : nullptr;
    const int32_t g = GetSpacing(true);
    const int32_t hx = ScaledMargin(style, (int64_t)left + right, false);
    const int32_t hy = ScaledMargin(style, (int64_t)top + bottom, true);
    a.consumedHeight = ClampMargin((int64_t)a.consumedHeight + hy + g);
    a.innerMinimumHeight =
        std::max(ClampMargin(std::max<int64_t>((int64_t)a.innerMinimumHeight - hy - g, 0)), hy);
    a.innerMinimumWidth = std::max(a.innerMinimumWidth, hx);
    a.consumedWidth = ClampMargin((int64_t)a.consumedWidth + hx + g);
    a.innerMinimumWidth = ClampMargin(std::max<int64_t>((int64_t)a.innerMinimumWidth - hx - g, 0));
    a.gapLeft = a.gapTop = a.gapRight = a.gapBottom = 0;
}
