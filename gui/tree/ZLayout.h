#pragma once
// ZLayout: places some of a control's children (its members) inside the
// control's client rectangle. A control's layouts take their parts of the
// client rectangle in list order; what is left goes to its client control.
// The side layouts stack members along one edge, the linear layouts share
// the whole rest among them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/ZGeometry.h"

class ZControl;
class ZVariant;
class ZXMLItem;

// Lengths, positions and spaces read from layout files lie within
// -kMaxLayoutLength..kMaxLayoutLength: a window's arrangement adds them up
// in 32 bits, and a file could otherwise carry any int32.
constexpr int32_t kMaxLayoutLength = 1 << 16;
int32_t ReadLayoutLength(const ZVariant& value);

// How a layout measures a member: by its minimum or its current size.
struct ZLayoutMeasure {
    int32_t (*width)(const ZControl& member);
    int32_t (*height)(const ZControl& member);
    static const ZLayoutMeasure& Minimum();
    static const ZLayoutMeasure& Current();
};

// What a control's minimum-size computation passes through its layouts.
struct ZLayoutAccumulators {
    int32_t consumedWidth = 0, consumedHeight = 0;
    int32_t innerMinimumWidth = 0, innerMinimumHeight = 0;
    int32_t gapLeft = 0, gapTop = 0, gapRight = 0, gapBottom = 0;
};

