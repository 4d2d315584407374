// The choice window of a 2,000-step enumeration whose names are grouped by
// " # " (100 groups of 20): building it (collecting the steps, one column of
// buttons per group) and measuring it, against measuring the step names with
// ZFont::GetTextWidth alone in the default style's font. Prints RATIO
// valuemenu_choice_window_vs_text_width <window / widths> (target at most 2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZValueControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "values/ZEnumValue.h"

namespace {

constexpr int32_t kSteps = 2000;
constexpr int32_t kPerGroup = 20;

struct Setup {
    Setup() {
        for (int32_t i = 0; i < kSteps; ++i)
            names.push_back("Group " + std::to_string(i / kPerGroup) + " # Wave " + std::to_string(i));
        for (const std::string& name : names)
            pointers.push_back(name.c_str());
        ok = StartWithBuiltInStyle("the choice window", [this] {
            module = std::make_unique<ZWindowsModule>();
            module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
            InstallStandardControls();
            window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
            window->flags.autoSaveState = false;
            ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
            value = std::make_unique<ZEnumValue>(ZValueRef<int32_t>(0), kSteps, pointers.data());
            control = new ZValueControl(window.get(), ZString("Wave"), value.get(), false);
            window->Layouts.back()->InsertControl(control);
            window->ShowWindow();
            window->RelayoutWindow();
        });
    }
    std::vector<std::string> names;
    std::vector<const char*> pointers;
    std::unique_ptr<ZWindowsModule> module;
    std::unique_ptr<ZControl> window;
    std::unique_ptr<ZEnumValue> value;
    ZValueControl* control = nullptr;
    bool ok = false;
};

Setup& Get() {
    static Setup* setup = new Setup;
    return *setup;
}

void BM_ChoiceWindow(benchmark::State& state) {
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no default style");
        return;
    }
    int32_t width = 0;
    for (auto _ : state) {
        std::unique_ptr<ZControl> window = s.control->CreateChoiceWindow();
        window->UpdateMinimumSize();
        width = window->MinimumSize.x;
        benchmark::DoNotOptimize(width);
        // Taking the window down is not part of the row.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["width"] = width;
}
BENCHMARK(BM_ChoiceWindow)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Building alone (not part of the ratio): the steps collected and the
// columns of buttons made, before anything is measured.
void BM_ChoiceWindowBuild(benchmark::State& state) {
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no default style");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<ZControl> window = s.control->CreateChoiceWindow();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChoiceWindowBuild)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Measuring alone (not part of the ratio): the window built, then every
// control's minimum size and the columns' layouts.
void BM_ChoiceWindowMeasure(benchmark::State& state) {
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no default style");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ZControl> window = s.control->CreateChoiceWindow();
        state.ResumeTiming();
        window->UpdateMinimumSize();
        benchmark::DoNotOptimize(window->MinimumSize.x);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChoiceWindowMeasure)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Taking the window down alone (not part of the ratio): every control's
// events, caches and captions released.
void BM_ChoiceWindowTeardown(benchmark::State& state) {
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no default style");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ZControl> window = s.control->CreateChoiceWindow();
        window->UpdateMinimumSize();
        state.ResumeTiming();
        window.reset();
    }
}
BENCHMARK(BM_ChoiceWindowTeardown)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_TextWidths(benchmark::State& state) {
    Setup& s = Get();
    if (!s.ok) {
        state.SkipWithError("no default style");
        return;
    }
    ZFont* font = s.control->GetFont();
    std::vector<ZString> texts;
    for (const std::string& name : s.names)
        texts.push_back(ZString::FromNarrow(name.c_str()));
    for (auto _ : state) {
        int64_t sum = 0;
        for (const ZString& text : texts)
            sum += font->GetTextWidth(text);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TextWidths)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("BM_ChoiceWindow"), widths = reporter.Best("BM_TextWidths");
    if (ours > 0 && widths > 0) {
        std::printf(
            "choice window %.3f ms (building %.3f ms, measuring %.3f ms), text widths %.3f ms, taking "
            "the window down %.3f ms\n",
            ours * 1e3, reporter.Best("BM_ChoiceWindowBuild") * 1e3,
            reporter.Best("BM_ChoiceWindowMeasure") * 1e3, widths * 1e3,
            reporter.Best("BM_ChoiceWindowTeardown") * 1e3);
        std::printf("RATIO valuemenu_choice_window_vs_text_width %.2f (target at most 2)\n", ours / widths);
    }
    benchmark::Shutdown();
    return 0;
}
