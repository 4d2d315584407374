// The folder window and the path selector on real temporary folders, run by
// the modal answerer: the remembered root and folder (also after "Cancel"),
// the path selector starting at its field's folder, its exact comparison,
// its root, and a restored path announced once.

#include <gtest/gtest.h>

#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace directoryselectiontest {

using testsupport::ModalAnswerer;

// The tests drive a ZDirectorySelectionWindow, opened directly or through a ZPathSelector, while a
// ModalAnswerer steers its tree and ends it. The answers must be queued before the window runs,
// because the modal call returns only after the window has ended. SetUp lays out the same folders
// under d for each test, and Sub turns a relative name into the full path that results are
// compared with. Selector tests go through MakeSelector, which hooks up the shared change counter,
// then RunSelect, and then RunPosted, since a chosen path is announced by a posted event.
class DirectorySelection : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // "Music" and "music" differ only in case, so the disk must tell them apart; the exact
        // comparison is tested with this pair. MakeFolder also creates the levels in between, such
        // as d/a.
        for (const char* folder : {"d/a/a1", "d/b", "d/Music", "d/music"})
            disk.MakeFolder(folder);
    }
    std::string Sub(const std::string& relative) const { return disk.Sub(relative); }
    static ZString Z(const std::string& text) { return ZString::FromUTF8(text); }
    static ZDirectorySelectionWindow* AsWindow(ZControl* w) {
        auto* window = dynamic_cast<ZDirectorySelectionWindow*>(w);
        EXPECT_NE(window, nullptr);
        return window;
    }
    // The window's buttons that end it.
    static int32_t RowButtons(ZControl& window) {
        // Looks at direct children only and skips buttons with modalValue 0, so tools that do not
        // end the window are left out of the count.
        int32_t count = 0;
        for (ZControl* child : window.GetChildren())
            if (auto* button = dynamic_cast<ZButton*>(child); button && button->modalValue != 0) ++count;
        return count;
    }
    // A path selector alone in the fixture's window, its change events counted.
    ZPathSelector* MakeSelector(const std::string& root = std::string()) {
        // Clearing first lets a test call this more than once, as the loop over cases and the
        // restore test do, and still have one selector alone in the window.
        ClearWindow();
        auto* selector = new ZPathSelector(window.get(), ZString("Folder"), Z(root));
        window->Layouts.back()->AddControl(selector);
        // The counter belongs to the fixture and keeps its count across calls, so a test that
        // makes a second selector sets it to zero itself.
        selector->OnChange().Connect(&changes, &controltest::ChangeCounter::On);
        Show();
        return selector;
    }
    // Runs the selector's window with the steps; the window's name is "Directory_Folder".
    void RunSelect(ZPathSelector* selector) {
        ZControlEventArgs args;
        // Calls the click handler directly instead of sending mouse input. It returns once the
        // queued steps have ended the window.
        selector->OnSelectClicked(args);
    }

    testsupport::TempFolder disk;
    controltest::ChangeCounter changes;
};

TEST_F(DirectorySelection, AWindowWithoutButtonsHoldsTheTreeItsToolsAndTheStrip) {
    ZDirectorySelectionWindow bare(window.get(), ZString("Bare"), ZString("Pick"), Z(Sub("d")), false);
    EXPECT_EQ(bare.name.ToStdString(), "Directory_Bare");
    EXPECT_EQ(bare.ClientControl, bare.tree);
    EXPECT_EQ(bare.tree->name.ToStdString(), "tree");
    EXPECT_EQ(bare.custom->name.ToStdString(), "custom");
    EXPECT_NE(testsupport::FindControl(&bare, "create"), nullptr);
    // The "create" tool found above does not count here; only the row asked for by the last
    // constructor argument brings buttons that end the window.
    EXPECT_EQ(RowButtons(bare), 0);
    ZDirectorySelectionWindow full(window.get(), ZString("Full"), ZString("Pick"), Z(Sub("d")), true);
    EXPECT_EQ(RowButtons(full), 2) << "Ok and Cancel";
}

