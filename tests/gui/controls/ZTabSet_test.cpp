// Tab sets: the tab rectangles of the fit-all, equal, vertical and
// scrolling rows, scrolling with the two buttons, measuring, the selection
// (bound int, limits, no post without a change, pages shown and hidden),
// mouse, keys and the menu of tabs, reordering by dragging, the element,
// state and help; the tab buttons, enable switches and pages popped out
// into windows of their own and docked back.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestText.h"

namespace tabsettest {

using controltest::ControlTest;
using testsupport::N;

constexpr int32_t kLeft = 4, kRight = 4, kOverlap = 2; // E 8, G 6
constexpr int32_t kButton = 10;                        // the scroll buttons' width

struct Posts : ZEventReceiver {
    int32_t changes = 0;
    std::vector<intptr_t> enables, tabEnables;
    std::vector<std::pair<int32_t, int32_t>> moves;
    void OnChange(ZNotifyEventArgs&) { ++changes; }
    void OnEnable(ZNotifyEventArgs& a) { enables.push_back(a.argument); }
    void OnTabEnable(ZNotifyEventArgs& a) { tabEnables.push_back(a.argument); }
    void OnMoved(ZTabMovedEventArgs& a) { moves.emplace_back(a.from, a.to); }
};

class TabSets : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        style->metrics[GetStyleMetricIndex(ZString("TabSetLeftSize"))] = kLeft;
        style->metrics[GetStyleMetricIndex(ZString("TabSetRightSize"))] = kRight;
        style->metrics[GetStyleMetricIndex(ZString("TabSetOverlapSize"))] = kOverlap;
        ZStandardControls::Set(&menus);
    }
    void TearDown() override {
        ZStandardControls::Set(&GetStandardControlsService());
        ControlTest::TearDown();
    }
    // A tab set across the window with tabs of the captions.
    ZTabSet* Make(bool fitAll, const std::vector<const char*>& captions, uint8_t extraFlags = 0) {
        auto* tabs = new ZTabSet(window.get(), N("Tabs"), fitAll);
        tabs->tabFlags |= extraFlags;
        tabs->leftButton->MinClientSize = ZPoint{kButton, 10};
        tabs->rightButton->MinClientSize = ZPoint{kButton, 10};
        window->Layouts.back()->InsertControl(tabs);
        for (const char* c : captions)
            tabs->AddTab(ZCaptionPtr(N(c)), nullptr);
        tabs->OnChange().Connect(&posts, &Posts::OnChange);
        return tabs;
    }
    // Pages under the tab set, one per tab, named "P0", "P1", ...
    std::vector<ZControl*> Pages(ZTabSet* tabs) {
        std::vector<ZControl*> pages;
        for (int32_t i = 0; i < tabs->GetTabCount(); ++i) {
            auto* page = new ZGenericControl(window.get(), N("P" + std::to_string(i)));
            page->MinClientSize = ZPoint{50, 40};
            window->Layouts.back()->InsertControl(page);
            tabs->tabs[(size_t)i]->page = page;
            page->flags.visible = i == 0;
            pages.push_back(page);
        }
        return pages;
    }
    // The middle of a tab in window coordinates.
    ZPoint At(ZTabSet* tabs, int32_t position) {
        const ZRect r = tabs->GetTabRect(position);
        return ZPoint{tabs->Origin.x + (r.left + r.right) / 2, tabs->Origin.y + (r.top + r.bottom) / 2};
    }
    // The middle of a menu row in the menu's window.
    static ZPoint ItemPoint(ZPopupMenu* menu, int32_t index) {
        const ZRect r = menu->GetItemRect(index);
        return ZPoint{menu->Origin.x + (r.left + r.right) / 2, menu->Origin.y + (r.top + r.bottom) / 2};
    }
    std::vector<int32_t> Visible(const std::vector<ZControl*>& pages) {
        std::vector<int32_t> shown;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->flags.visible) shown.push_back((int32_t)i);
        return shown;
    }

    controltest::RecordingMenus menus;
    Posts posts;
};

struct Span {
    int32_t left, right;
};

// --- Geometry ---

