// The oscillator's live road: RenderOscillatorBlock of type 0 (the plain
// wavetable oscillator), linear and cubic, over blocks of 64 to 4,096
// samples of a sine table, with its kernels bound to the generic and to the
// AVX2 bodies, beside a plain scalar wavetable oscillator built with the
// project's flags (a double phase, floor, then the same interpolation).
// Targets: AVX2 at least 3x the generic body and at least 2x the plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "bench/BestTimeReporter.h"
#include "dsp/oscillators/ZOscillatorBlock.h"

namespace {

const int32_t kCounts[] = {64, 256, 1024, 4096};
constexpr double kStep = 440.0 / 48000;

struct Table {
    std::vector<float> storage = std::vector<float>(kWavetableStorage);
    ZOscillatorState state;
    Table() {
        float* t = storage.data() + 1;
        for (int32_t i = 0; i < kWavetableLength; ++i)
            t[i] = (float)std::sin(2 * M_PI * i / kWavetableLength);
        t[-1] = t[kWavetableLength - 1];
        t[kWavetableLength] = t[0];
        t[kWavetableLength + 1] = t[1];
        state.Table = t;
    }
};

const Table& SineTable() {
    static const Table table;
    return table;
}

// The plain oscillator a caller would write without the kernels.
double ScalarOscillator(const float* t, float* out, double phase, double step, int32_t count, bool cubic) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = phase * kWavetableLength;
        const double whole = std::floor(x);
        const int32_t k = (int32_t)whole & (kWavetableLength - 1);
        const float f = (float)(x - whole);
        const float* y = t + k;
        if (cubic) {
            const float c1 = 0.5f * (y[1] - y[-1]);
            const float c2 = y[-1] - 2.5f * y[0] + 2.0f * y[1] - 0.5f * y[2];
            const float c3 = 0.5f * (y[2] - y[-1]) + 1.5f * (y[0] - y[1]);
            out[i] = y[0] + f * (c1 + f * (c2 + f * c3));
        } else {
            out[i] = y[0] + f * (y[1] - y[0]);
        }
        phase += step;
        phase -= std::floor(phase);
    }
    return phase;
}

void BindOscillators(int32_t level) {
    WavetableOscillatorLinearF.BindLevel(level);
    WavetableOscillatorCubicF.BindLevel(level);
}

std::string Name(const char* kind, const char* body, int32_t n) {
    return std::string(kind) + "/" + body + "/" + std::to_string(n);
}

void Register(const char* kind, bool cubic, int32_t n, bool avx2) {
    auto kernel = [cubic, n](int32_t level) {
        return [cubic, n, level](benchmark::State& state) {
            BindOscillators(level);
            std::vector<float> out(n);
            double phase = 0.1;
            for (auto _ : state) {
                phase = RenderOscillatorBlock(SineTable().state, 0, out.data(), phase, kStep, 0, 0, n, cubic);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * n);
        };
    };
    benchmark::RegisterBenchmark(Name(kind, "generic", n).c_str(), kernel(0))->MinTime(0.05);
    if (avx2) benchmark::RegisterBenchmark(Name(kind, "avx2", n).c_str(), kernel(8))->MinTime(0.05);
    benchmark::RegisterBenchmark(Name(kind, "scalar", n).c_str(), [cubic, n](benchmark::State& state) {
        std::vector<float> out(n);
        double phase = 0.1;
        for (auto _ : state) {
            phase = ScalarOscillator(SineTable().state.Table, out.data(), phase, kStep, n, cubic);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * n);
    })->MinTime(0.05);
}

} // namespace

int main(int argc, char** argv) {
    const bool avx2 = GetCPULevel() >= 8;
    if (!avx2) std::printf("skipped the AVX2 bodies: processor level %d\n", GetCPULevel());
    for (bool cubic : {false, true})
        for (int32_t n : kCounts)
            Register(cubic ? "Cubic" : "Linear", cubic, n, avx2);
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const char* kind : {"Linear", "Cubic"}) {
        for (int32_t n : kCounts) {
            const double generic = reporter.Best(Name(kind, "generic", n));
            const double wide = reporter.Best(Name(kind, "avx2", n));
            const double scalar = reporter.Best(Name(kind, "scalar", n));
            if (wide <= 0) continue;
            if (generic > 0)
                std::printf("RATIO oscillator_%s_avx2_vs_generic_%d %.2f (target 3)\n", kind, n, generic / wide);
            if (scalar > 0)
                std::printf("RATIO oscillator_%s_avx2_vs_scalar_%d %.2f (target 2)\n", kind, n, scalar / wide);
        }
    }
    return 0;
}
