/*
 * Checks the control tree from creation to destruction: defaults, parent links, focus and tab
 * order, collapsing, layouts, invalidation, scaling, styles and change events. Most tests use a
 * fixture with a flagged root and one counting window, hang controls made with new below it and
 * let the window delete them. State such as focus or the laid-out flag is often written directly
 * into the fields, so one operation can be tried alone. Styles and outside values are often locals
 * of a test and end before the fixture's window, so some tests detach them or drop the window
 * first. The last test runs a worker beside the thread that drains the global event queue.
 */
#include "gui/tree/ZControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/tree/ZLayout.h"
#include "tests/support/CatchException.h"
#include "tests/support/ZTestStyle.h"

namespace {

// Counts the calls of the operations the tree operations make.
class CountingControl : public ZControl {
public:
    using ZControl::ZControl;
    int invalidated = 0;
    int collapsedChanges = 0;
    void Invalidate() override {
        // The base version still runs, so counting does not stop the invalidation from reaching
        // the window.
        ++invalidated;
        ZControl::Invalidate();
    }
    void OnCollapsedChange() override { ++collapsedChanges; }
};

// Both handlers write to one list, which keeps the order across controls; change lines carry a
// prefix that tells them from destroy lines.
struct Log : ZEventReceiver {
    std::vector<std::string> lines;
    void OnDestroyed(ZNotifyEventArgs& a) {
        lines.push_back(static_cast<ZControl*>(a.sender)->name.ToStdString());
    }
    void OnChanged(ZNotifyEventArgs& a) {
        lines.push_back("change " + static_cast<ZControl*>(a.sender)->name.ToStdString());
    }
};

// A module whose default style the test sets.
struct DefaultStyleModule : ZControlModule {
    ZStyle* style = nullptr;
    ZStyle* GetDefaultStyle() override { return style; }
};

class ControlTree : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        // The root is flagged first, so that this control becomes a window. It is declared after
        // the root and so is destroyed before it.
        window.reset(new CountingControl(&root, ZString("Win")));
    }
    ZControl root;
    std::unique_ptr<CountingControl> window;
};

TEST_F(ControlTree, DefaultsOfANewControl) {
    // The tint is set before the controls are made, because a new control takes its tint at
    // creation.
    root.ColorizeTint = ZColor(0xFF123456);
    ZGenericControl w(&root, ZString("W"));
    auto* c = new ZGenericControl(&w, ZString("C"));
    EXPECT_EQ(ZControl().name.ToStdString(), "IDNotDefined");
    EXPECT_EQ(c->name.ToStdString(), "C");
    EXPECT_EQ(c->LayoutRatio, (ZPoint{100, 100}));
    EXPECT_EQ(c->MaximumSize, (ZPoint{2147483647, 2147483647}));
    EXPECT_EQ(c->HelpFlags, 0x1f);
    EXPECT_EQ(c->LayoutPlacement, 1);
    EXPECT_EQ(c->ControlType, 4);
    // Reading a field group that the control does not have gives the default values and creates
    // nothing, as the checks for existing fields below show.
    EXPECT_EQ(c->WindowFields().ResizeBorderSize, 24);
    EXPECT_FLOAT_EQ(c->PlasticRatio, 1.0f);
    EXPECT_EQ(ZControl().ColorizeTint, ZColor(0xFF808080));
    EXPECT_EQ(c->ColorizeTint, ZColor(0xFF123456)); // taken from the parent chain
    EXPECT_TRUE(c->flags.enabled && c->flags.visible && c->flags.tabStop && c->flags.sizeFollowsMinimum);
    EXPECT_FALSE(c->flags.collapsable || c->flags.plastic || c->flags.styled);
    EXPECT_FALSE(c->IsCollapsed());
    EXPECT_FALSE(c->PanelFields().Collapsed.valid);
    // What few controls use is made on first write.
    EXPECT_EQ(c->ExistingEvents(), nullptr);
    EXPECT_EQ(c->ExistingPanelFields(), nullptr);
    EXPECT_TRUE(c->DirtyRect.IsEmpty());
}