TEST_F(TabSets, TabRectanglesOfTheHorizontalModes) {
    // Captions 7, 14 and 21 wide in a client 300 wide (299 - 0).
    const struct {
        const char* name;
        bool fitAll;
        uint8_t flags;
        std::vector<Span> spans;
    } cases[] = {
        // Free 299 - 3 x 6 - 42 = 239, dealt 79, 80, 80; the last ends 2 beyond the edge.
        {"proportional", true, 0, {{0, 94}, {92, 194}, {192, 301}}},
        // m = 299 - 8 - 12 = 279.
        {"equal widths", true, ZTabSet::kEqualWidths, {{0, 101}, {99, 200}, {198, 299}}},
        // Natural widths from the left button's edge on, advancing by 6 + width.
        {"scrolling", false, 0, {{10, 24}, {23, 44}, {43, 71}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZTabSet* tabs = Make(c.fitAll, {"A", "BB", "CCC"}, c.flags);
        Show();
        ASSERT_EQ(tabs->Size.x, 300);
        for (int32_t p = 0; p < 3; ++p) {
            const ZRect r = tabs->GetTabRect(p);
            EXPECT_EQ(r.left, c.spans[(size_t)p].left) << p;
            EXPECT_EQ(r.right, c.spans[(size_t)p].right) << p;
            EXPECT_EQ(r.top, tabs->ClientRect.top);
            EXPECT_EQ(r.bottom, tabs->ClientRect.bottom);
            const ZRect caption = tabs->GetTabCaptionRect(r);
            EXPECT_EQ(caption.left, r.left + kLeft);
            EXPECT_EQ(caption.right, r.right - kRight);
        }
        EXPECT_EQ(tabs->TabAtPoint(c.spans[1].left + 3, 1), 1);
        EXPECT_EQ(tabs->TabAtPoint(-5, 1), -1);
        // The scroll buttons show only while the row scrolls.
        EXPECT_EQ(tabs->leftButton->flags.visible, !c.fitAll);
        EXPECT_EQ(tabs->rightButton->flags.visible, !c.fitAll);
        ClearWindow();
    }
}

TEST_F(TabSets, VerticalTabsShareTheHeight) {
    ZTabSet* tabs = Make(true, {"A", "BB", "CCC"}, ZTabSet::kVertical);
    Show();
    // Three captions 12 high: the row is 36 high and each tab starts on the last row of the one before.
    EXPECT_EQ(tabs->Size.y, 36);
    const int32_t tops[] = {0, 12, 24}, bottoms[] = {12, 24, 36};
    for (int32_t p = 0; p < 3; ++p) {
        const ZRect r = tabs->GetTabRect(p);
        EXPECT_EQ(r.top, tops[p]);
        EXPECT_EQ(r.bottom, bottoms[p]);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, 299);
        EXPECT_EQ(tabs->tabs[(size_t)p]->width, 12); // the caption's height
    }
}

TEST_F(TabSets, MeasuringCountsTheRowsMode) {
    const struct {
        const char* name;
        bool fitAll;
        uint8_t flags;
        int32_t width, height;
    } cases[] = {
        // 42 of captions + 3 x 8 - 2 x 2.
        {"proportional", true, 0, 62, 12},
        // (8 + 21) x 3 - 4.
        {"equal widths", true, ZTabSet::kEqualWidths, 83, 12},
        // Only the widest need fit; the buttons add their width.
        {"scrolling", false, 0, 8 + 21 + 2 * kButton, 12},
        {"vertical", true, ZTabSet::kVertical, 8 + 21, 36},
        {"vertical, equal", true, ZTabSet::kVertical | ZTabSet::kEqualWidths, 8 + 21, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZTabSet* tabs = Make(c.fitAll, {"A", "BB", "CCC"}, c.flags);
        Show();
        EXPECT_EQ(tabs->MinimumSize.x, c.width);
        EXPECT_EQ(tabs->MinimumSize.y, c.height);
        uint8_t bits = 9;
        EXPECT_EQ(tabs->GetResizable(&bits), c.fitAll ? 0 : 3);
        ClearWindow();
    }
}

TEST_F(TabSets, AWrappingCaptionBecomesNarrowerInATallerRow) {
    auto* tabs = Make(true, {});
    tabs->AddTab(ZCaptionPtr(N("one two three"), 0), nullptr); // wraps: 91 wide in one line
    tabs->AddTab(ZCaptionPtr(N("A")), nullptr);
    tabs->MinClientSize = ZPoint{0, 40};
    Show();
    int32_t w = 0, h = 0;
    tabs->MeasureContent(w, h);
    // Three lines fit into 40: the widest word decides.
    EXPECT_EQ(tabs->tabs[0]->width, Width("three"));
    EXPECT_EQ(h, tabs->ClientRect.Height());
    EXPECT_EQ(tabs->tabs[1]->width, Width("A"));
}

TEST_F(TabSets, KeptCaptionSizesFollowWhatTheyDependOn) {
    auto* tabs = Make(true, {"one", "two", "three", "one two three"});
    tabs->tabs[3]->caption.Edit().textAlignment = 0; // may wrap
    Show();
    const auto widths = [&] {
        int32_t w = 0, h = 0;
        tabs->MeasureContent(w, h);
        std::vector<int32_t> out;
        for (const auto& tab : tabs->tabs)
            out.push_back(tab->width);
        return out;
    };
    using W = std::vector<int32_t>;
    EXPECT_EQ(widths(), (W{Width("one"), Width("two"), Width("three"), Width("one two three")}));
    EXPECT_EQ(widths(), (W{Width("one"), Width("two"), Width("three"), Width("one two three")}));

    // A text changed in place, a caption replaced, a text that a callback gives.
    ZCaptions::SetText(tabs->tabs[0]->caption, N("first"));
    tabs->tabs[1]->caption = ZCaptionPtr(N("2"));
    ZString given = N("ab");
    ZCaptions::SetTextCallback(tabs->tabs[2]->caption.Edit(),
                               [&given](ZString& text, const ZCaptionPtr&) { text = given; });
    EXPECT_EQ(widths(), (W{Width("first"), Width("2"), Width("ab"), Width("one two three")}));
    given = N("abcd");
    EXPECT_EQ(widths()[2], Width("abcd"));
    // Another holder's change leaves the tab's caption; one in place through
    // the tab's own holder reaches it.
    ZCaptionPtr holder = tabs->tabs[0]->caption;
    ZCaptions::SetText(holder, N("elsewhere"));
    EXPECT_EQ(widths()[0], Width("first"));
    holder = ZCaptionPtr(N("x"));
    tabs->tabs[0]->caption.Edit().text = N("1st");
    EXPECT_EQ(widths()[0], Width("1st"));
    tabs->tabs[0]->caption.Edit().text = N("first");
    // Borders of the caption's own.
    ZCaptions::SetBorders(tabs->tabs[1]->caption.Edit(), 3, 0);
    EXPECT_EQ(widths()[1], Width("2") + 6);
    // A taller row lets the wrapping caption take three lines.
    tabs->MinClientSize = ZPoint{0, 40};
    Show();
    EXPECT_EQ(widths()[3], Width("three"));
    // A font that changes with the style: one pixel more a character.
    font.letterSpacing = 64;
    tabs->UpdateStyle();
    EXPECT_EQ(widths()[0], Width("first") + 5);
    font.letterSpacing = 0;
}

TEST_F(TabSets, EmptyTabSetsMeasurePaintAndSelectNothing) {
    ZTabSet* tabs = Make(false, {});
    Show();
    int32_t w = 5, h = 5;
    tabs->MeasureContent(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    tabs->BindSelected(ZValueRef<int32_t>(3), true);
    EXPECT_EQ(tabs->GetSelected(), 0);
    EXPECT_EQ(tabs->GetTabRect(0), tabs->ClientRect);
    EXPECT_FALSE(tabs->leftButton->flags.visible);
    Paint();
    RunPosted();
    EXPECT_EQ(posts.changes, 0);
}

// --- Scrolling ---

TEST_F(TabSets, ScrollingBringsTabsIntoViewAndButtonsFollow) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < 20; ++i)
        names.push_back("Tab " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    std::vector<const char*> captions;
    for (const std::string& n : names)
        captions.push_back(n.c_str());
    ZTabSet* tabs = Make(false, captions);
    Show();
    // Tabs 50 wide, 48 apart, in a client from 10 to 289.
    ASSERT_EQ(tabs->ClientRect.left, kButton);
    ASSERT_EQ(tabs->ClientRect.right, 289);
    EXPECT_EQ(tabs->scrollOffset, 0);
    EXPECT_FALSE(tabs->leftButton->flags.enabled);
    EXPECT_TRUE(tabs->rightButton->flags.enabled);

    tabs->ScrollToTab(19); // right edge 971 in view
    EXPECT_EQ(tabs->scrollOffset, 682);
    EXPECT_EQ(tabs->GetTabRect(19).right, 289);
    EXPECT_TRUE(tabs->leftButton->flags.enabled);
    EXPECT_FALSE(tabs->rightButton->flags.enabled);
    tabs->ScrollToTab(0);
    EXPECT_EQ(tabs->scrollOffset, 0);

    // The right button shows the tab after the one at the right edge (5).
    auto input = Input();
    input.Click(testsupport::CentreOf(tabs->rightButton));
    RunPosted();
    EXPECT_EQ(tabs->scrollOffset, 58);
    EXPECT_EQ(tabs->GetTabRect(6).right, 289);
    EXPECT_TRUE(tabs->leftButton->flags.enabled);
    input.Click(testsupport::CentreOf(tabs->leftButton));
    RunPosted();
    EXPECT_EQ(tabs->scrollOffset, 0);

    // Selecting scrolls the selected tab into view.
    tabs->BindSelected(ZValueRef<int32_t>(12), false);
    EXPECT_EQ(tabs->GetTabRect(12).right, 289);
    // A fit-all row never scrolls.
    tabs->tabFlags |= ZTabSet::kFitAllButtons;
    const int32_t before = tabs->scrollOffset;
    tabs->ScrollToTab(0);
    EXPECT_EQ(tabs->scrollOffset, before);
}

// --- Selection ---

TEST_F(TabSets, BindingLimitsTheSelectionAndWritesItBack) {
    ZTabSet* tabs = Make(true, {"A", "B", "C"});
    std::vector<ZControl*> pages = Pages(tabs);
    Show();
    int32_t owner = 0;
    tabs->BindSelected(ZValueRef<int32_t>::Share(&owner), false);
    tabs->BindSelected(ZValueRef<int32_t>(7), true);
    EXPECT_EQ(owner, 2);
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{2});
    RunPosted();
    EXPECT_EQ(posts.changes, 1);
    // The same position again: nothing, no post.
    tabs->BindSelected(ZValueRef<int32_t>(2), true);
    tabs->BindSelected(ZValueRef<int32_t>(9), true);
    RunPosted();
    EXPECT_EQ(posts.changes, 1);
    // An outside int out of range is limited and written back.
    int32_t other = -4;
    tabs->BindSelected(ZValueRef<int32_t>::Share(&other), false);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{0});
    // An empty value returns to the tab set's own int.
    tabs->BindSelected(ZValueRef<int32_t>(), false);
    EXPECT_EQ(tabs->selected.target, &tabs->selected.value);
}

