// The file selector on real temporary folders: listing through the filter,
// an inaccessible folder, selecting by path without the tree's event,
// Previous, Next and Random (seeded), drops on an enabled and a disabled
// selector (also through the window's drop path), the options, the saved
// state's load order and the "fileselector" element.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ZRandom.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace fileselectortest {

namespace fs = std::filesystem;

// The tests build a ZFileSelector on a temporary tree with Make and look at it through three
// readers: Folder for the tree's choice, Items for the listed files and Current for the selected
// one. Selecting a path moves the tree, and the list follows with the files that pass the filter.
// The selector's events are posted, so a test calls RunPosted before it reads the three counters.
// Make sets those counters back to zero, so they count only what the test itself causes.
class FileSelector : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* file :
             {"d/a/one.wav", "d/a/two.wav", "d/a/three.wav", "d/a/notes.txt", "d/b/only.wav"})
            disk.WriteFile(file, "x");
        disk.MakeFolder("d/empty");
    }
    static ZString Z(const std::string& text) { return ZString::FromUTF8(text); }
    std::string Sub(const std::string& relative) const { return disk.Sub(relative); }
    ZFileSelector* Make(const std::string& root, const ZFileFilter* filter, uint16_t options = 0) {
        // An earlier selector is cleared away first, so a test may call Make several times but
        // must then use only the newest pointer.
        ClearWindow();
        auto* selector = new ZFileSelector(window.get(), ZString("Sel"), Z(root), filter, options);
        window->Layouts.back()->AddControl(selector);
        selector->OnFolderChanged.Connect(&folderChanges, &controltest::ChangeCounter::On);
        selector->OnFileChosen.Connect(&chosen, &controltest::ChangeCounter::On);
        selector->OnChange().Connect(&changes, &controltest::ChangeCounter::On);
        window->Size = ZPoint{600, 400};
        Show();
        RunPosted();
        // Showing the window and running the posted events may already raise events; the reset
        // comes after them so that they are not counted.
        folderChanges.count = chosen.count = changes.count = 0;
        return selector;
    }
    // The list's items by name, joined by '|'.
    static std::string Items(ZFileSelector* s) {
        std::string out;
        for (int32_t i = 0; i < s->list->GetCount(); ++i)
            out += (i ? "|" : "") + s->list->GetFileItem(i)->GetName().ToStdString();
        return out;
    }
    static std::string Current(ZFileSelector* s) { return s->list->GetSelectedFileName().ToStdString(); }
    static std::string Folder(ZFileSelector* s) { return s->GetFolderPath().ToStdString(); }

    testsupport::TempFolder disk;
    ZFileFilter wav{ZString("wav")};
    controltest::ChangeCounter folderChanges, chosen, changes;
};

TEST_F(FileSelector, ListsTheSelectedFolderThroughTheFilterAndEmptiesAnInaccessibleOne) {
    ZFileSelector* s = Make(Sub("d"), &wav);
    EXPECT_EQ(Folder(s), Sub("d"));
    // The folder d holds only subfolders, and the list shows files only.
    EXPECT_EQ(Items(s), "");
    s->SelectPath(Z(Sub("d/a")));
    // The items are in name order, and notes.txt is kept out by the filter.
    EXPECT_EQ(Items(s), "one.wav|three.wav|two.wav");
    EXPECT_TRUE(s->list->flags.enabled);
    // The folder vanishes behind the selector's back, and only the refresh makes it notice. The
    // list must then be disabled as well as emptied, which sets it apart from a folder that merely
    // has no matching files.
    fs::remove_all(Sub("d/a"));
    s->RefreshFileList(ZString());
    EXPECT_FALSE(s->list->flags.enabled);
    EXPECT_EQ(s->list->GetCount(), 0);
    s->SelectPath(Z(Sub("d/b")));
    EXPECT_TRUE(s->list->flags.enabled);
    EXPECT_EQ(Items(s), "only.wav");
}

