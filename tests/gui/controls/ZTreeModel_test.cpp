#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZEvent.h"
#include "gui/controls/ZTreeControlItem.h"
#include "gui/controls/ZTreeModel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"
#include "tests/support/ParseXml.h"

namespace {

using ztree::kOpen;

// The model over a fixed viewport 200 x 100 of 20-pixel rows, with a scroll
// bar that moves as little as it must. The scroll position and the hooks'
// calls are recorded; the events go to the global queue, whose order the
// tests read through their handlers.
class Tree : public ZTreeModelT<ZTreeControlItem>, public ZEventReceiver {
public:
    Tree() {
        ItemOpenChanged.Attach(this, &Tree::OnOpen);
        ItemCheckChanged.Attach(this, &Tree::OnCheck);
        SelectionChanged.Attach(this, &Tree::OnSelection);
    }
    // Events still queued name this object as sender or receiver, so they must run while it and
    // its log are alive. It also keeps them from reaching the next test through the global queue.
    ~Tree() override { ZPendingEventQueue::Global().ExecuteAll(); }

    ZTreeViewport GetTreeViewport() override {
        return ZTreeViewport{ZRect{0, 0, 199, 99}, scroll, rowHeight, 12, itemChecks};
    }
    void UpdateRowMetrics() override {}
    // Rebuilds at once and counts the request. Direct calls of ActualiseState by a test are not
    // counted, so the counter shows the rebuilds asked for through this hook.
    void ActualiseTree() override {
        ++actualised;
        ActualiseState();
    }
    void InvalidateTree() override {}
    void InvalidateTreeRect(ZRect rect) override { repainted.push_back(rect); }
    void SetTreeScrollRange(int32_t maximum, int32_t page) override {
        scrollMaximum = maximum;
        scrollPage = page;
        Clamp();
    }
    // Bottom first, then top, so the top edge wins when the range is taller than the page. For
    // pixels 100 to 119 and a page of 100, scroll becomes 119 - 100 + 1 = 20.
    void EnsureTreeRangeVisible(int32_t top, int32_t bottom) override {
        if (bottom > scroll + scrollPage - 1) scroll = bottom - scrollPage + 1;
        if (top < scroll) scroll = top;
        Clamp();
    }
    bool IsTreeStyled() override { return styled; }
    bool IsTreeLaidOut() override { return laidOut; }
    void PostTreeSelectionChanged() override {
        ZNotifyEventArgs args;
        args.sender = this;
        SelectionChanged.Post(&ZPendingEventQueue::Global(), args);
    }

    // The events posted so far, in order.
    std::string Events() {
        // Clearing before the queue runs limits the result to events posted since the last call.
        // Each entry ends in a space, which the expected strings must include.
        log.clear();
        ZPendingEventQueue::Global().ExecuteAll();
        return log;
    }
    std::string Rows() const {
        std::string out;
        for (ZTreeControlItem* item : rows)
            out += (out.empty() ? "" : " ") + item->GetIdentifyingText().ToStdString();
        return out;
    }
    // Searches the whole tree from the root rather than the rows, so items in closed branches are
    // found too. The comparison is case-sensitive, and the result is null when nothing matches.
    ZTreeControlItem* Find(const char* text) {
        ZTreeControlItem* found = nullptr;
        Walk(root, [&](ZTreeControlItem* item) {
            if (item->GetIdentifyingText().ToStdString() == text) found = item;
            return !found;
        });
        return found;
    }