TEST_F(TabSets, MouseAndKeysSelect) {
    ZTabSet* tabs = Make(true, {"A", "B", "C"});
    std::vector<ZControl*> pages = Pages(tabs);
    Show();
    auto input = Input();
    input.Click(At(tabs, 1));
    EXPECT_EQ(tabs->GetSelected(), 1);
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{1});
    tabs->SetFocus();
    input.KeyDown(kKeyRight);
    EXPECT_EQ(input.answer, 1);
    EXPECT_EQ(tabs->GetSelected(), 2);
    input.KeyDown(kKeyRight); // the last: used, nothing changes
    EXPECT_EQ(input.answer, 1);
    EXPECT_EQ(tabs->GetSelected(), 2);
    input.KeyUp(kKeyRight);
    EXPECT_EQ(input.answer, 1);
    input.PressKey(kKeyLeft);
    input.PressKey(kKeyLeft);
    input.PressKey(kKeyLeft);
    EXPECT_EQ(tabs->GetSelected(), 0);
    RunPosted();
    EXPECT_EQ(posts.changes, 4); // click, Right, Left, Left
    // Cursors: the hand over other tabs, the base's over the selected one.
    const ZRect r = tabs->GetTabRect(1);
    EXPECT_EQ(tabs->GetCursorAt(ZPoint{r.left + 10, 2}, nullptr), 4);
    const ZRect s = tabs->GetTabRect(0);
    EXPECT_NE(tabs->GetCursorAt(ZPoint{s.left + 10, 2}, nullptr), 4);
    tabs->order = std::vector<int32_t>{0, 1, 2};
    EXPECT_EQ(tabs->GetCursorAt(ZPoint{s.left + 10, 2}, nullptr), 9);
}

