/*
 * Checks folder listing at two levels: the lister, which hands out the entries of one folder, and
 * GetFileList, which can descend, filter, make names relative to a base and sort them. The fixture
 * builds a small tree in a temporary folder, and its List helper turns a call into plain strings
 * for comparison. The lister throws on a missing folder, whereas GetFileList just adds nothing.
 * Relative paths and the list of drives are tested without the tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using testsupport::ScopedEnv;
using testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

using testsupport::Z;

std::vector<std::string> Names(const ZStringArray& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list.At(i).ToStdString());
    return out;
}

using V = std::vector<std::string>;

// The tree has files numbered 2 and 10 to tell natural from plain order, a hidden file, and two
// levels of folders for recursion. The test framework makes a new fixture for each test, so
// changes to the tree do not carry over.
class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.WriteFile("top/file 10.txt", "");
        tmp.WriteFile("top/file 2.txt", "");
        tmp.WriteFile("top/.hidden", "");
        tmp.WriteFile("top/song.wav", "");
        tmp.WriteFile("top/sub/inner.wav", "");
        tmp.WriteFile("top/sub/deep/x.txt", "");
    }
    ZString Top() const { return Z(tmp.Sub("top")); }
    V List(bool folders, bool files, const ZString& base, const ZString& path, bool recurse,
           const ZFileFilter* filter = nullptr, ZFileListCallback* callback = nullptr) {
        ZStringArray list;
        ZFile::GetFileList(folders, files, base, path, recurse, list, filter, callback);
        return Names(list);
    }
    TempFolder tmp;
};

TEST_F(Listing, ListerYieldsFoldersOrFilesAsAsked) {
    struct Case {
        bool folders, files;
        V expected;
    } cases[] = {
        {true, false, {"sub"}},
        {false, true, {".hidden", "file 10.txt", "file 2.txt", "song.wav"}},
        {true, true, {".hidden", "file 10.txt", "file 2.txt", "song.wav", "sub"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        ZDirectoryLister lister(Top(), c.folders, c.files);
        ZDirectoryEntry e;
        ZStringArray got;
        // The test does not count on an order from the lister and sorts the names itself. This
        // plain sort puts "file 10.txt" before "file 2.txt", the reverse of what GetFileList
        // gives.
        while (lister.Next(e)) {
            EXPECT_EQ(e.folder, e.name == "sub" ? 1 : 0);
            got.Add(e.name);
        }
        got.Sort();
        EXPECT_EQ(Names(got), c.expected);
        // Asking again after the end must go on answering false.
        EXPECT_FALSE(lister.Next(e));
    }
}

TEST_F(Listing, FilterAppliesToFilesOnly) {
    ZFileFilter wav(ZString("wav"));
    EXPECT_EQ(List(true, true, Top(), Top(), false, &wav), (V{"song.wav", "sub"}));
    // The folder "sub" is not listed here, but it is still searched; the filter then drops
    // sub/deep/x.txt.
    EXPECT_EQ(List(false, true, Top(), Top(), true, &wav), (V{"song.wav", "sub/inner.wav"}));
}

TEST_F(Listing, ListerOfAMissingFolderThrows) {
    ZString missing = Z(tmp.Sub("missing"));
    try {
        // The constructor itself has to throw, before the first entry is asked for.
        ZDirectoryLister lister(missing, true, true);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Could not access path \"" + tmp.Sub("missing") +
                                                    "\" to get file list. No such file or directory");
    }
}

TEST_F(Listing, LinksAreFlaggedAndNotDescended) {
    // The link leads back to its own ancestor, so following it would go through sub/loop/sub/loop
    // without end. It is expected in the list as an entry with nothing below it.
    fs::create_directory_symlink(tmp.Sub("top"), tmp.Sub("top/sub/loop"));
    ZDirectoryLister lister(Z(tmp.Sub("top/sub")), true, true);
    ZDirectoryEntry e;
    int links = 0;
    while (lister.Next(e))
        if (e.name == "loop") {
            EXPECT_EQ(e.folder, 1);
            EXPECT_EQ(e.link, 1);
            ++links;
        }
    EXPECT_EQ(links, 1);
    EXPECT_EQ(List(true, true, Top(), Top(), true),
              (V{".hidden", "file 2.txt", "file 10.txt", "song.wav", "sub", "sub/deep", "sub/deep/x.txt",
                 "sub/inner.wav", "sub/loop"}));
}

TEST_F(Listing, TopLevelListsTheRootThenTheSpecialFolders) {
    ScopedEnv home("HOME", tmp.Sub("home"));
    ScopedEnv desktop("XDG_DESKTOP_DIR", tmp.Sub("desk"));
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnv downloads("XDG_DOWNLOAD_DIR", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    // The variables are changed first and the table is reset afterwards, so that the folders come
    // from the new values. Where a variable is unset, the expected folder is the one under the
    // home folder, such as Documents.
    ResetSystemPathTable();
    ZDirectoryLister lister(ZString(), true, true);
    ZDirectoryEntry e;
    V names;
    while (lister.Next(e)) {
        EXPECT_EQ(e.folder, 1);
        // The name is added after the checks, so an empty list marks the first entry: the root is
        // not special, the folders after it are.
        EXPECT_EQ(e.special, names.empty() ? 0 : 1);
        EXPECT_EQ(e.special2, e.special);
        names.push_back(e.name.ToStdString());
    }
    EXPECT_EQ(names, (V{"/", tmp.Sub("home"), tmp.Sub("desk"), tmp.Sub("home/Documents"),
                        tmp.Sub("home/Downloads")}));
    ZDirectoryLister filesOnly(ZString(), false, true);
    EXPECT_FALSE(filesOnly.Next(e));
    ResetSystemPathTable();
}

TEST_F(Listing, FileListIsNaturallySortedAndRelativeToTheBase) {
    EXPECT_EQ(List(true, true, Top(), Top(), false),
              (V{".hidden", "file 2.txt", "file 10.txt", "song.wav", "sub"}));
    // The base may lie above the listed folder, giving "top/sub/..." names. With an empty base the
    // names are full paths, and a base two folders further down gives names starting with
    // "../../".
    EXPECT_EQ(List(false, true, Z(tmp.Path()), Z(tmp.Sub("top/sub")), true),
              (V{"top/sub/deep/x.txt", "top/sub/inner.wav"}));
    EXPECT_EQ(List(true, false, ZString(), Top(), true), (V{tmp.Sub("top/sub"), tmp.Sub("top/sub/deep")}));
    EXPECT_EQ(List(true, true, Z(tmp.Sub("top/sub/deep")), Top(), false).front(), "../../.hidden");
}

// Given a file instead of a folder, the list holds that file alone, provided that files are wanted
// and the filter accepts it.
TEST_F(Listing, FileListOfAFileGivesItsName) {
    ZFileFilter txt(ZString("txt"));
    EXPECT_EQ(List(false, true, Top(), Z(tmp.Sub("top/file 2.txt")), false), (V{"file 2.txt"}));
    EXPECT_EQ(List(false, true, Top(), Z(tmp.Sub("top/song.wav")), false, &txt), V{});
    EXPECT_EQ(List(true, false, Top(), Z(tmp.Sub("top/song.wav")), false), V{});
    EXPECT_EQ(List(true, true, Top(), Z(tmp.Sub("top/none")), false), V{});
}

TEST_F(Listing, FileListIsAppendedToAndSortedWhole) {
    ZStringArray list;
    list.Add(ZString("zz"));
    list.Add(ZString("a 3"));
    // The list is not emptied first, and the entries already in it are sorted along with the new
    // one.
    ZFile::GetFileList(true, false, Top(), Top(), false, list);
    EXPECT_EQ(Names(list), (V{"a 3", "sub", "zz"}));
}

class SkipDeep : public ZFileListCallback {
public:
    V asked;
    // Keeps the prefixes it is asked about, in order, and turns down only the folder named "deep".
    bool AcceptFolder(const ZString& folder, const ZString& prefix) override {
        asked.push_back(prefix.ToStdString());
        return GetFileName(folder) != "deep";
    }
};

TEST_F(Listing, CallbackCanLeaveFoldersOut) {
    SkipDeep skip;
    // The callback is asked about the starting folder too. Refusing a folder stops the descent but
    // not its own entry: sub/deep is listed, its x.txt is not.
    EXPECT_EQ(List(true, true, Top(), Z(tmp.Sub("top/sub")), true, nullptr, &skip),
              (V{"sub/deep", "sub/inner.wav"}));
    EXPECT_EQ(skip.asked, (V{"sub", "sub/deep"}));
}

// Shared leading components are dropped and each one left in the base becomes "..": /a/b/c seen
// from /a/x goes up once, then down to b/c. Equal paths give an empty result, and an empty base or
// another drive letter returns the path unchanged. Case matters, so Music and music are different
// folders.
TEST(RelativePath, ComponentsCompareExactly) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/a/b/c", "/a/x", "../b/c"}, {"/a/b", "/a", "b"},       {"/a/b", "/a/b", ""},
        {"/a/b", "", "/a/b"},         {"/x", "/a/b", "../../x"}, {"/a/Music/x", "/a/music", "../Music/x"},
        {"C:/a/b", "D:/a", "C:/a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZFile::GetRelativePath(ZString::FromNarrow(c.path), ZString::FromNarrow(c.base)),
                  ZString::FromNarrow(c.expected))
            << c.path << " / " << c.base;
}

TEST(Drives, TheRootIsTheOnlyDrive) {
    ZStringArray list;
    ZFile::GetDrives(list);
    EXPECT_EQ(Names(list), (V{"/"}));
}

} // namespace
