// Typing at the end of a multi-line, wrapped edit of 100,000 characters in
// the default style's font: the time of one keystroke (the character
// inserted, every display line rebuilt, the caret kept in view) against one
// wrap pass over the same text, GetWordWrapLength over each of its lines
// already cut out. Prints RATIO edit_keystroke_vs_wrap_pass <keystroke /
// pass> (target at most 1.5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"

namespace {

// Divisible evenly into nothing special, but large enough that rebuilding every display line
// dominates a keystroke's cost.
constexpr int32_t kTextLength = 100000;
// The keys typed in one iteration and also the wrap passes made in one, so the two total times
// compare directly and main divides both by this count.
constexpr int32_t kTyped = 1000;

// Words of two to nine letters with a paragraph break now and then.
ZString MakeText() {
    // The seed is fixed, so each call builds the same text and both benchmarks wrap the same
    // words.
    std::string text;
    uint32_t seed = 12345;
    while ((int32_t)text.size() < kTextLength) {
        seed = seed * 1103515245u + 12345u;
        const int32_t length = 2 + (int32_t)((seed >> 16) % 8);
        for (int32_t i = 0; i < length; ++i)
            text += (char)('a' + (seed >> (i + 3)) % 26);
        // The top byte of the seed runs from 0 to 255, and 7 of those values (0, 40, 80 up to 240)
        // divide by 40, so about one word in 37 ends a paragraph.
        text += (seed >> 24) % 40 == 0 ? '\n' : ' ';
    }
    // The last word can overshoot: from 99,999 characters, nine letters and a separator reach
    // 100,009. The cut makes the length exact.
    text.resize(kTextLength);
    return ZString::FromNarrow(text.c_str());
}

struct Setup {
    Setup() {
        InitFontLibrary();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->Size = ZPoint{640, 480};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        edit = new ZEdit(window.get(), ZString("Edit"), ZString(), false);
        edit->SetMultiLine(true);
        edit->LayoutRatio = ZPoint{100, 100};
        window->Layouts.back()->InsertControl(edit);
        window->ShowWindow();
        window->RelayoutWindow();
    }
    std::unique_ptr<ZWindowsModule> module;
    std::unique_ptr<ZControl> window;
    ZEdit* edit = nullptr;
};

// Made on the first call and never deleted, so no control is destroyed at exit. Both benchmarks
// share the one edit, which is why each sets its text before measuring.
Setup& Get() {
    static Setup* setup = new Setup;
    return *setup;
}

void BM_EditKeystroke(benchmark::State& state) {
    Setup& s = Get();
    const ZString text = MakeText();
    for (auto _ : state) {
        // Resetting the text is kept out of the time. Without the reset, each repetition would
        // start with the 1,000 characters typed by the one before.
        state.PauseTiming();
        s.edit->SetText(text);
        s.edit->SetCaretPos(text.Length());
        state.ResumeTiming();
        for (int32_t i = 0; i < kTyped; ++i) {
            ZInputEvent event;
            event.target = s.edit;
            event.code = EventChar;
            // Six letters, then a space: i = 0 to 5 gives "abcdef" and i = 6 the space, so the
            // typed text has places to wrap.
            event.character = (ZChar)(i % 7 == 6 ? ' ' : 'a' + i % 26);
            s.edit->OnEvent(event);
        }
        // Events still pending after the keys run before the iteration ends, so their cost counts
        // as typing.
        ZPendingEventQueue::Global().ExecuteAll();
    }
    state.counters["lines"] = (double)s.edit->GetLines().size();
}
// One iteration already types 1,000 keys, and the five repetitions supply the best time.
BENCHMARK(BM_EditKeystroke)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_WrapPass(benchmark::State& state) {
    Setup& s = Get();
    s.edit->SetText(MakeText());
    ZFont* font = s.edit->GetFont();
    const ZRect area = s.edit->GetTextArea(s.edit->ClientRect);
    const int32_t width = area.right - area.left;
    std::vector<ZString> pieces;
    // The pieces are cut before the timed loop, so the pass measures wrapping and not copying.
    // Each asks for one character more than its line holds.
    for (const ZEdit::Line& line : s.edit->GetLines())
        pieces.push_back(s.edit->GetTextRef().Mid(line.start, line.length + 1));
    for (auto _ : state) {
        // As many passes as the other row types keys.
        for (int32_t k = 0; k < kTyped; ++k) {
            int64_t sum = 0;
            for (const ZString& piece : pieces)
                sum += font->GetWordWrapLength(piece, width);
            // The sum is handed over so that the compiler can't drop the measuring as unused.
            benchmark::DoNotOptimize(sum);
        }
    }
}
BENCHMARK(BM_WrapPass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("BM_EditKeystroke"), pass = reporter.Best("BM_WrapPass");
    // A row without a positive time prints nothing, which also keeps the ratio from dividing by
    // zero.
    if (ours > 0 && pass > 0) {
        std::printf("keystroke %.3f ms, wrap pass %.3f ms\n", ours * 1e3 / kTyped, pass * 1e3 / kTyped);
        std::printf("RATIO edit_keystroke_vs_wrap_pass %.2f (target at most 1.5)\n", ours / pass);
    }
    benchmark::Shutdown();
    return 0;
}