TEST_F(TabSets, TheMenuOfTabsSelectsWithoutAModalLoop) {
    ZTabSet* tabs = Make(false, {"First", "Second", "Third"});
    tabs->order = std::vector<int32_t>{2, 0, 1};
    Show();
    Input().RightClick(At(tabs, 0));
    // The menu is open and the right click has returned.
    ZPopupMenu* menu = tabs->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, N("ZTabSetContextMenu"));
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_TRUE(menus.listed.empty());
    // One row a tab in display order, sharing the tab's caption; the result is the display position.
    ASSERT_EQ(menu->GetCount(), 3);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(menu->GetMenuItem(p)->caption.SharesWith(tabs->GetTab(p)->caption)) << p;
        EXPECT_EQ(menu->GetMenuItem(p)->resultValue, p);
    }
    headless->AdvanceTime(200);
    Input(menu).Click(ItemPoint(menu, 2));
    EXPECT_FALSE(menu->IsWindowVisible());
    EXPECT_EQ(tabs->GetSelected(), 0); // the choice arrives with the closed event
    RunPosted();
    EXPECT_EQ(tabs->GetSelected(), 2);
    RunPosted(); // the change that the closed event posted
    EXPECT_EQ(posts.changes, 1);

    // Escape chooses nothing; a new menu replaces the last one.
    headless->AdvanceTime(200);
    Input().RightClick(At(tabs, 0));
    ZPopupMenu* second = tabs->GetContextMenu();
    ASSERT_TRUE(second->IsWindowVisible());
    headless->AdvanceTime(200);
    Key(EventKeyDown, kKeyEscape, 0, second);
    RunPosted();
    EXPECT_EQ(tabs->GetSelected(), 2);
    EXPECT_EQ(posts.changes, 1);
    // Choosing the tab already selected still reports a change, as any choice does.
    headless->AdvanceTime(200);
    Input().RightClick(At(tabs, 0));
    ZPopupMenu* third = tabs->GetContextMenu();
    headless->AdvanceTime(200);
    Input(third).Click(ItemPoint(third, 2));
    RunPosted();
    RunPosted();
    EXPECT_EQ(tabs->GetSelected(), 2);
    EXPECT_EQ(posts.changes, 2);
}

