/*
 * Runs an engine through its window bridge and checks that questions, error boxes and control
 * changes arrive at the scripted window. One package goes through a refused request, a granted
 * one, the uninstall step and a last request that finds nothing installed.
 */
#include <gtest/gtest.h>

#include "installer/ZEngineUiBridge.h"
#include "installer/ZInstallerState.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/ScriptedInstallerUi.h"

using testsupport::FakeControl;
using testsupport::ScriptedInstallerUi;

namespace {

// Engine that drops its log lines, leaving the bridge as the path under test.
class BridgedEngine : public ZInstallEngine {
public:
    explicit BridgedEngine(ZEngineUi* ui) : ZInstallEngine(ui) {}
    void Log(const ZString&) override {}
};

} // namespace

TEST(EngineUiBridge, BoxesAndControlsReachTheWindowsInterface) {
    ScriptedInstallerUi scripted;
    ZInstallerState state(ZString("localhost"), &scripted);
    state.progressBar = FakeControl(1);
    ZEngineUiBridge bridge(state);
    bridge.offlineDownloadButton = FakeControl(2);
    BridgedEngine engine(&bridge);
    engine.packageItems.Add(std::make_unique<ZEngineItem>(ZString("RURIrirari_binx64"), true));
    engine.packageItems.At(0)->installed = 1;

    engine.RequestUninstall(); // asked, answered No
    ASSERT_EQ(scripted.BoxTexts("question"),
              (std::vector<std::string>{"Do you want to uninstall all plugins ?"}));
    // Answers are queued ahead of the question that uses them; without one the question counts as
    // No.
    scripted.questionAnswers.push_back(true);
    engine.RequestUninstall();
    EXPECT_FALSE(scripted.controlsEnabled);

    engine.offlineCancelFlag = 1;
    engine.ProcessWorkQueue(); // uninstall step
    engine.ProcessWorkQueue(); // the cancelled offline preparation, then idle
    EXPECT_TRUE(scripted.controlsEnabled);
    EXPECT_EQ(scripted.ControlOf(FakeControl(2)).caption, "Download offline installation data");
    EXPECT_FALSE(scripted.ControlOf(FakeControl(1)).enabled);

    // The operation is ended by hand, so the next request reaches the check for installed
    // packages, whose flag the uninstall step has cleared.
    engine.operationKind = kOperationNone; // the end of the queue
    engine.RequestUninstall();             // nothing installed any more
    EXPECT_EQ(scripted.BoxTexts("error"),
              (std::vector<std::string>{"Nothing to uninstall, you have to install some plugin first!"}));
}
