// The program with its window: an install asked for on the window's loop,
// with a corrupt presets file in the plug-in folder whose question the user
// answers in a box while the worker waits.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "presets/ZPresetManager.h"
#include "tests/app/AppTestEnv.h"

namespace apptest {
namespace {

class InteractiveRun : public AppTest {
protected:
    void TearDown() override {
        SetPresetQuestion(nullptr);
        AppTest::TearDown();
    }
};

TEST_F(InteractiveRun, ACorruptPresetsFileIsRewrittenWhenTheUserSaysYes) {
    InstallPresetMerges();
    ServeCatalogue(true);
    WritePackageSettings(server.HostAndPort());
    const std::string presets = temp.WriteFile("plugins/vst/DemoSynth.presets", "$\n");

    bool requested = false;
    dialogs.mainIdle = [&](ZHeadlessWindowSystem& system, ZControl* window) {
        EXPECT_EQ(window, MainWindow);
        if (!requested) {
            // What the plug-ins tab's selection and "INSTALL / CHANGE" do.
            for (ZPluginEntry* plugin : MainWindow->state.catalogue.pluginEntries)
                plugin->selected.store(plugin->name == ZString("DemoSynth"));
            MainWindow->engine.RequestInstallChange(false, false);
            requested = true;
            return true;
        }
        if (dialogs.Saw("Install/change of selected plugins finished successfully.")) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system.AdvanceTime(100);
        return true;
    };
    EXPECT_EQ(Run({}), 0) << LogText();
    EXPECT_TRUE(requested);
    EXPECT_TRUE(dialogs.Saw("Question: ")) << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    // Yes: the shipped presets replaced the corrupt file.
    std::string rewritten = testsupport::ReadFileBytes(presets);
    EXPECT_NE(rewritten, "$\n");
    EXPECT_NE(rewritten.find("Bright lead"), std::string::npos) << rewritten;
}

} // namespace
} // namespace apptest
