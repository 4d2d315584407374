// The file selection window on a temporary home, run by the modal answerer:
// open and save runs (names with and without the extension, an empty one,
// existing files answered no and yes, a path with markup characters), the
// filter menu, the state written after "Ok" and not after "Cancel", the
// path field, a double click ending the window, and "Locate" through a
// recording stand-in for the desktop's opener.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZFileFilter.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace fileselectionwindowtest {

using testsupport::ModalAnswerer;
namespace fs = std::filesystem;

// The tests run a ZFileSelectionWindow over a small temporary tree and check what it returns and
// what it remembers. Those that need a modal run first queue steps and expected message boxes on a
// ModalAnswerer, because ShowModal does not return until the script ends the window. Step works on
// the file window, Expect answers a message box raised in between, and answerer.Done() afterwards
// shows that the whole script was used up. The windows share the id "Take", so the state confirmed
// by one is what the next one opens with. The remaining tests call the window directly without
// showing it.
class FileWindow : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* file : {"d/a/take.wav", "d/a/loop.mp3", "d/a/notes.txt", "d/b/other.wav"})
            disk.WriteFile(file, "x");
        // Entry 0 is the wav filter given where the member is declared, so this one becomes entry
        // 1. TheFilterMenuSwitchesTheListedFiles relies on that order.
        filter.Add(ZString("MP3 files"), ZString("mp3"));
    }
    static ZString Z(const std::string& text) { return ZString::FromUTF8(text); }
    std::string Sub(const std::string& relative) const { return disk.Sub(relative); }
    // Uses EXPECT rather than ASSERT because an ASSERT can only stand in a function returning
    // void.
    static ZFileSelectionWindow* AsWindow(ZControl* w) {
        auto* window = dynamic_cast<ZFileSelectionWindow*>(w);
        EXPECT_NE(window, nullptr);
        return window;
    }
    // A step of the window's script.
    void Step(ModalAnswerer& answerer, const std::function<void(ZFileSelectionWindow*)>& step) {
        // The step is captured by value: it runs later, inside ShowModal, when the caller's
        // temporary is gone. A window built with the id "Take" is awaited under the name
        // "File_Take".
        answerer.Then("File_Take", [step](ZHeadlessWindowSystem&, ZControl* w) { step(AsWindow(w)); });
    }
    static void Expect(ModalAnswerer& answerer, const std::string& title, const std::string& words,
                       int32_t ending) {
        // Strings are taken by value for the same reason: the box appears long after this call has
        // returned.
        answerer.Then(title, [words, ending](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // The caption's plain text and its markup text are put one after the other, so the
            // words are found in either of them.
            std::string text = ZCaptions::GetText(box->textStatic->caption).ToStdString();
            text += dialogtest::MarkupText(box->textStatic->caption);
            EXPECT_NE(text.find(words), std::string::npos) << text;
            // The ending is the box's answer as a number: the tests use 1 for the information box,
            // and 3 for yes and 4 for no on the question.
            w->EndModal(ending);
        });
    }
    static void ClickOk(ZFileSelectionWindow* w) {
        ZControlEventArgs args;
        w->okButton->OnClick.ExecuteImmediately(args);
    }

    testsupport::TempFolder disk;
    // The windows are given a pointer to this filter. They are locals of the test bodies and so
    // are gone before the fixture's members are destroyed.
    ZFileFilter filter{ZString("Audio files"), ZString("wav")};
};

// The script alternates window, box, window: the refusal must leave the window running, or the
// second step would never be reached and Done() would fail.
TEST_F(FileWindow, OpenModeWantsAnExistingFile) {
    ModalAnswerer answerer(*headless);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        // Only a save window has a field for typing a name; in open mode the name comes from the
        // list.
        EXPECT_EQ(w->fileNameField, nullptr);
        ASSERT_NE(w->filterButton, nullptr);
        // A folder without files: nothing is selected.
        w->selector->SelectPath(Z(Sub("d")));
        ClickOk(w);
    });
    Expect(answerer, "Information", "You have to select a file.", 1);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        w->selector->SelectPath(Z(Sub("d/a/take.wav")));
        ClickOk(w);
    });
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                ZString());
    EXPECT_EQ(window.ShowModal(), 1);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(window.GetFilePath().ToStdString(), Sub("d/a/take.wav"));
}

