// The list box's model: item sources of several sizes, the current index
// and its links, selection and check operations, rows, columns, geometry,
// scrolling and the rows that painting reaches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/ZDrawer.h"
#include "gui/controls/ZListBox.h"
#include "gui/markup/ZCaptions.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/support/ZRecordingDrawer.h"

namespace listboxmodeltest {

using listboxtest::kCheckSize;
using listboxtest::kMinRow;
using listboxtest::ListEvents;
using testsupport::N;

// Drives a list box inside the window the base fixture supplies and compares its state after each
// step. A test adds a list, usually calls Show() so that rows and the scroll range exist, and then
// acts through the list, its items or a linked number. Selection and check events are posted, so
// RunPosted() has to run before the counts in ListEvents are read. Expected places are worked out
// from ClientRect, kMinRow and kCheckSize instead of fixed pixels. Tests that build several lists
// call ClearWindow() in between, so that each case begins with a new list.
class ListBoxModel : public listboxtest::ListBoxTest {};

// --- Sources, current index and the scroll range ---

TEST_F(ListBoxModel, SourcesOfEverySizeGetRowsAndAScrollRange) {
    for (const int32_t n : {0, 1, 7, 300}) {
        SCOPED_TRACE(n);
        ClearWindow();
        ZListBox* list = AddList(n);
        Show();
        const ZScrollBar* bar = list->GetScrollBar();
        const int32_t clientHeight = list->ClientRect.Height();
        // Guards the cases below: with room for more than three rows, the one-item list needs no
        // scrolling and the 300-item list has a real page size.
        ASSERT_GT(clientHeight, 3 * kMinRow);
        EXPECT_EQ(list->GetCurrent(), 0);
        EXPECT_EQ(list->rowHeight, kMinRow);
        EXPECT_EQ(list->rowCount, n);
        EXPECT_EQ(bar->minimum, 0);
        // The maximum is the last position inside the content, not its height, so an empty source
        // gives -1 while the page size is still held at 1 or more.
        EXPECT_EQ(bar->maximum, n * kMinRow - 1);
        EXPECT_EQ(bar->pageSize, std::max(std::min(n * kMinRow, clientHeight), 1));
        EXPECT_EQ(bar->position, 0);
        // Index n is one past the last item and gives the empty rectangle. For n = 0 this also
        // covers index 0.
        EXPECT_EQ(list->GetItemRect(n), ZRect{});
        // Without items, n - 1 below would be the index -1.
        if (n == 0) continue;
        const ZRect first = list->GetItemRect(0);
        EXPECT_EQ(first.top, list->ClientRect.top);
        EXPECT_EQ(first.Height(), kMinRow);
        EXPECT_EQ(first.Width(), list->ClientRect.Width());
        list->ScrollToItem(n - 1);
        const ZRect last = list->GetItemRect(n - 1);
        EXPECT_LE(last.bottom, list->ClientRect.bottom);
        EXPECT_GE(last.top, list->ClientRect.top);
        // Content shorter than the client area gives a page as large as the content, so the
        // position stays 0. Longer content ends with its last row at the bottom of the page.
        EXPECT_EQ(bar->position, std::max(n * kMinRow - bar->pageSize, 0));
    }
}

// Having no source differs from having an empty one: the scroll maximum is 1 here, where a source
// of zero items gives -1. Calls that take an index or touch all the items must return without
// reaching for a source.
TEST_F(ListBoxModel, AListWithoutSourceShowsNothingAndIgnoresItemOperations) {
    auto* list = new ZListBox(window.get(), N("Bare"));
    window->Layouts.back()->InsertControl(list);
    Show();
    const ZScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->pageSize, 1);
    EXPECT_EQ(bar->maximum, 1);
    EXPECT_FALSE(bar->flags.enabled);
    EXPECT_EQ(list->ItemFromPoint(ZPoint{5, 5}), -1);
    EXPECT_EQ(list->GetItemState(0), 0x04);
    list->SetItemCheck(0, 1, true);
    list->SelectAll(true, true);
    // With no items there is none left unselected, so the answer is true even though
    // GetFirstSelected() finds nothing.
    EXPECT_TRUE(list->AreAllSelected());
    EXPECT_EQ(list->GetFirstSelected(), -1);
    EXPECT_EQ(list->ResetItemStates(), 0);
    EXPECT_EQ(list->FindItemByText(N("x")), -1);
}