// A control is made with SetDefaults' values without applying them again:
// applying them to a new control changes nothing but the name.
TEST_F(ControlTree, ANewControlAlreadyHoldsTheDefaults) {
    auto* c = new ZGenericControl(window.get(), ZString("C"));
    // Gathers the fields into one vector of numbers so that a single comparison covers them all.
    // The ratio is scaled by 1000 to keep three decimals in an integer.
    const auto fields = [](const ZControl& k) {
        return std::vector<int64_t>{k.MaximumSize.x,
                                    k.MaximumSize.y,
                                    k.LayoutRatio.x,
                                    k.LayoutRatio.y,
                                    k.LayoutPlacement,
                                    (int64_t)(k.PlasticRatio * 1000),
                                    k.CaptionType,
                                    k.ControlType,
                                    k.FontIndex,
                                    k.HelpFlags,
                                    (int64_t)k.ColorizeTint.value,
                                    k.WindowFields().ResizeBorderSize,
                                    k.Position.x,
                                    k.Position.y,
                                    k.Size.x,
                                    k.Size.y,
                                    k.MinimumSize.x,
                                    k.MinimumSize.y,
                                    k.MinClientSize.x,
                                    k.MinClientSize.y,
                                    k.CollapsedSize.x,
                                    k.CollapsedSize.y,
                                    k.LayoutOffset.x,
                                    k.LayoutOffset.y,
                                    k.Origin.x,
                                    k.Origin.y,
                                    k.LayoutSpace,
                                    k.LayoutBorder.x,
                                    k.LayoutBorder.y,
                                    k.EffectiveLayoutBorder.x,
                                    k.EffectiveLayoutBorder.y,
                                    k.ModalResult.load()};
    };
    const std::vector<int64_t> made = fields(*c);
    // The name is left out of the vector, as it is the one thing that changes: "C" falls back to
    // "IDNotDefined".
    c->SetDefaults();
    EXPECT_EQ(fields(*c), made);
    EXPECT_EQ(c->name.ToStdString(), "IDNotDefined");
}

TEST_F(ControlTree, AControlUnderTheRootIsAWindowInNoChildList) {
    EXPECT_TRUE(window->IsWindow());
    EXPECT_EQ(window->GetParent(), nullptr);
    // A window is not listed by the root, so deleting the root's children would not reach it;
    // whoever makes a window has to delete it.
    EXPECT_TRUE(root.Children.empty());
    auto* child = new ZGenericControl(window.get(), ZString("Child"));
    EXPECT_EQ(child->GetParent(), window.get());
    EXPECT_EQ(child->GetWindow(), window.get());
    EXPECT_FALSE(child->IsWindow());
    ASSERT_EQ(window->Children.size(), 1u);
    // Without any parent this constructor throws; a window has to be given the root.
    EXPECT_THROW(ZGenericControl(nullptr, ZString("x")), ZException);
}

TEST_F(ControlTree, DestroyingRemovesFromTheParentAndTakesTheSubtreeFirstToLast) {
    Log log;
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    auto* a1 = new ZGenericControl(a, ZString("A1"));
    auto* a2 = new ZGenericControl(a, ZString("A2"));
    auto* b = new ZGenericControl(window.get(), ZString("B"));
    // The casts give all entries one type, which the braced list needs in order to deduce its
    // element type.
    for (ZControl* c : {(ZControl*)a, (ZControl*)a1, (ZControl*)a2, (ZControl*)b})
        c->OnDestroy().Connect(&log, &Log::OnDestroyed);
    // These pointers are set up to lead to "a" or into its subtree, so that the deletion has
    // something to clear. FocusedControl names the grandchild "a2", not the deleted control
    // itself.
    window->FocusChild = a;
    window->EditWindowFields().FocusedControl = a2;
    a->FocusChild = a2;
    window->SetClientControl(a);
    delete a;
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A", "A1", "A2"}));
    ASSERT_EQ(window->Children.size(), 1u);
    EXPECT_EQ(window->Children[0], b);
    // Nothing keeps pointing at the controls that went.
    EXPECT_EQ(window->FocusChild, nullptr);
    EXPECT_EQ(window->WindowFields().FocusedControl, nullptr);
    EXPECT_EQ(window->ClientControl, nullptr);
    window.reset();
    // B stayed connected throughout and reports only when its window goes.
    EXPECT_EQ(log.lines.back(), "B");
}

