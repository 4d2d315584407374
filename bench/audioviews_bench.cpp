// The audio views at the sizes of real files, in the default style with the
// software drawer:
// - sample_repaint_vs_stretch_blit: a repaint of a sample layer showing a
//   ten-minute stereo file (48 kHz) in a 1000 x 600 graph editor, as every
//   mouse move asks for once the picture is rendered, against the drawer's
//   plain stretch of the same bitmap onto the plot (target: at most 1.2
//   times, a ratio of at least 0.83);
// - level_rebuild_vs_peak_scan: the level analyzer's Rebuild of a
//   ten-minute 48 kHz file at 10 ms (60,000 points) against a plain scan of
//   the largest magnitude of the same samples (target: at most 2 times, a
//   ratio of at least 0.5);
// - time_grid_hour: building the time grid of a one-hour file (step 0.1 s:
//   a tick every millisecond) and arranging it fully zoomed out on a
//   1000-pixel axis, against one second (target: under a second, a ratio of
//   at least 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio/ZAudioSamples.h"
#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "bench/HeadlessBenchWindow.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZSampleGraphLayer.h"
#include "editors/graph/ZSampleLevelAnalyzer.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int kRepetitions = 7;
constexpr double kRate = 48000;
constexpr int32_t kTenMinutes = 600 * 48000;

struct Bench : GraphBenchWindow {
    Bench() {
        Show();

        // Ten minutes of stereo: a sweep-like tone under a slow swell.
        stereo.SetFormat(2, kRate, kTenMinutes, false);
        for (int32_t c = 0; c < 2; ++c) {
            float* s = stereo.Channel(c);
            for (int32_t i = 0; i < kTenMinutes; ++i)
                s[i] = (float)(std::sin(i * (0.01 + c * 0.003)) * (0.5 + 0.5 * std::sin(i * 1e-5)));
        }
        layer.SetSource(&stereo);
        editor->AddLayer(&layer, false);
        std::unique_ptr<ZDrawerToZBitmap> holder;
        layer.Paint(editor, &Drawer(holder)); // the one render

        envelope.ResetToLine(0, 1);
        graph.SetEnvelope(&envelope, false);
        analyzer = std::make_unique<ZSampleLevelAnalyzer>(window.get(), &graph);
        analyzer->samples.SetFormat(1, kRate, kTenMinutes, false);
        std::copy(stereo.Channel(0), stereo.Channel(0) + kTenMinutes, analyzer->samples.Channel(0));
        analyzer->endPosition = 600;
        analyzer->UpdateAfterLoad();
    }
    ZAudioSamples stereo;
    ZSampleGraphLayer layer;
    ZEnvelope envelope;
    ZEnvelopeGraph graph;
    std::unique_ptr<ZSampleLevelAnalyzer> analyzer;
};

Bench& Get() {
    static Bench* bench = new Bench;
    return *bench;
}

void OursSampleRepaint(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        std::unique_ptr<ZDrawerToZBitmap> holder;
        b.layer.Paint(b.editor, &b.Drawer(holder));
        benchmark::ClobberMemory();
    }
    if (b.layer.IsRenderPending()) state.SkipWithError("the layer rendered again");
}

void PeerStretchBlit(benchmark::State& state) {
    Bench& b = Get();
    const ZBitmap& bitmap = b.layer.GetBitmap();
    const ZRect source{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1};
    std::unique_ptr<ZDrawerToZBitmap> first;
    const uint8_t alpha = b.layer.GetColor(b.editor, &b.Drawer(first)).A();
    for (auto _ : state) {
        std::unique_ptr<ZDrawerToZBitmap> holder;
        b.Drawer(holder).StretchBlt(b.editor->plot, bitmap, source, alpha, kBlendAlphaBlend);
        benchmark::ClobberMemory();
    }
}

void OursLevelRebuild(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        b.analyzer->Rebuild();
        benchmark::DoNotOptimize(b.envelope.Count());
    }
    if (b.envelope.Count() != 60000) state.SkipWithError("not 60,000 points");
}

// The plain scan: the largest magnitude of every sample.
float PlainPeak(const float* s, int32_t n) {
    float m = 0;
    for (int32_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(s[i]));
    return m;
}

void PeerPeakScan(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPeak(b.analyzer->samples.Channel(0), kTenMinutes));
}

void OursTimeGridHour(benchmark::State& state) {
    Bench& b = Get();
    ZGraphLabels result;
    const ZRect axis{0, 0, 999, 12};
    for (auto _ : state) {
        ZGraphGrid grid(ZGraphGrid::kEmpty);
        grid.BuildRange(0, 3600, 0.1, 1.7e308);
        std::unique_ptr<ZDrawerToZBitmap> holder;
        grid.Arrange(&b.Drawer(holder), axis, ZGraphGrid::kHorizontal, result, ZGraphArrangeParameters{}, 0,
                     1, -1);
        benchmark::DoNotOptimize(result.labels.size());
    }
    state.counters["labels"] = (double)result.labels.size();
    state.counters["lines"] = (double)result.lines.size();
}

BENCHMARK(OursSampleRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerStretchBlit)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursLevelRebuild)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerPeakScan)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursTimeGridHour)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the audio views", [] { Get(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double repaint = reporter.Best("OursSampleRepaint"), stretch = reporter.Best("PeerStretchBlit");
    const double rebuild = reporter.Best("OursLevelRebuild"), scan = reporter.Best("PeerPeakScan");
    const double grid = reporter.Best("OursTimeGridHour");
    const ZRect& plot = Get().editor->plot;
    std::printf("plot %d x %d pixels\n", plot.right - plot.left + 1, plot.bottom - plot.top + 1);
    std::printf("sample layer repaint %.1f us, plain stretch %.1f us\n", repaint * 1e6, stretch * 1e6);
    std::printf("RATIO sample_repaint_vs_stretch_blit %.3f (target 0.83)\n",
                repaint > 0 ? stretch / repaint : 0.0);
    std::printf("level rebuild %.2f ms, plain peak scan %.2f ms\n", rebuild * 1e3, scan * 1e3);
    std::printf("RATIO level_rebuild_vs_peak_scan %.3f (target 0.5)\n", rebuild > 0 ? scan / rebuild : 0.0);
    std::printf("time grid of an hour: build and arrange %.1f ms\n", grid * 1e3);
    std::printf("RATIO time_grid_hour_vs_one_second %.3f (target 1.0)\n", grid > 0 ? 1.0 / grid : 0.0);
    return 0;
}
