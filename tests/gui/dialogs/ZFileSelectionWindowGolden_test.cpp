// The file selection window in the program's default style, painted
// headless by the software drawer over a small temporary tree and kept as
// golden pictures: an open window with a two-entry filter and a save window
// with its file name field.

#include <gtest/gtest.h>

#include <string>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZEdit.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZFileFilter.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempFolder.h"

namespace {

class FileWindowGolden : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        InstallDialogs();
        for (const char* file : {"Takes/Take 1.wav", "Takes/Take 2.wav", "Takes/Take 10.wav",
                                 "Takes/loop.mp3", "Takes/notes.txt", "Loops/beat.wav"})
            disk.WriteFile(file, "x");
        disk.MakeFolder("Presets");
        filter.Add(ZString("MP3 files"), ZString("mp3"));
    }
    void TearDown() override {
        ZDialogService::Set(nullptr);
        DefaultStyleTest::TearDown();
    }
    // The window at 640 x 420, shown without a modal loop.
    ZBitmap Picture(ZFileSelectionWindow& w) {
        w.flags.autoSaveState = false;
        w.Size = ZPoint{640, 420};
        w.flags.sizeFollowsMinimum = false;
        w.ShowWindow();
        w.RelayoutWindow();
        w.FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap picture;
        EXPECT_TRUE(headless->GetScreenShot(&w, picture));
        return picture;
    }

    testsupport::TempFolder disk;
    ZFileFilter filter{ZString("Audio files"), ZString("wav")};
};

TEST_F(FileWindowGolden, AnOpenWindow) {
    ZFileSelectionWindow w(window.get(), ZString("Open"), false, ZString("Load audio file"), &filter,
                           ZString::FromUTF8(disk.Path()));
    w.NavigateTo(ZString("Takes"));
    w.SetFileName(ZString("Take 2.wav"));
    ZBitmap picture = Picture(w);
    testsupport::ExpectGolden(picture, "gui", "filewindow-open");
}

TEST_F(FileWindowGolden, ASaveWindow) {
    ZFileSelectionWindow w(window.get(), ZString("Save"), true, ZString("Save audio file"), &filter,
                           ZString::FromUTF8(disk.Path()));
    w.NavigateTo(ZString("Takes"));
    w.SetFileName(ZString("Take 1.wav"));
    w.fileNameField->SetText(ZString("Take 11"));
    ZBitmap picture = Picture(w);
    testsupport::ExpectGolden(picture, "gui", "filewindow-save");
}

} // namespace