TEST(ControlAttachments, TagsStartAtTheExclusiveOrOfTheirLetters) {
    struct Case {
        const char* tag;
        int32_t slot;
    } cases[] = {{"W3WD", 7}, {"CCDE", 1}, {"ZBCP", 11}};
    ZControl c;
    for (const Case& k : cases) {
        // Tag takes an array of five characters, four letters and the closing zero. The struct
        // holds a plain pointer, so the cast restores the array type.
        const int32_t tag = ZAttachmentTable<16>::Tag(*reinterpret_cast<const char(*)[5]>(k.tag));
        c.attachments.SetValue(tag, 1);
        // The slot is the exclusive or of the four letters, cut to the 16 places of the table. For
        // "CCDE" the two C cancel out and D (0x44) with E (0x45) leaves 1. For "W3WD" the W cancel
        // and 0x33 with 0x44 gives 0x77, whose low four bits are 7. The three slots differ, so no
        // entry has to move on to another place.
        EXPECT_EQ(c.attachments.Find(tag), k.slot) << k.tag;
    }
}

TEST_F(ControlTree, PlasticSizeOfTheBaseIsNotImplemented) {
    window->flags.plastic = true;
    ZException e = testsupport::CatchZException([&] { window->ComputePlasticSize(0, 10); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Service \"compute plastic control size\" is not implemented.");
    // The error code is checked along with the text, since callers may tell errors apart by
    // either.
    EXPECT_EQ(e.GetCode(), 1);
}

TEST_F(ControlTree, SetEnabledWithTheCurrentValueTouchesNothing) {
    auto* a = new CountingControl(window.get(), ZString("A"));
    auto* companion = new CountingControl(window.get(), ZString("B"));
    a->Companion = companion;
    // A new control is enabled already, so this call returns without a repaint and without passing
    // the state on to the companion.
    a->SetEnabled(true);
    EXPECT_EQ(a->invalidated, 0);
    EXPECT_EQ(companion->invalidated, 0);
    a->SetEnabled(false);
    EXPECT_EQ(a->invalidated, 1);
    // The companion follows a real change, and each of the two repaints once.
    EXPECT_FALSE(companion->flags.enabled);
    EXPECT_EQ(companion->invalidated, 1);
}

TEST_F(ControlTree, DisablingTheFocusHolderMovesTheFocusAlongTheTabOrder) {
    auto* panel = new ZGenericControl(window.get(), ZString("P"));
    auto* a = new ZGenericControl(panel, ZString("A"));
    auto* b = new ZGenericControl(panel, ZString("B"));
    auto* c = new ZGenericControl(window.get(), ZString("C"));
    // Links the whole subtree depth first and returns the last control: window, P, A, B, C. The
    // focus steps below depend on these links.
    EXPECT_EQ(window->LinkTabOrder(nullptr), c);
    EXPECT_EQ(window->NextInTabOrder, panel);
    EXPECT_EQ(panel->NextInTabOrder, a);
    EXPECT_EQ(b->NextInTabOrder, c);
    EXPECT_EQ(c->PreviousInTabOrder, b);
    // The focus is recorded twice: the window names the focused control, and each control on the
    // way down names its child that leads there. Both records are set to match.
    window->EditWindowFields().FocusedControl = a;
    window->FocusChild = panel;
    panel->FocusChild = a;
    c->SetEnabled(false); // elsewhere: the focus stays
    EXPECT_EQ(window->WindowFields().FocusedControl, a);
    panel->SetEnabled(false); // holds the focus: it moves past the panel's subtree
    EXPECT_EQ(window->WindowFields().FocusedControl, nullptr); // C is disabled, nothing else takes it
    // Enabling does not bring the focus back, so the path has to be set again for the next case.
    c->SetEnabled(true);
    panel->SetEnabled(true);
    window->EditWindowFields().FocusedControl = a;
    window->FocusChild = panel;
    panel->FocusChild = a;
    a->SetEnabled(false);
    EXPECT_EQ(window->WindowFields().FocusedControl, b);
    // B follows A in the tab order and is enabled. It has the same parent, so only the panel's
    // FocusChild has to move.
    EXPECT_EQ(panel->FocusChild, b);
}

TEST_F(ControlTree, CollapsingTwiceChangesOnceAndReachesTheRing) {
    auto* a = new CountingControl(window.get(), ZString("A"));
    auto* b = new CountingControl(window.get(), ZString("B"));
    // The ring is closed by hand, A to B and back to A; the walk has to end when it returns to its
    // start.
    a->EditPanelFields().CollapseRing = b;
    b->EditPanelFields().CollapseRing = a;
    a->SetCollapsed(ZValueRef<bool>(true));
    a->SetCollapsed(ZValueRef<bool>(true));
    // The second call finds the state unchanged and reports nothing. B reports once although it
    // was never called itself.
    EXPECT_EQ(a->collapsedChanges, 1);
    EXPECT_EQ(b->collapsedChanges, 1);
    EXPECT_TRUE(b->IsCollapsed());
    bool outside = false;
    // Share binds the state to the outside bool instead of copying it. That bool is false while
    // "a" is collapsed, so the binding itself counts as the second change.
    a->SetCollapsed(ZValueRef<bool>::Share(&outside));
    EXPECT_FALSE(a->IsCollapsed());
    // Writing the bool changes what IsCollapsed returns at once, but no call is made, so the
    // change counter does not move.
    outside = true;
    EXPECT_TRUE(a->IsCollapsed());
    a->SetCollapsed(ZValueRef<bool>::Share(&outside)); // already bound there
    EXPECT_EQ(a->collapsedChanges, 2);
    // This drops the binding while the bool is true, which makes the third change. "a" outlives
    // the local bool, so it must not stay bound to it.
    a->SetCollapsed(ZValueRef<bool>()); // back to its own value
    EXPECT_TRUE(a->PanelFields().Collapsed.HoldsOwn());
    EXPECT_EQ(a->collapsedChanges, 3);
}

TEST_F(ControlTree, CollapseGivesBackTheHeightAnExpansionAdded) {
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    window->flags.windowLaidOut = true;
    window->flags.sizeFollowsMinimum = false; // the relayout keeps the size the collapse gave
    window->Size = ZPoint{200, 300};
    a->Size = ZPoint{200, 120};
    a->CollapsedSize = ZPoint{200, 20};
    // Marks the height as added by an earlier expansion; only a marked direction is given back on
    // collapse.
    a->flags.expandGrewHeight = true;
    a->SetCollapsed(ZValueRef<bool>(true));
    // The window loses the difference between the open and the collapsed height: 300 - (120 - 20)
    // = 200.
    EXPECT_EQ(window->Size, (ZPoint{200, 200}));
    a->flags.expandGrewWidth = true; // a width that grew by nothing gives nothing back
    a->SetCollapsed(ZValueRef<bool>(false));
    EXPECT_FALSE(a->flags.expandGrewHeight); // the stand-in relayout did not grow the window
    // The expansion cleared the mark, so it is set again for the last case, where 200 - (1000 -
    // 20) would be -780.
    a->flags.expandGrewHeight = true;
    a->Size = ZPoint{200, 1000};
    a->SetCollapsed(ZValueRef<bool>(true));
    EXPECT_EQ(window->Size, (ZPoint{200, 0})); // never below 0
}

TEST_F(ControlTree, CollapseTellsTheStyleWhenAsked) {
    ZTestStyle style;
    window->Style = &style;
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    window->flags.windowLaidOut = true;
    a->flags.collapseNotifiesStyle = true;
    a->SetCollapsed(ZValueRef<bool>(true));
    ASSERT_EQ(style.collapsedWindows.size(), 1u);
    // Collapsing also switches off saving of the window size.
    EXPECT_FALSE(window->flags.saveWindowSize);
    // The style is a local and ends before the fixture does, so the window that points to it has
    // to go first.
    window.reset();
}

TEST_F(ControlTree, PathNamesSkipEmptyNamesAndCutEachName) {
    auto* a = new ZGenericControl(window.get(), ZString(""));
    auto* b = new ZGenericControl(a, ZString("Knobs"));
    auto* c = new ZGenericControl(b, ZString(""));
    auto* d = new ZGenericControl(c, ZString("Cutoff"));
    // The path runs from the window down. Unnamed controls add neither a name nor a second
    // underscore.
    EXPECT_EQ(d->GetPathName(100).ToStdString(), "Win_Knobs_Cutoff");
    // The limit applies to each name and not to the whole path, which here is 11 characters long.
    EXPECT_EQ(d->GetPathName(3).ToStdString(), "Win_Kno_Cut");
    window->name = ZString();
    EXPECT_EQ(d->GetPathName(100).ToStdString(), "Knobs_Cutoff");
    // Unnamed controls count as descendants; the window itself does not.
    EXPECT_EQ(window->CountDescendants(), 4);
}

TEST_F(ControlTree, AttachToParentMovesTheSubtreeToTheNewWindow) {
    ZGenericControl other(&root, ZString("Other"));
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    auto* a1 = new ZGenericControl(a, ZString("A1"));
    // The flag sits on the grandchild, not on the control that is moved, so the new window can
    // only learn of it by looking through the subtree.
    a1->flags.acceptsDroppedFiles = true;
    a->AttachToParent(&other);
    EXPECT_TRUE(window->Children.empty());
    ASSERT_EQ(other.Children.size(), 1u);
    EXPECT_EQ(a1->GetWindow(), &other);
    EXPECT_TRUE(other.flags.acceptsDroppedFiles);
    // A control under its own descendant would form a cycle cut off from any window, so the call
    // throws.
    EXPECT_THROW(a->AttachToParent(a1), ZException); // its own subtree
    a->AttachToParent(nullptr);                      // becomes a window of its own
    EXPECT_TRUE(a->IsWindow());
    EXPECT_EQ(a1->GetWindow(), a);
    // As a window it stands in no child list, so no parent deletes it and the test has to.
    delete a;
}

TEST_F(ControlTree, DeleteChildrenKeepsPermanentChildrenAndReportsTheFocus) {
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    auto* keep = new ZGenericControl(window.get(), ZString("Keep"));
    auto* b = new ZGenericControl(window.get(), ZString("B"));
    auto* b1 = new ZGenericControl(b, ZString("B1"));
    keep->flags.permanentChild = true;
    window->Layouts.emplace_back(new ZLayout(window.get()));
    window->Layouts.back()->AddControl(a);
    window->EditWindowFields().FocusedControl = b1;
    // With 1, the first child "a" and the permanent "Keep" stay and "B" goes. Bit 0 of the result
    // reports that the focus was lost; it was on "B1", inside the deleted subtree.
    EXPECT_EQ(window->DeleteChildren(1) & 1u, 1u);
    EXPECT_EQ(window->Children, (std::vector<ZControl*>{a, keep}));
    // The layouts go as well, even the one whose member "a" survives, so its OwnerLayout has to be
    // cleared.
    EXPECT_TRUE(window->Layouts.empty());
    EXPECT_EQ(a->OwnerLayout, nullptr);
    EXPECT_FALSE(a->flags.clientControl);
    // With 0 the permanent child goes too. The focus was lost in the first call already, so there
    // is nothing left to report.
    EXPECT_EQ(window->DeleteChildren(0), 0u);
    EXPECT_TRUE(window->Children.empty());
}

// Controls inside a window make no window fields and keep no texts while
// they are not given any; what the window records of a child it loses.
TEST_F(ControlTree, ControlsInsideAWindowCarryNoWindowFieldsOrEmptyTexts) {
    auto* panel = new ZGenericControl(window.get(), ZString("P"));
    auto* a = new ZGenericControl(panel, ZString("A"));
    auto* b = new ZGenericControl(panel, ZString("B"));
    a->MakeDefaultButton();
    b->MakeDefaultButton();
    window->EditWindowFields().FocusedControl = a;
    // These calls touch state that is kept per window. On an inner control they have to manage
    // without creating the window fields, which the check at the end of each round confirms.
    for (ZControl* c : {(ZControl*)panel, (ZControl*)a, (ZControl*)b}) {
        c->ResetMouseTracking();
        c->ResetInputState(false);
        c->SetDefaults();
        EXPECT_EQ(c->GetResizeBorderSize(), 24);
        EXPECT_EQ(c->WindowFields().OwnerWindow, nullptr);
        EXPECT_EQ(c->ExistingWindowFields(), nullptr);
    }
    // The default buttons are listed at the window, in the order in which they asked.
    EXPECT_EQ(window->WindowFields().DefaultButtons, (std::vector<ZControl*>{a, b}));
    EXPECT_TRUE(a->IsFocused());
    delete a;
    EXPECT_EQ(window->WindowFields().FocusedControl, nullptr);
    // A deleted control is taken out of both records of the window, and the other button keeps its
    // place.
    EXPECT_EQ(window->WindowFields().DefaultButtons, (std::vector<ZControl*>{b}));

    b->SetHelp(ZString("Help of B"));
    b->SetCaption(ZString("B's caption"), 0);
    EXPECT_EQ(b->HelpText.ToStdString(), "Help of B");
    EXPECT_EQ(b->GetTitle().ToStdString(), "B's caption");
    // Giving a text and then an empty one has to lead back to the empty state, again without
    // window fields.
    b->SetHelp(ZString());
    b->SetCaption(ZString(), 0);
    EXPECT_TRUE(b->HelpText.IsEmpty());
    EXPECT_TRUE(b->CaptionText.Get().IsEmpty());
    EXPECT_TRUE(b->GetTitle().IsEmpty());
    EXPECT_EQ(b->ExistingWindowFields(), nullptr);
}

TEST_F(ControlTree, RemoveFromLayoutDeletesAnEmptiedLayoutWhenAsked) {
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    auto* b = new ZGenericControl(window.get(), ZString("B"));
    window->Layouts.emplace_back(new ZLayout(window.get()));
    window->Layouts.back()->AddControl(a);
    // The argument asks for the layout to be deleted if this removal empties it; "a" was its only
    // member.
    a->RemoveFromLayout(true);
    EXPECT_TRUE(window->Layouts.empty());
    window->SetClientControl(b);
    EXPECT_TRUE(b->flags.clientControl);
    // The client control is in no layout, but the same call takes it out of that role, and both
    // the parent's pointer and the child's flag are cleared.
    b->RemoveFromLayout(false);
    EXPECT_EQ(window->ClientControl, nullptr);
    EXPECT_FALSE(b->flags.clientControl);
}

TEST(ControlDirtyRect, GrowsToTheUnionAndReportsCoveredRectangles) {
    struct Step {
        ZRect add;
        bool result;
        ZRect dirty;
    } steps[] = {
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},  // first: taken as it is
        {{12, 12, 18, 18}, false, {10, 10, 20, 20}}, // inside: nothing
        {{15, 0, 30, 5}, true, {10, 0, 30, 20}},     // union
        {{0, 0, -1, -1}, true, {10, 0, 30, 20}},     // empty: flagged, not merged
    };
    ZControl c;
    // The rectangle grows from step to step, so the order of the rows matters. The third row joins
    // {10, 10, 20, 20} with {15, 0, 30, 5}, taking the smallest left and top and the largest right
    // and bottom: {10, 0, 30, 20}.
    for (const Step& s : steps) {
        EXPECT_EQ(c.AddDirtyRect(s.add), s.result);
        EXPECT_EQ(c.DirtyRect, s.dirty);
        EXPECT_EQ(c.DirtyFlag, 1);
    }
}