TEST_F(FileSelector, AFolderThatCannotBeReadDisablesAndEmptiesTheList) {
    const std::string locked = Sub("d/a");
    ZFileSelector* s = Make(Sub("d"), &wav);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Gives the mode back on every way out, including the skip below, so that the temporary folder
    // can be removed. It is declared before the privilege guard and is therefore destroyed after
    // it.
    struct Restore {
        std::string path;
        ~Restore() { ::chmod(path.c_str(), 0755); }
    } restore{locked};
    // Root reads any folder: as a user would, for this test.
    // The temporary folder (mode 0700) lets the stand-in user through to its content.
    ASSERT_EQ(::chmod(disk.Path().c_str(), 0755), 0);
    dialogtest::WithoutPermissionOverride unprivileged;
    if (!unprivileged.Active()) GTEST_SKIP() << "the permission overrides cannot be dropped here";
    s->SelectPath(Z(locked));
    // The tree still moves to the locked folder; only its list stays empty and disabled.
    EXPECT_EQ(Folder(s), locked);
    EXPECT_FALSE(s->list->flags.enabled);
    EXPECT_EQ(s->list->GetCount(), 0);
    s->SelectPath(Z(Sub("d/b")));
    EXPECT_TRUE(s->list->flags.enabled);
    EXPECT_EQ(Items(s), "only.wav");
}

TEST_F(FileSelector, SelectingAFilePathSelectsItsFolderAndTheFileWithoutTheTreesEvent) {
    // Without a filter every file is listed, so notes.txt appears here.
    ZFileSelector* s = Make(Sub("d"), nullptr);
    s->SelectPath(Z(Sub("d/a/two.wav")));
    EXPECT_EQ(Folder(s), Sub("d/a"));
    EXPECT_EQ(Current(s), "two.wav");
    EXPECT_EQ(Items(s), "notes.txt|one.wav|three.wav|two.wav");
    s->SelectPath(Z(Sub("d/a/one.wav")));
    EXPECT_EQ(Current(s), "one.wav");
    // The queue must run before the count is read, otherwise an event still waiting would go
    // unseen and the zero would prove nothing.
    RunPosted();
    EXPECT_EQ(folderChanges.count, 0);
    // The user's choice in the tree is announced.
    s->tree->SelectPath(Z(Sub("d/b")), true);
    // The user's choice needs two rounds, because handling the first may post the event that is
    // counted.
    RunPosted();
    RunPosted();
    EXPECT_EQ(folderChanges.count, 1);
    EXPECT_EQ(Items(s), "only.wav");
}

// The list is one, three, two at indices 0, 1 and 2, and the test starts at index 2. A step of +1
// stays at 2, two steps of -1 lead to 1 and 0, and a further -1 stays at 0. Each of the four still
// announces a chosen file.
TEST_F(FileSelector, PreviousAndNextStopAtTheEndsAndStillChoose) {
    ZFileSelector* s = Make(Sub("d"), &wav, ZFileSelector::kStepButtons);
    s->SelectPath(Z(Sub("d/a/two.wav")));
    struct Step {
        int32_t step;
        const char* current;
        // A running total over all the steps so far, not a count for one step.
        int32_t chosen;
    } steps[] = {{+1, "two.wav", 1}, {-1, "three.wav", 2}, {-1, "one.wav", 3}, {-1, "one.wav", 4}};
    for (const Step& step : steps) {
        s->Step(step.step);
        RunPosted();
        EXPECT_EQ(Current(s), step.current);
        EXPECT_EQ(chosen.count, step.chosen);
    }
    // The folder d/b lists a single file, so neither a step nor a random pick may announce
    // anything.
    s->SelectPath(Z(Sub("d/b")));
    chosen.count = 0;
    s->Step(+1);
    s->PickRandom();
    RunPosted();
    EXPECT_EQ(chosen.count, 0) << "one item: nothing to step to";
    EXPECT_NE(testsupport::FindControl(s, "Previous"), nullptr);
    EXPECT_NE(testsupport::FindControl(s, "Random"), nullptr);
    EXPECT_NE(testsupport::FindControl(s, "Next"), nullptr);
}