// Counts the changes that may let a layout's member resize: a control given
// a client control or a layout, a member added to or taken from a layout.
// What a window's measure proved of its columns (ZFreshMetrics) holds while
// no change follows.
extern constinit std::atomic<uint64_t> layoutMembersChanged;
inline void NoteLayoutMembersChanged() {
    // The GUI thread's: no locked add.
    layoutMembersChanged.store(layoutMembersChanged.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
}

// Where a layout's member list takes its room: the heap, or the take and
// give a layout made among thousands of controls in chunks hands it, so that
// its list lies in those chunks too and costs no heap call.
struct ZMemberRoom {
    void* (*take)(size_t bytes);
    void (*give)(void* memory, size_t bytes);
};
template <class T> class ZMemberAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;
    ZMemberAllocator() = default;
    explicit ZMemberAllocator(const ZMemberRoom* room) : room_(room) {}
    template <class U> ZMemberAllocator(const ZMemberAllocator<U>& other) : room_(other.room()) {}
    T* allocate(size_t n) {
        return static_cast<T*>(room_ ? room_->take(n * sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (room_)
            room_->give(p, n * sizeof(T));
        else
            ::operator delete(p); // unsized: clang leaves sized deallocation off
    }
    const ZMemberRoom* room() const { return room_; }
    template <class U> bool operator==(const ZMemberAllocator<U>& other) const {
        return room_ == other.room();
    }

private:
    const ZMemberRoom* room_ = nullptr;
};

// Made once, in ZLayout.cpp: a list's growth is then one call, not
// inlined into the one place in a file that adds to a list.
extern template class std::vector<ZControl*, ZMemberAllocator<ZControl*>>;

class ZLayout {
public:
    // Members, not owned.
    using Members = std::vector<ZControl*, ZMemberAllocator<ZControl*>>;

    explicit ZLayout(ZControl* owner) : owner_(owner) { NoteLayoutMembersChanged(); }
    // The same with the member list's room taken from the room given.
    ZLayout(ZControl* owner, const ZMemberRoom* room)
        : owner_(owner), controls_(Members::allocator_type(room)) {
        NoteLayoutMembersChanged();
    }
    ZLayout(const ZLayout&) = delete;
    ZLayout& operator=(const ZLayout&) = delete;
    // Makes a layout that the control owns, as its last layout.
    template <class T, class... A> static T* Make(ZControl* owner, A&&... args);

    // --- Virtual operations, in the design's order ---

    // Lets go of every member (their OwnerLayout is cleared).
    virtual ~ZLayout();
    // "layoutspace", "deflayoutborderx", "deflayoutbordery".
    virtual void ReadProperties(ZXMLItem& element);
    virtual void ReadControlProperties(ZControl* member, ZXMLItem& element) { (void)member, (void)element; }
    // Makes the control a member. A control belongs to one layout: an
    // earlier membership ends here, so no layout keeps a control it lost.
    virtual void AddControl(ZControl* control);
    // Lets go of a member; its flag and OwnerLayout are cleared in any case.
    virtual void RemoveControl(ZControl* control);
    virtual void InsertControl(ZControl* control);
    virtual void DetachControl(ZControl* control) { RemoveControl(control); }
    virtual void SetSpan(ZControl* control, int32_t span, bool advance) {
        (void)control, (void)span, (void)advance;
    }
    // Places the members in their part of the rectangle; returns the rest.
    virtual ZRect Arrange(ZControl* control, ZRect rect) {
        (void)control;
        return rect;
    }
    virtual void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) {
        (void)control, (void)acc, (void)measure;
    }
    virtual void ComputeMinimumSize(ZControl* control, ZLayoutAccumulators& acc) {
        ComputeSize(control, acc, ZLayoutMeasure::Minimum());
    }
    virtual void ComputeCurrentSize(ZControl* control, ZLayoutAccumulators& acc) {
        ComputeSize(control, acc, ZLayoutMeasure::Current());
    }
    // Bits: 1 the layout lets the window grow horizontally, 2 vertically.
    virtual uint8_t GetResizable() { return 0; }

    // The gap between members: metric 4 (or 5) of the members' window
    // style plus the layout space, never below 0.
    int32_t GetSpacing(bool emptyIsZero) const { return GetAxisSpacing(true, emptyIsZero); }
    int32_t GetAxisSpacing(bool firstMetric, bool emptyIsZero) const;

    ZControl* GetOwner() const { return owner_; }
    int32_t Count() const { return (int32_t)controls_.size(); }
    ZControl* At(int32_t index) const { return controls_[(size_t)index]; }
    // The member's place in the list, -1 for a control that is none.
    int32_t IndexOf(const ZControl* control) const;
    // Inserts the control and moves it to the index when the index lies inside the list.
    void InsertAt(int32_t index, ZControl* control);

    int32_t layoutSpace = 0;
    int32_t defaultBorderX = -1; // given to each member added; -1 none
    int32_t defaultBorderY = -1;

protected:
    struct Sums {
        int32_t count = 0;
        int64_t fixed = 0;
        int64_t ratioSum = 0;
        int64_t plasticStretched = 0;
        int64_t plasticFixed = 0;
    };
    int32_t MaxMemberWidth(const ZLayoutMeasure& m, int32_t& largest) const;
    int32_t MaxMemberHeight(const ZLayoutMeasure& m, int32_t& largest) const;
    Sums SumMemberHeights(int32_t thickness, const ZLayoutMeasure& m);
    // MaxMemberWidth, SumMemberHeights and MinColumnHeight (with the spacing
    // given) in one walk; false, with nothing set, when a plastic member's
    // height waits for the widest width.
    // Under a window's ZFreshMetrics::Proving it also notes whether every
    // member, shown or not, answers none (noneResizes_).
    bool MeasureColumn(const ZLayoutMeasure& m, int32_t spacing, int32_t& largest, int32_t& counted,
                       Sums& sums, int32_t& column);
    Sums SumMemberWidths(int32_t thickness, const ZLayoutMeasure& m);
    // The spacing is GetSpacing(true), which the caller has read.
    int32_t MinColumnHeight(int64_t fixed, int64_t ratioSum, const ZLayoutMeasure& m, int32_t spacing) const;
    int32_t MinRowWidth(int64_t fixed, int64_t ratioSum, const ZLayoutMeasure& m, int32_t spacing) const;
    void DistributeVertically(const ZRect& column, int64_t fixed, int64_t ratioSum, bool reverse);
    void DistributeHorizontally(const ZRect& row, int64_t fixed, int64_t ratioSum, bool reverse);
    // For a row whose ratio shares leave members below their least widths:
    // per member the width it keeps (0: shared by ratio); empty when the
    // ratios alone decide.
    std::vector<int64_t> SqueezedFloors(int64_t free, int64_t ratioSum) const;
    int32_t VisibleCount() const;

    ZControl* owner_;
    Members controls_;
    // The pass under which no member resizes, and the members' count then
    // (a derived layout may list a member in place, without a change noted).
    struct NoneResizes {
        uint64_t pass = 0; // none
        size_t count = 0;
    };
    NoneResizes noneResizes_;
};

// Members stacked along one edge: 0 left, 1 right, 2 top, 3 bottom.
class ZSideLayout : public ZLayout {
public:
    enum : int32_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
    ZSideLayout(ZControl* owner, int32_t direction) : ZLayout(owner), direction(direction) {}
    ZSideLayout(ZControl* owner, int32_t direction, const ZMemberRoom* room)
        : ZLayout(owner, room), direction(direction) {}

    void ReadControlProperties(ZControl* member, ZXMLItem& element) override;
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;
    void ComputeMinimumSize(ZControl* control, ZLayoutAccumulators& acc) override;
    uint8_t GetResizable() override;

    bool reverse = false;
    int32_t direction;
};

// Members sharing the whole rest: 0 one row, 1 one column.
class ZLinearLayout : public ZLayout {
public:
    enum : int32_t { kHorizontal = 0, kVertical = 1 };
    ZLinearLayout(ZControl* owner, int32_t direction) : ZLayout(owner), direction(direction) {}

    void ReadControlProperties(ZControl* member, ZXMLItem& element) override;
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    bool reverse = false;
    int32_t direction;
    bool turnWhenAllHidden = false; // every member hidden or collapsed: the other direction

private:
    int32_t EffectiveDirection() const;
};

#include "gui/tree/ZControl.h"

template <class T, class... A> T* ZLayout::Make(ZControl* owner, A&&... args) {
    auto layout = std::make_unique<T>(owner, std::forward<A>(args)...);
    T* raw = layout.get();
    owner->Layouts.push_back(std::move(layout));
    return raw;
}
