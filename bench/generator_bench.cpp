// The signal generator: ZSmoothingFilter::Apply on one 8192-sample cycle at
// half-lengths 31, 64 and 256, through the FFT against the direct
// convolution in the same run (target 3 at 256); and RenderTable of a busy
// setting (morph, envelope, steps, skew, added harmonics, smoothness 0.5,
// both transforms), printed as renders per second. Harmonics mode:
// RenderHarmonics of 256 harmonics (one inverse FFT) against the direct sum
// of 256 sines over the 8192 samples in the same run (target 20), and
// GenerateHarmonics followed by a Harmonics-mode RenderTable, printed as
// renders per second. Best of the repetitions, run interleaved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "bench/BestTimeReporter.h"

namespace {

// The number of times each row below is repeated; main then compares the times that
// BestTimeReporter returns for each name.
constexpr int kRepetitions = 5;
// main walks this list twice, to register and to report, so a length added here gets both rows and
// a ratio line. A target is printed for 256 alone.
const int32_t kHalfLengths[] = {31, 64, 256};

// Built on the first call and shared by all the smoothing rows. The fundamental and the 37th
// harmonic both complete whole turns in 8192 samples, so the last sample runs on into the first
// without a jump.
std::vector<float>& Wave() {
    static std::vector<float> wave = [] {
        std::vector<float> w(8192);
        for (int32_t n = 0; n < 8192; ++n)
            w[n] = (float)(std::sin(2 * M_PI * n / 8192) + 0.3 * std::sin(2 * M_PI * 37 * n / 8192));
        return w;
    }();
    return wave;
}

// The filter and the output buffer are made before the loop, so their construction stays out of
// the timing; byFFT alone separates the two rows of one half-length.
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
    // s is a reference into g.target, so the assignments below edit the generator itself.
    // CommitSettings follows the last of them and comes before the first timed render.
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

ZHarmonics FullHarmonics() {
    ZHarmonics r;
    for (int32_t i = 0; i < ZHarmonics::kCount; ++i) {
        // The magnitude is a square root because the direct sum below squares it: harmonic 4 gets
        // 0.5 and sounds at 0.25, so harmonic h has amplitude 1/h. The phase is in turns, spread
        // by the step 37: i = 3 gives 111 % 100 = 11, that is 0.11.
        r.magnitude[i] = 1.0f / std::sqrt((float)(i + 1));
        r.phase[i] = (float)((i * 37) % 100) / 100;
    }
    return r;
}

void HarmonicsByFFT(benchmark::State& state) {
    ZSignalGenerator g;
    g.harmonicsSample.count = ZHarmonics::kCount;
    const ZHarmonics r = FullHarmonics();
    std::vector<float> out(8192);
    for (auto _ : state) {
        g.RenderHarmonics(out.data(), r);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// What the synthesis stands for: every harmonic's sine summed directly.
void HarmonicsBySines(benchmark::State& state) {
    const ZHarmonics r = FullHarmonics();
    std::vector<float> out(8192);
    for (auto _ : state) {
        // The sums below accumulate, so without this the scaled result of the previous pass would
        // be added in.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int32_t h = 1; h <= ZHarmonics::kCount; ++h) {
            const float a = r.magnitude[h - 1] * r.magnitude[h - 1];
            // The phase is converted from turns to radians, and step is harmonic h's advance per
            // sample, so harmonic h makes h full turns over the 8192 samples.
            const double step = 2 * M_PI * h / 8192, phase = 2 * M_PI * r.phase[h - 1];
            for (int32_t t = 0; t < 8192; ++t)
                out[t] += a * (float)std::sin(step * t + phase);
        }
        // Scales the sum so that its largest absolute sample is 1. This belongs to the timed work;
        // the fixed harmonics are not silent, so peak is above zero when it divides.
        float peak = 0;
        for (float v : out)
            peak = std::fmax(peak, std::fabs(v));
        for (float& v : out)
            v /= peak;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void GenerateAndRender(benchmark::State& state) {
    ZSignalGenerator g;
    g.mode = ZSignalGenerator::kModeHarmonics;
    g.harmonicsSample.count = ZHarmonics::kCount;
    ZHarmonics& r = g.currentHarmonics;
    r.Sharpen = 0.3;
    r.Noise = 0.1;
    r.Clean = 0.1;
    r.Compress = 0.2;
    r.Harmonize = 0.3;
    for (auto _ : state) {
        // Set again on each pass, because this row is meant to time generating and rendering
        // together, not a render from harmonics already made.
        g.harmonicsDirty = true;
        g.RenderTable();
        benchmark::DoNotOptimize(g.Table());
    }
}

// Registration and lookup both build the row's name here, so the two cannot drift apart: ("fft",
// 256) gives "Smooth/fft/256".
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
    benchmark::RegisterBenchmark("Harmonics/fft", HarmonicsByFFT)->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("Harmonics/sines", HarmonicsBySines)->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("GenerateHarmonicsRender", GenerateAndRender)->Repetitions(kRepetitions);
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    std::printf("\n");
    for (int32_t d : kHalfLengths) {
        const double direct = reporter.Best(Name("direct", d)), fft = reporter.Best(Name("fft", d));
        // A ratio needs both times, and fft is its divisor, so a half-length without two positive
        // times is left out of the report.
        if (direct <= 0 || fft <= 0) continue;
        std::printf("smoothing %d: direct %.1f us, fft %.1f us\n", d, direct * 1e6, fft * 1e6);
        // Direct time over FFT time: above 1 the FFT is faster, and 300 us against 100 us prints
        // 3.00.
        std::printf("RATIO smoothing_fft_vs_direct_%d %.2f (target %s)\n", d, direct / fft,
                    d == 256 ? "3" : "-");
    }
    const double render = reporter.Best("RenderTableBusy");
    // Best is in seconds per pass and a pass is one render, so the reciprocal is the rate: 0.0005
    // s gives 2000 renders per second.
    if (render > 0) std::printf("RenderTable busy setting: %.0f renders per second\n", 1 / render);
    const double fft = reporter.Best("Harmonics/fft"), sines = reporter.Best("Harmonics/sines");
    if (fft > 0 && sines > 0) {
        std::printf("256 harmonics: fft %.1f us, sines %.1f us\n", fft * 1e6, sines * 1e6);
        std::printf("RATIO harmonics_fft_vs_sines %.1f (target 20)\n", sines / fft);
    }
    const double generated = reporter.Best("GenerateHarmonicsRender");
    if (generated > 0)
        std::printf("GenerateHarmonics + RenderTable: %.0f renders per second\n", 1 / generated);
    return 0;
}
