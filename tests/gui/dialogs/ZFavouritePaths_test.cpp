// The Favourites menu of the folder tree on a temporary home: the file read
// at every opening, the sorted entries, Add and Remove with their messages
// and exact comparison, missing, broken and read-only files, a vanished
// favourite, and names with markup characters, boxes answered by the modal
// answerer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace favouritestest {

using testsupport::ModalAnswerer;
namespace fs = std::filesystem;

// A favourite's entry has its index in menuPaths as its value, counted from 0; the two commands
// have these values, so a test picks any entry by its number alone.
constexpr int64_t kAdd = 10000;
constexpr int64_t kRemove = 10001;

// The folder of the file need not exist yet. The stream is a temporary, closed at the end of its
// statement, so the bytes are on disk before the control reads them; empty bytes leave an empty
// file, not a missing one.
void WriteAt(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Favourites : public dialogtest::DialogTest {
protected:
    static ZString Z(const std::string& text) { return ZString::FromUTF8(text); }
    std::string File() const { return ZDirectoryTreeControl::GetFavouritesFile().ToStdString(); }
    // The paths go in as they are, without escaping, so they must hold no markup characters; the
    // test of such names brings its path in through Add instead. The Other element is there to
    // show that a change of the favourites keeps what it does not know.
    void WriteFavourites(const std::vector<std::string>& paths) {
        std::string xml = "<FavouritePaths><Other keep=\"1\"/>";
        for (const std::string& path : paths)
            xml += "<Path>" + path + "</Path>";
        WriteAt(File(), xml + "</FavouritePaths>");
    }
    // The stored paths in file order.
    std::vector<std::string> Stored() const {
        // Read from the disk past the control, because menuPaths holds the sorted order and not
        // that of the file.
        std::vector<std::string> out;
        ZXMLItem root;
        root.LoadFile(Z(File()));
        for (ZXMLItem* item = root.GetFirstSubItem(); item; item = item->GetNext())
            if (item->GetName().Equals(ZString("Path")))
                out.push_back(item->GetValue().ToString().ToStdString());
        return out;
    }
    // The tree stands on the root at first, so Add and Remove act on the root until SelectPath
    // chooses another folder.
    ZDirectoryTreeControl* MakeTree(const std::string& root) {
        ClearWindow();
        auto* tree = new ZDirectoryTreeControl(window.get(), ZString("Dirs"), Z(root), false, false);
        window->Layouts.back()->AddControl(tree);
        Show();
        return tree;
    }
    // Opens the menu; its entries as "text=value" joined by '|', separators "-".
    std::string Open(ZDirectoryTreeControl* tree) {
        tree->ShowFavouritesMenu();
        ZPopupMenu* menu = tree->GetOpenMenu();
        EXPECT_NE(menu, nullptr);
        std::string out;
        // EXPECT_NE does not stop the test, so the loop checks the menu itself; without a menu the
        // result is empty.
        for (int32_t i = 0; menu && i < menu->GetCount(); ++i) {
            ZPopupMenuItem* item = menu->GetMenuItem(i);
            out += (out.empty() ? "" : "|");
            // Only the value is put out, not the text, and a disabled entry counts as a separator:
            // two favourites give "0|1|-|10000|10001".
            out += item->IsEnabled() ? std::to_string(item->resultValue) : std::string("-");
        }
        return out;
    }
    // Opens the menu and chooses the entry with the value; the choice runs from the posted closing.
    void Choose(ZDirectoryTreeControl* tree, int64_t value) {
        Open(tree);
        ZPopupMenu* menu = tree->GetOpenMenu();
        // The value must be in the menu: if no entry has it, the current entry stays as it was and
        // ChooseCurrent acts on that one. The check for enabled entries keeps a separator from
        // being taken when its value happens to match.
        for (int32_t i = 0; i < menu->GetCount(); ++i)
            if (menu->GetMenuItem(i)->resultValue == value && menu->GetMenuItem(i)->IsEnabled())
                menu->SetCurrentItem(i, false);
        menu->ChooseCurrent();
        // The command and its boxes run in here, so a test must have its answers ready before it
        // calls Choose.
        RunPosted();
    }
    // Expects one box of the title whose text contains the words; ends it with the value.
    static void Expect(ModalAnswerer& answerer, const std::string& title, const std::string& words,
                       int32_t ending) {
        // The words and the ending are captured by value: the answer runs only in a later Choose,
        // when a temporary string passed as words is gone.
        answerer.Then(title, [words, ending](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            const std::string text = ZCaptions::GetText(box->textStatic->caption).ToStdString();
            EXPECT_NE(text.find(words), std::string::npos) << text;
            w->EndModal(ending);
        });
    }

    testsupport::TempFolder disk;
};

TEST_F(Favourites, AMissingOrBrokenFileGivesOnlyTheTwoCommands) {
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    // No file has been written yet, so this is the missing one. Without favourites there is no
    // separator either.
    EXPECT_EQ(Open(tree), "10000|10001");
    for (const char* broken : {"", "not xml at all <<<"}) {
        WriteAt(File(), broken);
        EXPECT_EQ(Open(tree), "10000|10001") << broken;
    }
}

TEST_F(Favourites, EntriesAreSortedWithoutCaseWhileTheFileKeepsItsOrder) {
    // An order by bytes would give "/C/A", "/D/b", "/c/a2", since capitals come before small
    // letters; without case "/c/a2" comes before "/D/b".
    WriteFavourites({"/D/b", "/C/A", "/c/a2"});
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    EXPECT_EQ(Open(tree), "0|1|2|-|10000|10001");
    std::vector<std::string> shown;
    for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
        shown.push_back(tree->menuPaths[i].ToStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"/C/A", "/c/a2", "/D/b"}));
    // Opening the menu must not write the sorted order back.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"/D/b", "/C/A", "/c/a2"}));
}

