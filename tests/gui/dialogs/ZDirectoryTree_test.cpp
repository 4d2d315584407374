// The folder tree on real temporary folders: scanning, order, hidden and
// case-twin names, the leaf look-ahead, paths, saved state, removal, and
// the folder tool buttons answered by the modal answerer. Deletions that
// must be refused run against a recording deleter, so a broken refusal can
// never delete a real folder; real deletions happen inside the temporary
// tree only.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ZBase64.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

namespace directorytreetest {

using testsupport::ModalAnswerer;
using Node = ZDirectoryTreeDynamic;
namespace fs = std::filesystem;

// The tests work on two levels: bare nodes built on a folder, for scanning, sorting and leaf
// answers, and a whole control from Make, for rows, selection, saved state and dialogs. Names,
// Rows and Current turn a tree into short strings, so one comparison covers content and order.
// Make replaces the folder deleter with one that only notes the path in deleted; the test of real
// deletions puts a real one back afterwards. Dialog tests queue their answers first, because the
// tree method called next runs the modal window. Tests on the computer root fill the home folder
// and call ResetSystemPathTable before making the tree.
class DirectoryTree : public dialogtest::DialogTest {
protected:
    // A tree on the folder, alone in the window and shown; its deletions recorded.
    ZDirectoryTreeControl* Make(const std::string& root, bool listFiles = false) {
        // Removes the tree of an earlier call, so a test that calls Make again must work with the
        // new pointer only.
        ClearWindow();
        auto* tree = new ZDirectoryTreeControl(window.get(), ZString("Dirs"), ZString::FromUTF8(root),
                                               listFiles, false);
        tree->flags.sizeFollowsMinimum = false;
        // Set before the tree is shown, so a test has to replace it on purpose before anything is
        // deleted from the disk.
        tree->folderDeleter = [this](const ZString& path) { deleted.push_back(path.ToStdString()); };
        window->Layouts.back()->AddControl(tree);
        Show();
        return tree;
    }
    // Asking for the child count reads the folder if the node is not scanned yet, so calling this
    // is also how the tests trigger a scan. It joins the names with "|" in tree order.
    static std::string Names(Node* node) {
        std::string out;
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            out += (i ? "|" : "") + node->GetChild(i)->name.ToStdString();
        return out;
    }
    // Lists only the rows now visible, so children of closed folders are missing. The root is
    // recognised by its pointer and written as "Root", whatever path or caption it has; an open
    // folder a gives "Root|a|a1|b".
    static std::string Rows(ZDirectoryTreeControl* tree) {
        std::string out;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            out += (i ? "|" : "") + (tree->GetRowItem(i) == tree->GetRoot()
                                         ? std::string("Root")
                                         : tree->GetRowItem(i)->displayName.ToStdString());
        return out;
    }
    // "(none)" means nothing is selected, while an empty string means the root is, as its relative
    // path is empty.
    static std::string Current(ZDirectoryTreeControl* tree) {
        return tree->current ? tree->current->GetRelativePath().ToStdString() : "(none)";
    }

