// Reading a folder of 20,000 subfolders into the folder tree: the node's
// Scan (list, leave out hidden entries, make the nodes, sort them in natural
// order and link them) in this process, against `ls -1 -v` (Debian
// coreutils: the same listing in natural order, printed to /dev/null) as a
// fresh process. The sides alternate, eleven pairs after one warm-up run
// each, page cache warm. The peer's time includes its own process start,
// which is printed too (`ls -1 -v` of an empty folder). Prints
// RATIO dirscan_Scan20000 <ls time / ours, median of the pairs' ratios>
// (target at least 1.0).

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "gui/dialogs/ZDirectoryTree.h"

namespace {

constexpr int kFolders = 20000;
constexpr int kPairs = 11;

// Names in both cases and with digit runs of every length, as a sample
// library holds them.
void MakeFolders(const std::string& root) {
    const char* const words[] = {"Take", "take", "Mix", "bounce"};
    for (int i = 0; i < kFolders; ++i) {
        const std::string name = std::string(words[i % 4]) + " " + std::to_string((i * 7919) % kFolders + 1);
        ::mkdir((root + "/" + name).c_str(), 0755);
    }
}

// Seconds of one Scan of a new root node; the child count goes to count.
double ScanOnce(const std::string& folder, int32_t& count) {
    const auto start = std::chrono::steady_clock::now();
    ZDirectoryTreeDynamic root(ZString::FromUTF8(folder), 0);
    count = root.GetChildCount();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds;
}

} // namespace

int main() {
    bench::Scratch scratch;
    const std::string folder = scratch.path + "/many";
    const std::string empty = scratch.path + "/empty";
    ::mkdir(folder.c_str(), 0755);
    ::mkdir(empty.c_str(), 0755);
    MakeFolders(folder);
    const std::vector<std::string> ls = {"ls", "-1", "-v", folder};

    int32_t count = 0;
    ScanOnce(folder, count); // warm-up of both sides: the page cache, the allocator
    bench::Run(ls);
    std::vector<double> ours, peer, ratios, start;
    for (int i = 0; i < kPairs; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = ScanOnce(folder, count);
            b = bench::Run(ls).seconds;
        } else {
            b = bench::Run(ls).seconds;
            a = ScanOnce(folder, count);
        }
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(b / a);
        start.push_back(bench::Run({"ls", "-1", "-v", empty}).seconds);
    }
    if (count != kFolders) {
        std::fprintf(stderr, "Scan read %d folders of %d\n", (int)count, kFolders);
        return 1;
    }
    std::printf("Scan of %d folders: best %.2f ms, median %.2f ms\n", kFolders, bench::Best(ours) * 1e3,
                bench::Median(ours) * 1e3);
    std::printf("ls -1 -v of them:    best %.2f ms, median %.2f ms (of an empty folder: median %.2f ms)\n",
                bench::Best(peer) * 1e3, bench::Median(peer) * 1e3, bench::Median(start) * 1e3);
    std::printf("RATIO dirscan_Scan20000 %.2f (target 1.0, ls time / ours)\n", bench::Median(ratios));
    return 0;
}
