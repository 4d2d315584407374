// The program's interactive roads in process with the real install worker
// against the loopback server, driven through the handlers by clicks, the
// boxes answered by script and the window's timer run by the test: a
// plug-in installed, then deselected and "INSTALL / CHANGE" uninstalls it;
// "Uninstall all" after an install.

#include <gtest/gtest.h>

#include <string>

#include "gui/controls/ZButton.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {
namespace {

class Scenarios : public PluginsTabTest {
protected:
    // Clicks DemoSynth's title and "INSTALL / CHANGE", and waits until the
    // plug-in is installed or not as asked and the queue has ended.
    void ToggleAndApply(bool installed) {
        dialogs.boxes.clear();
        Click(Part("DemoSynth", 1));
        Click(Tab().installChangeButton);
        ASSERT_TRUE(RunWorkerUntil([&] {
            return Plugin("DemoSynth").installed.load() == installed &&
                   window->state.work.queueKind.load() == kQueueNone;
        })) << LogText();
    }
};

TEST_F(Scenarios, ADeselectedPluginIsUninstalledByInstallChange) {
    Build(ZRunOptions(), true);
    ToggleAndApply(true);
    ASSERT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_TRUE(dialogs.Saw("Install/change of selected plugins finished successfully."));

    ToggleAndApply(false);
    EXPECT_FALSE(Selected("DemoSynth"));
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_FALSE(Plugin("DemoSynth").installed.load());
    EXPECT_EQ(window->engine.GetStatusText().ToStdString(),
              "Uninstallation of all plugins finished successfully.");
    EXPECT_TRUE(window->IsWorkerRunning());
}

TEST_F(Scenarios, UninstallAllAfterAnInstallRemovesThePlugin) {
    Build(ZRunOptions(), true);
    ToggleAndApply(true);
    ASSERT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();

    dialogs.boxes.clear();
    dialogs.answers = {kModalYes};
    Click(Tab().uninstallAllButton);
    ASSERT_TRUE(RunWorkerUntil([&] { return !Plugin("DemoSynth").installed.load(); })) << LogText();
    ASSERT_TRUE(RunWorkerUntil([&] { return window->state.work.queueKind.load() == kQueueNone; }));
    EXPECT_TRUE(dialogs.Saw("Do you want to uninstall all plugins ?"));
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_FALSE(Selected("DemoSynth"));
    EXPECT_EQ(window->engine.GetStatusText().ToStdString(),
              "Uninstallation of all plugins finished successfully.");
}

} // namespace
} // namespace apptest
