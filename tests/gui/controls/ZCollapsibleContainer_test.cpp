// The collapsible container: its buttons and content by state, the window
// shrinking and growing with it, ratios while collapsed, binding, the
// "Expand" button in another control, and the saved state.

#include <gtest/gtest.h>

#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZCollapsibleContainer.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace collapsibletest {

using controltest::ChangeCounter;
using controltest::ControlTest;
using testsupport::N;

// Folds and unfolds a collapsible panel by click, by Toggle and through a bound flag, and checks
// which of its buttons and content show, how the window's size and focus follow, and what its
// saved state holds. Add puts the panel into the window's last layout and gives its content an
// inner control with a minimum size, so that folding has room to give back. Tests that look at
// sizes or focus call Show first, as these need a window already laid out. Clicks and change
// events are posted, so a count is read after RunPosted.
class Collapsibles : public ControlTest {
protected:
    // A panel of the window's layout whose content asks for 120 x 80.
    ZCollapsibleContainer* Add(int32_t side, int32_t iconKind, ZControl* expandParent = nullptr,
                               ZLayout* expandLayout = nullptr) {
        auto* p = new ZCollapsibleContainer(window.get(), N("Panel"), N("Title"), side, iconKind,
                                            expandParent, expandLayout);
        window->Layouts.back()->InsertControl(p);
        auto* inner = new ZGenericControl(p->content, N("Inner"));
        inner->MinClientSize = ZPoint{120, 80};
        p->content->SetClientControl(inner);
        return p;
    }
};

TEST_F(Collapsibles, ButtonsAndContentFollowTheState) {
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2);
    EXPECT_EQ(p->content->name.ToStdString(), "PanelContainer");
    EXPECT_FALSE(p->sideways);
    EXPECT_EQ(p->ClientControl, p->content);
    EXPECT_TRUE(p->collapseButton->flags.visible);
    EXPECT_FALSE(p->expandButton->flags.visible);
    EXPECT_FALSE(p->flags.tabStop);
    EXPECT_EQ(p->ControlType, 0);
    Show();
    ChangeCounter changes;
    p->OnChange().Connect(&changes, &ChangeCounter::On);
    Input().ClickControl(p->collapseButton);
    RunPosted(); // the click
    RunPosted(); // the change it posts
    EXPECT_TRUE(p->IsFolded());
    EXPECT_FALSE(p->collapseButton->flags.visible);
    EXPECT_FALSE(p->content->flags.visible);
    EXPECT_TRUE(p->expandButton->flags.visible);
    EXPECT_EQ(p->ClientControl, p->expandButton);
    EXPECT_EQ(changes.count, 1);
    // Toggle is called directly here, so there is no click to run first and one RunPosted delivers
    // the change.
    p->Toggle();
    RunPosted();
    EXPECT_FALSE(p->IsFolded());
    EXPECT_TRUE(p->content->flags.visible);
    EXPECT_EQ(p->ClientControl, p->content);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(Collapsibles, TheWindowShrinksByTheMinimumSizeFirstAndByItsGrowthLater) {
    window->flags.sizeFollowsMinimum = true;
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2);
    Show();
    const ZSize open = window->GetEffectiveSize();
    p->Toggle();
    Show();
    const ZSize folded = window->GetEffectiveSize();
    EXPECT_LT(folded.height, open.height);
    // The first collapse had no earlier expansion to measure, so -1 in both axes still stands for
    // "no growth known" and the window shrank through its smaller minimum size.
    EXPECT_EQ(p->growth, (ZPoint{-1, -1}));
    p->Toggle();
    Show();
    EXPECT_GE(p->growth.y, 0);
    const ZSize reopened = window->GetEffectiveSize();
    // No Show follows this Toggle: the window must already be smaller by the recorded growth when
    // Toggle returns.
    p->Toggle();
    const ZSize after = window->GetEffectiveSize();
    EXPECT_EQ(after.height, reopened.height - p->growth.y);
    EXPECT_EQ(after.width, reopened.width - p->growth.x);
}

// Counts the window's relayouts: each one styles every control again.
class StyleCounter : public ZGenericControl {
public:
    explicit StyleCounter(ZControl* parent) : ZGenericControl(parent, N("Counter")) {}
    void UpdateStyle() override {
        // Counts first, then hands on to the base class so the control is still styled as usual.
        ++styled;
        ZGenericControl::UpdateStyle();
    }
    int32_t styled = 0;
};

TEST_F(Collapsibles, ToggleLaysTheWindowOutOnceAndMovesTheFocusOffHiddenButtons) {
    window->flags.sizeFollowsMinimum = true;
    // The counter sits beside the panel, not inside it, so it is styled again when the whole
    // window is laid out.
    auto* counter = new StyleCounter(window.get());
    counter->MinClientSize = ZPoint{20, 10};
    window->Layouts.back()->InsertControl(counter);
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2);
    Show();
    // The third round collapses a panel that has been expanded before, so a first and a later
    // collapse are both held to a single layout pass.
    for (const bool collapsing : {true, false, true}) {
        SCOPED_TRACE(collapsing ? "collapsing" : "expanding");
        ZButton* pressed = collapsing ? p->collapseButton : p->expandButton;
        // The focus goes to the very button this toggle hides, which forces the panel to find it
        // another, displayed control.
        pressed->SetFocus();
        ASSERT_EQ(window->WindowFields().FocusedControl, pressed);
        // Reset just before Toggle, since Show and the earlier rounds have styled the counter too.
        counter->styled = 0;
        p->Toggle();
        EXPECT_EQ(counter->styled, 1);
        EXPECT_TRUE(window->flags.windowLaidOut);
        EXPECT_EQ(p->IsFolded(), collapsing);
        EXPECT_FALSE(pressed->IsDisplayed());
        ASSERT_NE(window->WindowFields().FocusedControl, nullptr);
        EXPECT_TRUE(window->WindowFields().FocusedControl->IsDisplayed());
    }
}