TEST_F(ControlTree, InvalidationReachesTheWindowsPendingRectangle) {
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    // The visible rectangle is in the control's own coordinates, while Origin places the control
    // inside the window.
    a->VisibleRect = ZRect{0, 0, 9, 9};
    a->Origin = ZPoint{100, 50};
    a->Invalidate(); // not laid out: nothing
    EXPECT_EQ(window->PendingFlag, 0);
    window->flags.native = window->flags.windowLaidOut = true;
    ZRect r{5, 5, 40, 40};
    a->InvalidateRect(r);
    EXPECT_EQ(r, (ZRect{5, 5, 9, 9})); // clipped in place
    EXPECT_EQ(window->PendingFlag, 1);
    // The clipped {5, 5, 9, 9} moves by the origin to {105, 55, 109, 59}. The pending rectangle
    // then ends one further at the right and bottom, at 110 and 60.
    EXPECT_EQ(window->PendingInvalidRect, (ZRect{105, 55, 110, 60}));
    EXPECT_EQ(a->DirtyRect, (ZRect{5, 5, 9, 9}));
    ZRect again{6, 6, 7, 7};
    a->InvalidateRect(again); // covered: adds nothing
    EXPECT_EQ(window->PendingInvalidRect, (ZRect{105, 55, 110, 60}));
}