TEST_F(FileSelector, RandomTakesTheIndexFromTheSharedState) {
    ZFileSelector* s = Make(Sub("d"), &wav);
    s->SelectPath(Z(Sub("d/a")));
    for (uint64_t seed : {1ull, 0x123456789ABCull, 0xFFFFFFFFFFFFull}) {
        // The expected index is worked out on a copy: StepRandom advances it in place, and the
        // remainder by 3 fits the three wav files in d/a.
        uint64_t expected = seed;
        const int32_t index = (int32_t)(StepRandom(expected) % 3u);
        RandomState = seed;
        chosen.count = 0;
        s->PickRandom();
        RunPosted();
        EXPECT_EQ(s->list->GetCurrent(), index) << seed;
        // The shared state must equal the copy advanced once, so a pick may draw exactly one
        // number.
        EXPECT_EQ(RandomState.load(), expected);
        EXPECT_EQ(chosen.count, 1);
    }
}

TEST_F(FileSelector, ADropSelectsTheFirstFileOfAnEnabledSelector) {
    ZFileSelector* s = Make(Sub("d"), &wav);
    ZStringArray files;
    // An empty drop is refused, as there is no first file to select.
    EXPECT_FALSE(s->AcceptFiles(files));
    // The two files lie in different folders, so the result shows clearly that the first one
    // decides and the second is ignored.
    files.Add(Z(Sub("d/a/three.wav")));
    files.Add(Z(Sub("d/b/only.wav")));
    EXPECT_TRUE(s->AcceptFiles(files));
    EXPECT_EQ(Folder(s), Sub("d/a"));
    EXPECT_EQ(Current(s), "three.wav");
    // Nothing that the tree cannot reach.
    for (const std::string& unreachable : {disk.Path(), Sub("d/a/missing.wav")}) {
        ZStringArray outside;
        outside.Add(Z(unreachable));
        // The first path lies above the selector's root, the second below it but does not exist. A
        // refused drop must leave the current file alone.
        EXPECT_FALSE(s->AcceptFiles(outside)) << unreachable;
        EXPECT_EQ(Current(s), "three.wav");
    }
    s->SetEnabled(false);
    ZStringArray other;
    other.Add(Z(Sub("d/b/only.wav")));
    EXPECT_FALSE(s->AcceptFiles(other));
    EXPECT_EQ(Current(s), "three.wav");
    // Through the window's drop path, as the window system delivers it.
    s->SetEnabled(true);
    EXPECT_TRUE(window->flags.acceptsDroppedFiles);
    // The event names the window but no position, so the pointer is put over the list to decide
    // which control receives the files.
    CursorAt(window.get(), testsupport::CentreOf(s->list));
    ZNativeEvent drop{.kind = ZNativeEvent::kDropFiles, .window = window.get()};
    drop.files = {Z(Sub("d/b/only.wav"))};
    headless->Dispatch(drop);
    EXPECT_EQ(Folder(s), Sub("d/b"));
    EXPECT_EQ(Current(s), "only.wav");
}