TEST_F(Collapsibles, RatiosWhileCollapsed) {
    struct Case {
        int32_t iconKind;
        ZPoint collapsed;
    };
    // Folding zeroes one axis of the ratio and the icon kind picks which: kind 0 gives 0 x 100,
    // kind 2 gives 100 x 0.
    for (const Case& c : {Case{0, ZPoint{0, 100}}, Case{2, ZPoint{100, 0}}}) {
        ClearWindow();
        ZCollapsibleContainer* p = Add(ZSideLayout::kLeft, c.iconKind);
        Show();
        // The open ratios must be captured before the fold overwrites LayoutRatio, or expanding
        // could not bring back 100 x 100.
        EXPECT_TRUE(p->ratiosCaptured);
        p->Toggle();
        EXPECT_EQ(p->LayoutRatio, c.collapsed) << c.iconKind;
        p->Toggle();
        EXPECT_EQ(p->LayoutRatio, (ZPoint{100, 100})) << c.iconKind;
    }
}

TEST_F(Collapsibles, BindingToAnOutsideFlag) {
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2);
    bool outside = true;
    // The binding shares the local flag rather than a value of its own. The flag is already true,
    // so the panel folds at once, without a Toggle.
    p->BindCollapsed(ZValueRef<bool>::Share(&outside));
    EXPECT_TRUE(p->IsFolded());
    EXPECT_TRUE(p->expandButton->flags.visible);
    p->Toggle();
    EXPECT_FALSE(outside);
    // A valid own value sets the bound flag; an invalid one binds back.
    p->BindCollapsed(ZValueRef<bool>(true));
    // Toggle had left the flag false, so true can have come only from the value just passed in.
    EXPECT_TRUE(outside);
    p->BindCollapsed(ZValueRef<bool>());
    EXPECT_TRUE(p->collapsed.HoldsOwn());
}

TEST_F(Collapsibles, AnExpandButtonElsewhere) {
    auto* other = new ZGenericControl(window.get(), N("Other"));
    window->Layouts.back()->InsertControl(other);
    ZLayout* otherLayout = ZLayout::Make<ZLinearLayout>(other, ZLinearLayout::kVertical);
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2, other, otherLayout);
    EXPECT_EQ(p->expandButton->GetParent(), other);
    EXPECT_EQ(otherLayout->IndexOf(p->expandButton), 0);
    Show();
    p->Toggle();
    // With its button in another control the panel has nothing left to show, so it hides entirely
    // and has no client control. In the first test it stays visible to hold the button.
    EXPECT_FALSE(p->flags.visible);
    EXPECT_TRUE(p->expandButton->flags.visible);
    EXPECT_EQ(p->ClientControl, nullptr);
    p->Toggle();
    EXPECT_TRUE(p->flags.visible);
    EXPECT_FALSE(p->expandButton->flags.visible);
}

TEST_F(Collapsibles, TheExpandButtonStaysHiddenUnderAHiddenAncestor) {
    auto* holder = new ZGenericControl(window.get(), N("Holder"));
    window->Layouts.back()->InsertControl(holder);
    ZLayout::Make<ZLinearLayout>(holder, ZLinearLayout::kVertical);
    auto* other = new ZGenericControl(window.get(), N("Other"));
    window->Layouts.back()->InsertControl(other);
    auto* p = new ZCollapsibleContainer(holder, N("Panel"), N("Title"), 2, 2, other, nullptr);
    holder->Layouts.back()->InsertControl(p);
    // Only the holder is hidden, while the button's own parent stays visible. The button must
    // therefore follow the panel's ancestors, not just its own.
    holder->flags.visible = false;
    p->Toggle();
    EXPECT_FALSE(p->expandButton->flags.visible);
}

TEST_F(Collapsibles, TheStateIsSavedAndLoadedWithoutApplyingIt) {
    ZCollapsibleContainer* p = Add(ZSideLayout::kTop, 2);
    Show();
    ZXMLItem state(N("Panel"));
    p->SaveState(state);
    ASSERT_TRUE(state.HasAttribute(ZHashedName::FromNarrow("CollapsedState")));
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // two calls belong together. An open panel is saved as 0.
    EXPECT_EQ(state.GetAttribute().ToInt(), 0);
    // A state without the key loads the panel collapsed, applied later.
    ZXMLItem none(N("Panel"));
    p->LoadState(none);
    // IsFolded answers from the loaded flag, while appliedCollapsed tells what the controls show.
    // The two differ until Actualise brings them together.
    EXPECT_TRUE(p->IsFolded());
    EXPECT_FALSE(p->appliedCollapsed);
    p->Actualise();
    EXPECT_TRUE(p->appliedCollapsed);
    EXPECT_FALSE(p->content->flags.visible);
    p->ResetToDefaultState();
    // Unlike loading, the reset reaches the content at once, with no Actualise in between.
    EXPECT_FALSE(p->IsFolded());
    EXPECT_TRUE(p->content->flags.visible);
}

} // namespace collapsibletest