TEST_F(TabSets, AMenuOfTabsReplacedWhileItsClosingIsPendingSaysNothing) {
    ZTabSet* tabs = Make(false, {"First", "Second", "Third"});
    Show();
    Input().RightClick(At(tabs, 0));
    ZPopupMenu* first = tabs->GetContextMenu();
    headless->AdvanceTime(200);
    Input(first).Click(ItemPoint(first, 1));
    // A new menu before the closed event of the first ran.
    headless->AdvanceTime(200);
    Input().RightClick(At(tabs, 0));
    ASSERT_NE(tabs->GetContextMenu(), nullptr);
    RunPosted();
    RunPosted();
    EXPECT_EQ(tabs->GetSelected(), 0);
    EXPECT_EQ(posts.changes, 0);
    // The tab set closes and destroys an open menu with itself.
    delete tabs;
    RunPosted();
}

TEST_F(TabSets, DraggingReordersOnlyWithAnOrder) {
    for (bool ordered : {false, true}) {
        SCOPED_TRACE(ordered ? "ordered" : "plain");
        ZTabSet* tabs = Make(true, {"AA", "BB", "CC"});
        if (ordered) tabs->order = std::vector<int32_t>{0, 1, 2};
        tabs->tabMoved.Connect(&posts, &Posts::OnMoved);
        posts.moves.clear();
        Show();
        Input().Drag(At(tabs, 0), At(tabs, 2), 8);
        if (ordered) {
            EXPECT_EQ(*tabs->order, (std::vector<int32_t>{1, 2, 0}));
            EXPECT_EQ(posts.moves, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
            EXPECT_EQ(tabs->GetSelected(), 2);
            EXPECT_EQ(tabs->GetTab(2), tabs->tabs[0].get());
        } else {
            EXPECT_TRUE(posts.moves.empty());
            EXPECT_EQ(tabs->GetSelected(), 0);
        }
        EXPECT_EQ(tabs->dragTab, -1); // the release ends the drag
        ClearWindow();
    }
}

// A tab button whose restyling fails as the test says.
class FailingButton : public ZButton {
public:
    FailingButton(ZControl* parent) : ZButton(parent, ZString("Failing"), ZCaptionPtr(ZString("F"))) {}
    void UpdateStyle() override {
        ZButton::UpdateStyle();
        if (failure == 1) throw ZException(ZString("expected"));
        if (failure == 2) throw std::runtime_error("unexpected");
    }
    int32_t failure = 0;
};

std::vector<ZString> reported;

TEST_F(TabSets, ActualiseIsGuardedAndReportsOnlyForeignFailures) {
    ZTabSet* tabs = Make(true, {"A", "B"});
    std::vector<ZControl*> pages = Pages(tabs);
    tabs->EnsureTabContainer(tabs->tabs[0].get());
    auto* failing = new FailingButton(tabs->tabs[0]->container);
    tabs->AddTabControl(tabs->tabs[0].get(), failing, false);
    Show();
    // A nested call returns at once.
    tabs->selected.Set(1);
    tabs->actualiseDepth = 1;
    tabs->Actualise();
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{0});
    tabs->actualiseDepth = 0;

    reported.clear();
    const ZUnknownExceptionHook old =
        SetUnknownExceptionHook([](const ZString& text) { reported.push_back(text); });
    failing->failure = 1;
    tabs->Actualise();
    EXPECT_TRUE(reported.empty());
    failing->failure = 2;
    tabs->Actualise();
    EXPECT_EQ(reported, std::vector<ZString>{N("SYSTEM EXCEPTION! ZTabSet::Actualise")});
    EXPECT_EQ(tabs->actualiseDepth, 0);
    failing->failure = 0;
    SetUnknownExceptionHook(old);
    // The pages were switched before the failure.
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{1});
}

