// The list box under the mouse and the keys: single and multiple
// selection, check boxes, item drags, select-on-move lists, the wheel,
// Enter and the activation event, the cursor and the help text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZListBox.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace listboxinputtest {

using listboxtest::kMinRow;
using listboxtest::ListEvents;
using testsupport::N;

// AddList fills a list, Show brings it up, and the tests then send clicks, drags, wheel turns and
// keys and compare the current item, the selection, the order and the events. ListEvents gathers
// the events once Watch has connected it to a list. Selection events are posted and not sent at
// once, so RunPosted has to run before their count is read, while the list's own state can be read
// directly after the input. Tests with a table of cases start each one with ClearWindow; tests
// with a table of steps let each step build on the one before.
class ListBoxInput : public listboxtest::ListBoxTest {
protected:
    // Builds the expected order from item numbers: {0, 2} gives "Item 0" and "Item 2", the texts
    // that AddList's items carry.
    std::vector<std::string> Texts(std::initializer_list<int32_t> numbers) {
        std::vector<std::string> out;
        for (int32_t n : numbers)
            out.push_back("Item " + std::to_string(n));
        return out;
    }
};

// --- Single selection ---

TEST_F(ListBoxInput, AClickMakesTheItemCurrentAndPostsOnce) {
    ZListBox* list = AddList(5);
    list->HelpText = N("A list with help."); // the base's right-click help must not run over items
    Show();
    ListEvents seen;
    seen.Watch(list);
    testsupport::ModalAnswerer noMenu(*headless); // any modal loop fails the test
    auto input = Input();
    input.Click(ItemPoint(list, 3));
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 3);
    EXPECT_EQ(seen.selections, 1);

    // A click on the item that is already current posts nothing, so the count stays at 1.
    input.Click(ItemPoint(list, 3));
    RunPosted();
    EXPECT_EQ(seen.selections, 1);

    // Below the last item: nothing.
    input.Click(ZPoint{list->Origin.x + 5, list->Origin.y + list->ClientRect.bottom - 2});
    EXPECT_EQ(list->GetCurrent(), 3);

    // The right button also makes the item current and posts. The zero passes below show that no
    // menu or other modal loop was opened on the way.
    input.RightClick(ItemPoint(list, 1));
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 1);
    EXPECT_EQ(seen.selections, 2);
    EXPECT_EQ(noMenu.passes, 0);
}

TEST_F(ListBoxInput, OnlyAPressOnTheCheckBoxTogglesIt) {
    ZListBox* list = AddList(4);
    list->itemChecks = true;
    list->GetItem(2)->SetHasCheckBox(false);
    Show();
    ListEvents seen;
    seen.Watch(list);
    auto input = Input();
    input.Click(CheckPoint(list, 1));
    EXPECT_EQ(list->GetItem(1)->GetCheck(), 1);
    // Row 0 was current from the start and stays so, although the press was in row 1.
    EXPECT_EQ(list->GetCurrent(), 0); // the toggle leaves the current item
    // The double click that follows a click must not undo it.
    input.DoubleClick(CheckPoint(list, 1));
    // The whole double click changes the check once, from 1 to 0, and so adds one event: with the
    // first click that makes the two counted below.
    EXPECT_EQ(list->GetItem(1)->GetCheck(), 0);
    RunPosted();
    EXPECT_EQ(seen.checked.size(), 2u);
    EXPECT_EQ(seen.checked.front(), list->GetItem(1));

    // No box to press: the item becomes current.
    input.Click(CheckPoint(list, 2));
    EXPECT_EQ(list->GetItem(2)->GetCheck(), 0);
    EXPECT_EQ(list->GetCurrent(), 2);

    // A disabled item's box shows the no-entry cursor and does not toggle.
    list->GetItem(3)->SetEnabled(false);
    // The rectangle is in the list's own coordinates, as GetCursorAt expects; one pixel in from
    // the corner is inside the box. The disabled item's box gives cursor 5, an enabled one gives
    // 4.
    const ZRect box = list->GetCheckBoxRect(3);
    EXPECT_EQ(list->GetCursorAt(ZPoint{box.left + 1, box.top + 1}, nullptr), 5);
    EXPECT_EQ(list->GetCursorAt(ZPoint{list->GetCheckBoxRect(0).left + 1, list->GetCheckBoxRect(0).top + 1},
                                nullptr),
              4);
    input.Click(CheckPoint(list, 3));
    EXPECT_EQ(list->GetItem(3)->GetCheck(), 0);
}

