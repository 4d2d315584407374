// Minimum sizes, window relayout and control geometry, and random layout
// trees that must always fit once the window has its minimum size.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/support/CatchException.h"
#include "tests/support/ZTestStyle.h"

namespace {

// A control whose height follows its width (area `area`), or whose content
// has a fixed size.
class SizedControl : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    // Read by ComputePlasticSize alone; MeasureContent reports `content` whatever the area is.
    int32_t area = 0;
    ZSize content;
    void MeasureContent(int32_t& width, int32_t& height) override {
        width = content.width;
        height = content.height;
    }
    // Divides the area by the proposed length and rounds up, so that the product covers the area:
    // 1200 at 40 gives 30, and 1201 would give 31. A proposed length of zero or less returns the
    // area itself, which avoids dividing by zero.
    int32_t ComputePlasticSize(int32_t axis, int32_t proposed) override {
        (void)axis;
        return proposed > 0 ? (area + proposed - 1) / proposed : area;
    }
};

// Common ground for the geometry tests: a root, a style whose borders and metrics the tests change
// freely, and one window that uses it. Tests build children under the window, run a size or
// relayout call, and compare the result in pixels.
class Geometry : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        // The two gaps differ, so a layout that picked up the wrong metric would give a different
        // size.
        style.metrics[kMetricDefLayoutSpace] = 4;
        style.metrics[kMetricDefGridLayoutSpace] = 6;
        window = std::make_unique<SizedControl>(&root, ZString("W"));
        window->Style = &style;
    }
    // No test deletes the returned control; it belongs to the tree of the parent passed in. The
    // size given here matters to the tests where a child counts with the size it has, and the
    // default of zero leaves the content to decide.
    SizedControl* Child(ZControl* parent, int32_t width = 0, int32_t height = 0) {
        auto* c = new SizedControl(parent, ZString("C"));
        c->Size = ZPoint{width, height};
        return c;
    }
    // The order of these members matters: they are destroyed in reverse, so the window goes first,
    // while the style it points to and its parent still exist.
    ZControl root;
    ZTestStyle style;
    std::unique_ptr<SizedControl> window;
};

// --- Minimum size ---

TEST_F(Geometry, AnEmptyControlIsItsFrameAndCaption) {
    // A control whose type is left alone takes its borders from index 4; the window, set to type 2
    // below, takes them from index 2.
    style.contentBorders[4] = ZPoint{3, 2};
    style.frameBorders[2] = ZPoint{5, 6};
    SizedControl* c = Child(window.get());
    c->CaptionType = 1; // 10 high
    window->UpdateMinimumSize();
    // The width is two side borders, 3 + 3. The height is the caption's 10 plus a single border of
    // 2, since the caption takes the place of the top border.
    EXPECT_EQ(c->MinimumSize, (ZPoint{6, 12}));
    EXPECT_EQ(c->Size, (ZPoint{6, 12}));
    window->ControlType = 2;
    c->flags.visible = false; // a hidden child reaches nothing
    window->UpdateMinimumSize();
    // Just the frame remains, 2 x 5 by 2 x 6. The child's 6 by 12 would have made the window
    // larger if it still counted.
    EXPECT_EQ(window->MinimumSize, (ZPoint{10, 12}));
}

TEST_F(Geometry, MinimumClientSizeCountsBeyondTheLayoutsInStyleUnits) {
    for (const int32_t s : {1, 2}) {
        SCOPED_TRACE(s);
        // Removes the member made in the previous round, which would otherwise add to the new
        // minimum.
        window->DeleteChildren(0);
        style.scale = s;
        // The metric is given in screen pixels, so the test multiplies it itself.
        style.metrics[kMetricDefLayoutSpace] = 4 * s;
        auto* left = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
        SizedControl* member = Child(window.get(), 36 * s, 10 * s);
        // A ratio of zero makes the member keep a length of its own, here 36 wide, instead of
        // sharing the space.
        member->LayoutRatio = ZPoint{0, 0};
        left->AddControl(member);
        // This stays 100 at both scales because it is in style units. At scale 2 it counts as 200:
        // 200 - 80 taken leaves 120 for the client, and 72 + 120 = 192, which is 96 x 2.
        window->MinClientSize = ZPoint{100, 0};
        window->Size = ZPoint();
        window->UpdateMinimumSize();
        // 40 taken, the client at least 60; with nothing inside, the
        // column's trailing gap is not needed.
        EXPECT_EQ(window->MinimumSize.x, 96 * s);
        EXPECT_EQ(window->MinimumSize.y, 10 * s);
    }
}

