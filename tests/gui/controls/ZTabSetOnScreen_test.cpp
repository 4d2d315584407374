// A tab set's page popped out into a real window on the X display (Xvfb
// under scripts/test.sh), closed by a close request pushed into the window
// system's queue as the window manager's close button does, which docks it
// back into its window.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZTabSet.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZTestStyle.h"

namespace tabsetonscreen {

TEST(TabSetOnScreen, APoppedOutPageIsARealWindowThatDocksWhenClosed) {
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
        auto* sdl = static_cast<ZSdlWindowSystem*>(made.get());
        auto* style = new ZTestStyle; // the manager deletes it with its last reference
        style->font = &font;
        module->InitializeGui(nullptr, style, std::move(made));
        InstallStandardControls();

        auto window =
            CreateWindowControl(module->GetRootControl(), ZString("Pages"), ZString("tz-tabset-test"), 1);
        window->CaptionType = 0;
        window->Size = ZPoint{300, 200};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        auto* tabs = new ZTabSet(window.get(), ZString("Tabs"), true);
        tabs->tabFlags |= ZTabSet::kPopOutTabs;
        window->Layouts.back()->InsertControl(tabs);
        ZControl* pages[2];
        for (int32_t i = 0; i < 2; ++i) {
            const ZString name = ZString::FromNarrow(i == 0 ? "First" : "Second");
            pages[i] = new ZGenericControl(window.get(), name);
            pages[i]->MinClientSize = ZPoint{120, 80};
            window->Layouts.back()->InsertControl(pages[i]);
            tabs->AddTab(ZCaptionPtr(name), pages[i]);
        }

        window->ShowWindow();
        const auto runUntil = [&](auto done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                sdl->ProcessPendingMessages();
                ZPendingEventQueue::Global().ExecuteAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return done();
        };
        ASSERT_TRUE(runUntil([&] { return window->IsWindowVisible(); }));

        ASSERT_TRUE(tabs->PopOutTab(1));
        void* own = sdl->GetNativeHandle(pages[1]);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, sdl->GetNativeHandle(window.get()));
        EXPECT_TRUE(runUntil([&] { return pages[1]->IsWindowVisible(); }));

        // The window manager's close button: a close request for the page's window.
        sdl->PostNativeEvent(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = pages[1]});
        EXPECT_TRUE(runUntil([&] { return !tabs->tabs[1]->popOut.IsDetached(); }));
        EXPECT_EQ(pages[1]->GetParent(), window.get());
        EXPECT_FALSE(pages[1]->IsWindow());
        EXPECT_EQ(pages[1]->OwnerLayout, window->Layouts.back().get());
        EXPECT_FALSE(pages[1]->flags.visible); // the first tab is selected
        window.reset();
    }
    GlobalSettings() = saved;
}

} // namespace tabsetonscreen
