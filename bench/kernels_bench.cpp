// Vector kernels: the generic and wide bodies of a few kernels of each shape
// (ramps, scale-and-add, powers) on arrays of 64 to 16 M elements, beside a
// plain memory copy of the same size. Prints a table per kernel and size and
// ends with RATIO lines: the AVX2 body against the generic one on arrays that
// stay in the caches (target 4), and the AVX2 body against the copy on arrays
// far larger than the caches (target 0.8).
//
// The copy comparison counts bytes touched per second (bytes read plus bytes
// written), not elements: a copy touches two arrays, a mix of two arrays
// three and a ramp one, so at the same memory bandwidth their element rates
// differ by those factors however good the kernel. The element ratio is
// printed beside it. Every rate is the best of the repetitions asked for
// (--benchmark_repetitions=N): on a shared machine the best run is the one
// least disturbed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/ZPowers.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"
#include "platform/perf/AlignedMemory.h"

namespace {

constexpr int64_t kSmallest = 64;
constexpr int64_t kLargest = 16 << 20;
constexpr int64_t kCacheResident[] = {1024, 4096};

// Three arrays of the largest size, filled with ordinary numbers; offset by
// one element so that no body gets aligned data for free.
struct Arrays {
    Arrays() {
        for (auto& a : blocks) {
            a = static_cast<float*>(platform::AlignedMalloc((kLargest + 16) * (int64_t)sizeof(double)));
            for (int64_t i = 0; i < 2 * (kLargest + 16); ++i)
                a[i] = 0.5f + (float)(i % 1000) * 0.001f;
        }
    }
    ~Arrays() {
        for (auto* a : blocks)
            platform::AlignedFree(a);
    }
    template <class T> T* Get(int k) { return reinterpret_cast<T*>(blocks[k]) + 1; }
    float* blocks[3];
};

Arrays& Data() {
    static Arrays arrays;
    return arrays;
}

using Job = std::function<void(int32_t n)>;

void Measure(benchmark::State& state, const Job& run) {
    const auto n = (int32_t)state.range(0);
    for (auto _ : state) {
        run(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

struct Body {
    const char* label;
    int32_t level; // the processor level it needs
    Job run;
};

struct Kernel {
    const char* name;
    const char* peer;     // the copy of elements of the same width
    int32_t bytesTouched; // per element: bytes read plus bytes written
    std::vector<Body> bodies;
};

std::vector<Kernel> Kernels() {
    Arrays& d = Data();
    float* f0 = d.Get<float>(0);
    float* f1 = d.Get<float>(1);
    float* f2 = d.Get<float>(2);
    double* d0 = d.Get<double>(0);
    double* d1 = d.Get<double>(1);
    auto f = [](auto fn) { return fn; };
    return {
        {"RampF",
         "memcpy32",
         4,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampF(f0, n, 0.0, 1e-6); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampF(f0, n, 0.0, 1e-6); })}}},
        {"RampF_mid",
         "memcpy32",
         4,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampF(f0, n, 0.25, 1.0 / 65536); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampF(f0, n, 0.25, 1.0 / 65536); })}}},
        {"RampD",
         "memcpy64",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::RampD(d0, n, -1.0, 3e-7); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::RampD(d0, n, -1.0, 3e-7); })}}},
        {"AddScaledF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::AddScaledF(f0, f1, n, 1e-3f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::AddScaledF(f0, f1, n, 1e-3f); })}}},
        {"MulAddScalarF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MulAddScalarF(f0, f1, n, 0.5f, 0.25f); })}}},
        {"MixTwoF",
         "memcpy32",
         12,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::MixTwoF(f0, f1, f2, n, 0.75f, 0.25f); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::MixTwoF(f0, f1, f2, n, 0.75f, 0.25f); })}}},
        {"PowerOf4F",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::PowerOf4F(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::PowerOf4F(f0, f1, n); })}}},
        {"PowerOf3D",
         "memcpy64",
         16,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::PowerOf3D(d0, d1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::PowerOf3D(d0, d1, n); })}}},
        {"SignedSqrtF",
         "memcpy32",
         8,
         {{"generic", 0, f([=](int32_t n) { kernels::generic::SignedSqrtF(f0, f1, n); })},
          {"avx2", 8, f([=](int32_t n) { kernels::avx2::SignedSqrtF(f0, f1, n); })},
          {"avx512", 9, f([=](int32_t n) { kernels::avx512::SignedSqrtF(f0, f1, n); })}}},
    };
}

