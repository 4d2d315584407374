#include "gui/tree/ZLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/CatchException.h"
#include "tests/support/ZTestStyle.h"

namespace {

class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        style.metrics[kMetricDefLayoutSpace] = 4;
        style.metrics[kMetricDefGridLayoutSpace] = 8;
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
    }
    ZGenericControl* Member(int32_t width, int32_t height, int32_t ratioX, int32_t ratioY = 100) {
        auto* c = new ZGenericControl(window.get(), ZString("M"));
        c->Size = ZPoint{width, height};
        c->LayoutRatio = ZPoint{ratioX, ratioY};
        return c;
    }
    ZControl root;
    ZTestStyle style;
    std::unique_ptr<ZGenericControl> window;
};

TEST_F(Layouts, TopRowSharesTheFreeWidthByRatio) {
    auto* side = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    ZGenericControl* fixed = Member(50, 20, 0);
    ZGenericControl* one = Member(0, 20, 1);
    ZGenericControl* three = Member(0, 20, 3);
    for (ZControl* c : {(ZControl*)fixed, (ZControl*)one, (ZControl*)three})
        side->AddControl(c);
    const ZRect rest = side->Arrange(window.get(), ZRect{0, 10, 399, 299});
    EXPECT_EQ(rest, (ZRect{0, 34, 399, 299}));
    EXPECT_EQ(fixed->Position, (ZPoint{0, 10}));
    EXPECT_EQ(fixed->Size.x, 50);
    EXPECT_EQ(one->Position.x, 54);
    EXPECT_EQ(one->Size.x, 85);
    EXPECT_EQ(three->Position.x, 143);
    EXPECT_EQ(three->Size.x, 257);
    // A stretched member held to its maximum leaves the rest to the next.
    one->MaximumSize.x = 60;
    side->Arrange(window.get(), ZRect{0, 10, 399, 299});
    EXPECT_EQ(one->Size.x, 60);
    EXPECT_EQ(three->Size.x, 282);
    one->MaximumSize.x = 40;
    style.scale = 2.0; // the maximum is in style units
    side->Arrange(window.get(), ZRect{0, 10, 399, 299});
    EXPECT_EQ(one->Size.x, 80);
}

TEST_F(Layouts, HiddenMembersAndSingleMembers) {
    auto* side = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
    ZGenericControl* a = Member(30, 20, 0, 0);
    ZGenericControl* b = Member(30, 20, 0, 0);
    side->AddControl(a);
    side->AddControl(b);
    a->flags.visible = b->flags.visible = false;
    const ZRect r{0, 0, 199, 99};
    EXPECT_EQ(side->Arrange(window.get(), r), r);
    ZLayoutAccumulators acc;
    side->ComputeMinimumSize(window.get(), acc);
    EXPECT_EQ(acc.consumedWidth, 0);
    EXPECT_EQ(acc.innerMinimumHeight, 0);
    b->flags.visible = true; // alone: the whole column, whatever its ratio
    b->LayoutPlacement = 16;
    EXPECT_EQ(side->Arrange(window.get(), r), (ZRect{34, 0, 199, 99}));
    EXPECT_EQ(b->Size, (ZPoint{30, 100}));
}

TEST_F(Layouts, SideSizeAccumulates) {
    auto* top = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    ZGenericControl* a = Member(50, 20, 0);
    ZGenericControl* b = Member(0, 10, 1);
    a->MinimumSize = ZPoint{0, 20}; // stretched vertically: measured by its minimum
    b->MinimumSize = ZPoint{70, 10};
    top->AddControl(a);
    top->AddControl(b);
    ZLayoutAccumulators acc;
    top->ComputeMinimumSize(window.get(), acc);
    EXPECT_EQ(acc.consumedHeight, 24);     // row of 20 and one gap
    EXPECT_EQ(acc.innerMinimumWidth, 124); // 50 + gap + 70
    EXPECT_EQ(acc.gapTop, 4);              // nothing inside needs the gap
    EXPECT_EQ(acc.innerMinimumHeight, 0);
}

