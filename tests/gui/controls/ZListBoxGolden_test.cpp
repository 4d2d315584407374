// A list and an open menu with its submenu in the built-in style, painted
// headless by the windows' software drawers and kept as golden pictures:
// the selected, current, disabled and grayed rows, the three check box
// images, the arrow column, a separator and texts with markup characters
// shown as they are; a menu bar with the menu of its current entry open
// below it, a disabled entry and a plain one.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZMenuBar.h"
#include "gui/controls/ZPopupMenu.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TestInput.h"
#include "tests/support/TestText.h"

namespace listgoldentest {

using testsupport::N;

// Each test sets up a list, menu or menu bar, brings its windows to a painted state and compares
// one bitmap with a stored picture by name. A single window comes from the fixture's Picture; two
// windows are photographed by Shot and joined by Sheet at their relative screen positions. Pending
// paint work has to be done before Sheet runs, because it copies what the windows show at that
// moment. The menu tests also check the window rectangles, so a wrong position is reported as
// numbers besides the picture.
class ListGolden : public controltest::DefaultStyleTest {
protected:
    // A failed screenshot is recorded with EXPECT, because a fatal ASSERT cannot be used in a
    // function that returns a value; the bitmap is then returned as it is.
    ZBitmap Shot(ZControl* w) {
        ZBitmap shot;
        EXPECT_TRUE(headless->GetScreenShot(w, shot));
        return shot;
    }
    // Pixels that fall outside the sheet are dropped, so the position may be negative or the
    // picture too large. Copied pixels replace what was there, without blending.
    static void CopyInto(ZBitmap& sheet, const ZBitmap& picture, ZPoint at) {
        for (int32_t y = 0; y < picture.GetHeight(); ++y)
            for (int32_t x = 0; x < picture.GetWidth(); ++x)
                if (at.x + x >= 0 && at.y + y >= 0 && at.x + x < sheet.GetWidth() &&
                    at.y + y < sheet.GetHeight())
                    sheet.At(at.x + x, at.y + y) = picture.At(x, y);
    }
    // Two windows as the screen shows them, on black.
    ZBitmap Sheet(ZControl* first, ZControl* second) {
        const ZRect a = headless->GetWindowRect(first), b = headless->GetWindowRect(second);
        // The smallest rectangle around both windows. With one window from x = 300 to 420 and the
        // other from 421 to 500, the sheet runs from 300 to 500 and the gap between them stays
        // black.
        const ZRect all{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
        ZBitmap sheet(ZSize{all.Width(), all.Height()});
        sheet.Fill(ZColor(0xFF000000));
        // Subtracting the common corner turns screen positions into sheet positions. The second
        // window is copied last and therefore covers the first where they overlap.
        CopyInto(sheet, Shot(first), ZPoint{a.left - all.left, a.top - all.top});
        CopyInto(sheet, Shot(second), ZPoint{b.left - all.left, b.top - all.top});
        return sheet;
    }
};

TEST_F(ListGolden, AListInEveryRowState) {
    auto* list = new ZListBox(window.get(), N("List"), ZListBox::kOwnItemList);
    list->SetFlag(ZListBox::kMultiSelect, true);
    list->itemChecks = true;
    window->Layouts.back()->InsertControl(list);
    const char* const texts[] = {
        "Plain",  "Checked",       "Grayed",          "Disabled", "Selected", "Selected, current",
        "No box", "<tags> & more", "Beyond the view", "Last"};
    for (const char* text : texts)
        list->AddItem(std::make_unique<ZListItem>(ZCaptionPtr(N(text))));
    // The indices follow the order of the texts above, so each row's caption names the state it is
    // given here.
    list->GetItem(1)->SetCheck(1);
    list->GetItem(2)->SetCheck(2);
    list->GetItem(3)->SetEnabled(false);
    list->GetItem(3)->SetCheck(1);
    list->GetItem(4)->SetSelected(true);
    list->GetItem(5)->SetSelected(true);
    list->GetItem(6)->SetHasCheckBox(false);
    // This picture is thrown away; it is taken before the current row and the focus change, and
    // the second one shows the list after them.
    Picture(ZPoint{240, 200});
    list->BindSelected(5, false);
    list->SetFocus();
    ZBitmap shot = Picture(ZPoint{240, 200});
    testsupport::ExpectGolden(shot, "controls", "listbox_states");
}

TEST_F(ListGolden, AnOpenMenuWithItsSubmenu) {
    Picture(ZPoint{120, 60});
    auto* owner = new ZGenericControl(window.get(), N("Owner"));
    auto menu = std::make_unique<ZPopupMenu>(owner, N("Menu"));
    auto recent = std::make_unique<ZPopupMenu>(owner, N("Recent"));
    recent->AddItem(std::make_unique<ZPopupMenuItem>(N("First file"), -1, 11));
    recent->AddItem(std::make_unique<ZPopupMenuItem>(N("Second file"), -1, 12));
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Open"), 1, 1, true));
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Help"), N("Displays information."), 30, 2));
    menu->AddSeparator();
    auto withSubmenu = std::make_unique<ZPopupMenuItem>(N("Recent files"), -1, 3);
    // The submenu is complete before it is handed over: release() leaves the local pointer empty,
    // so nothing can be added through it afterwards.
    withSubmenu->SetSubmenu(recent.release(), true);
    menu->AddItem(std::move(withSubmenu));
    // The item is disabled before std::move gives it to the menu, because the local pointer is
    // null after that.
    auto off = std::make_unique<ZPopupMenuItem>(N("Unavailable"), -1, 4);
    off->SetEnabled(false);
    menu->AddItem(std::move(off));
    menu->AddItem(std::make_unique<ZPopupMenuItem>(N("Save <all> & close"), -1, 5));

    menu->ShowAt(ZPoint{300, 200}, owner);
    // The separator counts as a row, so "Recent files" is row 3: Open 0, Help 1, separator 2.
    menu->BindSelected(3, false);
    menu->OpenSubmenu(3);
    ZPopupMenu* open = menu->GetOpenSubmenu();
    ASSERT_NE(open, nullptr);
    open->PaintNow();
    menu->PaintNow();
    headless->ProcessPendingMessages();

    const ZRect a = headless->GetWindowRect(menu.get()), b = headless->GetWindowRect(open);
    // The submenu starts one pixel beyond the menu's right edge: if that is 420, it starts at 421.
    EXPECT_EQ(b.left, a.right + 1);
    ZBitmap sheet = Sheet(menu.get(), open);
    testsupport::ExpectGolden(sheet, "controls", "popupmenu_submenu");
    menu->CloseMenu(2);
}

TEST_F(ListGolden, AMenuBarWithItsMenuOpen) {
    auto layout = testsupport::ParseXml(
        "<w><menubar id=\"Bar\">"
        "<item text=\"File\"><item text=\"Open\" icon=\"load\" id=\"1\"/>"
        "<item text=\"Save\" icon=\"save\" id=\"2\"/><item text=\"Quit\" id=\"3\"/></item>"
        "<item text=\"Edit\"><item text=\"Copy\" id=\"4\"/></item>"
        "<item text=\"Tools\"><item text=\"Options\" id=\"5\"/></item>"
        "<item text=\"About\"/>"
        "</menubar></w>");
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* bar = dynamic_cast<ZMenuBar*>(testsupport::FindControl(window.get(), "Bar"));
    ASSERT_NE(bar, nullptr);
    // Entry 2 is "Tools". It is disabled before the first painting, so the picture shows it that
    // way.
    bar->entries[2]->enabled = false;
    Picture(ZPoint{240, 60});
    // The entry's rectangle is relative to the bar, so the bar's origin is added to get a window
    // point. The click goes to the middle: left 4 and right 40 give 22.
    const ZRect file = bar->GetEntryRect(0);
    testsupport::TestInput(*headless, window.get())
        .Click(ZPoint{bar->Origin.x + (file.left + file.right) / 2,
                      bar->Origin.y + (file.top + file.bottom) / 2});
    ZPopupMenu* menu = bar->entries[0]->menu;
    ASSERT_TRUE(menu->IsWindowVisible());
    // Opening the menu happens after the last Picture, so the window's invalid area is painted
    // before the sheet is made.
    window->FlushInvalidRect();
    headless->ProcessPendingMessages();

    const ZRect a = headless->GetWindowRect(window.get()), b = headless->GetWindowRect(menu);
    // The menu hangs under its entry: its left edge is the entry's, its top is the bar's bottom,
    // both moved to screen positions by the window's corner.
    EXPECT_EQ(b.left, a.left + bar->Origin.x + file.left);
    EXPECT_EQ(b.top, a.top + bar->Origin.y + bar->Size.y);
    ZBitmap sheet = Sheet(window.get(), menu);
    testsupport::ExpectGolden(sheet, "controls", "menubar_open");
    menu->CloseMenu(2);
}

} // namespace listgoldentest