    // The maximum is the last pixel, inclusive, so -1 with a page of 0 describes an empty range
    // and Clamp keeps scroll at 0.
    int32_t scroll = 0, scrollMaximum = -1, scrollPage = 0, rowHeight = 20, actualised = 0;
    bool itemChecks = true, styled = true, laidOut = true;
    std::vector<ZRect> repainted;
    ZEvent<ZNotifyEventArgs> SelectionChanged;

private:
    // The check against zero must come last: three rows give a maximum of 59, and with a page of
    // 100 top is -40, which has to end as 0.
    void Clamp() {
        const int32_t top = scrollMaximum - scrollPage + 1;
        if (scroll > top) scroll = top;
        if (scroll < 0) scroll = 0;
    }
    void OnOpen(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "open:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    void OnCheck(ZTreeItemEventArgs<ZTreeControlItem>& a) {
        log += "check:" + a.item->GetIdentifyingText().ToStdString() + " ";
    }
    void OnSelection(ZNotifyEventArgs&) { log += "selection "; }
    std::string log;
};

// A tree read from the "item" elements of a layout text.
void Load(Tree& tree, const char* xml) {
    auto element = testsupport::ParseXml(xml);
    auto root = std::make_unique<ZTreeControlItem>();
    ZTreeControlItem* selected = root->ReadItem(*element);
    tree.SetRoot(root.release());
    tree.ActualiseState();
    // Selecting comes after the rebuild, so the rows already exist when the item marked in the XML
    // becomes current.
    if (selected) tree.SelectItem(selected, false);
    // Drops whatever loading posted, so a test's first Events call reports its own actions only.
    tree.Events();
}

// Items are open unless the text says otherwise, so the rows start as root, a, a1, a2, b, c with
// indices 0 to 5, and b1 is hidden under the closed b.
const char* const kFolders = R"(<item text="root">
    <item text="a"><item text="a1"/><item text="a2"/></item>
    <item text="b" open="0"><item text="b1"/></item>
    <item text="c"/>
</item>)";

TEST(TreeModel, RowsFollowOpenItemsAndTheRootOption) {
    Tree tree;
    Load(tree, kFolders);
    EXPECT_EQ(tree.Rows(), "root a a1 a2 b c");
    EXPECT_EQ(tree.current, tree.root);
    EXPECT_EQ(tree.scrollMaximum, 6 * 20 - 1);
    EXPECT_EQ(tree.scrollPage, 100);

    tree.options &= ~ztree::kShowRoot;
    tree.ActualiseState();
    EXPECT_EQ(tree.Rows(), "a a1 a2 b c");
    // A current item that is still reached stays current, even the hidden root.
    EXPECT_EQ(tree.current, tree.root);

    // A closed root shows nothing below it, hidden or not.
    tree.root->SetOpen(false);
    // With no current item and no rows there is nothing to fall back to, so current has to stay
    // null.
    tree.current = nullptr;
    tree.ActualiseState();
    EXPECT_EQ(tree.Rows(), "");
    EXPECT_EQ(tree.current, nullptr);
    tree.options |= ztree::kShowRoot;
    tree.ActualiseState();
    EXPECT_EQ(tree.Rows(), "root");
    EXPECT_EQ(tree.Events(), "");
}

TEST(TreeModel, AHiddenCurrentItemMovesToTheFirstRowWithoutAnEvent) {
    Tree tree;
    Load(tree, kFolders);
    tree.current = tree.Find("a2");
    // Closing the item directly, unlike ToggleOpen, neither rebuilds the rows nor posts an event;
    // the rebuild then finds a2 unreachable and picks row 0.
    tree.Find("a")->SetOpen(false);
    tree.ActualiseState();
    EXPECT_EQ(tree.current, tree.root);
    EXPECT_EQ(tree.Events(), "");
}

