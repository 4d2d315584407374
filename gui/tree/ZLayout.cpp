#include "gui/tree/ZLayout.h"

#include <algorithm>
#include <memory>

#include "base/ZClamp.h"
#include "base/ZException.h"
#include "base/ZVariant.h"
#include "gui/tree/ZSiblingMeasure.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

constinit std::atomic<uint64_t> layoutMembersChanged{1};

namespace {

bool Counts(const ZControl& c) {
    return c.flags.visible;
}

// Sizes and borders come from layout files as any int32: a size and its two
// borders are added in 64 bits.
int64_t UnclampedWithBorders(int32_t size, int32_t border) {
    return (int64_t)size + 2 * (int64_t)border;
}
int32_t WithBorders(int32_t size, int32_t border) {
    return ClampToInt32(UnclampedWithBorders(size, border));
}

int32_t MinimumWidth(const ZControl& c) {
    int32_t w = c.IsCollapsed() ? c.CollapsedSize.x : c.MinimumSize.x;
    if (!c.IsCollapsed() && c.LayoutRatio.x == 0 && !c.flags.plastic) w = std::max(w, c.Size.x);
    return WithBorders(w, c.EffectiveLayoutBorder.x);
}
int32_t MinimumHeight(const ZControl& c) {
    int32_t h = c.IsCollapsed() ? c.CollapsedSize.y : c.MinimumSize.y;
    if (!c.IsCollapsed() && c.LayoutRatio.y == 0 && !c.flags.plastic) h = std::max(h, c.Size.y);
    return WithBorders(h, c.EffectiveLayoutBorder.y);
}
int32_t CurrentWidth(const ZControl& c) {
    int32_t w = c.MinimumSize.x;
    if (!c.flags.plastic) w = std::max(w, c.IsCollapsed() ? std::max(c.Size.x, c.CollapsedSize.x) : c.Size.x);
    return WithBorders(w, c.EffectiveLayoutBorder.x);
}
int32_t CurrentHeight(const ZControl& c) {
    int32_t h = c.IsCollapsed() ? 0 : c.MinimumSize.y;
    if (!c.flags.plastic) h = std::max(h, c.IsCollapsed() ? c.CollapsedSize.y : c.Size.y);
    return WithBorders(h, c.EffectiveLayoutBorder.y);
}

} // namespace

const ZLayoutMeasure& ZLayoutMeasure::Minimum() {
    static const ZLayoutMeasure m{MinimumWidth, MinimumHeight};
    return m;
}
const ZLayoutMeasure& ZLayoutMeasure::Current() {
    static const ZLayoutMeasure m{CurrentWidth, CurrentHeight};
    return m;
}

// --- Membership ---

template class std::vector<ZControl*, ZMemberAllocator<ZControl*>>;

int32_t ReadLayoutLength(const ZVariant& value) {
    return std::clamp(value.ToInt(), -kMaxLayoutLength, kMaxLayoutLength);
}

ZLayout::~ZLayout() {
    while (!controls_.empty())
        ZLayout::RemoveControl(controls_.back());
}

void ZLayout::ReadProperties(ZXMLItem& element) {
    static const ZHashedName space = ZHashedName::FromNarrow("layoutspace");
    static const ZHashedName bx = ZHashedName::FromNarrow("deflayoutborderx");
    static const ZHashedName by = ZHashedName::FromNarrow("deflayoutbordery");
    if (element.HasAttribute(space)) layoutSpace = ReadLayoutLength(element.GetAttribute());
    if (element.HasAttribute(bx)) defaultBorderX = ReadLayoutLength(element.GetAttribute());
    if (element.HasAttribute(by)) defaultBorderY = ReadLayoutLength(element.GetAttribute());
}

