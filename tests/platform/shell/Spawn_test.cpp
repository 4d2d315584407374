/*
 * Starts real programs, mostly small sh scripts, and checks what reaches the child and what comes
 * back to the caller. The spawn functions return 0 or an error number for the start itself, and
 * hand the child's exit code back separately through a reference. Scripts that need to show what
 * they received write it to a file in a temporary folder, which the test reads once the child has
 * ended. The last group puts a fake xdg-open first on PATH to see how documents and addresses are
 * handed over.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "platform/shell/Spawn.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

std::string CurrentFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

TEST(Spawn, PassesEachArgumentWhole) {
    TempFolder tmp;
    std::string out = tmp.Sub("args");
    int code = -1;
    // With sh -c the first argument after the script becomes $0, here the output file, and the
    // rest become $@. printf repeats its format for each argument, so the bars show where one
    // ends, including the empty one.
    ASSERT_EQ(SpawnProgram("sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "two words", "", "$HOME;x"}, "",
                           true, code),
              0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(out), "two words||$HOME;x|");
}

TEST(Spawn, ReportsTheChildsProcessId) {
    int code = -1, pid = 0;
    ASSERT_EQ(SpawnProgram("true", {}, "", true, code, &pid), 0);
    EXPECT_GT(pid, 0);
}

TEST(Spawn, AnOwnedChildIsLeftForItsCallerToReap) {
    int pid = 0;
    ASSERT_EQ(SpawnOwnedProgram("sh", {"-c", "exit 5"}, "", pid), 0);
    int status = 0;
    // waitpid can return this pid only while the child is still unreaped; had the library waited
    // for it, the call would fail with ECHILD.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
}

TEST(Spawn, FirstLineOfTheOutput) {
    struct Case {
        const char* script;
        const char* line;
        int code;
    } cases[] = {
        {"printf '8080\\nmore\\n'; exit 3", "8080\n", 3},
        {"printf 'no newline'", "no newline", 0},
        {"exit 4", "", 4},
        // A child left running with the pipe open must not hold the caller.
        {"sleep 30 & echo started", "started\n", 0},
    };
    for (const Case& c : cases) {
        // The old content shows that a child without output, as in the exit 4 case, yields an
        // empty line and not an untouched one.
        std::string line = "stale";
        int code = -1;
        ASSERT_EQ(SpawnProgramFirstLine("sh", {"-c", c.script}, "", line, code), 0) << c.script;
        EXPECT_EQ(line, c.line) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
    }
    std::string line;
    int code = -1;
    std::string endless = "yes | tr -d '\\n'";
    ASSERT_EQ(SpawnProgramFirstLine("sh", {"-c", endless + " | head -c 10000"}, "", line, code), 0);
    // The 10000 bytes hold no newline, so the line is cut at the limit, and the child still counts
    // as started successfully.
    EXPECT_EQ(line.size(), kFirstLineLimit);
    EXPECT_EQ(SpawnProgramFirstLine("no-such-program-here", {}, "", line, code), ENOENT);
    // A failed start also clears the line left by the previous call.
    EXPECT_EQ(line, "");
}

TEST(Spawn, WaitingReturnsTheExitCode) {
    int code = -1;
    ASSERT_EQ(SpawnProgram("sh", {"-c", "exit 7"}, "", true, code), 0);
    EXPECT_EQ(code, 7);
    // $$ is the shell's own process id, so the child dies of signal 9. Such a death is reported as
    // 128 plus the signal number, as shells do.
    ASSERT_EQ(SpawnProgram("sh", {"-c", "kill -9 $$"}, "", true, code), 0);
    EXPECT_EQ(code, 128 + 9);
}

TEST(Spawn, WorkingFolderChangesOnlyTheChild) {
    TempFolder tmp;
    std::string before = CurrentFolder();
    int code = -1;
    ASSERT_EQ(SpawnProgram("sh", {"-c", "pwd > here"}, tmp.Path(), true, code), 0);
    EXPECT_EQ(CurrentFolder(), before);
    // The script names its file relative to its working folder, so finding it here shows where the
    // child ran. The expected path is made canonical because the temporary folder may be reached
    // through symbolic links.
    EXPECT_EQ(ReadFileBytes(tmp.Sub("here")), std::filesystem::canonical(tmp.Path()).string() + "\n");
}

TEST(Spawn, FailuresReportTheErrorNumber) {
    TempFolder tmp;
    int code = -1;
    EXPECT_EQ(SpawnProgram("tz-no-such-program", {}, "", true, code), ENOENT);
    // Even without waiting for the child, a program that cannot be started is reported by the call
    // itself.
    EXPECT_EQ(SpawnProgram(tmp.Sub("missing"), {}, "", false, code), ENOENT);
    // Only some error is demanded here, not a particular number.
    EXPECT_NE(SpawnProgram("sh", {"-c", "true"}, tmp.Sub("no-folder"), true, code), 0);
    EXPECT_EQ(SpawnProgram("", {}, "", true, code), ENOENT);
    int pid = 0;
    EXPECT_EQ(SpawnOwnedProgram(tmp.Sub("missing"), {}, "", pid), ENOENT);
}

// A stand-in for xdg-open on PATH that records its arguments.
class DefaultHandler : public ::testing::Test {
protected:
    void SetUp() override {
        std::string script =
            tmp.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + tmp.Sub("seen") + "\"\n");
        // The script needs execute permission, or it could not be started as a program.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    TempFolder tmp;
    // Must stay below tmp, since members are initialised in declaration order and this one uses
    // tmp. The test's bin comes first so that it wins over an installed xdg-open.
    ScopedEnv path{"PATH", tmp.Sub("bin") + ":/usr/bin:/bin"};
};

TEST_F(DefaultHandler, AddressGoesAsOneArgument) {
    int code = -1;
    ASSERT_EQ(OpenWithDefaultHandler("https://example.org/a b?x=1&y=$(id)", "", true, code), 0);
    EXPECT_EQ(code, 0);
    // A single bar at the end proves that the blank did not split the address, and the literal
    // $(id) that no shell expanded it.
    EXPECT_EQ(ReadFileBytes(tmp.Sub("seen")), "https://example.org/a b?x=1&y=$(id)|");
}

TEST_F(DefaultHandler, ExistingDocumentIsOpenedAndOptionLikeNamesAreMadeRelative) {
    std::string doc = tmp.WriteFile("-doc.pdf", "x");
    int code = -1;
    ASSERT_EQ(OpenWithDefaultHandler(doc, "", true, code), 0);
    EXPECT_EQ(ReadFileBytes(tmp.Sub("seen")), doc + "|");
    // A relative name is found in the working folder, and its leading '-'
    // cannot pass for an option.
    ASSERT_EQ(OpenWithDefaultHandler("-doc.pdf", tmp.Path(), true, code), 0);
    EXPECT_EQ(ReadFileBytes(tmp.Sub("seen")), "./-doc.pdf|");
}

TEST_F(DefaultHandler, MissingDocumentFailsBeforeStarting) {
    int code = -1;
    EXPECT_EQ(OpenWithDefaultHandler(tmp.Sub("missing.pdf"), "", true, code), ENOENT);
    EXPECT_EQ(OpenWithDefaultHandler("", "", true, code), ENOENT);
    // The handler creates this file whenever it runs, so empty content means it was not started
    // for either call.
    EXPECT_EQ(ReadFileBytes(tmp.Sub("seen")), "");
}

} // namespace