// --- Multiple selection ---

TEST_F(ListBoxInput, ShiftAndCtrlClicksSelectRangesAndSingleItems) {
    ZListBox* list = AddList(8, ZListBox::kMultiSelect);
    Show();
    ListEvents seen;
    seen.Watch(list);
    auto input = Input();
    struct Step {
        const char* name;
        int32_t item;
        uint8_t modifiers;
        std::vector<int32_t> selected;
        int32_t current;
    };
    // The plain click on 2 sets the anchor. Shift on 5 selects 2 to 5, and Shift on 0 then selects
    // 0 to 2, because the range is measured from the anchor again and not from the last click. A
    // Ctrl click that removes item 1 still makes it current, so the current item need not be
    // selected.
    const Step steps[] = {
        {"a plain click", 2, 0, {2}, 2},
        {"Shift from the anchor", 5, kModifierShift, {2, 3, 4, 5}, 5},
        {"Shift again keeps the anchor", 0, kModifierShift, {0, 1, 2}, 0},
        {"Ctrl adds one", 6, kModifierCtrl, {0, 1, 2, 6}, 6},
        {"Ctrl removes one", 1, kModifierCtrl, {0, 2, 6}, 1},
        {"a plain click on a selected item", 6, 0, {6}, 6},
    };
    int32_t posts = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        input.Click(ItemPoint(list, s.item), s.modifiers);
        RunPosted();
        EXPECT_EQ(Selected(list), s.selected);
        EXPECT_EQ(list->GetCurrent(), s.current);
        // One event for each step, no matter how many items it selects or clears.
        EXPECT_EQ(seen.selections, ++posts);
    }
}

TEST_F(ListBoxInput, AClickOnTheCurrentItemWithAllSelectedClearsTheSelection) {
    ZListBox* list = AddList(4, ZListBox::kMultiSelect);
    Show();
    auto input = Input();
    input.Click(ItemPoint(list, 1));
    // The list is now fully selected with item 1 still current, which is the state the next click
    // is about.
    list->SelectAll(true, false);
    input.Click(ItemPoint(list, 1));
    // -1 means that no item is selected. The current item is selected again only when Actualise
    // runs.
    EXPECT_EQ(list->GetFirstSelected(), -1);
    list->Actualise();
    EXPECT_EQ(Selected(list), std::vector<int32_t>{1});
}

