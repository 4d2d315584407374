// One colour change made in the colour settings panel, applied to a 1280 x 800
// window of 300 buttons and labels in the default style: the panel's
// ApplySettings (the settings saved and loaded back, the definition read
// again, every window restyled), then the repaint of both windows, against a
// plain ZWindows::UpdateStyle of the same style and the same repaint. Prints
// RATIO stylepanel_color_change <UpdateStyle / panel> (target 0.67: the
// panel at most 1.5x).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "bench/BuiltInStyleStart.h"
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
#include "presets/ZPresetManager.h"

namespace {

constexpr int kRepetitions = 7;
constexpr int32_t kColumns = 12;
constexpr int32_t kRows = 25;

struct Scene : HeadlessBenchWindow {
    Scene() : HeadlessBenchWindow(ZPoint{1280, 800}) {
        InstallPresetMerges();
        ZLayout::Make<ZGridLayout>(window.get(), kColumns);
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            const ZString text =
                ZString::FromNarrow(((i % 2 ? "Button " : "Label ") + std::to_string(i)).c_str());
            ZCaptionControl* c =
                i % 2 ? static_cast<ZCaptionControl*>(new ZButton(window.get(), ZString(), text))
                      : new ZLabel(window.get(), ZString(), ZCaptionPtr(text, 24));
            window->Layouts.back()->InsertControl(c);
        }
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
    std::printf("colour change from the panel %.1f us, UpdateStyle and repaint %.1f us (300 controls)\n",
                ours * 1e6, peer * 1e6);
    std::printf("RATIO stylepanel_color_change %.3f (target 0.67, at most 1.5x)\n",
                ours > 0 ? peer / ours : 0.0);
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
