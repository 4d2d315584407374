#pragma once
// What the children of one control, measured one after another, share: a
// column of thousands of buttons reads the same kept caption fields in the
// same style for each of them.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "graphics/ZFontRunWidths.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"

struct ZSiblingMeasure {
    // What a leaf's measure reads of the control outside its content: a
    // sibling of the same, kept for a class that measures its content alone
    // (MeasureContentInRun), is measured around it by the answers kept from
    // the one before (ZControl::UpdateMinimumSize).
    struct LeafKey {
        const std::type_info* kind = nullptr; // none kept
        // The control's table pointer: the same one is the same class (one
        // load where typeid takes two); another of the same class only misses.
        const void* table = nullptr;
        [[gnu::always_inline]] static const void* Table(const ZControl& c) {
            const void* t;
            std::memcpy(&t, static_cast<const void*>(&c), sizeof t);
            return t;
        }
        const ZControl* window = nullptr;
        const ZControlModule* module = nullptr;
        int32_t controlType = 0, fontIndex = 0;
        ZPoint layoutBorder, minClientSize;
        // The flags the GUI thread alone writes (the bytes before enabled;
        // unused bits of the last one that differ only cost a miss), as two
        // words read in place: bytes [0, 8) and [kFlagBytes - 8, kFlagBytes),
        // which overlap. A copy to the stack first made the second word's
        // load wait on the copy's narrower store.
        static constexpr size_t kFlagBytes = offsetof(ZControlFlags, enabled);
        static_assert(kFlagBytes >= 8 && kFlagBytes <= 16);
        uint64_t flags[2] = {};
        [[gnu::always_inline]] static uint64_t FlagWord(const ZControl& c, size_t at) {
            uint64_t word;
            std::memcpy(&word, reinterpret_cast<const char*>(&c.flags) + at, sizeof word);
            return word;
        }
        [[gnu::always_inline]] bool SameFlags(const ZControl& c) const {
            return FlagWord(c, 0) == flags[0] && FlagWord(c, kFlagBytes - 8) == flags[1];
        }
        // Both coordinates in one compare.
        [[gnu::always_inline]] static bool SamePair(ZPoint a, ZPoint b) {
            static_assert(sizeof(ZPoint) == sizeof(uint64_t));
            uint64_t u, v;
            std::memcpy(&u, &a, sizeof u);
            std::memcpy(&v, &b, sizeof v);
            return u == v;
        }
        // What those bytes tell, the same for every control of the key: its
        // plastic and upper-case flags, and whether its least size is the
        // measured one with its size the larger of that and its own.
        bool plastic = false, upperCaseText = false, plainLeast = false;

