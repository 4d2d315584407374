// A list box of 100,000 items against one of 100, both with a fixed item
// height and the same size in a headless window: Actualise (current index,
// rows, the scroll range) and one paint of the visible rows with the
// software drawer. Only the rows in view are measured and painted, so the
// long list should cost about what the short one does. Prints the times and
// RATIO listbox_100k_over_100 <large / small> (target at most 1.5).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

struct Module {
    Module() {
        // The built-in style, with its embedded fonts: the rows paint real text.
        StartWithBuiltInStyle("The list's module", [&] {
            module = std::make_unique<ZWindowsModule>();
            module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
            InstallStandardControls();
        });
    }
    std::unique_ptr<ZWindowsModule> module;
};

ZControl* Root() {
    static Module* module = new Module;
    return module->module->GetRootControl();
}

// A laid-out window of 300 x 400 holding one list of the given items.
struct ListWindow {
    explicit ListWindow(int32_t count) {
        window = CreateWindowControl(Root(), ZString("Bench"), ZString("Bench"), 0);
        window->CaptionType = 0;
        window->Size = ZPoint{300, 400};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        list = new ZListBox(window.get(), ZString("List"), ZListBox::kOwnItemList);
        list->itemHeight = 20;
        list->itemHeightInPixels = true;
        window->Layouts.back()->InsertControl(list);
        for (int32_t i = 0; i < count; ++i)
            list->AddItem(std::make_unique<ZListItem>(
                ZCaptionPtr(ZString::FromNarrow(("Item " + std::to_string(i)).c_str()))));
        window->ShowWindow();
        window->RelayoutWindow();
        list->BindSelected(count / 2, false);
        picture = ZBitmap(ZSize{list->Size.x, list->Size.y});
        drawer = std::make_unique<ZDrawerToZBitmap>(list, list->GetScaledStyle());
        drawer->SetTarget(&picture);
        drawer->SetClipRect(ZRect{0, 0, list->Size.x - 1, list->Size.y - 1});
    }
    void Step() {
        list->Actualise();
        list->Paint(drawer.get());
    }
    // Pixels the paint changed, to show that rows with text were drawn.
    int64_t Inked() {
        picture.Fill(ZColor(0));
        Step();
        int64_t n = 0;
        for (int32_t y = 0; y < picture.GetHeight(); ++y)
            for (int32_t x = 0; x < picture.GetWidth(); ++x)
                n += picture.At(x, y) != ZColor(0);
        return n;
    }

    std::unique_ptr<ZControl> window;
    ZListBox* list = nullptr;
    ZBitmap picture;
    std::unique_ptr<ZDrawerToZBitmap> drawer;
};

void BM_List100(benchmark::State& state) {
    static ListWindow* w = new ListWindow(100);
    for (auto _ : state)
        w->Step();
}
BENCHMARK(BM_List100)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_List100k(benchmark::State& state) {
    static ListWindow* w = new ListWindow(100000);
    for (auto _ : state)
        w->Step();
}
BENCHMARK(BM_List100k)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double small = reporter.Best("BM_List100"), large = reporter.Best("BM_List100k");
    if (small > 0 && large > 0)
        std::printf("RATIO listbox_100k_over_100 %.2f (target at most 1.5)\n", large / small);
    benchmark::Shutdown();
    return 0;
}
