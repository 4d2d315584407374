// Downloading one big package from nginx on loopback: the demo catalogue with
// a package of 256 MiB of random bytes (TZ_BENCH_DOWNLOAD_MIB changes the
// size), served by scripts/serve-catalogue.sh. The reference is curl writing
// the file, then md5sum reading it back: the engine's download verifies every
// MiB block while it writes, so curl + md5sum is what it is compared with.
// Best of three, warm cache.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/BenchProcess.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerState.h"
#include "io/ZXMLItem.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace {

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

constexpr double kMiB = 1024.0 * 1024.0;

// The engine's download step over the package: block list first, then every
// MiB block verified before it is written, into the folder (as the data
// folder). Returns the best wall time of three in seconds, below 0 on a failure.
double EngineDownloadSeconds(const std::string& host, const democatalogue::DemoPackage& package,
                             const std::string& folder, long& peakGrowthKiB) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ZInstallerState state(ZString::FromUTF8(host));
        state.settings.dataFolder = ZString::FromUTF8(folder);
        ZXMLItem files(ZString("files"));
        ZPackageItem item(&state, &files, nullptr, nullptr, ZString::FromUTF8(package.name),
                          ZString::FromUTF8(package.folder), ZString());
        item.currentVersion = ZString::FromUTF8(package.version);
        item.install.store(0);
        ZInstallEngine engine(state);
        engine.downloadBuffer = std::make_unique<ZInstallEngine::DownloadBlock>();
        long before = PeakRssKiB();
        auto start = std::chrono::steady_clock::now();
        bool done = false;
        for (int step = 0; step < 8 && !done; step++) {
            item.download.store(1);
            done = engine.DownloadQueueItem(item);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done || (int64_t)std::filesystem::file_size(item.localFile.ToStdString()) != package.size)
            return -1;
        peakGrowthKiB = std::max(peakGrowthKiB, PeakRssKiB() - before);
        best = std::min(best, seconds);
    }
    return best;
}
// ---------------------------------------------------------------------------

double Best(const std::vector<std::string>& args, const std::string& out, bool& ok) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        if (!out.empty()) std::filesystem::remove(out);
        bench::RunResult r = bench::Run(args);
        if (r.status != 0) {
            std::fprintf(stderr, "failed: %s\n", args[0].c_str());
            ok = false;
        }
        best = std::min(best, r.seconds);
    }
    return best;
}

} // namespace

int main() {
    const char* sizeText = std::getenv("TZ_BENCH_DOWNLOAD_MIB");
    int64_t mib = sizeText && *sizeText ? std::atoll(sizeText) : 256;
    bench::Scratch scratch;
    const std::string& s = scratch.path;
    democatalogue::DemoCatalogueOptions options;
    options.bigPackageMiB = mib;
    democatalogue::DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(s + "/served", options);
    const democatalogue::DemoPackage& package = *catalogue.Find("Big_Data");

    int port = democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, s + "/served", s + "/nginx");
    if (port == 0) {
        std::fprintf(stderr, "download_bench: nginx did not start\n");
        return 1;
    }
    std::string host = "127.0.0.1:" + std::to_string(port);
    std::string url = "http://" + host + package.serverPath;
    std::string file = s + "/" + package.name + ".pkgz";
    double size = (double)package.size / kMiB;

    bool ok = true;
    double curl = Best({"curl", "-s", "-f", "-o", file, url}, file, ok);
    ok = ok && (int64_t)std::filesystem::file_size(file) == package.size;
    double md5 = Best({"md5sum", file}, "", ok);
    std::printf("download %.0f MiB from nginx: curl %.3f s (%.0f MiB/s); curl + md5sum %.3f s (%.0f MiB/s)\n",
                size, curl, size / curl, curl + md5, size / (curl + md5));

    std::filesystem::create_directories(s + "/engine");
    long peakGrowthKiB = 0;
    double engine = EngineDownloadSeconds(host, package, s + "/engine", peakGrowthKiB);
    if (engine < 0) {
        std::fprintf(stderr, "download_bench: the engine's download failed\n");
        ok = false;
    } else {
        std::printf("download %.0f MiB from nginx: engine %.3f s (%.0f MiB/s); peak memory grew by %ld KiB\n",
                    size, engine, size / engine, peakGrowthKiB);
        std::printf("RATIO download_%lldMiB %.3f (target 1.0)\n", (long long)mib, (curl + md5) / engine);
    }

    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, s + "/nginx");
    if (!ok) std::fprintf(stderr, "download_bench: a transfer failed\n");
    return ok ? 0 : 1;
}
