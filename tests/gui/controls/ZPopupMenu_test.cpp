// Popup menus run by the modal answerer: choosing, Escape and Left in a
// chain of submenus, closing on focus loss, disabled items and separators,
// menus read from XML, columns by the work area, the owner's event 21, the
// markup of the rows, the drop-down list and the control base's help menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZPopupMenu.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace popupmenutest {

using testsupport::ModalAnswerer;
using testsupport::N;
using testsupport::ParseXml;
using testsupport::TestInput;

// The chosen events of items, once the pending events ran.
struct ChosenEvents : ZEventReceiver {
    // Unowned pointers in the order the events ran. The items belong to the menu, so read them
    // only while that menu is alive.
    std::vector<ZPopupMenuItem*> items;
    // The cast takes the sender to be a menu item, so connect this handler only to the Chosen
    // events of items.
    void On(ZNotifyEventArgs& args) { items.push_back(static_cast<ZPopupMenuItem*>(args.sender)); }
};

// The helpers build steps for the modal answerer. ShowModal does not return until the menu closes,
// so a test queues its steps first, and each then runs with the root menu as its control. The
// depth counts submenus down from that root.
class PopupMenus : public listboxtest::ListBoxTest {
protected:
    void SetUp() override {
        // The base sets up the window and the headless system, which Show and the tests rely on,
        // so it has to run first.
        ListBoxTest::SetUp();
        Show();
    }
    // A menu named "Menu" owned by the window with items "Entry 0" .. with results 100 + i.
    std::unique_ptr<ZPopupMenu> Menu(int32_t count) {
        // The answerer's steps look the window up by this name. Menus read from XML do not pass
        // through here and have to be named by the test.
        auto menu = std::make_unique<ZPopupMenu>(window.get(), N("Menu"));
        for (int32_t i = 0; i < count; ++i)
            menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Entry " + std::to_string(i)), -1, 100 + i));
        return menu;
    }
    // A step that clicks an item of the menu the step's window is, or of
    // its open submenu at the depth.
    static ModalAnswerer::Step ClickItem(int32_t index, int32_t depth = 0) {
        // The index and depth are captured by value because the step runs long after this function
        // has returned, from within ShowModal.
        return [index, depth](ZHeadlessWindowSystem& s, ZControl* w) {
            ZPopupMenu* menu = Deep(w, depth);
            ASSERT_NE(menu, nullptr);
            // The clock moves on before the input, as it would for a user, so the click does not
            // fall at the very moment the previous step changed the windows.
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            TestInput(s, menu, TestInput::Queued).Click(ItemPoint(menu, index));
        };
    }
    static ModalAnswerer::Step Press(int32_t key, int32_t depth = 0) {
        return [key, depth](ZHeadlessWindowSystem& s, ZControl* w) {
            ZPopupMenu* menu = Deep(w, depth);
            // A failed assertion leaves only this step, not the test that queued it.
            ASSERT_NE(menu, nullptr);
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            TestInput(s, menu, TestInput::Queued).PressKey(key);
        };
    }
    // Follows the open submenus from the root, where depth 0 is the root itself. It gives null if
    // the control is no popup menu or the chain is too short: with one submenu open, depth 3
    // reaches it, then null, and the loop stops there.
    static ZPopupMenu* Deep(ZControl* w, int32_t depth) {
        auto* menu = dynamic_cast<ZPopupMenu*>(w);
        for (int32_t i = 0; menu && i < depth; ++i)
            menu = menu->GetOpenSubmenu();
        return menu;
    }
    // Counts the open submenus below the menu without the menu itself, so a root on its own gives
    // 0. The menu must not be null.
    static int32_t OpenDepth(ZPopupMenu* menu) {
        int32_t depth = 0;
        for (ZPopupMenu* m = menu->GetOpenSubmenu(); m; m = m->GetOpenSubmenu())
            ++depth;
        return depth;
    }
};

// --- Choosing and closing ---