TEST_F(Geometry, ClientControlContributionsAndTheFlagsThatSteerThem) {
    SizedControl* client = Child(window.get());
    client->content = ZSize{50, 40};
    window->SetClientControl(client);
    // The layout border counts on both sides: 50 + 2 x 2 = 54 and 40 + 2 x 3 = 46.
    client->LayoutBorder = ZPoint{2, 3};
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize, (ZPoint{54, 46}));
    // Collapsed: its collapsed size, not its minimum.
    client->CollapsedSize = ZPoint{20, 8};
    client->SetCollapsed(ZValueRef<bool>(true));
    // The collapsed size set above does not last. It is worked out again from the caption, giving
    // 0 by 8, and the borders of 2 and 3 make that 4 by 14 for the window.
    style.captionHeights[1] = 8;
    client->CaptionType = 1;
    client->Size = ZPoint{20, 40};
    // With the automatic minimum off on both axes, the 20 by 40 written next survives the update.
    client->flags.autoMinimumWidth = client->flags.autoMinimumHeight = false;
    client->MinimumSize = ZPoint{20, 40};
    window->UpdateMinimumSize();
    EXPECT_EQ(client->CollapsedSize, (ZPoint{0, 8}));
    EXPECT_EQ(window->MinimumSize, (ZPoint{4, 14}));
    client->SetCollapsed(ZValueRef<bool>(false));
    // A width set by code survives without auto minimum width.
    window->flags.autoMinimumWidth = false;
    window->MinimumSize.x = 333;
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize.x, 333);
    EXPECT_EQ(window->MinimumSize.y, 46);
    // The maximum wins over the computed minimum (scaled).
    window->flags.autoMinimumWidth = true;
    // At scale 2 the maximum is 60 by 40. The computed minimum is 20 + 4 = 24 by 40 + 6 = 46, so
    // the width stays and the height is cut to 40.
    window->MaximumSize = ZPoint{30, 20};
    style.scale = 2;
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize, (ZPoint{24, 40})); // the client's 20 by 40 set by code
}

TEST_F(Geometry, AWindowThatCannotGrowGetsExactlyItsMinimum) {
    SizedControl* client = Child(window.get());
    client->content = ZSize{50, 40};
    window->SetClientControl(client);
    window->Size = ZPoint{300, 200};
    struct Wide : ZGenericControl {
        using ZGenericControl::ZGenericControl;
    };
    window->UpdateMinimumSize(); // nothing stretches: both axes pinned
    EXPECT_EQ(window->Size, (ZPoint{50, 40}));
    auto* row = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    struct Stretchy : SizedControl {
        using SizedControl::SizedControl;
        // Bit 1 reports that the control can grow in width; the height stays fixed. The value goes
        // out both as the result and through the pointer.
        uint8_t GetResizable(uint8_t* bits) override { return *bits = 1; }
    };
    auto* s = new Stretchy(window.get(), ZString("S"));
    s->content = ZSize{10, 10};
    row->AddControl(s);
    window->Size = ZPoint{300, 200};
    window->UpdateMinimumSize();
    // The height is the client's 40, the row's 10 and the layout gap of 4.
    EXPECT_EQ(window->Size, (ZPoint{300, 54})); // wide as it was, as high as its minimum
    // With this flag the window is no longer pinned to its minimum, even on an axis where nothing
    // can grow.
    window->flags.ignoreResizability = true;
    window->Size = ZPoint{300, 200};
    window->UpdateMinimumSize();
    EXPECT_EQ(window->Size, (ZPoint{300, 200}));
}

