// The silent install as a user meets it: tzinstall as a fresh process, from
// the demo catalogue served by nginx on loopback, into a fresh home each run
// (so every package is downloaded, verified and written) and with nothing
// left for the system to write back (sync before every run), against whole
// processes doing the same with the package's bytes: curl writing it, md5sum
// reading it, cp copying it where it goes. The two sides run in turn; wall
// time, best and median, the ratio the median of the pairs (peer / ours).
//
//   install_256MiB     the catalogue with a big package of 256 MiB (target:
//                      ours at most 1.2x the peer, so the ratio at least 0.83)
//   install_linear     the ratio at 1 GiB over the ratio at 256 MiB (at least
//                      0.9): the time grows with the size as the peer's does
//   install_peak_1GiB  tzinstall's peak resident memory at 1 GiB (below 64 MiB)
//   install_per_file   a package of 20,000 small files: tzinstall's time
//                      with it less its time without it, per file, against
//                      tar -xf of the same files per file (ours at most 1.5x,
//                      so the ratio at least 0.67)
// TZ_BENCH_INSTALL_PAIRS sets the pairs a row runs (default 3); TZ_BENCH_INSTALL_ROWS=per_file
// runs the first row alone, =big the rows of the big package alone. TZ_BENCH_INSTALL_TOOLS names
// the tools folder of another build whose tzinstall runs in place of this one's (before and after).
// TZ_BENCH_INSTALL_TRACE=1 prints each run's time and the write-back pending before it to stderr,
// with the free memory the guest handed back to its host since the last run and during it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "platform/kernel/Process.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct Served {
    std::string root; // the scratch folder of this catalogue
    std::string host; // "127.0.0.1:port"
};

std::string Tool(const char* name) {
    const char* other = std::getenv("TZ_BENCH_INSTALL_TOOLS");
    if (other && *other && std::string(name) == "tzinstall") return std::string(other) + "/" + name;
    return std::filesystem::path(platform::GetExecutablePath()).parent_path().parent_path().string() +
           "/tools/" + name;
}

// The catalogue is written by tzcatalogue, not in this process: a child's
// peak memory as the system counts it is never below the peak of the process
// it was started from, which writing a 1 GiB package here would raise.
bool Serve(Served& served, const std::string& root, const std::vector<std::string>& options) {
    served.root = root;
    std::vector<std::string> args = {Tool("tzcatalogue"), root + "/served"};
    args.insert(args.end(), options.begin(), options.end());
    if (bench::Run(args).status != 0) return false;
    const int port =
        democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, root + "/served", root + "/nginx");
    served.host = "127.0.0.1:" + std::to_string(port);
    return port != 0;
}

// The one package file in a served folder below "/download/".
std::string PackagePath(const Served& served, const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(served.root + "/served/" + folder))
        if (entry.path().extension() == ".pkgz")
            return "/download/" + folder + "/" + entry.path().filename().string();
    return std::string();
}

void StopServing(const Served& served) {
    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, served.root + "/nginx");
}

// tzinstall into a home of its own: every package downloaded and installed.
std::vector<std::string> InstallCommand(const Served& served, const std::string& home) {
    return {"env",       "HOME=" + home, "TMPDIR=" + home, Tool("tzinstall"), "--server",
            served.host, "--vst",        home + "/.vst",   "--vst3",          home + "/.vst3"};
}

struct Pending {
    long dirtyKiB = 0, writebackKiB = 0;
};

// What the system has yet to write to the disk.
Pending PendingWrites() {
    Pending pending;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Dirty:", 6) == 0) pending.dirtyKiB = std::atol(line + 6);
            if (std::strncmp(line, "Writeback:", 10) == 0) pending.writebackKiB = std::atol(line + 10);
        }
        std::fclose(f);
    }
    return pending;
}

// The free memory this guest has handed back to its host so far (KiB), where
// the system tells it; such pages cost a host fault each when taken again.
long ReportedKiB() {
    long kib = -1;
    if (FILE* f = std::fopen("/sys/module/page_reporting/parameters/reported_kib", "r")) {
        if (std::fscanf(f, "%ld", &kib) != 1) kib = -1;
        std::fclose(f);
    }
    return kib;
}

// At the end of the last run (or the program's start): a row's first run
// counts what was handed back while its catalogue was written.
long lastReported = 0;

bool Tracing() {
    const char* text = std::getenv("TZ_BENCH_INSTALL_TRACE");
    return text && *text && std::string(text) != "0";
}

struct Sides {
    std::vector<bench::RunResult> ours, peer;
    bool failed = false;
};

