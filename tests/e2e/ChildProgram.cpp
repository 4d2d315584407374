/*
 * Runs a program as a child process and gathers how it ended and what it printed. The constructor
 * starts it, Running polls it without blocking, and Wait and Kill both finish in Collect, which
 * turns the stored wait status and the two output files into a result. They share the ended flag:
 * once the child has been reaped, its pid is neither waited for nor signalled again.
 */
#include "tests/e2e/ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tests/support/TempFolder.h"

namespace e2e {

std::string ChildResult::Describe() const {
    std::string text = signal ? "signal " + std::to_string(signal) : "exit " + std::to_string(exitCode);
    if (hung) text += " (still running at the deadline, killed)";
    return text + "\nstderr:\n" + err;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& outputFolder) {
    // Shared by the whole test process, so children started in one folder get separate files:
    // child1.out and child1.err, then child2.out.
    static std::atomic<int> counter{0};
    std::string stem = outputFolder + "/child" + std::to_string(++counter);
    outFile_ = stem + ".out";
    errFile_ = stem + ".err";
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // posix_spawn wants null-terminated arrays of writable pointers. They are taken only once args
    // is complete, since its growth could move the strings they point to.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot run " + program);
    }
}

ChildProgram::~ChildProgram() {
    if (pid_ > 0 && !ended_) Kill();
}

bool ChildProgram::Running() {
    if (ended_) return false;
    // With WNOHANG the call returns 0 while the child runs, and its pid once it is reaped.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

ChildResult ChildProgram::Wait(std::chrono::seconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (Running()) {
        if (std::chrono::steady_clock::now() > until) {
            hung_ = true;
            return Kill();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Collect();
}

ChildResult ChildProgram::Kill() {
    // A reaped pid may already belong to another process, so an ended child is not signalled.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    return Collect();
}

ChildResult ChildProgram::Collect() {
    ChildResult result;
    if (WIFEXITED(status_)) result.exitCode = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
    result.hung = hung_;
    result.out = testsupport::ReadFileBytes(outFile_);
    result.err = testsupport::ReadFileBytes(errFile_);
    return result;
}

} // namespace e2e
