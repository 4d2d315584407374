#include "platform/shell/Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// "http:", "mailto:", "file:" and the like: letters, digits, '+', '-', '.'
// before a ':', at least two characters so a drive letter does not count.
bool HasScheme(const std::string& target) {
    size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = target[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// posix_spawnp with the argument vector, in the child's own working folder.
// With `outputFd` >= 0 the child's standard output goes there.
int Start(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& workingFolder, pid_t& child, int outputFd = -1) {
    if (program.empty()) return ENOENT;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int err = ::posix_spawn_file_actions_init(&actions)) return err;
    if (!workingFolder.empty()) {
        if (int err = ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str())) {
            ::posix_spawn_file_actions_destroy(&actions);
            return err;
        }
    }
    if (outputFd >= 0) {
        if (int err = ::posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO)) {
            ::posix_spawn_file_actions_destroy(&actions);
            return err;
        }
    }
    int err = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return err;
}

} // namespace

int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingFolder, bool wait, int& exitCode, int* pid) {
    exitCode = 0;
    pid_t child = 0;
    if (int err = Start(program, arguments, workingFolder, child)) return err;
    if (pid) *pid = (int)child;
    if (wait) {
        exitCode = WaitFor(child);
    } else {
        // Nobody asks for the exit code; reap the child so it leaves no zombie.
        std::thread([child] { WaitFor(child); }).detach();
    }
    return 0;
}

int SpawnOwnedProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder, int& pid) {
    pid_t child = 0;
    if (int err = Start(program, arguments, workingFolder, child)) return err;
    pid = (int)child;
    return 0;
}

int SpawnProgramFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder, std::string& firstLine, int& exitCode) {
    firstLine.clear();
    exitCode = 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    pid_t child = 0;
    int err = Start(program, arguments, workingFolder, child, fds[1]);
    ::close(fds[1]);
    if (err) {
        ::close(fds[0]);
        return err;
    }
    // Only up to the first newline: a server the child leaves running may
    // hold the pipe open for good.
    char c = 0;
    while (firstLine.size() < kFirstLineLimit) {
        ssize_t n = ::read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        firstLine += c;
        if (c == '\n') break;
    }
    ::close(fds[0]);
    exitCode = WaitFor(child);
    return 0;
}

int OpenWithDefaultHandler(const std::string& target, const std::string& workingFolder, bool wait,
                           int& exitCode) {
    exitCode = 0;
    if (target.empty()) return ENOENT;
    if (!HasScheme(target)) {
        std::string where =
            (target[0] != '/' && !workingFolder.empty()) ? workingFolder + "/" + target : target;
        struct stat st;
        if (::lstat(where.c_str(), &st) != 0) return errno ? errno : ENOENT;
    }
    // A relative file name that starts with '-' must not read as an option.
    std::string argument = (!HasScheme(target) && target[0] == '-') ? "./" + target : target;
    return SpawnProgram("xdg-open", {argument}, workingFolder, wait, exitCode);
}

} // namespace platform