    testsupport::TempFolder disk;
    // Paths handed to the recording deleter, in call order. Empty means that no deletion got that
    // far.
    std::vector<std::string> deleted;
};

TEST_F(DirectoryTree, FoldersInNaturalOrderWithoutHiddenOnesAndFilesFirst) {
    // Each name tests one rule: "A" and "b" that case is ignored in sorting, the two takes that
    // numbers compare by value, "x" and "X" that twins stay separate, and ".git" that dot folders
    // are left out.
    for (const char* folder : {"b", "A", ".git", "Take 10", "Take 9", "x", "X"})
        disk.MakeFolder(std::string("d/") + folder);
    disk.WriteFile("d/notes.txt", "n");
    disk.WriteFile("d/.hidden.txt", "h");
    Node folders(ZString::FromUTF8(disk.Sub("d")), 0);
    // "Take 9" comes before "Take 10" because 9 is less than 10, where plain text order would put
    // "10" first. Of two names equal but for case, the capital one leads.
    EXPECT_EQ(Names(&folders), "A|b|Take 9|Take 10|X|x");
    Node files(ZString::FromUTF8(disk.Sub("d")), Node::kListFiles);
    EXPECT_EQ(Names(&files), ".hidden.txt|notes.txt|A|b|Take 9|Take 10|X|x") << "files are not hidden";
    // Closing forgets; opening again reads what came in between.
    disk.MakeFolder("d/new");
    // The node was already scanned, so it still gives the old list without d/new.
    EXPECT_EQ(Names(&folders), "A|b|Take 9|Take 10|X|x");
    folders.SetOpen(false);
    EXPECT_FALSE(folders.IsScanned());
    EXPECT_EQ(Names(&folders), "A|b|new|Take 9|Take 10|X|x");
}

TEST_F(DirectoryTree, DotFoldersUnderTheRootAreHidden) {
    // This reads the real "/" of the machine, whose content differs from place to place. The test
    // therefore fixes no names or count, only that no entry begins with a dot.
    Node root(ZString("/"), 0);
    for (int32_t i = 0; i < root.GetChildCount(); ++i)
        EXPECT_NE(root.GetChild(i)->name.CharAt(0), '.') << root.GetChild(i)->name.ToStdString();
}

// A folder's ".dirsettings" may come from anywhere: read in any stored form,
// but neither a large file nor data that unpacks past the same bound.
TEST_F(DirectoryTree, FolderSettingsSetFontAndPriorityWithinTheirBound) {
    // Builds the settings in binary form, plain or compressed, with the same two attributes that
    // the text form below carries.
    const auto zbx = [](const char* font, bool compress) {
        ZXMLItem settings(ZString("dirsettings"));
        settings.SetAttribute(ZHashedName::FromNarrow("font"), ZVariant(ZString::FromNarrow(font)));
        settings.SetAttribute(ZHashedName::FromNarrow("priority"), ZVariant(ZString("1")));
        ZMemoryStream bytes;
        settings.SaveZBX(bytes, compress);
        // The size is passed explicitly because binary data may contain zero bytes, at which a C
        // string would end.
        return std::string((const char*)bytes.Data(), (size_t)bytes.Size());
    };
    const auto packed = [](const std::string& text) {
        ZMemoryStream bytes;
        {
            // The stream lives in its own scope and is finished and closed before the bytes are
            // read; output still held back by the compressor would otherwise be missing.
            ZZlibStream out(&bytes, true, 100);
            out.Write(text.data(), (int64_t)text.size());
            out.Finish();
            out.Close();
        }
        return std::string((const char*)bytes.Data(), (size_t)bytes.Size());
    };
    const auto dollar = [](const std::string& bytes) {
        // Base64 turns every 3 bytes into 4 characters, and the extra 8 cover the rounding and
        // padding. For 100 bytes this reserves 33 * 4 + 8 = 140 characters where 136 are needed;
        // the resize then cuts the text to the length returned.
        std::string text(bytes.size() / 3 * 4 + 8, '\0');
        text.resize((size_t)EncodeBase64(bytes.data(), (int64_t)bytes.size(), text.data()));
        return "$" + text + "\n";
    };
    const std::string text = R"(<s font="bold" priority="1"/>)";
    // Spaces that unpack past 64 KiB from a file of a few hundred bytes.
    const std::string bomb = R"(<s font="bold" priority="1">)" + std::string(70 * 1024, ' ') + "</s>";
    // The packed file must itself be far below the bound. Otherwise its rejection would only prove
    // the check on the file's size, not the one on the unpacked data of over 70 * 1024 = 71680
    // bytes.
    ASSERT_LT(packed(bomb).size(), 1024u);
    struct Case {
        const char* name;
        std::string bytes;
        // The expected font index: 1 for bold, 2 for italic, and 0 for a name that was read but is
        // not known. It is -1 where nothing was taken from the file, which tells a refused file
        // from an unknown font.
        int32_t font;
        bool priority;
    } cases[] = {
        {"text", text, 1, true},
        {"ZBX", zbx("bold", false), 1, true},
        {"compressed ZBX", zbx("italic", true), 2, true},
        {"compressed text", packed(text), 1, true},
        {"an unknown font", R"(<s font="fancy"/>)", 0, false},
        {"damaged", "<s font=", -1, false},
        {"larger than 64 KiB", R"(<s font="bold" priority="1">)" + std::string(65 * 1024, ' ') + "</s>", -1,
         false},
        {"unpacking past 64 KiB", packed(bomb), -1, false},
        {"a Base64 line unpacking past 64 KiB", dollar(packed(bomb)), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk.MakeFolder("d/a");
        disk.MakeFolder("d/b");
        disk.MakeFolder("d/c");
        disk.WriteFile("d/a/.dirsettings", c.bytes);
        Node root(ZString::FromUTF8(disk.Sub("d")), Node::kLoadIcons);
        // A higher priority sorts later, ahead of the name. With priority 1 on a and 0 on b and c
        // the order is b, c, a, so a is found at index 2; without it a stays at index 0.
        EXPECT_EQ(Names(&root), c.priority ? "b|c|a" : "a|b|c");
        Node* a = root.GetChild(c.priority ? 2 : 0);
        EXPECT_EQ(a->font, c.font);
        EXPECT_EQ(a->priority, c.priority ? 1 : 0);
        // Takes the whole folder away, so the next row starts without this row's settings file.
        fs::remove_all(disk.Sub("d"));
    }
}

TEST_F(DirectoryTree, TheLeafAnswerLooksAheadOnceAndIsKept) {
    disk.MakeFolder("d/empty");
    // Its only subfolder is hidden and would never be listed, so the look-ahead must treat the
    // folder as a leaf, just like an empty one.
    disk.MakeFolder("d/dotonly/.cache");
    disk.MakeFolder("d/full/sub");
    Node root(ZString::FromUTF8(disk.Sub("d")), 0);
    ASSERT_EQ(Names(&root), "dotonly|empty|full");
    EXPECT_TRUE(root.GetChild(0)->IsLeaf());
    EXPECT_TRUE(root.GetChild(1)->IsLeaf());
    Node* full = root.GetChild(2);
    EXPECT_FALSE(full->IsLeaf());
    EXPECT_FALSE(full->IsScanned()) << "looking ahead reads no children";
    // Kept: a subfolder that appears later changes nothing until the node forgets.
    disk.MakeFolder("d/empty/later");
    EXPECT_TRUE(root.GetChild(1)->IsLeaf());
    // Forget drops the kept answer, so the next IsLeaf looks at the disk again and finds
    // d/empty/later.
    root.GetChild(1)->Forget();
    EXPECT_FALSE(root.GetChild(1)->IsLeaf());
    // A folder that went away keeps its box and opens to nothing.
    disk.MakeFolder("d/gone");
    // Closing makes the root read its folder again on the next count, which brings in d/gone. The
    // nodes are fetched anew by index from here on.
    root.SetOpen(false);
    ASSERT_EQ(Names(&root), "dotonly|empty|full|gone");
    Node* gone = root.GetChild(3);
    // The folder goes after the root has listed it but before its first IsLeaf, so the look-ahead
    // meets a missing folder. It then answers "not a leaf", and the empty list shows only on
    // opening.
    fs::remove(disk.Sub("d/gone"));
    EXPECT_FALSE(gone->IsLeaf());
    EXPECT_EQ(gone->GetChildCount(), 0);
}

// The tests run as root, which reads any folder: the permission overrides
// are dropped for the test, so mode 0 closes the folder as it would for a user.
TEST_F(DirectoryTree, AFolderThatCannotBeReadKeepsItsBoxOpensToNothingAndListsNoFiles) {
    disk.MakeFolder("d/locked/inner");
    disk.WriteFile("d/locked/take.wav", "x");
    disk.MakeFolder("d/open");
    const std::string locked = disk.Sub("d/locked");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Gives the folder its access back however the test ends, a failed assertion or a skip
    // included. Locals are destroyed in reverse order, so this runs after unprivileged, declared
    // further down, has ended.
    struct Restore {
        std::string path;
        ~Restore() { ::chmod(path.c_str(), 0755); }
    } restore{locked};
    // The temporary folder (mode 0700) lets the stand-in user through to its content.
    ASSERT_EQ(::chmod(disk.Path().c_str(), 0755), 0);
    // Must come after the folders are made and their modes set, since from here on the test has
    // only the rights of a plain user.
    dialogtest::WithoutPermissionOverride unprivileged;
    if (!unprivileged.Active()) GTEST_SKIP() << "the permission overrides cannot be dropped here";
    // Makes sure that the folder is really closed to the test; if it could be read, the checks
    // below would say nothing about unreadable folders.
    ASSERT_FALSE(ZFile::IsAccessibleFolder(ZString::FromUTF8(locked)));

    Node root(ZString::FromUTF8(disk.Sub("d")), 0);
    ASSERT_EQ(Names(&root), "locked|open");
    Node* node = root.GetChild(0);
    // "Cannot be read" is not taken for "has no subfolders": locked keeps its box, while the
    // readable and empty d/open is a leaf.
    EXPECT_FALSE(node->IsLeaf()) << "it keeps its open/close box";
    EXPECT_TRUE(root.GetChild(1)->IsLeaf());
    node->SetOpen(true);
    EXPECT_EQ(node->GetChildCount(), 0);
    // The failed read counts as a scan, so the empty list is taken as the node's content.
    EXPECT_TRUE(node->IsScanned());

    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    // Selecting the folder needs only its parent's listing, so it works although the folder itself
    // is closed.
    tree->SelectPath(ZString::FromUTF8(locked), false);
    EXPECT_EQ(Current(tree), "locked");
    EXPECT_EQ(Rows(tree), "Root|locked|open");

    ZFileList list(window.get(), ZString("Files"), true, true);
    // d/locked holds take.wav, but the file list cannot read the folder and stays empty instead of
    // failing.
    list.SetPath(ZString::FromUTF8(locked), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DirectoryTree, PathsFindExactNamesFirstThenNaturalOnes) {
    disk.MakeFolder("d/a/inner");
    disk.MakeFolder("d/A/Inner");
    disk.MakeFolder("d/Take 1/deep");
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    struct Case {
        const char* path;
        bool partial;
        const char* found; // relative path of the node, or "(null)"
    } cases[] = {
        {"", false, ""},
        {"A/Inner", false, "A/Inner"},
        {"a/inner", false, "a/inner"},
        {"A/inner", false, "A/Inner"},
        {"Take 01/deep", false, "Take 1/deep"},
        {"a/missing/x", false, "(null)"},
        {"a/missing/x", true, "a"},
        {"../elsewhere", true, ""},
    };
    // "A/inner" finds no exact "inner" in A and falls back to "Inner"; "Take 01" matches "Take 1"
    // because the numbers are equal. For "a/missing/x" the walk stops at the missing part: a
    // partial search returns a, the last node found, and a full one returns null. "../elsewhere"
    // matches nothing at all, so the partial search stays at the root.
    for (const Case& c : cases) {
        Node* node = tree->FindNodeByPath(ZString::FromUTF8(c.path), c.partial);
        EXPECT_EQ(node ? node->GetRelativePath().ToStdString() : "(null)", c.found) << c.path;
    }
    // Selecting by path opens the way there.
    tree->SelectPath(ZString::FromUTF8(disk.Sub("d/A/Inner")), true);
    EXPECT_EQ(Current(tree), "A/Inner");
    EXPECT_EQ(Rows(tree), "Root|A|Inner|a|Take 1") << "case twins: capitals first";
    // disk.Path() is the folder above d, so it cannot be reached from this tree's root.
    tree->SelectPath(ZString::FromUTF8(disk.Path()), true);
    EXPECT_EQ(Current(tree), "") << "outside the root: the root";
    // With a null node GetNodePath gives the path of the root, which the outside path has not
    // moved.
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), disk.Sub("d"));
}

TEST_F(DirectoryTree, TheStateKeepsOpenAndSelectedFoldersAndReadsNoClosedOne) {
    disk.MakeFolder("d/a/a1/deep");
    disk.MakeFolder("d/b/b1");
    // A link back up: a walk that followed it would never end.
    fs::create_directory_symlink("..", disk.Sub("d/b/b1/up"));
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    tree->itemChecks = true;
    tree->SelectPath(ZString::FromUTF8(disk.Sub("d/a/a1/deep")), false);
    // Takes b from unchecked to checked while it stays closed, so the saved state has to carry a
    // folder that is not open.
    tree->ToggleCheck(tree->FindNodeByPath(ZString("b"), false));
    ZXMLItem state(ZString("Dirs"));
    EXPECT_TRUE(tree->SaveState(state));
    Node* b = tree->FindNodeByPath(ZString("b"), false);
    EXPECT_FALSE(b->IsScanned()) << "a closed folder is not read to save it";

    // A new tree has nothing open or selected, so the rows and the selection checked below come
    // from the loaded state.
    ZDirectoryTreeControl* other = Make(disk.Sub("d"));
    other->itemChecks = true;
    other->LoadState(state);
    EXPECT_EQ(Current(other), "a/a1/deep");
    EXPECT_EQ(Rows(other), "Root|a|a1|deep|b");
    // The low two bits of the node's state hold the check: 0 is unchecked, 1 checked and 2 grayed.
    // The mask leaves out the other bits.
    EXPECT_EQ(other->FindNodeByPath(ZString("b"), false)->GetState() & 3u, 1u);

    // The selected folder went away: its parent is selected.
    fs::remove(disk.Sub("d/a/a1/deep"));
    ZDirectoryTreeControl* third = Make(disk.Sub("d"));
    third->LoadState(state);
    EXPECT_EQ(Current(third), "a/a1");
}

// The saved folder state in short: item[id check open]{sub-items}, with the
// attributes' types ("check:8=1"); the selection and the children's own
// control states left out.
std::string StatePicture(const ZXMLItem& item) {
    // Calls itself for each sub-item, so nesting appears as braces. A folder b with a checked
    // child b1 becomes "item[id=b]{item[id=b1 check:8=1]}".
    std::string out = item.GetName().ToStdString();
    std::string attributes;
    // The names are tried in a fixed order, so the result does not depend on the order in which
    // the attributes were stored.
    for (const char* name : {"id", "check", "open"})
        if (const ZXMLAttribute* a = item.FindAttribute(ZHashedName(ZString::FromNarrow(name)))) {
            if (!attributes.empty()) attributes += " ";
            // ":8" marks a value stored as an 8-bit integer. A change of the stored type thus
            // breaks the comparison even if the number stays the same.
            attributes += std::string(name) + (a->value.GetType() == ZVariant::kInt8 ? ":8" : "") + "=" +
                          a->value.ToString().ToStdString();
        }
    if (!attributes.empty()) out += "[" + attributes + "]";
    std::string children;
    // Only sub-items named "item" are folders; others, such as those for the selection, are passed
    // over.
    for (const ZXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (sub->GetName().CompareNoCase(ZTextRef("item")) == 0)
            children += (children.empty() ? "" : " ") + StatePicture(*sub);
    return children.empty() ? out : out + "{" + children + "}";
}

TEST_F(DirectoryTree, TheStateWritesChainsToOpenFoldersChecksAsOneAndSkipsVanishedOnes) {
    disk.MakeFolder("d/a/a1/deep");
    disk.MakeFolder("d/a/a2");
    disk.MakeFolder("d/b/b1");
    disk.MakeFolder("d/c");
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    tree->SelectPath(ZString::FromUTF8(disk.Sub("d/a/a1/deep")), false);
    ZXMLItem state(ZString("Dirs"));
    ASSERT_TRUE(tree->SaveState(state));
    // The way down to the deep folder, "id" at every level and "open" only on open folders.
    EXPECT_EQ(StatePicture(state), "Dirs[open:8=1]{item[id=a open:8=1]{item[id=a1 open:8=1]}}");

    // With check boxes: a grayed check (2) is written as 1; closed folders keep their checks.
    tree->itemChecks = true;
    // Looking up b1 reads b without opening it, so b is still a closed folder when the state is
    // saved.
    Node* b1 = tree->FindNodeByPath(ZString("b/b1"), false);
    ASSERT_NE(b1, nullptr);
    // Clears the two check bits and sets them to 2, keeping the node's other bits.
    b1->SetState((b1->GetState() & ~3u) | 2u);
    ZXMLItem checked(ZString("Dirs"));
    ASSERT_TRUE(tree->SaveState(checked));
    // The folder b is neither open nor checked; it appears with its id alone because the way to
    // the checked b1 leads through it.
    EXPECT_EQ(StatePicture(checked),
              "Dirs[open:8=1]{item[id=a open:8=1]{item[id=a1 open:8=1]} item[id=b]{item[id=b1 check:8=1]}}");

    // A folder named by the state that went away is skipped; the rest loads.
    fs::remove_all(disk.Sub("d/a"));
    ZDirectoryTreeControl* other = Make(disk.Sub("d"));
    other->itemChecks = true;
    other->LoadState(checked);
    EXPECT_EQ(Rows(other), "Root|b|c");
    // The check was 2 when saved and comes back as 1, since the state does not tell grayed from
    // checked. It arrives although b is closed and b1 has no row.
    EXPECT_EQ(other->FindNodeByPath(ZString("b/b1"), false)->GetState() & 3u, 1u);
}

TEST_F(DirectoryTree, RemovingANodeSelectsTheRowAboveIt) {
    for (const char* folder : {"d/a/a1", "d/a/a2", "d/b", "d/c"})
        disk.MakeFolder(folder);
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    tree->ToggleOpen(tree->FindNodeByPath(ZString("a"), false));
    ASSERT_EQ(Rows(tree), "Root|a|a1|a2|b|c");
    tree->SelectItem(tree->FindNodeByPath(ZString("b"), false), false);
    // The row above b is a2, the last visible child of a, so the selection moves there and not to
    // b's sibling a.
    tree->RemoveNode(tree->current, false);
    EXPECT_EQ(Rows(tree), "Root|a|a1|a2|c");
    EXPECT_EQ(Current(tree), "a/a2");
    tree->SelectItem(tree->FindNodeByPath(ZString("a/a1"), false), false);
    // Here the selected a1 lies inside the removed folder. The selection goes to the row above the
    // removed node, which is the root, so that it never points to a node that is gone.
    tree->RemoveNode(tree->FindNodeByPath(ZString("a"), false), false);
    EXPECT_EQ(Rows(tree), "Root|c");
    EXPECT_EQ(Current(tree), "");
    // Removing the root empties the tree: both the root and the current node become null, so code
    // that runs after a removal cannot count on either.
    tree->RemoveNode(tree->GetRoot(), false);
    EXPECT_EQ(tree->GetRoot(), nullptr);
    EXPECT_EQ(tree->current, nullptr);
    EXPECT_TRUE(fs::exists(disk.Sub("d/a/a1"))) << "removing a node leaves the disk alone";
}

TEST_F(DirectoryTree, TheRootCaptionIsThePathOrRoot) {
    ZDirectoryTreeControl* tree = Make(disk.Path());
    // The same path gives two captions: "Root" when it comes with the constructor, and the path
    // itself when it is set through ChangeRoot below.
    EXPECT_EQ(ZCaptions::GetText(tree->GetRootCaption()).ToStdString(), "Root");
    tree->ChangeRoot(ZString::FromUTF8(disk.Path()));
    EXPECT_EQ(ZCaptions::GetText(tree->GetRootCaption()).ToStdString(), disk.Path());
    tree->ChangeRoot(ZString());
    EXPECT_EQ(ZCaptions::GetText(tree->GetRootCaption()).ToStdString(), "Root");
    EXPECT_EQ(ZCaptions::Fields(const_cast<ZCaption&>(tree->GetRootCaption().Get())).fontIndex, 2);
}

TEST_F(DirectoryTree, TheComputerListsTheRootThenTheSpecialFolders) {
    for (const char* folder : {"Desktop", "Documents", "Downloads"})
        home.folder.MakeFolder(folder);
    // Called once the folders exist and before the tree is made, so that the special folders are
    // looked up in the test's home folder.
    ResetSystemPathTable();
    ZDirectoryTreeControl* tree = Make("");
    Node* root = tree->GetRoot();
    // Five entries: "/", the home folder, and the three folders just created in it.
    ASSERT_EQ(root->GetChildCount(), 5);
    EXPECT_EQ(root->GetChild(0)->displayName.ToStdString(), "/");
    std::vector<std::string> shown;
    // Starts at 1 because entry 0 is "/", checked above. The home entry is shown by the last part
    // of its path, not by a fixed word.
    for (int32_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(root->GetChild(i)->wholePath);
        shown.push_back(root->GetChild(i)->displayName.ToStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{fs::path(home.folder.Path()).filename().string(), "Desktop",
                                               "Documents", "Downloads"}));
    // A full path under the computer runs through "/".
    tree->SelectPath(ZString::FromUTF8(home.folder.Sub("Documents")), false);
    ASSERT_NE(tree->current, nullptr);
    EXPECT_EQ(tree->current->GetFullPath().ToStdString(), home.folder.Sub("Documents"));
    // With a home two levels deep, such as /tmp/home, the third parent of Documents is "/". The
    // special entry for the same folder sits directly under the computer and has no such chain, so
    // this shows which of the two was selected.
    EXPECT_EQ(tree->current->parent->parent->parent->name.ToStdString().substr(0, 1), "/");
}

// Folders whose deletion would take a file system, the home folder or a
// special folder with it are refused before anything is asked.
TEST_F(DirectoryTree, DeletionRefusesTheComputerRootHomeSpecialFoldersAndTheirAncestors) {
    for (const char* folder : {"Desktop", "Documents", "Downloads", "plain"})
        home.folder.MakeFolder(folder);
    ResetSystemPathTable();
    const std::string homePath = home.folder.Path();
    // The folder that contains home. Deleting it would take home along, so it has to be refused
    // just like home itself.
    const std::string above = fs::path(homePath).parent_path().string();
    disk.MakeFolder("d");
    // The link's own path lies outside home; only resolving it shows that it leads there.
    fs::create_directory_symlink(homePath, disk.Sub("d/home-link"));
    struct Case {
        const char* name;
        std::string root;
        std::string select; // full path; empty: the root row
    } cases[] = {
        {"the computer", "", ""},
        {"the / entry", "", "/"},
        {"home as a tree's root", homePath, ""},
        {"a special folder", homePath, homePath + "/Desktop"},
        {"downloads", homePath, homePath + "/Downloads"},
        {"an ancestor of home", above, ""},
        {"home below its parent", above, homePath},
        {"a link to home", disk.Sub("d"), disk.Sub("d/home-link")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZDirectoryTreeControl* tree = Make(c.root);
        // The "/" entry is picked by its place as the computer's first child; the other rows go by
        // full path, or take the root when select is empty.
        if (c.select == "/")
            tree->SelectItem(tree->GetRoot()->GetChild(0), false);
        else if (!c.select.empty())
            tree->SelectPath(ZString::FromUTF8(c.select), false);
        else
            tree->SelectItem(tree->GetRoot(), false);
        ASSERT_NE(tree->current, nullptr);
        ModalAnswerer answerer(*headless);
        // Only an "Error" window is queued and no "Question", so the refusal has to come without
        // asking first. The text is checked as well, to tell this refusal from some other error.
        answerer.Then("Error", [](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_NE(ZCaptions::GetText(box->textStatic->caption).ToStdString().find("cannot be deleted."),
                      std::string::npos);
            w->EndModal(1);
        });
        tree->DeleteFolder();
        EXPECT_TRUE(answerer.Done());
        // The message is built only if the expectation fails, and then the list has an element, so
        // front() is not called on an empty one.
        EXPECT_TRUE(deleted.empty()) << deleted.front();
        // Keeps a failure in one row from being reported again in the rows after it.
        deleted.clear();
    }
    // A plain folder in home is asked about (and here not deleted).
    ZDirectoryTreeControl* tree = Make(homePath);
    tree->SelectPath(ZString::FromUTF8(homePath + "/plain"), false);
    ModalAnswerer answerer(*headless);
    // 4 answers "No" to the question; the test of real deletions below uses 3 for "Yes".
    answerer.End("Question", 4);
    tree->DeleteFolder();
    EXPECT_TRUE(answerer.Done());
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(fs::exists(homePath + "/plain"));
}

TEST_F(DirectoryTree, DeletingAfterYesRemovesTheFolderButNeverFollowsLinks) {
    // A second temporary folder outside the tree. Two links lead into it, and its file must
    // outlive every deletion.
    testsupport::TempFolder outside;
    outside.WriteFile("keep/precious.txt", "p");
    disk.WriteFile("d/a/file.txt", "f");
    disk.MakeFolder("d/b");
    fs::create_directory_symlink(outside.Sub("keep"), disk.Sub("d/b/out"));
    fs::create_directory_symlink(outside.Sub("keep"), disk.Sub("d/c-link"));
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    // This tree really deletes, so the paths selected below all lie inside the temporary folder.
    tree->folderDeleter = [](const ZString& path) { ZFile::DeleteFolder(path); };
    // The three cases are a folder that contains a link, a link that is itself the selected
    // folder, and a plain folder with a file.
    for (const char* name : {"b", "c-link", "a"}) {
        SCOPED_TRACE(name);
        tree->SelectPath(ZString::FromUTF8(disk.Sub(std::string("d/") + name)), false);
        ASSERT_EQ(Current(tree), name);
        ModalAnswerer answerer(*headless);
        answerer.End("Question", 3);
        tree->DeleteFolder();
        EXPECT_TRUE(answerer.Done());
        // symlink_status looks at the link itself and not at its target, so a link left behind
        // would be noticed in any case.
        EXPECT_FALSE(fs::exists(fs::symlink_status(disk.Sub(std::string("d/") + name))));
        EXPECT_TRUE(fs::exists(outside.Sub("keep/precious.txt")));
    }
    // The rows went together with the folders, and the selection moved up until only the root was
    // left.
    EXPECT_EQ(Rows(tree), "Root");
    EXPECT_EQ(Current(tree), "");
}

TEST_F(DirectoryTree, TheDeleteQuestionShowsMarkupCharactersAsText) {
    disk.MakeFolder("d/x<y>&z");
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    tree->SelectPath(ZString::FromUTF8(disk.Sub("d/x<y>&z")), false);
    ModalAnswerer answerer(*headless);
    answerer.Then("Question", [](ZHeadlessWindowSystem&, ZControl* w) {
        auto* box = dynamic_cast<ZMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        const std::string shown = dialogtest::MarkupText(box->textStatic->caption);
        // Read as markup, "<y>" would be taken for a tag and vanish from the text. Finding the
        // whole name shows that it was escaped before it went into the message.
        EXPECT_NE(shown.find("x<y>&z"), std::string::npos) << shown;
        w->EndModal(4);
    });
    tree->DeleteFolder();
    EXPECT_TRUE(answerer.Done());
}

TEST_F(DirectoryTree, CreateAndRenameTakeOnlyNamesThatStayInTheFolder) {
    disk.MakeFolder("d/base");
    ZDirectoryTreeControl* tree = Make(disk.Sub("d"));
    tree->AddToolButtons(nullptr, false);
    // The rows build on each other and must keep their order: the first creates base/A/B, the
    // second finds base/A already there, and the last expects B to have moved along to
    // renamed/A/B.
    struct Case {
        const char* name;
        bool rename;
        const char* text;
        bool error;
        const char* current;
        const char* exists; // below d, or null
    } cases[] = {
        {"two levels", false, "A/B", false, "base/A/B", "base/A/B"},
        {"trimmed, existing", false, "  A  ", false, "base/A", "base/A"},
        {"a parent step", false, "../up", true, "base", nullptr},
        {"empty", false, "", false, "base", nullptr},
        {"rename into a parent", true, "../moved", true, "base", nullptr},
        {"rename to a path", true, "sub/moved", true, "base", nullptr},
        {"rename to nothing", true, " ", true, "base", nullptr},
        {"rename to a dot", true, ".", true, "base", nullptr},
        {"rename", true, "renamed", false, "renamed", "renamed/A/B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row renames the folder, so the start folder is whichever of the two names
        // exists at the time.
        const char* base = fs::exists(disk.Sub("d/base")) ? "d/base" : "d/renamed";
        tree->SelectPath(ZString::FromUTF8(disk.Sub(base)), false);
        ModalAnswerer answerer(*headless);
        dialogtest::AnswerEditDialog(answerer, c.text);
        // Queued after the answer to the edit dialog, because the error window opens only once the
        // name has been entered.
        if (c.error) answerer.End("Error", 1);
        if (c.rename)
            tree->RenameFolder();
        else
            tree->CreateFolder();
        EXPECT_TRUE(answerer.Done());
        // A created folder becomes the current one, so "A/B" ends at base/A/B. "  A  " is trimmed
        // to a folder that already exists and is simply selected. An empty name creates nothing
        // and shows no error, while a rename to a blank name is an error; both leave base
        // selected.
        EXPECT_EQ(Current(tree), c.current);
        if (c.exists) {
            EXPECT_TRUE(fs::is_directory(disk.Sub(std::string("d/") + c.exists)));
        }
    }
    EXPECT_FALSE(fs::exists(disk.Sub("up")));
    EXPECT_FALSE(fs::exists(disk.Sub("d/moved")));
    // Renaming d/base to "../moved" would put the folder here, one level above d.
    EXPECT_FALSE(fs::exists(disk.Sub("moved")));
}

TEST_F(DirectoryTree, QuickPathsDrivesAndFavouritesBelongToTheComputerRootOnly) {
    for (const char* folder : {"Desktop", "Documents", "Downloads"})
        home.folder.MakeFolder(folder);
    ResetSystemPathTable();
    // The expected buttons from top to bottom. The array folders below uses the same indexes, so
    // quick[i] leads to folders[i].
    const char* const quick[] = {"Root", "Home", "Desktop", "Documents", "Downloads"};
    ZDirectoryTreeControl* folderTree = Make(disk.Path());
    folderTree->AddToolButtons(nullptr, false);
    for (const char* name : {"create", "rename", "delete"})
        EXPECT_NE(testsupport::FindControl(folderTree, name), nullptr) << name;
    // This tree's root is an ordinary folder, so it gets only the tools that work on the selected
    // folder.
    for (const char* name : {"Root", "Home", "Drives", "Favourites"})
        EXPECT_EQ(testsupport::FindControl(folderTree, name), nullptr) << name;
    EXPECT_EQ(folderTree->quickPaths.Count(), 0);

    ZDirectoryTreeControl* tree = Make("");
    tree->AddToolButtons(nullptr, true);
    // Make showed the tree before the buttons were added, so it is shown again before their
    // positions are compared.
    Show();
    const std::string homePath = home.folder.Path();
    // The path for "Root" is empty, which stands for the whole computer and not for "/".
    const std::string folders[] = {"", homePath, homePath + "/Desktop", homePath + "/Documents",
                                   homePath + "/Downloads"};
    ZControl* previous = nullptr;
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(quick[i]);
        auto* button = dynamic_cast<ZButton*>(testsupport::FindControl(tree, quick[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(ZCaptions::GetText(button->caption).ToStdString(), quick[i]);
        EXPECT_FALSE(button->flags.tabStop);
        EXPECT_LT(button->Position.x, tree->ClientRect.left + 1) << "left of the rows";
        // Each button lies below the one before it, so the buttons on screen have the order of the
        // array.
        if (previous) {
            EXPECT_GT(button->Position.y, previous->Position.y);
        }
        previous = button;
        EXPECT_EQ(tree->quickPaths[i].ToStdString(), folders[i]);
    }
    for (const char* name : {"Drives", "Favourites"})
        EXPECT_NE(testsupport::FindControl(tree, name), nullptr) << name;
    EXPECT_EQ(testsupport::FindControl(tree, "Drives")->ColorizeTint.value, 0xFF007F1Bu);
    EXPECT_EQ(testsupport::FindControl(tree, "Favourites")->ColorizeTint.value, 0xFF7F0000u);

    // A quick button moves the root there; the computer's caption is "Root".
    auto caption = [&] { return ZCaptions::GetText(tree->GetRootCaption()).ToStdString(); };
    // One button is tried with a real click, whose event is delivered by RunPosted. The other two
    // call the handler directly, so their effect is there at once.
    Input().ClickControl(testsupport::FindControl(tree, "Documents"));
    RunPosted();
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), homePath + "/Documents");
    EXPECT_EQ(caption(), homePath + "/Documents");
    tree->OnQuickPath(dynamic_cast<ZButton*>(testsupport::FindControl(tree, "Home")));
    EXPECT_EQ(caption(), homePath);
    tree->OnQuickPath(dynamic_cast<ZButton*>(testsupport::FindControl(tree, "Root")));
    // The empty quick path brings the tree back to the computer, where the caption is "Root" again
    // instead of a path.
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), "");
    EXPECT_EQ(caption(), "Root");
}

TEST_F(DirectoryTree, TheDrivesMenuReplacesTheMenuStillOpenAndMovesTheRoot) {
    ZDirectoryTreeControl* tree = Make(disk.Path());
    tree->ShowDrivesMenu();
    ZPopupMenu* first = tree->GetOpenMenu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tree->menuPaths.Count(), 1);
    controltest::ChangeCounter destroyed;
    // Connected before the second menu opens. From then on first is no longer valid, so the test
    // relies on this counter and not on the old pointer.
    first->OnDestroy().Connect(&destroyed, &controltest::ChangeCounter::On);
    tree->ShowDrivesMenu();
    ZPopupMenu* menu = tree->GetOpenMenu();
    EXPECT_EQ(destroyed.count, 1) << "opening a menu deletes the one held";
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 1);
    // The single item carries 0, which is also the index of the single path in menuPaths.
    EXPECT_EQ(menu->GetMenuItem(0)->resultValue, 0);
    // Choosing "/" makes it the root, with its path as caption.
    menu->SetCurrentItem(0, false);
    menu->ChooseCurrent();
    // The choice is delivered as a posted event, so the root has not moved before this call.
    RunPosted();
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), "/");
    EXPECT_EQ(ZCaptions::GetText(tree->GetRootCaption()).ToStdString(), "/");
    // A menu closed without a choice changes nothing.
    tree->ChangeRoot(ZString::FromUTF8(disk.Path()));
    tree->ShowDrivesMenu();
    tree->GetOpenMenu()->CloseMenu(2);
    RunPosted();
    EXPECT_EQ(tree->GetNodePath(nullptr).ToStdString(), disk.Path());
}

