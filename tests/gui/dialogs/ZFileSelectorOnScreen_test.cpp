// A file dropped on the file selector in a real window on the X display
// (Xvfb under scripts/test.sh): another X client drops it through the
// desktop's drag protocol, SDL turns that into its drop events, and the
// window system hands the names to the selector under the pointer.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZFileFilter.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestInput.h"
#include "tests/support/XdndSource.h"

// SDL's desktop-bus allocations are suppressed for this program in
// ZProgressDialogOnScreen_test.cpp.

namespace {

class FileSelectorOnScreen : public onscreentest::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallDialogs();
    }
    void TearDown() override {
        ZDialogService::Set(nullptr);
        OnScreenTest::TearDown();
    }
};

TEST_F(FileSelectorOnScreen, AFileDroppedByAnotherClientIsSelected) {
    testsupport::TempFolder disk;
    disk.WriteFile("d/a/one.wav", "x");
    const std::string dropped = disk.WriteFile("d/b/two words.wav", "x");
    ZFileFilter wav(ZString("wav"));

    std::unique_ptr<ZControl> window = PlainWindow("Drop", "tz-fileselector-drop", ZPoint{600, 400});
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    auto* selector =
        new ZFileSelector(window.get(), ZString("Sel"), ZString::FromUTF8(disk.Sub("d")), &wav, 0);
    window->Layouts.back()->InsertControl(selector);
    window->ShowWindow();
    window->RelayoutWindow();
    selector->SelectPath(ZString::FromUTF8(disk.Sub("d/a")));
    ASSERT_TRUE(RunUntil([&] { return sdl->IsWindowVisible(window.get()); }));

    // The drop's point is over the file list. The source carries the pointer
    // there (a test before may have left it anywhere on the shared display)
    // and drops on this window by its name, whatever else lies over it.
    const ZRect rect = sdl->GetWindowRect(window.get());
    const ZPoint at = testsupport::CentreOf(selector->list);
    const int x = rect.left + at.x, y = rect.top + at.y;

    std::string result = "not finished";
    std::atomic<bool> done{false};
    std::thread source([&] {
        result = xdndtest::DropFiles({dropped}, x, y, 4, true, "tz-fileselector-drop");
        done = true;
    });
    // The source may take most of its time on a loaded machine: the drop's
    // handling gets a wait of its own once the source is through.
    RunUntil([&] { return done.load(); });
    RunUntil([&] { return selector->list->GetSelectedFileName().ToStdString() == "two words.wav"; });
    source.join();
    EXPECT_EQ(result, "");
    EXPECT_EQ(selector->GetFolderPath().ToStdString(), disk.Sub("d/b"));
    EXPECT_EQ(selector->list->GetSelectedFileName().ToStdString(), "two words.wav");
}

} // namespace
