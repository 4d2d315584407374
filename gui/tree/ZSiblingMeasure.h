#pragma once
// What the children of one control, measured one after another, share: a
// column of thousands of buttons reads the same kept caption fields in the
// same style for each of them.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "graphics/ZFontRunWidths.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"

struct ZSiblingMeasure {
    // What a leaf's measure reads of the control outside its content: a
    // sibling of the same, kept for a class that measures its content alone
    // (MeasureContentInRun), is measured around it by the answers kept from
    // the one before (ZControl::UpdateMinimumSize).
    struct LeafKey {
        const std::type_info* kind = nullptr; // none kept
        const ZControl* window = nullptr;
        const ZControlModule* module = nullptr;
        int32_t controlType = 0, fontIndex = 0;
        ZPoint layoutBorder, minClientSize;
        // The flags the GUI thread alone writes (the bytes before enabled;
        // unused bits of the last one that differ only cost a miss).
        static constexpr size_t kFlagBytes = offsetof(ZControlFlags, enabled);
        static_assert(kFlagBytes <= 16);
        uint64_t flags[2] = {};
        static void ReadFlags(const ZControl& c, uint64_t (&into)[2]) {
            into[0] = into[1] = 0;
            std::memcpy(into, &c.flags, kFlagBytes);
        }

        // False for a control whose measure reads more than the key: children,
        // layouts, a client control, a caption bar, a largest size, a window.
        bool Read(const ZControl& c) {
            if (!c.Children.empty() || !c.Layouts.empty() || c.ClientControl || c.CaptionType != 0 ||
                c.Window == &c || c.MaximumSize.x != ZControl::kNoMaximum ||
                c.MaximumSize.y != ZControl::kNoMaximum)
                return false;
            kind = &typeid(c);
            window = c.Window;
            module = c.Module;
            controlType = c.ControlType;
            fontIndex = c.FontIndex;
            layoutBorder = c.LayoutBorder;
            minClientSize = c.MinClientSize;
            ReadFlags(c, flags);
            return true;
        }
        bool Same(const ZControl& c) const {
            uint64_t now[2];
            ReadFlags(c, now);
            return kind == &typeid(c) && now[0] == flags[0] && now[1] == flags[1] && window == c.Window &&
                   module == c.Module && controlType == c.ControlType && fontIndex == c.FontIndex &&
                   layoutBorder == c.LayoutBorder && minClientSize == c.MinClientSize && c.Children.empty() &&
                   c.Layouts.empty() && !c.ClientControl && c.CaptionType == 0 &&
                   c.MaximumSize.x == ZControl::kNoMaximum && c.MaximumSize.y == ZControl::kNoMaximum;
        }
    };
    // The answers for the key: the scaled style, the layout border, the
    // least client size and the style's rule around the measured area.
    struct Leaf {
        LeafKey key;
        ZStyle* style = nullptr;
        ZPoint layoutBorder;
        ZSize client;
        ZStyle::LeafSizeRule rule;
        bool noCache = false;             // the style gives the key's controls no cache
        ZSiblingRun measureRun = nullptr; // the class's, for siblings one after another
        ZSize Around(ZSize area) const {
            return ZSize{std::max(area.width, rule.least.width) + rule.add.width,
                         std::max(area.height, rule.least.height) + rule.add.height};
        }
    };
    // One leaf's answers a class: a column's header, spacers and entries
    // take turns.
    static constexpr size_t kLeaves = 4;
    Leaf leaves[kLeaves];
    size_t nextLeaf = 0;

    ZCaptions::PlainTextParts captions;
    // The font the style gives the captions of the kept parts' fields for a
    // control of a font index and upper-case flag (GetFontRule).
    struct Font {
        const ZCaptionContent* fields = nullptr; // none kept
        int32_t controlFont = 0;
        bool upperText = false;
        bool upperCase = false;
        ZFont* font = nullptr;
    };
    Font font;
    // The text sizes of the captions measured in the kept font.
    ZFontRunWidths widths;
    // The last ScaleY asked: the least client height, scaled for the
    // control's measure and again for its caption's room.
    const ZStyle* yStyle = nullptr;
    int32_t yLength = 0, yScaled = 0;
    uint64_t change = 0; // scaledStylesChanged when what is kept was read

