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

#include "bench/BenchProcess.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// ---------------------------------------------------------------------------
// HOOK (install engine): download the package the way the engine does, from
// host ("127.0.0.1:<port>") into the folder, block list first, each MiB block
// verified, and return the wall time in seconds. Below 0: not measured yet,
// and only curl's rates are printed.
double EngineDownloadSeconds(const std::string& host, const democatalogue::DemoPackage& package,
                             const std::string& folder) {
    (void)host;
    (void)package;
    (void)folder;
    return -1;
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
    double engine = EngineDownloadSeconds(host, package, s + "/engine");
    if (engine >= 0) {
        std::printf("download %.0f MiB from nginx: engine %.3f s (%.0f MiB/s)\n", size, engine,
                    size / engine);
        std::printf("RATIO download_%lldMiB %.3f (target 1.0)\n", (long long)mib, (curl + md5) / engine);
    }

    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, s + "/nginx");
    if (!ok) std::fprintf(stderr, "download_bench: a transfer failed\n");
    return ok ? 0 : 1;
}