// The extension of the current filter, wav, is added unless the name already ends in it in either
// case. So "NEW.WAV" stays as typed, while "new.mp3" becomes "new.mp3.wav" because mp3 belongs to
// the other entry.
TEST_F(FileWindow, SaveModeAppendsTheExtensionOnceAndRefusesAnEmptyName) {
    struct Case {
        const char* typed;
        const char* saved; // below d/a; null: "select a file"
    } cases[] = {
        {"new", "new.wav"},         {"new.wav", "new.wav"}, {"NEW.WAV", "NEW.WAV"},
        {"new.mp3", "new.mp3.wav"}, {"", nullptr},
    };
    // The first two cases both give "new.wav", yet no rewrite question is scripted for the second:
    // the window only returns a path and creates no file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalAnswerer answerer(*headless);
        const std::string typed = c.typed;
        Step(answerer, [this, typed](ZFileSelectionWindow* w) {
            w->selector->SelectPath(Z(Sub("d/a")));
            w->fileNameField->SetText(Z(typed));
            ClickOk(w);
        });
        if (!c.saved) {
            Expect(answerer, "Information", "You have to select a file.", 1);
            // The refused window is still open after the box, so the script has to cancel it with
            // 2 for ShowModal to return.
            answerer.End("File_Take", 2);
        }
        ZFileSelectionWindow window(this->window.get(), ZString("Take"), true, ZString("Save"), &filter,
                                    ZString());
        const int32_t result = window.ShowModal();
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(result, c.saved ? 1 : 2);
        if (c.saved) {
            EXPECT_EQ(window.GetFilePath().ToStdString(), Sub(std::string("d/a/") + c.saved));
        }
    }
}

TEST_F(FileWindow, AnExistingFileIsRewrittenOnlyAfterYesAndItsNameIsShownAsText) {
    // The folder's name holds characters that mean something in markup; the question has to show
    // them unchanged.
    disk.WriteFile("d/x<y>&z/song.wav", "x");
    ModalAnswerer answerer(*headless);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        w->selector->SelectPath(Z(Sub("d/x<y>&z/song.wav")));
        ZFileList* list = w->selector->list;
        EXPECT_EQ(list->GetSelectedFileName().ToStdString(), "song.wav");
        // The extension is hidden in the field and added again on "Ok". The path therefore comes
        // back to the existing song.wav, which is what raises the question.
        w->SetFileName(ZString("song.wav"));
        EXPECT_EQ(w->fileNameField->GetText().ToStdString(), "song") << "shown without the extension";
        ClickOk(w);
    });
    const std::string question = "Are you sure you want to rewrite the file?" + Sub("d/x<y>&z/song.wav");
    // Answer 4 returns to the window with nothing confirmed, so the next step can click "Ok"
    // again. Answer 3 then lets ShowModal return 1.
    Expect(answerer, "Question", question, 4);
    Step(answerer, [](ZFileSelectionWindow* w) { ClickOk(w); });
    Expect(answerer, "Question", question, 3);
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), true, ZString("Save"), &filter,
                                ZString());
    EXPECT_EQ(window.ShowModal(), 1);
    EXPECT_TRUE(answerer.Done());
}

TEST_F(FileWindow, TheFilterMenuSwitchesTheListedFiles) {
    ModalAnswerer answerer(*headless);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        w->selector->SelectPath(Z(Sub("d/a")));
        EXPECT_EQ(ZCaptions::GetText(w->filterButton->GetCaption()).ToStdString(), "Audio files (wav)");
        ZControlEventArgs args;
        w->filterButton->OnClick.ExecuteImmediately(args);
        ZPopupMenu* menu = w->GetFilterMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetCount(), 2);
        menu->SetCurrentItem(1, false);
        menu->ChooseCurrent();
        // The menu's choice is delivered through the pending queue. It is run here by hand because
        // the checks below are still inside the step.
        ZPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(w->GetFilterIndex(), 1);
        EXPECT_EQ(ZCaptions::GetText(w->filterButton->GetCaption()).ToStdString(), "MP3 files (mp3)");
        // Of the three files in d/a only loop.mp3 passes the new filter.
        EXPECT_EQ(w->selector->list->GetCount(), 1);
        w->selector->SelectPath(Z(Sub("d/a/loop.mp3")));
        ClickOk(w);
    });
    {
        // The block destroys this window before the second one is built under the same id.
        ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                    ZString());
        EXPECT_EQ(window.ShowModal(), 1);
        EXPECT_TRUE(answerer.Done());
    }
    // Reopened: the filter, the folder and the file the user confirmed.
    ModalAnswerer again(*headless);
    // The second window is given no folder and no file, so all the values checked here come from
    // the state saved by the first.
    Step(again, [this](ZFileSelectionWindow* w) {
        EXPECT_EQ(w->GetFilterIndex(), 1);
        EXPECT_EQ(w->GetFolderPath().ToStdString(), Sub("d/a"));
        // With no root folder given the field shows the full path; under a root it shows the path
        // below it, as in ThePathFieldMovesOnlyToAFolderThatExists.
        EXPECT_EQ(w->pathField->GetText().ToStdString(), Sub("d/a"));
        EXPECT_EQ(w->GetFileName().ToStdString(), "loop.mp3");
    });
    again.End("File_Take", 2);
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                ZString());
    window.ShowModal();
    EXPECT_TRUE(again.Done());
}

