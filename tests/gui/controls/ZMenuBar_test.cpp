// Menu bars: entry geometry with the bar's metrics and overlap, plain
// entries that post their click and the bar's choice, menus opened below
// their entry and switched by moving, chosen items, Escape, the keys, the
// link that clears an entry's menu when the menu goes first, the
// "menubar" element, and the cursor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZMenuBar.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ListBoxFixture.h"

namespace menubartest {

using testsupport::N;

constexpr int32_t kLeft = 4, kRight = 4, kOverlap = 2;

struct BarEvents : ZEventReceiver {
    std::vector<ZMenuBarChosenArgs> chosen;
    int32_t clicks = 0, changes = 0;
    void OnChosen(ZMenuBarChosenArgs& a) { chosen.push_back(a); }
    void OnClicked(ZNotifyEventArgs&) { ++clicks; }
    void OnChange(ZNotifyEventArgs&) { ++changes; }
};

class MenuBars : public listboxtest::ListBoxTest {
protected:
    void SetUp() override {
        ListBoxTest::SetUp();
        Metric("MenuBarLeftSize") = kLeft;
        Metric("MenuBarRightSize") = kRight;
        Metric("MenuBarOverlapSize") = kOverlap;
    }
    // A bar across the window with entries of the captions; those marked
    // get a menu of three items ("<caption> 0" ...) with results 10 i + j.
    ZMenuBar* Make(const std::vector<std::pair<const char*, bool>>& entries) {
        bar = new ZMenuBar(window.get(), N("Bar"));
        window->Layouts.back()->InsertControl(bar);
        int32_t i = 0;
        for (const auto& [caption, withMenu] : entries) {
            ZPopupMenu* menu = nullptr;
            if (withMenu) {
                menu = new ZPopupMenu(bar, N(std::string("Menu") + caption));
                for (int32_t j = 0; j < 3; ++j)
                    menu->AddItem(std::make_unique<ZPopupMenuItem>(
                        N(caption + std::string(" ") + std::to_string(j)), -1, 10 * i + j));
            }
            bar->AddEntry(ZCaptionPtr(N(caption)), menu, true, true);
            ++i;
        }
        bar->Chosen.Connect(&events, &BarEvents::OnChosen);
        bar->OnChange().Connect(&events, &BarEvents::OnChange);
        return bar;
    }
    ZPoint EntryPoint(int32_t index) {
        const ZRect r = bar->GetEntryRect(index);
        return ZPoint{bar->Origin.x + (r.left + r.right) / 2, bar->Origin.y + (r.top + r.bottom) / 2};
    }
    ZPopupMenu* MenuOf(int32_t index) { return bar->entries[(size_t)index]->menu; }

