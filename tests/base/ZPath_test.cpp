/*
 * Pins down how path texts are split, joined, made absolute and given another extension, with '/'
 * as the separator and '\' as part of a name. Most tests walk a table of inputs and expected texts
 * in one loop, so a new rule needs just a new row. The current folder is state of the whole
 * process, so the two tests that depend on it run in a fixture that enters a temporary folder and
 * goes back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/ZPath.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

// Runs a check with the current folder set to a fresh temporary folder.
class ZPathInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail, because TearDown goes back to this folder.
        old_ = std::filesystem::current_path();
        // A writable array is needed here: mkdtemp replaces the six X characters in place with the
        // name it has created.
        char tmpl[] = "/tmp/zpath_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leaving comes before deleting. Otherwise the next test would start in a folder that no
        // longer exists, and current_path() would throw there.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path old_, dir_;
};

TEST_F(ZPathInFolder, CurrentDirectoryHasNoTrailingSeparator) {
    EXPECT_EQ(GetCurrentDirectoryPath(), Z(dir_.c_str()));
    // At the root the separator is the whole path, so it has to stay.
    std::filesystem::current_path("/");
    EXPECT_EQ(GetCurrentDirectoryPath(), "/");
}

TEST_F(ZPathInFolder, MakeAbsolutePath) {
    std::string cwd = dir_.string();
    struct Case {
        const char* in;
        std::string out;
    };
    // An empty path stays empty instead of becoming the current folder. A closing separator is
    // dropped, even in "C:/", but the root keeps its own. "1:2" counts as relative, so a colon in
    // second place is not enough to make a drive.
    const Case cases[] = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/x", "/x"},
        {"/usr/lib/", "/usr/lib"},
        {"sub/file.txt", cwd + "/sub/file.txt"},
        {"sub/", cwd + "/sub"},
        {"a\\b", cwd + "/a\\b"}, // '\' is an ordinary name character
        {"\\\\server\\share", cwd + "/\\\\server\\share"},
        {"C:/Data/", "C:/Data"}, // drive texts are kept as text
        {"C:/", "C:"},
        {"1:2", cwd + "/1:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeAbsolutePath(Z(c.in)), Z(c.out.c_str())) << c.in;
    // Plain joining with a separator would give "//x" here.
    std::filesystem::current_path("/");
    EXPECT_EQ(MakeAbsolutePath("x"), "/x");
}

TEST(ZPath, CombinePath) {
    struct Case {
        const char* folder;
        const char* relative;
        const char* out;
    };
    // Each leading ".." takes one folder off the end: "C:/a/b/" with "../../c" loses b, then a,
    // and gives "C:/c". A drive is removed like any other folder, so "C:/" with "../x" leaves "x".
    // "./" is not resolved, and "..abc" is an ordinary name.
    const Case cases[] = {
        {"C:/a/b", "../c", "C:/a/c"},
        {"C:/a/b/", "../../c", "C:/c"},
        {"C:/a", "/x", "C:/a/x"},
        {"", "x", "x"},
        {"C:/", "../x", "x"},
        {"/", "x", "/x"},
        {"/", "/x", "/x"},
        {"/", "../x", "/x"}, // parent steps at the root stay there
        {"/a", "../../../x", "/x"},
        {"/a/b", "..", "/a/"},
        {"/a/b", "", "/a/b"},
        {"/a/b", "/", "/a/b"},
        {"/a/b", "..abc", "/a/b/..abc"},
        {"/a/b", "./c", "/a/b/./c"},
        {"../", "../x", "../../x"}, // the folder already ends in a parent step
        {"a/../", "../x", "a/../../x"},
        {"a", "../x", "x"},
        {"/a", "b\\c", "/a/b\\c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePath(Z(c.folder), Z(c.relative)), Z(c.out)) << c.folder << " + " << c.relative;
}

TEST(ZPath, NameParts) {
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
        const char* ext;
        const char* dir;
        const char* bare; // the path without the extension
    };
    // The extension starts at the last dot of the name, so a dot in a folder does not count, as in
    // "dir.x/file". For "/home/.profile" that dot comes first, which leaves an empty stem and
    // "/home/" as the bare path.
    const Case cases[] = {
        {"/usr/lib/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "/usr/lib",
         "/usr/lib/archive.tar"},
        {"file", "file", "file", "", "", "file"},
        {"dir.x/file", "file", "file", "", "dir.x", "dir.x/file"},
        {"a/b\\c/d", "d", "d", "", "a/b\\c", "a/b\\c/d"}, // '\' does not separate
        {"a\\b.txt", "a\\b.txt", "a\\b", "txt", "", "a\\b"},
        {"/x", "x", "x", "", "/", "/x"},
        {"/", "", "", "", "/", "/"},
        {"/dir/", "", "", "", "/dir", "/dir/"},
        {"/home/.profile", ".profile", "", "profile", "/home", "/home/"},
        {"C:/app/Prog.exe", "Prog.exe", "Prog", "exe", "C:/app", "C:/app/Prog"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileName(Z(c.path)), Z(c.name));
        EXPECT_EQ(GetFileNameWithoutExtension(Z(c.path)), Z(c.stem));
        EXPECT_EQ(GetFileExtension(Z(c.path)), Z(c.ext));
        EXPECT_EQ(GetFileDirectory(Z(c.path)), Z(c.dir));
        EXPECT_EQ(GetPathWithoutExtension(Z(c.path)), Z(c.bare));
    }
}

TEST(ZPath, ChangeFileExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    };
    // The new extension comes without its dot. It replaces just the part after the last dot of the
    // name, or is appended with a dot if there is none; "name." counts as having an empty
    // extension.
    const Case cases[] = {
        {"C:/app/Prog.exe", "zrf", "C:/app/Prog.zrf"},
        {"C:/dir.x/readme", "txt", "C:/dir.x/readme.txt"},
        {"/opt/tessaray/tessaray", "zrf", "/opt/tessaray/tessaray.zrf"},
        {"name.", "md5", "name.md5"},
        {"a.tar.gz", "md5", "a.tar.md5"},
        {"plain", "x", "plain.x"},
        {".hidden", "x", ".x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeFileExtension(Z(c.path), Z(c.ext)), Z(c.out)) << c.path;
}

} // namespace