TEST_F(ListBoxInput, DraggedSelectedItemsKeepTheirOrder) {
    struct Case {
        const char* name;
        int32_t from, to;
        std::vector<std::string> order;
    };
    // Taking out the selected 1 and 3 leaves 0, 2, 4, 5. A drop on the last row puts the pair
    // behind 5, a drop on the first row puts it before 0, and in both cases 1 stays ahead of 3.
    const Case cases[] = {
        {"down to the end", 1, 5, Texts({0, 2, 4, 5, 1, 3})},
        {"up to the start", 3, 0, Texts({1, 3, 0, 2, 4, 5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(6, ZListBox::kMultiSelect | ZListBox::kItemsMovable);
        Show();
        auto input = Input();
        input.Click(ItemPoint(list, 1));
        input.Click(ItemPoint(list, 3), kModifierCtrl);
        // The press on a selected current item keeps the selection.
        input.Click(ItemPoint(list, c.from), kModifierCtrl);
        // Of these two Ctrl clicks the first takes the item out of the selection and makes it
        // current, the second puts it back. Starting from {1, 3} with c.from = 1, the selection
        // goes to {3} and back to {1, 3}, now with 1 current.
        input.Click(ItemPoint(list, c.from), kModifierCtrl);
        ASSERT_EQ(Selected(list), (std::vector<int32_t>{1, 3}));
        ASSERT_EQ(list->GetCurrent(), c.from);
        ListEvents seen;
        seen.Watch(list);
        // Both points are worked out before the press, since a dragged row's rectangle moves with
        // the mouse.
        const ZPoint from = ItemPoint(list, c.from), to = ItemPoint(list, c.to);
        input.Press(from);
        input.MoveTo(to, kButtonLeft);
        EXPECT_EQ(seen.moving.size(), 1u);
        input.Release(to);
        RunPosted();
        EXPECT_EQ(Order(list), c.order);
        ASSERT_EQ(seen.moved.size(), 1u);
        // One event stands for the whole group and names the pressed row and the target row, not
        // each item that moved.
        EXPECT_EQ(seen.moved[0], std::make_pair(c.from, c.to));
        // The current index is the target row, whichever item ends up there: in the first case row
        // 5 holds "Item 3", although "Item 1" was grabbed.
        EXPECT_EQ(list->GetCurrent(), c.to);
    }
}

// --- Dragging one item ---

class FixedItem : public ZListItem {
public:
    using ZListItem::ZListItem;
    // Refuses every move, so that a drag begun on this item can be shown to leave the order alone.
    bool CanMove() override { return false; }
};

TEST_F(ListBoxInput, ASingleListMovesTheGrabbedItemOnly) {
    ZListBox* list = AddList(5, ZListBox::kItemsMovable);
    Show();
    ListEvents seen;
    seen.Watch(list);
    auto input = Input();
    input.Drag(ItemPoint(list, 1), ItemPoint(list, 4), 6);
    RunPosted();
    EXPECT_EQ(Order(list), Texts({0, 2, 3, 4, 1}));
    EXPECT_EQ(list->GetCurrent(), 4);
    ASSERT_FALSE(seen.moving.empty());
    // The pair keeps the row where the drag began as its first number, even after several steps of
    // movement.
    EXPECT_EQ(seen.moving.back(), std::make_pair(1, 4));
    ASSERT_EQ(seen.moved.size(), 1u);
    EXPECT_EQ(seen.moved[0], std::make_pair(1, 4));

    // An item that refuses to move stays; the current item follows the press.
    list->GetItemArray()->GetArray()->Insert(0, std::make_unique<FixedItem>(ZCaptionPtr(N("Fixed"))));
    // The item went straight into the array behind the list, so the list is brought up to date
    // before its rows are pressed.
    list->Actualise();
    input.Drag(ItemPoint(list, 0), ItemPoint(list, 3), 4);
    RunPosted();
    EXPECT_EQ(list->GetItem(0)->GetText(), N("Fixed"));
    EXPECT_EQ(list->GetCurrent(), 0);
    // Still the one event of the earlier drag; the refused one added none.
    EXPECT_EQ(seen.moved.size(), 1u);
}

TEST_F(ListBoxInput, TheDraggedRowFollowsTheMouseAndShowsTheMoveCursor) {
    ZListBox* list = AddList(5, ZListBox::kItemsMovable);
    Show();
    auto input = Input();
    const ZPoint grab = ItemPoint(list, 1);
    input.Press(grab);
    const ZPoint p{grab.x, grab.y + 5};
    input.MoveTo(p, kButtonLeft);
    const ZRect r = list->GetItemRect(1);
    // While it is held, the row is drawn off its place by the mouse's travel: its normal top is
    // one row height below row 0, and the 5 pixels are added to that.
    EXPECT_EQ(r.top, list->GetItemRect(0).top + kMinRow + 5);
    // GetCursorAt wants a point inside the list, so the list's origin is taken off the window
    // point.
    EXPECT_EQ(list->GetCursorAt(ZPoint{p.x - list->Origin.x, p.y - list->Origin.y}, nullptr), 9);
    input.Release(p);
    // Five pixels do not reach another row, so on release the row returns to its normal place.
    EXPECT_EQ(list->GetItemRect(1).top, list->GetItemRect(0).top + kMinRow);
}

// --- Select on move and the wheel ---

TEST_F(ListBoxInput, ASelectOnMoveListFollowsTheMouseAndIgnoresTheWheel) {
    ZListBox* list = AddList(60, ZListBox::kSelectOnMove);
    Show();
    ListEvents seen;
    seen.Watch(list);
    auto input = Input();
    input.MoveTo(ItemPoint(list, 2));
    RunPosted();
    EXPECT_EQ(list->GetCurrent(), 2);
    EXPECT_EQ(seen.selections, 1);
    // Another point in the same row: moving within the current item posts nothing more.
    input.MoveTo(ItemPoint(list, 2, 3));
    RunPosted();
    EXPECT_EQ(seen.selections, 1);
    headless->Dispatch(ZNativeEvent{
        .kind = ZNativeEvent::kInput, .window = window.get(), .code = EventMouseWheel, .wheel = -240});
    // The same wheel event does scroll the plain list of 60 items further down, so staying at 0
    // comes from the select-on-move flag and not from a lack of rows.
    EXPECT_EQ(list->GetScrollBar()->position, 0);

    ClearWindow();
    ZListBox* plain = AddList(60);
    Show();
    // The wheel event carries no position, so the pointer is placed over the list first.
    CursorAt(window.get(), ItemPoint(plain, 1));
    headless->Dispatch(ZNativeEvent{
        .kind = ZNativeEvent::kInput, .window = window.get(), .code = EventMouseWheel, .wheel = -240});
    EXPECT_GT(plain->GetScrollBar()->position, 0);
}

// --- Keys ---

TEST_F(ListBoxInput, KeysMoveTheCurrentItemByRowsAndColumns) {
    struct Step {
        int32_t key;
        int32_t current;
    };
    struct Case {
        const char* name;
        int32_t columns;
        std::vector<Step> steps;
    };
    const int32_t n = 40;
    // Up and Down move by the number of columns, Left and Right by one: with three columns the
    // current item goes 0, 3, 4, 3, 0. At either end the item stays put instead of wrapping, and
    // with one column Left and Right change nothing.
    const Case cases[] = {
        {"one column",
         1,
         {{kKeyDown, 1},
          {kKeyDown, 2},
          {kKeyUp, 1},
          {kKeyLeft, 1},
          {kKeyRight, 1},
          {kKeyEnd, n - 1},
          {kKeyDown, n - 1},
          {kKeyHome, 0},
          {kKeyUp, 0}}},
        {"three columns", 3, {{kKeyDown, 3}, {kKeyRight, 4}, {kKeyLeft, 3}, {kKeyUp, 0}, {kKeyLeft, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(n);
        list->columnCount = c.columns;
        Show();
        list->SetFocus();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.key);
            // The result is non-zero even for keys that cannot move the item, so the list takes
            // those keys as well.
            EXPECT_NE(Key(EventKeyDown, s.key), 0);
            EXPECT_NE(Key(EventKeyUp, s.key), 0);
            EXPECT_EQ(list->GetCurrent(), s.current);
        }
    }
    // A page is the rows in view.
    ClearWindow();
    ZListBox* list = AddList(n);
    Show();
    list->SetFocus();
    // The scroll bar counts in pixels, so dividing by the row height gives the rows of a page.
    const int32_t page = list->GetScrollBar()->pageSize / kMinRow;
    Key(EventKeyDown, kKeyNext);
    EXPECT_EQ(list->GetCurrent(), page);
    Key(EventKeyDown, kKeyNext);
    Key(EventKeyDown, kKeyNext);
    Key(EventKeyDown, kKeyNext);
    // The last row limits the move. With a page of 12, four presses would reach 48 and stop at 39,
    // and one page up then leads to 27.
    EXPECT_EQ(list->GetCurrent(), std::min(4 * page, n - 1));
    Key(EventKeyDown, kKeyPrior);
    EXPECT_EQ(list->GetCurrent(), std::min(4 * page, n - 1) - page);
}

TEST_F(ListBoxInput, ShiftAndCtrlKeysWorkTheSelection) {
    ZListBox* list = AddList(6, ZListBox::kMultiSelect);
    Show();
    list->SetFocus();
    Key(EventKeyDown, kKeyDown);
    EXPECT_EQ(Selected(list), std::vector<int32_t>{1});
    // The first Down moved from row 0 to row 1 and set the anchor there, so two Shift presses
    // extend the selection to 3.
    Key(EventKeyDown, kKeyDown, kModifierShift);
    Key(EventKeyDown, kKeyDown, kModifierShift);
    EXPECT_EQ(Selected(list), (std::vector<int32_t>{1, 2, 3}));
    Key(EventKeyDown, kKeyReturn); // inverts the current item
    EXPECT_EQ(Selected(list), (std::vector<int32_t>{1, 2}));
    Key(EventKeyDown, 'A', kModifierCtrl);
    EXPECT_TRUE(list->AreAllSelected());
    EXPECT_NE(Key(EventKeyDown, kKeyEscape), 0);
    EXPECT_EQ(list->GetFirstSelected(), -1);
}

TEST_F(ListBoxInput, EnterActivatesTogglesOrReachesTheDefaultButton) {
    struct Case {
        const char* name;
        bool checks;
        bool handler;
        int32_t activations, check, defaultClicks;
    };
    // Check boxes come first: with them Enter toggles the item and no activation is seen although
    // a handler is connected. Without boxes a handler gets the activation, and only when neither
    // applies does the default button click.
    const Case cases[] = {
        {"no handler: the window's default button", false, false, 0, 0, 1},
        {"a handler: activation", false, true, 1, 0, 0},
        {"check boxes: the current item toggles", true, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(3);
        list->itemChecks = c.checks;
        auto* ok = new ZButton(window.get(), N("Ok"), kStandardOk);
        window->Layouts.back()->InsertControl(ok);
        ok->SetDefault();
        Show();
        int32_t clicks = 0;
        struct Count : ZEventReceiver {
            int32_t* clicks;
            void On(ZControlEventArgs&) { ++*clicks; }
        } count;
        // The counter's address is set before the connection is made, so On always has somewhere
        // to count.
        count.clicks = &clicks;
        ok->OnClick.Connect(&count, &Count::On);
        ListEvents seen;
        // The second argument decides whether an activation handler is connected, which is the
        // difference between the first two cases.
        seen.Watch(list, c.handler);
        list->SetFocus();
        // Both halves of the key press are sent, so the result covers whatever either of them sets
        // off.
        Key(EventKeyDown, kKeyReturn);
        Key(EventKeyUp, kKeyReturn);
        RunPosted();
        EXPECT_EQ(seen.activations, c.activations);
        EXPECT_EQ(list->GetItem(0)->GetCheck(), c.check);
        EXPECT_EQ(clicks, c.defaultClicks);
    }
}

// --- Help ---

TEST_F(ListBoxInput, HelpNamesTheListAndItsGestures) {
    struct Case {
        const char* name;
        uint8_t flags;
        const char* controlName;
        int32_t lines;
    };
    // Moving items adds one line to the five of a plain list, and multiple selection adds two
    // more, which gives 8.
    const Case cases[] = {
        {"single", 0, "Listbox", 5},
        {"movable", ZListBox::kItemsMovable, "Listbox", 6},
        {"multi and movable", ZListBox::kMultiSelect | ZListBox::kItemsMovable, "Multi-selection listbox", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(1, c.flags);
        ZXMLItem help(N("help"));
        list->WriteHelp(help);
        EXPECT_EQ(help.GetAttributeText(ZHashedName::FromNarrow("controlname")), N(c.controlName));
        EXPECT_EQ(help.CountItemsNamed(N("controlitem")), c.lines);
        // Position 0 means that the first help line begins with this text; what follows is not
        // compared.
        EXPECT_EQ(help.GetFirstSubItem()->GetValue().ToString().Find(N("<control>Left mouse button")), 0);
    }
}

} // namespace listboxinputtest
