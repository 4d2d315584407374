// A window of 500 controls from its layout description: the text read by
// the XML reader, the controls, layouts and values built from it and the
// window laid out (minimum sizes, arrangement), against reading the same
// text with the XML reader alone; both free the item tree, the window's
// teardown is not timed. Prints the times and RATIO layout_build
// <build / XML alone> (target at most 3).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

// 50 panels in a column, each with a title in a top strip and a grid of
// four labelled trackers: 10 controls a panel.
std::string LayoutText() {
    std::string text =
        "<window caption=\"Bench\" autosavestate=\"0\" movetoscreencenter=\"0\">\n<vertical>\n";
    const char* types[] = {"volume", "panorama", "percents", "frequency"};
    for (int32_t p = 0; p < 50; ++p) {
        text += "<panel id=\"Panel" + std::to_string(p) + "\" caption=\"Group " + std::to_string(p) + "\">\n";
        text += "  <top><label id=\"Title\" caption=\"Settings\" minclientsizex=\"80\" "
                "minclientsizey=\"14\"/></top>\n";
        text += "  <grid columns=\"2\">\n";
        for (int32_t i = 0; i < 4; ++i) {
            text += "    <label caption=\"Value " + std::to_string(i) +
                    "\" minclientsizex=\"60\" minclientsizey=\"14\"/>\n";
            text += "    <tracker id=\"T" + std::to_string(i) +
                    "\" minclientsizex=\"100\" minclientsizey=\"14\" help=\"Sets it.\">";
            text += "<value type=\"" + std::string(types[i]) + "\" id=\"V" + std::to_string(i) +
                    "\"/></tracker>\n";
        }
        text += "  </grid>\n</panel>\n";
    }
    text += "</vertical>\n</window>\n";
    return text;
}

const std::string& Text() {
    static const std::string text = LayoutText();
    return text;
}

std::unique_ptr<ZXMLItem> Read() {
    ZMemoryStream stream;
    stream.Attach(Text().data(), (int64_t)Text().size());
    auto item = std::make_unique<ZXMLItem>();
    item->LoadXML(stream);
    return item;
}

struct Module {
    Module() {
        module = std::make_unique<ZWindowsModule>();
        module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
    }
    std::unique_ptr<ZWindowsModule> module;
};

ZControl* Root() {
    static Module* module = new Module;
    return module->module->GetRootControl();
}

void BM_XmlAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto item = Read();
        benchmark::DoNotOptimize(item.get());
    }
}
BENCHMARK(BM_XmlAlone)->Unit(benchmark::kMicrosecond);

void BM_BuildLayout(benchmark::State& state) {
    ZControl* root = Root();
    int32_t controls = 0;
    for (auto _ : state) {
        auto item = Read();
        auto window = std::make_unique<ZGenericControl>(root, ZString("Bench"));
        window->ReadProperties(*item);
        window->RelayoutWindow();
        controls = window->CountDescendants();
        // Tearing the window down is not part of building it.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildLayout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double xml = reporter.Best("BM_XmlAlone"), build = reporter.Best("BM_BuildLayout");
    if (xml > 0 && build > 0) std::printf("RATIO layout_build %.2f (target at most 3)\n", build / xml);
    benchmark::Shutdown();
    return 0;
}
