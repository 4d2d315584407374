/*
 * Exercises file, folder, link, file-time, program-starting and special-folder functions against a
 * real POSIX file system. Tests build their input below the fixture's temporary folder, pass
 * ZString paths to the function in question and often check the outcome independently, through
 * stat, std::filesystem or the raw file bytes. Where a message is compared it is compared whole,
 * so its wording, the quoted path and the system's error text are part of the contract. Two
 * fixtures extend the base one through environment variables: one puts a recording script first in
 * PATH, the other points the home and data variables into the temporary folder and resets the path
 * table around each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
namespace fs = std::filesystem;

using testsupport::CatchZException;

namespace {

using testsupport::Z;

// Uses lstat, so a link counts as present even when its target is gone, and a check after a
// deletion looks at the entry itself. Any lstat error gives false, not just a missing entry.
bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// GoogleTest builds a new fixture object for each test, so tmp is constructed anew each time.
// Derived fixtures may use tmp in the initializers of their own members because base class members
// are constructed first.
class FileOps : public ::testing::Test {
protected:
    TempFolder tmp;
    ZString P(const std::string& relative) const { return Z(tmp.Sub(relative)); }
};

TEST_F(FileOps, QueriesTellFilesFoldersAndLinksApart) {
    tmp.WriteFile("f.txt", "12345");
    tmp.MakeFolder("d");
    fs::create_directory_symlink(tmp.Sub("d"), tmp.Sub("linkdir"));
    fs::create_symlink(tmp.Sub("gone"), tmp.Sub("dangling"));
    // The three queries treat links differently. A link to a folder is a directory, while a
    // dangling link is neither file nor directory and yet exists for FileExists. The empty path
    // counts as an existing directory; "C:" counts as a directory that does not exist.
    struct Case {
        ZString path;
        bool isFile, isDirectory, exists;
    } cases[] = {
        {ZString(), false, true, true},      {ZString("C:"), false, true, false},
        {P("f.txt"), true, false, true},     {P("d"), false, true, true},
        {P("linkdir"), false, true, true},   {P("dangling"), false, false, true},
        {P("missing"), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZFile::IsFile(c.path), c.isFile) << c.path;
        EXPECT_EQ(ZFile::IsDirectory(c.path), c.isDirectory) << c.path;
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
    }
    EXPECT_TRUE(ZFile::IsAccessibleFolder(ZString()));
    EXPECT_TRUE(ZFile::IsAccessibleFolder(P("d")));
    EXPECT_FALSE(ZFile::IsAccessibleFolder(P("f.txt")));
    EXPECT_FALSE(ZFile::IsAccessibleFolder(P("missing")));
    EXPECT_EQ(ZFile::GetSize(P("f.txt")), 5);
    // A missing path and a folder both give -1, so the size alone does not tell a caller which of
    // the two it met. An empty file is different from both, as -1 is no possible size.
    EXPECT_EQ(ZFile::GetSize(P("missing")), -1);
    EXPECT_EQ(ZFile::GetSize(P("d")), -1);
}

TEST_F(FileOps, HiddenEntriesStartWithADot) {
    EXPECT_TRUE(ZFile::IsHiddenSystemEntry(P(""), ZString(".config")));
    // An empty entry name counts as hidden, but an empty folder argument makes even ".config"
    // visible: the answer depends on both arguments, not on the dot alone.
    EXPECT_TRUE(ZFile::IsHiddenSystemEntry(P(""), ZString()));
    EXPECT_FALSE(ZFile::IsHiddenSystemEntry(P(""), ZString("visible")));
    EXPECT_TRUE(ZFile::IsHiddenSystemEntry(ZString("/"), ZString(".config")));
    EXPECT_FALSE(ZFile::IsHiddenSystemEntry(ZString(), ZString(".config")));
}

TEST_F(FileOps, DeleteRemovesReadOnlyFilesAndReportsFailures) {
    std::string f = tmp.WriteFile("ro.txt", "x");
    ::chmod(f.c_str(), 0444);
    // On POSIX the right to remove a file comes from the folder that holds it, so mode 0444 on the
    // file itself must not stop the deletion.
    ZFile::Delete(Z(f));
    EXPECT_FALSE(Exists(f));
    ZException e = CatchZException([&] { ZFile::Delete(P("missing")); });
    EXPECT_EQ(e.GetMessage().ToStdString(),
              "Could not delete file \"" + tmp.Sub("missing") + "\". No such file or directory");
    // The system's error reaches the caller through the message text; the code stays 0 and the
    // context empty, so neither can be used to tell causes apart.
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_TRUE(e.GetContext().IsEmpty());
}

TEST_F(FileOps, CreateFolderAndCreatePath) {
    ZFile::CreateFolder(P("one"));
    // Creating a folder that already exists is no error. CreateFolder makes a single level,
    // though, so "no/such" fails below because its parent is absent, where CreatePath would make
    // the parents too.
    ZFile::CreateFolder(P("one"));
    EXPECT_TRUE(fs::is_directory(tmp.Sub("one")));
    EXPECT_EQ(CatchZException([&] { ZFile::CreateFolder(P("no/such")); }).GetMessage().ToStdString(),
              "Could not create path \"" + tmp.Sub("no/such") + "\". No such file or directory");

    CreatePath(P("a/b/c"));
    EXPECT_TRUE(fs::is_directory(tmp.Sub("a/b/c")));
    CreatePath(P("a/b/c"));
    tmp.WriteFile("file", "x");
    // The parent that cannot be made is the one named.
    EXPECT_EQ(CatchZException([&] { CreatePath(P("file/x/y")); }).GetMessage().ToStdString(),
              "Could not create path \"" + tmp.Sub("file") + "\". File exists");
}

TEST_F(FileOps, RenameComparesNamesExactly) {
    // Same text: nothing happens, even for a missing file.
    ZFile::Rename(P("missing"), P("missing"));
    // The two renames change nothing but an accent (the bytes C3 A9 are UTF-8 for the accented e)
    // and nothing but letter case. A comparison that folded either would take the names as equal
    // and skip the rename, leaving the old file in place.
    std::string cafe = tmp.WriteFile("Cafe.txt", "c");
    ZFile::Rename(Z(cafe), P("Caf\xC3\xA9.txt"));
    EXPECT_FALSE(Exists(cafe));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("Caf\xC3\xA9.txt")), "c");
    tmp.WriteFile("upper", "u");
    ZFile::Rename(P("upper"), P("UPPER"));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("UPPER")), "u");
}

TEST_F(FileOps, RenameNeverReplacesATarget) {
    tmp.WriteFile("a", "a");
    tmp.WriteFile("b", "b");
    // The plain POSIX rename call would silently replace "b". Rename has to report "File exists"
    // instead and leave the contents of both files as they were.
    ZException e = CatchZException([&] { ZFile::Rename(P("a"), P("b")); });
    EXPECT_EQ(e.GetMessage().ToStdString(),
              "Could not rename file \"" + tmp.Sub("a") + "\" to \"" + tmp.Sub("b") + "\". File exists");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("a")), "a");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "b");
}

TEST_F(FileOps, RemoveFolderOnlyTakesEmptyFolders) {
    tmp.WriteFile("full/x", "x");
    ZException e = CatchZException([&] { ZFile::RemoveFolder(P("full")); });
    EXPECT_EQ(e.GetMessage().ToStdString(),
              "Could not remove directory \"" + tmp.Sub("full") + "\". Directory not empty");
    tmp.MakeFolder("empty");
    ZFile::RemoveFolder(P("empty"));
    EXPECT_FALSE(Exists(tmp.Sub("empty")));
}

TEST_F(FileOps, DeleteFolderDeletesHiddenReadOnlyAndNestedEntries) {
    tmp.WriteFile("tree/.hidden", "h");
    std::string ro = tmp.WriteFile("tree/sub/ro.txt", "r");
    ::chmod(ro.c_str(), 0444);
    // Mode 0555 on "deeper" takes away the write permission an ordinary user needs to unlink "x"
    // from it. DeleteFolder therefore has to deal with the folder's mode before it can empty it;
    // root would not be held up by the mode.
    tmp.WriteFile("tree/sub/deeper/x", "x");
    ::chmod(tmp.Sub("tree/sub/deeper").c_str(), 0555);
    ZFile::DeleteFolder(P("tree"));
    EXPECT_FALSE(Exists(tmp.Sub("tree")));
    // The empty path passes IsDirectory, so it needs its own handling here: the call returns
    // without throwing. A plain file given as the folder is deleted rather than refused.
    ZFile::DeleteFolder(ZString());
    std::string f = tmp.WriteFile("plain", "p");
    ZFile::DeleteFolder(Z(f));
    EXPECT_FALSE(Exists(f));
}

TEST_F(FileOps, DeleteFolderNeverFollowsLinksOutOfTheTree) {
    std::string keep = tmp.WriteFile("outside/keep.txt", "keep");
    tmp.WriteFile("tree/a.txt", "a");
    // One link leads to a folder and one to a file. Descending through the first, or acting on the
    // target of the second, would destroy keep.txt, whose content is read at the end.
    fs::create_directory_symlink(tmp.Sub("outside"), tmp.Sub("tree/to-outside"));
    fs::create_symlink(keep, tmp.Sub("tree/file-link"));
    fs::create_directory_symlink(tmp.Sub("outside"), tmp.Sub("top-link"));
    ZFile::DeleteFolder(P("tree"));
    EXPECT_FALSE(Exists(tmp.Sub("tree")));
    // A link named as the folder itself goes, its target stays.
    ZFile::DeleteFolder(P("top-link"));
    EXPECT_FALSE(Exists(tmp.Sub("top-link")));
    EXPECT_EQ(ReadFileBytes(keep), "keep");
}

TEST_F(FileOps, CopyFileReplacesTheTargetWithoutWritingThroughALink) {
    std::string src = tmp.WriteFile("src.bin", std::string(100000, 's'));
    tmp.WriteFile("dst.bin", "old and longer than nothing");
    ZFile::CopyFile(Z(src), P("dst.bin"));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("dst.bin")), std::string(100000, 's'));
    std::string victim = tmp.WriteFile("victim", "untouched");
    // Opening "dst-link" for writing would follow it and overwrite "victim". The copy must put a
    // new file in the link's place, so the victim's bytes show which of the two happened.
    fs::create_symlink(victim, tmp.Sub("dst-link"));
    ZFile::CopyFile(Z(src), P("dst-link"));
    EXPECT_EQ(ReadFileBytes(victim), "untouched");
    tmp.MakeFolder("folder");
    // The copy keeps the last part of the source path as its name, which gives "folder/src.bin".
    ZFile::CopyFileToFolder(Z(src), P("folder"));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("folder/src.bin")).size(), 100000u);
    EXPECT_THROW(ZFile::CopyFile(P("missing"), P("x")), ZException);
}

TEST_F(FileOps, MoveOfAFileOntoAnExistingTargetReplacesIt) {
    tmp.WriteFile("a", "new");
    tmp.WriteFile("b", "old");
    // Move replaces an existing target file, where Rename refuses to. Code that must not lose the
    // target needs Rename.
    ZFile::Move(P("a"), P("b"));
    EXPECT_FALSE(Exists(tmp.Sub("a")));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("b")), "new");
    EXPECT_THROW(ZFile::Move(P("missing"), P("c")), ZException);
}

TEST_F(FileOps, MoveOfAFolderRecreatesTheTreeAndMovesLinksAsLinks) {
    std::string keep = tmp.WriteFile("outside/keep.txt", "keep");
    tmp.WriteFile("src/a.txt", "a");
    tmp.WriteFile("src/sub/b.txt", "b");
    tmp.WriteFile("src/sub/.c", "c");
    // An empty folder holds no file whose move would bring it into being at the target, so Move
    // has to create folders for their own sake.
    tmp.MakeFolder("src/empty");
    // The link must arrive with the same target text, and removing the source tree must not reach
    // through it to keep.txt.
    fs::create_directory_symlink(tmp.Sub("outside"), tmp.Sub("src/sub/out"));
    tmp.WriteFile("dst/sub/b.txt", "old b"); // merged into an existing tree
    ZFile::Move(P("src"), P("dst"));
    EXPECT_FALSE(Exists(tmp.Sub("src")));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("dst/a.txt")), "a");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("dst/sub/b.txt")), "b");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("dst/sub/.c")), "c");
    EXPECT_TRUE(fs::is_directory(tmp.Sub("dst/empty")));
    EXPECT_TRUE(fs::is_symlink(tmp.Sub("dst/sub/out")));
    EXPECT_EQ(fs::read_symlink(tmp.Sub("dst/sub/out")), tmp.Sub("outside"));
    EXPECT_EQ(ReadFileBytes(keep), "keep");
}

TEST_F(FileOps, CopyPathRecursiveCopiesTreesAndLinks) {
    tmp.WriteFile("src/a.txt", "a");
    tmp.WriteFile("src/x/y/z.txt", "z");
    // A relative link target is resolved from the folder that holds the link. Copying the text
    // "a.txt" unchanged therefore makes the new link point at the copied file beside it, not back
    // into "src".
    fs::create_symlink("a.txt", tmp.Sub("src/rel-link"));
    // Neither "copy" nor "copy/deep" exists yet, so the missing parents are made on the way.
    CopyPathRecursive(P("src"), P("copy/deep"));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("copy/deep/a.txt")), "a");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("copy/deep/x/y/z.txt")), "z");
    EXPECT_EQ(fs::read_symlink(tmp.Sub("copy/deep/rel-link")), "a.txt");
    EXPECT_EQ(ReadFileBytes(tmp.Sub("src/a.txt")), "a");
    CopyPathRecursive(P("src/a.txt"), P("single.txt"));
    EXPECT_EQ(ReadFileBytes(tmp.Sub("single.txt")), "a");
}

// Fills the fields without checking them, so that tests can also build dates that are not in the
// calendar, such as April 31. The nonzero microseconds make a dropped fraction visible.
ZDateTime Utc(int year, int month, int day, int hour, int minute, int second) {
    ZDateTime t;
    t.date.year = (int16_t)year;
    t.date.month = (uint8_t)month;
    t.date.day = (uint8_t)day;
    t.hour = (uint8_t)hour;
    t.minute = (uint8_t)minute;
    t.second = (uint8_t)second;
    t.microseconds = 123456; // not kept
    return t;
}

TEST_F(FileOps, FileTimesRoundTripInWholeSeconds) {
    std::string f = tmp.WriteFile("t.txt", "t");
    // A day past the end of its month is cut back to the last one: April 31 becomes April 30, not
    // May 1, and February 31 of 2023 becomes February 28. The 1969 entry is -3600 in Unix time and
    // so needs negative values; the 2100 entry is 4102444800, more than a signed 32-bit integer
    // can hold.
    struct Case {
        ZDateTime set, expected;
    } cases[] = {
        {Utc(2024, 2, 29, 23, 59, 58), Utc(2024, 2, 29, 23, 59, 58)},
        {Utc(2023, 4, 31, 12, 0, 0), Utc(2023, 4, 30, 12, 0, 0)},
        {Utc(2023, 2, 31, 1, 2, 3), Utc(2023, 2, 28, 1, 2, 3)},
        {Utc(1969, 12, 31, 23, 0, 0), Utc(1969, 12, 31, 23, 0, 0)},
        {Utc(2100, 1, 1, 0, 0, 0), Utc(2100, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        ZDateTime access = Utc(2001, 9, 9, 1, 46, 40);
        ZFile::SetFileTimes(Z(f), &c.set, &c.set, &access);
        ZDateTime write, accessed;
        ZFile::GetFileTimes(Z(f), nullptr, &write, &accessed);
        EXPECT_EQ(write.ToText(), c.expected.ToText()) << c.set.ToText();
        EXPECT_EQ(write.microseconds, 0);
        EXPECT_EQ(accessed.ToText(), "2001-09-09 01:46:40");
    }
    // GetFileTimes could undo a mistake that SetFileTimes made, such as using local time, so the
    // round trip alone proves little. The raw value settles it: 2001-09-09 01:46:40 UTC is exactly
    // 1000000000 seconds after the epoch.
    struct stat st;
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 1000000000);
}

TEST_F(FileOps, AbsentTimesStayAsTheyWere) {
    std::string f = tmp.WriteFile("t.txt", "t");
    ZDateTime write = Utc(2020, 5, 6, 7, 8, 9), access = Utc(2021, 1, 2, 3, 4, 5);
    ZFile::SetFileTimes(Z(f), nullptr, &write, &access);
    ZDateTime other = Utc(2022, 1, 1, 0, 0, 0);
    // A creation time on its own is accepted without an error but has no effect: the null write
    // and access times stay as set before, and the creation time read back is not the one given.
    ZFile::SetFileTimes(Z(f), &other, nullptr, nullptr);
    ZDateTime w, a, created;
    ZFile::GetFileTimes(Z(f), &created, &w, &a);
    EXPECT_EQ(w.ToText(), "2020-05-06 07:08:09");
    EXPECT_EQ(a.ToText(), "2021-01-02 03:04:05");
    EXPECT_NE(created.ToText(), "2022-01-01 00:00:00");
}

TEST_F(FileOps, FileTimesOfAMissingFileThrow) {
    ZDateTime t = Utc(2020, 1, 1, 0, 0, 0);
    // The message is matched character by character, so the two blanks before the quoted path
    // belong to the expected text.
    EXPECT_EQ(CatchZException([&] { ZFile::GetFileTimes(P("missing"), &t, nullptr, nullptr); })
                  .GetMessage()
                  .ToStdString(),
              "Cannot retrieve file time of  \"" + tmp.Sub("missing") + "\". No such file or directory");
    EXPECT_EQ(CatchZException([&] { ZFile::SetFileTimes(P("missing"), nullptr, &t, nullptr); })
                  .GetMessage()
                  .ToStdString(),
              "Cannot change file time for \"" + tmp.Sub("missing") + "\". No such file or directory");
}

// A file just written gets on its open descriptor the times SetFileTimes
// gives it by name after the close: same bytes, same times, a time that is no
// calendar time left as the write made it.
TEST_F(FileOps, ClosingWithFileTimesGivesWhatSettingThemByNameGives) {
    // April 31 is used on purpose: both ways of setting the time have to cut it back to April 30
    // to agree. Month 13 has no such correction and counts as no time at all.
    const ZDateTime write = Utc(2023, 4, 31, 12, 0, 0), access = Utc(2001, 9, 9, 1, 46, 40);
    ZDateTime invalid = Utc(2020, 1, 1, 0, 0, 0);
    invalid.date.month = 13;
    struct Case {
        const ZDateTime *write, *access;
        size_t bytes;
    } cases[] = {
        {&write, nullptr, 5},  {&write, nullptr, 10000}, {&write, &access, 4096},
        {nullptr, &access, 1}, {&invalid, nullptr, 7},   {nullptr, nullptr, 0},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string text(c.bytes, 'x');
        const std::string byName = tmp.Sub("n" + std::to_string(k)),
                          onFile = tmp.Sub("f" + std::to_string(k));
        // Advancing k here means a failure prints one more than the number in the file names: the
        // files n0 and f0 are reported as 1.
        ++k;
        {
            ZFileStream file(Z(byName), kZFileWrite | kZFileCreate);
            file.Write(text.data(), (int64_t)text.size());
            // The close must come before the times are set by name. Bytes still buffered in the
            // stream would otherwise be written afterwards and give the file a new modification
            // time.
            file.Close();
            ZFile::SetFileTimes(Z(byName), nullptr, c.write, c.access);
        }
        ZFileStream file;
        ASSERT_TRUE(file.CreateNew(Z(onFile)));
        file.Write(text.data(), (int64_t)text.size());
        ZFile::CloseWithFileTimes(file, Z(onFile), c.write, c.access);
        EXPECT_FALSE(file.IsOpen());
        struct stat a, b;
        ASSERT_EQ(::stat(byName.c_str(), &a), 0);
        ASSERT_EQ(::stat(onFile.c_str(), &b), 0);
        // Read after the look at the times: reading may set the access time.
        EXPECT_EQ(ReadFileBytes(onFile), text);
        // The pointer is compared with the valid time instead of with null, so the case with month
        // 13 falls under "not set" and is held against the current clock, with 60 seconds of
        // slack.
        const bool writeSet = c.write == &write, accessSet = c.access != nullptr;
        if (writeSet) EXPECT_EQ(b.st_mtime, a.st_mtime) << k;
        if (accessSet) EXPECT_EQ(b.st_atime, a.st_atime) << k;
        // Left as they were: the moment of the write, not a time given.
        if (!writeSet) EXPECT_LE(std::llabs((long long)(b.st_mtime - ::time(nullptr))), 60) << k;
        if (!accessSet) EXPECT_LE(std::llabs((long long)(b.st_atime - ::time(nullptr))), 60) << k;
    }
}

// A write that fails at the close (a full disk) reports as the plain close
// does, and sets no time.
TEST_F(FileOps, ClosingWithFileTimesReportsAFullDiskAsTheCloseDoes) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const ZDateTime write = Utc(2020, 5, 6, 7, 8, 9);
    auto fail = [&](bool withTimes) {
        ZFileStream file(ZString("/dev/full"), kZFileWrite);
        // This write stands outside the catch, so it must not throw: the three bytes stay in the
        // stream, and the error for the full device comes up at the close.
        file.Write("abc", 3);
        return CatchZException([&] {
            if (withTimes) {
                ZFile::CloseWithFileTimes(file, ZString("/dev/full"), &write, nullptr);
            } else {
                file.Close();
            }
        });
    };
    struct stat before, after;
    ASSERT_EQ(::stat("/dev/full", &before), 0);
    const ZException plain = fail(false), timed = fail(true);
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_EQ(timed.GetMessage().ToStdString(), plain.GetMessage().ToStdString());
    EXPECT_EQ(timed.GetCode(), plain.GetCode());
    EXPECT_EQ(plain.GetMessage().ToStdString(),
              "Error closing the file \"/dev/full\", error \"No space left on device\".");
    // 1588748889 is 2020-05-06 07:08:09 UTC, the time passed in. Finding it on the device would
    // mean the times were set although the close failed.
    EXPECT_NE(after.st_mtime, 1588748889);
}

TEST_F(FileOps, SeparatorsStayAsTheyAre) {
    // A backslash is an ordinary character in a POSIX file name, so turning it into a slash would
    // name a different file.
    EXPECT_EQ(ZFile::ToSystemSeparators(ZString("/a/b\\c")), "/a/b\\c");
}

// Gives an empty string when getcwd fails. The test of Execute compares two results to show that
// running a program in another folder leaves the folder of the test process alone.
std::string CurrentFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Programs are started by their argument vectors; a stand-in for the
// desktop's default handler records what it is given.
class Programs : public FileOps {
protected:
    void SetUp() override {
        // The script writes each argument followed by "|" to seen.tmp and then renames it to
        // "seen". A rename within one folder happens in one step, so a test polling for "seen"
        // cannot read a half-written record.
        std::string script = tmp.WriteFile(
            "bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + tmp.Sub("seen.tmp") + "\"\nmv \"" +
                                tmp.Sub("seen.tmp") + "\" \"" + tmp.Sub("seen") + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    // What the handler was given; waits for a handler that was not waited for.
    std::string Seen() {
        // Polls up to 1000 times at 10 ms, about ten seconds in all, and then reads the file
        // whether or not it has appeared.
        for (int i = 0; i < 1000 && !Exists(tmp.Sub("seen")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFileBytes(tmp.Sub("seen"));
    }
    // The test's own folder comes first, so its xdg-open is found before an installed one. The
    // system folders stay in the list because the script and the tests need sh, mv and true.
    ScopedEnv path{"PATH", tmp.Sub("bin") + ":/usr/bin:/bin"};
};

TEST_F(Programs, ExecuteRunsInTheWorkingFolderWithWholeArguments) {
    ZStringArray args;
    args.Add(ZString("-c"));
    // With "sh -c" the first argument after the command text becomes $0 and the next $1, here "two
    // words" and "*". Splitting at the blank or expanding the star would change the content of
    // "out". The relative name lands in the working folder passed to Execute, and 3 comes back
    // because the call waits for the exit.
    args.Add(ZString("printf '%s|' \"$0\" \"$1\" > out; exit 3"));
    args.Add(ZString("two words"));
    args.Add(ZString("*"));
    std::string before = CurrentFolder();
    EXPECT_EQ(ZFile::Execute(ZString("sh"), &args, P(""), true, false), 3);
    EXPECT_EQ(CurrentFolder(), before);
    EXPECT_EQ(ReadFileBytes(tmp.Sub("out")), "two words|*|");
    // Without waiting, the result is a positive number and not an exit status: "true" exits with
    // 0, so a value above 0 cannot be its status.
    EXPECT_GT(ZFile::Execute(ZString("true"), nullptr, ZString(), false, false), 0);
}

TEST_F(Programs, ExecuteOpensDocumentsWithTheDefaultHandler) {
    std::string doc = tmp.WriteFile("manual.pdf", "%PDF");
    EXPECT_EQ(ZFile::Execute(Z(doc), nullptr, ZString(), true, false), 0);
    EXPECT_EQ(Seen(), doc + "|");
    // The record of the first run has to go, or the next Seen() would return it at once and pass
    // without the second run having reached the handler.
    fs::remove(tmp.Sub("seen"));
    EXPECT_EQ(ZFile::Execute(Z(doc), nullptr, ZString(), true, true), 0);
    EXPECT_EQ(Seen(), doc + "|");
}

TEST_F(Programs, ExecuteOfAMissingProgramFails) {
    ZException e = CatchZException(
        [&] { ZFile::Execute(ZString("tz-no-such-program"), nullptr, ZString(), true, false); });
    EXPECT_EQ(e.GetMessage(), "Could not execute file \"tz-no-such-program\". No such file or directory");
    // A name that matches no program must fail right away and not be handed to the default handler
    // as if it were a document.
    EXPECT_FALSE(Exists(tmp.Sub("seen")));
}

TEST_F(Programs, ExecuteWWWHandsTheAddressOverWhole) {
    // The blank, "?", "&" and ";" would all mean something to a shell. A single "|" at the very
    // end of the record shows that the address arrived as one argument.
    ZFile::ExecuteWWW(ZString("https://example.org/a b?x=1&y=;id"));
    EXPECT_EQ(Seen(), "https://example.org/a b?x=1&y=;id|");
    ZFile::ExecuteWWW(ZString());
    ZFile::ExecuteWWW(P("missing.html")); // dropped quietly
}

// The special-folder table, filled from an environment in a temporary folder.
class SystemPaths : public FileOps {
protected:
    // The environment members are set during construction, before SetUp, so the table filled after
    // this reset is built from them. TearDown runs before those members are destroyed and drops
    // the table, so later lookups do not get paths into this temporary folder.
    void SetUp() override { ResetSystemPathTable(); }
    void TearDown() override { ResetSystemPathTable(); }
    ScopedEnv home{"HOME", tmp.Sub("home")};
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv data{"XDG_DATA_HOME", tmp.Sub("data")};
    ScopedEnv docs{"XDG_DOCUMENTS_DIR", nullptr};
    ScopedEnv downloads{"XDG_DOWNLOAD_DIR", nullptr};
    ScopedEnv temp{"TMPDIR", tmp.Sub("t")};
};

TEST_F(SystemPaths, FollowTheEnvironment) {
    // Variables given as null lead to defaults below HOME, as with index 1 and ".config", while
    // indexes 0 and 14 follow XDG_DATA_HOME. Indexes 22 and -1 give an empty path instead of an
    // error.
    struct Case {
        int index;
        std::string path;
    } cases[] = {
        {0, tmp.Sub("data/Corvimont")},
        {1, tmp.Sub("home/.config/Corvimont")},
        {2, tmp.Sub("home")},
        {3, tmp.Sub("home/Documents")},
        {4, tmp.Sub("home/Documents")},
        {5, tmp.Sub("home/.local/opt")},
        {12, tmp.Sub("home/Desktop")},
        {14, tmp.Sub("data/Corvimont/LIB")},
        {16, tmp.Sub("home/Downloads")},
        {20, tmp.Sub("t")},
        {22, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemPath(c.index), Z(c.path)) << c.index;
}

TEST_F(SystemPaths, PrivateTemporaryFolderIsCreatedOnEachCall) {
    std::string priv = tmp.Sub("home/.config/Corvimont/!temp");
    EXPECT_EQ(GetSystemPath(21), Z(priv));
    EXPECT_TRUE(fs::is_directory(priv));
    fs::remove(priv);
    // The path itself may come from the kept table, but the folder has to be made again, because
    // it can be removed between two calls.
    GetSystemPath(21);
    EXPECT_TRUE(fs::is_directory(priv));
}

TEST_F(SystemPaths, TableIsKeptUntilReset) {
    GetSystemPath(0);
    // Changing the variable after the table has been filled has no effect yet; the new value is
    // picked up by the first lookup after ResetSystemPathTable.
    ScopedEnv other("XDG_DATA_HOME", tmp.Sub("other"));
    EXPECT_EQ(GetSystemPath(0), Z(tmp.Sub("data/Corvimont")));
    ResetSystemPathTable();
    EXPECT_EQ(GetSystemPath(0), Z(tmp.Sub("other/Corvimont")));
}

// A key store holding one product's uninstaller.
class OneEntryRegistry : public ZRegistryReader {
public:
    ZString key, value;
    // Answers for one key and one value name and throws for anything else, so a lookup that asks
    // under a different key or name cannot succeed by accident.
    ZString ReadValue(const ZString& k, const ZString& name) override {
        if (k != key) throw ZException(ZString("Cannot open registry key ") + k + ".");
        if (name != "UninstallString") throw ZException(ZString("Cannot get registry value ") + name + ".");
        return value;
    }
};

TEST_F(SystemPaths, SoftwareInstallationIsFoundByRegistryOrProgramFiles) {
    std::string programs = tmp.Sub("home/.local/opt/Corvimont");
    // An empty setup.state is enough to mark a folder as an installation. In the second lookup the
    // leading word, which equals the parent folder's name, is dropped before the folder is sought.
    tmp.WriteFile("home/.local/opt/Corvimont/Quillmod/setup.state", "");
    tmp.WriteFile("home/.local/opt/Corvimont/Fernwick/setup.state", "");
    EXPECT_EQ(ZFile::GetSoftwareInstallationPath(ZString("Quillmod")), Z(programs + "/Quillmod"));
    EXPECT_EQ(ZFile::GetSoftwareInstallationPath(ZString("Corvimont Fernwick")), Z(programs + "/Fernwick"));
    ZException e = CatchZException([&] { ZFile::GetSoftwareInstallationPath(ZString("Brassle")); });
    EXPECT_EQ(e.GetMessage(), "Software installation has not been found. Please use the newest installer.");

    OneEntryRegistry registry;
    registry.key = "Uninstall/Brassle";
    // The registry value names the uninstaller file, and the expected result is the folder that
    // holds it.
    registry.value = Z(tmp.WriteFile("elsewhere/Brassle/uninstall", ""));
    tmp.WriteFile("elsewhere/Brassle/setup.state", "");
    SetRegistryReader(&registry);
    EXPECT_EQ(ZFile::GetSoftwareInstallationPath(ZString("Brassle")), Z(tmp.Sub("elsewhere/Brassle")));
    // The reader is a local object registered by address, so it has to be taken out before it goes
    // out of scope. EXPECT_EQ, unlike ASSERT_EQ, lets the test reach this line after a mismatch.
    SetRegistryReader(nullptr);
}

TEST_F(SystemPaths, ProductNamesThatAreNoPlainNameAreRefused) {
    // These marker files lie where some of the bad names would lead: ".." and "a/../.." resolve to
    // home/.local/opt, and "/a" to the folder "a". Without the check of the name itself those
    // lookups could find an installation, so the refusal must come from the name and not from a
    // missing file.
    tmp.WriteFile("home/.local/opt/setup.state", "");
    tmp.WriteFile("home/.local/opt/Corvimont/a/setup.state", "");
    for (const char* key : {"..", "../", "a/..", "", "a/../..", "/a"})
        EXPECT_EQ(CatchZException([&] {
                      ZFile::GetSoftwareInstallationPath(ZString::FromNarrow(key));
                  }).GetMessage(),
                  "The product name \"" + ZString::FromNarrow(key) + "\" is not a plain folder name.")
            << key;
}

} // namespace