TEST_F(ControlTree, RescaleMultipliesTheSizeAndTruncates) {
    struct Resized : ZControl {
        using ZControl::ZControl;
        ZSize before, after;
        void OnResized(ZSize b, ZSize a) override { before = b, after = a; }
    } w(&root, ZString("W"));
    w.Size = ZPoint{101, 33};
    w.flags.minimumSizeValid = true;
    w.Rescale(1.0, 1.5);
    // The new scale is divided by the old one and the result cut: 101 * 1.5 = 151.5 gives 151, and
    // 33 * 1.5 = 49.5 gives 49.
    EXPECT_EQ(w.Size, (ZPoint{151, 49}));
    // The stored minimum size was measured at the old scale, so it is marked for a new measure.
    EXPECT_FALSE(w.flags.minimumSizeValid);
    EXPECT_EQ(w.before, (ZSize{101, 33}));
    EXPECT_EQ(w.after, (ZSize{151, 49}));
}

TEST_F(ControlTree, UnscaleSizeDividesByTheStylesScaleAndRounds) {
    auto* child = new ZGenericControl(window.get(), ZString("C"));
    EXPECT_EQ(child->UnscaleSize(ZSize{150, 75}), (ZSize{150, 75})); // no style at all
    ZTestStyle style;
    window->Style = &style;
    struct Case {
        double scale;
        ZSize scaled, unscaled;
    } cases[] = {
        {1.5, {150, 75}, {100, 50}}, {1.5, {151, 74}, {101, 49}}, {1.0, {7, 9}, {7, 9}},
        {2.0, {3, 5}, {2, 3}},       {0.5, {10, 0}, {20, 0}},     {0.0, {10, 10}, {10, 10}},
    };
    // Halves round up: at scale 2.0, 3 gives 1.5 and then 2, and 5 gives 2.5 and then 3. At 1.5,
    // 151 gives 100.67 and then 101. A scale of 0 returns the size unchanged instead of dividing
    // by it.
    for (const Case& c : cases) {
        style.scale = c.scale;
        EXPECT_EQ(child->UnscaleSize(c.scaled), c.unscaled) << c.scale << " " << c.scaled.width;
    }
    // The style ends with this test, before the fixture's window, so the pointer is taken back.
    window->Style = nullptr;
}

