// Extracting a library of about 2,000 files (200 MiB) with `tzpack extract`
// against tar extracting the same files (plain tar for stored entries, tar -z
// for zlib entries), best of three, warm cache. Peak memory of both is shown
// for a package of a quarter of the size too: ours stays flat.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchProcess.h"
#include "io/ZLargeResourceLibrary.h"
#include "platform/kernel/Process.h"

namespace {

// Writes files whose sizes add up to exactly total and returns their folder. The count must be
// above zero and no larger than total, or the divisions below fail. For 200 MiB in 2,000 files the
// average is 104,857 bytes, so sizes before the last file run from 52,428 to 157,284.
std::string MakeFiles(const std::string& root, size_t total, int count) {
    std::string folder = root + "/src";
    size_t written = 0;
    for (int i = 0; i < count; ++i) {
        std::string sub = folder + "/d" + std::to_string(i % 40);
        std::filesystem::create_directories(sub);
        size_t size =
            i + 1 == count ? total - written : (total / count) / 2 + (size_t)(i * 7919 % (total / count));
        // Caps a file at what is left, so written never passes total and the last file's
        // subtraction can't wrap around.
        if (written + size > total) size = total - written;
        std::string bytes = bench::MixedBytes((uint32_t)i, size);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the next one starts.
        std::ofstream(sub + "/f" + std::to_string(i) + ".dat", std::ios::binary)
            .write(bytes.data(), (std::streamsize)bytes.size());
        written += size;
    }
    return folder;
}

// The time starts far above a real run, so the first round replaces it.
struct Timing {
    double seconds = 1e9;
    long peakKiB = 0;
};

// Keeps the fastest of three rounds but the highest memory peak among them.
Timing Best(const std::vector<std::string>& args, const std::string& out) {
    Timing t;
    for (int round = 0; round < 3; ++round) {
        // Each round starts from an empty folder, so neither tool overwrites old files, and tar
        // needs the folder of its -C to exist. This happens outside the measured run.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        bench::RunResult r = bench::Run(args);
        if (r.status != 0) std::fprintf(stderr, "failed: %s\n", args[0].c_str());
        t.seconds = std::min(t.seconds, r.seconds);
        t.peakKiB = std::max(t.peakKiB, r.peakKiB);
    }
    return t;
}

} // namespace

int main() {
    // Goes up two levels from the executable: /b/bench/extract_bench leads to /b/tools/tzpack.
    std::string tzpack =
        std::filesystem::path(platform::GetExecutablePath()).parent_path().parent_path().string() +
        "/tools/tzpack";
    bench::Scratch scratch;
    const std::string& s = scratch.path;
    struct Size {
        const char* name;
        size_t bytes;
        int files;
    };
    // Both sizes have the same average file size, so the smaller one differs in the number of
    // files and the total only.
    for (Size size : {Size{"200MiB", 200u << 20, 2000}, Size{"50MiB", 50u << 20, 500}}) {
        std::string work = s + "/" + size.name;
        std::string src = MakeFiles(work, size.bytes, size.files);
        struct Mode {
            const char* name;
            const char* tzFlag;
            const char* tarCreate;
            const char* tarExtract;
        };
        for (Mode mode : {Mode{"stored", "--store", "-cf", "-xf"}, Mode{"zlib", nullptr, "-czf", "-xzf"}}) {
            std::string library = work + "/" + mode.name + ".pkgz";
            std::string archive = work + "/" + mode.name + ".tar";
            std::vector<std::string> build = {tzpack, "build", src, library};
            // A null flag means tzpack's default mode. It must not reach the vector, since a
            // std::string can't be built from null.
            if (mode.tzFlag) build.push_back(mode.tzFlag);
            bench::Run(build);
            bench::Run({"tar", mode.tarCreate, archive, "-C", src, "."});
            std::string out = work + "/out";
            Timing ours = Best({tzpack, "extract", library, out}, out);
            Timing tar = Best({"tar", mode.tarExtract, archive, "-C", out}, out);
            std::printf("extract %s %s: ours %.3f s, peak %ld KiB; tar %.3f s, peak %ld KiB\n", size.name,
                        mode.name, ours.seconds, ours.peakKiB, tar.seconds, tar.peakKiB);
            // Only the large size gives a ratio. It is tar's time over ours, so above 1 means ours
            // is faster: 0.6 s against 0.5 s prints 1.200.
            if (size.bytes == (200u << 20))
                std::printf("RATIO extract_%s_%s %.3f (target 1.0)\n", mode.name, size.name,
                            tar.seconds / ours.seconds);
        }
        // Sources, archives and output go before the next size is made, so the disk holds one set
        // at a time.
        std::filesystem::remove_all(work);
    }
    return 0;
}
