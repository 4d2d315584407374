// ZMD5Stream over a mapped 256 MiB file against `openssl md5` (md5sum when
// openssl is missing) on the same file, best of five each, warm cache.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchProcess.h"
#include "io/ZHashStream.h"
#include "io/ZMappedFile.h"

// Writes a scratch file, then in each of five rounds hashes it once in this process and once
// through the external tool, so a slow spell of the machine tends to hit both sides. The fastest
// round of each side is kept, and the two are printed as times, throughputs and a ratio.
int main() {
    constexpr size_t kSize = 256u << 20;
    bench::Scratch scratch;
    std::string path = scratch.path + "/data.bin";
    {
        // The inner scope closes the stream, so all 256 pieces of 1 MiB are written out before the
        // file is read.
        std::ofstream out(path, std::ios::binary);
        for (uint32_t i = 0; i < 256; ++i) {
            std::string piece = bench::MixedBytes(i, kSize / 256);
            out.write(piece.data(), (std::streamsize)piece.size());
        }
    }
    bool haveOpenssl = bench::Run({"openssl", "version"}).status == 0;
    std::vector<std::string> peer = haveOpenssl ? std::vector<std::string>{"openssl", "md5", path}
                                                : std::vector<std::string>{"md5sum", path};

    // Larger than any real round, so the first one replaces it.
    double ours = 1e9, theirs = 1e9;
    std::string digest;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        ZMappedFile file;
        file.Open(ZString::FromUTF8(path));
        ZMD5Stream md5;
        const uint8_t* data = file.Data();
        // Feeds 1 MiB at a time; the minimum keeps the last write inside the mapping.
        for (int64_t at = 0; at < file.GetSize(); at += 1 << 20)
            md5.Write(data + at, std::min<int64_t>(1 << 20, file.GetSize() - at));
        md5.Finish();
        digest = md5.GetDigestHex().ToStdString();
        ours =
            std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        theirs = std::min(theirs, bench::Run(peer).seconds);
    }
    std::printf("md5 %s: ours %.3f s (%.0f MB/s), %s %.3f s (%.0f MB/s)\n", digest.c_str(), ours,
                kSize / ours / 1e6, peer[0].c_str(), theirs, kSize / theirs / 1e6);
    std::printf("RATIO md5_256MiB %.3f (target 0.9)\n", theirs / ours);
    return 0;
}
