#pragma once
// Helpers of the timed command-line benchmarks: run a program and measure
// its wall time and peak memory, make and remove scratch folders.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    double cpuSeconds = 0; // the child's user + system time
    // The child's maximum resident set as the system counts it, which is
    // never below this process's own peak at the start: the child begins as
    // this process until it runs the program. Keep this process small where
    // the peak matters.
    long peakKiB = 0;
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
    result.cpuSeconds = (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
                        ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) * 1e-6;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Two commands run in turn as fresh processes, each pair's order swapped
// from the last, so that a drift of the machine's speed reaches both sides.
struct PairedRuns {
    std::vector<RunResult> ours, peer;
    bool failed = false;
};

inline PairedRuns RunPaired(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                            int pairs) {
    PairedRuns runs;
    Run(ours); // the first run of each side pays for the page cache
    Run(peer);
    for (int i = 0; i < pairs && !runs.failed; ++i) {
        const bool oursFirst = i % 2 == 0;
        RunResult a = Run(oursFirst ? ours : peer);
        RunResult b = Run(oursFirst ? peer : ours);
        runs.ours.push_back(oursFirst ? a : b);
        runs.peer.push_back(oursFirst ? b : a);
        runs.failed = a.status != 0 || b.status != 0;
    }
    return runs;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Best(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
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