TEST_F(Layouts, InvalidSideDirectionsFailOnlyWithMembers) {
    auto* side = ZLayout::Make<ZSideLayout>(window.get(), 7);
    ZLayoutAccumulators acc;
    EXPECT_EQ(side->Arrange(window.get(), ZRect{0, 0, 9, 9}), (ZRect{0, 0, 9, 9}));
    side->AddControl(Member(5, 5, 0));
    for (auto call : {std::function<void()>([&] {
                          side->Arrange(window.get(), ZRect{0, 0, 9, 9});
                      }),
                      std::function<void()>([&] { side->ComputeMinimumSize(window.get(), acc); })}) {
        ZException e = testsupport::CatchZException(call);
        EXPECT_EQ(e.GetMessage().ToStdString(), "Invalid side-layout direction.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST_F(Layouts, ReversedRowGivesTheIndependentFirstMemberTheRest) {
    auto* row = ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kHorizontal);
    row->reverse = true;
    ZGenericControl* filler = Member(10, 20, 0);
    ZGenericControl* b = Member(100, 20, 0);
    filler->flags.independentChild = true;
    filler->LayoutPlacement = 16;
    row->AddControl(filler);
    row->AddControl(b);
    b->LayoutSpace = 6;
    EXPECT_TRUE(row->Arrange(window.get(), ZRect{0, 0, 399, 19}).IsEmpty());
    EXPECT_EQ(b->Position.x, 300);
    EXPECT_EQ(filler->Position.x, 0);
    EXPECT_EQ(filler->Size.x, 290); // up to the gap and space after B
}

TEST_F(Layouts, ColumnTurnsIntoARowWhenEveryMemberIsCollapsed) {
    auto* column = ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    column->turnWhenAllHidden = true;
    ZGenericControl* a = Member(0, 0, 100);
    ZGenericControl* b = Member(0, 0, 100);
    column->AddControl(a);
    column->AddControl(b);
    a->CollapsedSize = b->CollapsedSize = ZPoint{0, 12};
    a->SetCollapsed(ZValueRef<bool>(true));
    b->SetCollapsed(ZValueRef<bool>(true));
    column->Arrange(window.get(), ZRect{0, 0, 199, 99});
    EXPECT_EQ(a->Position.x, 0);
    EXPECT_EQ(a->Size.x, 98);
    EXPECT_EQ(b->Position.x, 102);
    EXPECT_EQ(b->Size.x, 98);
    b->SetCollapsed(ZValueRef<bool>(false)); // one open member: a column again
    column->Arrange(window.get(), ZRect{0, 0, 199, 99});
    EXPECT_EQ(b->Position.x, 0);
    EXPECT_EQ(b->Size.x, 200);
}

TEST_F(Layouts, SaveRatioMembersKeepTheirProportions) {
    ZGenericControl* m = Member(0, 0, 0);
    m->flags.saveLayoutRatioX = m->flags.saveLayoutRatioY = true;
    m->MinimumSize = ZPoint{100, 50};
    m->PlaceClientControl(ZRect{0, 0, 299, 99});
    EXPECT_EQ(m->Size, (ZPoint{200, 100}));
    EXPECT_EQ(m->Position, (ZPoint{49, 0}));
    m->MinimumSize = ZPoint{2000000000, 1}; // ratios as large as a file may give
    m->PlaceClientControl(ZRect{0, 0, 299, 99});
    EXPECT_EQ(m->Size, (ZPoint{300, 0}));
}

TEST_F(Layouts, PlacementInsideTheCell) {
    struct Case {
        uint8_t placement;
        ZPoint ratio;
        ZPoint position, size;
    } cases[] = {
        {1 | 4, {0, 0}, {2, 3}, {20, 10}},   // left, top
        {2 | 8, {0, 0}, {78, 37}, {20, 10}}, // right, bottom
        {0, {0, 0}, {40, 20}, {20, 10}},     // centred, borders not counted
        {1, {100, 100}, {2, 3}, {96, 44}},   // ratios fill
        {16, {0, 0}, {2, 3}, {96, 44}},      // fill the cell
    };
    for (const Case& c : cases) {
        ZGenericControl* m = Member(20, 10, c.ratio.x, c.ratio.y);
        m->EffectiveLayoutBorder = ZPoint{2, 3};
        m->LayoutPlacement = c.placement;
        m->PlaceClientControl(ZRect{0, 0, 99, 49});
        EXPECT_EQ(m->Position, c.position) << (int)c.placement;
        EXPECT_EQ(m->Size, c.size) << (int)c.placement;
    }
}

TEST_F(Layouts, SpacingAndMembership) {
    auto* side = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    EXPECT_EQ(side->GetSpacing(true), 0);
    side->layoutSpace = 3;
    EXPECT_EQ(side->GetSpacing(false), 3);
    ZGenericControl* a = Member(5, 5, 0);
    side->defaultBorderX = 6;
    side->InsertControl(a);
    EXPECT_EQ(a->LayoutBorder.x, 6);
    EXPECT_EQ(a->LayoutBorder.y, 0);
    EXPECT_EQ(side->GetSpacing(true), 7);
    EXPECT_EQ(side->GetAxisSpacing(false, true), 11);
    side->layoutSpace = -20;
    EXPECT_EQ(side->GetSpacing(true), 0);
    auto* other = ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    other->AddControl(a); // moves: the first layout lets go
    EXPECT_EQ(side->Count(), 0);
    EXPECT_EQ(a->OwnerLayout, other);
    other->AddControl(a); // a member already: listed once
    other->InsertControl(a);
    EXPECT_EQ(other->Count(), 1);
    side->AddControl(a);
    other->AddControl(a); // back and forth: one list holds it, once
    EXPECT_EQ(side->Count(), 0);
    EXPECT_EQ(other->Count(), 1);
    other->RemoveControl(a);
    other->AddControl(a); // let go, then made a member again
    EXPECT_EQ(other->Count(), 1);
    delete a;
    EXPECT_EQ(other->Count(), 0);
}

// The room a layout's member list may take instead of the heap's: what it
// holds, block by block, so that every give is checked against its take.
std::map<void*, size_t> roomTaken;
int32_t roomTakes = 0;
const ZMemberRoom kCountedRoom{[](size_t bytes) -> void* {
                                   void* memory = ::operator new(bytes);
                                   roomTaken[memory] = bytes;
                                   ++roomTakes;
                                   return memory;
                               },
                               [](void* memory, size_t bytes) {
                                   auto it = roomTaken.find(memory);
                                   ASSERT_NE(it, roomTaken.end());
                                   EXPECT_EQ(it->second, bytes);
                                   roomTaken.erase(it);
                                   ::operator delete(memory);
                               }};

TEST_F(Layouts, MemberListInAGivenRoom) {
    roomTaken.clear();
    roomTakes = 0;
    auto* roomed = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft, &kCountedRoom);
    auto* plain = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    std::vector<ZGenericControl*> members, others;
    for (int32_t i = 0; i < 40; ++i) { // the list grows several times
        members.push_back(Member(i, 5, 0));
        others.push_back(Member(i, 5, 0));
        roomed->AddControl(members.back());
        plain->AddControl(others.back());
    }
    EXPECT_GT(roomTakes, 3);
    EXPECT_EQ(roomTaken.size(), 1u); // each growth gave back the list before
    roomed->InsertAt(3, members[30]);
    plain->InsertAt(3, others[30]);
    roomed->RemoveControl(members[7]);
    plain->RemoveControl(others[7]);
    delete members[12]; // a member destroyed lets go of its place
    delete others[12];
    plain->AddControl(members[7]); // moved to the heap's list and back
    roomed->AddControl(members[7]);
    plain->AddControl(others[7]);
    ASSERT_EQ(roomed->Count(), plain->Count());
    for (int32_t i = 0; i < roomed->Count(); ++i) {
        EXPECT_EQ(roomed->At(i)->Size.x, plain->At(i)->Size.x) << i;
        EXPECT_EQ(roomed->At(i)->OwnerLayout, roomed);
    }
    EXPECT_EQ(roomed->IndexOf(members[30]), 3);
    window->Layouts.clear(); // the lists go with their layouts
    EXPECT_TRUE(roomTaken.empty());
    EXPECT_EQ(members[0]->OwnerLayout, nullptr);
}

