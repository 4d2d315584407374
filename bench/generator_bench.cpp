// The signal generator: ZSmoothingFilter::Apply on one 8192-sample cycle at
// half-lengths 31, 64 and 256, through the FFT against the direct
// convolution in the same run (target 3 at 256); and RenderTable of a busy
// setting (morph, envelope, steps, skew, added harmonics, smoothness 0.5,
// both transforms), printed as renders per second. Best of the repetitions,
// run interleaved.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "bench/BestTimeReporter.h"

namespace {

constexpr int kRepetitions = 5;
const int32_t kHalfLengths[] = {31, 64, 256};

std::vector<float>& Wave() {
    static std::vector<float> wave = [] {
        std::vector<float> w(8192);
        for (int32_t n = 0; n < 8192; ++n)
            w[n] = (float)(std::sin(2 * M_PI * n / 8192) + 0.3 * std::sin(2 * M_PI * 37 * n / 8192));
        return w;
    }();
    return wave;
}

void Smooth(benchmark::State& state, int32_t halfLength, bool byFFT) {
    ZSmoothingFilter filter(halfLength);
    std::vector<float> out(8192);
    for (auto _ : state) {
        filter.Apply(out.data(), Wave().data(), 8192, byFFT);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}

void BusyRender(benchmark::State& state) {
    ZSignalGenerator g;
    ZShapeSettings& s = g.target;
    s.position = 6.4;
    s.envelopeDepth = 0.3;
    s.stepDepth = 0.2;
    s.skew = 0.4;
    s.harmonicAmplitude[0] = 0.3;
    s.harmonicAmplitude[3] = 0.1;
    s.harmonicPhase[3] = 0.2;
    s.smoothness = 0.5;
    g.sources.stepShapes[1] = 5;
    g.sources.transformEnable = true;
    g.sources.amplitudeTransformEnable = true;
    g.CommitSettings();
    for (auto _ : state) {
        g.current.smoothness = s.smoothness;
        g.RenderTable();
        benchmark::DoNotOptimize(g.Table());
    }
    state.SetItemsProcessed(state.iterations());
}

std::string Name(const char* path, int32_t d) {
    return std::string("Smooth/") + path + "/" + std::to_string(d);
}

} // namespace

int main(int argc, char** argv) {
    for (int32_t d : kHalfLengths) {
        benchmark::RegisterBenchmark(Name("direct", d).c_str(), Smooth, d, false)->Repetitions(kRepetitions);
        benchmark::RegisterBenchmark(Name("fft", d).c_str(), Smooth, d, true)->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("RenderTableBusy", BusyRender)->Repetitions(kRepetitions);
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    std::printf("\n");
    for (int32_t d : kHalfLengths) {
        const double direct = reporter.Best(Name("direct", d)), fft = reporter.Best(Name("fft", d));
        if (direct <= 0 || fft <= 0) continue;
        std::printf("smoothing %d: direct %.1f us, fft %.1f us\n", d, direct * 1e6, fft * 1e6);
        std::printf("RATIO smoothing_fft_vs_direct_%d %.2f (target %s)\n", d, direct / fft,
                    d == 256 ? "3" : "-");
    }
    const double render = reporter.Best("RenderTableBusy");
    if (render > 0) std::printf("RenderTable busy setting: %.0f renders per second\n", 1 / render);
    return 0;
}
