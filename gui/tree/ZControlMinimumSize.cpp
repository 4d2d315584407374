// Minimum sizes, computed bottom-up before a window is laid out, and the
// plastic search that sizes controls whose height follows their width.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZSiblingMeasure.h"
#include "gui/tree/ZStyle.h"

namespace {

int32_t ScaleX(ZStyle* style, int32_t v) {
    return style ? style->ScaleX(v) : v;
}
int32_t ScaleY(ZStyle* style, int32_t v) {
    return style ? style->ScaleY(v) : v;
}

// The client control's part: its minimum, collapsed or plastic size.
ZSize ClientControlSize(ZControl& cc, ZSize client) {
    ZSize size;
    if (cc.flags.plastic) {
        const int32_t h0 = std::max(cc.MinimumSize.y, client.height);
        const int32_t w1 = std::max(cc.GetPlasticSize(0, h0), client.width);
        const int32_t w0 = std::max(cc.MinimumSize.x, client.width);
        const int32_t h1 = std::max(cc.GetPlasticSize(1, w0), client.height);
        const int64_t fromHeight = (int64_t)w1 - client.width + h0 - client.height;
        const int64_t fromWidth = (int64_t)w0 - client.width + h1 - client.height;
        size = fromHeight < fromWidth ? ZSize{w1, h0} : ZSize{w0, h1};
    } else if (cc.IsCollapsed()) {
        size = ZSize{std::max(client.width, cc.CollapsedSize.x), std::max(client.height, cc.CollapsedSize.y)};
    } else {
        size = ZSize{std::max(client.width, cc.MinimumSize.x), std::max(client.height, cc.MinimumSize.y)};
    }
    return ZSize{size.width + 2 * cc.EffectiveLayoutBorder.x, size.height + 2 * cc.EffectiveLayoutBorder.y};
}

// The flags' bit of one field, within their first eight bytes; 0 when it
// lies past them.
template <class Set> uint64_t FlagBit(Set set) {
    ZControlFlags f;
    uint64_t before, after;
    std::memcpy(&before, &f, sizeof before);
    set(f);
    std::memcpy(&after, &f, sizeof after);
    return before ^ after;
}
struct FloorBits {
    uint64_t visible, independent, client, overlay;
};
const FloorBits& FloorFlags() {
    static const FloorBits bits{FlagBit([](ZControlFlags& f) { f.visible = !f.visible; }),
                                FlagBit([](ZControlFlags& f) { f.independentChild = !f.independentChild; }),
                                FlagBit([](ZControlFlags& f) { f.clientControl = !f.clientControl; }),
                                FlagBit([](ZControlFlags& f) { f.overlay = !f.overlay; })};
    return bits;
}

// The floor, the last independent child shown, and the room the placed
// children take, in one walk of its own: a window's thousands of children
// have mostly left the caches since they were measured.
const ZControl* FloorAndPlaced(const std::vector<ZControl*>& children, bool placed, ZSize& client,
                               bool& contributed) {
    constexpr size_t kAhead = 4;
    const ZControl* floor = nullptr;
    const size_t count = children.size();
    const auto take = [&](const ZControl* child) {
        if (!child->flags.visible) return;
        if (child->flags.independentChild) floor = child;
        if (!placed || child->flags.clientControl || child->flags.overlay) return;
        const ZSize size = child->GetEffectiveSize();
        client.width = std::max(client.width, child->Position.x + size.width);
        client.height = std::max(client.height, child->Position.y + size.height);
        contributed = true;
    };
    const FloorBits& bits = FloorFlags();
    size_t i = 0;
    if (bits.visible && bits.independent && bits.client && bits.overlay) {
        // A child hidden, or shown in a layout and not independent (a
        // layout's member, mostly), neither floors nor is placed: one word
        // tells.
        const uint64_t mask = bits.visible | bits.independent | bits.client | bits.overlay;
        const uint64_t member = bits.visible | bits.client;
        for (; i + kAhead < count; ++i) {
            __builtin_prefetch(&children[i + kAhead]->flags);
            const ZControl* child = children[i];
            uint64_t word;
            std::memcpy(&word, &child->flags, sizeof word);
            const uint64_t m = word & mask;
            if (m != member && (m & bits.visible)) [[unlikely]]
                take(child);
        }
    }
    for (; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(&children[i + kAhead]->flags);
        take(children[i]);
    }
    return floor;
}

// The measured size stored as the least size, and the size that follows it
// (a window's by what it resizes by; leafKinds, its children's kept leaves).
[[gnu::always_inline]] inline void StoreMinimumSize(ZControl& c, ZSize size,
                                                    const ZFreshMetrics::Kinds* leafKinds = nullptr,
                                                    uint64_t pass = 0) {
    ZControl::Pair next;
    if (!ZSiblingMeasure::StoreLeast(c, size, next)) return;
    if (c.IsWindow() && !c.flags.ignoreResizability && c.flags.resizableFromContent) {
        uint8_t bits = 0;
        {
            const ZFreshMetrics fresh(leafKinds ? *leafKinds : ZFreshMetrics::Kinds{}, pass);
            c.GetResizable(&bits);
        }
        if (!(bits & 1)) next.x = c.MinimumSize.x;
        if (!(bits & 2)) next.y = c.MinimumSize.y;
    }
    // SetSize, for a control of a window not laid out yet: its size alone.
    if (!c.IsWindow() && (!c.Window || !c.Window->flags.windowLaidOut))
        c.Size = next;
    else
        c.SetSize(next);
}

// A leaf measured by the answers kept from the sibling before it, of its
// class: its content alone, then what the whole pass gives around it (the
// class vouches that its metrics and adjustment are the plain ones). False,
// with nothing changed, when it must be measured in full.
bool MeasureKeptLeaf(ZControl& c, ZSiblingMeasure& run, const ZSiblingMeasure::Leaf& kept) {
    if (c.IsCollapsed()) return false;
    int32_t w = 0, h = 0;
    if (!c.MeasureContentInRun(&run, kept.style, w, h)) return false;
    StoreMinimumSize(c, ZSiblingMeasure::AroundKeptLeaf(c, kept, w, h));
    return true;
}

} // namespace