TEST_F(PopupMenus, AClickChoosesAndEscapeCancels) {
    // One run per case: the answer is what ShowModal returns and the result is the menu's
    // resultValue. The field chosenEvents is 0 or 1 and also tells whether chosenItem must be set.
    struct Case {
        const char* name;
        std::function<void(ModalAnswerer&)> script;
        int32_t answer;
        int64_t result;
        int32_t chosenEvents;
    };
    // Space alone gives 100, so the first entry is current when the menu opens, and one Down then
    // makes Enter give 101. An item whose own result is -1 ends with answer 2 and result -1 just
    // like Escape; only chosenItem and its Chosen event tell the two apart.
    const Case cases[] = {
        {"a click", [](ModalAnswerer& a) { a.Then("Menu", ClickItem(2)); }, 1, 102, 1},
        {"Down and Enter",
         [](ModalAnswerer& a) { a.Then("Menu", Press(kKeyDown)).Then("Menu", Press(kKeyReturn)); }, 1, 101,
         1},
        {"Space", [](ModalAnswerer& a) { a.Then("Menu", Press(kKeySpace)); }, 1, 100, 1},
        {"Escape", [](ModalAnswerer& a) { a.Then("Menu", Press(kKeyEscape)); }, 2, -1, 0},
        {"the Close button", [](ModalAnswerer& a) { a.Click("Menu", "Close"); }, 2, -1, 0},
        {"an item whose result is -1", [](ModalAnswerer& a) { a.Then("Menu", ClickItem(3)); }, 2, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new menu, since resultValue and chosenItem are still readable after a
        // run and would carry over into the next.
        auto menu = Menu(3);
        // Lands at index 3, after the three numbered entries, where the last case clicks.
        menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Nothing"), -1, -1));
        ChosenEvents chosen;
        for (int32_t i = 0; i < menu->GetCount(); ++i)
            menu->GetMenuItem(i)->Chosen.Connect(&chosen, &ChosenEvents::On);
        ModalAnswerer answerer(*headless);
        c.script(answerer);
        EXPECT_EQ(menu->ShowModal(), c.answer);
        // Catches a menu that closed too early, with steps still waiting.
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(menu->resultValue, c.result);
        EXPECT_EQ(menu->chosenItem != nullptr, c.chosenEvents == 1);
        EXPECT_FALSE(menu->IsWindowVisible());
        // The Chosen events are posted rather than sent during the choice, so counting them before
        // this call would be too early.
        RunPosted();
        EXPECT_EQ((int32_t)chosen.items.size(), c.chosenEvents);
        if (c.chosenEvents) {
            EXPECT_EQ(chosen.items[0], menu->chosenItem);
        }
    }
}

// The items are Entry 0, the separator, Off and On, at indexes 0 to 3. Had one of the refused
// clicks or Enters closed the menu, the later steps would be left over and the result would not be
// 8. The first Down goes from 0 to the separator at 1, the second on to the disabled item at 2.
TEST_F(PopupMenus, DisabledItemsAndSeparatorsAreNeverChosen) {
    auto menu = Menu(1);
    menu->AddSeparator();
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Off"), -1, 7));
    menu->GetMenuItem(2)->SetEnabled(false);
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("On"), -1, 8));
    ASSERT_EQ(menu->GetCount(), 4);
    // A separator counts as an item and takes an index, but reports itself disabled.
    EXPECT_FALSE(menu->GetMenuItem(1)->IsEnabled());
    ModalAnswerer answerer(*headless);
    answerer.Then("Menu", ClickItem(1))
        .Then("Menu", ClickItem(2))
        // The keys may make the separator current; Enter does nothing there.
        .Then("Menu", Press(kKeyDown))
        .Then("Menu", [](ZHeadlessWindowSystem&,
                         ZControl* w) { EXPECT_EQ(static_cast<ZPopupMenu*>(w)->GetCurrent(), 1); })
        .Then("Menu", Press(kKeyReturn))
        .Then("Menu", Press(kKeyDown))
        .Then("Menu", Press(kKeyReturn))
        .Then("Menu", ClickItem(3));
    EXPECT_EQ(menu->ShowModal(), 1);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(menu->resultValue, 8);
}

