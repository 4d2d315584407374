// The default style: the window module's CreateDefaultStyle from the
// built-in "zstyle" at scale 1 (the library read from the built-in store,
// the whole definition with its eight embedded fonts, every element and
// image), against decoding the style's images with the codecs alone: every
// TGA image and MASK stream of the style library, inflated and read (target:
// at most 3 times that time, a ratio of at least 0.33).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "io/ZResourceLibrary.h"

namespace {

constexpr int kRepetitions = 7;

// A window module with the GUI started on the headless window system.
ZWindowsModule& Module() {
    static ZWindowsModule* module = [] {
        auto* m = new ZWindowsModule;
        m->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        return m;
    }();
    return *module;
}

void OursCreateDefaultStyle(benchmark::State& state) {
    ZWindowsModule& module = Module();
    for (auto _ : state) {
        ZWindows::Get()->ReleaseStyle(module.style);
        module.style = nullptr;
        CreateDefaultStyle(module, nullptr);
        benchmark::DoNotOptimize(module.style);
    }
}

// The style library of the built-in store, read once.
ZResourceLibrary& StyleLibrary() {
    static ZResourceLibrary* library = [] {
        auto* l = new ZResourceLibrary;
        l->LoadSmall(GetGlobalResourceStore().FindResource(ZString("zstyle")).GetStream());
        return l;
    }();
    return *library;
}

// The style's images and masks (its compressed resources but the licence
// text); true for a mask.
std::vector<std::pair<ZResource*, bool>> StyleImages() {
    std::vector<std::pair<ZResource*, bool>> images;
    ZResourceLibrary& library = StyleLibrary();
    for (int32_t i = 0; i < library.GetResourceCount(); ++i) {
        ZResource& resource = library.GetResource(i);
        if (!resource.IsCompressed() || resource.GetId().Left(6).Equals(ZString("DejaVu"))) continue;
        char magic[4] = {};
        resource.GetStream().Read(magic, 4);
        images.emplace_back(&resource, std::memcmp(magic, "MASK", 4) == 0);
    }
    return images;
}

void PeerDecodeImages(benchmark::State& state) {
    const auto images = StyleImages();
    for (auto _ : state) {
        for (const auto& [resource, isMask] : images) {
            if (isMask) {
                ZAlphaMask mask;
                mask.Read(resource->GetStream());
                benchmark::DoNotOptimize(mask.GetCoverage());
            } else {
                ZBitmap bitmap;
                bitmap.LoadTGA(resource->GetStream(), true);
                benchmark::DoNotOptimize(bitmap.GetPixels());
            }
        }
    }
}

BENCHMARK(OursCreateDefaultStyle)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerDecodeImages)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    if (!StartWithBuiltInStyle("the default style", [] { Module(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursCreateDefaultStyle"), peer = reporter.Best("PeerDecodeImages");
    std::printf("default style %.2f ms, decoding its images %.2f ms\n", ours * 1e3, peer * 1e3);
    std::printf("RATIO default_style %.3f (target 0.33)\n", ours > 0 ? peer / ours : 0.0);
    return 0;
}