thread_local constinit ZSiblingMeasure* ZSiblingMeasure::current = nullptr;
thread_local constinit const ZFreshMetrics* ZFreshMetrics::current = nullptr;
thread_local constinit const ZFreshMetrics::Proving* ZFreshMetrics::Proving::current = nullptr;

uint8_t ZControl::GetResizable(uint8_t* bits) {
    if (!ZFreshMetrics::current) UpdateMetrics();
    uint8_t result = 0;
    if (ClientControl && ClientControl->flags.visible) {
        ClientControl->GetResizable(&result);
        if (result == 3) return *bits = result;
    }
    for (const auto& layout : Layouts)
        result |= layout->GetResizable();
    *bits = result;
    return result;
}

void ZControl::UpdateMinimumSize() {
    // A leaf among siblings measured in full keeps the answers around its
    // content for the next of its class (the parent's walk reads them when
    // nothing they stand for differs).
    ZSiblingMeasure* run = ZSiblingMeasure::current;
    ZSiblingMeasure::LeafKey key;
    uint64_t change = 0;
    if (run) {
        change = run->change;
        if (!key.Read(*this)) run = nullptr;
    }
    const ZScaledStylePass pass;
    // Held for this control's own measure; its children and layouts, which
    // may change the scale, end the hold, and it is asked for anew after them.
    ZStyle* style = HoldScaledStyle();
    UpdateMetrics();
    style = GetScaledStyle();
    if (style) style->AttachControlCache(this);
    ZFreshMetrics::Kinds leafKinds{};
    if (!Children.empty()) {
        const ZSiblingMeasureScope siblings;
        ZSiblingMeasure& children = *ZSiblingMeasure::current;
        for (size_t i = 0; i < Children.size();) {
            ZControl* child = Children[i];
            const ZSiblingMeasure::Leaf* kept = children.LeafFor(*child);
            // A class that measures a run of its leaves takes the ones the
            // leaf stands for in one call.
            if (kept && kept->measureRun) {
                ZControl* const* at = Children.data();
                const size_t n = kept->measureRun(at + i, at + Children.size(), children,
                                                  (size_t)(kept - children.leaves));
                i += n;
                if (n) continue;
            }
            if (!kept || !MeasureKeptLeaf(*child, children, *kept)) child->UpdateMinimumSize();
            ++i;
        }
        leafKinds = ZFreshMetrics::LeafKinds(children);
    }

    ZLayoutAccumulators a;
    uint64_t proofPass = 0;
    if (flags.useLayouts && !Layouts.empty()) {
        // A window asks its columns whether they resize once it is measured:
        // they may find the answer as they measure.
        std::optional<ZFreshMetrics::Proving> proving;
        if (IsWindow() && !Children.empty()) proofPass = proving.emplace(leafKinds).pass;
        for (const auto& layout : Layouts)
            layout->ComputeMinimumSize(this, a);
    }
    if (!Children.empty() || !Layouts.empty()) style = HoldScaledStyle();
    ZSize room{a.consumedWidth, a.consumedHeight};
    ZSize client{a.innerMinimumWidth, a.innerMinimumHeight};
    if (MinClientSize.x != 0)
        client.width = std::max({client.width, ScaleX(style, MinClientSize.x) - room.width, 0});
    if (MinClientSize.y != 0) {
        ZSiblingMeasure* siblings = ZSiblingMeasure::current;
        const int32_t least =
            style && siblings ? siblings->ScaleY(style, MinClientSize.y) : ScaleY(style, MinClientSize.y);
        client.height = std::max({client.height, least - room.height, 0});
    }
    const ZSize leastClient = client;

    bool contributed = false;
    if (flags.useLayouts && ClientControl && ClientControl->flags.visible) {
        client = ClientControlSize(*ClientControl, client);
        contributed = true;
    }
    const ZControl* floor = FloorAndPlaced(Children, flags.childrenPositionsCount, client, contributed);
    bool emptyContent;
    if (flags.plasticAdaptsSize) {
        SolvePlasticSize(client.width, client.height);
        emptyContent = true;
    } else {
        int32_t w = 0, h = 0;
        MeasureContent(w, h);
        client = ZSize{std::max(client.width, w), std::max(client.height, h)};
        emptyContent = w <= 0 && h <= 0;
    }
    // Nothing fills the inner area: the layouts' last gaps are not needed.
    if (emptyContent && !contributed) {
        room.width -= a.gapLeft + a.gapRight;
        room.height -= a.gapTop + a.gapBottom;
    }

    const ZSize area{room.width + client.width, room.height + client.height};
    ZSize size = area;
    style = GetScaledStyle();
    if (style) {
        size = style->GetSizeAroundArea(this, area, IsWindow() ? 0 : 1);
        if (IsCollapsed()) {
            const ZSize least = style->GetMinimumSize(this);
            CollapsedSize = Pair{least.width, least.height};
            size = ZSize{std::max(size.width, least.width), std::max(size.height, least.height)};
        }
    }
    if (floor)
        size = ZSize{std::max(size.width, floor->MinimumSize.x), std::max(size.height, floor->MinimumSize.y)};
    // Kept for the next sibling when the style's rule gives this size.
    if (run && style && !flags.plasticAdaptsSize && !IsCollapsed() && key.Same(*this) &&
        change == scaledStylesChanged.load(std::memory_order_relaxed))
        run->Keep(key, *this, style, leastClient, area, size);
    AdjustMinimumSize(&size);
    if (MaximumSize.x != kNoMaximum || MaximumSize.y != kNoMaximum) style = GetScaledStyle();
    if (MaximumSize.x != kNoMaximum) size.width = std::min(size.width, ScaleX(style, MaximumSize.x));
    if (MaximumSize.y != kNoMaximum) size.height = std::min(size.height, ScaleY(style, MaximumSize.y));
    StoreMinimumSize(*this, size, &leafKinds, proofPass);
}

