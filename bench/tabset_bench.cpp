// A scrolling tab set of 200 tabs in the default style: measuring it
// (every caption through the caption layout) and painting it (the tabs the
// row shows through the style, their captions over them) into a bitmap with
// the software drawer, against measuring the same captions with
// ZFont::GetTextWidth and filling the same tab rectangles alone (target: at
// most 2 times that time, a ratio of at least 0.5). RATIO is the median of
// paired rounds (bench/PairedRounds.h); the best times' ratio is printed
// beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "bench/PairedRounds.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int32_t kTabs = 200;

struct Bench {
    Bench() {
        module = std::make_unique<ZWindowsModule>();
        module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->Size = ZPoint{1000, 60};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        tabs = new ZTabSet(window.get(), ZString("Tabs"), false); // the window owns it
        window->Layouts.back()->InsertControl(tabs);
        for (int32_t i = 0; i < kTabs; ++i) {
            captions.push_back(ZString::FromNarrow(("Page " + std::to_string(i + 1)).c_str()));
            tabs->AddTab(ZCaptionPtr(captions.back()), nullptr);
        }
        window->ShowWindow();
        window->RelayoutWindow();
        tabs->BindSelected(ZValueRef<int32_t>(kTabs / 2), false);
        picture = ZBitmap(ZSize{tabs->Size.x, tabs->Size.y});
    }

    std::unique_ptr<ZWindowsModule> module;
    std::unique_ptr<ZControl> window;
    ZTabSet* tabs = nullptr;
    std::vector<ZString> captions;
    ZBitmap picture;
};

Bench& Get() {
    static Bench* bench = new Bench;
    return *bench;
}

void MeasureAndPaint(Bench& b) {
    int32_t w = 0, h = 0;
    b.tabs->MeasureContent(w, h);
    ZDrawerToZBitmap drawer(b.tabs, b.tabs->GetScaledStyle());
    drawer.SetTarget(&b.picture);
    drawer.SetClipRect(ZRect{0, 0, b.picture.GetWidth() - 1, b.picture.GetHeight() - 1});
    b.tabs->Paint(&drawer);
    benchmark::DoNotOptimize(w);
}

void OursMeasureAndPaintTabSet(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state)
        MeasureAndPaint(b);
}
BENCHMARK(OursMeasureAndPaintTabSet)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The widths from GetTextWidth and the same row of tabs, those in view, each
// filled once.
struct WidthsAndFills {
    explicit WidthsAndFills(Bench& b) : b(b), widths(b.captions.size()) {
        font = b.tabs->GetFont();
        style = b.tabs->GetScaledStyle();
        decoration = style->GetMetric(GetStyleMetricIndex(ZString("TabSetLeftSize"))) +
                     style->GetMetric(GetStyleMetricIndex(ZString("TabSetRightSize")));
        advance = decoration - style->GetMetric(GetStyleMetricIndex(ZString("TabSetOverlapSize")));
    }
    void Run() {
        const ZColor fill(0xFF3D8FD6);
        for (size_t i = 0; i < b.captions.size(); ++i)
            widths[i] = font->GetTextWidth(b.captions[i]);
        ZDrawerToZBitmap drawer(b.tabs, style);
        drawer.SetTarget(&b.picture);
        const ZRect all{0, 0, b.picture.GetWidth() - 1, b.picture.GetHeight() - 1};
        drawer.SetClipRect(all);
        // The same row, scrolled as the tab set is.
        int32_t x = b.tabs->ClientRect.left - b.tabs->scrollOffset;
        for (int32_t w : widths) {
            const ZRect r{x, 0, x + decoration + w - 1, all.bottom};
            if (r.right >= all.left && r.left <= all.right) drawer.FillRectangle(r, fill, kBlendAlphaBlend);
            x += advance + w;
        }
        benchmark::DoNotOptimize(widths.data());
    }

    Bench& b;
    ZFont* font = nullptr;
    ZStyle* style = nullptr;
    int32_t decoration = 0, advance = 0;
    std::vector<int32_t> widths;
};

void PeerTextWidthsAndFills(benchmark::State& state) {
    WidthsAndFills peer(Get());
    for (auto _ : state)
        peer.Run();
}
BENCHMARK(PeerTextWidthsAndFills)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the tab set", [] { Get(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursMeasureAndPaintTabSet"),
                 peer = reporter.Best("PeerTextWidthsAndFills");
    std::printf("tab set %.1f us, widths and fills %.1f us\n", ours * 1e6, peer * 1e6);
    std::printf("ratio of the best times %.3f\n", ours > 0 ? peer / ours : 0.0);
    // TABSET_BENCH_ROUNDS sets the paired rounds (default 200, ten of each side a round).
    const char* roundsText = std::getenv("TABSET_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 200;
    Bench& b = Get();
    WidthsAndFills widthsAndFills(b);
    const bench::PairedRounds paired = bench::RunPairedRounds(
        rounds, 10, [&] { MeasureAndPaint(b); }, [&] { widthsAndFills.Run(); });
    if (!paired.ratios.empty()) {
        const auto [low, high] = std::minmax_element(paired.ratios.begin(), paired.ratios.end());
        std::printf(
            "paired rounds: %zu, tab set median %.1f us, widths and fills median %.1f us, round ratios "
            "%.3f-%.3f\n",
            paired.ratios.size(), bench::Median(paired.ours) * 1e6, bench::Median(paired.peer) * 1e6, *low,
            *high);
        std::printf("RATIO tabset_measure_paint %.3f (target 0.5; median of paired rounds)\n",
                    bench::Median(paired.ratios));
    }
    return 0;
}
