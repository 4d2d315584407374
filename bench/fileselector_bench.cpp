// Listing a folder of 20,000 files (10,000 ".wav", 5,000 ".mp3", 5,000
// ".txt") in the file selector under the filter "wav;mp3": RefreshFileList
// (the listing through the filter, the items with their display names, the
// natural-order sort, the list's rows) in a headless window, against
// listing the same folder with ZDirectoryLister and keeping the names that
// ZFileFilter accepts. Prints RATIO fileselector_refresh <ours / listing>
// (target at most 1.5), the same without the list's icons, and the list
// listing two folders of different names in turn (every item made anew).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFileFilter.h"

namespace {

namespace fs = std::filesystem;

// A folder of 20,000 files named after the word, made once and removed at exit.
struct Folder {
    explicit Folder(const char* word) {
        path = (fs::temp_directory_path() /
                ("tz-fileselector-bench-" + std::string(word) + "-" + std::to_string(::getpid())))
                   .string();
        fs::create_directories(path);
        for (int i = 0; i < 20000; ++i) {
            const char* extension = i % 4 < 2 ? ".wav" : i % 4 == 2 ? ".mp3" : ".txt";
            std::ofstream(path + "/" + word + " " + std::to_string(i) + extension) << "x";
        }
    }
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

const Folder& TheFolder() {
    static Folder folder("Take");
    return folder;
}

// Another folder of as many files under other names.
const Folder& TheOtherFolder() {
    static Folder folder("Clip");
    return folder;
}

const ZFileFilter& TheFilter() {
    static ZFileFilter filter(ZString("wav;mp3"));
    return filter;
}

struct Module {
    Module() {
        StartWithBuiltInStyle("The selector's module", [&] {
            module = std::make_unique<ZWindowsModule>();
            module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
            InstallStandardControls();
            InstallDialogs();
        });
    }
    std::unique_ptr<ZWindowsModule> module;
};

// A laid-out window of 600 x 400 holding a selector rooted at the folder.
struct SelectorWindow {
    explicit SelectorWindow(uint16_t options) {
        static Module* module = new Module;
        window = CreateWindowControl(module->module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->CaptionType = 0;
        window->Size = ZPoint{600, 400};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        selector = new ZFileSelector(window.get(), ZString("Selector"), ZString::FromUTF8(TheFolder().path),
                                     &TheFilter(), options);
        window->Layouts.back()->InsertControl(selector);
        window->ShowWindow();
        window->RelayoutWindow();
    }
    std::unique_ptr<ZControl> window;
    ZFileSelector* selector = nullptr;
};

void BM_ListerAndFilter(benchmark::State& state) {
    const ZString folder = ZString::FromUTF8(TheFolder().path);
    int64_t kept = 0;
    for (auto _ : state) {
        ZStringArray names;
        ZDirectoryLister lister(folder, false, true);
        ZDirectoryEntry entry;
        while (lister.Next(entry))
            if (TheFilter().Accepts(entry.name)) names.Add(entry.name);
        kept = names.Count();
        benchmark::DoNotOptimize(names.Data());
    }
    state.counters["files"] = (double)kept;
}
BENCHMARK(BM_ListerAndFilter)->Unit(benchmark::kMillisecond)->Repetitions(5);

void Refresh(benchmark::State& state, SelectorWindow& w) {
    for (auto _ : state)
        w.selector->RefreshFileList(ZString());
    state.counters["files"] = (double)w.selector->list->GetCount();
}

// The element's options: the list shows each file's icon.
void BM_RefreshFileList(benchmark::State& state) {
    static SelectorWindow* w = new SelectorWindow(ZFileSelector::kElementOptions);
    Refresh(state, *w);
}
BENCHMARK(BM_RefreshFileList)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same without the list's icons: what the icon lookup costs.
void BM_RefreshFileListWithoutIcons(benchmark::State& state) {
    static SelectorWindow* w = new SelectorWindow(ZFileSelector::kTreeTools | ZFileSelector::kListTools);
    Refresh(state, *w);
}
BENCHMARK(BM_RefreshFileListWithoutIcons)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A refresh keeps the items of names listed again. The list alternating
// between two folders of different names makes and frees every item.
void BM_ListingOtherFolders(benchmark::State& state) {
    static SelectorWindow* w = new SelectorWindow(ZFileSelector::kElementOptions);
    const ZString folders[2] = {ZString::FromUTF8(TheOtherFolder().path),
                                ZString::FromUTF8(TheFolder().path)};
    int which = 0;
    for (auto _ : state) {
        w->selector->list->SetPath(folders[which], &TheFilter());
        which ^= 1;
    }
    state.counters["files"] = (double)w->selector->list->GetCount();
}
BENCHMARK(BM_ListingOtherFolders)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    TheFolder();
    TheOtherFolder();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double listing = reporter.Best("BM_ListerAndFilter"), ours = reporter.Best("BM_RefreshFileList");
    const double bare = reporter.Best("BM_RefreshFileListWithoutIcons");
    const double other = reporter.Best("BM_ListingOtherFolders");
    if (listing > 0 && ours > 0)
        std::printf("RATIO fileselector_refresh %.2f (target at most 1.5)\n", ours / listing);
    if (listing > 0 && bare > 0)
        std::printf("RATIO fileselector_refresh_without_icons %.2f (no target: what the icons cost)\n",
                    bare / listing);
    if (listing > 0 && other > 0)
        std::printf("RATIO fileselector_new_items %.2f (no target: each listing makes all its items)\n",
                    other / listing);
    benchmark::Shutdown();
    return 0;
}
