// A progress bar set from a long operation's inner loop: ZProgressBar::
// SetValue called 1,000,000 times with changing values, all within one
// 100 ms throttle period (the bar's period starts afresh before each
// iteration, untimed), against the least a loop can do to publish its
// progress: relaxed atomic stores of the same values. The bar is a window
// of its own without a native window, on the real clock. Prints the best
// times and RATIO progress_set_value <stores / SetValue> (target 0.2, that
// is at most 5x).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

#include "bench/BestTimeReporter.h"
#include "gui/controls/ZProgressBar.h"

namespace {

constexpr int32_t kCalls = 1000000;
constexpr double kStep = 1e-4;

ZControl& Root() {
    static ZControl* root = [] {
        auto* r = new ZControl;
        r->flags.root = true;
        return r;
    }();
    return *root;
}

void BM_SetValue(benchmark::State& state) {
    ZProgressBar bar(&Root(), ZString("Bench"), 0, 100);
    int64_t repaintsDue = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar.value = -1;
        bar.Update(true);
        const int64_t started = bar.lastUpdate;
        state.ResumeTiming();
        for (int32_t i = 0; i < kCalls; ++i)
            bar.SetValue(i * kStep, false);
        benchmark::DoNotOptimize(bar.value);
        // An iteration that outlived the period repainted once more.
        repaintsDue += bar.lastUpdate != started;
    }
    state.counters["periods_crossed"] = (double)repaintsDue;
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond)->Repetitions(10);

void BM_RelaxedStores(benchmark::State& state) {
    std::atomic<double> shown{0};
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; ++i)
            shown.store(i * kStep, std::memory_order_relaxed);
        benchmark::DoNotOptimize(shown.load(std::memory_order_relaxed));
    }
}
BENCHMARK(BM_RelaxedStores)->Unit(benchmark::kMicrosecond)->Repetitions(10);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("BM_SetValue"), peer = reporter.Best("BM_RelaxedStores");
    if (ours > 0 && peer > 0) {
        std::printf("SetValue %.2f ns a call, relaxed store %.2f ns\n", ours / kCalls * 1e9,
                    peer / kCalls * 1e9);
        std::printf("RATIO progress_set_value %.3f (target 0.2)\n", peer / ours);
    }
    benchmark::Shutdown();
    return 0;
}
