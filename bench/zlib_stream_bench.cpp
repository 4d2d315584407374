// ZZlibStream against zlib's own one-shot calls (compress2 / uncompress) on
// the same 64 MiB of mixed data, at level 9 (the streams' quality 100).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"

namespace {

// 64 MiB is 67,108,864 bytes, exactly 64 pieces of kPiece. StreamCompress writes full pieces
// without clamping the last one, so kSize has to stay a multiple of kPiece.
constexpr size_t kSize = 64u << 20;
constexpr int64_t kPiece = 1 << 20;
constexpr int kRepetitions = 5;

// Text, pseudo-random bytes, and smooth 16-bit samples, in blocks of varied length.
const std::vector<uint8_t>& MixedData() {
    // Built once, on the first call, and shared by all four benchmarks; the fixed seed gives the
    // same bytes in every run, so results stay comparable.
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d;
        d.reserve(kSize);
        static const char kWords[] = "stream zlib deflate plug-in installer package resource library preset ";
        // The state must not start at zero: shifts and exclusive-ors of zero give zero, and each
        // number would be zero.
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        while (d.size() < kSize) {
            // Block lengths run from 1024 to 17407 bytes.
            size_t len = 1024 + next() % 16384;
            switch (next() % 3) {
            case 0:
                // The index is shifted by 0 to 3 at random, so the text resembles the phrase
                // without repeating it exactly. Subtracting 1 from sizeof leaves out the
                // terminating zero.
                for (size_t i = 0; i < len; ++i)
                    d.push_back((uint8_t)kWords[(i + next() % 4) % (sizeof kWords - 1)]);
                break;
            case 1:
                for (size_t i = 0; i < len; ++i)
                    d.push_back((uint8_t)next());
                break;
            default: {
                int32_t v = 0;
                // Writes whole samples only: a len of 1025 gives 512 samples, or 1024 bytes.
                for (size_t i = 0; i + 1 < len; i += 2) {
                    // A random walk with steps from -32 to 31, so neighbouring samples stay close;
                    // the low byte is stored first.
                    v += (int32_t)(next() % 64) - 32;
                    d.push_back((uint8_t)v);
                    d.push_back((uint8_t)(v >> 8));
                }
            }
            }
        }
        // The last block may run past kSize; the excess is cut off.
        d.resize(kSize);
        return d;
    }();
    return data;
}

const std::string& Compressed() {
    static const std::string packed = [] {
        const auto& data = MixedData();
        // size is the room available on the way in and the packed length on the way out, hence the
        // resize after the call.
        uLongf size = compressBound(data.size());
        std::string out(size, '\0');
        compress2((Bytef*)out.data(), &size, data.data(), data.size(), 9);
        out.resize(size);
        return out;
    }();
    return packed;
}

void StreamCompress(benchmark::State& state) {
    const auto& data = MixedData();
    for (auto _ : state) {
        // The memory stream grows as it does for every caller.
        ZMemoryStream packed;
        ZZlibStream zlib(&packed, true, 100);
        for (size_t at = 0; at < data.size(); at += kPiece)
            zlib.Write(data.data() + at, kPiece);
        // Inside the timed loop, so the cost of finishing the stream counts as it does within
        // compress2.
        zlib.Finish();
        benchmark::DoNotOptimize(packed.Data());
    }
    // The rate counts uncompressed bytes, as in the other three benchmarks, so the figures can be
    // divided by each other.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
}

void PeerCompress(benchmark::State& state) {
    const auto& data = MixedData();
    for (auto _ : state) {
        // A new block of the worst-case size, as a caller of compress2 needs.
        uLongf size = compressBound(data.size());
        std::unique_ptr<Bytef[]> out(new Bytef[size]);
        compress2(out.get(), &size, data.data(), data.size(), 9);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
}

void StreamDecompress(benchmark::State& state) {
    const std::string& packed = Compressed();
    // Allocated once outside the loop, so that only decompression into existing memory is
    // repeated.
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        ZMemoryStream source;
        source.Attach(packed.data(), (int64_t)packed.size());
        ZZlibStream zlib(&source, false, 100);
        int64_t total = 0;
        for (;;) {
            // Asks for at most 1 MiB and never more than the room left in out. Short reads are
            // fine, because total advances by what was really delivered.
            int64_t n = zlib.Read(out.data() + total, std::min<int64_t>(kPiece, (int64_t)kSize - total));
            total += n;
            if (n == 0 || total == (int64_t)kSize) break;
        }
        if (total != (int64_t)kSize || std::memcmp(out.data(), MixedData().data(), kSize) != 0)
            state.SkipWithError("stream output differs");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
}

void PeerDecompress(benchmark::State& state) {
    const std::string& packed = Compressed();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        // Set again in each iteration, since uncompress overwrites it with the length it produced.
        uLongf size = out.size();
        uncompress(out.data(), &size, (const Bytef*)packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kSize);
}

BENCHMARK(StreamCompress)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerCompress)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(StreamDecompress)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(kRepetitions);
BENCHMARK(PeerDecompress)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(kRepetitions);

// Keeps the best rate of each benchmark's repetitions (the machine may be
// shared) so the ratios can be printed after the table.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions also yield aggregate rows such as mean and median, which are not
            // measurements. A time of zero would divide by zero.
            if (run.run_type != Run::RT_Iteration || run.cpu_accumulated_time <= 0) continue;
            // The time covers all iterations of the run, in seconds: 10 iterations in 8 s give
            // 671,088,640 / 8, about 83.9 million bytes per second.
            double rate = (double)kSize * (double)run.iterations / run.cpu_accumulated_time;
            // The bare function name, without suffixes for repetitions or minimum time, is what
            // main looks up. A new entry starts at 0.
            double& best = rates[run.run_name.function_name];
            best = std::max(best, rate);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    MixedData();
    Compressed();
    // The machine may be shared: repetitions of the four runs are interleaved
    // and rates are taken from processor time, so a busy moment does not
    // fall on one side only.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, ahead of the user's own arguments.
    args.insert(args.begin() + 1, interleave);
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter has no entry and reads as 0; the ratio is then printed as 0
    // instead of dividing by zero.
    auto rate = [&](const char* name) { return reporter.rates[name]; };
    struct Pair {
        const char* name;
        const char* ours;
        const char* peer;
    };
    for (const Pair& p : {Pair{"zlib_stream_compress", "StreamCompress", "PeerCompress"},
                          Pair{"zlib_stream_decompress", "StreamDecompress", "PeerDecompress"}}) {
        double ours = rate(p.ours), peer = rate(p.peer);
        std::printf("%s: ours %.1f MB/s, zlib %.1f MB/s\n", p.name, ours / 1e6, peer / 1e6);
        std::printf("RATIO %s %.3f (target 0.95)\n", p.name, peer > 0 ? ours / peer : 0.0);
    }
    return 0;
}
