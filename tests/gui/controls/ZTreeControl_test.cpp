#include <gtest/gtest.h>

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
        style->metrics[GetStyleMetricIndex(ZString("DefaultTreeItemHeight"))] = 16;
        style->metrics[GetStyleMetricIndex(ZString("TreeItemCheckBoxSize"))] = 10;
    }
    void TearDown() override {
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
        RunPosted();
        log.clear();
        return tree;
    }
    std::string Events() {
        log.clear();
        RunPosted();
        return log;
    }
    static std::string Rows(ZTreeControl* tree) {
        std::string out;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            out += (i ? " " : "") + tree->GetRowItem(i)->GetIdentifyingText().ToStdString();
        return out;
    }
    static std::string Current(ZTreeControl* tree) {
        return tree->current ? tree->current->GetIdentifyingText().ToStdString() : "(none)";
    }
    // The point in the window of a point of the tree.
    static ZPoint At(ZTreeControl* tree, int32_t x, int32_t y) {
        return ZPoint{tree->Origin.x + x, tree->Origin.y + y};
    }

    std::string log;

private:
    void OnOpen(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "open:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    void OnCheck(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "check:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    void OnSelection(ZNotifyEventArgs&) { log += "selection "; }
};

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
         "x z", "r"},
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
        EXPECT_EQ(Current(tree), c.current) << c.xml;
        EXPECT_EQ(Events(), "") << c.xml;
    }
}

TEST_F(TreeControl, RowsAreAtLeastTheStylesDefaultHeight) {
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
    const int32_t x0 = client.left + 2, top = client.top;
    // "a" (row 1, level 1): its box from x0 + 14, its check box from x0 + 28.
    input.Click(At(tree, x0 + 30, top + 16 + 8));
    EXPECT_EQ(tree->GetRowItem(1)->GetState() & 3u, 1u);
    EXPECT_EQ(Events(), "check:a ");
    input.DoubleClick(At(tree, x0 + 30, top + 16 + 8));
    EXPECT_EQ(tree->GetRowItem(1)->GetState() & 3u, 1u) << "toggled twice";
    EXPECT_EQ(Events(), "check:a check:a ");
    // The disabled "c" keeps its check box as it is.
    ZTreeControlItem* c = tree->GetRowItem(5);
    input.Click(At(tree, x0 + 30, top + 5 * 16 + 8));
    EXPECT_EQ(c->GetState() & 3u, 0u);
    EXPECT_EQ(Events(), "");

    input.Click(At(tree, x0 + 16, top + 16 + 8));
    EXPECT_EQ(Rows(tree), "root a b c");
    EXPECT_EQ(Events(), "open:a selection ");

    input.Click(At(tree, x0 + 60, top + 2 * 16 + 8));
    EXPECT_EQ(Current(tree), "b");
    EXPECT_EQ(Events(), "selection ");
    input.DoubleClick(At(tree, x0 + 60, top + 2 * 16 + 8));
    EXPECT_EQ(Rows(tree), "root a b b1 c");
    EXPECT_EQ(Events(), "open:b selection ");
    // Below the last row nothing happens.
    input.Click(At(tree, x0 + 60, top + 90));
    EXPECT_EQ(Events(), "");
}

TEST_F(TreeControl, KeysMoveTheSelectionAndOpenAndCheck) {
    ZTreeControl* tree = Make(kTree);
    tree->SetFocus();
    testsupport::TestInput input = Input();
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
    input.PressKey(kKeyHome);
    input.PressKey(kKeySpace);
    EXPECT_EQ(Rows(tree), "root");
}

TEST_F(TreeControl, OpenOnClickKeepsASingleBranchOpen) {
    ZTreeControl* tree = Make(R"(<treecontrol showroot="0"><item text="r">
        <item text="x"><item text="x1"/></item><item text="y" open="0"><item text="y1"/></item></item>
        </treecontrol>)");
    tree->options |= ztree::kOpenOnClick;
    EXPECT_EQ(Rows(tree), "x x1 y");
    Input().Click(At(tree, tree->ClientRect.left + 60, tree->ClientRect.top + 2 * 16 + 8));
    EXPECT_EQ(Rows(tree), "x y y1");
    EXPECT_EQ(Current(tree), "y");
}

TEST_F(TreeControl, TheCursorIsALinkOverBoxes) {
    ZTreeControl* tree = Make(kTree);
    const int32_t x0 = tree->ClientRect.left + 2, top = tree->ClientRect.top;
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
    tree->SelectItem(tree->GetRowItem(2), false);
    ZXMLItem state(ZString("T"));
    EXPECT_TRUE(tree->SaveState(state));
    ZTreeControl* other =
        Make(R"(<treecontrol itemchecks="1"><item text="r" open="0"><item text="SAME" open="0"/>
        <item text="same" open="0"/><item text=""/><item text="B" open="0"><item text="B1"/></item></item></treecontrol>)");
    other->LoadState(state);
    EXPECT_EQ(Current(other), "SAME") << "case-equal names load into the first";
    EXPECT_EQ(Rows(other), "r SAME same  B");
    EXPECT_EQ(other->GetRowItem(5 - 1)->GetChild(0)->GetState() & 3u, 1u);
}

} // namespace