TEST(TreeModel, GeometryAndHitTests) {
    Tree tree;
    Load(tree, kFolders);
    EXPECT_EQ(tree.GetRowRect(1), (ZRect{0, 20, 199, 39}));
    // Edges are inclusive, so a right edge of -1 beside a left edge of 0 means an empty rectangle.
    // Indices outside 0 to 5 give it, and so does an item that has no row.
    EXPECT_EQ(tree.GetRowRect(6), (ZRect{0, 0, -1, -1}));
    EXPECT_EQ(tree.GetRowRect(-1), (ZRect{0, 0, -1, -1}));
    EXPECT_EQ(tree.GetItemRect(tree.Find("b1")), (ZRect{0, 0, -1, -1}));

    // Each expected value is a row index, or -1 for no hit. Levels are 14 pixels apart, so a1 at
    // level 2 has its box column at 30 to 44 and its check box at 44 to 56. Both ends count, which
    // is why x 16 in the root row hits the expander and the check box together.
    struct Case {
        ZPoint point;
        int32_t row, expander, checkBox;
    } cases[] = {
        // Root row: level 0, box column 2..16, content (and check box) from 16 to 28.
        {{2, 5}, 0, 0, -1},
        {{16, 5}, 0, 0, 0},
        {{17, 5}, 0, -1, 0},
        {{28, 5}, 0, -1, 0},
        {{29, 5}, 0, -1, -1},
        // "a" at level 1: box 16..30, check box 30..42.
        {{15, 25}, 1, -1, -1},
        {{20, 25}, 1, 1, -1},
        {{35, 25}, 1, -1, 1},
        // "a1" has no children, so no box.
        {{35, 45}, 2, -1, -1},
        {{50, 45}, 2, -1, 2},
        // Below the last row and above the first one nothing is hit.
        {{20, 125}, -1, -1, -1},
        {{2, -1}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree.GetRowAt(c.point), c.row) << c.point.x << "," << c.point.y;
        EXPECT_EQ(tree.HitExpander(c.point), c.expander) << c.point.x << "," << c.point.y;
        EXPECT_EQ(tree.HitCheckBox(c.point), c.checkBox) << c.point.x << "," << c.point.y;
    }
    tree.itemChecks = false;
    EXPECT_EQ(tree.HitCheckBox({35, 25}), -1);
    tree.itemChecks = true;
    // The control shows check boxes again here, so the miss comes from this item's own flag.
    tree.Find("a")->SetState(tree.Find("a")->GetState() & ~ztree::kHasCheckBox);
    EXPECT_EQ(tree.HitCheckBox({35, 25}), -1);

    // Scrolled by 30 pixels, y 0 is in the second row; a hidden root moves every level left.
    tree.scroll = 30;
    // (0 + 30) / 20 gives row 1, whose top is then drawn at 20 - 30 = -10.
    EXPECT_EQ(tree.GetRowAt({0, 0}), 1);
    EXPECT_EQ(tree.GetRowRect(1), (ZRect{0, -10, 199, 9}));
    tree.scroll = 0;
    tree.options &= ~ztree::kShowRoot;
    tree.ActualiseState();
    EXPECT_EQ(tree.HitExpander({2, 5}), 0); // "a" now in the first column
    // Without a row height no row can be computed, so the point that just hit the first row's
    // expander now hits nothing.
    tree.rowHeight = 0;
    EXPECT_EQ(tree.GetRowAt({2, 5}), -1);
}

TEST(TreeModel, ToggleCheckCyclesEnabledItemsOnly) {
    Tree tree;
    Load(tree,
         R"(<item text="root"><item text="on"/><item text="grey" check="2"/><item text="off" enabled="0"/>
                  <item text="five" check="5"/></item>)");
    ZTreeControlItem* on = tree.Find("on");
    tree.ToggleCheck(on);
    // The low two bits hold the check state: 0 turns to 1 and back, while a grayed 2 goes to 0.
    EXPECT_EQ(on->GetState() & 3u, 1u);
    tree.ToggleCheck(on);
    EXPECT_EQ(on->GetState() & 3u, 0u);
    ZTreeControlItem* grey = tree.Find("grey");
    EXPECT_EQ(grey->GetState() & 3u, 2u);
    tree.ToggleCheck(grey);
    EXPECT_EQ(grey->GetState() & 3u, 0u);
    EXPECT_EQ(tree.Find("five")->GetState() & 3u, 1u);
    ZTreeControlItem* off = tree.Find("off");
    // The whole state is compared, so a toggle on a disabled item may not alter any other flag
    // either.
    const uint32_t before = off->GetState();
    tree.ToggleCheck(off);
    EXPECT_EQ(off->GetState(), before);
    EXPECT_EQ(tree.Events(), "check:on check:on check:grey ");
    // One repaint for each successful toggle and none for the disabled item; the first is row 1,
    // where "on" sits.
    ASSERT_EQ(tree.repainted.size(), 3u);
    EXPECT_EQ(tree.repainted[0], (ZRect{0, 20, 199, 39}));
}