void ZLayout::AddControl(ZControl* control) {
    // Only the layout a control names as its own lists it: a control that
    // names another is not searched for (a column of thousands is filled
    // one control at a time).
    const bool listed = control->OwnerLayout == this &&
                        std::find(controls_.begin(), controls_.end(), control) != controls_.end();
    if (control->OwnerLayout && control->OwnerLayout != this) control->OwnerLayout->RemoveControl(control);
    control->flags.clientControl = true;
    if (defaultBorderX >= 0) control->LayoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0) control->LayoutBorder.y = defaultBorderY;
    control->OwnerLayout = this;
    if (!listed) controls_.push_back(control);
    NoteLayoutMembersChanged();
}

void ZLayout::RemoveControl(ZControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it != controls_.end()) controls_.erase(it);
    control->OwnerLayout = nullptr;
    control->flags.clientControl = false;
    NoteLayoutMembersChanged();
}

void ZLayout::InsertControl(ZControl* control) {
    AddControl(control);
    control->LayoutSpace = 0;
}

int32_t ZLayout::IndexOf(const ZControl* control) const {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    return it == controls_.end() ? -1 : (int32_t)(it - controls_.begin());
}

void ZLayout::InsertAt(int32_t index, ZControl* control) {
    InsertControl(control);
    const int32_t at = IndexOf(control);
    if (at < 0 || index < 0 || index >= Count() || index == at) return;
    controls_.erase(controls_.begin() + at);
    controls_.insert(controls_.begin() + index, control);
}

int32_t ZLayout::GetAxisSpacing(bool firstMetric, bool emptyIsZero) const {
    if (controls_.empty()) return emptyIsZero ? 0 : std::max(layoutSpace, 0);
    ZStyle* style = controls_.front()->GetScaledStyle();
    const int32_t metric =
        style ? style->GetMetric(firstMetric ? kMetricDefLayoutSpace : kMetricDefGridLayoutSpace) : 0;
    return std::max(metric + layoutSpace, 0);
}

int32_t ZLayout::VisibleCount() const {
    int32_t n = 0;
    for (const ZControl* c : controls_)
        n += Counts(*c) ? 1 : 0;
    return n;
}

// --- Measuring rows and columns ---

int32_t ZLayout::MaxMemberWidth(const ZLayoutMeasure& m, int32_t& largest) const {
    int32_t counted = 0;
    largest = 0;
    for (const ZControl* c : controls_) {
        if (!Counts(*c)) continue;
        largest = std::max(largest, m.width(*c));
        counted += c->flags.layoutIgnore ? 0 : 1;
    }
    return counted;
}

int32_t ZLayout::MaxMemberHeight(const ZLayoutMeasure& m, int32_t& largest) const {
    int32_t counted = 0;
    largest = 0;
    for (const ZControl* c : controls_) {
        if (!Counts(*c)) continue;
        largest = std::max(largest, m.height(*c));
        counted += c->flags.layoutIgnore ? 0 : 1;
    }
    return counted;
}

ZLayout::Sums ZLayout::SumMemberHeights(int32_t thickness, const ZLayoutMeasure& m) {
    Sums s;
    const int32_t g = GetSpacing(true);
    for (ZControl* c : controls_) {
        if (!Counts(*c)) continue;
        ++s.count;
        if (c->flags.plastic) {
            c->Size.y = c->ComputePlasticSize(1, thickness - 2 * c->EffectiveLayoutBorder.x);
            (c->LayoutRatio.y != 0 ? s.plasticStretched : s.plasticFixed) += c->Size.y;
            s.ratioSum += c->LayoutRatio.y;
        } else if (c->LayoutRatio.y > 0 && !c->IsCollapsed()) {
            s.ratioSum += c->LayoutRatio.y;
        } else {
            s.fixed += m.height(*c);
        }
        s.fixed += g + c->LayoutSpace;
    }
    return s;
}

