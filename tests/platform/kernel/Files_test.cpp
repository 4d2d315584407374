/*
 * Runs the file helpers on real entries in a temporary folder and checks them against lstat, errno
 * and the bytes on disk. MakeExecutable and RenameNoReplace return the error number, while
 * GetLinkFacts and GetFileStamp return false and leave it in errno. The stamp test depends on
 * order: SettledStamp waits until the file's stamp is settled, one change is made, and the new
 * stamp must differ from the old one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "platform/kernel/Files.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::TempFolder;

namespace {

// The file's stamp once it has settled (a few seconds at most).
bool SettledStamp(const std::string& path, FileStamp& stamp) {
    // Makes 500 tries 10 ms apart. A failed read is retried just like an unsettled stamp, so after
    // false the stamp should not be used.
    for (int i = 0; i < 500; ++i) {
        if (GetFileStamp(path, stamp) && stamp.settled) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// lstat reports on a link itself and not on its target. A failure gives 0, which matches none of
// the modes the tests expect.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(MakeExecutable, AddsTheOwnersExecuteBitToRegularFilesOnly) {
    TempFolder tmp;
    std::string file = tmp.WriteFile("run.sh", "#!/bin/sh\n");
    // An explicit chmod makes the starting mode independent of the umask. From 0640 only the owner
    // gains execute; the group can read but gets nothing more.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(MakeExecutable(file), 0);
    EXPECT_EQ(ModeOf(file), 0740u);
    EXPECT_EQ(MakeExecutable(file), 0); // already executable: unchanged
    EXPECT_EQ(ModeOf(file), 0740u);

    std::string target = tmp.WriteFile("target", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::string link = tmp.Sub("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(MakeExecutable(link), EINVAL); // a link is not followed
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(MakeExecutable(tmp.MakeFolder("folder")), EINVAL);
    EXPECT_EQ(MakeExecutable(tmp.Sub("missing")), ENOENT);
}

TEST(EntryFacts, FollowOrStopAtLinks) {
    TempFolder tmp;
    std::string file = tmp.WriteFile("f", "12345");
    std::string folder = tmp.MakeFolder("d");
    std::string link = tmp.Sub("l");
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    EntryFacts facts;
    ASSERT_TRUE(GetEntryFacts(file, facts));
    EXPECT_EQ(facts.kind, EntryKind::File);
    EXPECT_EQ(facts.size, 5);
    EXPECT_TRUE(facts.ownedByUs);
    // The test's own user created the file, so it belongs to the system exactly when the test runs
    // as root.
    EXPECT_EQ(facts.ownedBySystem, ::geteuid() == 0);
    ASSERT_TRUE(GetLinkFacts("/", facts));
    EXPECT_TRUE(facts.ownedBySystem);
    // The same path gives two answers: GetEntryFacts follows the link to the folder, and
    // GetLinkFacts describes the link.
    ASSERT_TRUE(GetEntryFacts(link, facts));
    EXPECT_EQ(facts.kind, EntryKind::Folder);
    ASSERT_TRUE(GetLinkFacts(link, facts));
    EXPECT_EQ(facts.kind, EntryKind::Link);
    // Cleared first, so that the ENOENT below can only come from this call.
    errno = 0;
    EXPECT_FALSE(GetLinkFacts(tmp.Sub("missing"), facts));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetRegularFileSize(file), 5);
    // -1 marks a failure, because 0 is the size of an empty file.
    EXPECT_EQ(GetRegularFileSize(folder), -1);
}

TEST(RenameNoReplace, NeverReplacesWhatIsThere) {
    TempFolder tmp;
    std::string a = tmp.WriteFile("a", "a");
    std::string b = tmp.WriteFile("b", "b");
    // A plain rename would silently replace b, so both the error and b's untouched content are
    // checked.
    EXPECT_EQ(RenameNoReplace(a, b), EEXIST);
    EXPECT_EQ(testsupport::ReadFileBytes(b), "b");
    EXPECT_EQ(RenameNoReplace(a, tmp.Sub("c")), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(tmp.Sub("c")), "a");
}

TEST(FolderReader, ListsEntriesWithoutDotsAndTellsLinksToFolders) {
    TempFolder tmp;
    tmp.WriteFile("list/file", "x");
    tmp.MakeFolder("list/sub");
    std::string sub = tmp.Sub("list/sub");
    ASSERT_EQ(::symlink(sub.c_str(), tmp.Sub("list/to-sub").c_str()), 0);
    // The target does not exist, so the entry must still be listed, as a link that is not a
    // folder.
    ASSERT_EQ(::symlink("nowhere", tmp.Sub("list/dangling").c_str()), 0);
    FolderReader reader(tmp.Sub("list"));
    ASSERT_TRUE(reader.IsOpen());
    std::map<std::string, std::pair<bool, bool>> seen; // name: folder, link
    std::string name;
    bool folder = false, link = false;
    // Folders list their entries in no fixed order; collecting them in a map makes the comparison
    // independent of it.
    while (reader.Next(name, folder, link))
        seen[name] = {folder, link};
    // Reaching the end closes the reader, with no separate call.
    EXPECT_FALSE(reader.IsOpen());
    const std::map<std::string, std::pair<bool, bool>> expected = {{"file", {false, false}},
                                                                   {"sub", {true, false}},
                                                                   {"to-sub", {true, true}},
                                                                   {"dangling", {false, true}}};
    EXPECT_EQ(seen, expected);

    FolderReader missing(tmp.Sub("missing"));
    EXPECT_FALSE(missing.IsOpen());
    // Next on a reader that did not open returns false, so a loop over it simply ends.
    EXPECT_FALSE(missing.Next(name, folder, link));
}

TEST(FileStamp, EveryChangeOfASettledFileGivesAnotherStamp) {
    TempFolder tmp;
    FileStamp stamp;
    errno = 0;
    EXPECT_FALSE(GetFileStamp(tmp.Sub("missing"), stamp));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(GetFileStamp(tmp.MakeFolder("folder"), stamp));
    EXPECT_EQ(errno, EINVAL);
    const std::string pipe = tmp.Sub("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(GetFileStamp(pipe, stamp)); // refused, not waited on for a writer
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(stamp.Same(stamp)); // a failed stamp matches nothing

    const std::string file = tmp.WriteFile("style", "abcd");
    ASSERT_TRUE(GetFileStamp(file, stamp));
    EXPECT_FALSE(stamp.settled); // just written: a change now may keep its time
    EXPECT_EQ(stamp.size, 4);
    ASSERT_TRUE(SettledStamp(file, stamp));
    FileStamp again;
    ASSERT_TRUE(GetFileStamp(file, again));
    EXPECT_TRUE(again.Same(stamp));

    // Each on the file settled, of the same size.
    const auto writeTimeBack = [&](const std::string& path, const FileStamp& before) {
        // Puts back only the write time and leaves the access time alone. The nanosecond count is
        // split in two: 1500000002 becomes 1 second and 500000002 nanoseconds. The system still
        // moves the file's change time forward, which a caller cannot set this way.
        const timespec times[2] = {
            {0, UTIME_OMIT}, {(time_t)(before.written / 1000000000), (long)(before.written % 1000000000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // The changes run in order on the same file, each starting from what the one before left. They
    // cover new content, new content under the old write time, another file renamed into place
    // with the old write time, and a change of mode alone.
    const std::function<void(const FileStamp&)> changes[] = {
        [&](const FileStamp&) { tmp.WriteFile("style", "abce"); },
        // As a copy that keeps the times would leave it.
        [&](const FileStamp& before) {
            tmp.WriteFile("style", "abcf");
            writeTimeBack(file, before);
        },
        [&](const FileStamp& before) {
            const std::string other = tmp.WriteFile("other", "abcg");
            writeTimeBack(other, before);
            ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
        },
        [&](const FileStamp&) { ASSERT_EQ(::chmod(file.c_str(), 0600), 0); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        FileStamp before, after;
        ASSERT_TRUE(SettledStamp(file, before)) << i;
        // An ASSERT that fails inside a change leaves only that lambda, so the checks below still
        // run.
        changes[i](before);
        // Read at once, without waiting for the stamp to settle, because a change has to show
        // immediately.
        ASSERT_TRUE(GetFileStamp(file, after)) << i;
        // The size stays at 4, so the difference below has to come from something else in the
        // stamp.
        EXPECT_EQ(after.size, 4) << i;
        EXPECT_FALSE(after.Same(before)) << i;
    }
}

} // namespace