TEST_F(Favourites, AddAppendsOnceAndTellsOfADuplicateComparedExactly) {
    // These are two folders only on a file system that tells case apart, which the test needs.
    disk.MakeFolder("Music");
    disk.MakeFolder("music");
    WriteFavourites({"/elsewhere"});
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    tree->SelectPath(Z(disk.Sub("Music")), false);
    Choose(tree, kAdd);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"/elsewhere", disk.Sub("Music")}));
    {
        ModalAnswerer answerer(*headless);
        Expect(answerer, "Information", "Directory '" + disk.Sub("Music") + "' already is in the Favourites.",
               1);
        Choose(tree, kAdd);
        EXPECT_TRUE(answerer.Done());
    }
    // Another folder on this file system, though it differs in case alone.
    tree->SelectPath(Z(disk.Sub("music")), false);
    Choose(tree, kAdd);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"/elsewhere", disk.Sub("Music"), disk.Sub("music")}));
    ZXMLItem root;
    root.LoadFile(Z(File()));
    EXPECT_NE(root.FindSubItem(ZString("Other")), nullptr) << "other elements are kept";
}

TEST_F(Favourites, AddToABrokenFileMakesItAnew) {
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    for (const char* broken : {"", "not xml at all <<<"}) {
        // This also wipes the favourite added in the round before, so one path is expected each
        // time.
        WriteAt(File(), broken);
        Choose(tree, kAdd);
        EXPECT_EQ(Stored(), (std::vector<std::string>{disk.Path()})) << broken;
    }
}

TEST_F(Favourites, RemoveTakesTheExactPathAndTellsWhatItCannotDo) {
    disk.MakeFolder("Music");
    disk.MakeFolder("music");
    // The stored path differs from the selected one in case alone, so a comparison without case
    // would remove it here.
    WriteFavourites({disk.Sub("Music"), "/x"});
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    tree->SelectPath(Z(disk.Sub("music")), false);
    {
        ModalAnswerer answerer(*headless);
        Expect(answerer, "Information",
               "Directory '" + disk.Sub("music") + "' is not present in the Favourites.", 1);
        Choose(tree, kRemove);
        EXPECT_TRUE(answerer.Done());
    }
    EXPECT_EQ(Stored(), (std::vector<std::string>{disk.Sub("Music"), "/x"}));
    tree->SelectPath(Z(disk.Sub("Music")), false);
    Choose(tree, kRemove);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"/x"}));

    // A file that cannot be read is an error; one that reads as nothing holds nothing.
    struct Case {
        const char* name;
        const char* content; // null: no file
        const char* box;
        std::string words;
    } cases[] = {
        {"missing", nullptr, "Error", File()},
        {"empty", "", "Error", "Could not read"},
        {"no document", "not xml at all <<<", "Information", "is not present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have left a file; removing one that is not there is no error.
        fs::remove(File());
        if (c.content) WriteAt(File(), c.content);
        ModalAnswerer answerer(*headless);
        Expect(answerer, c.box, c.words, 1);
        Choose(tree, kRemove);
        EXPECT_TRUE(answerer.Done());
    }
}

