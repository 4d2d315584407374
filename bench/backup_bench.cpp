// The preset backup of 300 store files (100 MiB in all, below 30 product
// folders) into one archive (`backup_run`: BackupPresetFiles, zlib entries
// compressed in parallel) against `tar -czf` of the same files, both as
// fresh processes, paired, wall time. Run on two processors of those this
// process may use (taskset), then on all of them; the counts are printed.
// Target: at least tar's rate on two processors.

#include <sched.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "platform/kernel/Process.h"

namespace {

constexpr int kFiles = 300;
constexpr size_t kTotal = size_t(100) << 20;
constexpr int kPairs = 5;

void MakeStores(const std::string& root) {
    size_t written = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string folder = root + "/Product" + std::to_string(i % 30);
        std::filesystem::create_directories(folder);
        // Sizes from a half to one and a half of the mean, the last one filling up.
        size_t size = (kTotal / kFiles) / 2 + (size_t)((uint64_t)i * 7919 % (kTotal / kFiles));
        if (i + 1 == kFiles || written + size > kTotal) size = kTotal - written;
        const std::string bytes = bench::MixedBytes((uint32_t)i, size);
        std::ofstream(folder + "/class" + std::to_string(i) + ".presets", std::ios::binary)
            .write(bytes.data(), (std::streamsize)bytes.size());
        written += size;
    }
}

std::vector<int> AllowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

std::vector<std::string> Pinned(const std::string& cpus, std::vector<std::string> args) {
    args.insert(args.begin(), {"taskset", "-c", cpus});
    return args;
}

std::vector<double> Seconds(const std::vector<bench::RunResult>& runs) {
    std::vector<double> out;
    for (const bench::RunResult& r : runs)
        out.push_back(r.seconds);
    return out;
}

// Both sides on the processors; the median of the pairs' ratios (tar / ours).
double Row(const std::string& name, const std::string& cpus, int count, const std::string& runner,
           const std::string& root, const std::string& out) {
    const bench::PairedRuns runs =
        bench::RunPaired(Pinned(cpus, {runner, root, out + "/ours.presetbackup"}),
                         Pinned(cpus, {"tar", "-czf", out + "/peer.tgz", "-C", root, "."}), kPairs);
    if (runs.failed) {
        std::fprintf(stderr, "backup_bench: a run failed\n");
        return 0;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < runs.ours.size(); ++i)
        ratios.push_back(runs.peer[i].seconds / std::max(runs.ours[i].seconds, 1e-9));
    const double ratio = bench::Median(ratios);
    std::printf("backup %s on %d processors (%s): ours best %.3f s median %.3f s (archive %lld KiB); "
                "tar -czf best %.3f s median %.3f s (%lld KiB)\n",
                name.c_str(), count, cpus.c_str(), bench::Best(Seconds(runs.ours)),
                bench::Median(Seconds(runs.ours)),
                (long long)(std::filesystem::file_size(out + "/ours.presetbackup") >> 10),
                bench::Best(Seconds(runs.peer)), bench::Median(Seconds(runs.peer)),
                (long long)(std::filesystem::file_size(out + "/peer.tgz") >> 10));
    return ratio;
}

} // namespace

int main() {
    const std::string runner =
        (std::filesystem::path(platform::GetExecutablePath()).parent_path() / "backup_run").string();
    const std::vector<int> cpus = AllowedProcessors();
    if (cpus.size() < 2) {
        std::fprintf(stderr, "backup_bench: needs two processors, has %zu\n", cpus.size());
        return 1;
    }
    std::printf("processors this process may use: %zu\n", cpus.size());
    bench::Scratch scratch;
    const std::string root = scratch.path + "/Corvimont";
    const std::string out = scratch.path + "/out";
    std::filesystem::create_directories(out);
    MakeStores(root);

    const std::string two = std::to_string(cpus[0]) + "," + std::to_string(cpus[1]);
    std::printf("RATIO backup_300files_100MiB_2cpus %.3f (target 1.0)\n",
                Row("300 files, 100 MiB", two, 2, runner, root, out));
    if (cpus.size() > 2) {
        std::string all;
        for (int c : cpus)
            all += (all.empty() ? "" : ",") + std::to_string(c);
        const int count = (int)cpus.size();
        std::printf("RATIO backup_300files_100MiB_%dcpus %.3f (target 1.0, above the two-processor row)\n",
                    count, Row("300 files, 100 MiB", all, count, runner, root, out));
    }
    return 0;
}