namespace {

// MeasureColumn's walk with the measure's functions known, so that the
// least sizes (nearly every column measured) are read inline, the collapsed
// state once a member. The least column height's ratio part, the largest
// ratioSum * height / ratio over the stretched members, is the one of the
// member with the largest height / ratio (compared exactly, crosswise), as
// the quotient grows with it.
constexpr size_t kMembersAhead = 4;

// kinds: a window's Proving, whose kinds every member (shown or not) is of,
// asking none, when none is true on return.
template <bool kProve, class Sums, class Width, class Height>
bool ColumnWalk(const ZLayout::Members& controls, Width width, Height height, int32_t spacing,
                int32_t& largest, int32_t& counted, Sums& sums, int32_t& column,
                const ZFreshMetrics::Kinds* kinds, bool& none) {
    Sums s;
    // Widths before their clamp, which keeps their order: the widest is
    // clamped once.
    int64_t widest = 0;
    int32_t n = 0;
    int64_t topHeight = 0, topRatio = 0;
    // The last kind found among the kinds (members of one class follow each
    // other), and any client control or layouts, or a kind not among them.
    const void* known = nullptr; // its table pointer: one load a member, where typeid takes two
    uintptr_t asks = 0;
    const size_t count = controls.size();
    ZControl* const* const members = controls.data();
    for (size_t i = 0; i < count; ++i) {
        const ZControl& c = *members[i];
        // The members were measured one after another before: their lines
        // read here have mostly left the cache since.
        if (i + kMembersAhead < count) {
            const ZControl* ahead = members[i + kMembersAhead];
            __builtin_prefetch(&ahead->flags);
            __builtin_prefetch(&ahead->MinimumSize);
            __builtin_prefetch(&ahead->EffectiveLayoutBorder);
            ahead->PrefetchCollapsedState();
            if constexpr (kProve) __builtin_prefetch(ahead);
        }
        if constexpr (kProve) {
            const void* table = ZSiblingMeasure::LeafKey::Table(c);
            if (table != known) [[unlikely]] {
                asks |= !ZFreshMetrics::OfKinds(*kinds, &typeid(c));
                known = table;
            }
            asks |= reinterpret_cast<uintptr_t>(c.ClientControl) |
                    (reinterpret_cast<uintptr_t>(std::to_address(c.Layouts.end())) -
                     reinterpret_cast<uintptr_t>(std::to_address(c.Layouts.begin())));
        }
        if (!Counts(c)) continue;
        if (c.flags.plastic) return false;
        const bool collapsed = c.IsCollapsed();
        widest = std::max(widest, width(c, collapsed));
        n += c.flags.layoutIgnore ? 0 : 1;
        ++s.count;
        const int32_t h = height(c, collapsed);
        if (c.LayoutRatio.y > 0 && !collapsed) {
            s.ratioSum += c.LayoutRatio.y;
            // Members of the top's ratio (mostly all) compare their heights.
            if (c.LayoutRatio.y == topRatio) {
                topHeight = std::max<int64_t>(topHeight, h);
            } else if (topRatio == 0 || (int64_t)h * topRatio > topHeight * c.LayoutRatio.y) {
                topHeight = h;
                topRatio = c.LayoutRatio.y;
            }
            s.fixed += c.LayoutSpace;
        } else {
            s.fixed += (int64_t)h + c.LayoutSpace;
        }
    }
    // The spacing once for each member counted, outside the walk.
    s.fixed += (int64_t)spacing * s.count;
    const int64_t d = topRatio > 0 ? std::max<int64_t>(s.ratioSum * topHeight / topRatio, 0) : 0;
    column = ClampToInt32(std::max<int64_t>(d + s.fixed + s.plasticFixed - spacing, 0));
    largest = ClampToInt32(widest);
    counted = n;
    sums = s;
    none = kProve && asks == 0;
    return true;
}

} // namespace