TEST_F(ListBoxModel, BindSelectedWritesOrLinksTheCurrentIndex) {
    ZListBox* list = AddList(5);
    Show();
    ListEvents seen;
    seen.Watch(list);

    list->BindSelected(0, true); // the index it has
    RunPosted();
    EXPECT_EQ(seen.selections, 0);

    list->BindSelected(3, true);
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 3);
    EXPECT_EQ(seen.selections, 1);

    // Five items have the indexes 0 to 4, so 5 and -1 are both refused: the index stays 3 and no
    // event is posted.
    list->BindSelected(5, true); // outside the items
    list->BindSelected(-1, true);
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 3);
    EXPECT_EQ(seen.selections, 1);

    // Linking to an outside number posts even when the index stays.
    int32_t outside = 3;
    list->BindSelected(ZValueRef<int32_t>::Share(&outside), true);
    RunPosted();
    EXPECT_EQ(seen.selections, 2);
    // A plain number is written through the link, so the outside variable changes with the index.
    // The event for it waits in the queue until the next RunPosted().
    list->BindSelected(1, true);
    EXPECT_EQ(outside, 1);
    // A direct write posts nothing, yet GetCurrent() sees it at once because it reads the linked
    // number. The RunPosted() that follows delivers only the event of the earlier change to 1, the
    // third in all.
    outside = 4;
    EXPECT_EQ(list->GetCurrent(), 4);
    RunPosted();
    // Linking again to the same number changes nothing.
    list->BindSelected(ZValueRef<int32_t>::Share(&outside), true);
    RunPosted();
    EXPECT_EQ(seen.selections, 3);

    // An empty reference of its own links the list back to a number of its own.
    list->BindSelected(ZValueRef<int32_t>(), true);
    // The list's own number took over the value 4 when the link was dropped, so this write no
    // longer reaches it. Dropping the link counts as a change and posts the fourth event.
    outside = 2;
    EXPECT_EQ(list->GetCurrent(), 4);
    RunPosted();
    EXPECT_EQ(seen.selections, 4);
}

