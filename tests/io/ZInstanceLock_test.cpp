// One holder at a time on a lock file, across processes and within one; a
// holder that ends, however it ends, lets the next one in.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/ZException.h"
#include "io/ZInstanceLock.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::CatchZException;
using testsupport::TempFolder;

// Both lock objects live in one process, so the holder reported to the second is the test's own
// process id. A refused TryAcquire leaves the object free to try again once the first lets go.
TEST(InstanceLock, TwoHoldersExcludeEachOtherAndTheSecondLearnsTheFirstsProcess) {
    TempFolder temp;
    ZString path = ZString::FromUTF8(temp.Sub("app.lock"));
    ZInstanceLock first, second;
    ASSERT_TRUE(first.TryAcquire(path));
    EXPECT_TRUE(first.IsHeld());
    int64_t holder = 0;
    EXPECT_FALSE(second.TryAcquire(path, &holder));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(holder, (int64_t)::getpid());
    first.Release();
    EXPECT_TRUE(second.TryAcquire(path));
}

TEST(InstanceLock, AnotherProcessHoldsItUntilItEnds) {
    TempFolder temp;
    std::string path = temp.Sub("app.lock");
    // ready carries the child's signal that it holds the lock; finish carries the parent's
    // permission to exit. Without them the two processes would race.
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a test process.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        char id[32];
        int n = std::snprintf(id, sizeof id, "%d\n", (int)::getpid());
        // The lock is taken before the id is written, and the byte on ready goes out after both,
        // so the parent finds a locked file that already names its holder.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, id, (size_t)n) != n) ::_exit(1);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(finish[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has the lock.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ZInstanceLock lock;
    int64_t holder = 0;
    EXPECT_FALSE(lock.TryAcquire(ZString::FromUTF8(path), &holder));
    EXPECT_EQ(holder, (int64_t)child);
    (void)!::write(finish[1], &byte, 1);
    int status = 0;
    // The child never unlocks: its exit closes the descriptor, which drops the flock. Waiting for
    // that exit makes the next TryAcquire certain to come after it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(lock.TryAcquire(ZString::FromUTF8(path)));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        ::close(fd);
}

TEST(InstanceLock, ALockFileThatCannotBeMadeThrowsWithTheSystemsReason) {
    TempFolder temp;
    ZInstanceLock lock;
    // The folder "missing" does not exist, so creating the file fails with ENOENT, whose text the
    // message has to carry.
    ZException e = CatchZException([&] { lock.TryAcquire(ZString::FromUTF8(temp.Sub("missing/app.lock"))); });
    EXPECT_EQ(e.GetCode(), kZErrOpen);
    EXPECT_NE(e.GetMessage().ToStdString().find("No such file or directory"), std::string::npos)
        << e.GetMessage().ToStdString();
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
