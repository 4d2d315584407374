// The installer's progress windows as the framework's progress dialog: the
// options and the installer's calls mapped onto the dialog, the cancellation
// reaching the caller, and nothing shown where nobody can see it.

#include <gtest/gtest.h>

#include "app/ZInstallerProgressDialog.h"
#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// Drives the installer's progress interface and looks at the framework dialog behind it. A test
// fills in the options, creates the progress object for the fixture's window and calls it as
// installer code would, while Shown finds the real dialog among the open windows for inspection.
// The progress object governs the dialog's life, so a pointer from Shown must not be used after
// the object is reset. Cancellation travels the other way, from a click in the dialog to an
// exception in a later progress call.
class InstallerProgress : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Show();
    }
    // The progress dialog the installer's window made, if any.
    static ZProgressDialog* Shown() {
        // Returns the first match, which is enough as these tests hold one progress object at a
        // time.
        for (ZControl* w : ZWindows::Get()->GetWindows())
            if (auto* dialog = dynamic_cast<ZProgressDialog*>(w)) return dialog;
        return nullptr;
    }
};

TEST_F(InstallerProgress, OptionsAndCallsReachTheDialog) {
    ZUiProgressOptions options;
    options.title = ZUiText("Loading offline installation data...");
    options.minimum = 0;
    options.maximum = 4;
    options.levels = 0;
    options.statistics = false;
    options.name = N("OfflineProgress");
    std::unique_ptr<ZUiProgressDialog> progress = CreateInstallerProgressDialog(window.get(), options);
    progress->Show();
    ZProgressDialog* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetTitle().ToStdString(), "Loading offline installation data...");
    EXPECT_EQ(dialog->name.ToStdString(), "OfflineProgress");
    // Zero levels in the options still give one bar, so level 0 can be used below.
    EXPECT_EQ(dialog->GetLevelCount(), 1);
    EXPECT_FALSE(dialog->cancelButton->flags.visible);
    EXPECT_FALSE(dialog->statisticsContainer->flags.visible);

    progress->SetLevelProgress(0, N("Reading the package database"), 24, 0, 10, 2);
    EXPECT_EQ(dialog->GetValue(0), 2);
    // The level's own range replaces the maximum of 4 from the options.
    EXPECT_EQ(dialog->bars[0]->maximum, 10);
    EXPECT_EQ(ZCaptions::GetText(dialog->infos[0]->GetCaption()).ToStdString(),
              "Reading the package database");
    // 25 lies above the maximum of 10 and is held there. Afterwards 5 plus the added 1.5 gives
    // 6.5.
    progress->SetProgress(0, 25);
    EXPECT_EQ(dialog->GetValue(0), 10);
    progress->SetProgress(0, 5);
    progress->AddProgress(0, 1.5);
    EXPECT_EQ(dialog->GetValue(0), 6.5);
    progress->SetText(0, N("Copying"), 24, true);
    EXPECT_EQ(ZCaptions::GetText(dialog->infos[0]->GetCaption()).ToStdString(), "Copying");
    // Hide only takes the dialog off the screen; it still exists until the reset below.
    progress->Hide();
    EXPECT_FALSE(dialog->IsWindowVisible());
    progress.reset();
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(InstallerProgress, ACancelConfirmedInTheDialogReachesTheCaller) {
    ZUiProgressOptions options;
    options.cancellable = true;
    options.maximum = 10;
    std::unique_ptr<ZUiProgressDialog> progress = CreateInstallerProgressDialog(window.get(), options);
    progress->Show();
    ZProgressDialog* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    testsupport::ModalAnswerer answerer(*headless);
    // The answer is arranged before the click, because the question box is modal and would
    // otherwise wait for someone to press its button.
    answerer.Click("Question", "Button0");
    headless->AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
    // The click is only queued here; it is handled while the next progress call runs.
    testsupport::TestInput(*headless, dialog, testsupport::TestInput::Queued)
        .ClickControl(dialog->cancelButton);
    headless->AdvanceTime(100);
    // This call takes in the click and the answered question, yet returns normally. The
    // cancellation is thrown from the calls after it, whichever method they use.
    progress->SetProgress(0, 1);
    EXPECT_TRUE(answerer.Done());
    EXPECT_THROW(progress->SetProgress(0, 2), ZException);
    EXPECT_THROW(progress->SetLevelProgress(0, N("x"), 24, 0, 1, 0), ZException);
}

TEST_F(InstallerProgress, NobodyToSeeItShowsNothing) {
    // Set before the dialog is created and shown, so the calls below run as if there were no
    // screen to show it on.
    headless->standsInForDisplay = true;
    std::unique_ptr<ZUiProgressDialog> progress =
        CreateInstallerProgressDialog(window.get(), ZUiProgressOptions());
    progress->Show();
    progress->SetLevelProgress(0, N("Working"), 24, 0, 1, 0.5);
    progress->Hide();
    headless->standsInForDisplay = false;
    // The progress object is still alive here, so a missing dialog means that none was made and
    // not that it was already destroyed.
    EXPECT_EQ(Shown(), nullptr);
}

} // namespace