// The window asks every control it has just measured whether it resizes;
// their metrics, updated as they were measured, are not updated again, and
// a control asked later updates its own first.
TEST_F(Geometry, TheResizabilityPassAfterMeasuringLeavesLaterAsksUpdatingMetrics) {
    struct Counting : SizedControl {
        using SizedControl::SizedControl;
        // Counts the calls and then lets the base class do the real update, so the effective
        // borders checked below are still computed.
        void UpdateMetrics() override {
            ++updates;
            SizedControl::UpdateMetrics();
        }
        int32_t updates = 0;
    };
    auto* row = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    auto* a = new Counting(window.get(), ZString("A"));
    auto* b = new Counting(window.get(), ZString("B"));
    a->content = b->content = ZSize{10, 10};
    row->AddControl(a);
    row->AddControl(b);
    a->LayoutBorder = ZPoint{2, 1};
    window->Size = ZPoint{300, 200};
    window->UpdateMinimumSize();
    EXPECT_EQ(window->Size, (ZPoint{32, 12})); // neither grows: pinned to the minimum
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(a->EffectiveLayoutBorder, (ZPoint{2, 1}));
    // Changed after measuring, so the effective border is out of date until something updates the
    // metrics again.
    a->LayoutBorder = ZPoint{5, 3};
    // Starts with a value other than the expected 0, so that the check below proves the call wrote
    // to it.
    uint8_t bits = 9;
    EXPECT_EQ(a->GetResizable(&bits), 0);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(a->EffectiveLayoutBorder, (ZPoint{5, 3}));
}

TEST_F(Geometry, ChildrenReachFloorsAndContent) {
    SizedControl* a = Child(window.get(), 30, 20);
    // A child reaches its position plus its size: 100 + 30 = 130 and 5 + 20 = 25.
    a->Position = ZPoint{100, 5};
    SizedControl* over = Child(window.get(), 500, 500);
    over->flags.overlay = true; // overlays do not widen
    window->flags.ignoreResizability = true;
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize, (ZPoint{130, 25}));
    // From here the child at 100, 5 no longer counts, and the window's own content of 70 by 90
    // decides.
    window->flags.childrenPositionsCount = false;
    window->content = ZSize{70, 90};
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize, (ZPoint{70, 90}));
    SizedControl* floor = Child(window.get());
    floor->content = ZSize{200, 10};
    // This flag makes the child's minimum count although it is an overlay. The larger value wins
    // per axis: 200 from the child, 90 from the content.
    floor->flags.independentChild = true;
    floor->flags.overlay = true;
    window->UpdateMinimumSize();
    EXPECT_EQ(window->MinimumSize, (ZPoint{200, 90}));
}

TEST_F(Geometry, PlasticClientTakesTheCandidateThatAddsLess) {
    SizedControl* client = Child(window.get());
    client->flags.plastic = true;
    // A plastic control trades width for height. Two candidates are compared by the sum of their
    // sides: one keeps the minimum width and derives the height, the other keeps the minimum
    // height and derives the width.
    client->area = 1200;
    window->SetClientControl(client);
    // Without this the update would replace the minimum sizes that the test writes by hand.
    client->flags.autoMinimumWidth = client->flags.autoMinimumHeight = false;
    client->MinimumSize = ZPoint{40, 20};
    window->flags.ignoreResizability = true;
    window->UpdateMinimumSize();
    // (60, 20) from the height adds 80; (40, 30) from the width adds 70.
    EXPECT_EQ(window->MinimumSize, (ZPoint{40, 30}));
    client->MinimumSize = ZPoint{30, 30};
    window->UpdateMinimumSize();
    // Both add 70: the candidate from the minimum width is taken.
    EXPECT_EQ(window->MinimumSize, (ZPoint{30, 40}));
}

TEST_F(Geometry, RefreshKeepsTheFormerSizeWhenAsked) {
    SizedControl* client = Child(window.get());
    client->content = ZSize{50, 40};
    window->SetClientControl(client);
    window->flags.ignoreResizability = true;
    // Wider but lower than the minimum of 50 by 40. Asked to keep the former size, the refresh
    // takes the larger value per axis, 80 by 40; otherwise the window falls back to the minimum
    // itself.
    window->Size = ZPoint{80, 30};
    window->RefreshMinimumSize(true);
    EXPECT_EQ(window->Size, (ZPoint{80, 40}));
    window->RefreshMinimumSize(false);
    EXPECT_EQ(window->Size, (ZPoint{50, 40}));
}

TEST_F(Geometry, PlasticSearchWithoutAWorkArea) {
    SizedControl* c = Child(window.get());
    c->area = 10000;
    c->PlasticRatio = 1.0f;
    int32_t w = 0, h = 0;
    c->SolvePlasticSize(w, h); // no monitor: the aspect factor alone
    EXPECT_FALSE(c->flags.plastic);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // Sides are whole numbers, so the product may miss the area slightly; the margin is about one
    // unit on either side. The cast makes the product 64 bits wide.
    EXPECT_GE((int64_t)w * h, 10000 - w - h);
    style.frameBorders[4] = ZPoint{5, 5};
    EXPECT_EQ(c->GetPlasticSize(0, 110), 110); // 100 inside the borders, 100 across, 110 outside
}