// Runs ours and the peer in turn, each pair's order swapped, clearing their
// folders and flushing what the system holds to write before every run.
Sides RunPairs(const std::string& label, const std::vector<std::string>& ours,
               const std::vector<std::string>& peer, const std::vector<std::string>& clear, int pairs) {
    Sides sides;
    const bool tracing = Tracing();
    int pair = 0;
    auto run = [&](const std::vector<std::string>& args) {
        for (const std::string& folder : clear) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        // No write-back pending as a run starts: each size's catalogue is
        // written just before its pairs, and at 1 GiB the system was still
        // writing it back through the first pairs: about 0.1 s a run on each
        // side, 8 % of ours and 3 % of the peer's.
        ::sync();
        const Pending before = PendingWrites();
        const long reportedBefore = ReportedKiB();
        bench::RunResult r = bench::Run(args);
        const long reportedAfter = ReportedKiB();
        if (tracing)
            std::fprintf(
                stderr,
                "install_bench: trace %s pair %d %s %.3f s processor %.3f s; before it dirty %ld KiB, "
                "writeback %ld KiB; handed to the host since the last run %ld KiB, during it %ld KiB\n",
                label.c_str(), pair, &args == &ours ? "ours" : "peer", r.seconds, r.cpuSeconds,
                before.dirtyKiB, before.writebackKiB, reportedBefore - lastReported,
                reportedAfter - reportedBefore);
        lastReported = reportedAfter;
        if (r.status != 0) {
            std::fprintf(stderr, "install_bench: %s failed (%d)\n", args[args[0] == "env" ? 3 : 0].c_str(),
                         r.status);
            sides.failed = true;
        }
        return r;
    };
    for (int i = 0; i < pairs && !sides.failed; ++i) {
        pair = i;
        if (i % 2 == 0) {
            sides.ours.push_back(run(ours));
            sides.peer.push_back(run(peer));
        } else {
            sides.peer.push_back(run(peer));
            sides.ours.push_back(run(ours));
        }
    }
    for (const std::string& folder : clear)
        std::filesystem::remove_all(folder);
    return sides;
}

std::vector<double> Seconds(const std::vector<bench::RunResult>& runs,
                            double bench::RunResult::*time = &bench::RunResult::seconds) {
    std::vector<double> out;
    for (const bench::RunResult& r : runs)
        out.push_back(r.*time);
    return out;
}

long PeakKiB(const std::vector<bench::RunResult>& runs) {
    long peak = 0;
    for (const bench::RunResult& r : runs)
        peak = std::max(peak, r.peakKiB);
    return peak;
}

double PairRatio(const Sides& sides) {
    std::vector<double> ratios;
    for (size_t i = 0; i < sides.ours.size(); ++i)
        ratios.push_back(sides.peer[i].seconds / std::max(sides.ours[i].seconds, 1e-9));
    return bench::Median(ratios);
}

// One size of the big package: tzinstall against curl + md5sum + cp. Returns
// the median of the pairs' ratios (peer / ours), 0 on a failure.
double BigPackageRow(const std::string& scratch, int64_t mib, int pairs) {
    Served served;
    const std::string root = scratch + "/big" + std::to_string(mib);
    if (!Serve(served, root, {"--big-package", std::to_string(mib)})) {
        std::fprintf(stderr, "install_bench: the catalogue could not be written or served\n");
        return 0;
    }
    const std::string home = root + "/home", fetched = root + "/fetched";
    const std::string url = "http://" + served.host + PackagePath(served, "Big/Data");
    const std::vector<std::string> peer = {"sh",
                                           "-c",
                                           "curl -s -f -o \"$1/p.pkgz\" \"$2\" && md5sum \"$1/p.pkgz\" "
                                           ">/dev/null && cp \"$1/p.pkgz\" \"$1/copy\"",
                                           "sh",
                                           fetched,
                                           url};
    const Sides sides =
        RunPairs(std::to_string(mib) + " MiB", InstallCommand(served, home), peer, {home, fetched}, pairs);
    StopServing(served);
    std::filesystem::remove_all(root);
    if (sides.failed) return 0;
    const std::vector<double> ours = Seconds(sides.ours), theirs = Seconds(sides.peer);
    const auto cpu = &bench::RunResult::cpuSeconds;
    // Processor time beside the wall time: at 1 GiB both sides may wait on the
    // disk's write-back, which wall time alone does not tell apart from work.
    std::printf("install %lld MiB: tzinstall %.3f / %.3f s, peak %ld KiB; curl + md5sum + cp %.3f / %.3f s "
                "(best / median); processor %.3f s against %.3f s (medians)\n",
                (long long)mib, bench::Best(ours), bench::Median(ours), PeakKiB(sides.ours),
                bench::Best(theirs), bench::Median(theirs), bench::Median(Seconds(sides.ours, cpu)),
                bench::Median(Seconds(sides.peer, cpu)));
    if (mib == 256)
        std::printf("RATIO install_256MiB %.3f (target 0.83)\n", PairRatio(sides));
    else
        std::printf("RATIO install_%lldMiB %.3f (target -: for install_linear)\n", (long long)mib,
                    PairRatio(sides));
    if (mib == 1024)
        std::printf("RATIO install_peak_1GiB %.3f (target 1.0: 64 MiB over the peak of %ld KiB)\n",
                    64.0 * 1024 / (double)PeakKiB(sides.ours), PeakKiB(sides.ours));
    return PairRatio(sides);
}

