// A popup menu as a real window on the X display (Xvfb under
// scripts/test.sh): it closes, with nothing chosen, when another window of
// the program takes the focus.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/TestInput.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZTestStyle.h"

namespace popuponscreentest {

std::unique_ptr<ZControl> PlainWindow(ZControl* root, const char* name, ZPoint size) {
    auto window = CreateWindowControl(root, ZString::FromNarrow(name), ZString::FromNarrow(name), 1);
    window->CaptionType = 0;
    window->Size = size;
    window->flags.sizeFollowsMinimum = false;
    window->flags.autoSaveState = false;
    return window;
}

TEST(PopupMenuOnScreen, ClosesWhenAnotherWindowTakesTheFocus) {
    REQUIRE_DISPLAY();
    testsupport::DisplayLock display;
    windowtest::TempHome home;
    const ZGlobalSettingValues saved = GlobalSettings();
    GlobalSettings().enableOpenGL = 0;
    testsupport::ZBoxFont font;
    {
        auto module = std::make_unique<ZWindowsModule>();
        std::unique_ptr<ZWindowSystem> made = ZSdlWindowSystem::Create();
        ASSERT_NE(made, nullptr);
        ZWindowSystem* sdl = made.get();
        auto* style = new ZTestStyle; // the manager deletes it with its last reference
        style->font = &font;
        module->InitializeGui(nullptr, style, std::move(made));
        InstallStandardControls();

        auto owner = PlainWindow(module->GetRootControl(), "tz-menu-owner", ZPoint{200, 120});
        auto other = PlainWindow(module->GetRootControl(), "tz-menu-other", ZPoint{200, 120});
        other->ShowWindow();
        owner->ShowWindow();
        const auto runUntil = [&](auto done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                sdl->ProcessPendingMessages();
                ZPendingEventQueue::Global().ExecuteAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return done();
        };
        // Without a window manager a window takes the focus only once it is mapped: ask until it has it.
        const auto activate = [&](ZControl* w) {
            return runUntil([&] {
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
        EXPECT_TRUE(runUntil([&] {
            if (menu->IsWindowVisible()) sdl->Activate(other.get());
            return !menu->IsWindowVisible();
        }));
        EXPECT_EQ(menu->resultValue, -1);
        EXPECT_EQ(menu->ModalResult.load(), 2);
        menu.reset();
        other.reset();
        owner.reset();
    }
    GlobalSettings() = saved;
}

} // namespace popuponscreentest