void ZControl::RefreshMinimumSize(bool keep) {
    const ZSize before = GetEffectiveSize();
    if (flags.sizeFollowsMinimum) Size = Pair();
    flags.minimumSizeValid = false;
    ZControl* window = Window ? Window : this;
    const bool laidOut = window->flags.windowLaidOut;
    window->flags.windowLaidOut = false;
    UpdateMinimumSize();
    window->flags.windowLaidOut = laidOut;
    if (keep) {
        const ZSize after = GetEffectiveSize();
        SetSize(Pair{std::max(before.width, after.width), std::max(before.height, after.height)});
    }
}

void ZControl::ResetPlasticSizes() {
    if (flags.plastic && flags.sizeFollowsMinimum) Size = Pair();
    for (ZControl* child : Children)
        child->ResetPlasticSizes();
}

// --- Plastic sizes ---

int32_t ZControl::GetPlasticSize(int32_t axis, int32_t size) {
    ZStyle* style = GetScaledStyle();
    // The other axis's outer length becomes a content length and back.
    const int32_t inner = style ? style->RemoveBorderWidth(this, axis == 0, size) : size;
    const int32_t answer = ComputePlasticSize(axis, inner);
    return style ? style->AddBorderWidth(this, axis == 1, answer) : answer;
}

void ZControl::SolvePlasticSize(int32_t& width, int32_t& height) {
    flags.plastic = true;
    // (A, B) and (e, f): heights and widths on the plastic curve that close
    // in on the work area's proportions from two sides.
    int32_t B = width, unused = 0;
    MeasureContent(B, unused);
    int64_t A = ComputePlasticSize(1, B);
    const ZSize area = GetWorkAreaSizeScaled();
    const int32_t shorter = std::min(area.width, area.height);
    // Without a work area the aspect factor alone is the ratio.
    const double r = area.height > 0 ? (double)shorter * PlasticRatio / area.height : PlasticRatio;
    ZStyle* style = GetScaledStyle();
    const int32_t across = style ? style->RemoveBorderWidth(this, false, shorter) : shorter;
    int64_t e = ComputePlasticSize(1, across);
    int64_t f = ComputePlasticSize(0, (int32_t)e);
    const auto fold = [](double q) { return q > 0 ? std::max(q, 1 / q) : 1e300; };
    for (int i = 0; i < 4; ++i) {
        int64_t t = ComputePlasticSize(1, (int32_t)(std::llround((double)(A + e) * r) / 2));
        int64_t t2 = ComputePlasticSize(0, (int32_t)t);
        if (t2 == B || t2 == f) {
            t = ComputePlasticSize(1, (int32_t)(((int64_t)B + f) / 2));
            t2 = ComputePlasticSize(0, (int32_t)t);
        }
        const double q1 = fold((double)A * r / std::max<int64_t>(B, 1));
        const double q2 = fold((double)e * r / std::max<int64_t>(f, 1));
        if (q1 <= q2) {
            e = t;
            f = t2;
        } else {
            A = t;
            B = (int32_t)t2;
        }
    }
    flags.plastic = false;
    width = std::max<int64_t>(width, f);
    height = std::max<int64_t>(height, e);
}
