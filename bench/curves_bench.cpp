// The sample curve painter on 10 million samples into 1000 columns, against
// a plain minimum-maximum loop over the same buffer: the painter should be
// bound by that scan (target: at least 0.8 of its speed).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZSampleCurves.h"

namespace {

// Every figure here rests on one shared sine buffer that both benchmarks read. One paints it into
// a 1000 x 200 bitmap, the other reduces it to a low and a high value a column. main builds the
// buffer, runs both benchmarks, then divides the best time of the loop by the best time of the
// painter.
constexpr int32_t kSamples = 10'000'000;
constexpr int32_t kColumns = 1000;
constexpr int kRepetitions = 5;

const std::vector<float>& Sine() {
    static const std::vector<float> samples = [] {
        std::vector<float> s((size_t)kSamples);
        for (int32_t i = 0; i < kSamples; ++i)
            s[(size_t)i] = (float)(0.8 * std::sin(2 * std::numbers::pi * i / 4410.0));
        return s;
    }();
    return samples;
}

void OursPaintSampleCurves(benchmark::State& state) {
    const float* channel = Sine().data();
    // The view is given the address of the local pointer channel, so channel has to stay in scope
    // as long as the view is used.
    const ZSampleBufferView view{1, kSamples, &channel};
    ZBitmap target(ZSize{kColumns, 200});
    for (auto _ : state) {
        // The clear lies inside the timed loop, so the painter's time includes filling 200,000
        // pixels.
        target.Fill(ZColor(0));
        PaintSampleCurves(view, target, false, 0, kSamples - 1, -1, 1, ZColor(0xFFFF8000u),
                          ZColor(0xFF0080FFu), 0);
        benchmark::DoNotOptimize(target.GetPixels());
    }
}

// The same groups' minimum and maximum, nothing painted.
void PeerMinMaxLoop(benchmark::State& state) {
    const float* s = Sine().data();
    std::vector<float> low(kColumns), high(kColumns);
    for (auto _ : state) {
        int64_t start = 0;
        for (int32_t j = 0; j < kColumns; ++j) {
            // The product needs 64 bits: for the last column it is 1000 * 10,000,000 = 10^10.
            // Column 0 ends at 10,000 and column 999 at 10,000,000, so the groups cover the buffer
            // without gap or overlap.
            const int64_t end = ((int64_t)j + 1) * kSamples / kColumns;
            float mn = s[start], mx = s[start];
            for (int64_t i = start + 1; i < end; ++i) {
                mn = s[i] < mn ? s[i] : mn;
                mx = s[i] > mx ? s[i] : mx;
            }
            low[(size_t)j] = mn;
            high[(size_t)j] = mx;
            start = end;
        }
        benchmark::DoNotOptimize(low.data());
        benchmark::DoNotOptimize(high.data());
    }
}

BENCHMARK(OursPaintSampleCurves)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerMinMaxLoop)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    Sine();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursPaintSampleCurves"), peer = reporter.Best("PeerMinMaxLoop");
    std::printf("PaintSampleCurves: %.2f ms, min-max loop %.2f ms\n", ours * 1e3, peer * 1e3);
    // The peer's time is on top, so a higher ratio is better: 8 ms against 10 ms gives 0.8.
    std::printf("RATIO curves_PaintSampleCurves %.3f (target 0.8)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
