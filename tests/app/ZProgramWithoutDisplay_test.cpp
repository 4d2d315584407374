// The program where nobody is at a window: without a display an
// interactive start ends with its reason on stderr and status 255, a
// silent one runs on the headless system. Both in process and as the
// program itself.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "tests/app/AppTestEnv.h"

namespace apptest {
namespace {

std::vector<std::string>& Warnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void RecordWarning(const ZString& text) {
    Warnings().push_back(text.ToStdString());
}

// The module as the program makes it, with the test style.
class DisplayModule : public ZInstallerModule {
public:
    ZStyle* MakeReadyStyle() override { return new ZTexturedTestStyle; }
};

class WithoutDisplay : public AppTest {
protected:
    ScopedEnv display{"DISPLAY", nullptr};
    ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
};

TEST_F(WithoutDisplay, AnInteractiveRunFailsWithItsReasonASilentOneRunsHeadless) {
    Warnings().clear();
    ZWarningHook previous = SetWarningMessageHook(&RecordWarning);
    {
        DisplayModule module;
        EXPECT_THROW(module.Run(), ZException);
    }
    SetWarningMessageHook(previous);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0].rfind(
                  "Could not initialize the GUI subsystem.\n\nError: No display could be opened", 0),
              0u)
        << Warnings()[0];
    // Nothing of the run was started: no log, no lock taken.
    EXPECT_FALSE(Exists(logFolder + "/log.txt"));

    ServeCatalogue();
    WritePackageSettings(server.HostAndPort());
    DisplayModule module;
    module.GetArguments().Add(ZString("/silent"));
    module.GetArguments().Add(ZString("DemoSynth"));
    module.reasonOutput = reason.file;
    EXPECT_EQ(module.Run(), 0) << reason.Text() << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
}

TEST_F(WithoutDisplay, HelpNeedsNoDisplayItsUsageGoesToTheLog) {
    Warnings().clear();
    ZWarningHook previous = SetWarningMessageHook(&RecordWarning);
    DisplayModule module;
    module.GetArguments().Add(ZString("/Help"));
    EXPECT_EQ(module.Run(), 3);
    SetWarningMessageHook(previous);
    EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
    EXPECT_NE(LogText().find("\nInformation: Usage: {tessaray} [/silent {list_of_plugins}] [/uninstall]"),
              std::string::npos)
        << LogText();
    EXPECT_EQ(LogText().find("Tessaray()"), std::string::npos);
}

#ifdef TESSARAY_PROGRAM
struct ProcessResult {
    int status = -1;
    std::string err;
};

// Runs the program with only the test's home in its environment. The child
// of this threaded process makes only system calls until the exec: a lock
// another thread held at the fork (the allocator's) would never be let go.
ProcessResult RunProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    std::vector<char*> argv{const_cast<char*>(TESSARAY_PROGRAM)};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copy: only stderr reaches the program.
        ::dup2(pipeFds[1], 2);
        ::execve(TESSARAY_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ProcessResult result;
    // A program that never ends fails the test with what it wrote, rather
    // than holding the suite until its time limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{pipeFds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&wait, 1, (int)left.count()) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            result.err += "\n[the program did not end within 120 s]";
            break;
        }
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.err.append(buffer, (size_t)got);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return result;
}

TEST_F(WithoutDisplay, TheProgramEndsWith255OrRunsSilentlyOnItsOwn) {
    const std::vector<std::string> environment = {"HOME=" + home,
                                                  "XDG_RUNTIME_DIR=" + temp.Sub("run"),
                                                  "TMPDIR=" + temp.Sub("tmp"),
                                                  "PATH=/usr/bin:/bin",
                                                  "SDL_VIDEODRIVER=x11",
                                                  "ASAN_OPTIONS=detect_leaks=0"};
    ProcessResult interactive = RunProgram({}, environment);
    EXPECT_EQ(interactive.status, 255) << interactive.err;
    EXPECT_NE(interactive.err.find("Could not initialize the GUI subsystem."), std::string::npos)
        << interactive.err;

    ServeCatalogue();
    WritePackageSettings(server.HostAndPort());
    ProcessResult silent = RunProgram({"/silent", "DemoSynth;DemoDelay"}, environment);
    EXPECT_EQ(silent.status, 0) << silent.err << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoDelay.dll")) << LogText();

    ProcessResult help = RunProgram({"/help", "/silent"}, environment);
    EXPECT_EQ(help.status, 3) << help.err;
}
#endif

} // namespace
} // namespace apptest