        // False for a control whose measure reads more than the key: children,
        // layouts, a client control, a caption bar, a largest size, a window.
        bool Read(const ZControl& c) {
            if (!c.Children.empty() || !c.Layouts.empty() || c.ClientControl || c.CaptionType != 0 ||
                c.Window == &c || c.MaximumSize.x != ZControl::kNoMaximum ||
                c.MaximumSize.y != ZControl::kNoMaximum)
                return false;
            kind = &typeid(c);
            table = Table(c);
            window = c.Window;
            module = c.Module;
            controlType = c.ControlType;
            fontIndex = c.FontIndex;
            layoutBorder = c.LayoutBorder;
            minClientSize = c.MinClientSize;
            flags[0] = FlagWord(c, 0);
            flags[1] = FlagWord(c, kFlagBytes - 8);
            const ZControlFlags& f = c.flags;
            plastic = f.plastic;
            upperCaseText = f.upperCaseText;
            plainLeast = f.autoMinimumWidth && f.autoMinimumHeight && !f.minimumSizeFixed &&
                         !f.ratioFromMinimumSize && f.sizeFollowsMinimum && !f.widthEqualsMinimum &&
                         !f.heightEqualsMinimum;
            return true;
        }
        // The control type and font index, neighbours in both, in one compare.
        [[gnu::always_inline]] bool SameTypeAndFont(const ZControl& c) const {
            if (&c.FontIndex != &c.ControlType + 1 || &fontIndex != &controlType + 1)
                return controlType == c.ControlType && fontIndex == c.FontIndex;
            uint64_t u, v;
            std::memcpy(&u, &controlType, sizeof u);
            std::memcpy(&v, &c.ControlType, sizeof v);
            return u == v;
        }
        bool Same(const ZControl& c) const {
            return table == Table(c) && SameFlags(c) && window == c.Window && module == c.Module &&
                   SameTypeAndFont(c) && SamePair(layoutBorder, c.LayoutBorder) &&
                   SamePair(minClientSize, c.MinClientSize) && c.Children.empty() && c.Layouts.empty() &&
                   !c.ClientControl && c.CaptionType == 0 &&
                   SamePair(c.MaximumSize, ZPoint{ZControl::kNoMaximum, ZControl::kNoMaximum});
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
        bool noCache = false;                   // the style gives the key's controls no cache
        int32_t cacheTag = ZStyle::kCacheAsked; // where a control holds one (ControlCacheTag)
        [[gnu::always_inline]] bool HoldsCache(ZControl& c) const {
            if (cacheTag == ZStyle::kCacheAsked) return style->HoldsControlCache(&c);
            return !c.attachments.Empty() && c.attachments.GetObject(cacheTag) != nullptr;
        }
        ZSiblingRun measureRun = nullptr; // the class's, for siblings one after another
        ZSize floor = {}; // the larger of the least client size and the rule's least, each way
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
            leaf.key.kind = nullptr, leaf.key.table = nullptr;
        change = now;
    }
    ZCaptions::PlainTextParts* Captions() {
        Check();
        return &captions;
    }
    // The kept leaf answers for the control, or none.
    const Leaf* LeafFor(const ZControl& c) {
        Check();
        // By the table pointer: none kept is null, another of the class
        // only misses.
        const void* table = LeafKey::Table(c);
        for (const Leaf& leaf : leaves)
            if (leaf.key.table == table) return leaf.key.Same(c) ? &leaf : nullptr;
        return nullptr;
    }
    // Keeps a leaf's answers for a class that measures its content in a run
    // when the style's rule gives the size it found around its area.
    void Keep(const LeafKey& key, ZControl& c, ZStyle* style, ZSize client, ZSize area, ZSize size) {
        Leaf next{key, style, c.EffectiveLayoutBorder, client, {}, style->GivesNoControlCache(&c)};
        next.measureRun = c.MeasureRun();
        next.cacheTag = style->ControlCacheTag();
        int32_t w = 0, h = 0;
        if (!c.MeasureContentInRun(nullptr, style, w, h) || !style->GetLeafSizeRule(&c, next.rule) ||
            next.Around(area) != size)
            return;
        next.floor = ZSize{std::max(client.width, next.rule.least.width),
                           std::max(client.height, next.rule.least.height)};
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
    // A key's control without attachments gets no cache where the style
    // gives none and its tag is known: one test for most members.
    [[gnu::always_inline]] static bool NoCacheWhenEmpty(const Leaf& kept) {
        return kept.noCache && kept.cacheTag != ZStyle::kCacheAsked;
    }
    // A leaf's part of the pass around its content w x h: its border and
    // caption bar; the size to store.
    [[gnu::always_inline]] static ZSize AroundKeptLeaf(ZControl& c, const Leaf& kept, int32_t w, int32_t h,
                                                       bool noCacheWhenEmpty = false) {
        c.EffectiveLayoutBorder = kept.layoutBorder;
        if (!(noCacheWhenEmpty && c.attachments.Empty()) && (!kept.noCache || kept.HoldsCache(c)))
            kept.style->AttachControlCache(&c);
        // Around the least client size: the larger of three is the larger of
        // the content and the two floors' larger, decided once.
        int32_t width = std::max(w, kept.floor.width) + kept.rule.add.width;
        int32_t height = std::max(h, kept.floor.height) + kept.rule.add.height;
        // In registers: GCC would pack the pair into a vector for the sums
        // and the stores that follow, some 10 instructions more.
        asm("" : "+r"(width), "+r"(height));
        return ZSize{width, height};
    }
    // A class's ZSiblingRun: the siblings from at on that the kept leaf's key
    // (one of leaves) stands for and content(c, w, h) measures, one after another; the count.
    // The first it leaves has nothing changed; the caller has just found the
    // leaf (LeafFor, which checks the styles). Sizing a leaf of a window laid
    // out goes through SetSize, which may reach any code: none is measured.
    template <class Content>
    [[gnu::always_inline]] size_t MeasureRun(ZControl* const* at, ZControl* const* end, const Leaf& kept,
                                             Content content) {
        const ZControl* window = kept.key.window;
        if (window && window->flags.windowLaidOut) return 0;
        ZControl* const* from = at;
        const bool noCacheWhenEmpty = NoCacheWhenEmpty(kept);
        for (; at != end; ++at) {
            ZControl& c = **at;
            int32_t w, h; // written where content answers true
            // The key's window is the member's: the member is it when it is
            // its own.
            if (!kept.key.Same(c) || c.Window == &c || c.IsCollapsed() || !content(c, w, h)) break;
            const ZSize size = AroundKeptLeaf(c, kept, w, h, noCacheWhenEmpty);
            if (kept.key.plainLeast) {
                // Apart: GCC packs the four into one vector store, built of
                // the pairs (some 7 instructions more).
                const int32_t x = std::max(c.Size.x, size.width), y = std::max(c.Size.y, size.height);
                c.MinimumSize.x = size.width;
                c.MinimumSize.y = size.height;
                asm("" ::: "memory");
                c.Size.x = x;
                c.Size.y = y;
            } else if (ZControl::Pair next; StoreLeast(c, size, next)) {
                c.Size = next;
            }
            // Tested for the next member (the first's is the caller's, as it
            // finds the leaf) after this one's calls, which may run other work.
            if (scaledStylesChanged.load(std::memory_order_relaxed) != change) [[unlikely]] {
                ++at;
                break;
            }
        }
        return (size_t)(at - from);
    }

    // The innermost control's children being measured, none outside.
    static thread_local constinit ZSiblingMeasure* current;
};

// Set while a window that has just measured every control below it asks
// them whether they resize (ZControl::GetResizable): each updated its
// metrics as it was measured. It names the classes its children were
// measured as kept leaves of, whose resizability is ZControl's own
// (MeasureContentInRun): a control of one of them without a client control
// or layouts answers 0, so its layout need not ask.
class ZFreshMetrics {
public:
    using Kinds = std::array<const std::type_info*, ZSiblingMeasure::kLeaves>;
    // pass: the window's Proving, 0 for none.
    explicit ZFreshMetrics(const Kinds& leafKinds, uint64_t pass = 0)
        : kinds_(leafKinds), pass_(pass), outer_(current) {
        current = this;
    }
    ~ZFreshMetrics() { current = outer_; }
    ZFreshMetrics(const ZFreshMetrics&) = delete;
    ZFreshMetrics& operator=(const ZFreshMetrics&) = delete;

