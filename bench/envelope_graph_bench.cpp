// The envelope graph in a 1000 x 600 graph editor of the default style,
// showing a 1,000-point envelope with its filled area, painted into a
// bitmap with the software drawer:
// - envelope_paint_vs_alpha_fill: the layer's Paint (copy under the lock,
//   compiled rebuild, one value per column, fill, curve, controllers,
//   points, dots) against one alpha-blended FillRectangle of the editor's
//   client area by the same drawer (target: at most 3 times that time, a
//   ratio of at least 0.33);
// - envelope_mouse_move_vs_alpha_fill: what a mouse move over the curve,
//   away from any point, costs: the move through the editor's input, the
//   cursor's hit tests over every point and segment, and the editor's whole
//   repaint when the move asked for one, against the same fill (at most 4
//   times, a ratio of 0.25). A move beside a point, whose value label
//   follows the mouse, repaints the label's old and new boxes under a clip:
//   envelope_mouse_move_beside_point_vs_alpha_fill, the same target.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "bench/HeadlessBenchWindow.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int kPoints = 1000;

struct Bench : GraphBenchWindow {
    Bench() {
        editor->xGrid = &xGrid;
        editor->leftGrid = &yGrid;
        envelope.SetLock(&lock);
        for (int i = 0; i < kPoints; ++i) {
            const double x = (double)i / (kPoints - 1);
            ZEnvelopePoint p(x, 0.5 + 0.4 * std::sin(x * 37) * std::cos(x * 5), 0);
            p.type = i % 4 == 0 ? 3 : 1;
            p.SmoothX1 = 0.2;
            envelope.InsertPoint(i, p);
        }
        envelope.Update();
        layer.SetEnvelope(&envelope, false);
        editor->AddLayer(&layer, true);
        Show();
        // The mouse rests over the curve, away from any point.
        hover = ZPoint{editor->plot.left + 333, editor->plot.top + 200};
        RestMouseAt(ZPoint{333, 200});
    }
    // The mouse moved to the point of the plot, as the window's input
    // gives it to the editor, its cursor asked for, and the editor painted
    // when the move invalidated it; true when it did.
    bool Move(ZPoint inPlot) {
        RestMouseAt(inPlot);
        const ZPoint at{editor->plot.left + inPlot.x, editor->plot.top + inPlot.y};
        ZInputEvent event;
        event.code = EventMouseMove;
        event.point = ZPoint{at.x + editor->Origin.x, at.y + editor->Origin.y};
        editor->OnEvent(event);
        benchmark::DoNotOptimize(layer.GetCursorAt(editor, at, window.get()));
        if (!editor->DirtyFlag) return false;
        // Painted under the clip of what the move invalidated, as the
        // window's paint pass does.
        std::unique_ptr<ZDrawerToZBitmap> holder;
        ZDrawerToZBitmap& drawer = Drawer(holder);
        drawer.SetClipRect(editor->DirtyRect);
        editor->Paint(&drawer);
        editor->DirtyFlag = 0;
        editor->DirtyRect = ZRect();
        return true;
    }
    // A point of the plot on the first envelope point right of column 333.
    ZPoint OnPoint() {
        for (int32_t i = 0; i < envelope.Count(); ++i) {
            const int32_t x = TruncateToInt32(layer.PixelX(envelope[i].x)) - editor->plot.left;
            if (x > 333) return ZPoint{x, TruncateToInt32(layer.PixelY(envelope[i].y)) - editor->plot.top};
        }
        return ZPoint{333, 200};
    }

    ZGraphGrid xGrid{0, 100, 20}, yGrid{0, 100, 20};
    ZReadWriteLock lock;
    ZEnvelope envelope;
    ZEnvelopeGraph layer;
    ZPoint hover;
};

Bench& Get() {
    static Bench* bench = new Bench;
    return *bench;
}

void OursEnvelopePaint(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        std::unique_ptr<ZDrawerToZBitmap> holder;
        b.layer.Paint(b.editor, &b.Drawer(holder));
        benchmark::ClobberMemory();
    }
}

// Back and forth between two columns of the curve away from any point.
void OursMouseMove(benchmark::State& state) {
    Bench& b = Get();
    int32_t repaints = 0, step = 0;
    for (auto _ : state) {
        repaints += b.Move(ZPoint{333 + (step++ & 1), 200});
        benchmark::ClobberMemory();
    }
    state.counters["repaints"] = repaints;
}

// Back and forth beside a point, whose value label follows the mouse.
void OursMouseMoveOnPoint(benchmark::State& state) {
    Bench& b = Get();
    const ZPoint on = b.OnPoint();
    int32_t repaints = 0, step = 0;
    for (auto _ : state) {
        repaints += b.Move(ZPoint{on.x + (step++ & 1), on.y});
        benchmark::ClobberMemory();
    }
    state.counters["repaints"] = repaints;
    b.Move(ZPoint{333, 200});
}

// The whole repaint a move made before it asked only for what changes.
void OursWholeRepaintMove(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.layer.GetCursorAt(b.editor, b.hover, b.window.get()));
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

BENCHMARK(OursEnvelopePaint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursMouseMove)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursMouseMoveOnPoint)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursWholeRepaintMove)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerAlphaFill)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the envelope graph", [] { Get(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double paint = reporter.Best("OursEnvelopePaint"), move = reporter.Best("OursMouseMove");
    const double peer = reporter.Best("PeerAlphaFill");
    const double onPoint = reporter.Best("OursMouseMoveOnPoint"),
                 whole = reporter.Best("OursWholeRepaintMove");
    const ZRect& plot = Get().editor->plot;
    // A counter of 0 means "unknown", as in about half the runs, whose
    // counter starts random and below -1: each paint then compares the
    // points with those of the last build instead of comparing counters.
    std::printf("plot %d x %d pixels, %d points, change counter %s\n", plot.right - plot.left + 1,
                plot.bottom - plot.top + 1, Get().envelope.Count(),
                Get().envelope.GetChangeCounter() == 0 ? "unknown (points compared)" : "known");
    std::printf("envelope paint %.1f us, mouse move %.1f us, one alpha fill of the client area %.1f us\n",
                paint * 1e6, move * 1e6, peer * 1e6);
    std::printf(
        "mouse move beside a point (its label's boxes repainted) %.1f us, cursor and whole repaint %.1f us\n",
        onPoint * 1e6, whole * 1e6);
    std::printf("RATIO envelope_paint_vs_alpha_fill %.3f (target 0.33)\n", paint > 0 ? peer / paint : 0.0);
    std::printf("RATIO envelope_mouse_move_vs_alpha_fill %.3f (target 0.25)\n", move > 0 ? peer / move : 0.0);
    // The worst move: the label follows the mouse, its old and new boxes painted again.
    std::printf("RATIO envelope_mouse_move_beside_point_vs_alpha_fill %.3f (target 0.25)\n",
                onPoint > 0 ? peer / onPoint : 0.0);
    return 0;
}