TEST_F(FileWindow, ACancelledWindowLeavesTheStateItHad) {
    // The first run confirms d/a/take.wav with 1, the second moves to d/b/other.wav and is
    // cancelled with 2. The third window below must still open on the first run's choice.
    for (const auto& [folder, ending] : {std::pair{"d/a", 1}, std::pair{"d/b", 2}}) {
        ModalAnswerer answerer(*headless);
        const std::string path = Sub(std::string(folder) + "/" + (ending == 1 ? "take.wav" : "other.wav"));
        Step(answerer, [path](ZFileSelectionWindow* w) { w->selector->SelectPath(Z(path)); });
        answerer.End("File_Take", ending);
        ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                    ZString());
        window.ShowModal();
        EXPECT_TRUE(answerer.Done());
    }
    ModalAnswerer answerer(*headless);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        EXPECT_EQ(w->GetFolderPath().ToStdString(), Sub("d/a"));
        EXPECT_EQ(w->GetFileName().ToStdString(), "take.wav");
    });
    answerer.End("File_Take", 2);
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                ZString());
    window.ShowModal();
    EXPECT_TRUE(answerer.Done());
}

TEST_F(FileWindow, ThePathFieldMovesOnlyToAFolderThatExists) {
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                Z(Sub("d")));
    // The name is resolved below the root "d" given to the constructor, and the field shows it
    // relative to that root.
    window.NavigateTo(ZString("a"));
    EXPECT_EQ(window.GetFolderPath().ToStdString(), Sub("d/a"));
    EXPECT_EQ(window.pathField->GetText().ToStdString(), "a");
    // A folder that does not exist leaves the selection where it was, at d/a.
    window.NavigateTo(ZString("missing"));
    EXPECT_EQ(window.GetFolderPath().ToStdString(), Sub("d/a"));
    // Typed under a root: taken below it.
    window.pathField->SetText(ZString("b"));
    ZNotifyEventArgs args;
    window.pathField->OnEnter.ExecuteImmediately(args);
    EXPECT_EQ(window.GetFolderPath().ToStdString(), Sub("d/b"));
}

TEST_F(FileWindow, ADoubleClickOnAFileEndsTheWindowAndTellsOfIt) {
    controltest::ChangeCounter chosen;
    ModalAnswerer answerer(*headless);
    Step(answerer, [this](ZFileSelectionWindow* w) {
        w->selector->SelectPath(Z(Sub("d/a/take.wav")));
        ZControlEventArgs args;
        // No "Ok" is clicked in this script: the double click alone has to make ShowModal return
        // 1.
        w->selector->list->OnDoubleClick().ExecuteImmediately(args);
        // What the window manager's timer does while the window runs.
        ZPendingEventQueue::Global().ExecuteAll();
    });
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                ZString());
    window.OnFileChosen.Connect(&chosen, &controltest::ChangeCounter::On);
    EXPECT_EQ(window.ShowModal(), 1);
    // The chosen event arrives through posted events. Two rounds also deliver what the first round
    // posts, and the count of exactly 1 shows that it is not sent twice.
    RunPosted();
    RunPosted();
    EXPECT_EQ(chosen.count, 1);
    EXPECT_EQ(window.GetFilePath().ToStdString(), Sub("d/a/take.wav"));
}

TEST_F(FileWindow, LocateOpensTheFolderWithTheDesktopsOpener) {
    const std::string script =
        disk.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" + disk.Sub("seen") + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    testsupport::ScopedEnv path{"PATH", disk.Sub("bin") + ":/usr/bin:/bin"};
    ZFileSelectionWindow window(this->window.get(), ZString("Take"), false, ZString("Open"), &filter,
                                ZString());
    ASSERT_NE(window.locateButton, nullptr);
    ZControlEventArgs args;
    // At this point no folder below the computer is selected, so this click must start nothing.
    // Only the second click, with d/a selected, may leave a trace.
    window.locateButton->OnClick.ExecuteImmediately(args);
    window.selector->SelectPath(Z(Sub("d/a")));
    window.locateButton->OnClick.ExecuteImmediately(args);
    // The opener runs on its own, so its output is polled for: 500 waits of 10 ms, about five
    // seconds at most.
    for (int i = 0; i < 500 && testsupport::ReadFileBytes(disk.Sub("seen")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One path and one '|' mean one call with one argument; a call from the first click would have
    // added more.
    EXPECT_EQ(testsupport::ReadFileBytes(disk.Sub("seen")), Sub("d/a") + "|")
        << "the computer itself is not opened";

    ZFileSelectionWindow bare(this->window.get(), ZString("Bare"), false, ZString("Open"), &filter, ZString(),
                              ZFileSelectionWindow::kStandardSelectorOptions |
                                  ZFileSelectionWindow::kNoPathRow);
    EXPECT_EQ(bare.locateButton, nullptr);
    // Without the path row the locate button is not made at all, while the path field still exists
    // and is only hidden.
    EXPECT_FALSE(bare.pathField->flags.visible);
}

} // namespace fileselectionwindowtest
