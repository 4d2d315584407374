#pragma once
// A window module on the SDL window system of the X display (Xvfb under
// scripts/test.sh) with the test style and the standard controls; the
// display is held for the test, OpenGL is off. Without a display the test
// skips (fails with TESSARAY_REQUIRE_GL).

#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/ZStandardControls.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZTestStyle.h"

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
        auto* style = new ZTestStyle; // the manager deletes it with its last reference
        style->font = &font;
        module->InitializeGui(nullptr, style, std::move(made));
        InstallStandardControls();
    }
    void TearDown() override {
        module.reset();
        if (display) GlobalSettings() = saved;
        display.reset();
    }

    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    testsupport::ZBoxFont font;
    std::unique_ptr<testsupport::DisplayLock> display;
    std::unique_ptr<ZWindowsModule> module;
    ZWindowSystem* sdl = nullptr;
};

} // namespace onscreentest