// A separator at the top is dropped without a trace, so the count stays 0. After an item, two in a
// row are both kept: 1 + 2 = 3.
TEST_F(PopupMenus, SeparatorsNeedAnItemBefore) {
    auto menu = Menu(0);
    menu->AddSeparator();
    EXPECT_EQ(menu->GetCount(), 0);
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("One"), -1, 1));
    menu->AddSeparator();
    menu->AddSeparator();
    EXPECT_EQ(menu->GetCount(), 3);
}

// --- The submenu chain ---

const char* const kNestedMenu = "<menu>"
                                "<item text=\"Level 1\" icon=\"help\" id=\"1\">"
                                "<item text=\"Level 2\" id=\"2\">"
                                "<item text=\"Level 3\" id=\"3\"><item text=\"Deepest\" id=\"4\"/></item>"
                                "</item>"
                                "<item text=\"Beside\" id=\"5\"/>"
                                "</item>"
                                "<item text=\"Plain\" id=\"6\"/>"
                                "</menu>";

// An item element with items inside gets a submenu, one without gets none, and the id becomes the
// item's resultValue. The checks walk down from Level 1 to Deepest, whose id is 4.
TEST_F(PopupMenus, MenusReadFromXmlNestTheirSubmenus) {
    auto element = ParseXml(kNestedMenu);
    std::unique_ptr<ZPopupMenu> menu = CreatePopupMenu(window.get(), *element);
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_TRUE(menu->HasSubmenus());
    ZPopupMenu* second = menu->GetMenuItem(0)->GetSubmenu();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(menu->GetMenuItem(0)->resultValue, 1);
    EXPECT_EQ(menu->GetMenuItem(1)->GetSubmenu(), nullptr);
    ASSERT_EQ(second->GetCount(), 2);
    EXPECT_EQ(second->GetMenuItem(1)->resultValue, 5);
    ZPopupMenu* third = second->GetMenuItem(0)->GetSubmenu();
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->GetCount(), 1);
    ASSERT_NE(third->GetMenuItem(0)->GetSubmenu(), nullptr);
    EXPECT_EQ(third->GetMenuItem(0)->GetSubmenu()->GetMenuItem(0)->resultValue, 4);
    EXPECT_TRUE(third->HasFlag(ZListBox::kSelectOnMove));
}

// Each Right goes to the submenu the step before it opened, so the depths run 0, 1, 2. Escape is
// pressed in the deepest menu, yet it ends the root's ShowModal as a cancel.
TEST_F(PopupMenus, EscapeThreeLevelsDeepClosesTheWholeChain) {
    auto element = ParseXml(kNestedMenu);
    std::unique_ptr<ZPopupMenu> menu = CreatePopupMenu(window.get(), *element);
    // Without the name the steps below would not find this menu.
    menu->name = N("Menu");
    ModalAnswerer answerer(*headless);
    answerer.Then("Menu", Press(kKeyRight, 0))
        .Then("Menu", Press(kKeyRight, 1))
        .Then("Menu", Press(kKeyRight, 2))
        .Then("Menu",
              [](ZHeadlessWindowSystem&, ZControl* w) {
                  EXPECT_EQ(OpenDepth(static_cast<ZPopupMenu*>(w)), 3);
                  ZPopupMenu* deepest = Deep(w, 3);
                  ASSERT_NE(deepest, nullptr);
                  EXPECT_TRUE(deepest->IsWindowVisible());
                  // Opened to the right of its parent, level with the item.
                  ZPopupMenu* parent = deepest->GetParentMenu();
                  // The submenu starts exactly where its parent's width ends, with neither a gap
                  // nor an overlap.
                  EXPECT_EQ(deepest->Position.x, parent->Position.x + parent->GetEffectiveSize().width);
              })
        .Then("Menu", Press(kKeyEscape, 3));
    // Taken through the items and not through the open chain, because no submenu is open any more
    // when ShowModal has returned.
    ZPopupMenu* deepest = menu->GetMenuItem(0)->GetSubmenu()->GetMenuItem(0)->GetSubmenu();
    EXPECT_EQ(menu->ShowModal(), 2);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(menu->resultValue, -1);
    EXPECT_EQ(OpenDepth(menu.get()), 0);
    EXPECT_FALSE(deepest->IsWindowVisible());
}

