#pragma once
// A window module on the SDL window system of the X display (Xvfb under
// scripts/test.sh) with the test style and the standard controls; the
// display is held for the test, OpenGL is off. Without a display the test
// skips (fails with TESSARAY_REQUIRE_GL). Plain windows without caption,
// and a loop that runs the system until a condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "gui/controls/ZStandardControls.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/styles/TexturedWindowFixture.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace onscreentest {

class OnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        display = std::make_unique<testsupport::DisplayLock>();
        saved = GlobalSettings();
        GlobalSettings().enableOpenGL = 0;
        module = std::make_unique<ZWindowsModule>();
        std::unique_ptr<ZWindowSystem> made = ZSdlWindowSystem::Create();
        ASSERT_NE(made, nullptr);
        sdl = made.get();
        auto* style = new ZTexturedTestStyle; // the manager deletes it with its last reference
        style->font = &font;
        module->InitializeGui(nullptr, style, std::move(made));
        InstallStandardControls();
    }
    void TearDown() override {
        module.reset();
        if (display) GlobalSettings() = saved;
        display.reset();
    }

    // A window of the size (pixels) without caption or state file, not yet shown.
    std::unique_ptr<ZControl> PlainWindow(const char* name, const char* title, ZPoint size) {
        auto window = CreateWindowControl(module->GetRootControl(), ZString::FromNarrow(name),
                                          ZString::FromNarrow(title), 1);
        window->CaptionType = 0;
        window->Size = size;
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        return window;
    }
    // Runs the system's messages and the posted events until done, five seconds at the most.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            sdl->ProcessPendingMessages();
            ZPendingEventQueue::Global().ExecuteAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    testsupport::ZBoxFont font;
    std::unique_ptr<testsupport::DisplayLock> display;
    std::unique_ptr<ZWindowsModule> module;
    ZWindowSystem* sdl = nullptr;
};

} // namespace onscreentest