// --- Relayout and geometry ---

TEST_F(Geometry, RelayoutLaysAWindowOutOnce) {
    window->ControlType = 3; // a panel is laid out as a window
    SizedControl* client = Child(window.get());
    client->content = ZSize{40, 30};
    window->SetClientControl(client);
    style.frameBorders[2] = ZPoint{2, 2};
    window->RelayoutWindow();
    // The type itself is changed by the relayout, from 3 to 2, and so the frame borders at index 2
    // apply: 40 + 2 x 2 by 30 + 2 x 2.
    EXPECT_EQ(window->ControlType, 2);
    EXPECT_TRUE(window->flags.windowLaidOut && window->flags.minimumSizeValid && client->flags.styled);
    EXPECT_FALSE(window->flags.relayoutRunning || window->flags.moveToScreenCentre);
    EXPECT_EQ(window->Size, (ZPoint{44, 34}));
    EXPECT_EQ(client->Position, (ZPoint{2, 2}));
    EXPECT_EQ(client->Origin, (ZPoint{2, 2}));
    // Visible rectangles are in the control's own coordinates with inclusive edges, so a fully
    // visible width of 44 ends at 43.
    EXPECT_EQ(window->VisibleRect, (ZRect{0, 0, 43, 33}));
    EXPECT_EQ(client->VisibleRect, (ZRect{0, 0, 39, 29}));
    EXPECT_EQ(window->NextInTabOrder, client);
    window->ControlType = 23; // a menu stays a menu
    window->RelayoutWindow();
    EXPECT_EQ(window->ControlType, 23);
}

TEST_F(Geometry, AStyleChangedDuringTheRelayoutStartsItAgain) {
    struct Swapping : ZTestStyle {
        ZControl* window = nullptr;
        ZStyle* next = nullptr;
        // Replaces the window's style while the relayout is attaching controls to this one. The
        // exchange clears `next`, so the swap happens once; without that, the style would be set
        // again at later calls.
        void AttachControlCache(ZControl* control) override {
            ZTestStyle::AttachControlCache(control);
            if (next) window->Style = std::exchange(next, nullptr);
        }
    } first;
    // Both styles are locals of this test, while the window belongs to the fixture and would
    // outlive them. That is why the test resets the window at its end.
    ZTestStyle second;
    first.window = window.get();
    first.next = &second;
    window->Style = &first;
    Child(window.get(), 10, 10);
    window->RelayoutWindow();
    EXPECT_EQ(window->Style, &second);
    // The styles were applied with the new style.
    EXPECT_NE(std::find(second.attached.begin(), second.attached.end(), window.get()), second.attached.end());
    EXPECT_TRUE(window->flags.windowLaidOut);
    window.reset();
}

TEST_F(Geometry, ClientControlPlacementCases) {
    SizedControl* c = Child(window.get(), 30, 20);
    // With both flags set the control keeps the proportions of its minimum size, 20 to 10. In an
    // area 400 by 100 the height is the limit, which gives 200 by 100, centred to within a pixel.
    c->flags.saveLayoutRatioX = c->flags.saveLayoutRatioY = true;
    c->MinimumSize = ZPoint{20, 10};
    c->PlaceClientControl(ZRect{0, 0, 399, 99});
    EXPECT_EQ(c->Size, (ZPoint{200, 100}));
    EXPECT_EQ(c->Position, (ZPoint{99, 0}));
    c->flags.saveLayoutRatioX = c->flags.saveLayoutRatioY = false;
    c->LayoutRatio = ZPoint{0, 0};
    c->LayoutPlacement = 10; // right, bottom
    // Placement reads the effective border, so the test writes it directly. Against the right and
    // bottom edges the position is 109 - 3 - 30 + 1 = 77 and 59 - 4 - 20 + 1 = 36.
    c->EffectiveLayoutBorder = ZPoint{3, 4};
    c->Size = ZPoint{30, 20};
    c->PlaceClientControl(ZRect{10, 10, 109, 59});
    EXPECT_EQ(c->Size, (ZPoint{30, 20}));
    EXPECT_EQ(c->Position, (ZPoint{77, 36}));
}

