// Value types: whole arrays of positions turned into values in place
// (PositionsToValuesF/D, as graph editors call them), beside a plain scalar
// loop of the same formula built with the same flags. Both first copy the
// positions into the work array, since the conversion is in place.
//
// Ends with RATIO lines: ours against the loop, targets 2 for ZDoubleValue
// and ZCurvedTimeValue, 1 for ZFrequencyValue. Every rate is the best of the
// repetitions asked for (--benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "values/ZUnitValues.h"

namespace {

constexpr int32_t kPositions = 4096;

// The positions and the work array in one block, the work array 200 bytes
// past a 4 KiB multiple from the positions: arrays that start at the same
// offset within a page slow every copy between them down (the processor
// takes a load for a store to the same low address bits).
struct Work {
    static constexpr int32_t kGap = 25;
    Work() : dStore(2 * kPositions + kGap), fStore(2 * kPositions + 2 * kGap) {
        positions = dStore.data();
        d = positions + kPositions + kGap;
        pf = fStore.data();
        f = pf + kPositions + 2 * kGap;
        for (int32_t i = 0; i < kPositions; ++i) {
            positions[i] = (double)i / kPositions;
            pf[i] = (float)positions[i];
        }
    }
    std::vector<double> dStore;
    std::vector<float> fStore;
    double *positions, *d;
    float *pf, *f;
};

Work& Arrays() {
    static Work work;
    return work;
}

using Job = std::function<void()>;

void Measure(benchmark::State& state, const Job& run) {
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

// The formulas as a plain loop would write them.
template <class T> void PlainLinear(const T* src, T* dst, int32_t n, double min, double max) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)(src[i] * (max - min) + min);
}
template <class T> void PlainCurved(const T* src, T* dst, int32_t n, double min, double max) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)(std::pow(src[i], (T)4) * (max - min) + min);
}
template <class T> void PlainLog(const T* src, T* dst, int32_t n, double lnMin, double lnMax) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)std::exp(lnMin + (lnMax - lnMin) * src[i]);
}

struct Row {
    const char* name;
    double target;
    Job oursD, plainD, oursF, plainF;
};

std::vector<Row> MappingRows() {
    static ZDoubleValue linear(ZValueRef<double>(0.0), -3, 5);
    static ZCurvedTimeValue curved(ZValueRef<double>(0.0), 0, 4);
    static ZFrequencyValue frequency(ZValueRef<double>(20.0));
    Work& w = Arrays();
    auto ours = [&w](const ZDoubleValue& v) {
        return std::pair<Job, Job>{[&w, &v] {
                                       std::memcpy(w.d, w.positions,
                                                   kPositions * sizeof(double));
                                       v.PositionsToValuesD(w.d, kPositions);
                                   },
                                   [&w, &v] {
                                       std::memcpy(w.f, w.pf, kPositions * sizeof(float));
                                       v.PositionsToValuesF(w.f, kPositions);
                                   }};
    };
    auto plain = [&w](void (*d)(const double*, double*, int32_t, double, double),
                      void (*f)(const float*, float*, int32_t, double, double), double a, double b) {
        return std::pair<Job, Job>{[&w, d, a, b] {
                                       std::memcpy(w.d, w.positions,
                                                   kPositions * sizeof(double));
                                       d(w.d, w.d, kPositions, a, b);
                                   },
                                   [&w, f, a, b] {
                                       std::memcpy(w.f, w.pf, kPositions * sizeof(float));
                                       f(w.f, w.f, kPositions, a, b);
                                   }};
    };
    std::vector<Row> rows;
    auto add = [&rows](const char* name, double target, std::pair<Job, Job> o, std::pair<Job, Job> p) {
        rows.push_back({name, target, o.first, p.first, o.second, p.second});
    };
    add("ZDoubleValue", 2, ours(linear), plain(PlainLinear<double>, PlainLinear<float>, -3, 5));
    add("ZCurvedTimeValue", 2, ours(curved), plain(PlainCurved<double>, PlainCurved<float>, 0, 4));
    add("ZFrequencyValue", 1, ours(frequency),
        plain(PlainLog<double>, PlainLog<float>, frequency.lnMin, frequency.lnMax));
    return rows;
}

// Keeps the best items-per-second rate of every benchmark.
class BestRates : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            double& best = rates[run.run_name.function_name];
            if (it->second.value > best) best = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& ours, const std::string& peer) const {
        const auto a = rates.find(ours), b = rates.find(peer);
        return a == rates.end() || b == rates.end() || b->second <= 0 ? 0.0 : a->second / b->second;
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<Row> rows = MappingRows();
    for (const Row& r : rows) {
        const std::string base = std::string("PositionsToValues/") + r.name;
        benchmark::RegisterBenchmark((base + "/D/ours").c_str(), Measure, r.oursD);
        benchmark::RegisterBenchmark((base + "/D/loop").c_str(), Measure, r.plainD);
        benchmark::RegisterBenchmark((base + "/F/ours").c_str(), Measure, r.oursF);
        benchmark::RegisterBenchmark((base + "/F/loop").c_str(), Measure, r.plainF);
    }
    benchmark::Initialize(&argc, argv);
    BestRates rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    benchmark::Shutdown();

    std::printf("\n");
    for (const Row& r : rows) {
        for (const char* width : {"D", "F"}) {
            const std::string base = std::string("PositionsToValues/") + r.name + "/" + width;
            std::printf("RATIO PositionsToValues%s_%s_vs_loop %.2f (target %g)\n", width, r.name,
                        rates.Ratio(base + "/ours", base + "/loop"), r.target);
        }
    }
    return 0;
}