// A member whose height follows the width it is given.
class PlasticMember : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    int32_t ComputePlasticSize(int32_t axis, int32_t proposed) override {
        return axis == 1 ? 600 / std::max(proposed, 1) : 0;
    }
};

TEST_F(Layouts, ColumnMinimumCountsEveryKindOfMember) {
    // Without a plastic member, and with one whose height waits for the
    // column's widest width.
    for (const bool plastic : {false, true}) {
        SCOPED_TRACE(plastic ? "with a plastic member" : "without");
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
        auto* column = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
        ZGenericControl* bordered = Member(30, 20, 0, 0);
        bordered->EffectiveLayoutBorder = ZPoint{5, 1};
        ZGenericControl* stretched = Member(0, 0, 0, 100);
        stretched->MinimumSize = ZPoint{40, 10};
        ZGenericControl* tall = Member(0, 0, 0, 50);
        tall->MinimumSize = ZPoint{10, 30};
        ZGenericControl* hidden = Member(500, 500, 0, 0);
        hidden->flags.visible = false;
        ZGenericControl* collapsed = Member(0, 0, 0, 100);
        collapsed->EditPanelFields().Collapsed.Set(true);
        collapsed->CollapsedSize = ZPoint{60, 8};
        collapsed->LayoutSpace = 6;
        ZGenericControl* ignored = Member(20, 12, 0, 0);
        ignored->flags.layoutIgnore = true;
        for (ZControl* c : {(ZControl*)bordered, (ZControl*)stretched, (ZControl*)tall, (ZControl*)hidden,
                            (ZControl*)collapsed, (ZControl*)ignored})
            column->AddControl(c);
        PlasticMember* flexible = nullptr;
        if (plastic) {
            flexible = new PlasticMember(window.get(), ZString("P"));
            flexible->LayoutRatio = ZPoint{0, 0};
            flexible->MinimumSize = ZPoint{24, 0};
            flexible->flags.plastic = true;
            column->AddControl(flexible);
        }
        ZLayoutAccumulators acc;
        column->ComputeMinimumSize(window.get(), acc);
        // Widest: the collapsed member's 60. Fixed: 22 + 4, 4, 4, 8 + 4 + 6,
        // 12 + 4 (and 4 and 600 / 60 for the plastic one); the stretched
        // members' share: 150 * 30 / 50.
        EXPECT_EQ(acc.consumedWidth, 64);
        EXPECT_EQ(acc.gapLeft, 4);
        EXPECT_EQ(acc.innerMinimumWidth, 0);
        EXPECT_EQ(acc.innerMinimumHeight, plastic ? 90 + 82 - 4 : 90 + 68 - 4);
        if (flexible) EXPECT_EQ(flexible->Size.y, 10);
        // Only members that count: the ignored one alone gives no column.
        for (int32_t i = 0; i < column->Count(); ++i)
            if (column->At(i) != ignored) column->At(i)->flags.visible = false;
        ZLayoutAccumulators none;
        column->ComputeMinimumSize(window.get(), none);
        EXPECT_EQ(none.consumedWidth, 0);
        EXPECT_EQ(none.innerMinimumHeight, 0);
    }
}

} // namespace

