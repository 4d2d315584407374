// The preset window in the program's default style, painted headless by the
// software drawer and kept as golden pictures: a store with folders and
// presets, a folder selected with its information shown, and a search.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZEdit.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/presets/RecordingOwner.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestInput.h"

namespace presettest {
namespace {

using testsupport::Z;

// Paints the preset window without a screen and compares two pictures of it with stored ones. The
// test writes a store to a temporary path, sets the manager up on it and builds the window as a
// child of the base fixture's window. Picture() is then taken twice, before and after a search is
// typed. Window and manager are members here, and the window has to go first, as it was built on
// the manager.
class PresetWindowGolden : public controltest::DefaultStyleTest {
protected:
    // The base fixture owns the parent window, so the preset window is destroyed before the base
    // tears down.
    void TearDown() override {
        presetWindow.reset();
        DefaultStyleTest::TearDown();
    }
    // The queued events run between two flushes, so whatever they change is painted before the
    // screenshot is taken.
    ZBitmap Picture() {
        presetWindow->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZPendingEventQueue::Global().ExecuteAll();
        presetWindow->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap picture;
        EXPECT_TRUE(headless->GetScreenShot(presetWindow.get(), picture));
        return picture;
    }

    PresetHome presetHome;
    RecordingOwner owner;
    ZPresetManager manager;
    std::unique_ptr<ZPresetManagerWindow> presetWindow;
};

TEST_F(PresetWindowGolden, TheWindowWithFoldersPresetsAndASearch) {
    const std::string path = presetHome.temp.Path() + "/golden.presets";
    WriteAt(path, R"(<zenvelopepresets>
        <preset name="Init" gain="0"/>
        <Directory Name="Pads"><preset name="Warm pad" info="Author: Jo&#10;Slow attack, long release."
            Favourite="1"/><preset name="Glass pad"/><Directory Name="Evolving"><preset name="Drift"/>
            </Directory></Directory>
        <Directory Name="Leads"><preset name="Saw lead"/><preset name="Square lead" Favourite="1"/></Directory>
        <Directory Name="Bass &amp; Sub"><preset name="Deep"/></Directory>
        </zenvelopepresets>)");
    manager.Setup(&owner, Z("zenvelope"), window.get(), Z(path));
    window->Size = ZPoint{200, 100};
    window->ShowWindow();
    // Folder and preset are joined by ~, so the window opens on Warm pad in Pads, the preset that
    // has information to show.
    manager.GetCurrentPreset().id = Z("Pads~Warm pad");
    presetWindow = std::make_unique<ZPresetManagerWindow>(manager, window.get());
    presetWindow->flags.autoSaveState = false;
    presetWindow->flags.sizeFollowsMinimum = false;
    // Never narrower than its minimum: a user's resize stops there.
    presetWindow->UpdateMinimumSize();
    presetWindow->Size = ZPoint{std::max<int32_t>(640, presetWindow->MinimumSize.x), 520};
    presetWindow->ShowWindow();
    // The information field is collapsed when the window opens; without this its text would be
    // absent from the picture.
    presetWindow->GetInfoField()->SetCollapsed(ZValueRef<bool>(false));
    ZBitmap picture = Picture();
    testsupport::ExpectGolden(picture, "presets", "presetwindow");

    // Typed keys go to the focused control, so the search field takes the focus first.
    presetWindow->GetSearchField()->SetFocus();
    testsupport::TestInput(*headless, presetWindow.get()).Type("lead");
    ZBitmap searched = Picture();
    testsupport::ExpectGolden(searched, "presets", "presetwindow-search");
}

} // namespace
} // namespace presettest