TEST(TreeModel, ToggleOpenMovesTheCurrentItemAndPostsInOrder) {
    Tree tree;
    Load(tree, kFolders);
    tree.SelectItem(tree.Find("a2"), true);
    EXPECT_EQ(tree.Events(), "selection ");
    tree.SelectItem(tree.Find("a2"), true);
    EXPECT_EQ(tree.Events(), "");

    ZTreeControlItem* a = tree.Find("a");
    // Closing "a" hides the current a2, so the closed item becomes current, and the selection
    // event follows the open event.
    tree.ToggleOpen(a);
    EXPECT_EQ(tree.current, a);
    EXPECT_FALSE(a->GetState() & kOpen);
    EXPECT_EQ(tree.Rows(), "root a b c");
    EXPECT_EQ(tree.Events(), "open:a selection ");

    // An item without children has nothing to open, so no event is posted.
    tree.ToggleOpen(tree.Find("c"));
    EXPECT_EQ(tree.Events(), "");
    tree.ToggleOpen(a);
    EXPECT_EQ(tree.Rows(), "root a a1 a2 b c");
    EXPECT_EQ(tree.Events(), "open:a selection ");
}

TEST(TreeModel, OpeningScrollsToTheLastChildThenToTheItem) {
    Tree tree;
    std::string xml = R"(<item text="root"><item text="top"/><item text="big" open="0">)";
    for (int i = 0; i < 20; ++i)
        xml += "<item text=\"n" + std::to_string(i) + "\"/>";
    xml += "</item></item>";
    Load(tree, xml.c_str());
    ZTreeControlItem* big = tree.Find("big");
    // The rows and scroll range must be rebuilt before scrolling, or the old range of three rows
    // would clamp scroll to 0. Row 22 ends at pixel 459, giving 360; row 2 starts at 40, which is
    // less, so scroll drops to 40.
    tree.ToggleOpen(big);
    // Five rows fit: the last child's row (22) first, then back up to "big" (row 2).
    EXPECT_EQ(tree.scroll, 2 * 20);

    // A small branch: the last child is in view, so is the item.
    Tree small;
    Load(small, kFolders);
    small.ToggleOpen(small.Find("b"));
    // b1 in row 5 ends at pixel 119, giving 119 - 100 + 1 = 20, and b at 80 to 99 is already in
    // view.
    EXPECT_EQ(small.scroll, 20);
}

TEST(TreeModel, OpenParentsAndSubtrees) {
    Tree tree;
    Load(tree,
         R"(<item text="root"><item text="a" open="0"><item text="a1" open="0"><item text="x"/></item></item>
                  <item text="b"><item text="b1"/></item></item>)");
    ZTreeControlItem* x = tree.Find("x");
    const int32_t before = tree.actualised;
    // Two closed ancestors, a1 and a, are opened with a single rebuild.
    tree.OpenParents(x, true, true);
    EXPECT_EQ(tree.Rows(), "root a a1 x b b1");
    EXPECT_EQ(tree.actualised, before + 1);
    tree.OpenParents(x, true, true);
    EXPECT_EQ(tree.actualised, before + 1); // nothing changed: no rebuild

    tree.SetSubtreeOpen(nullptr, false); // the root's children only
    tree.ActualiseState();
    EXPECT_EQ(tree.Rows(), "root a b");
    EXPECT_TRUE(tree.Find("a1")->GetState() & kOpen);

    tree.SetSubtreeOpen(nullptr, true);
    tree.ActualiseState();
    EXPECT_EQ(tree.Rows(), "root a a1 x b b1");

    // No ActualiseState follows, so the call itself has to refresh the rows. It closes the
    // children of a1 as well as the chain above it.
    tree.SetSubtreeAndParentsOpen(tree.Find("a1"), false, true);
    EXPECT_EQ(tree.Rows(), "root") << "the parents of a1 closed, the root too";
    EXPECT_FALSE(tree.Find("x")->GetState() & kOpen);
}

TEST(TreeModel, EnsureItemVisibleOpensOrWaitsForTheRowHeight) {
    Tree tree;
    Load(tree, kFolders);
    ZTreeControlItem* b1 = tree.Find("b1");
    tree.EnsureItemVisible(b1);
    EXPECT_EQ(tree.Rows(), "root a a1 a2 b b1 c");
    EXPECT_EQ(tree.scroll, 0) << "opened, not scrolled";
    // Now that b1 has a row, the second call scrolls: row 5 ends at 119, hence 20.
    tree.EnsureItemVisible(b1);
    EXPECT_EQ(tree.scroll, 20);

    tree.rowHeight = 0;
    // Rows without a height have no position to scroll to, so the item is remembered until a
    // rebuild finds a height. By then c is row 6, ending at 139, which gives 40.
    tree.EnsureItemVisible(tree.Find("c"));
    EXPECT_EQ(tree.pending, tree.Find("c"));
    tree.rowHeight = 20;
    tree.ActualiseState();
    EXPECT_EQ(tree.pending, nullptr);
    EXPECT_EQ(tree.scroll, 40);
}