namespace {

// A column's least height gives each stretched member its share of the
// ratios: the largest ratioSum * height / ratio of them, plus the fixed
// members, spacing between all.
TEST_F(Layouts, ColumnShareOfStretchedMembers) {
    struct Row {
        int32_t height, border, ratio;
        bool collapsed;
    };
    const std::vector<std::vector<Row>> cases = {
        {{20, 0, 100, false}, {20, 0, 100, false}, {20, 0, 100, false}},
        // The tallest is not the one that needs the most: 30 / 1 beats 50 / 3.
        {{50, 0, 3, false}, {30, 0, 1, false}, {10, 0, 0, false}},
        // Equal shares that round differently: 7 / 3 and 14 / 6.
        {{7, 0, 3, false}, {14, 0, 6, false}, {5, 0, 2, false}},
        // Borders count; a negative border leaves a negative height.
        {{10, 3, 7, false}, {4, -5, 2, false}, {9, 1, 5, false}},
        // Ratios near the int32 limit: the products need 64 bits.
        {{2000, 0, 2000000000, false}, {3, 0, 1, false}, {1999, 0, 1999999999, false}},
        // A collapsed member is fixed at its collapsed height.
        {{40, 0, 10, true}, {8, 0, 20, false}},
        {{0, 0, 0, false}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
        auto* column = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
        int64_t ratioSum = 0, fixed = 0, share = 0;
        const int32_t g = 4;
        for (const Row& r : cases[k]) {
            ZGenericControl* c = Member(0, 0, 0, r.ratio);
            c->MinimumSize = ZPoint{10, r.height};
            c->EffectiveLayoutBorder = ZPoint{0, r.border};
            if (r.collapsed) {
                c->EditPanelFields().Collapsed.Set(true);
                c->CollapsedSize = ZPoint{10, r.height / 2};
            }
            column->AddControl(c);
            const int64_t h = (r.collapsed ? r.height / 2 : r.height) + 2 * r.border;
            if (r.ratio > 0 && !r.collapsed)
                ratioSum += r.ratio;
            else
                fixed += h;
            fixed += g;
        }
        for (const Row& r : cases[k])
            if (r.ratio > 0 && !r.collapsed)
                share = std::max(share, ratioSum * (r.height + 2 * r.border) / r.ratio);
        ZLayoutAccumulators acc;
        column->ComputeMinimumSize(window.get(), acc);
        EXPECT_EQ(acc.innerMinimumHeight, (int32_t)std::clamp<int64_t>(share + fixed - g, 0, INT32_MAX));
    }
}

} // namespace