TEST_F(ControlTree, ResetToDefaultStateExpandsAndEnablesTheSubtree) {
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    a->SetEnabled(false);
    a->SetCollapsed(ZValueRef<bool>(true));
    a->flags.enabledSubControls = false;
    window->flags.popup = true;
    // Called on the window alone; the state of "a" shows that the reset goes down the tree. The
    // popup and auto-save flags are cleared on the window itself.
    window->ResetToDefaultState();
    EXPECT_TRUE(a->flags.enabled && a->flags.enabledSubControls);
    EXPECT_FALSE(a->IsCollapsed());
    EXPECT_FALSE(window->flags.popup || window->flags.autoSaveState);
}

TEST_F(ControlTree, StyleOfAWindowAndTheModuleDefault) {
    DefaultStyleModule module;
    ZTestStyle def, own;
    module.style = &def;
    root.Module = &module;
    ZGenericControl w(&root, ZString("W"));
    auto* a = new ZGenericControl(&w, ZString("A"));
    EXPECT_EQ(a->GetStyle(), &def);
    a->SetStyle(&own);
    // A style given to an inner control is stored at its window, so it holds for the whole window
    // and replaces the module's default.
    EXPECT_EQ(w.Style, &own);
    EXPECT_EQ(a->GetScaledStyle(), &own);
    w.Size = ZPoint{50, 40};
    own.attached.clear(); // the restyle measured the tree
    w.ApplyStyle();       // nothing before the window is laid out
    EXPECT_TRUE(own.attached.empty());
    w.flags.windowLaidOut = true;
    w.ApplyStyle();
    // A parent is attached before its child, and detaching below keeps the same order.
    EXPECT_EQ(own.attached, (std::vector<ZControl*>{&w, a}));
    EXPECT_TRUE(a->flags.styleCache);
    w.ReleasePaintCache();
    EXPECT_EQ(own.detached, (std::vector<ZControl*>{&w, a}));
    EXPECT_FALSE(a->flags.styleCache);
}