// --- Element, state, help ---

TEST_F(TabSets, TheElementMakesAFitAllSetOfItems) {
    const struct {
        const char* xml;
        bool fitAll;
        int32_t count;
    } cases[] = {
        {"<w><tabset id=\"T\"><items><item text=\"One\"/><item text=\"Two\" "
         "icon=\"help\"/></items></tabset></w>",
         true, 2},
        {"<w><tabset id=\"T\" fitallbuttons=\"0\"/></w>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::unique_ptr<ZXMLItem> root = controltest::ParseXml(c.xml);
        ZControl::CreateChildren(window.get(), *root, true);
        auto* tabs = dynamic_cast<ZTabSet*>(testsupport::FindControl(window.get(), "T"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ((tabs->tabFlags & ZTabSet::kFitAllButtons) != 0, c.fitAll);
        EXPECT_EQ(tabs->ControlType, 22);
        ASSERT_EQ(tabs->GetTabCount(), c.count);
        if (c.count) {
            EXPECT_EQ(ZCaptions::GetText(tabs->tabs[1]->caption), N("Two"));
            EXPECT_EQ(tabs->tabs[1]->page, nullptr);
        }
        ClearWindow();
    }
}

TEST_F(TabSets, StateKeepsTheSelectionWithinRange) {
    ZTabSet* tabs = Make(true, {"A", "B", "C"});
    Show();
    tabs->BindSelected(ZValueRef<int32_t>(1), false);
    ZXMLItem saved(N("Tabs"));
    EXPECT_TRUE(tabs->SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(ZHashedName::FromNarrow("selected")));
    EXPECT_EQ(saved.GetAttribute().ToInt(), 1);
    const struct {
        const char* text;
        int32_t selected;
    } cases[] = {{"2", 2}, {"9", 2}, {"-3", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        ZXMLItem element(N("Tabs"));
        if (c.text) element.SetAttribute(ZHashedName::FromNarrow("selected"), ZVariant(N(c.text)));
        tabs->LoadState(element);
        EXPECT_EQ(tabs->GetSelected(), c.selected) << (c.text ? c.text : "missing");
    }
    RunPosted();
    EXPECT_EQ(posts.changes, 0);
}

TEST_F(TabSets, HelpDescribesTheControl) {
    ZTabSet* tabs = Make(true, {"A"});
    ZXMLItem help;
    tabs->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName::FromNarrow("controlname")), N("Tab-set"));
    EXPECT_EQ(help.CountItemsNamed(N("controlitem")), 4);
    EXPECT_TRUE(tabs->HasClassHelp());
}

TEST_F(TabSets, TheSelectedPagesShortcutsWorkFromTheTabSet) {
    ZTabSet* tabs = Make(true, {"A", "B"});
    std::vector<ZControl*> pages = Pages(tabs);
    struct Runs : ZEventReceiver {
        int32_t count = 0;
        void On(ZShortcutArgs&) { ++count; }
    } runs;
    pages[1]->OnShortcut().AddEntry('S', kModifierCtrl, false, ZShortcutEvent::kPhaseLate, nullptr, &runs,
                                    &Runs::On);
    Show();
    tabs->SetFocus();
    auto input = Input();
    input.KeyDown('S', kModifierCtrl); // page 0 is selected: not its shortcut
    RunPosted();
    EXPECT_EQ(runs.count, 0);
    tabs->BindSelected(ZValueRef<int32_t>(1), false);
    input.KeyDown('S', kModifierCtrl);
    EXPECT_EQ(input.answer, 1);
    input.KeyUp('S', kModifierCtrl);
    EXPECT_EQ(input.answer, 1);
    RunPosted();
    EXPECT_EQ(runs.count, 1);
}

// --- Tab buttons and enable switches ---

TEST_F(TabSets, TabButtonsSitAtTheCaptionsRightEnd) {
    ZTabSet* tabs = Make(false, {"A", "BB"});
    ZButton* button = tabs->AddTabButton(tabs->tabs[1].get(), N("Go"), ZCaptionPtr(N("G")), true);
    button->MinClientSize = ZPoint{12, 10};
    ZButton* second = tabs->AddTabButton(tabs->tabs[1].get(), N("More"), ZCaptionPtr(N("M")), true);
    second->MinClientSize = ZPoint{12, 10};
    Show();
    ZControl* container = tabs->tabs[1]->container;
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->flags.overlay);
    EXPECT_EQ(container->name, N("TabContainer"));
    // Two buttons with a separator between them.
    ASSERT_EQ(tabs->tabs[1]->containerLayout->Count(), 3);
    EXPECT_EQ(tabs->tabs[1]->containerLayout->At(1)->name, N("6"));
    EXPECT_EQ(tabs->tabs[1]->buttons, (std::vector<ZButton*>{button, second}));
    EXPECT_EQ(button->ControlType, 1);
    EXPECT_EQ(button->pressedAlpha, 0);
    const int32_t cw = container->MinimumSize.x;
    EXPECT_EQ(cw, 12 + 8 + 12);
    // The second tab grows by the container and the gap of 8.
    const ZRect r = tabs->GetTabRect(1);
    EXPECT_EQ(r.right - r.left + 1, 8 + 14 + 8 + cw);
    EXPECT_EQ(container->Position.x, r.right - kRight - cw);
    EXPECT_EQ(container->Size.x, cw + 1);
    // A click on it is the button's.
    int32_t clicks = 0;
    struct Count : ZEventReceiver {
        int32_t* n;
        void On(ZControlEventArgs&) { ++*n; }
    } count;
    count.n = &clicks;
    button->OnClick.Connect(&count, &Count::On);
    Input().ClickControl(button);
    RunPosted();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tabs->GetSelected(), 0);
}

