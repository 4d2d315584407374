// The piano keyboard in the default style, 1920 pixels wide, at zooms 1 and
// 16: its Paint (every key's colour, its gradient-filled upper and lower
// parts, the octave labels) into a bitmap with the software drawer, against
// filling the same key rectangles with FillRectangle alone (target: at most
// 3 times that time, a ratio of at least 0.33).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZPianoControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int32_t kWidth = 1920;

struct Bench {
    Bench() {
        module = std::make_unique<ZWindowsModule>();
        module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->CaptionType = 0;
        window->Size = ZPoint{kWidth, 120};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        piano =
            new ZPianoControl(window.get(), ZString("Piano"), ZPianoControl::kZoomer); // the window owns it
        window->SetClientControl(piano);
        uint8_t* marks = piano->CreateMarks();
        for (int32_t key = 36; key < 96; key += 5)
            marks[key] = 1;
        window->ShowWindow();
        window->RelayoutWindow();
        picture = ZBitmap(ZSize{piano->Size.x, piano->Size.y});
    }
    // The keyboard at the zoom, its view on the middle keys, painted once so
    // that its key rectangles are those of the zoom.
    void SetZoom(int32_t zoom) {
        piano->zoom.Set(zoom);
        piano->UpdateZoomer();
        piano->EnsureKeyVisible(60);
        Paint();
    }
    void Paint() {
        ZDrawerToZBitmap drawer(piano, piano->GetScaledStyle());
        drawer.SetTarget(&picture);
        drawer.SetClipRect(ZRect{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1});
        piano->Paint(&drawer);
    }

    std::unique_ptr<ZWindowsModule> module;
    std::unique_ptr<ZControl> window;
    ZPianoControl* piano = nullptr;
    ZBitmap picture;
};

Bench& Get() {
    static Bench* bench = new Bench;
    return *bench;
}

void OursPianoPaint(benchmark::State& state, int32_t zoom) {
    Bench& b = Get();
    b.SetZoom(zoom);
    for (auto _ : state)
        b.Paint();
}

void PeerFillKeyRectangles(benchmark::State& state, int32_t zoom) {
    Bench& b = Get();
    b.SetZoom(zoom);
    const ZColor white(0xFFF0F0F0), black(0xFF141414);
    for (auto _ : state) {
        ZDrawerToZBitmap drawer(b.piano, b.piano->GetScaledStyle());
        drawer.SetTarget(&b.picture);
        drawer.SetClipRect(ZRect{0, 0, b.picture.GetWidth() - 1, b.picture.GetHeight() - 1});
        for (size_t k = 0; k < b.piano->upperRects.size(); ++k) {
            const bool isBlack = b.piano->lowerRects[k].IsEmpty();
            drawer.FillRectangle(b.piano->upperRects[k], isBlack ? black : white, kBlendAlphaBlend);
            if (!isBlack) drawer.FillRectangle(b.piano->lowerRects[k], white, kBlendAlphaBlend);
        }
        benchmark::ClobberMemory();
    }
}

// One function name per row: the reporter keeps the best time by name.
void OursPianoPaint1(benchmark::State& state) {
    OursPianoPaint(state, 1);
}
void OursPianoPaint16(benchmark::State& state) {
    OursPianoPaint(state, 16);
}
void PeerFillKeyRectangles1(benchmark::State& state) {
    PeerFillKeyRectangles(state, 1);
}
void PeerFillKeyRectangles16(benchmark::State& state) {
    PeerFillKeyRectangles(state, 16);
}
BENCHMARK(OursPianoPaint1)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerFillKeyRectangles1)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursPianoPaint16)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerFillKeyRectangles16)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the piano", [] { Get(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    for (const char* zoom : {"1", "16"}) {
        const double ours = reporter.Best(std::string("OursPianoPaint") + zoom),
                     peer = reporter.Best(std::string("PeerFillKeyRectangles") + zoom);
        std::printf("zoom %s: piano paint %.1f us, key rectangles filled %.1f us\n", zoom, ours * 1e6,
                    peer * 1e6);
        std::printf("RATIO piano_paint_zoom%s %.3f (target 0.33)\n", zoom, ours > 0 ? peer / ours : 0.0);
    }
    return 0;
}