// A control holds its scaled style through its own measure; a style given
// to its window in the middle of it is what the rest of the measure reads.
TEST_F(ControlTree, AStyleGivenDuringAControlsMeasureIsReadForTheRestOfIt) {
    DefaultStyleModule module;
    ZTestStyle def, own;
    module.style = &def;
    root.Module = &module;
    struct Restyling : ZGenericControl {
        using ZGenericControl::ZGenericControl;
        ZStyle* given = nullptr;
        ZStyle* readAfter = nullptr;
        void MeasureContent(int32_t& width, int32_t& height) override {
            ZGenericControl::MeasureContent(width, height);
            // The exchange empties "given", so the style is switched once only, in the first
            // measure and after the base class has measured with the old one.
            if (ZStyle* style = std::exchange(given, nullptr)) SetStyle(style);
        }
        void AdjustMinimumSize(ZSize* size) override {
            (void)size;
            // This hook runs later in the same measure than MeasureContent, so it shows which
            // style the rest of the measure gets.
            readAfter = GetScaledStyle();
        }
    };
    ZGenericControl w(&root, ZString("W"));
    auto* a = new Restyling(&w, ZString("A"));
    a->given = &own;
    w.UpdateMinimumSize();
    EXPECT_EQ(w.Style, &own);
    EXPECT_EQ(a->readAfter, &own);
    // Cleared so that the last check proves a fresh read in the second measure and not the value
    // left from the first.
    a->readAfter = nullptr;
    w.UpdateMinimumSize();
    EXPECT_EQ(a->readAfter, &own);
}