    ZMenuBar* bar = nullptr;
    BarEvents events;
};

TEST_F(MenuBars, EntriesOverlapByTheMetric) {
    // Captions 28, 42 and 56 wide.
    Make({{"Abcd", false}, {"Abcdef", false}, {"Abcdefgh", false}});
    Show();
    EXPECT_EQ(bar->MinimumSize.x, 36 + 50 + 64 - 2 * kOverlap);
    EXPECT_EQ(bar->MinimumSize.y, 12);
    const int32_t lefts[] = {0, 34, 82}, rights[] = {35, 83, 145};
    for (int32_t i = 0; i < 3; ++i) {
        const ZRect r = bar->GetEntryRect(i);
        EXPECT_EQ(r.left, bar->ClientRect.left + lefts[i]) << i;
        EXPECT_EQ(r.right, bar->ClientRect.left + rights[i]) << i;
        const ZRect c = bar->GetEntryCaptionRect(r);
        EXPECT_EQ(c.left, r.left + kLeft);
        EXPECT_EQ(c.right, r.right - kRight);
    }
    // Where neighbours overlap the first wins.
    EXPECT_EQ(bar->EntryFromPoint(bar->ClientRect.left + 34, 5), 0);
    EXPECT_EQ(bar->EntryFromPoint(bar->ClientRect.left + 36, 5), 1);
    EXPECT_EQ(bar->EntryFromPoint(bar->ClientRect.left + 200, 5), -1);
}

TEST_F(MenuBars, AnEmptyBarMeasuresNothing) {
    Make({});
    int32_t w = 3, h = 3;
    bar->MeasureContent(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    Show();
    EXPECT_EQ(bar->GetEntryRect(0), bar->ClientRect);
}

TEST_F(MenuBars, AWrappingCaptionWidensToTheBarsHeight) {
    Make({});
    bar->AddEntry(ZCaptionPtr(N("one two"), 0), nullptr, true, true);
    bar->MeasureEntries(40);
    EXPECT_EQ(bar->entries[0]->height, 40);
    EXPECT_EQ(bar->entries[0]->width, 49); // its one line: no narrower than before
}

TEST_F(MenuBars, APlainEntryPostsItsClickAndTheChoice) {
    Make({{"File", true}, {"Help", false}});
    Show();
    bar->entries[1]->Clicked.Connect(&events, &BarEvents::OnClicked);
    Input().Click(EntryPoint(1));
    RunPosted();
    EXPECT_EQ(events.clicks, 1);
    ASSERT_EQ(events.chosen.size(), 1u);
    EXPECT_EQ(events.chosen[0].menu, nullptr);
    EXPECT_EQ(events.chosen[0].entry, bar->entries[1].get());
    EXPECT_EQ(bar->currentEntry, -1);
    EXPECT_FALSE(bar->active);
}

TEST_F(MenuBars, MenusOpenBelowTheirEntryAndFollowTheMouse) {
    Make({{"File", true}, {"Edit", true}, {"View", true}});
    Show();
    // Showing the window gave the bar the focus, which made the first entry current.
    RunPosted();
    events.changes = 0;
    auto input = Input();
    input.MoveTo(EntryPoint(1));
    EXPECT_EQ(bar->currentEntry, 1); // highlighted only
    EXPECT_FALSE(MenuOf(1)->IsWindowVisible());
    input.Press(EntryPoint(0));
    input.Release(EntryPoint(0));
    EXPECT_TRUE(bar->active);
    ASSERT_TRUE(MenuOf(0)->IsWindowVisible());
    EXPECT_EQ(MenuOf(0)->Position.x, window->Position.x + bar->Origin.x + bar->GetEntryRect(0).left);
    EXPECT_EQ(MenuOf(0)->Position.y, window->Position.y + bar->Origin.y + bar->Size.y);
    EXPECT_EQ(MenuOf(0)->ownerControl, bar);
    // Moving over the next entry switches the open menu.
    input.MoveTo(EntryPoint(2));
    EXPECT_FALSE(MenuOf(0)->IsWindowVisible());
    EXPECT_TRUE(MenuOf(2)->IsWindowVisible());
    // A second press makes the bar inactive and closes the menu (after the
    // moment in which the system drops clicks meant for a window just hidden).
    headless->AdvanceTime(200);
    input.Press(EntryPoint(2));
    input.Release(EntryPoint(2));
    EXPECT_FALSE(bar->active);
    EXPECT_FALSE(MenuOf(2)->IsWindowVisible());
    RunPosted();
    EXPECT_EQ(events.changes, 3); // 1, 0, 2
}

TEST_F(MenuBars, ChoosingAnItemPostsItAndEscapeKeepsTheEntry) {
    Make({{"File", true}, {"Edit", true}});
    Show();
    auto input = Input();
    input.Click(EntryPoint(1));
    ZPopupMenu* menu = MenuOf(1);
    ASSERT_TRUE(menu->IsWindowVisible());
    headless->AdvanceTime(200);
    Input(menu).Click(listboxtest::ListBoxTest::ItemPoint(menu, 2));
    RunPosted();
    ASSERT_EQ(events.chosen.size(), 1u);
    EXPECT_EQ(events.chosen[0].menu, menu);
    EXPECT_EQ(events.chosen[0].item, menu->GetMenuItem(2));
    EXPECT_EQ(menu->resultValue, 12);
    EXPECT_EQ(bar->currentEntry, -1);
    EXPECT_FALSE(bar->active);
    EXPECT_FALSE(menu->IsWindowVisible());

    // Escape in the menu: the entry stays current, the bar inactive, the menu gone.
    headless->AdvanceTime(200);
    input.Click(EntryPoint(0));
    ASSERT_TRUE(MenuOf(0)->IsWindowVisible());
    Key(EventKeyDown, kKeyEscape, 0, MenuOf(0));
    EXPECT_EQ(bar->currentEntry, 0);
    EXPECT_FALSE(bar->active);
    EXPECT_FALSE(MenuOf(0)->IsWindowVisible());
    RunPosted();
    EXPECT_EQ(events.chosen.size(), 1u);
    // Enter with the focus on the bar opens it again.
    bar->SetFocus();
    Key(EventKeyDown, kKeyReturn);
    EXPECT_TRUE(bar->active);
    EXPECT_TRUE(MenuOf(0)->IsWindowVisible());
}

TEST_F(MenuBars, LeftAndRightStayWithinTheEntries) {
    Make({{"File", true}, {"Edit", true}, {"View", false}});
    Show();
    bar->SetFocus();
    EXPECT_EQ(bar->currentEntry, 0); // the focus makes the first current
    const struct {
        int32_t key, current;
    } steps[] = {{kKeyLeft, 0}, {kKeyRight, 1}, {kKeyRight, 2}, {kKeyRight, 2}, {kKeyLeft, 1}};
    for (const auto& s : steps) {
        Key(EventKeyDown, s.key);
        EXPECT_EQ(bar->currentEntry, s.current);
        EXPECT_EQ(Key(EventKeyUp, s.key), 1);
    }
    EXPECT_FALSE(bar->active);
}

TEST_F(MenuBars, TheKeysOfAnOpenMenuWorkTheBar) {
    Make({{"File", true}, {"Help", false}, {"Edit", true}, {"View", true}});
    Show();
    bar->SetFocus();
    Key(EventKeyDown, kKeyReturn);
    ASSERT_TRUE(MenuOf(0)->IsWindowVisible());
    // Right beyond the menu's items goes to the bar: the next entry becomes
    // current; a plain entry opens nothing, the one after it its menu.
    const struct {
        int32_t key, current;
        bool open;
    } steps[] = {{kKeyRight, 1, false}, {kKeyRight, 2, true}, {kKeyRight, 3, true}, {kKeyLeft, 2, true}};
    ZControl* focused = MenuOf(0);
    for (const auto& s : steps) {
        headless->AdvanceTime(200);
        Key(EventKeyDown, s.key, 0, focused->IsWindowVisible() ? focused : window.get());
        EXPECT_EQ(bar->currentEntry, s.current);
        EXPECT_TRUE(bar->active);
        for (int32_t i = 0; i < bar->GetEntryCount(); ++i) {
            if (!MenuOf(i)) continue;
            EXPECT_EQ(MenuOf(i)->IsWindowVisible(), s.open && i == s.current) << i;
        }
        if (s.open) focused = MenuOf(s.current);
    }
    // Enter in the open menu chooses its current item.
    ZPopupMenu* menu = MenuOf(2);
    menu->BindSelected(1, false);
    Key(EventKeyDown, kKeyReturn, 0, menu);
    RunPosted();
    ASSERT_EQ(events.chosen.size(), 1u);
    EXPECT_EQ(events.chosen[0].item, menu->GetMenuItem(1));
    EXPECT_EQ(menu->resultValue, 21);
    EXPECT_FALSE(bar->active);
    EXPECT_EQ(bar->currentEntry, -1);
}

TEST_F(MenuBars, AMenuDestroyedFirstLeavesItsEntryWithoutOne) {
    Make({{"File", false}});
    auto* menu = new ZPopupMenu(bar, N("Loose"));
    ZMenuBarEntry* entry = bar->AddEntry(ZCaptionPtr(N("Other")), menu, false, true);
    EXPECT_TRUE(menu->attachments.Has(kMenuBarEntryLinkTag));
    delete menu;
    EXPECT_EQ(entry->menu, nullptr);
    // An entry that goes first takes its link from a menu it does not own.
    auto kept = std::make_unique<ZPopupMenu>(bar, N("Kept"));
    {
        ZMenuBarEntry loose(ZCaptionPtr(N("Loose")), kept.get(), false, true);
        EXPECT_EQ(loose.menu, kept.get());
    }
    EXPECT_FALSE(kept->attachments.Has(kMenuBarEntryLinkTag));
    // A disabled entry opens nothing and shows no hand.
    Show();
    ZMenuBarEntry* off = bar->AddEntry(ZCaptionPtr(N("Off")), new ZPopupMenu(bar, N("Off")), true, false);
    Show();
    const ZRect r = bar->GetEntryRect(2);
    EXPECT_NE(bar->GetCursorAt(ZPoint{r.left + 5, r.top + 2}, nullptr), 4);
    EXPECT_EQ(bar->GetCursorAt(ZPoint{bar->GetEntryRect(0).left + 5, 2}, nullptr), 4);
    Input().Click(EntryPoint(2));
    EXPECT_FALSE(off->menu->IsWindowVisible());
}

TEST_F(MenuBars, TheElementMakesEntriesWithMenus) {
    auto layout = testsupport::ParseXml(
        "<w><menubar id=\"B\">"
        "<item text=\"File\"><item text=\"Open\" id=\"1\"/><item text=\"Quit\" id=\"2\"/></item>"
        "<item text=\"About\"/>"
        "</menubar></w>");
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* made = dynamic_cast<ZMenuBar*>(testsupport::FindControl(window.get(), "B"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ControlType, 24);
    EXPECT_EQ(made->LayoutRatio.y, 0);
    ASSERT_EQ(made->GetEntryCount(), 2);
    ASSERT_NE(made->entries[0]->menu, nullptr);
    EXPECT_EQ(made->entries[0]->menu->GetCount(), 2);
    EXPECT_EQ(made->entries[0]->menu->GetMenuItem(1)->resultValue, 2);
    EXPECT_TRUE(made->entries[0]->ownsMenu);
    EXPECT_EQ(made->entries[1]->menu, nullptr);
    EXPECT_EQ(ZCaptions::GetText(made->entries[1]->caption), N("About"));
}

} // namespace menubartest