// Collects the best rate of every benchmark by its name while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            double& best = rates[run.run_name.function_name + "/" + run.run_name.args];
            if (it->second.value > best) best = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

// Bytes a copy of one element touches: read once, written once.
double CopyBytes(const char* peer) {
    return 2.0 * (std::string(peer) == "memcpy64" ? sizeof(double) : sizeof(float));
}

std::string Name(const char* kernel, const char* body, int64_t n) {
    return std::string(kernel) + "/" + body + "/" + std::to_string(n);
}

} // namespace

int main(int argc, char** argv) {
    const int32_t level = GetCPULevel();
    const std::vector<Kernel> kernels = Kernels();
    float* src = Data().Get<float>(1);
    float* dst = Data().Get<float>(0);
    for (const Kernel& k : kernels) {
        for (const Body& b : k.bodies) {
            if (level < b.level) {
                std::printf("skipped %s/%s: processor level %d\n", k.name, b.label, level);
                continue;
            }
            Job run = b.run;
            benchmark::RegisterBenchmark(("Kernel/" + std::string(k.name) + "/" + b.label).c_str(),
                                         [run](benchmark::State& s) { Measure(s, run); })
                ->RangeMultiplier(4)
                ->Range(kSmallest, kLargest)
                ->MinTime(0.1);
        }
    }
    double* srcD = Data().Get<double>(1);
    double* dstD = Data().Get<double>(0);
    const std::pair<const char*, Job> peers[] = {
        {"Kernel/memcpy32/peer", [=](int32_t n) { std::memcpy(dst, src, sizeof(float) * (size_t)n); }},
        {"Kernel/memcpy64/peer", [=](int32_t n) { std::memcpy(dstD, srcD, sizeof(double) * (size_t)n); }},
    };
    for (const auto& [name, job] : peers) {
        Job run = job;
        benchmark::RegisterBenchmark(name, [run](benchmark::State& s) { Measure(s, run); })
            ->RangeMultiplier(4)
            ->Range(kSmallest, kLargest)
            ->MinTime(0.1);
    }

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto rate = [&](const char* kernel, const char* body, int64_t n) {
        const auto it = collector.rates.find(Name(("Kernel/" + std::string(kernel)).c_str(), body, n));
        return it == collector.rates.end() ? 0.0 : it->second;
    };
    // Per kernel and size: elements per second of both bodies, their ratio,
    // and the AVX2 body against the copy (bytes touched, then elements).
    std::printf("\n%-14s %9s %10s %10s %8s %10s %10s\n", "kernel", "elements", "generic/s", "avx2/s",
                "avx2/gen", "copy bytes", "copy elem");
    for (const Kernel& k : kernels) {
        for (int64_t n = kSmallest; n <= kLargest; n *= 4) {
            const double generic = rate(k.name, "generic", n), avx2 = rate(k.name, "avx2", n);
            const double copy = rate(k.peer, "peer", n);
            const double copyBytes = copy * CopyBytes(k.peer);
            std::printf("%-14s %9lld %9.3gG %9.3gG %8.2f %10.2f %10.2f\n", k.name, (long long)n,
                        generic / 1e9, avx2 / 1e9, generic > 0 ? avx2 / generic : 0.0,
                        copyBytes > 0 ? avx2 * k.bytesTouched / copyBytes : 0.0,
                        copy > 0 ? avx2 / copy : 0.0);
        }
    }
    std::printf("\n");
    for (const Kernel& k : kernels) {
        for (int64_t n : kCacheResident) {
            const double generic = rate(k.name, "generic", n), avx2 = rate(k.name, "avx2", n);
            if (generic > 0 && avx2 > 0) {
                std::printf("RATIO %s_avx2_vs_generic_%lld %.2f (target 4)\n", k.name, (long long)n,
                            avx2 / generic);
            }
        }
        const double avx2 = rate(k.name, "avx2", kLargest), copy = rate(k.peer, "peer", kLargest);
        if (avx2 > 0 && copy > 0) {
            const double copyBytes = copy * CopyBytes(k.peer);
            std::printf("RATIO %s_avx2_vs_%s_bytes_16M %.2f (target 0.8; elements %.2f)\n", k.name, k.peer,
                        avx2 * k.bytesTouched / copyBytes, avx2 / copy);
        }
    }
    return 0;
}