// Actualise() brings an index that has gone out of range back into 0 to 4, and with
// kOnlyEnabledCurrent moves it forward past disabled items. With 2 and 3 disabled, 2 becomes 4.
// With 4 disabled as well the search still ends at 4, so the current item can be a disabled one.
TEST_F(ListBoxModel, ActualiseClampsTheCurrentIndex) {
    struct Case {
        const char* name;
        int32_t current;
        std::vector<int32_t> disabled;
        bool onlyEnabled;
        int32_t expected;
    };
    const Case cases[] = {
        {"negative", -3, {}, false, 0},
        {"past the end", 9, {}, false, 4},
        {"disabled without the rule", 2, {2, 3}, false, 2},
        {"moves forward to an enabled item", 2, {2, 3}, true, 4},
        {"stops at the last item", 2, {2, 3, 4}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(5, c.onlyEnabled ? ZListBox::kOnlyEnabledCurrent : 0);
        for (int32_t i : c.disabled)
            list->GetItem(i)->SetEnabled(false);
        Show();
        // Linked to a number that its owner then writes directly.
        int32_t shared = 0;
        list->BindSelected(ZValueRef<int32_t>::Share(&shared), false);
        // Writing the variable gets round the range check in BindSelected(), which would refuse -3
        // and 9. Only Actualise() then corrects the value.
        shared = c.current;
        list->Actualise();
        EXPECT_EQ(list->GetCurrent(), c.expected);
        // The corrected index has to go back through the link, or the owner's number and the list
        // would disagree.
        EXPECT_EQ(shared, c.expected);
    }
}

TEST_F(ListBoxModel, KeepOneSelectedSelectsTheCurrentItemAgain) {
    ZListBox* list = AddList(4, ZListBox::kMultiSelect);
    Show();
    list->BindSelected(2, false);
    // Clears the selected flags but leaves the current index at 2, which is what Actualise()
    // selects again below.
    list->SelectAll(false, false);
    EXPECT_EQ(list->GetFirstSelected(), -1);
    list->Actualise();
    EXPECT_EQ(Selected(list), std::vector<int32_t>{2});

    list->SetFlag(ZListBox::kKeepOneSelected, false);
    list->SelectAll(false, false);
    list->Actualise();
    EXPECT_EQ(list->GetFirstSelected(), -1);
}

// --- Geometry ---

TEST_F(ListBoxModel, ItemsFillColumnsRowByRow) {
    ZListBox* list = AddList(7);
    list->columnCount = 3;
    Show();
    ASSERT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->rowCount, 3);
    const ZRect c = list->ClientRect;
    // The division drops the remainder, so up to two pixels at the right edge belong to no column.
    const int32_t w = c.Width() / 3;
    EXPECT_EQ(list->GetColumnWidth(), w);
    struct Case {
        int32_t index, row, column;
    };
    for (const Case& k : {Case{0, 0, 0}, Case{2, 0, 2}, Case{3, 1, 0}, Case{6, 2, 0}}) {
        SCOPED_TRACE(k.index);
        const ZRect r = list->GetItemRect(k.index);
        EXPECT_EQ(r.left, c.left + k.column * w);
        EXPECT_EQ(r.top, c.top + k.row * kMinRow);
        EXPECT_EQ(r.Width(), w);
        EXPECT_EQ(r.Height(), kMinRow);
    }
    struct PointCase {
        const char* name;
        ZPoint p;
        int32_t item;
    };
    // Points beside the columns count as the nearest column, so the right side of row 0 gives item
    // 2 and the left side of row 2 gives item 6. Points below the rows give -1, as does the third
    // column of the last row, whose index would be 8 with only seven items.
    const PointCase points[] = {
        {"first", {c.left + 1, c.top + 1}, 0},
        {"middle of the second row", {c.left + w + 2, c.top + kMinRow + 3}, 4},
        {"right of the last column", {c.right + 40, c.top + 1}, 2},
        {"left of the first column", {c.left - 30, c.top + 2 * kMinRow}, 6},
        {"slightly above the first row", {c.left + 1, c.top - 3}, 0},
        {"the empty end of the last row", {c.left + 2 * w + 1, c.top + 2 * kMinRow + 1}, -1},
        {"below the rows", {c.left + 1, c.top + 3 * kMinRow + 1}, -1},
    };
    for (const PointCase& k : points) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(list->ItemFromPoint(k.p), k.item);
    }
    const ZRect box = list->GetCheckBoxRect(4);
    const ZRect item = list->GetItemRect(4);
    EXPECT_EQ(box.left, item.left + 4);
    EXPECT_EQ(box.Width(), kCheckSize);
    // The box is centred in the row. Both halves are rounded down separately, so the expected
    // value has to repeat that form to match for odd sizes.
    EXPECT_EQ(box.top, item.top + kMinRow / 2 - kCheckSize / 2);
    EXPECT_EQ(list->GetCheckBoxRect(7), ZRect{});
}

TEST_F(ListBoxModel, ComputedColumnsFollowTheWidestCaption) {
    ZListBox* list = AddList(9, ZListBox::kComputeColumnCount);
    Show();
    int32_t widest = 0;
    {
        // Captions are measured with the drawer of a measuring pass, so the pass must stay open
        // for the whole loop. The inner block closes it before the list is checked.
        ZListBox::MeasuringPass pass(*list);
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            int32_t w = 0, h = 0;
            ZCaptions::Measure(list->GetItem(i)->caption, list->GetMeasuringDrawer(), w, h);
            widest = std::max(widest, w);
        }
    }
    ASSERT_GT(widest, 0);
    // Each column needs the widest caption plus 20, and there are never more columns than items. A
    // client width of 300 and a widest caption of 50, for example, would give 300 / 70 = 4
    // columns.
    EXPECT_EQ(list->GetColumnCount(), std::min(list->ClientRect.Width() / (widest + 20), 9));
    // Makes sure the list starts with several columns, so that the single column expected at the
    // end is a real change.
    EXPECT_GE(list->GetColumnCount(), 2);

    // One item or none is one column, whatever the room.
    while (list->GetCount() > 1)
        list->GetItemArray()->GetArray()->RemoveAt(list->GetCount() - 1);
    // The items were removed from the array directly, and Actualise() makes the list work out its
    // columns from the one that is left.
    list->Actualise();
    EXPECT_EQ(list->GetColumnCount(), 1);
}

