// A popup menu as a real window on the X display (Xvfb under
// scripts/test.sh): it closes, with nothing chosen, when another window of
// the program takes the focus.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gui/controls/ZPopupMenu.h"
#include "tests/gui/controls/OnScreenFixture.h"

namespace popuponscreentest {

using PopupMenuOnScreen = onscreentest::OnScreenTest;

TEST_F(PopupMenuOnScreen, ClosesWhenAnotherWindowTakesTheFocus) {
    auto owner = PlainWindow("tz-menu-owner", "tz-menu-owner", ZPoint{200, 120});
    auto other = PlainWindow("tz-menu-other", "tz-menu-other", ZPoint{200, 120});
    other->ShowWindow();
    owner->ShowWindow();
    // Without a window manager a window takes the focus only once it is mapped: ask until it has it.
    const auto activate = [&](ZControl* w) {
        return RunUntil([&] {
            if (sdl->GetForegroundWindow() == w) return true;
            sdl->Activate(w);
            return false;
        });
    };
    ASSERT_TRUE(activate(owner.get()));

    auto menu = std::make_unique<ZPopupMenu>(owner.get(), ZString("Menu"));
    for (int32_t i = 0; i < 3; ++i)
        menu->AddItem(std::make_unique<ZPopupMenuItem>(ZString::FromNarrow("Entry"), -1, i));
    menu->ShowModeless();
    ASSERT_TRUE(activate(menu.get()));
    EXPECT_TRUE(menu->IsWindowVisible());
    // Give the window system's grace after showing time to pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    sdl->Activate(other.get());
    EXPECT_TRUE(RunUntil([&] {
        if (menu->IsWindowVisible()) sdl->Activate(other.get());
        return !menu->IsWindowVisible();
    }));
    EXPECT_EQ(menu->resultValue, -1);
    EXPECT_EQ(menu->ModalResult.load(), 2);
    menu.reset();
    other.reset();
    owner.reset();
}

} // namespace popuponscreentest
