// A 1280 x 800 window of 300 buttons and labels in the default style,
// painted whole by the window's paint pass through the software drawer
// (every control's background step and caption, through the software paint
// context as a window paints), against drawing the same captions with
// AlignedTextOut and filling the same rectangles with FillRectangle alone
// into one bitmap. Prints the times and RATIO controls_paint <drawing alone /
// pass> (target 0.5: the pass at most 2x): the median of rounds that time a
// few of each side back to back, so both meet the same state of the shared
// machine (which moves both sides by up to 1.7x for a second or so, and a
// ratio of best times taken a second apart with it). The ratio of the best
// times is printed beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "bench/CaptionGrid.h"
#include "bench/PairedRounds.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"

namespace {

constexpr int32_t kColumns = 12;
constexpr int32_t kRows = 25;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 800;

struct Scene {
    Scene() {
        // The default style from the built-in library, as the program starts it.
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InitFontLibrary();
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        module->InitializeGui(nullptr, nullptr, std::move(system));
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->CaptionType = 0;
        window->Size = ZPoint{kWidth, kHeight};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        // Labels and buttons by turns: 150 of each.
        controls = AddLabelsAndButtons(window.get(), kColumns, kColumns * kRows);
        window->ShowWindow();
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    // Marks every control dirty and runs the window's paint pass.
    void PaintAll() {
        window->MarkAllDirty();
        for (ZCaptionControl* c : controls)
            c->MarkAllDirty();
        window->PerformPaintDispatch();
    }

    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> window;
    std::vector<ZCaptionControl*> controls;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_PaintPass(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.PaintAll();
    state.counters["controls"] = (double)scene.controls.size();
}
BENCHMARK(BM_PaintPass)->Unit(benchmark::kMicrosecond);

// The same rectangles filled and the same texts drawn, each centred in its
// rectangle, in the style's normal font.
struct TextAndFill {
    explicit TextAndFill(Scene& scene) {
        picture.SetSize(ZSize{kWidth, kHeight});
        drawer.SetTarget(&picture);
        drawer.SetClipRect(ZRect{0, 0, kWidth - 1, kHeight - 1});
        font = scene.controls[0]->GetFont();
        for (ZCaptionControl* c : scene.controls) {
            rects.push_back(
                ZRect{c->Origin.x, c->Origin.y, c->Origin.x + c->Size.x - 1, c->Origin.y + c->Size.y - 1});
            texts.push_back(ZCaptions::GetText(c->GetCaption()));
        }
    }
    void Draw() {
        drawer.FillRectangle(ZRect{0, 0, kWidth - 1, kHeight - 1}, ZColor(0xFF202830u), kBlendCopy);
        for (size_t i = 0; i < rects.size(); ++i) {
            drawer.FillRectangle(rects[i], ZColor(0xC0405060u), kBlendAlphaBlend);
            if (font)
                drawer.AlignedTextOut(*font, rects[i], texts[i], kTextCenter | kTextCenterV | kTextSingleLine,
                                      ZColor(0xFFF0F0F0u), kBlendAlphaBlend);
        }
        benchmark::DoNotOptimize(picture.GetPixels());
    }

    ZBitmap picture;
    ZDrawerToZBitmap drawer;
    ZFont* font = nullptr;
    std::vector<ZRect> rects;
    std::vector<ZString> texts;
};

void BM_TextAndFillAlone(benchmark::State& state) {
    TextAndFill peer(GetScene());
    for (auto _ : state)
        peer.Draw();
}
BENCHMARK(BM_TextAndFillAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    Scene& scene = GetScene();
    // CONTROLS_BENCH_PICTURE=<file.png> keeps what one pass painted, to look at.
    if (const char* path = std::getenv("CONTROLS_BENCH_PICTURE")) {
        scene.PaintAll();
        ZBitmap shot;
        if (scene.headless->GetScreenShot(scene.window.get(), shot))
            shot.SavePNGFile(ZString::FromNarrow(path));
    }
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double pass = reporter.Best("BM_PaintPass"), alone = reporter.Best("BM_TextAndFillAlone");
    std::printf("paint pass of 300 controls: %.1f us; fills and texts alone: %.1f us\n", pass * 1e6,
                alone * 1e6);
    if (pass > 0 && alone > 0) std::printf("ratio of the best times %.3f\n", alone / pass);
    // CONTROLS_BENCH_ROUNDS sets the paired rounds (default 60, four of each side a round).
    const char* roundsText = std::getenv("CONTROLS_BENCH_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 60;
    TextAndFill peer(scene);
    const PairedRounds paired = RunPairedRounds(
        rounds, 4, [&] { scene.PaintAll(); }, [&] { peer.Draw(); });
    if (!paired.ratios.empty()) {
        const auto [low, high] = std::minmax_element(paired.ratios.begin(), paired.ratios.end());
        std::printf("paired rounds: %zu, pass median %.1f us, alone median %.1f us, round ratios %.3f-%.3f\n",
                    paired.ratios.size(), Median(paired.ours) * 1e6, Median(paired.peer) * 1e6, *low, *high);
        std::printf("RATIO controls_paint %.3f (target 0.5, at most 2x; median of paired rounds)\n",
                    Median(paired.ratios));
    }
    benchmark::Shutdown();
    return 0;
}
