// tzcatalogue: writes the demo catalogue, a served download tree.
//
//   tzcatalogue <outdir> [--big-package MiB] [--many-files N] [--server host:port] [--store]
//
// <outdir> is the folder served as "/download/". --big-package adds a package
// of one file of that size, --many-files one of N small files; --server names
// the download host in the addon list; --store leaves the small packages
// uncompressed.
// Prints one line per package: its server path and size.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ZException.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tzcatalogue <outdir> [--big-package MiB] [--many-files N] [--server host:port] "
                 "[--store]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string outdir;
    democatalogue::DemoCatalogueOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--big-package" && i + 1 < argc) {
            char* end = nullptr;
            long long mib = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || mib < 0 || mib > 65536) return Usage();
            options.bigPackageMiB = mib;
        } else if (arg == "--many-files" && i + 1 < argc) {
            char* end = nullptr;
            long long count = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || count < 0 || count > 1000000) return Usage();
            options.manyFiles = (int32_t)count;
        } else if (arg == "--server" && i + 1 < argc) {
            options.server = argv[++i];
        } else if (arg == "--store") {
            options.compress = false;
        } else if (arg.empty() || arg[0] == '-' || !outdir.empty()) {
            return Usage();
        } else {
            outdir = arg;
        }
    }
    if (outdir.empty()) return Usage();
    while (outdir.size() > 1 && outdir.back() == '/')
        outdir.pop_back();
    try {
        democatalogue::DemoCatalogue catalogue = democatalogue::WriteDemoCatalogue(outdir, options);
        for (const democatalogue::DemoPackage& package : catalogue.packages)
            std::printf("%s %lld\n", package.serverPath.c_str(), (long long)package.size);
    } catch (const ZException& e) {
        std::fprintf(stderr, "tzcatalogue: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
    return 0;
}