// An item height of 0 means the rows are measured. Either way the largest value wins: the measured
// height here is 12, so a fixed 5 is raised to 12, while a fixed 30 is above both the font and the
// minimum and stays 30.
TEST_F(ListBoxModel, RowHeightComesFromTheItemsOrTheFixedHeight) {
    struct Case {
        const char* name;
        int32_t itemHeight;
        int32_t minimum;
        int32_t expected;
    };
    const Case cases[] = {
        {"measured, below the minimum", 0, kMinRow, kMinRow},
        {"measured, no minimum", 0, 0, 12},
        {"fixed and tall", 30, kMinRow, 30},
        {"fixed below the font", 5, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        Metric("DefaultListBoxItemHeight") = c.minimum;
        ZListBox* list = AddList(3);
        list->itemHeight = c.itemHeight;
        Show();
        EXPECT_EQ(list->rowHeight, c.expected);
        int32_t w = 0, h = 0;
        list->MeasureContent(w, h);
        EXPECT_EQ(w, kCheckSize + 2 * 4);
        // The content height asks for two rows although the list has three items: with a row
        // height of 30 it is 60, not 90.
        EXPECT_EQ(h, 2 * c.expected);
    }
}

TEST_F(ListBoxModel, ScrollingBeforeTheFirstMeasureWaitsForIt) {
    ZListBox* list = AddList(100);
    // No row height is known yet, so the position cannot be computed. The request is kept and
    // carried out once Show() has measured the list.
    list->ScrollToItem(60);
    EXPECT_EQ(list->GetScrollBar()->position, 0);
    Show();
    const ZRect r = list->GetItemRect(60);
    EXPECT_GE(r.top, list->ClientRect.top);
    EXPECT_LE(r.bottom, list->ClientRect.bottom);
    // Scrolling down goes just far enough to show the whole row: item 60 ends at 61 * kMinRow, and
    // that point meets the bottom of the page.
    EXPECT_EQ(list->GetScrollBar()->position, 61 * kMinRow - list->GetScrollBar()->pageSize);
    // Scrolling up brings the row to the top.
    list->ScrollToItem(10);
    EXPECT_EQ(list->GetScrollBar()->position, 10 * kMinRow);
}

// --- Selection and checks ---

TEST_F(ListBoxModel, MultiSelectionOperationsPostOnce) {
    ZListBox* list = AddList(6, ZListBox::kMultiSelect);
    Show();
    ListEvents seen;
    seen.Watch(list);
    // Moving the current index to 4 and selecting that item are reported together as one event.
    list->SelectItemOnly(4, true);
    RunPosted();
    EXPECT_EQ(seen.selections, 1);
    EXPECT_EQ(list->GetCurrent(), 4);
    EXPECT_EQ(Selected(list), std::vector<int32_t>{4});

    list->SetItemSelected(1, true, true);
    list->SetItemSelected(1, true, true); // no change: no event
    RunPosted();
    EXPECT_EQ(seen.selections, 2);
    // Item 4 is still selected, so this shows that the lowest index is returned and not the item
    // selected last.
    EXPECT_EQ(list->GetFirstSelected(), 1);
    EXPECT_FALSE(list->AreAllSelected());

    list->SelectAll(true, true);
    RunPosted();
    EXPECT_EQ(seen.selections, 3);
    EXPECT_TRUE(list->AreAllSelected());
    EXPECT_EQ(list->ResetItemStates(), 6);
    EXPECT_EQ(list->GetFirstSelected(), -1);

    // A single-selection list has no selected flags of its own.
    ClearWindow();
    ZListBox* single = AddList(3);
    Show();
    // Neither call leaves a selected item in single-selection mode. SelectItemOnly() still works
    // there, by moving the current index.
    single->SetItemSelected(1, true, true);
    single->SelectAll(true, true);
    EXPECT_EQ(single->GetFirstSelected(), -1);
    single->SelectItemOnly(2, false);
    EXPECT_EQ(single->GetCurrent(), 2);
}

// The toggled item decides the new state for the group: 0 becomes 1, and 1 or 2 becomes 0. If it
// is selected, every enabled selected item gets that state; otherwise it changes alone. In the
// second case item 2 goes from 2 to 0 and takes item 1 with it, while the disabled item 4 keeps
// its 1.
TEST_F(ListBoxModel, ToggleChecksTheSelectedItemsTogether) {
    struct Case {
        const char* name;
        int32_t toggled;
        std::vector<int32_t> checks; // before
        std::vector<int32_t> expected;
    };
    // Items 1, 2 and 4 are selected; item 4 is disabled.
    const Case cases[] = {
        {"an unchecked selected item checks all enabled selected", 1, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}},
        {"a third-state item counts as checked", 2, {0, 1, 2, 0, 1}, {0, 0, 0, 0, 1}},
        {"an item outside the selection alone", 3, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(5, ZListBox::kMultiSelect);
        Show();
        ListEvents seen;
        seen.Watch(list);
        for (int32_t i = 0; i < 5; ++i) {
            // The starting state is set on the items themselves, which posts no check events, so
            // only the toggle is counted later.
            list->GetItem(i)->SetCheck(c.checks[i]);
            list->GetItem(i)->SetSelected(i == 1 || i == 2 || i == 4);
        }
        list->GetItem(4)->SetEnabled(false);
        list->ToggleItemCheck(c.toggled, true);
        std::vector<int32_t> checks;
        for (int32_t i = 0; i < 5; ++i)
            checks.push_back(list->GetItem(i)->GetCheck());
        EXPECT_EQ(checks, c.expected);
        RunPosted();
        int32_t changed = 0;
        for (int32_t i = 0; i < 5; ++i)
            changed += checks[i] != c.checks[i];
        // One event is expected for each item whose check really changed: two, two and one in the
        // three cases.
        EXPECT_EQ((int32_t)seen.checked.size(), changed);
    }
}

TEST_F(ListBoxModel, ACheckStateKeepsOnlyItsTwoLowBits) {
    ZListBox* list = AddList(2);
    Show();
    ZListItem* item = list->GetItem(1);
    // Disabled first, so that an enabled bit leaking in from the number below would show up in the
    // state.
    item->SetEnabled(false);
    // 0xFD ends in the bits 01, so the check becomes 1 and the six higher bits are dropped.
    list->SetItemCheck(1, 0xFD, false);
    EXPECT_EQ(item->GetCheck(), 1);
    // Neither the enabled nor the selected bit may come from the number.
    EXPECT_EQ(list->GetItemState(1), kItemHasCheckBox | 1);
    // In two's complement -2 ends in the bits 10, which leaves the check state 2.
    item->SetCheck(-2);
    EXPECT_EQ(item->GetCheck(), 2);
    EXPECT_EQ(item->GetState() & ~(kItemCheckMask | kItemHasCheckBox), 0);
}

// An item's free text is empty until given one, keeps the last text given
// (an empty one clears it), and goes with its item.
TEST(ListItemText, EmptyUntilGivenAndEmptyAgainWhenGivenNone) {
    auto item = std::make_unique<ZListItem>();
    EXPECT_TRUE(item->userText.IsEmpty());
    EXPECT_EQ(item->userText.Get().ToStdString(), "");
    item->userText = ZString("first note");
    item->userText = ZString::FromUTF8("second note, long enough to need more than a string's inline units");
    EXPECT_FALSE(item->userText.IsEmpty());
    const ZString& read = item->userText;
    EXPECT_EQ(read.ToStdString(), "second note, long enough to need more than a string's inline units");
    item->userText = ZString();
    EXPECT_TRUE(item->userText.IsEmpty());
    item->userText = ZString("kept");
    item->userText.Clear();
    EXPECT_TRUE(item->userText.IsEmpty());
    // The item is destroyed while it still holds a text, so its destructor has something to
    // release. No expectation follows; a leak would show only under a leak checker.
    item->userText = ZString("freed with the item");
    item.reset();
}

TEST_F(ListBoxModel, FindItemByTextIgnoresCase) {
    ZListBox* list = AddList(4);
    EXPECT_EQ(list->FindItemByText(N("ITEM 2")), 2);
    EXPECT_EQ(list->FindItemByText(N("item 0")), 0);
    EXPECT_EQ(list->FindItemByText(N("Item 9")), -1);
    // An empty text is no match for any item, so it gives -1 like a text that is absent.
    EXPECT_EQ(list->FindItemByText(ZString()), -1);
    EXPECT_EQ(list->GetItem(3)->Compare(*list->GetItem(3)), 0);
    EXPECT_LT(list->GetItem(1)->CompareText(N("ITEM 2")), 0);
}

TEST_F(ListBoxModel, ReplacingTheItemListResetsTheCurrentItem) {
    ZListBox* list = AddList(5);
    Show();
    // Index 4 does not exist in the new list of two. Clamping would give 1, so the 0 expected
    // below shows that the index is reset.
    list->BindSelected(4, false);
    auto* borrowed = new ZListItemArray();
    for (int32_t i = 0; i < 2; ++i)
        borrowed->GetArray()->Add(NewItem(10 + i));
    list->SetItemList(borrowed, true);
    EXPECT_EQ(list->GetCurrent(), 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->rowCount, 2);
    list->SetItemList(borrowed, true); // in use already: nothing
    EXPECT_EQ(list->GetSource(), borrowed);
    list->NewItemList();
    EXPECT_EQ(list->GetCount(), 0);
}

// --- Painting reaches only the visible rows ---

// An item that paints itself and records its row.
class RecordingItem : public ZListItem {
public:
    // The two vectors belong to the caller and are shared by all the items of the list, so they
    // must be alive whenever an item paints.
    RecordingItem(std::vector<int32_t>& rows, std::vector<uint8_t>& states)
        : ZListItem(ZCaptionPtr(N("row"))), rows_(rows), states_(states) {}
    bool CustomPaint(ZListBox&, ZDrawer&, const ZRect&, uint8_t, int32_t index) override {
        rows_.push_back(index);
        return index % 2 == 1; // odd rows paint themselves
    }
    bool GetColors(ZListBox&, uint8_t state, const ZRect&, ZColor& fill, ZColor&) override {
        states_.push_back(state);
        fill = ZColor(0x80FF0000u);
        return true;
    }

private:
    std::vector<int32_t>& rows_;
    std::vector<uint8_t>& states_;
};

TEST_F(ListBoxModel, PaintingVisitsOnlyTheVisibleRows) {
    std::vector<int32_t> rows;
    std::vector<uint8_t> states;
    ZListBox* list = AddList(0);
    for (int32_t i = 0; i < 300; ++i)
        list->AddItem(std::make_unique<RecordingItem>(rows, states));
    Show();
    // Rounds up so that a partly visible last row counts. A height of 100 with rows of 16, for
    // example, would give 115 / 16 = 7.
    const int32_t visible = (list->ClientRect.Height() + kMinRow - 1) / kMinRow;
    ZRecordingDrawer drawer(list->Size.x, list->Size.y, list);
    // Drops whatever was recorded while the window was being shown, so that the counts belong to
    // the single Paint() below.
    rows.clear();
    states.clear();
    list->Paint(&drawer);
    ASSERT_EQ((int32_t)rows.size(), visible);
    EXPECT_EQ(rows.front(), 0);
    // Even rows fill through the item's colours; the current one is selected.
    ASSERT_FALSE(states.empty());
    // No item was selected by a call. The bit is set because row 0 is the current one.
    EXPECT_EQ(states.front() & kItemSelected, kItemSelected);
    // Odd rows paint themselves and add no state, so the second entry belongs to row 2.
    EXPECT_EQ(states[1] & kItemSelected, 0);

    list->ScrollToItem(200);
    rows.clear();
    list->Paint(&drawer);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 200);
    // After scrolling, a row can be cut off at the top as well as at the bottom, which allows one
    // row more than in the unscrolled view.
    EXPECT_LE((int32_t)rows.size(), visible + 1);
}

