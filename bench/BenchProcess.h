#pragma once
// Helpers of the timed command-line benchmarks: run a program and measure
// its wall time and peak memory, make and remove scratch folders.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct RunResult {
    double seconds = 0;
    long peakKiB = 0; // the child's maximum resident set
    int status = -1;
};

// Runs argv (no shell) with its output to /dev/null unless keepOutput.
inline RunResult Run(const std::vector<std::string>& args, bool keepOutput = false) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!keepOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    RunResult result;
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return result;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// A scratch folder under $TMPDIR (or /tmp), removed at the end of the scope.
class Scratch {
public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tz-bench-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Deterministic bytes: words that compress well mixed with noise that does not.
inline std::string MixedBytes(uint32_t seed, size_t size) {
    static const char kWords[] = "package preset plug-in resource library stream installer sample ";
    std::string s;
    s.reserve(size);
    uint32_t x = 2463534242u ^ (seed * 2654435761u);
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    while (s.size() < size) {
        size_t n = 64 + next() % 512;
        if (next() % 2)
            for (size_t i = 0; i < n; ++i)
                s += kWords[(i + x) % (sizeof kWords - 1)];
        else
            for (size_t i = 0; i < n; ++i)
                s += (char)next();
    }
    s.resize(size);
    return s;
}

} // namespace bench