    // What is kept is forgotten once a style may have been given, dropped
    // or read again (a style freed and another made at its address).
    void Check() {
        const uint64_t now = scaledStylesChanged.load(std::memory_order_relaxed);
        if (change == now) return;
        captions = ZCaptions::PlainTextParts();
        font.fields = nullptr;
        widths.Forget();
        yStyle = nullptr;
        for (Leaf& leaf : leaves)
            leaf.key.kind = nullptr;
        change = now;
    }
    ZCaptions::PlainTextParts* Captions() {
        Check();
        return &captions;
    }
    // The kept leaf answers for the control, or none.
    const Leaf* LeafFor(const ZControl& c) {
        Check();
        const std::type_info* kind = &typeid(c);
        for (const Leaf& leaf : leaves)
            if (leaf.key.kind == kind) return leaf.key.Same(c) ? &leaf : nullptr;
        return nullptr;
    }
    // Keeps a leaf's answers for a class that measures its content in a run
    // when the style's rule gives the size it found around its area.
    void Keep(const LeafKey& key, ZControl& c, ZStyle* style, ZSize client, ZSize area, ZSize size) {
        Leaf next{key, style, c.EffectiveLayoutBorder, client, {}, style->GivesNoControlCache(&c)};
        next.measureRun = c.MeasureRun();
        int32_t w = 0, h = 0;
        if (!c.MeasureContentInRun(nullptr, style, w, h) || !style->GetLeafSizeRule(&c, next.rule) ||
            next.Around(area) != size)
            return;
        for (Leaf& leaf : leaves)
            if (leaf.key.kind == key.kind) {
                leaf = next;
                return;
            }
        leaves[nextLeaf] = next;
        nextLeaf = (nextLeaf + 1) % kLeaves;
    }
    int32_t ScaleY(ZStyle* style, int32_t length) {
        Check();
        if (style != yStyle || length != yLength) {
            yScaled = style->ScaleY(length);
            yStyle = style;
            yLength = length;
        }
        return yScaled;
    }

    // The measured size stored as the least size; false when no size follows
    // it, else the size that does in next.
    [[gnu::always_inline]] static bool StoreLeast(ZControl& c, ZSize size, ZControl::Pair& next) {
        if (c.flags.autoMinimumWidth && !c.flags.minimumSizeFixed) c.MinimumSize.x = size.width;
        if (c.flags.autoMinimumHeight && !c.flags.minimumSizeFixed) c.MinimumSize.y = size.height;
        if (c.flags.ratioFromMinimumSize) c.LayoutRatio = c.MinimumSize;
        if (!c.flags.sizeFollowsMinimum) return false;
        next = ZControl::Pair{
            c.flags.widthEqualsMinimum ? c.MinimumSize.x : std::max(c.Size.x, c.MinimumSize.x),
            c.flags.heightEqualsMinimum ? c.MinimumSize.y : std::max(c.Size.y, c.MinimumSize.y)};
        return true;
    }
    // A leaf's part of the pass around its content w x h: its border and
    // caption bar; the size to store.
    [[gnu::always_inline]] static ZSize AroundKeptLeaf(ZControl& c, const Leaf& kept, int32_t w, int32_t h) {
        c.EffectiveLayoutBorder = kept.layoutBorder;
        if (!kept.noCache || kept.style->HoldsControlCache(&c)) kept.style->AttachControlCache(&c);
        return kept.Around(ZSize{std::max(kept.client.width, w), std::max(kept.client.height, h)});
    }
    // A class's ZSiblingRun: the siblings from at on that the leaf's key
    // stands for and content(c, w, h) measures, one after another; the count.
    // The first it leaves has nothing changed. Sizing a leaf of a window laid
    // out goes through SetSize, which may reach any code: none is measured.
    template <class Content>
    [[gnu::always_inline]] size_t MeasureRun(ZControl* const* at, ZControl* const* end, size_t leaf,
                                             Content content) {
        const Leaf& kept = leaves[leaf];
        const ZControl* window = kept.key.window;
        if (window && window->flags.windowLaidOut) return 0;
        ZControl* const* from = at;
        for (; at != end; ++at) {
            ZControl& c = **at;
            int32_t w = 0, h = 0;
            if (scaledStylesChanged.load(std::memory_order_relaxed) != change || &c == window ||
                !kept.key.Same(c) || c.IsCollapsed() || !content(c, w, h))
                break;
            ZControl::Pair next;
            if (StoreLeast(c, AroundKeptLeaf(c, kept, w, h), next)) c.Size = next;
        }
        return (size_t)(at - from);
    }

    // The innermost control's children being measured, none outside.
    static thread_local constinit ZSiblingMeasure* current;
};

// Kept while a control measures its children.
class ZSiblingMeasureScope {
public:
    ZSiblingMeasureScope() : outer_(ZSiblingMeasure::current) {
        run_.change = scaledStylesChanged.load(std::memory_order_relaxed);
        ZSiblingMeasure::current = &run_;
    }
    ~ZSiblingMeasureScope() { ZSiblingMeasure::current = outer_; }
    ZSiblingMeasureScope(const ZSiblingMeasureScope&) = delete;
    ZSiblingMeasureScope& operator=(const ZSiblingMeasureScope&) = delete;

private:
    ZSiblingMeasure run_;
    ZSiblingMeasure* outer_;
};