// --- The scrolled view's rows and the items that carry controls ---

TEST_F(ListBoxModel, RowRectanglesFollowTheScrollPosition) {
    ZListBox* list = AddList(50);
    Show();
    const ZRect c = list->ClientRect;
    // The bottom edge is inclusive: a row of height kMinRow ends at top + kMinRow - 1.
    EXPECT_EQ(list->GetRowRect(0), (ZRect{c.left, c.top, c.right, c.top + kMinRow - 1}));
    EXPECT_EQ(list->GetRowRect(-1), ZRect{});
    EXPECT_EQ(list->GetRowRect(50), ZRect{});
    list->ScrollToItem(49);
    const int32_t scrolled = list->GetScrollPosition();
    ASSERT_GT(scrolled, 0);
    // The rectangle is the row's place in the content less the scroll position, so it may lie
    // above the client area.
    EXPECT_EQ(list->GetRowRect(10).top, c.top + 10 * kMinRow - scrolled);
    EXPECT_EQ(list->GetRowRect(10), list->GetItemRect(10));
}

TEST_F(ListBoxModel, TheViewAttributesComeFromTheElement) {
    ZListBox* list = AddList(3);
    auto element = testsupport::ParseXml(
        "<listbox itemchecks=\"1\" itemheight=\"24\" minvisiblerows=\"5\" multiselect=\"1\" "
        "selectonmove=\"1\" itemmovable=\"1\" columncount=\"2\" columnwidth=\"40\" "
        "computecolumncount=\"1\" selected=\"2\"/>");
    list->ReadProperties(*element);
    EXPECT_TRUE(list->itemChecks);
    EXPECT_EQ(list->itemHeight, 24);
    EXPECT_EQ(list->minVisibleRows, 5);
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_TRUE(list->HasFlag(ZListBox::kSelectOnMove));
    EXPECT_TRUE(list->HasFlag(ZListBox::kItemsMovable));
    EXPECT_TRUE(list->HasFlag(ZListBox::kComputeColumnCount));
    EXPECT_EQ(list->columnCount, 2);
    EXPECT_EQ(list->columnWidth, 40);
    EXPECT_EQ(list->GetCurrent(), 2);
    // Absent attributes leave the fields as they are.
    auto empty = testsupport::ParseXml("<listbox/>");
    list->ReadProperties(*empty);
    EXPECT_EQ(list->itemHeight, 24);
    EXPECT_TRUE(list->IsMultiSelect());
}