// The window keeps its root and folder whenever it closes, "Cancel" included.
TEST_F(DirectorySelection, AReopenedWindowStartsAtTheLastRootAndFolderEvenAfterCancel) {
    // Each run has its own window name, so neither can pick up what the other one stored. Ending 2
    // is "Cancel" and 1 is "Ok".
    struct Run {
        const char* name;
        int32_t ending;
    } runs[] = {{"cancelled", 2}, {"accepted", 1}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const ZString name = Z(std::string("Pick") + run.name);
        const std::string windowName = "Directory_" + name.ToStdString();
        {
            // This scope destroys the first window before the second is built, so the second can
            // get its root and folder only from what was stored under the name.
            ModalAnswerer answerer(*headless);
            answerer.Then(windowName, [this](ZHeadlessWindowSystem&, ZControl* w) {
                ZDirectorySelectionWindow* window = AsWindow(w);
                // The root has to move first: a path outside the tree's root would select the root
                // instead of the folder.
                window->tree->ChangeRoot(Z(Sub("d")));
                window->tree->SelectPath(Z(Sub("d/a/a1")), false);
            });
            answerer.End(windowName, run.ending);
            ZDirectorySelectionWindow first(window.get(), name, ZString("Pick"), ZString(), true);
            EXPECT_EQ(first.ShowModal(), run.ending);
            EXPECT_TRUE(answerer.Done());
        }
        ModalAnswerer answerer(*headless);
        answerer.Then(windowName, [this](ZHeadlessWindowSystem&, ZControl* w) {
            ZDirectorySelectionWindow* window = AsWindow(w);
            EXPECT_EQ(window->tree->GetNodePath(nullptr).ToStdString(), Sub("d"));
            EXPECT_EQ(window->GetSelectedPath().ToStdString(), Sub("d/a/a1"));
            // The restored root is captioned with the plain word, although ChangeRoot in the first
            // run was given a full path.
            EXPECT_EQ(ZCaptions::GetText(window->tree->GetRootCaption()).ToStdString(), "Root");
            EXPECT_FALSE(window->tree->flags.enableSaveState) << "the tree's own state stays out";
        });
        answerer.End(windowName, 2);
        // The start path is empty, so the expected d and d/a/a1 cannot come from the constructor.
        ZDirectorySelectionWindow second(window.get(), name, ZString("Pick"), ZString(), true);
        second.ShowModal();
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(DirectorySelection, APathSelectorStartsAtItsFieldAndTakesTheChosenFullPath) {
    // The window of the same name remembers another folder; the field wins.
    {
        ModalAnswerer answerer(*headless);
        answerer.Then("Directory_Folder", [this](ZHeadlessWindowSystem&, ZControl* w) {
            AsWindow(w)->tree->SelectPath(Z(Sub("d/b")), false);
        });
        answerer.End("Directory_Folder", 1);
        // Named "Folder" like the field in MakeSelector, so both windows are "Directory_Folder"
        // and this one leaves d/b behind for the selector's window to find.
        ZDirectorySelectionWindow remembered(window.get(), ZString("Folder"), ZString("x"), ZString(), true);
        remembered.ShowModal();
    }
    ZPathSelector* selector = MakeSelector();
    selector->SetPath(Z(Sub("d/a")));
    ModalAnswerer answerer(*headless);
    answerer.Then("Directory_Folder", [this](ZHeadlessWindowSystem&, ZControl* w) {
        ZDirectorySelectionWindow* window = AsWindow(w);
        EXPECT_EQ(window->GetTitle().ToStdString(), "Select path");
        EXPECT_EQ(window->tree->GetNodePath(nullptr).ToStdString(), "") << "the whole computer";
        // Getting d/a and not the remembered d/b shows that the field's text took precedence.
        EXPECT_EQ(window->GetSelectedPath().ToStdString(), Sub("d/a"));
        window->tree->SelectPath(Z(Sub("d/a/a1")), false);
    });
    answerer.End("Directory_Folder", 1);
    RunSelect(selector);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(selector->GetPath().ToStdString(), Sub("d/a/a1"));
    RunPosted();
    // The counter is not cleared after SetPath, so this single change is the total for setting the
    // field and choosing d/a/a1 together.
    EXPECT_EQ(changes.count, 1);
}

TEST_F(DirectorySelection, OnlyAnotherTextIsAChangeAndCancelChangesNothing) {
    // In the second row the field holds d/Music and d/music is accepted, so the text differs and
    // one change is counted. In the third row ending 2 throws the choice d/a away, so the field
    // stays at d/b and nothing is counted.
    struct Case {
        const char* name;
        const char* field;  // below the temporary folder
        const char* chosen; // likewise
        int32_t ending;
        const char* after;
        int32_t changes;
    } cases[] = {
        {"the same folder", "d/b", "d/b", 1, "d/b", 0},
        {"a folder differing in case", "d/Music", "d/music", 1, "d/music", 1},
        {"cancel", "d/b", "d/a", 2, "d/b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPathSelector* selector = MakeSelector();
        selector->SetPath(Z(Sub(c.field)));
        // Cleared after SetPath, so neither the earlier rows nor filling the field can add to this
        // row's count.
        changes.count = 0;
        ModalAnswerer answerer(*headless);
        const std::string chosen = Sub(c.chosen);
        answerer.Then("Directory_Folder", [chosen](ZHeadlessWindowSystem&, ZControl* w) {
            AsWindow(w)->tree->SelectPath(Z(chosen), false);
        });
        answerer.End("Directory_Folder", c.ending);
        RunSelect(selector);
        EXPECT_TRUE(answerer.Done());
        // The change is posted, not sent during RunSelect; without this call the count would be
        // read too early.
        RunPosted();
        EXPECT_EQ(selector->GetPath().ToStdString(), Sub(c.after));
        EXPECT_EQ(changes.count, c.changes);
    }
}

TEST_F(DirectorySelection, ASelectorWithARootJoinsItWithTheFieldAndShowsRelativePaths) {
    ZPathSelector* selector = MakeSelector(Sub("d"));
    // The field holds only the part below the selector's root: "a" under d opens the window at
    // d/a, and choosing d/a/a1 comes back as "a/a1".
    selector->SetPath(ZString("a"));
    ModalAnswerer answerer(*headless);
    answerer.Then("Directory_Folder", [this](ZHeadlessWindowSystem&, ZControl* w) {
        ZDirectorySelectionWindow* window = AsWindow(w);
        // With a root given, the tree starts there instead of showing the whole computer.
        EXPECT_EQ(window->tree->GetNodePath(nullptr).ToStdString(), Sub("d"));
        EXPECT_EQ(window->GetSelectedPath().ToStdString(), Sub("d/a"));
        window->tree->SelectPath(Z(Sub("d/a/a1")), false);
    });
    answerer.End("Directory_Folder", 1);
    RunSelect(selector);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(selector->GetPath().ToStdString(), "a/a1");
}

TEST_F(DirectorySelection, ARestoredPathIsAnnouncedOnceAndTypingPostsChanges) {
    ZPathSelector* selector = MakeSelector();
    selector->SetPath(Z(Sub("d/b")));
    ZXMLItem state(ZString("Folder"));
    selector->SaveState(state);

    // A fresh selector with an empty field, so the path checked below can only come from the saved
    // state.
    ZPathSelector* restored = MakeSelector();
    changes.count = 0;
    restored->LoadState(state);
    EXPECT_EQ(restored->GetPath().ToStdString(), Sub("d/b"));
    EXPECT_EQ(changes.count, 1) << "at once, while the state loads";
    RunPosted();
    EXPECT_EQ(changes.count, 1) << "and not again";

    restored->pathField->SetFocus();
    restored->pathField->InsertCharacter('x');
    // The field's change, then the selector's.
    RunPosted();
    // Handling the field's event posts the selector's own, which the first round does not deliver.
    // This second round brings the count from 1 to 2.
    RunPosted();
    EXPECT_EQ(changes.count, 2);
}

} // namespace directoryselectiontest