TEST_F(TabSets, EnableSwitchesDimTheCaptionAndPostBothEvents) {
    ZTabSet* tabs = Make(true, {"A", "B"});
    bool on = true;
    tabs->tabs[1]->enabled = &on;
    tabs->enableChanged.Connect(&posts, &Posts::OnEnable);
    tabs->tabs[1]->enableChanged.Connect(&posts, &Posts::OnTabEnable);
    Show();
    ZButton* enable = tabs->tabs[1]->enableButton;
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->name, N("Enable"));
    EXPECT_TRUE(enable->flags.visible);
    EXPECT_TRUE(enable->switchable);
    EXPECT_TRUE(enable->IsSwitched());
    EXPECT_EQ(ZCaptions::Fields(const_cast<ZCaption&>(tabs->tabs[1]->dimmedCaption.Get())).textAlpha, 80);

    // The test style has no icons: the button gets a size of its own.
    enable->MinClientSize = ZPoint{12, 12};
    Show();
    Input().ClickControl(enable);
    EXPECT_FALSE(on);
    RunPosted();
    RunPosted();
    EXPECT_EQ(posts.enables, std::vector<intptr_t>{1});
    EXPECT_EQ(posts.tabEnables, std::vector<intptr_t>{1});
    EXPECT_EQ(tabs->GetSelected(), 0); // the button's click selects nothing

    // A double click on the tab flips the switch too.
    Input().DoubleClick(At(tabs, 1));
    EXPECT_TRUE(on);
    RunPosted();
    RunPosted();
    EXPECT_EQ(posts.enables, (std::vector<intptr_t>{1, 1}));
    EXPECT_EQ(posts.tabEnables, (std::vector<intptr_t>{1, 1}));

    // Without its switch the tab loses the button at the next update.
    tabs->tabs[1]->enabled = nullptr;
    tabs->UpdateButtons();
    EXPECT_FALSE(enable->flags.visible);
}