TEST_F(ListBoxModel, AnItemWithAControlPointsBackAndOwnsItWhenAsked) {
    auto* owned = new ZGenericControl(window.get(), N("Owned"));
    auto* kept = new ZGenericControl(window.get(), N("Kept"));
    const size_t before = window->GetChildren().size();
    {
        ZControlListItem withOwned(ZCaptionPtr(N("a")), owned, true, 7);
        ZControlListItem withKept(ZCaptionPtr(N("b")), kept, false, 0);
        EXPECT_EQ(ZControlListItem::Of(owned), &withOwned);
        EXPECT_EQ(ZControlListItem::Of(kept), &withKept);
        EXPECT_EQ(withOwned.GetControl(), owned);
        EXPECT_EQ(withOwned.flag, 7);
        EXPECT_EQ(withOwned.GetText(), N("a"));
    }
    // Both items were destroyed at the end of the block. The first deleted its control, which also
    // left the window's children; the second only let go of its own.
    EXPECT_EQ(window->GetChildren().size(), before - 1);
    // Only the surviving control can be asked. The other pointer refers to a deleted object by
    // now.
    EXPECT_EQ(ZControlListItem::Of(kept), nullptr);
    EXPECT_EQ(ZControlListItem::Of(nullptr), nullptr);
}

TEST_F(ListBoxModel, SetCurrentItemFindsTheItem) {
    ZListBox* list = AddList(4);
    Show();
    ListEvents seen;
    seen.Watch(list);
    list->SetCurrentItem(list->GetItem(3), true);
    list->SetCurrentItem(list->GetItem(3), true);
    // This item is in no list, so the search finds no index for it, the current item stays 3 and
    // no second event is posted.
    ZListItem stranger;
    list->SetCurrentItem(&stranger, true);
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 3);
    EXPECT_EQ(seen.selections, 1);
}

} // namespace listboxmodeltest
