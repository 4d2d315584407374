/*
 * Drives a whole tree control by XML, mouse, keys, wheel, painting and saved state, and compares
 * most outcomes as text. Make builds a tree in the window and attaches three handlers. A test then
 * acts on the tree, reads the visible rows and the current item as strings, and calls Events,
 * which delivers the posted notifications into the log. They wait in the queue until then, so
 * Events has to follow each action whose notifications are to be told apart. The last tables save
 * and load state as XML, where items are matched by their texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZTreeControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestInput.h"

namespace {

using controltest::ParseXml;

// Rows 16 pixels high (the style's default, above the box font's 12), check
// boxes of 10; the tree fills a window of 200 x 100 without a caption.
class TreeControl : public controltest::ControlTest, public ZEventReceiver {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Set before a tree is built; the pixel positions in the tests below count on rows of 16
        // and check boxes of 10.
        style->metrics[GetStyleMetricIndex(ZString("DefaultTreeItemHeight"))] = 16;
        style->metrics[GetStyleMetricIndex(ZString("TreeItemCheckBoxSize"))] = 10;
    }
    void TearDown() override {
        // Delivers what is still posted before the base takes the fixture down, so that no
        // notification is left to arrive afterwards.
        RunPosted();
        ControlTest::TearDown();
    }
    // A tree read from a "treecontrol" element, alone in the window, shown.
    ZTreeControl* Make(const std::string& xml) {
        ClearWindow();
        ZControl::CreateChildren(window.get(), *ParseXml("<w>" + xml + "</w>"), true);
        auto* tree = dynamic_cast<ZTreeControl*>(window->Children.back());
        EXPECT_NE(tree, nullptr);
        tree->flags.sizeFollowsMinimum = false;
        Show();
        tree->ItemOpenChanged.Attach(this, &TreeControl::OnOpen);
        tree->ItemCheckChanged.Attach(this, &TreeControl::OnCheck);
        tree->SelectionChanged.Attach(this, &TreeControl::OnSelection);
        // Delivers what building and showing have posted, and then forgets it, so a test starts
        // with an empty queue and an empty log.
        RunPosted();
        log.clear();
        return tree;
    }
    // Returns what this one call delivers: the log is emptied first, and then the posted
    // notifications run. An entry ends in a blank, which is why the expected strings do too.
    std::string Events() {
        log.clear();
        RunPosted();
        return log;
    }
    // Joins the texts of the visible rows from top to bottom with blanks. An item without text
    // still has its row and leaves two blanks side by side.
    static std::string Rows(ZTreeControl* tree) {
        std::string out;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            out += (i ? " " : "") + tree->GetRowItem(i)->GetIdentifyingText().ToStdString();
        return out;
    }
    // No current item reads as (none), while a current item without text reads as an empty string.
    static std::string Current(ZTreeControl* tree) {
        return tree->current ? tree->current->GetIdentifyingText().ToStdString() : "(none)";
    }
    // The point in the window of a point of the tree.
    static ZPoint At(ZTreeControl* tree, int32_t x, int32_t y) {
        // The tests count from the tree's own corner, as its ClientRect does, while input is given
        // in window coordinates.
        return ZPoint{tree->Origin.x + x, tree->Origin.y + y};
    }

    // Filled by the handlers below in the order of delivery.
    std::string log;

private:
    // Runs for closing as well as for opening; the rows show which of the two happened.
    void OnOpen(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "open:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    void OnCheck(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "check:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    // Logs no item name; Current shows where the selection is.
    void OnSelection(ZNotifyEventArgs&) { log += "selection "; }
};

// Shows six rows at first, numbered from 0: root, a, a1, a2, b, c. b1 has no row until b is
// opened, and c is there as the disabled item.
const char* const kTree = R"(<treecontrol id="T" itemchecks="1">
    <item text="root">
        <item text="a"><item text="a1"/><item text="a2"/></item>
        <item text="b" open="0"><item text="b1"/></item>
        <item text="c" enabled="0"/>
    </item>
</treecontrol>)";

TEST_F(TreeControl, TheElementBuildsTheItemsAndTheOptions) {
    struct Case {
        const char* xml;
        const char* rows;
        const char* current;
    } cases[] = {
        {kTree, "root a a1 a2 b c", "root"},
        // A selected item inside a closed branch is current, its branch opened.
        {R"(<treecontrol><item text="r"><item text="x" open="0"><item text="y" selected="1"/></item></item>
            </treecontrol>)",
         "r x y", "y"},
        // "selected" twice: the later one.
        {R"(<treecontrol><item text="r"><item text="x" selected="1"/><item text="z" selected="1"/></item>
            </treecontrol>)",
         "r x z", "z"},
        // A hidden root: its children are the top level.
        {R"(<treecontrol showroot="0"><item text="r"><item text="x"/><item text="z"/></item></treecontrol>)",
         "x z", "x"},
        // "open" = 0 closes the first level only.
        {R"(<treecontrol open="0"><item text="r"><item text="x"><item text="x1"/></item></item></treecontrol>)",
         "r x", "r"},
        {R"(<treecontrol open="1"><item text="r"><item text="x" open="0"><item text="x1" open="0">
            <item text="deep"/></item></item></item></treecontrol>)",
         "r x x1 deep", "r"},
        // A second top-level item is not shown; no item at all gives an empty root.
        {R"(<treecontrol><item text="r"/><item text="second"/></treecontrol>)", "r", "r"},
        {R"(<treecontrol/>)", "", ""},
    };
    for (const Case& c : cases) {
        ZTreeControl* tree = Make(c.xml);
        EXPECT_EQ(Rows(tree), c.rows) << c.xml;
        // For the element without items both strings are empty and not (none), since there is a
        // root without text.
        EXPECT_EQ(Current(tree), c.current) << c.xml;
        EXPECT_EQ(Events(), "") << c.xml;
    }
}

TEST_F(TreeControl, RowsAreAtLeastTheStylesDefaultHeight) {
    // The larger of itemheight and the style's 16 counts: 4 is raised to 16, and 30 stays.
    struct Case {
        const char* xml;
        int32_t rowHeight;
    } cases[] = {
        {R"(<treecontrol itemheight="4"><item text="r"/></treecontrol>)", 16},
        {R"(<treecontrol itemheight="30"><item text="r"/></treecontrol>)", 30},
        {R"(<treecontrol><item text="r"/></treecontrol>)", 16},
    };
    for (const Case& c : cases) {
        ZTreeControl* tree = Make(c.xml);
        EXPECT_EQ(tree->GetTreeViewport().rowHeight, c.rowHeight) << c.xml;
        EXPECT_EQ(tree->GetTreeViewport().checkBoxSize, 10) << c.xml;
    }
}

TEST_F(TreeControl, MouseClicksOnBoxesRowsAndCheckBoxes) {
    ZTreeControl* tree = Make(kTree);
    testsupport::TestInput input = Input();
    const ZRect client = tree->ClientRect;
    // Level k has its open/close box in the 14 pixels from x0 + 14 k, and its content, led by the
    // check box, starts 14 further right. For a at level 1 the check box covers x0 + 28 to x0 +
    // 37, so x0 + 30 hits it. Row 1 runs from top + 16 to top + 31, so adding 8 lands in its
    // middle.
    const int32_t x0 = client.left + 2, top = client.top;
    // "a" (row 1, level 1): its box from x0 + 14, its check box from x0 + 28.
    input.Click(At(tree, x0 + 30, top + 16 + 8));
    // The low two bits of the state hold the check value, here gone from 0 to 1. The log below has
    // no selection entry, so checking does not select the row.
    EXPECT_EQ(tree->GetRowItem(1)->GetState() & 3u, 1u);
    EXPECT_EQ(Events(), "check:a ");
    // On a check box both halves of a double click count: 1 goes to 0 and back to 1, with two
    // notifications.
    input.DoubleClick(At(tree, x0 + 30, top + 16 + 8));
    EXPECT_EQ(tree->GetRowItem(1)->GetState() & 3u, 1u) << "toggled twice";
    EXPECT_EQ(Events(), "check:a check:a ");
    // The disabled "c" keeps its check box as it is.
    ZTreeControlItem* c = tree->GetRowItem(5);
    // Row 5 starts at top + 80. The x is the same as for a, because c is its sibling at level 1.
    input.Click(At(tree, x0 + 30, top + 5 * 16 + 8));
    EXPECT_EQ(c->GetState() & 3u, 0u);
    EXPECT_EQ(Events(), "");

    // x0 + 16 is inside the open/close box of a. Closing a takes a1 and a2 out of the rows, so b
    // moves up from row 4 to row 2, which the next clicks rely on.
    input.Click(At(tree, x0 + 16, top + 16 + 8));
    EXPECT_EQ(Rows(tree), "root a b c");
    EXPECT_EQ(Events(), "open:a selection ");

    // Right of the check box, on the text: a single click selects b and leaves it closed.
    input.Click(At(tree, x0 + 60, top + 2 * 16 + 8));
    EXPECT_EQ(Current(tree), "b");
    EXPECT_EQ(Events(), "selection ");
    // b is current already, yet its opening is followed by a selection notification.
    input.DoubleClick(At(tree, x0 + 60, top + 2 * 16 + 8));
    EXPECT_EQ(Rows(tree), "root a b b1 c");
    EXPECT_EQ(Events(), "open:b selection ");
    // Below the last row nothing happens.
    input.Click(At(tree, x0 + 60, top + 90));
    // Five rows of 16 end at 80, so the click at 90 was inside the window but on no row.
    EXPECT_EQ(Events(), "");
}

TEST_F(TreeControl, KeysMoveTheSelectionAndOpenAndCheck) {
    ZTreeControl* tree = Make(kTree);
    // The keys below are sent without naming a control, so the tree has to have the focus.
    tree->SetFocus();
    testsupport::TestInput input = Input();
    // The steps build on one another: each starts from the current item and the rows that the one
    // before left. Up on the first row and Down on the last change nothing and post nothing.
    // Return closes a and posts a selection notification although a stays current. The paging keys
    // go from end to end because four rows take 64 of the window's 100 pixels. The disabled c can
    // become current, but Return has no effect on it.
    struct Step {
        int32_t key;
        const char* current;
        const char* rows;
        const char* events;
    } steps[] = {
        {kKeyUp, "root", "root a a1 a2 b c", ""},
        {kKeyDown, "a", "root a a1 a2 b c", "selection "},
        {kKeyReturn, "a", "root a b c", "open:a selection "},
        {kKeyEnd, "c", "root a b c", "selection "},
        {kKeyDown, "c", "root a b c", ""},
        {kKeyHome, "root", "root a b c", "selection "},
        {kKeyNext, "c", "root a b c", "selection "},
        {kKeyPrior, "root", "root a b c", "selection "},
        {kKeyDown, "a", "root a b c", "selection "},
        {kKeySpace, "a", "root a b c", "check:a "},
        {kKeyEnd, "c", "root a b c", "selection "},
        {kKeyReturn, "c", "root a b c", ""},
    };
    for (const Step& s : steps) {
        input.PressKey(s.key);
        EXPECT_EQ(Current(tree), s.current) << s.key;
        EXPECT_EQ(Rows(tree), s.rows) << s.key;
        EXPECT_EQ(Events(), s.events) << s.key;
    }
    // Without check boxes Space opens and closes.
    tree->itemChecks = false;
    // Home comes first because c is current, and Space has to act on root; closing root leaves a
    // single row.
    input.PressKey(kKeyHome);
    input.PressKey(kKeySpace);
    EXPECT_EQ(Rows(tree), "root");
}

TEST_F(TreeControl, DownWithoutARowSelectsTheFirstAndPagingNeedsARowHeight) {
    ZTreeControl* tree = Make(kTree);
    tree->SetFocus();
    testsupport::TestInput input = Input();
    // The current item hidden under a closed branch has no row.
    tree->current = tree->GetRowItem(2); // a1
    tree->GetRowItem(1)->SetOpen(false);
    tree->ActualiseState();
    // Set again after the update. a1 is reached through the items, from root to a to its first
    // child, because it has no row number any more.
    tree->current = tree->GetRoot()->GetChild(0)->GetChild(0);
    input.PressKey(kKeyDown);
    // With no row to count from, Down takes row 0, which is root.
    EXPECT_EQ(Current(tree), "root");
    EXPECT_EQ(Events(), "selection ");
    // Without a row height the paging keys are taken but move nothing.
    tree->rowHeight = 0;
    // Page Down would otherwise leave root, as it does in the test before, so staying there shows
    // that the key had no effect.
    for (int32_t key : {kKeyNext, kKeyPrior}) {
        input.PressKey(key);
        EXPECT_EQ(Current(tree), "root") << key;
        EXPECT_EQ(Events(), "") << key;
    }
}

TEST_F(TreeControl, TheWheelScrollsOnlyWithoutModifiers) {
    std::string xml = R"(<treecontrol><item text="r">)";
    // Forty items and their root make 41 rows, 656 pixels in a window of 100, so there is
    // something to scroll.
    for (int32_t i = 0; i < 40; ++i)
        xml += "<item text=\"n" + std::to_string(i) + "\"/>";
    ZTreeControl* tree = Make(xml + "</item></treecontrol>");
    // The wheel events below carry no position, so the cursor is put over the tree first.
    CursorAt(window.get(), At(tree, 60, 30));
    // The events with a modifier come before the plain one, while the position is still 0, so a
    // scroll by one of them would show.
    for (uint8_t modifier : {kModifierShift, kModifierCtrl, kModifierAlt}) {
        // The modifier is set in the input state as well as in the event, so the two agree. The
        // state is cleared after the dispatch so that the plain event below does not find a
        // modifier held.
        headless->inputState = modifier;
        headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                        .window = window.get(),
                                        .code = EventMouseWheel,
                                        .buttons = modifier,
                                        .wheel = -240});
        headless->inputState = 0;
        EXPECT_EQ(tree->GetScrollPosition(), 0) << (int)modifier;
    }
    headless->Dispatch(ZNativeEvent{
        .kind = ZNativeEvent::kInput, .window = window.get(), .code = EventMouseWheel, .wheel = -240});
    EXPECT_GT(tree->GetScrollPosition(), 0);
    EXPECT_EQ(Current(tree), "r") << "the wheel scrolls, it does not select";
}

// Lines, open/close boxes and check boxes of a tree without and with its root
// row: what the style is asked to paint, row by row.
TEST_F(TreeControl, PaintingPassesLinesBoxesAndCheckBoxesToTheStyle) {
    // The %d takes 0 or 1, so both halves of the test paint the same items, without and with the
    // root row.
    const char* xml = R"(<treecontrol itemchecks="1" showroot="%d"><item text="r">
        <item text="x"><item text="x1" check="2"/><item text="x2" enabled="0"/></item>
        <item text="y" hascheckbox="0"/></item></treecontrol>)";
    char text[400];
    // snprintf cuts the text at 400 bytes including the final zero; a longer description would
    // reach the parser without its end.
    std::snprintf(text, sizeof text, xml, 0);
    ZTreeControl* tree = Make(text);
    ASSERT_EQ(Rows(tree), "x x1 x2 y");
    // Anything the style has recorded so far must go, or the counts and the order checked below
    // would include it.
    style->treeLines.clear();
    style->treeBoxes.clear();
    style->itemChecks.clear();
    tree->Invalidate();
    Paint();
    const ZRect client = tree->ClientRect;
    const int32_t x0 = client.left + 2, t = client.top;
    // Row r: top t + 16 r, middle t + 16 r + 7; level k: its line at x0 + 14 k + 5, content at x0 + 14 (k +
    // 1).
    auto top = [&](int32_t r) { return t + 16 * r; };
    // Half of the row's last offset, 15 / 2, rounded down to 7.
    auto mid = [&](int32_t r) { return t + 16 * r + 7; };
    // The order counts in the comparison: a row gives its own vertical line, then the one across,
    // then those of its ancestors. For x1, row 1 at level 1, that is x0 + 14 + 5 = x0 + 19, then
    // across to x0 + 26, then x's line at x0 + 5. Both ends belong to a line, so a full row goes
    // from its top to top + 15.
    const std::vector<ZRect> lines = {
        // x: a next sibling, so the whole row; then across to the content.
        {x0 + 5, top(0), x0 + 5, top(0) + 15},
        {x0 + 5, mid(0), x0 + 14 - 2, mid(0)},
        // x1: a next sibling; its parent x has one too.
        {x0 + 19, top(1), x0 + 19, top(1) + 15},
        {x0 + 19, mid(1), x0 + 28 - 2, mid(1)},
        {x0 + 5, top(1), x0 + 5, top(1) + 15},
        // x2: the last child stops in the middle; x's line goes on.
        {x0 + 19, top(2), x0 + 19, mid(2)},
        {x0 + 19, mid(2), x0 + 28 - 2, mid(2)},
        {x0 + 5, top(2), x0 + 5, top(2) + 15},
        // y: the last at the top level; the hidden root draws no line.
        {x0 + 5, top(3), x0 + 5, mid(3)},
        {x0 + 5, mid(3), x0 + 14 - 2, mid(3)},
    };
    EXPECT_EQ(style->treeLines, lines);
    // x is the one visible item with children, so x1, x2 and y get lines but no open/close box.
    ASSERT_EQ(style->treeBoxes.size(), 1u);
    // Ten pixels each way with both ends included, placed around the line at x0 + 5 and the middle
    // of row 0.
    EXPECT_EQ(style->treeBoxes[0].rect, (ZRect{x0 + 1, mid(0) - 4, x0 + 10, mid(0) + 5}));
    EXPECT_TRUE(style->treeBoxes[0].open);
    // Check boxes of 10 centred in the row at the content's left; y has none.
    ASSERT_EQ(style->itemChecks.size(), 3u);
    // (16 - 10) / 2 leaves 3 pixels above the box, which then covers offsets 3 to 12 of the row.
    EXPECT_EQ(style->itemChecks[0].rect, (ZRect{x0 + 14, top(0) + 3, x0 + 23, top(0) + 12}));
    // The style gets the item's state bits and the selected bit together in one value.
    EXPECT_EQ(style->itemChecks[0].flags, 0x34u | ztree::kSelected) << "x is current";
    EXPECT_EQ(style->itemChecks[1].rect, (ZRect{x0 + 28, top(1) + 3, x0 + 37, top(1) + 12}));
    // 0x34 for an enabled, open item with a check box, plus check value 2.
    EXPECT_EQ(style->itemChecks[1].flags, 0x36u);
    // 0x34 without 0x04, the bit for enabled.
    EXPECT_EQ(style->itemChecks[2].flags, 0x30u) << "disabled";

    // With the root row every level moves one indent to the right.
    std::snprintf(text, sizeof text, xml, 1);
    // Make empties the window before it builds, so the pointer to the first tree is replaced here
    // and must not be kept.
    tree = Make(text);
    ASSERT_EQ(Rows(tree), "r x x1 x2 y");
    style->treeLines.clear();
    style->treeBoxes.clear();
    tree->Invalidate();
    Paint();
    ASSERT_GE(style->treeLines.size(), 4u);
    EXPECT_EQ(style->treeLines[0], (ZRect{x0 + 5, top(0), x0 + 5, mid(0)})) << "the root has no sibling";
    EXPECT_EQ(style->treeLines[2], (ZRect{x0 + 19, top(1), x0 + 19, top(1) + 15}));
    EXPECT_EQ(style->treeLines[3], (ZRect{x0 + 19, mid(1), x0 + 28 - 2, mid(1)})) << "nothing for the root";
    ASSERT_EQ(style->treeBoxes.size(), 2u);
    // x went from level 0 to level 1, so the left edge of its box went from x0 + 1 to x0 + 15.
    EXPECT_EQ(style->treeBoxes[1].rect.left, x0 + 15);

    // Without lines neither lines nor boxes.
    style->treeLines.clear();
    style->treeBoxes.clear();
    // Removes the open/close boxes as well, although the root and x still have children.
    tree->showLines = 0;
    tree->Invalidate();
    Paint();
    EXPECT_TRUE(style->treeLines.empty());
    EXPECT_TRUE(style->treeBoxes.empty());
}

TEST_F(TreeControl, OpenOnClickKeepsASingleBranchOpen) {
    ZTreeControl* tree = Make(R"(<treecontrol showroot="0"><item text="r">
        <item text="x"><item text="x1"/></item><item text="y" open="0"><item text="y1"/></item></item>
        </treecontrol>)");
    // Set after the tree is built, so the branches start as the XML gives them: x open and y
    // closed.
    tree->options |= ztree::kOpenOnClick;
    EXPECT_EQ(Rows(tree), "x x1 y");
    // Row 2 is y, and the click hits its text, not a box. This one click selects y, opens it and
    // closes its sibling x.
    Input().Click(At(tree, tree->ClientRect.left + 60, tree->ClientRect.top + 2 * 16 + 8));
    EXPECT_EQ(Rows(tree), "x y y1");
    EXPECT_EQ(Current(tree), "y");
}

TEST_F(TreeControl, TheCursorIsALinkOverBoxes) {
    ZTreeControl* tree = Make(kTree);
    const int32_t x0 = tree->ClientRect.left + 2, top = tree->ClientRect.top;
    // GetCursorAt takes positions in the tree, so they do not go through At. top + 24 is in row 1,
    // where x0 + 16 meets the open/close box of a, x0 + 30 its check box and x0 + 80 neither of
    // them.
    EXPECT_EQ(tree->GetCursorAt(ZPoint{x0 + 16, top + 24}, nullptr), 4);
    EXPECT_EQ(tree->GetCursorAt(ZPoint{x0 + 30, top + 24}, nullptr), 4);
    EXPECT_NE(tree->GetCursorAt(ZPoint{x0 + 80, top + 24}, nullptr), 4);
}

TEST_F(TreeControl, HelpNamesTheControlAndItsKeys) {
    ZTreeControl* tree = Make(kTree);
    ZXMLItem help(ZString("help"));
    tree->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("controlname")).ToStdString(), "Tree-control");
    EXPECT_EQ(help.CountItemsNamed(ZString("controlitem")), 5);
}

TEST_F(TreeControl, StateRoundTripsThroughTheControl) {
    ZTreeControl* tree =
        Make(R"(<treecontrol itemchecks="1"><item text="r"><item text="Same"/><item text="same"/>
        <item text=""><item text="under empty" check="1"/></item><item text="b" open="0"><item text="b1" check="2"/></item>
        </item></treecontrol>)");
    // Row 2 is same, right below Same. The two texts differ in case alone, so the saved path fits
    // both items of the second tree.
    tree->SelectItem(tree->GetRowItem(2), false);
    ZXMLItem state(ZString("T"));
    EXPECT_TRUE(tree->SaveState(state));
    ZTreeControl* other =
        Make(R"(<treecontrol itemchecks="1"><item text="r" open="0"><item text="SAME" open="0"/>
        <item text="same" open="0"/><item text=""/><item text="B" open="0"><item text="B1"/></item></item></treecontrol>)");
    other->LoadState(state);
    EXPECT_EQ(Current(other), "SAME") << "case-equal names load into the first";
    // r was built closed and is opened by the saved state. The two blanks before B stand for the
    // item without text.
    EXPECT_EQ(Rows(other), "r SAME same  B");
    // Row 4 is B, which takes the state saved for b. It stays closed, yet its child's check is
    // loaded: b1 was saved from check value 2 and comes back as 1.
    EXPECT_EQ(other->GetRowItem(5 - 1)->GetChild(0)->GetState() & 3u, 1u);
}

// What a tree saves: the selected path, open and check states, by the
// items' texts.
TEST_F(TreeControl, SavedStateTable) {
    // A closed item is saved without the open attribute and not with 0. The selected path names
    // the items below the root down to the current one, so an empty selected element means the
    // root itself. An item without text is left out of that path: x below it is saved as x alone.
    struct Case {
        const char* name;
        const char* xml;
        const char* select; // made current before saving; null keeps the first row
        const char* saved;
    } cases[] = {
        {"the root current, open items still saved",
         R"(<treecontrol><item text="r"><item text="a"><item text="a1" open="0"/></item></item></treecontrol>)",
         nullptr, R"(<T open="1"><selected/><item open="1" id="a"/></T>)"},
        {"without check boxes nothing below a closed item",
         R"(<treecontrol><item text="r"><item text="a" open="0"><item text="a1"><item text="deep"/></item>
            </item><item text="b" open="0"/></item></treecontrol>)",
         "b", R"(<T open="1"><selected><item id="b"/></selected></T>)"},
        {"with check boxes a checked item in a closed branch, wrapped, without open (a new leaf is open)",
         R"(<treecontrol itemchecks="1"><item text="r"><item text="a" open="0"><item text="a1" open="0">
            <item text="deep" check="1"/></item></item></item></treecontrol>)",
         nullptr,
         R"(<T open="1"><selected/><item id="a"><item id="a1"><item check="1" open="1" id="deep"/></item></item></T>)"},
        {"a grayed item saves as checked",
         R"(<treecontrol itemchecks="1"><item text="r"><item text="g" check="2"/></item></treecontrol>)", "g",
         R"(<T open="1"><selected><item id="g"/></selected><item check="1" open="1" id="g"/></T>)"},
        {"an empty text: neither the item nor anything below it",
         R"(<treecontrol itemchecks="1"><item text="r"><item text=""><item text="x" check="1"/></item></item>
            </treecontrol>)",
         "x", R"(<T open="1"><selected><item id="x"/></selected></T>)"},
        {"a hidden root saves open",
         R"(<treecontrol showroot="0"><item text="r" open="0"><item text="a"/></item></treecontrol>)",
         nullptr, R"(<T open="1"><item open="1" id="a"/></T>)"},
    };
    for (const Case& c : cases) {
        ZTreeControl* tree = Make(c.xml);
        if (c.select) {
            for (int32_t i = 0; i < tree->GetRowCount(); ++i)
                if (tree->GetRowItem(i)->GetIdentifyingText().ToStdString() == c.select)
                    tree->SelectItem(tree->GetRowItem(i), false);
            // A name that fits no row would leave the first row current; this check catches that
            // before the state is compared.
            ZTreeControlItem* item = tree->current;
            ASSERT_TRUE(item && item->GetIdentifyingText().ToStdString() == c.select) << c.name;
        }
        ZXMLItem state(ZString("T"));
        tree->SaveState(state);
        // The scroll bar keeps its own state, as under every scrolled view.
        ZXMLItem* bar = state.FindSubItem(ZString("VScrollBar"));
        // Stops the test here if there is no bar, because the next line uses the pointer.
        ASSERT_NE(bar, nullptr) << c.name;
        bar->Delete();
        EXPECT_EQ(testsupport::DumpXml(state), c.saved) << c.name;
    }
}

// What loading a saved state does to a tree of the same or changed items.
TEST_F(TreeControl, LoadedStateTable) {
    // In the first case the state names no selection and the root is current already, so nothing
    // is posted. With the hidden root, a was current, so the move to r posts a selection although
    // r has no row. In the last case a and b are both saved open, and a ends closed because the
    // selected b1 lies in b.
    struct Case {
        const char* name;
        const char* xml;
        const char* state;
        bool openOnClick;
        const char* rows;
        const char* current;
        const char* events;
    } cases[] = {
        {"items not named end closed",
         R"(<treecontrol><item text="r"><item text="a"><item text="a1"/></item><item text="b"><item text="b1"/>
            </item></item></treecontrol>)",
         R"(<T open="1"><item open="1" id="b"/></T>)", false, "r a b b1", "r", ""},
        {"a renamed item on the path: its parent is selected",
         R"(<treecontrol><item text="r"><item text="a"><item text="renamed"/></item></item></treecontrol>)",
         R"(<T open="1"><selected><item id="a"/><item id="old"/></selected><item open="1" id="a">)"
         R"(<item open="1" id="old"/></item></T>)",
         false, "r a renamed", "a", "selection "},
        {"a selection in a closed branch opens its path",
         R"(<treecontrol><item text="r"><item text="a"><item text="a1"/></item></item></treecontrol>)",
         R"(<T open="1"><selected><item id="a"/><item id="a1"/></selected></T>)", false, "r a a1", "a1",
         "selection "},
        // Loading selects the root when nothing was saved, even a hidden one.
        {"a hidden root is open whatever was saved",
         R"(<treecontrol showroot="0"><item text="r"><item text="a"/><item text="b"/></item></treecontrol>)",
         R"(<T/>)", false, "a b", "r", "selection "},
        {"open on click: only the selected branch stays open at the first level",
         R"(<treecontrol><item text="r"><item text="a"><item text="a1"/></item><item text="b"><item text="b1"/>
            </item></item></treecontrol>)",
         R"(<T open="1"><selected><item id="b"/><item id="b1"/></selected><item open="1" id="a"/>)"
         R"(<item open="1" id="b"/></T>)",
         true, "r a b b1", "b1", "selection "},
    };
    for (const Case& c : cases) {
        ZTreeControl* tree = Make(c.xml);
        // Set before loading, because it affects which branches are open afterwards.
        if (c.openOnClick) tree->options |= ztree::kOpenOnClick;
        tree->LoadState(*ParseXml(c.state));
        EXPECT_EQ(Rows(tree), c.rows) << c.name;
        EXPECT_EQ(Current(tree), c.current) << c.name;
        // Make has emptied the queue, so what arrives here was posted since the state was loaded.
        EXPECT_EQ(Events(), c.events) << c.name;
    }
}

} // namespace
