// The program's silent install against the tools that do its work by hand:
// `tessaray /silent` in a fresh home installs the demo catalogue with a big
// package of 1 GiB (TZ_BENCH_PROGRAM_MIB changes the size) from nginx on
// loopback; the reference fetches the same packages with curl, reads them
// back with md5sum and reads every entry out with tzpack verify (tzpack
// extract takes only the libraries it builds), one after the other. Best
// of three each, warm cache. The program's fixed waits are printed apart:
// they are pauses, not work, and a small catalogue is mostly them.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "installer/ZWorkHost.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// How often the silent wait looks whether the worker has ended.
constexpr int kSilentWaitPollMs = 100;

// One run of the program in a fresh home; its wall time, below 0 on a failure.
double ProgramSeconds(const std::string& scratch, const std::string& host) {
    const std::string home = scratch + "/home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/.config/Corvimont/Downloader");
    std::filesystem::create_directories(home + "/run");
    std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
    std::ofstream(home + "/.config/Corvimont/Downloader/SettingsPackage.xml")
        << "<TessarayPackagesSettings ServerHost=\"" << host << "\" VST64PluginsPath=\"" << home
        << "/vst\"/>\n";
    bench::RunResult run = bench::Run({"env", "-i", "HOME=" + home, "XDG_RUNTIME_DIR=" + home + "/run",
                                       "PATH=/usr/bin:/bin", TESSARAY_PROGRAM, "/silent"});
    if (run.status != 0) {
        std::fprintf(stderr, "program_bench: tessaray /silent ended with %d (log in %s)\n", run.status,
                     (home + "/.config/Corvimont/Downloader/log.txt").c_str());
        return -1;
    }
    return run.seconds;
}

// curl, md5sum and tzpack verify over every package, in turn; below 0 on a failure.
double ReferenceSeconds(const std::string& scratch, const std::string& host,
                        const democatalogue::DemoCatalogue& catalogue) {
    const std::string folder = scratch + "/reference";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    double seconds = 0;
    for (const democatalogue::DemoPackage& package : catalogue.packages) {
        const std::string file = folder + "/" + package.name + ".pkgz";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"curl", "-s", "-f", "-o", file, "http://" + host + package.serverPath},
              std::vector<std::string>{"curl", "-s", "-f", "-o", file + ".md5",
                                       "http://" + host + package.serverPath + ".md5"},
              std::vector<std::string>{"md5sum", file},
              std::vector<std::string>{TZPACK_PROGRAM, "verify", file}}) {
            bench::RunResult run = bench::Run(args);
            if (run.status != 0) {
                std::fprintf(stderr, "program_bench: %s failed\n", args[0].c_str());
                return -1;
            }
            seconds += run.seconds;
        }
    }
    return seconds;
}

} // namespace

int main() {
    const char* sizeText = std::getenv("TZ_BENCH_PROGRAM_MIB");
    int64_t mib = sizeText && *sizeText ? std::atoll(sizeText) : 1024;
    bench::Scratch scratch;
    const std::string& s = scratch.path;
    // nginx first: the addon list names the port it got.
    std::filesystem::create_directories(s + "/served");
    int port = democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, s + "/served", s + "/nginx");
    if (port == 0) {
        std::fprintf(stderr, "program_bench: nginx did not start\n");
        return 1;
    }
    const std::string host = "127.0.0.1:" + std::to_string(port);
    democatalogue::DemoCatalogueOptions options;
    options.bigPackageMiB = mib;
    options.server = host;
    democatalogue::DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(s + "/served", options);
    double total = 0;
    for (const democatalogue::DemoPackage& package : catalogue.packages)
        total += (double)package.size / kMiB;

    double program = 1e9, reference = 1e9;
    bool ok = true;
    for (int round = 0; round < 3 && ok; ++round) {
        double r = ReferenceSeconds(s, host, catalogue);
        double p = ProgramSeconds(s, host);
        ok = r >= 0 && p >= 0;
        reference = std::min(reference, r);
        program = std::min(program, p);
    }
    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, s + "/nginx");
    if (!ok) return 1;
    std::printf("install %.0f MiB (%zu packages) from nginx: curl + md5sum + tzpack verify %.3f s; "
                "tessaray /silent %.3f s\n",
                total, catalogue.packages.size(), reference, program);
    std::printf("fixed waits of the program: the worker's idle pause %u ms before its first step, the "
                "silent wait's poll every %d ms (up to one at the end)\n",
                (unsigned)kWorkerIdlePause, kSilentWaitPollMs);
    // The program may take at most 1.3 times the tools' time.
    std::printf("RATIO program_silent_install_%lldMiB %.3f (target 0.77)\n", (long long)mib,
                reference / program);
    return 0;
}