// Left in the submenu leaves the root running, so Right can open the same submenu again. The click
// then hits Beside, index 1 at depth 1, and the root takes over both its result 5 and the item
// itself.
TEST_F(PopupMenus, LeftClosesOnlyTheSubmenuAndAChoiceDeepDownReachesTheRoot) {
    auto element = ParseXml(kNestedMenu);
    std::unique_ptr<ZPopupMenu> menu = CreatePopupMenu(window.get(), *element);
    menu->name = N("Menu");
    ModalAnswerer answerer(*headless);
    answerer.Then("Menu", Press(kKeyRight, 0))
        .Then("Menu", Press(kKeyLeft, 1))
        .Then("Menu",
              [](ZHeadlessWindowSystem&, ZControl* w) {
                  auto* root = static_cast<ZPopupMenu*>(w);
                  EXPECT_EQ(OpenDepth(root), 0);
                  EXPECT_TRUE(root->IsWindowVisible());
                  EXPECT_FALSE(root->GetMenuItem(0)->GetSubmenu()->IsWindowVisible());
              })
        // Left in the root without an owner control changes nothing.
        .Then("Menu", Press(kKeyLeft, 0))
        .Then("Menu", Press(kKeyRight, 0))
        .Then("Menu", ClickItem(1, 1));
    EXPECT_EQ(menu->ShowModal(), 1);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(menu->resultValue, 5);
    ASSERT_NE(menu->chosenItem, nullptr);
    EXPECT_EQ(menu->chosenItem->resultValue, 5);
}

// The pointer first rests on Plain, which has no submenu, and then moves to Level 1. The step that
// only advances the clock gives the posted selection change a turn of the loop; a check right
// after the move would come too soon.
TEST_F(PopupMenus, HoveringOverAnItemWithASubmenuOpensIt) {
    auto element = ParseXml(kNestedMenu);
    std::unique_ptr<ZPopupMenu> menu = CreatePopupMenu(window.get(), *element);
    menu->name = N("Menu");
    ModalAnswerer answerer(*headless);
    answerer
        .Then("Menu",
              [](ZHeadlessWindowSystem& s, ZControl* w) {
                  auto* root = static_cast<ZPopupMenu*>(w);
                  s.AdvanceTime(100);
                  TestInput(s, root, TestInput::Queued).MoveTo(ItemPoint(root, 1));
              })
        .Then("Menu",
              [](ZHeadlessWindowSystem& s, ZControl* w) {
                  auto* root = static_cast<ZPopupMenu*>(w);
                  EXPECT_EQ(root->GetOpenSubmenu(), nullptr);
                  // The submenu opens from the posted selection change.
                  s.AdvanceTime(100);
                  TestInput(s, root, TestInput::Queued).MoveTo(ItemPoint(root, 0));
              })
        .Then("Menu", [](ZHeadlessWindowSystem& s, ZControl*) { s.AdvanceTime(100); })
        .Then("Menu",
              [](ZHeadlessWindowSystem&, ZControl* w) {
                  auto* root = static_cast<ZPopupMenu*>(w);
                  EXPECT_EQ(root->GetOpenSubmenu(), root->GetMenuItem(0)->GetSubmenu());
              })
        .Then("Menu", Press(kKeyEscape, 1));
    EXPECT_EQ(menu->ShowModal(), 2);
    EXPECT_TRUE(answerer.Done());
}