// The file is replaced through a new one, which must not pass over a file
// the user made read-only; this holds for any user, root too.
TEST_F(Favourites, AReadOnlyFileIsReportedAndKeptAsItWas) {
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    struct Case {
        const char* name;
        int64_t value;
        // The tree's own folder is stored for Remove and not for Add; otherwise the command would
        // end with the box about a present or absent favourite and never come to writing.
        std::vector<std::string> stored;
    } cases[] = {
        {"add", kAdd, {"/x"}},
        {"remove", kRemove, {disk.Path(), "/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round left the file read-only, and a user other than root could not open it
        // for writing again.
        if (fs::exists(File())) fs::permissions(File(), fs::perms::owner_all);
        WriteFavourites(c.stored);
        const std::string kept = testsupport::ReadFileBytes(File());
        fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ModalAnswerer answerer(*headless);
        Expect(answerer, "Error", "read-only", 1);
        Choose(tree, c.value);
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(testsupport::ReadFileBytes(File()), kept);
    }
}

TEST_F(Favourites, ChoosingAFavouriteMovesToTheComputerAndSelectsIt) {
    disk.MakeFolder("deep/inside");
    disk.MakeFolder("other");
    WriteFavourites({disk.Sub("deep/inside")});
    // The favourite lies outside this root, so the tree can select it only after changing its
    // root.
    ZDirectoryTreeControl* tree = MakeTree(disk.Sub("other"));
    Choose(tree, 0);
    // Null stands for the root node, whose path is empty once the tree shows the whole computer.
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), "");
    EXPECT_EQ(ZCaptions::GetText(tree->GetRootCaption()).ToStdString(), "Root");
    ASSERT_NE(tree->GetCurrentItem(), nullptr);
    EXPECT_EQ(tree->GetCurrentItem()->GetFullPath().ToStdString(), disk.Sub("deep/inside"));
}

TEST_F(Favourites, AVanishedFavouriteIsOfferedForRemoval) {
    disk.MakeFolder("gone");
    // Choose(tree, 0) below relies on the vanished folder sorting before "/x".
    WriteFavourites({disk.Sub("gone"), "/x"});
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    fs::remove(disk.Sub("gone"));
    const std::string question = "Directory '" + disk.Sub("gone") + "' doesn't exist.";
    {
        ModalAnswerer answerer(*headless);
        // Ending the question with 4 leaves the favourite in the file; ending it with 3, below,
        // removes it.
        Expect(answerer, "Question", question, 4);
        Choose(tree, 0);
        EXPECT_TRUE(answerer.Done());
    }
    EXPECT_EQ(Stored(), (std::vector<std::string>{disk.Sub("gone"), "/x"}));
    ModalAnswerer answerer(*headless);
    Expect(answerer, "Question", question, 3);
    Choose(tree, 0);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"/x"}));
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), disk.Path()) << "the tree stays where it was";
}

TEST_F(Favourites, NamesWithMarkupCharactersStayText) {
    disk.MakeFolder("x<y>&z");
    ZDirectoryTreeControl* tree = MakeTree(disk.Path());
    tree->SelectPath(Z(disk.Sub("x<y>&z")), false);
    Choose(tree, kAdd);
    EXPECT_EQ(Stored(), (std::vector<std::string>{disk.Sub("x<y>&z")}));
    ModalAnswerer answerer(*headless);
    // The words hold the whole name between its quotes, so the box must show "<y>" and "&" as they
    // are.
    Expect(answerer, "Information", "'" + disk.Sub("x<y>&z") + "' already", 1);
    Choose(tree, kAdd);
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(tree->menuPaths[0].ToStdString(), disk.Sub("x<y>&z"));
}

} // namespace favouritestest