TEST_F(Geometry, VisibleRectanglesAreClippedByTheParents) {
    style.contentBorders[4] = ZPoint{5, 5};
    window->Size = ZPoint{200, 100};
    // Keeps the 200 by 100 set above; otherwise the relayout could bring the window to its minimum
    // size.
    window->flags.sizeFollowsMinimum = false;
    SizedControl* panel = Child(window.get(), 100, 50);
    panel->Position = ZPoint{150, 10}; // reaches past the window's right edge
    panel->flags.sizeFollowsMinimum = false;
    SizedControl* inner = Child(panel, 40, 40);
    inner->Position = ZPoint{30, 0}; // inside the panel's client area, from (5, 5)
    SizedControl* away = Child(panel, 10, 10);
    away->Position = ZPoint{200, 200};
    window->RelayoutWindow();
    EXPECT_EQ(panel->Origin, (ZPoint{150, 10}));
    EXPECT_EQ(panel->VisibleRect, (ZRect{0, 0, 49, 49}));
    // Origins add up through the parents: 150 + the border of 5 + 30 = 185, and 10 + 5 + 0 = 15.
    // The window ends at column 199, so 15 of the inner control's 40 columns remain visible, 0 to
    // 14.
    EXPECT_EQ(inner->Origin, (ZPoint{185, 15}));
    EXPECT_EQ(inner->VisibleRect, (ZRect{0, 0, 14, 39}));
    EXPECT_TRUE(away->VisibleRect.IsEmpty());
}