// The many-file package: tzinstall with it less tzinstall without it, per
// file, against tar -xf of the same files.
void PerFileRow(const std::string& scratch, int32_t files, int pairs) {
    const std::string root = scratch + "/many";
    Served with, without;
    if (!Serve(with, root + "/with", {"--many-files", std::to_string(files), "--store"}) ||
        !Serve(without, root + "/without", {"--store"})) {
        std::fprintf(stderr, "install_bench: the catalogues could not be written or served\n");
        return;
    }
    // The same files as a tar archive, made from what one install wrote.
    const std::string home = root + "/home", archive = root + "/many.tar", out = root + "/out";
    std::filesystem::create_directories(home);
    if (bench::Run(InstallCommand(with, home)).status != 0) {
        std::fprintf(stderr, "install_bench: the first install failed\n");
        return;
    }
    // The download keeps its package in a folder of the same name: the
    // installed one is the folder that holds the files.
    std::string installed;
    size_t most = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (!entry.is_directory() || entry.path().filename() != "Many") continue;
        size_t held = 0;
        for (const auto& below : std::filesystem::recursive_directory_iterator(entry.path()))
            held += below.is_regular_file() ? 1 : 0;
        if (held > most) {
            most = held;
            installed = entry.path().parent_path();
        }
    }
    if (most < (size_t)files) {
        std::fprintf(stderr, "install_bench: the installed files were not found\n");
        return;
    }
    bench::Run({"tar", "-cf", archive, "-C", installed, "Many"});
    const Sides withSides = RunPairs("many files", InstallCommand(with, home),
                                     {"tar", "-xf", archive, "-C", out}, {home, out}, pairs);
    const Sides withoutSides =
        RunPairs("without them", InstallCommand(without, home), {"true"}, {home}, pairs);
    StopServing(with);
    StopServing(without);
    std::filesystem::remove_all(root);
    if (withSides.failed || withoutSides.failed) return;
    const double oursPerFile =
        (bench::Median(Seconds(withSides.ours)) - bench::Median(Seconds(withoutSides.ours))) / files;
    const double tarPerFile = bench::Median(Seconds(withSides.peer)) / files;
    std::printf(
        "install of %d files: tzinstall %.3f s (without them %.3f s), %.1f us a file; tar -xf %.3f s, "
        "%.1f us a file (medians)\n",
        files, bench::Median(Seconds(withSides.ours)), bench::Median(Seconds(withoutSides.ours)),
        oursPerFile * 1e6, bench::Median(Seconds(withSides.peer)), tarPerFile * 1e6);
    std::printf("RATIO install_per_file %.3f (target 0.67)\n", tarPerFile / std::max(oursPerFile, 1e-12));
}

} // namespace

int main() {
    const char* pairsText = std::getenv("TZ_BENCH_INSTALL_PAIRS");
    // Three: five or seven a row did not narrow install_linear's spread between runs, which comes
    // from the machine at 1 GiB, and cost 70 and 90 s a run of the big rows against 48.
    const int pairs = pairsText && *pairsText ? std::max(1, std::atoi(pairsText)) : 3;
    lastReported = ReportedKiB();
    bench::Scratch scratch;
    const char* rowsText = std::getenv("TZ_BENCH_INSTALL_ROWS");
    const std::string rows = rowsText ? rowsText : "";
    if (rows != "big") PerFileRow(scratch.path, 20000, pairs);
    if (rows == "per_file") return 0;
    const double at256 = BigPackageRow(scratch.path, 256, pairs);
    BigPackageRow(scratch.path, 512, pairs);
    const double at1024 = BigPackageRow(scratch.path, 1024, pairs);
    // The peer writes as much as we do, so the page cache and the disk slow
    // both alike as the size grows: linear means keeping the same ratio.
    if (at256 > 0 && at1024 > 0)
        std::printf("RATIO install_linear %.3f (target 0.9: the ratio at 1 GiB over the ratio at 256 MiB)\n",
                    at1024 / at256);
    return 0;
}