TEST_F(PopupMenus, AFocusLossOutsideTheChainClosesIt) {
    struct Case {
        const char* name;
        int32_t taker; // 0 another window, 1 none, 2 the open submenu
        int32_t answer;
    };
    for (const Case& c :
         {Case{"another window", 0, 2}, Case{"no window", 1, 2}, Case{"its own submenu", 2, 1}}) {
        SCOPED_TRACE(c.name);
        auto element = ParseXml(kNestedMenu);
        std::unique_ptr<ZPopupMenu> menu = CreatePopupMenu(window.get(), *element);
        menu->name = N("Menu");
        // The fixture's window owns the menu, but it is not part of the submenu chain, so focus
        // moving there closes the menu too.
        ZControl* other = window.get();
        ModalAnswerer answerer(*headless);
        answerer.Then("Menu", Press(kKeyRight, 0)).Then("Menu", [&](ZHeadlessWindowSystem& s, ZControl* w) {
            // The root is the window that loses the focus, and the field other names the one that
            // gains it, or null if none does.
            ZNativeEvent lost{.kind = ZNativeEvent::kFocusLost, .window = w};
            lost.other = c.taker == 0   ? other
                         : c.taker == 2 ? static_cast<ZPopupMenu*>(w)->GetOpenSubmenu()
                                        : nullptr;
            s.AdvanceTime(500);
            s.Inject(lost);
        });
        // Focus moving into the chain leaves the menu open, so this case needs a choice to end
        // ShowModal: Beside, with result 5.
        if (c.taker == 2) answerer.Then("Menu", ClickItem(1, 1));
        EXPECT_EQ(menu->ShowModal(), c.answer);
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(menu->resultValue, c.taker == 2 ? 5 : -1);
        EXPECT_FALSE(menu->GetMenuItem(0)->GetSubmenu()->IsWindowVisible());
    }
}

// --- Columns by the work area ---