    static Kinds LeafKinds(const ZSiblingMeasure& run) {
        Kinds kinds{};
        for (size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = run.leaves[i].key.kind;
        return kinds;
    }
    [[gnu::always_inline]] static bool OfKinds(const Kinds& kinds, const std::type_info* kind) {
        static_assert(std::tuple_size_v<Kinds> == 4);
        return (kind == kinds[0]) | (kind == kinds[1]) | (kind == kinds[2]) | (kind == kinds[3]);
    }
    [[gnu::always_inline]] static bool AsksNone(const ZControl& c) {
        return !c.ClientControl && c.Layouts.empty();
    }
    [[gnu::always_inline]] bool AnswersNone(const ZControl& c) const {
        return AsksNone(c) && OfKinds(kinds_, &typeid(c));
    }

    // Set while the window measures its layouts, before it asks: a column
    // that finds every member, shown or not, of the kinds and asking none
    // notes the pass (ZLayout::MeasureColumn). A change to any layout's
    // members, client controls or layouts after it, or another window's
    // measure, ends what the pass proved.
    class Proving {
    public:
        explicit Proving(const Kinds& leafKinds) : kinds(leafKinds), outer_(current) {
            NoteLayoutMembersChanged();
            pass = layoutMembersChanged.load(std::memory_order_relaxed);
            current = this;
        }
        ~Proving() { current = outer_; }
        Proving(const Proving&) = delete;
        Proving& operator=(const Proving&) = delete;

        const Kinds kinds;
        uint64_t pass;
        static thread_local constinit const Proving* current;

    private:
        const Proving* const outer_;
    };
    // What a layout noted under this window's pass still holds.
    [[gnu::always_inline]] bool Proved(uint64_t pass, size_t count, size_t now) const {
        return pass_ != 0 && pass == pass_ && count == now &&
               layoutMembersChanged.load(std::memory_order_relaxed) == pass_;
    }

    // The lines AnswersNone and a layout's question read, asked for ahead:
    // the members' have mostly left the caches since they were measured.
    static void PrefetchMember(const ZControl& c) {
        __builtin_prefetch(&c);
        __builtin_prefetch(&c.flags);
        __builtin_prefetch(&c.ClientControl);
    }
    static constexpr size_t kMembersAhead = 4;

    static thread_local constinit const ZFreshMetrics* current;

private:
    const Kinds kinds_; // none kept are null
    const uint64_t pass_;
    const ZFreshMetrics* const outer_;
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
