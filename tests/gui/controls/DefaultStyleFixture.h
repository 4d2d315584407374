#pragma once
// A window module on the headless system with the program's default style
// (the built-in "zstyle", its fonts embedded), the standard controls
// installed and one window with a vertical layout, for pictures of real
// controls as the user sees them.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace controltest {

class DefaultStyleTest : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        saved = GlobalSettings();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        headless->SetTime(1000);
        module->InitializeGui(nullptr, nullptr, std::move(system));
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("W"), ZString("W"), 0);
        window->CaptionType = 0;
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    }
    void TearDown() override {
        window.reset();
        module.reset();
        ZWindows::SetStyleFactory(nullptr);
        ZWindowsModule::SetDefaultStyleMaker(nullptr);
        SetStyleImageTables(ZStyleImageTables());
        GlobalSettings() = saved;
        StyleHome::TearDown();
    }
    // Lays the window out at the size and takes its picture.
    ZBitmap Picture(ZPoint size) {
        window->Size = size;
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap picture;
        EXPECT_TRUE(headless->GetScreenShot(window.get(), picture));
        return picture;
    }

    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> window;
};

} // namespace controltest
