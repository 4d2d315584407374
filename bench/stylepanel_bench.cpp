// One colour change made in the colour settings panel, applied to a 1280 x 800
// window of 300 buttons and labels in the default style: the panel's
// ApplySettings (the settings saved and loaded back, the definition read
// again, every window restyled), then the repaint of both windows, against a
// plain ZWindows::UpdateStyle of the same style and the same repaint. Prints
// RATIO stylepanel_color_change <UpdateStyle / panel> (target 0.67: the
// panel at most 1.5x).
//
// The built-in style takes its settings merged into its definition at
// start-up and ignores the panel's (so the colours stay as they were, and a
// change keeps the windows' caches and reads nothing again); with
// STYLEPANEL_BENCH_STYLE_FILE=1 the same style is read from a style file of
// the style folder, the colour really changes and the line is named
// stylepanel_color_change_file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
#include "bench/CaptionGrid.h"
#include "bench/HeadlessBenchWindow.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/markup/ZCaptions.h"
#include "gui/stylepanel/ZColorSettingsPanel.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZStream.h"
#include "presets/ZPresetManager.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int32_t kColumns = 12;
constexpr int32_t kRows = 25;

bool UseStyleFile() {
    const char* v = std::getenv("STYLEPANEL_BENCH_STYLE_FILE");
    return v && *v == '1';
}

// The built-in style's bytes as the style file "Lumeno" of the user's style
// folder, made the module's style.
void SwitchToStyleFile(ZWindowsModule& module) {
    ZMemoryStream bytes;
    CopyStream(GetGlobalResourceStore().FindResource(ZString("zstyle")).GetStream(), bytes);
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Corvimont" / "ZTexturedStyles";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Lumeno.zstyle", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data()), (std::streamsize)bytes.Size());
    ZXMLItem settings(ZString("Style"));
    settings.SetAttribute("Style", ZVariant(ZString("Lumeno")));
    ZStyle* builtIn = module.style;
    module.style = ZWindows::Get()->CreateStyle(&module, &settings);
    ZWindows::Get()->ReleaseStyle(builtIn);
}

struct Scene : HeadlessBenchWindow {
    Scene() : HeadlessBenchWindow(ZPoint{1280, 800}) {
        InstallPresetMerges();
        if (UseStyleFile()) SwitchToStyleFile(*module);
        AddLabelsAndButtons(window.get(), kColumns, kColumns * kRows);
        window->ShowWindow();
        style = dynamic_cast<ZTexturedStyle*>(module->style);
        if (!style) throw ZException(ZString("The default style is not a textured style."));
        panel = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(), style);
        panel->flags.autoSaveState = false;
        panel->ShowWindow();
        Repaint();
    }
    // Both windows paint what the change left invalid.
    void Repaint() {
        window->FlushInvalidRect();
        panel->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }

    ZTexturedStyle* style = nullptr;
    std::unique_ptr<ZColorSettingsPanel> panel;
    int32_t turn = 0;
};

Scene& GetScene() {
    static Scene* scene = new Scene;
    return *scene;
}

// The background colour moved between two values, as a user's choice in the
// colour editor would.
void OursPanelColorChange(benchmark::State& state) {
    Scene& s = GetScene();
    for (auto _ : state) {
        s.panel->colors[0] = ZColor(++s.turn % 2 ? 0xFF405060u : 0xFF506070u);
        s.panel->ApplySettings(false, false);
        s.Repaint();
    }
}

void PeerUpdateStyle(benchmark::State& state) {
    Scene& s = GetScene();
    for (auto _ : state) {
        ZWindows::Get()->UpdateStyle(s.panel->GetStyle());
        s.Repaint();
    }
}

BENCHMARK(OursPanelColorChange)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerUpdateStyle)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    // The scheme store and the panel's state stay in a home of their own.
    char home[] = "/tmp/stylepanel_bench.XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    if (!StartWithBuiltInStyle("the colour settings panel", [] { GetScene(); })) return 1;
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double ours = reporter.Best("OursPanelColorChange"), peer = reporter.Best("PeerUpdateStyle");
    {
        auto* shown = dynamic_cast<ZTexturedStyleBase*>(GetScene().panel->GetStyle());
        const bool reached = shown && shown->mainColors[0].value == GetScene().panel->colors[0].value;
        std::printf("the panel's background colour %s the style\n", reached ? "reached" : "did not reach");
    }
    std::printf("colour change from the panel %.1f us, UpdateStyle and repaint %.1f us (300 controls)\n",
                ours * 1e6, peer * 1e6);
    std::printf("RATIO stylepanel_color_change%s %.3f (target 0.67, at most 1.5x)\n",
                UseStyleFile() ? "_file" : "", ours > 0 ? peer / ours : 0.0);
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