// Icons are left out only when the filter has a single extension. With two extensions or no filter
// at all they are shown.
TEST_F(FileSelector, OptionsDecideCaptionsToolsIconsAndTheTree) {
    ZFileFilter two(ZString("wav;mp3"));
    struct Case {
        const char* name;
        const ZFileFilter* filter;
        uint16_t options;
        bool icons, splitter, tools;
    } cases[] = {
        {"element options, one extension", &wav, ZFileSelector::kElementOptions, false, true, true},
        {"element options, two extensions", &two, ZFileSelector::kElementOptions, true, true, true},
        {"element options, no filter", nullptr, ZFileSelector::kElementOptions, true, true, true},
        {"list only", &wav, ZFileSelector::kListOnly, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZFileSelector* s = Make(Sub("d"), c.filter, c.options);
        // The row height serves as the sign for icons, since it is what the icons change.
        EXPECT_EQ(s->list->itemHeight == 18, c.icons) << "icons make rows 18 high";
        EXPECT_EQ(s->splitter != nullptr, c.splitter);
        // In list-only mode the tree is hidden but still made, so s->tree may be used in every
        // case.
        EXPECT_EQ(s->tree->flags.visible, c.splitter);
        EXPECT_EQ(testsupport::FindControl(s, "rename") != nullptr, c.tools);
        if (!c.splitter) {
            // With no splitter between tree and list, the list itself fills the selector.
            EXPECT_EQ(s->ClientControl, s->list);
        }
    }
    // Both titles are set even though the tree is hidden.
    ZFileSelector* s = Make(Sub("d"), &wav, ZFileSelector::kCaptions | ZFileSelector::kListOnly);
    EXPECT_EQ(s->tree->GetTitle().ToStdString(), "Directory tree");
    EXPECT_EQ(s->list->GetTitle().ToStdString(), "Available files");
    // The hidden tree still decides what the list shows.
    s->SelectPath(Z(Sub("d/a")));
    EXPECT_EQ(Items(s), "one.wav|three.wav|two.wav");
}

TEST_F(FileSelector, AnotherFilterKeepsTheSelectedFileWhenItIsStillListed) {
    ZFileFilter all{ZString()};
    ZFileSelector* s = Make(Sub("d"), &all);
    s->SelectPath(Z(Sub("d/a/two.wav")));
    s->SetFilter(&wav);
    // The file two.wav passes both filters, so changing between them must not lose the selection.
    EXPECT_EQ(Current(s), "two.wav");
    s->SetFilter(&all);
    s->SelectPath(Z(Sub("d/a/notes.txt")));
    s->SetFilter(&wav);
    // Only the loss of notes.txt is checked; which file becomes current instead is left open.
    EXPECT_NE(Current(s), "notes.txt");
    ZStringArray paths;
    s->SelectPath(Z(Sub("d/a/one.wav")));
    // One selected file gives one entry, and it is the full path rather than the bare name.
    s->GetSelectedPaths(paths);
    ASSERT_EQ(paths.Count(), 1);
    EXPECT_EQ(paths[0].ToStdString(), Sub("d/a/one.wav"));
}

// The two folders differ only in the case of one letter. A comparison that ignored case would take
// the new root for the old one and go on listing upper.wav.
TEST_F(FileSelector, TheRootComparesExactly) {
    disk.WriteFile("d/Music/upper.wav", "x");
    disk.WriteFile("d/music/lower.wav", "x");
    ZFileSelector* s = Make(Sub("d/Music"), &wav);
    s->SetRootPath(Z(Sub("d/music")), true);
    // Asking for the path of no node gives the root itself.
    EXPECT_EQ(s->tree->GetNodePath(nullptr).ToStdString(), Sub("d/music"));
    EXPECT_EQ(Items(s), "lower.wav");
}

TEST_F(FileSelector, TheStateBringsBackTheFolderAndThenTheFile) {
    ZFileSelector* s = Make(Sub("d"), &wav);
    s->SelectPath(Z(Sub("d/a/three.wav")));
    ZXMLItem state(ZString("Sel"));
    s->SaveState(state);
    // Built after the state is saved and under the same id, "Sel". It starts at d, so the folder
    // and file checked below can come only from the loaded state.
    ZFileSelector* other = Make(Sub("d"), &wav);
    other->LoadState(state);
    // The file can be selected only once its folder is listed, so a current file of three.wav
    // shows that the folder was restored first.
    EXPECT_EQ(Folder(other), Sub("d/a"));
    EXPECT_EQ(Current(other), "three.wav");
    // Tree and list must still save their own state after loading.
    EXPECT_TRUE(other->tree->flags.enableSaveState);
    EXPECT_TRUE(other->list->flags.enableSaveState);
}

TEST_F(FileSelector, TheElementMakesASelectorOnTheWholeComputer) {
    ClearWindow();
    ZControl::CreateChildren(window.get(), *controltest::ParseXml(R"(<w><fileselector id="F"/></w>)"), true);
    // The window was cleared first, so the last child is the selector just made from the element.
    auto* s = dynamic_cast<ZFileSelector*>(window->Children.back());
    ASSERT_NE(s, nullptr);
    // The element names no options, so this is the set it gets by default.
    EXPECT_EQ(s->GetOptions(), 0x3E);
    EXPECT_TRUE(s->HasFreeRoot());
    // The root's path is empty because the tree starts at the computer itself and not at a folder.
    EXPECT_EQ(s->tree->GetNodePath(nullptr).ToStdString(), "");
    ZXMLItem help;
    s->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("controlname")).ToStdString(), "File selector");
}

} // namespace fileselectortest