TEST_F(ControlTree, ChangeHandlersRunAtOnceOrFromTheQueue) {
    Log log;
    window->OnChange().Connect(&log, &Log::OnChanged);
    window->ExecuteOnChange();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"change Win"}));
    window->PostOnChange();
    // Posting only queues the call; the handler runs when the queue is executed.
    EXPECT_EQ(log.lines.size(), 1u);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(log.lines.size(), 2u);
    window->PostOnChange();
    window.reset(); // a destroyed control's posted call never runs
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(log.lines.size(), 2u);
}

// The install worker toggles a control while the GUI thread drains the
// queue: the flag, the dirty rectangle and the queued follow-ups stay
// consistent, and the companion ends in the worker's last state.
TEST_F(ControlTree, WorkerTogglesEnabledWhileTheGuiThreadDrains) {
    // The library is marked as running and this thread named as the GUI thread before the worker
    // starts, so that calls from the worker are told apart from those made here.
    SetLibraryInitialized(true);
    ZControl::SetGuiThread(std::this_thread::get_id());
    auto* a = new ZGenericControl(window.get(), ZString("A"));
    auto* companion = new ZGenericControl(window.get(), ZString("B"));
    a->Companion = companion;
    a->VisibleRect = ZRect{0, 0, 9, 9};
    window->flags.native = window->flags.windowLaidOut = true;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The first call disables an enabled control, and every later one flips the state again.
        // The last index, 1999, is odd, so the run ends enabled.
        for (int i = 0; i < 2000; ++i)
            a->SetEnabled(i % 2 == 1);
        done = true;
    });
    // Draining goes on while the worker runs, so that adding to the queue and emptying it overlap.
    while (!done)
        ZPendingEventQueue::Global().ExecuteAll();
    worker.join();
    // The worker may queue its last follow-ups after the final drain in the loop, so one more is
    // needed once it has ended. Only then does the companion have the last state.
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_TRUE(a->flags.enabled);
    EXPECT_TRUE(companion->flags.enabled);
    EXPECT_EQ(a->DirtyFlag, 1);
    // The GUI thread and the library flag are global, so both are put back for the tests that
    // follow.
    ZControl::ClearGuiThread();
    window.reset();
    SetLibraryInitialized(false);
}

} // namespace