TEST_F(DirectoryTree, TheFavouritesButtonOpensTheFavouritesInPlaceOfTheDrives) {
    // The tree has to stand on the computer, as a tree on an ordinary folder has no "Favourites"
    // button.
    ZDirectoryTreeControl* tree = Make("");
    tree->AddToolButtons(nullptr, false);
    Show();
    tree->ShowDrivesMenu();
    controltest::ChangeCounter destroyed;
    // Counts the destruction of the drives menu, which is still open when the button is clicked.
    tree->GetOpenMenu()->OnDestroy().Connect(&destroyed, &controltest::ChangeCounter::On);
    Input().ClickControl(testsupport::FindControl(tree, "Favourites"));
    RunPosted();
    EXPECT_EQ(destroyed.count, 1) << "one menu at a time";
    ASSERT_NE(tree->GetOpenMenu(), nullptr);
    EXPECT_EQ(tree->GetOpenMenu()->GetCount(), 2) << "no favourites yet: Add and Remove";
}

TEST_F(DirectoryTree, TheElementMakesATreeOnTheComputer) {
    ClearWindow();
    // The element gives only an id and no path, so the tree gets an empty root, which means the
    // computer.
    ZControl::CreateChildren(window.get(), *controltest::ParseXml(R"(<w><directorytree id="D"/></w>)"), true);
    auto* tree = dynamic_cast<ZDirectoryTreeControl*>(window->Children.back());
    ASSERT_NE(tree, nullptr);
    Show();
    EXPECT_TRUE(tree->GetNodePath(nullptr).IsEmpty());
    // At least the root row and "/" must be there. The exact number depends on which special
    // folders exist, so it is left open.
    EXPECT_GE(tree->GetRowCount(), 2);
    EXPECT_EQ(tree->GetRowItem(1)->displayName.ToStdString(), "/");
}

} // namespace directorytreetest
