// A three-level progress dialog with its Cancel button and statistics in
// the program's default style, painted headless by the software drawer and
// kept as a golden picture.

#include <gtest/gtest.h>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

int64_t g_seconds = 0;
int64_t TestSeconds() {
    return g_seconds;
}

using ProgressDialogGolden = controltest::DefaultStyleTest;

TEST_F(ProgressDialogGolden, AThreeLevelProgressDialog) {
    window->Size = ZPoint{400, 300};
    window->ShowWindow();
    ZProgressDialog dialog(window.get(), MessageText(N("Preparing the offline installation folder")), 0, 4, 0,
                           true, 3, N("Offline installation"));
    dialog.localSeconds = &TestSeconds;
    dialog.RestartTiming();
    dialog.Show();
    dialog.SetLevel(MessageText(N("Downloading packages")), 0, 10, 0, 1);
    dialog.SetLevel(MessageText(N("Reverb.pkgz")), 0, 100, 0, 2);
    dialog.SetProgress(1, 0);
    dialog.SetProgress(6, 1);
    g_seconds += 95;
    dialog.SetProgress(50, 2, true);
    ZBitmap picture;
    ASSERT_TRUE(headless->GetScreenShot(&dialog, picture));
    testsupport::ExpectGolden(picture, "gui", "progressdialog-three-levels");
}

} // namespace
