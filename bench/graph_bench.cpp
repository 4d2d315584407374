// The graph editor in the default style, 1000 x 600 pixels, with percent
// grids on both axes, crosshair and readout: its Paint into a bitmap with
// the software drawer, against one alpha-blended FillRectangle of the same
// client area by the same drawer (target: at most 1.5 times that time, a
// ratio of at least 0.67).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "bench/HeadlessBenchWindow.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int kRepetitions = 7;

struct Bench : GraphBenchWindow {
    Bench() {
        editor->xGrid = &xGrid;
        editor->leftGrid = &yGrid;
        editor->overlayFlags =
            ZGraphEditor::kCrossVertical | ZGraphEditor::kCrossHorizontal | ZGraphEditor::kReadout;
        Show();
        RestMouseAt(ZPoint{300, 200});
    }

    ZGraphGrid xGrid{0, 100, 50}, yGrid{0, 100, 25};
};

Bench& Get() {
    static Bench* bench = new Bench;
    return *bench;
}

void OursGraphPaint(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        std::unique_ptr<ZDrawerToZBitmap> holder;
        b.editor->Paint(&b.Drawer(holder));
        benchmark::ClobberMemory();
    }
}

void PeerAlphaFill(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        std::unique_ptr<ZDrawerToZBitmap> holder;
        b.Drawer(holder).FillRectangle(b.editor->ClientRect, ZColor(0x80405060), kBlendAlphaBlend);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(OursGraphPaint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerAlphaFill)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the graph editor", [] { Get(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursGraphPaint"), peer = reporter.Best("PeerAlphaFill");
    const ZRect& plot = Get().editor->plot;
    std::printf("plot %d x %d pixels\n", plot.right - plot.left + 1, plot.bottom - plot.top + 1);
    std::printf("graph paint %.1f us, one alpha fill of the client area %.1f us\n", ours * 1e6, peer * 1e6);
    std::printf("RATIO graph_paint_vs_alpha_fill %.3f (target 0.67)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
