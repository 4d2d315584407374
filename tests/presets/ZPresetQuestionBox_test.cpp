// The corrupt-file question of the install-time merge in a message box:
// scripted to Yes, No, Ignore and closed on the GUI thread, asked by a merge
// running on a worker, and logged with the answer No where no window module
// runs.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/ZException.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "presets/ZPresetQuestionBox.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/support/ModalAnswerer.h"

namespace presettest {
namespace {

using testsupport::ModalAnswerer;
using testsupport::ReadFileBytes;
using testsupport::Z;

// The log tests expect this text with its tags, as the markup is parsed for the box but not for
// the log.
const char* const kQuestion = "<b>Preset file seems to be corrupt</b><p>Do you want to rewrite it?";

// The window is shown for each test because the box appears only over a shown window; otherwise
// the question is logged and answered No.
class PresetQuestionBox : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Show();
    }

    ZPresetQuestionBox question;
};

// Besides the three buttons, Enter and closing the box must both give No, the answer that does not
// rewrite the file.
TEST_F(PresetQuestionBox, ScriptedAnswersAndAClosedBox) {
    struct Case {
        const char* name;
        std::function<void(ModalAnswerer&)> script;
        ZPresetAnswer answer;
    };
    const Case cases[] = {
        {"Yes", [](ModalAnswerer& a) { a.Click("Question", "Button0"); }, ZPresetAnswer::Yes},
        {"No", [](ModalAnswerer& a) { a.Click("Question", "Button1"); }, ZPresetAnswer::No},
        {"Ignore", [](ModalAnswerer& a) { a.Click("Question", "Button2"); }, ZPresetAnswer::Ignore},
        {"Enter takes the default No", [](ModalAnswerer& a) { a.PressKey("Question", kKeyReturn); },
         ZPresetAnswer::No},
        {"closed by the window system",
         [](ModalAnswerer& a) { a.Inject("Question", ZNativeEvent{ZNativeEvent::kClose}); },
         ZPresetAnswer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers are prepared before the question is asked, because AskCorruptFile returns
        // only once the box is closed.
        ModalAnswerer answerer(*headless);
        int32_t buttons = 0;
        // Queued ahead of the script's answer, so the box is examined while it is still open.
        answerer.Then("Question", [&](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            // A failed ASSERT leaves just this lambda; buttons then stays 0 and the count check
            // below fails as well.
            ASSERT_NE(box, nullptr);
            buttons = box->GetButtonCount();
            // Over the window in front; the markup is parsed.
            EXPECT_EQ(box->WindowFields().OwnerWindow, window.get());
            EXPECT_EQ(ZCaptions::ImageKind(box->textStatic->GetCaption().Get()), -1);
            EXPECT_TRUE(ZCaptions::Fields(box->textStatic->GetCaption().Get()).document);
        });
        c.script(answerer);
        EXPECT_EQ(question.AskCorruptFile(nullptr, Z(kQuestion)), c.answer);
        EXPECT_EQ(buttons, 3);
        EXPECT_TRUE(answerer.Done());
    }
}

// Yes replaces the file with the shipped bytes, Ignore returns 0 and leaves it, and No makes the
// merge throw, also leaving it.
TEST_F(PresetQuestionBox, TheMergeOnAWorkerAsksOnTheGuiThread) {
    InstallPresetMerges();
    PresetHome presetHome;
    const std::string target = presetHome.temp.Sub("vst/Synth.presets");
    const std::string shipped = "<presets><preset name=\"Init\"/></presets>";
    struct Case {
        // Position in the box: 0 is Yes, 1 No, 2 Ignore.
        int32_t button;
        int32_t result; // -1: the merge threw
        bool rewritten;
    };
    for (const Case c :
         {Case{0, ZPresetManager::kShippedCopied, true}, Case{2, 0, false}, Case{1, -1, false}}) {
        SCOPED_TRACE(c.button);
        // Written again for each case, since the Yes case has replaced it. The text is no preset
        // tree, which is what raises the question.
        WriteAt(target, "$\n");
        ModalAnswerer answerer(*headless);
        answerer.Click("Question", "Button" + std::to_string(c.button));
        // Neither a result expected here nor the -1 for a throw, so a merge that did not run is
        // noticed.
        int32_t result = -2;
        testsupport::RunOnWorker(*headless, [&] {
            ZMemoryStream stream;
            stream.Attach(shipped.data(), (int64_t)shipped.size());
            ZString log;
            // Caught within the worker's function and turned into a number, so the exception does
            // not have to cross threads.
            try {
                result = ZPresetManager::MergeInstalledPresets(nullptr, Z(target), stream, ZDateTime(), log);
            } catch (const ZException&) {
                result = -1;
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadFileBytes(target), c.rewritten ? shipped : "$\n");
        EXPECT_TRUE(answerer.Done());
    }
    // The question is set for the whole program, not for one merge, so it is cleared before other
    // tests run.
    SetPresetQuestion(nullptr);
}

TEST_F(PresetQuestionBox, WithoutAShownWindowTheQuestionIsLoggedAndAnsweredNo) {
    // A silent run's main window is never shown: nobody would see the box.
    OpenLogFile(Z(home.folder.Sub("log")));
    // Undoes the Show of SetUp; the window still exists but is hidden.
    window->Hide();
    ModalAnswerer answerer(*headless); // any loop would fail the test
    EXPECT_EQ(question.AskCorruptFile(nullptr, Z(kQuestion)), ZPresetAnswer::No);
    // Closed before reading, so that the line is in the file.
    CloseLogFile();
    EXPECT_EQ(answerer.passes, 0);
    EXPECT_EQ(ReadFileBytes(home.folder.Sub("log/log.txt")), std::string(kQuestion) + "\r\n");
}

// Uses no control fixture, so there is no window system to show a box, and the answer must come
// without waiting.
TEST(PresetQuestionBoxWithoutWindows, TheQuestionIsLoggedAndAnsweredNo) {
    PresetHome home;
    OpenLogFile(Z(home.temp.MakeFolder("log")));
    ZPresetQuestionBox question;
    EXPECT_EQ(question.AskCorruptFile(nullptr, Z(kQuestion)), ZPresetAnswer::No);
    CloseLogFile();
    // The line the unwired question writes: the question itself.
    EXPECT_EQ(ReadFileBytes(home.temp.Sub("log/log.txt")), std::string(kQuestion) + "\r\n");
}

} // namespace
} // namespace presettest