// --- Pages in windows of their own ---

TEST_F(TabSets, PagesPopOutAndDockBackWhereTheyWere) {
    ZTabSet* tabs = Make(true, {"A", "B", "C"}, ZTabSet::kPopOutTabs);
    std::vector<ZControl*> pages = Pages(tabs);
    pages[1]->ControlType = 3;
    Show();
    ZLayout* layout = pages[1]->OwnerLayout;
    const int32_t index = layout->IndexOf(pages[1]);
    auto input = Input();

    input.Press(At(tabs, 1), kModifierCtrl);
    input.Release(At(tabs, 1), kModifierCtrl);
    ASSERT_TRUE(tabs->tabs[1]->popOut.IsDetached());
    EXPECT_TRUE(pages[1]->IsWindow());
    EXPECT_NE(pages[1]->GetParent(), window.get());
    EXPECT_EQ(pages[1]->GetTitle(), N("B"));
    EXPECT_EQ(tabs->GetSelected(), 0); // Ctrl + click selects nothing

    // Selecting the popped-out tab brings its window forward and keeps the selection.
    tabs->BindSelected(ZValueRef<int32_t>(1), true);
    EXPECT_EQ(tabs->GetSelected(), 0);
    // Popping it out again only shows it.
    EXPECT_TRUE(tabs->PopOutTab(1));
    EXPECT_TRUE(tabs->tabs[1]->popOut.IsDetached());

    input.Press(At(tabs, 1), kModifierCtrl);
    input.Release(At(tabs, 1), kModifierCtrl);
    EXPECT_FALSE(tabs->tabs[1]->popOut.IsDetached());
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    EXPECT_EQ(pages[1]->OwnerLayout, layout);
    EXPECT_EQ(layout->IndexOf(pages[1]), index);
    EXPECT_EQ(pages[1]->ControlType, 3);
    EXPECT_FALSE(pages[1]->flags.visible); // hidden as before, tab 0 is selected
    EXPECT_FALSE(pages[1]->IsWindow());

    // A right release on a tab of a fit-all row pops it out; the close request docks it.
    // Clicks right after a window was hidden are dropped: the user clicks a moment later.
    headless->AdvanceTime(200);
    input.RightClick(At(tabs, 2));
    ASSERT_TRUE(tabs->tabs[2]->popOut.IsDetached());
    headless->Inject(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = pages[2]});
    headless->ProcessPendingMessages();
    RunPosted();
    EXPECT_FALSE(tabs->tabs[2]->popOut.IsDetached());
    EXPECT_EQ(pages[2]->GetParent(), window.get());

    // Closing the tab set's window docks every page.
    EXPECT_TRUE(tabs->PopOutTab(0));
    tabs->CloseIfOpen();
    EXPECT_FALSE(tabs->tabs[0]->popOut.IsDetached());
    EXPECT_EQ(Visible(pages), std::vector<int32_t>{0});
}

TEST_F(TabSets, WithoutPopOutsCtrlClickSelectsAndRightClickFallsBack) {
    ZTabSet* tabs = Make(true, {"A", "B"});
    std::vector<ZControl*> pages = Pages(tabs);
    Show();
    auto input = Input();
    input.Click(At(tabs, 1), kModifierCtrl);
    EXPECT_EQ(tabs->GetSelected(), 1);
    EXPECT_FALSE(tabs->PopOutTab(1));
    tabs->SetHelp(N("The pages."));
    input.RightClick(At(tabs, 0));
    // The control base's help menu.
    ASSERT_EQ(menus.listed.size(), 1u);
    EXPECT_EQ(menus.listed[0][0].caption, N("Help"));
}

TEST_F(TabSets, DestroyingTheTabSetDocksItsPages) {
    ZTabSet* tabs = Make(true, {"A", "B"}, ZTabSet::kPopOutTabs);
    std::vector<ZControl*> pages = Pages(tabs);
    Show();
    ASSERT_TRUE(tabs->PopOutTab(1));
    delete tabs;
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    EXPECT_FALSE(pages[1]->IsWindow());
}

} // namespace tabsettest