bool ZLayout::MeasureColumn(const ZLayoutMeasure& m, int32_t spacing, int32_t& largest, int32_t& counted,
                            Sums& sums, int32_t& column) {
    // MinimumWidth and MinimumHeight of a member that is not plastic.
    const auto leastWidth = [](const ZControl& c, bool collapsed) {
        if (collapsed) return UnclampedWithBorders(c.CollapsedSize.x, c.EffectiveLayoutBorder.x);
        const int32_t w = c.LayoutRatio.x == 0 ? std::max(c.MinimumSize.x, c.Size.x) : c.MinimumSize.x;
        return UnclampedWithBorders(w, c.EffectiveLayoutBorder.x);
    };
    const auto leastHeight = [](const ZControl& c, bool collapsed) {
        if (collapsed) return WithBorders(c.CollapsedSize.y, c.EffectiveLayoutBorder.y);
        const int32_t h = c.LayoutRatio.y == 0 ? std::max(c.MinimumSize.y, c.Size.y) : c.MinimumSize.y;
        // WithBorders, the clamp taken only when the sum leaves int32.
        const int64_t sum = UnclampedWithBorders(h, c.EffectiveLayoutBorder.y);
        if ((int32_t)sum != sum) [[unlikely]]
            return ClampToInt32(sum);
        return (int32_t)sum;
    };
    const ZFreshMetrics::Proving* proving = ZFreshMetrics::Proving::current;
    const ZFreshMetrics::Kinds* kinds = proving ? &proving->kinds : nullptr;
    bool none = false;
    bool walked;
    if (&m != &ZLayoutMeasure::Minimum())
        walked = ColumnWalk<false>(
            controls_, [&](const ZControl& c, bool) { return (int64_t)m.width(c); },
            [&](const ZControl& c, bool) { return m.height(c); }, spacing, largest, counted, sums, column,
            kinds, none);
    else if (proving)
        walked = ColumnWalk<true>(controls_, leastWidth, leastHeight, spacing, largest, counted, sums, column,
                                  kinds, none);
    else
        walked = ColumnWalk<false>(controls_, leastWidth, leastHeight, spacing, largest, counted, sums,
                                   column, kinds, none);
    noneResizes_ = none && walked ? NoneResizes{proving->pass, controls_.size()} : NoneResizes{};
    return walked;
}

ZLayout::Sums ZLayout::SumMemberWidths(int32_t thickness, const ZLayoutMeasure& m) {
    Sums s;
    const int32_t g = GetSpacing(true);
    for (ZControl* c : controls_) {
        if (!Counts(*c)) continue;
        ++s.count;
        if (c->flags.plastic) {
            c->Size.x = c->ComputePlasticSize(0, thickness - 2 * c->EffectiveLayoutBorder.y);
            (c->LayoutRatio.x != 0 ? s.plasticStretched : s.plasticFixed) += c->Size.x;
            s.ratioSum += c->LayoutRatio.x;
        } else if (c->LayoutRatio.x > 0) {
            s.ratioSum += c->LayoutRatio.x;
        } else {
            s.fixed += m.width(*c);
        }
        s.fixed += g + c->LayoutSpace;
    }
    return s;
}

// Ratios come from layout files as any int32: the products are 64-bit.
int32_t ZLayout::MinColumnHeight(int64_t fixed, int64_t ratioSum, const ZLayoutMeasure& m,
                                 int32_t spacing) const {
    int64_t d = 0;
    if (ratioSum > 0)
        for (const ZControl* c : controls_)
            if (Counts(*c) && c->LayoutRatio.y > 0 && !c->flags.plastic && !c->IsCollapsed())
                d = std::max(d, ratioSum * m.height(*c) / c->LayoutRatio.y);
    return ClampToInt32(std::max<int64_t>(d + fixed - spacing, 0));
}

int32_t ZLayout::MinRowWidth(int64_t fixed, int64_t ratioSum, const ZLayoutMeasure& m,
                             int32_t spacing) const {
    int64_t d = 0;
    if (ratioSum > 0)
        for (const ZControl* c : controls_)
            if (Counts(*c) && c->LayoutRatio.x > 0 && !c->flags.plastic)
                d = std::max(d, ratioSum * m.width(*c) / c->LayoutRatio.x);
    return ClampToInt32(std::max<int64_t>(d + fixed - spacing, 0));
}
