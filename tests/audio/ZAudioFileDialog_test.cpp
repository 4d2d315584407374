// LoadAudioFileDialog on WAV files made by sox in a temporary home, the
// window answered by the modal answerer: a file loaded and named after its
// path, a cancelled window, and a file cut short reported in an error box.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/ZAudioFileDialog.h"
#include "audio/ZAudioSamples.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/markup/ZCaptions.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ModalAnswerer;
namespace fs = std::filesystem;

// Each test gets its own folder with one good and one truncated file. Answers are queued before
// LoadAudioFileDialog is called, because that call returns only after its modal windows have been
// closed.
class AudioFileDialog : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        // The base fixture comes first: it provides the headless window system and the parent
        // window used by the tests.
        DialogTest::SetUp();
        disk.MakeFolder("takes");
        // With -n sox reads no input and synthesizes the tone: 0.1 seconds at 8000 Hz, mono, 16
        // bits.
        ASSERT_TRUE(audiotest::RunTool("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16",
                                               disk.Sub("takes/tone.wav"), "synth", "0.1", "sine", "440"}));
        // The same file cut inside its format chunk.
        const std::string whole = testsupport::ReadFileBytes(disk.Sub("takes/tone.wav"));
        // The RIFF header takes 12 bytes and the chunk header 8, which leaves 10 of the 16 bytes
        // of format fields.
        disk.WriteFile("takes/short.wav", whole.substr(0, 30));
    }
    // The window picks the file and is confirmed with "Ok".
    void Pick(ModalAnswerer& answerer, const std::string& file) {
        const std::string path = disk.Sub(file);
        // The path is captured by value because the handler runs after Pick has returned.
        answerer.Then("File_LoadAudio", [path](ZHeadlessWindowSystem&, ZControl* w) {
            auto* window = dynamic_cast<ZFileSelectionWindow*>(w);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetTitle().ToStdString(), "Load audio file");
            window->selector->SelectPath(ZString::FromUTF8(path));
            ZControlEventArgs args;
            // Fires the button's own click event instead of ending the window by hand, so the
            // dialog's confirm handling is exercised too.
            window->okButton->OnClick.ExecuteImmediately(args);
        });
    }

    testsupport::TempFolder disk;
};

TEST_F(AudioFileDialog, LoadsTheChosenFileAndNamesTheSamplesAfterIt) {
    ModalAnswerer answerer(*headless);
    Pick(answerer, "takes/tone.wav");
    ZAudioSamples samples;
    ZString path;
    EXPECT_TRUE(LoadAudioFileDialog(window.get(), samples, ZString(), ZString(), &path));
    // Checks that the queued answers were used up; without it, a window that never opened could go
    // unnoticed.
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(path.ToStdString(), disk.Sub("takes/tone.wav"));
    EXPECT_EQ(samples.Name.ToStdString(), disk.Sub("takes/tone.wav"));
    // 0.1 seconds at 8000 Hz is 800 frames.
    EXPECT_EQ(samples.Length, 800);
}

TEST_F(AudioFileDialog, ACancelledWindowLoadsNothing) {
    ModalAnswerer answerer(*headless);
    // Ends the window with result 2, which the dialog function must treat as a cancel.
    answerer.End("File_LoadAudio", 2);
    ZAudioSamples samples;
    // A marker value, to show that a cancel leaves the caller's path alone instead of clearing it.
    ZString path("untouched");
    EXPECT_FALSE(LoadAudioFileDialog(window.get(), samples, ZString(), ZString(), &path));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(path.ToStdString(), "untouched");
    EXPECT_EQ(samples.Length, 0);
}

TEST_F(AudioFileDialog, AFileCutShortIsReportedByItsPath) {
    ModalAnswerer answerer(*headless);
    Pick(answerer, "takes/short.wav");
    // Queued second, since the error box appears only after the file window has been confirmed.
    // The box names the file and does not pass on the reader's own message.
    answerer.Then("Error", [this](ZHeadlessWindowSystem&, ZControl* w) {
        auto* box = dynamic_cast<ZMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ZCaptions::GetText(box->textStatic->caption).ToStdString(),
                  "Error loading file \"" + disk.Sub("takes/short.wav") + "\".");
        w->EndModal(1);
    });
    ZAudioSamples samples;
    // Called without the optional arguments, so a caller need not ask for the path.
    EXPECT_FALSE(LoadAudioFileDialog(window.get(), samples));
    EXPECT_TRUE(answerer.Done());
}

} // namespace