TEST_F(PopupMenus, ColumnsFollowTheRowsThatFitTheWorkArea) {
    // The row height is measured first because the work areas below are given in rows.
    auto probe = Menu(1);
    probe->UpdateMinimumSize();
    const int32_t row = probe->rowHeight;
    ASSERT_GT(row, 0);
    struct Case {
        const char* name;
        int32_t items, rowsThatFit, callerColumns, columns, rows;
    };
    // Forty items at fifteen to a column need 3 columns, and spread over 3 they take 14 rows, not
    // 15. Three items in the caller's 4 columns take one row.
    const Case cases[] = {
        {"forty on fifteen rows", 40, 15, 1, 3, 14},
        {"few items", 3, 15, 1, 1, 3},
        {"the caller's columns are a minimum", 3, 15, 4, 4, 1},
        {"one row fits", 5, 1, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra half row is too little for another row, so the number that fits stays as
        // given.
        headless->workArea = ZRect{0, 0, 1919, c.rowsThatFit * row + row / 2};
        auto menu = Menu(c.items);
        // Set before UpdateMinimumSize, which takes it as the least number of columns when it
        // works out the layout.
        menu->columnCount = c.callerColumns;
        menu->UpdateMinimumSize();
        EXPECT_EQ(menu->GetColumnCount(), c.columns);
        EXPECT_EQ(menu->rowHeight, row);
        int32_t w = 0, h = 0;
        menu->MeasureContent(w, h);
        EXPECT_EQ(h, c.rows * row);
    }
    // Too narrow for a second column: one column, however many rows.
    headless->workArea = ZRect{0, 0, 99, 5 * row};
    // Five rows fit, so twenty items would want 4 columns, but the width of the work area rules
    // that out.
    auto narrow = Menu(20);
    narrow->UpdateMinimumSize();
    EXPECT_EQ(narrow->GetColumnCount(), 1);
}

// --- The owner control hears the end ---

TEST_F(PopupMenus, AMenuShownForAnOwnerReportsItsEndToIt) {
    auto* owner = new windowtest::Probe(window.get(), "Owner", ZRect{0, 0, 40, 20});
    auto menu = Menu(3);
    // ShowAt returns at once instead of running a loop, so this test sends its input directly and
    // needs no answerer.
    menu->ShowAt(ZPoint{200, 150}, owner);
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->Position, (ZPoint{200, 150}));
    // Filters the owner's events afresh on each call, so the same lambda serves before and after
    // the click.
    const auto results = [&] {
        std::vector<ZInputEvent> out;
        for (const ZInputEvent& e : owner->events)
            if (e.code == EventPopupResult) out.push_back(e);
        return out;
    };
    // The focus rule does not apply to a menu an owner runs.
    menu->CloseUnrelated(nullptr);
    EXPECT_TRUE(results().empty());
    auto input = Input(menu.get());
    input.Click(ItemPoint(menu.get(), 1));
    ASSERT_EQ(results().size(), 1u);
    // The event carries the menu as a ZControl pointer. A receiver has to cast it back through
    // ZControl, as the address may differ from that of the derived type.
    EXPECT_EQ(results()[0].word1, (intptr_t)(ZControl*)menu.get());
    // This is the answer, 1 for a choice as with ShowModal. The chosen value, 101, is read from
    // the menu.
    EXPECT_EQ(results()[0].word2, 1);
    EXPECT_EQ(menu->resultValue, 101);
    // Left and Right beyond the chain go to the owner.
    owner->seen.clear();
    // The entries have no submenus, so Right has nowhere to go within the chain. The list was
    // cleared just before, so the key found in it must be this one.
    Key(EventKeyDown, kKeyRight, 0, menu.get());
    EXPECT_NE(std::find(owner->seen.begin(), owner->seen.end(), (int32_t)EventKeyDown), owner->seen.end());
}

TEST_F(PopupMenus, AModelessMenuTellsItsClosedEventAndShowsTheHandOverItems) {
    auto menu = Menu(3);
    struct Closed : ZEventReceiver {
        int32_t calls = 0;
        void On(ZNotifyEventArgs&) { ++calls; }
    } closed;
    menu->OnClosedEvent().Connect(&closed, &Closed::On);
    menu->columnCount = 2; // two rows, the last cell empty
    menu->ShowModeless();
    EXPECT_TRUE(menu->IsWindowVisible());
    const ZRect item = menu->GetItemRect(1);
    EXPECT_EQ(menu->GetCursorAt(ZPoint{item.left + 2, item.top + 2}, nullptr), 4);
    const ZRect empty = menu->GetItemRect(1);
    // Cells fill row by row: items 0 and 1 on top, item 2 below item 0. Three pixels under item 1
    // is therefore the empty cell, which gets cursor 5 where an item gets 4.
    EXPECT_EQ(menu->GetCursorAt(ZPoint{empty.left + 2, empty.bottom + 3}, nullptr), 5);
    Input(menu.get()).Click(ItemPoint(menu.get(), 2));
    // The closing and its event are checked only after the posted events ran.
    RunPosted();
    EXPECT_FALSE(menu->IsWindowVisible());
    EXPECT_EQ(menu->resultValue, 102);
    EXPECT_EQ(closed.calls, 1);
}

// --- Rows and their markup ---