TEST_F(Geometry, LayoutsHelpAndBackgrounds) {
    auto* a = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    ZLayout* b = ZLayout::Make<ZOverlayLayout>(window.get());
    window->RemoveLayout(a);
    ASSERT_EQ(window->Layouts.size(), 1u);
    // Built directly instead of through Make, so it is not among the window's layouts even though
    // it names the window as its parent. Removing it throws.
    ZSideLayout stranger(window.get(), ZSideLayout::kTop);
    EXPECT_EQ(
        testsupport::CatchZException([&] { window->RemoveLayout(&stranger); }).GetMessage().ToStdString(),
        "Index out of range.");
    window->RemoveLayout(b);
    EXPECT_TRUE(window->Layouts.empty());

    SizedControl* panel = Child(window.get());
    SizedControl* button = Child(panel);
    panel->ControlType = 8; // a button is no background
    // The nearest background above the button answers; none answers "window".
    for (const auto& [type, answer] : std::vector<std::pair<int32_t, int32_t>>{
             {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {17, 17}, {23, 23}, {9, 2}, {14, 2}}) {
        window->ControlType = type;
        EXPECT_EQ(button->GetParentBackgroundType(), answer) << "type " << type;
    }
    // Both types could answer here; the panel is nearer to the button than the window, so its 5
    // wins over the window's 6.
    window->ControlType = 6;
    panel->ControlType = 5;
    EXPECT_EQ(button->GetParentBackgroundType(), 5);
    panel->ControlType = 8;

    EXPECT_FALSE(window->HasHelp(false));
    button->HelpText = ZString("Press");
    EXPECT_FALSE(window->HasHelp(true)); // the panel is no help root
    // The button's help text reaches the window once the panel is a help root. Clearing
    // contributesHelp on the button takes it out again, although the text is still there.
    panel->flags.helpRoot = true;
    EXPECT_TRUE(window->HasHelp(true));
    button->flags.contributesHelp = false;
    EXPECT_FALSE(window->HasHelp(true));

    window->flags.collapsable = true;
    EXPECT_TRUE(window->HasCollapseButton());
    // These help flags suppress the collapse button while collapsable is still set.
    window->HelpFlags = 0x0f;
    EXPECT_FALSE(window->HasCollapseButton());
}

// --- Random layout trees ---

struct TreeMaker {
    // The seed decides the tree, so a failing number from the trace can be run again. The standard
    // does not fix how the distribution maps engine output, so another standard library may build
    // a different tree from the same seed.
    explicit TreeMaker(uint32_t seed) : rng(seed) {}
    std::mt19937 rng;
    std::vector<ZControl*> members;

    // Both bounds are inclusive: Pick(0, 5) can return six values, which matches the six
    // placements in Leaf.
    int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    // A member with some content; an axis without ratio has a length of its own.
    ZControl* Leaf(ZControl* parent) {
        auto* c = new SizedControl(parent, ZString("M"));
        // The picks stand inside braces, which are evaluated from left to right, so width is drawn
        // before height. Reordering draws changes what a seed builds.
        c->content = ZSize{Pick(0, 40), Pick(0, 30)};
        c->LayoutRatio = ZPoint{Pick(0, 1) * 100, Pick(0, 1) * 100};
        c->Size = ZPoint{c->LayoutRatio.x ? 0 : Pick(0, 60), c->LayoutRatio.y ? 0 : Pick(0, 40)};
        static const uint8_t placements[] = {0, 1, 2, 5, 10, 16};
        c->LayoutPlacement = placements[Pick(0, 5)];
        // Filling the cell makes the cell the length of its own: only with ratios.
        if (c->LayoutPlacement == 16 && (!c->LayoutRatio.x || !c->LayoutRatio.y)) c->LayoutPlacement = 5;
        c->LayoutBorder = ZPoint{Pick(0, 3), Pick(0, 3)};
        c->flags.visible = Pick(0, 5) != 0;
        c->flags.sizeFollowsMinimum = true;
        // A mark that layout would not produce by itself. CheckTree expects it unchanged, which
        // shows that hidden members are left alone.
        if (!c->flags.visible) c->Position = ZPoint{-777, -777};
        return c;
    }

    // Gives the parent up to three layouts with members, then perhaps a client control, and may
    // call itself for the new controls. Recursion stops at depth 2, so the tree stays small.
    void Fill(ZControl* parent, int depth) {
        const int32_t layouts = Pick(0, 3);
        bool restTaken = false; // a linear or overlay layout leaves nothing for a client control
        for (int32_t i = 0; i < layouts; ++i) {
            const bool last = i == layouts - 1;
            // The linear and overlay kinds, 3 and 4, can be drawn for the last layout alone,
            // because nothing may follow a layout that takes the rest of the space.
            const int32_t kind = Pick(0, last ? 4 : 2);
            ZLayout* layout = nullptr;
            if (kind == 0) layout = ZLayout::Make<ZSideLayout>(parent, Pick(0, 3));
            if (kind == 1) layout = ZLayout::Make<ZGridLayout>(parent, Pick(1, 3));
            if (kind == 2) {
                layout = ZLayout::Make<ZOccupyBorderLayout>(parent, Pick(0, 9), Pick(0, 9), Pick(0, 9),
                                                            Pick(0, 9));
                // This layout just reserves border space and gets no members.
                continue;
            }
            if (kind == 3) layout = ZLayout::Make<ZLinearLayout>(parent, Pick(0, 1));
            if (kind == 4) layout = ZLayout::Make<ZOverlayLayout>(parent, true);
            restTaken = kind >= 3;
            const int32_t count = kind == 4 ? 1 : Pick(1, 4);
            for (int32_t m = 0; m < count; ++m) {
                ZControl* c = Leaf(parent);
                // The overlay has a single member, so hiding it would leave the layout with
                // nothing to place. The position mark Leaf may have set no longer matters, since
                // visible members are placed.
                if (kind == 4) c->flags.visible = true;
                if (kind == 1)
                    layout->InsertControl(c);
                else
                    layout->AddControl(c);
                if (kind == 0 || kind == 3) c->LayoutSpace = Pick(0, 5);
                members.push_back(c);
                if (depth < 2 && Pick(0, 3) == 0) Fill(c, depth + 1);
            }
        }
        if (!restTaken && Pick(0, 2) == 0) {
            ZControl* c = Leaf(parent);
            c->flags.visible = true;
            c->Size = ZPoint(); // a client control counts with its minimum size
            parent->SetClientControl(c);
            members.push_back(c);
            if (depth < 2 && Pick(0, 2) == 0) Fill(c, depth + 1);
        }
    }
};

struct Snapshot {
    std::vector<ZRect> rects;
    static Snapshot Of(const ZControl& c) {
        Snapshot s;
        s.Add(c);
        return s;
    }
    void Add(const ZControl& c) {
        // The rectangles serve as plain groups of four numbers here: this one holds position and
        // size, the next one origin and minimum size.
        rects.push_back(ZRect{c.Position.x, c.Position.y, c.Size.x, c.Size.y});
        rects.push_back(ZRect{c.Origin.x, c.Origin.y, c.MinimumSize.x, c.MinimumSize.y});
        rects.push_back(c.VisibleRect);
        rects.push_back(c.ClientRect);
        for (const ZControl* child : c.Children)
            Add(*child);
    }
    // Compares the lists element by element in tree order, so a different number of controls also
    // counts as a difference.
    bool operator==(const Snapshot&) const = default;
};

// What a failing seed built, for the test's output.
void Dump(const ZControl& c, int depth) {
    printf("%*s%p pos %d,%d size %d,%d min %d,%d ratio %d,%d place %d vis %d client %d,%d,%d,%d content "
           "%d,%d,%d,%d layouts %zu cc %p owner %p\n",
           depth * 2, "", (const void*)&c, c.Position.x, c.Position.y, c.Size.x, c.Size.y, c.MinimumSize.x,
           c.MinimumSize.y, c.LayoutRatio.x, c.LayoutRatio.y, c.LayoutPlacement, c.flags.visible,
           c.ClientRect.left, c.ClientRect.top, c.ClientRect.right, c.ClientRect.bottom, c.ContentRect.left,
           c.ContentRect.top, c.ContentRect.right, c.ContentRect.bottom, c.Layouts.size(),
           (void*)c.ClientControl, (void*)c.OwnerLayout);
    for (auto& l : c.Layouts)
        printf("%*s layout %p %s\n", depth * 2, "", (void*)l.get(), typeid(*l).name());
    for (const ZControl* child : c.Children)
        Dump(*child, depth + 1);
}

// Edges are inclusive and may coincide.
bool Inside(const ZRect& inner, const ZRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void CheckTree(const ZControl& c, const std::string& path) {
    int index = 0;
    for (const ZControl* child : c.Children) {
        const std::string where = path + "/" + std::to_string(index++);
        if (!child->flags.visible) {
            EXPECT_EQ(child->Position, (ZPoint{-777, -777})) << where << ": a hidden member was placed";
            // The subtree of a hidden control is skipped too, since its parent was not placed.
            continue;
        }
        // A size of zero gives a right edge one less than the left, which can still pass as
        // inside.
        const ZRect cell{child->Position.x, child->Position.y, child->Position.x + child->Size.x - 1,
                         child->Position.y + child->Size.y - 1};
        EXPECT_TRUE(Inside(cell, c.ContentRect)) << where << ": outside its parent's client rectangle";
        EXPECT_GE(child->Size.x, child->MinimumSize.x) << where;
        EXPECT_GE(child->Size.y, child->MinimumSize.y) << where;
        // Checked against the direct parent, so an error shows up at the level where it begins and
        // not just at the leaves.
        EXPECT_EQ(child->Origin,
                  (ZPoint{c.Origin.x + child->GetPositionX(), c.Origin.y + child->GetPositionY()}))
            << where;
        CheckTree(*child, where);
    }
}

TEST_F(Geometry, RandomLayoutTreesFitOnceTheWindowHasItsMinimumSize) {
    style.contentBorders[4] = ZPoint{2, 1};
    style.layoutBorders[4] = ZPoint{1, 0};
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        window = std::make_unique<SizedControl>(&root, ZString("W"));
        window->Style = &style;
        window->flags.ignoreResizability = true; // keeps the size the test gives it
        TreeMaker maker(seed);
        maker.Fill(window.get(), 0);
        // The first relayout is needed to learn the minimum size. The window then gets that size
        // plus up to 200 per axis, and the second relayout must make the tree fit.
        window->RelayoutWindow();
        const ZPoint least = window->MinimumSize;
        window->Size = ZPoint{least.x + maker.Pick(0, 200), least.y + maker.Pick(0, 200)};
        window->RelayoutWindow();
        CheckTree(*window, "W");
        // HasFailure covers the whole test so far, so the loop stops at the first failing seed and
        // prints that one tree.
        if (HasFailure()) {
            Dump(*window, 0);
            break;
        }
        // A relayout with nothing changed must reproduce the same geometry. Clearing
        // minimumSizeValid afterwards forces the minimum sizes to be computed again from controls
        // that already have their final sizes, which must not feed back into the result.
        const Snapshot first = Snapshot::Of(*window);
        window->RelayoutWindow();
        EXPECT_TRUE(Snapshot::Of(*window) == first) << "a second relayout moved something";
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        EXPECT_TRUE(Snapshot::Of(*window) == first) << "minimum sizes changed on a second computation";
        if (HasFailure()) break;
    }
}

} // namespace