TEST(TreeModel, RestoringTheCurrentItemPostsNothing) {
    Tree tree;
    Load(tree, kFolders);
    tree.RestoreCurrentItem(tree.Find("b1"));
    EXPECT_EQ(tree.current, tree.Find("b1"));
    EXPECT_EQ(tree.Rows(), "root a a1 a2 b b1 c") << "its branch opened";
    // Null means nothing to restore and leaves the current item as it was.
    tree.RestoreCurrentItem(nullptr);
    EXPECT_EQ(tree.current, tree.Find("b1"));
    EXPECT_EQ(tree.Events(), "");
}

TEST(TreeModel, SetRootDeletesAnOwnedTreeAndStartsAtTheFirstRow) {
    Tree tree;
    Load(tree, kFolders);
    tree.SelectItem(tree.Find("c"), false);
    auto next = std::make_unique<ZTreeControlItem>();
    ZCaptions::ReadProperties(next->caption.Edit(), *testsupport::ParseXml(R"(<item text="new"/>)"));
    next->AddChild();
    // The current item c belongs to the tree being deleted, so current has to move to the new
    // root, and it does so without a selection event.
    tree.SetRoot(next.release());
    EXPECT_EQ(tree.current, tree.root);
    EXPECT_EQ(tree.GetRowCount(), 2);
    EXPECT_EQ(tree.Events(), "");

    // Before the window is laid out, only the pointers change: the rows of
    // the deleted tree are gone with it.
    tree.laidOut = false;
    tree.SetRoot(new ZTreeControlItem());
    EXPECT_EQ(tree.GetRowCount(), 0);
    EXPECT_EQ(tree.current, nullptr);
}

// --- Saved state ---

// An element as compact XML text, for comparing saved state.
TEST(TreeModel, StateRoundTrip) {
    // New items are open, leaves too, and save so.
    Tree tree;
    Load(tree, R"(<item text="root"><item text="a"><item text="a1" check="1"/><item text="A2" open="0">
                  <item text="deep" check="2"/></item></item><item text="b" open="0"/><item text=""><item text="hidden"/></item>
                  </item>)");
    tree.SelectItem(tree.Find("a1"), false);
    ZXMLItem saved(ZString("state"));
    EXPECT_TRUE(tree.SaveTreeState(saved));
    // Only differences from closed and unchecked are written: b is left out, while the closed A2
    // appears without an open attribute because deep below it has state to save. The item with
    // empty text has no usable id, so it and its child are skipped.
    EXPECT_EQ(
        testsupport::DumpXml(saved),
        R"(<state open="1"><selected><item id="a"/><item id="a1"/></selected><item open="1" id="a">)"
        R"(<item check="1" open="1" id="a1"/><item id="A2"><item check="1" open="1" id="deep"/></item></item>)"
        R"(</state>)");

    Tree other;
    // The names differ in case from the saved ids, and the open flags of the root, A and a2 are
    // the reverse of the saved ones, so the checks below can pass only if ids match regardless of
    // case and the saved state replaces the loaded one.
    Load(other,
         R"(<item text="root" open="0"><item text="A" open="0"><item text="A1"/><item text="a2" open="1">
                   <item text="deep"/></item></item><item text="b" open="1"/></item>)");
    other.LoadTreeState(saved);
    EXPECT_EQ(other.Rows(), "root A A1 a2 b");
    EXPECT_EQ(other.current, other.Find("A1"));
    EXPECT_EQ(other.Find("A1")->GetState() & 3u, 1u);
    EXPECT_EQ(other.Find("deep")->GetState() & 3u, 1u) << "a grayed item loads checked";
    EXPECT_FALSE(other.Find("a2")->GetState() & kOpen);
    // Restored open and check states post nothing; only the change of the current item is
    // reported.
    EXPECT_EQ(other.Events(), "selection ");
}

} // namespace
