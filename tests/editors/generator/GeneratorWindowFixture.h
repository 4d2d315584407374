#pragma once
// The signal generator's windows on the headless system with the test style
// and the dialogs: a generator, a plain owner control standing in for the
// editor, an optional fake host, audio files made by sox in a temporary
// folder, and the file selection window answered by the modal answerer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/ZAudioSamples.h"
#include "audio/generator/ZSignalGenerator.h"
#include "base/ZEvent.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TempFolder.h"

namespace generatortest {

using testsupport::ModalAnswerer;

// Counts the runs of a generator event and keeps the last argument.
struct GeneratorEventCounter : ZEventReceiver {
    void On(ZSignalGeneratorEventArgs& args) {
        ++count;
        last = args.words[0];
    }
    int32_t count = 0;
    int64_t last = -1;
};

struct NotifyCounter : ZEventReceiver {
    void On(ZNotifyEventArgs&) { ++count; }
    int32_t count = 0;
};

class GeneratorWindowTest : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        GlobalSettings().enableOpenGL = 0;
        highlightBefore = GetShowHighlightPosition();
        generator = std::make_unique<ZSignalGenerator>();
        owner = new ZGenericControl(window.get(), ZString("Editor"));
        window->Layouts.back()->InsertControl(owner);
    }
    void TearDown() override {
        ZPendingEventQueue::Global().ExecuteAll();
        generator.reset();
        SetShowHighlightPosition(highlightBefore);
        DialogTest::TearDown();
    }

    // A host with "Assignable" on or off.
    void AttachHost(bool assignable) {
        generator->editorData = &host;
        generator->assignable = assignable;
    }

    // A sox-made file in the temporary folder; its path.
    std::string Sox(const std::string& file, const std::vector<std::string>& synth) {
        std::vector<std::string> arguments{"-n", "-r", "44100",        "-b",   "16",
                                           "-c", "1",  disk.Sub(file), "synth"};
        arguments.insert(arguments.end(), synth.begin(), synth.end());
        EXPECT_TRUE(audiotest::RunTool("sox", arguments)) << file;
        return disk.Sub(file);
    }

    // The file selection window "File_AudioFileAnalysis" picks the path and is confirmed.
    static void Pick(ModalAnswerer& answerer, const std::string& path, const std::string& title) {
        answerer.Then("File_AudioFileAnalysis", [path, title](ZHeadlessWindowSystem&, ZControl* w) {
            auto* chooser = dynamic_cast<ZFileSelectionWindow*>(w);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->GetTitle().ToStdString(), title);
            chooser->selector->SelectPath(ZString::FromUTF8(path));
            ZControlEventArgs args;
            chooser->okButton->OnClick.ExecuteImmediately(args);
        });
    }
    // The error box is read and closed.
    static void AnswerError(ModalAnswerer& answerer, std::string* text) {
        answerer.Then("Error", [text](ZHeadlessWindowSystem&, ZControl* w) {
            if (auto* box = dynamic_cast<ZMessageBox*>(w); box && text)
                *text = ZCaptions::GetText(box->textStatic->caption).ToStdString();
            w->EndModal(1);
        });
    }

    static ZControl* Find(ZControl* root, const char* name) { return testsupport::FindControl(root, name); }

    std::unique_ptr<ZSignalGenerator> generator;
    ZControl* owner = nullptr;
    int host = 0;
    bool highlightBefore = true;
    testsupport::TempFolder disk;
};

// The signal generator's editor made from its element in a 900 x 700 window,
// its changes counted.
class GeneratorEditorTest : public GeneratorWindowTest {
protected:
    void SetUp() override {
        GeneratorWindowTest::SetUp();
        InstallGeneratorEditorControls();
        auto layout = testsupport::ParseXml(R"(<w><signalgeneratoreditor id="Gen"/></w>)");
        ZControl::CreateChildren(window.get(), *layout, true);
        editor = dynamic_cast<ZSignalGeneratorEditor*>(Find(window.get(), "Gen"));
        ASSERT_NE(editor, nullptr);
        editor->OnChange().Connect(&editorChanges, &NotifyCounter::On);
        window->Size = ZPoint{900, 700};
        Show();
    }
    ZSignalGenerator& G() { return editor->GetGenerator(); }

    ZSignalGeneratorEditor* editor = nullptr;
    NotifyCounter editorChanges;
};

} // namespace generatortest