TEST_F(PopupMenus, RowMarkupEscapesTextsAndNamesIcons) {
    // Find gives a negative number when the text is absent. An icon of -1 leaves out the image.
    // Mixing angle brackets with an ampersand also shows that nothing is escaped twice.
    const ZString plain = ZPopupMenuItem::MakeMarkup(N("a<b> & c"), -1, false);
    EXPECT_GE(plain.Find(N("<left>a&lt;b&gt; &amp; c</td>")), 0);
    EXPECT_LT(plain.Find(N("<img")), 0);
    const ZString bold = ZPopupMenuItem::MakeMarkup(N("x&y"), 30, true);
    EXPECT_GE(bold.Find(N("<b>x&amp;y</b>")), 0);
    EXPECT_GE(bold.Find(N("<img icon=help align=center valign=center>")), 0);
    // Only the title is escaped. The description goes in as markup, so its tags take effect and a
    // caller with plain text must escape it beforehand.
    const ZString described =
        ZPopupMenuItem::MakeMarkupWithDescription(N("<Help>"), N("<i>as is</i>"), 30, false);
    EXPECT_GE(described.Find(N("<b>&lt;Help&gt;</b><p><alpha value=128><i>as is</i>")), 0);
    // Such rows parse and measure.
    auto menu = Menu(0);
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("<tag> & \"quotes\""), 30, 1, true));
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Help"), N("Displays information."), 30, 2));
    menu->UpdateMinimumSize();
    EXPECT_GT(menu->rowHeight, 0);
    // These items were given their texts directly and not by key, so GetText is empty even though
    // the row shows text.
    EXPECT_FALSE(menu->GetMenuItem(0)->HasTextKey());
    EXPECT_TRUE(menu->GetMenuItem(0)->GetText().IsEmpty());
}

TEST_F(PopupMenus, TheDropDownListCanKeepToOneColumn) {
    headless->workArea = ZRect{0, 0, 1919, 100};
    auto list = std::make_unique<ZDropDownList>(window.get(), N("Drop"));
    // Has to be set before the size is worked out, since that is where the columns are chosen.
    list->singleColumn = true;
    for (int32_t i = 0; i < 12; ++i)
        list->AddItem(std::make_unique<ZComboEditItem>(N("Choice " + std::to_string(i))));
    list->UpdateMinimumSize();
    EXPECT_EQ(list->GetColumnCount(), 1);
    EXPECT_FALSE(list->flags.helpKeys);
    EXPECT_EQ(static_cast<ZComboEditItem*>(list->GetMenuItem(3))->text, N("Choice 3"));
    ModalAnswerer answerer(*headless);
    answerer.Then("Drop", ClickItem(2));
    EXPECT_EQ(list->ShowModal(), 1);
    EXPECT_EQ(static_cast<ZComboEditItem*>(list->chosenItem)->text, N("Choice 2"));
}

// --- The control base's help menu ---

std::vector<ZControl*> helped;

TEST_F(PopupMenus, TheHelpMenuOfTheControlBaseIsARealMenu) {
    helped.clear();
    // The lambda captures nothing and reports through the list at namespace scope, which is why
    // that list is cleared first.
    SetControlHelpHook([](ZControl* control) { helped.push_back(control); });
    auto* probe = new windowtest::Probe(window.get(), "Helpful", ZRect{10, 10, 80, 40});
    probe->HelpText = N("Some help.");
    Show();
    {
        // The block ends this answerer before the second one is made for the same headless system.
        ModalAnswerer answerer(*headless);
        answerer.Then("", ClickItem(0));
        // The whole run of the menu happens inside this call, so the answerer is already done on
        // the next line.
        Input().RightClick(ZPoint{20, 20});
        EXPECT_TRUE(answerer.Done());
    }
    ASSERT_EQ(helped.size(), 1u);
    // Input right after a window was hidden is dropped: the user comes later.
    headless->AdvanceTime(500);
    EXPECT_EQ(helped[0], probe);
    {
        ModalAnswerer answerer(*headless);
        answerer.Then("", Press(kKeyEscape));
        Input().RightClick(ZPoint{20, 20});
        EXPECT_TRUE(answerer.Done());
    }
    // Still the one entry from the first menu: Escape must not call the hook.
    EXPECT_EQ(helped.size(), 1u);
    // The hook outlives the test, so it is removed here to keep later tests from filling the list.
    SetControlHelpHook(nullptr);
}

} // namespace popupmenutest
