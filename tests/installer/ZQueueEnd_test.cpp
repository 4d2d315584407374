// The end of a queue: the install pass over the downloaded packages, the
// uninstall of package after package, the queue's completion with its
// controls and settings, and the offline addon advance.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/ScriptedInstallerUi.h"
#include "tests/support/TempFolder.h"

namespace {

using enginetest::TestEngine;
using Strings = std::vector<std::string>;

// Runs the real operations, but package installs only record what they were
// given ("install:Name" or "uninstall:Name:keep", with the progress start).
class PassEngine : public TestEngine {
public:
    PassEngine() { live = true; }
    // The order carries the failure tests: the call is recorded before the throw, so a failed
    // attempt still shows in installs, while localFile and the marks come after it, so a failed
    // package keeps its old installed state. With keepInstalled an uninstall only takes components
    // out, hence the package is marked installed again.
    void InstallPackage(ZPackageItem& package, bool uninstall, bool keepInstalled, float progress) override {
        std::string entry = (uninstall ? "uninstall:" : "install:") + package.GetName().ToStdString();
        if (uninstall && keepInstalled) entry += ":keep";
        installs.push_back(entry);
        progresses.push_back(progress);
        if (package.GetName().ToStdString() == failOn) throw ZException(ZString("Disk full"), 0);
        package.localFile = package.GetName() + ZString(".pkgz");
        if (uninstall && !keepInstalled)
            package.MarkUninstalled();
        else
            package.MarkInstalled();
    }
    Strings installs;
    std::vector<float> progresses;
    std::string failOn;
};

// Returns the status messages without their log prefix. rfind with position 0 matches only at the
// start of a line, and the prefix is 9 characters long, so "  info : Package A.pkgz installed."
// becomes "Package A.pkgz installed."
std::vector<std::string> StatusLines(TestEngine& engine) {
    std::vector<std::string> out;
    for (const std::string& line : engine.Logs())
        if (line.rfind("  info : ", 0) == 0) out.push_back(line.substr(9));
    return out;
}

TEST(InstallPass, WaitsForTheLastDownloadThenInstallsInCatalogueOrder) {
    PassEngine engine;
    ZPackageItem& a = engine.AddPackage("A");
    ZPackageItem& b = engine.AddPackage("B");
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64");
    // A download mark of 1 means the package is still to arrive; clearing it below stands for its
    // arrival.
    for (ZPackageItem* p : {&a, &b, &effects})
        p->download = p->install = 1;
    engine.state.work.queuedPackageCount = 3.0f;
    effects.progressEnd = 0.4f;
    engine.state.work.queueKind = kQueueInstall;

    // The effects package arriving early does not start the pass.
    effects.download = 0;
    engine.InstallDownloadedPackages(effects);
    a.download = 0;
    engine.InstallDownloadedPackages(a);
    // b is still marked for download, so neither of the two earlier arrivals may install a thing.
    EXPECT_TRUE(engine.installs.empty());

    b.download = 0;
    b.progressEnd = 0.4f;
    // The last arrival starts the pass for all three packages. They install in the order they were
    // added, not in the order effects, a, b in which they arrived.
    engine.InstallDownloadedPackages(b);
    EXPECT_EQ(engine.installs, (Strings{"install:A", "install:B", "install:RURIrirari_binx64"}));
    ASSERT_EQ(engine.progresses.size(), 3u);
    // The pass starts where the last download ended, at 0.4, and shares the remaining 0.6 among
    // three packages: steps of 0.2 give 0.4, 0.6 and 0.8.
    EXPECT_FLOAT_EQ(engine.progresses[0], 0.4f);
    EXPECT_FLOAT_EQ(engine.progresses[1], 0.6f);
    EXPECT_FLOAT_EQ(engine.progresses[2], 0.8f);
    EXPECT_EQ(StatusLines(engine), (Strings{"Package A.pkgz installed.", "Package B.pkgz installed.",
                                            "Package RURIrirari_binx64.pkgz installed.",
                                            "Install/change of selected plugins finished successfully."}));
    // The pass only raises the flag. Turning plugin requests into marks and telling the user is
    // left to QueueFinished.
    EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 1);
    EXPECT_EQ(engine.state.work.operationRunning.load(), 0);
    for (ZPackageItem* p : {&a, &b, &effects}) {
        EXPECT_EQ(p->installed.load(), 1);
        EXPECT_EQ(p->install.load(), 0); // not installed again by a later operation
    }
}

TEST(InstallPass, DeselectedPluginIsRemovedFromTheEffectsPackage) {
    PassEngine engine;
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64");
    effects.installed = 1;
    effects.install = 1;
    engine.state.work.queuedPackageCount = 1.0f;
    ZPluginEntry& kept = engine.AddPlugin("Keep");
    kept.installed = 1;
    ZPluginEntry& gone = engine.AddPlugin("Gone");
    gone.installed = 1;
    gone.uninstallRequested = 1;
    gone.components.Add(ZString("GoneFx"));
    engine.InstallDownloadedPackages(effects);
    // The effects package is installed first and then gone through once more to take out the
    // deselected plugin's components; the keep form leaves the package itself installed.
    EXPECT_EQ(engine.installs, (Strings{"install:RURIrirari_binx64", "uninstall:RURIrirari_binx64:keep"}));
    // kept made no request, so only the components of gone are handed to the removal.
    ASSERT_EQ(effects.components.Count(), 1);
    EXPECT_EQ(effects.components[0], ZString("GoneFx"));
    EXPECT_EQ(effects.installed.load(), 1);
}

TEST(InstallPass, FailureEndsTheOperationAndBringsTheControlsBack) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        PassEngine engine;
        engine.state.run.SilentMode = silent ? 1 : 0;
        engine.failOn = "B";
        ZPackageItem& a = engine.AddPackage("A");
        ZPackageItem& b = engine.AddPackage("B");
        for (ZPackageItem* p : {&a, &b})
            p->install = 1;
        ZPluginEntry& plugin = engine.AddPlugin("Echo");
        plugin.installRequested = 1;
        engine.state.work.queueKind = kQueueInstall;
        // No download marks are set, so the pass starts at once. A installs, then B throws, and
        // the rest of the operation is called off.
        engine.InstallDownloadedPackages(b);

        EXPECT_EQ(engine.GetStatusText(), ZString("Disk full"));
        EXPECT_EQ(engine.state.work.queueKind.load(), kQueueNone);
        EXPECT_EQ(engine.state.work.operationRunning.load(), 0);
        // The finished flag stays down: the normal completion would turn the plugin's request into
        // an installed mark, though the install failed.
        EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 0);
        EXPECT_EQ(plugin.installRequested.load(), 0);
        EXPECT_EQ(plugin.installed.load(), 0);
        EXPECT_EQ(b.install.load(), 0);
        EXPECT_EQ(b.installed.load(), 0);
        Strings boxes = engine.ui.Boxes();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "enable-controls"), boxes.end());
        // An interactive run shows the error in a box; a silent one shows none and sets
        // operationFailed instead. The status text is set in both.
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), "error:Disk full") != boxes.end(), !silent);
        EXPECT_EQ(engine.state.work.operationFailed.load(), silent ? 1 : 0);
    }
}

TEST(UninstallPass, ReportsEveryPackageAndResetsTheVersionAtTheEffectsPackage) {
    PassEngine engine;
    engine.ui.madeControl = ZInstallerControl::VersionCaption;
    ZPackageItem& a = engine.AddPackage("A");
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64");
    for (ZPackageItem* p : {&a, &effects}) {
        p->installed = 1;
        p->uninstall = 1;
    }
    // The count is the divisor of the progress: with one of two packages done the second starts at
    // 1/2 = 0.5.
    engine.state.work.queuedPackageCount = 2.0f;
    engine.state.settings.installedVersion = ZString("17.00.01");
    // Each call handles one package; the flag goes up only after the last one.
    EXPECT_TRUE(engine.UninstallPlugins(a));
    EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 0);
    EXPECT_TRUE(engine.UninstallPlugins(effects));
    EXPECT_EQ(engine.installs, (Strings{"uninstall:A", "uninstall:RURIrirari_binx64"}));
    EXPECT_FLOAT_EQ(engine.progresses[1], 0.5f);
    // Three lines for two packages: one after each package and one more when the queue ends.
    EXPECT_EQ(StatusLines(engine), Strings(3, "Uninstallation of all plugins finished successfully."));
    // Removing the effects package cuts the version back from 17.00.01 to 17, and the caption
    // follows.
    EXPECT_EQ(engine.state.settings.installedVersion, ZString("17"));
    Strings boxes = engine.ui.Boxes();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "caption:Plugin v17"), boxes.end());
    EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 1);
    EXPECT_EQ(a.installed.load(), 0);
    EXPECT_EQ(a.uninstall.load(), 0);
}

TEST(UninstallPass, FailureKeepsThePackageInstalledAndStillEndsTheQueue) {
    PassEngine engine;
    engine.failOn = "RURIrirari_binx64";
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64");
    effects.installed = 1;
    effects.uninstall = 1;
    engine.state.work.queuedPackageCount = 1.0f;
    // The call returns true even when the uninstall throws. The package stays installed, its
    // request is dropped so that it is not tried again, and the queue ends as usual, unlike a
    // failed install pass, which leaves the finished flag down.
    EXPECT_TRUE(engine.UninstallPlugins(effects));
    EXPECT_EQ(effects.installed.load(), 1);
    EXPECT_EQ(effects.uninstall.load(), 0);
    EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 1);
    EXPECT_EQ(engine.GetStatusText(), ZString("Disk full"));
    EXPECT_EQ(engine.ui.Boxes(), (Strings{"error:Disk full"}));
}

TEST(QueueFinished, InteractiveInstallTurnsRequestsIntoMarksAndTellsTheUser) {
    PassEngine engine;
    ZPluginEntry& added = engine.AddPlugin("Added");
    added.installRequested = 1;
    ZPluginEntry& removed = engine.AddPlugin("Removed");
    removed.installed = 1;
    removed.uninstallRequested = 1;
    engine.state.work.interfaceSwitches[2] = 0;
    engine.state.work.queueKind = kQueueInstall;
    engine.state.work.operationRunning = 1;
    engine.state.work.queueFinishedFlag = 1;
    engine.QueueFinished();
    EXPECT_EQ(added.installed.load(), 1);
    EXPECT_EQ(added.installRequested.load(), 0);
    EXPECT_EQ(removed.installed.load(), 0);
    EXPECT_EQ(removed.uninstallRequested.load(), 0);
    EXPECT_EQ(engine.state.work.lastInterfaceSwitches[2], 0);
    EXPECT_EQ(engine.state.work.queueKind.load(), kQueueNone);
    EXPECT_EQ(engine.state.work.operationRunning.load(), 0);
    EXPECT_EQ(engine.state.work.queueFinishedFlag.load(), 0);
    EXPECT_EQ(engine.GetStatusText(), ZString("Install/change of selected plugins finished successfully. "));
    // The whole sequence is compared: the controls are back before the message is shown, and the
    // repaint comes last.
    EXPECT_EQ(engine.ui.Boxes(),
              (Strings{"offline-button-on", "enable-controls",
                       "ok:Install/change of selected plugins finished successfully.", "repaint"}));
}

TEST(QueueFinished, SilentRunStopsTheWorkerOrGoesOnAfterAnUpdate) {
    for (bool afterUpdate : {false, true}) {
        SCOPED_TRACE(afterUpdate ? "after an update" : "plain");
        PassEngine engine;
        engine.state.run.SilentMode = 1;
        ZPluginEntry& plugin = engine.AddPlugin("Echo");
        plugin.installRequested = 1;
        // The queue kind alone decides which way a silent run goes: an install queue ends the run,
        // a silent update starts a new install request.
        engine.state.work.queueKind = afterUpdate ? kQueueSilentUpdate : kQueueInstall;
        engine.StartWorker();
        engine.QueueFinished();
        EXPECT_EQ(plugin.installed.load(), 1);
        // After an update the silent list is requested again (nothing new to
        // install here, so that request ends the run itself).
        EXPECT_EQ(engine.Logged("Install/change: Nothing new to install / change."), afterUpdate);
        // The worker must end on both roads; the bounded wait turns one that goes on running into
        // a failure instead of a hang.
        EXPECT_TRUE(engine.worker->Wait(5000));
    }
}

TEST(SaveSettingsFiles, SelectorChoosesTheDocuments) {
    struct Case {
        ZSettingsFile selector;
        Strings written;
    } cases[] = {{kAddonSettings, {"Settings.xml"}},
                 {kPluginSettings, {"SettingsPlugins.xml"}},
                 {kAllSettings, {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"}},
                 {static_cast<ZSettingsFile>(5), {}}};
    // The value 5 is outside the named selectors of the table and must write nothing. The expected
    // lists follow the order of the name loop below, as the vectors are compared element by
    // element.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        testsupport::TempFolder temp;
        PassEngine engine;
        engine.state.settings.addonSettingsPath = ZString::FromUTF8(temp.Sub("Settings.xml"));
        engine.state.settings.packageSettingsPath = ZString::FromUTF8(temp.Sub("SettingsPackage.xml"));
        engine.state.settings.pluginSettingsPath = ZString::FromUTF8(temp.Sub("SettingsPlugins.xml"));
        engine.SaveSettingsFiles(c.selector);
        Strings written;
        for (const char* name : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
            if (ZFile::IsFile(ZString::FromUTF8(temp.Sub(name)))) written.push_back(name);
        EXPECT_EQ(written, c.written);
    }
}

TEST(EnableControls, OfflineKeepsTheDownloadButtonOffAndTheLoadButtonFollows) {
    testsupport::ScriptedInstallerUi ui;
    ZInstallerState state(ZString("localhost"), &ui);
    ui.SetControl(ZInstallerControl::OfflineDownloadButton, 1);
    ui.SetControl(ZInstallerControl::OfflineLoadButton, 2);
    ui.SetControl(ZInstallerControl::InstallButton, 3);
    ZInstallEngine engine(state);
    for (bool offline : {false, true}) {
        state.offlineMode = offline;
        // Everything is switched off first, so an enabled control below is the work of the second
        // call.
        engine.EnableControls(false);
        engine.EnableControls(true);
        // Offline, only the download button stays off; the load and install buttons come back in
        // both modes.
        EXPECT_EQ(ui.ControlOf(1).enabled, !offline);
        EXPECT_TRUE(ui.ControlOf(2).enabled);
        EXPECT_TRUE(ui.ControlOf(3).enabled);
    }
}

// The engine names the window's controls and never holds them: with none
// made its changes leave the window alone; with all made each reaches its
// control by name.
TEST(EnableControls, ReachTheWindowsControlsOnlyByName) {
    testsupport::ScriptedInstallerUi ui;
    ZInstallerState state(ZString("localhost"), &ui);
    ZInstallEngine engine(state);
    engine.EnableControls(false);
    engine.SetProgressBarEnabled(true);
    engine.RestoreOfflineButtonCaption();
    EXPECT_TRUE(ui.calls.empty()) << ::testing::PrintToString(ui.calls);
    // The window is still told once, through a count of its own that is not part of calls.
    EXPECT_EQ(ui.enableControlsCalls, 1);

    // Each control made under its name's number plus one.
    for (int32_t id = 0; id < (int32_t)ZInstallerControl::Count; ++id)
        ui.SetControl((ZInstallerControl)id, id + 1);
    // calls is still empty here, so the list below holds just this second round. A handle of 12
    // there is the control with number 11, and the progress bar, number 1, is the sole one
    // enabled.
    engine.EnableControls(false);
    engine.SetProgressBarEnabled(true);
    engine.RestoreOfflineButtonCaption();
    // clang-format off
    const Strings expected = {
        "SetEnabled 12 0", "SetEnabled 13 0", "SetEnabled 14 0", "SetEnabled 15 0", // install .. delete
        "SetEnabled 16 0",                                                           // allow betas
        "SetEnabled 10 0",                                                           // offline download
        "SetEnabled 17 0", "SetEnabled 18 0", "SetEnabled 19 0", "SetEnabled 20 0", // folder, interfaces
        "SetEnabled 21 0",                                                           // factory instruments
        "SetEnabled 2 1",                                                            // progress bar
        "SetCaption 10 Download offline installation data",
    };
    // clang-format on
    EXPECT_EQ(ui.calls, expected);
    EXPECT_FALSE(ui.controlsEnabled);
}

TEST(OfflineAddons, UpdatesAreTakenInVersionOrderThenTheAddonIsDone) {
    PassEngine engine;
    ZDownloadItem& addon = engine.AddAddon("Horns");
    for (int version : {3, 5}) {
        ZXMLItem* update = addon.catalogueElement->AddSubItem(ZString("update"));
        update->SetAttribute(ZHashedName("version"), ZVariant::FromInt32(version));
        update->SetAttribute(ZHashedName("url"), ZVariant(ZString("/download/addons/Horns.zproduct")));
        addon.updates.Add(update);
    }
    addon.install = 0;
    // The list says horns and the addon is called Horns; the two must still match.
    engine.state.offline.offlineAddonNames.Add(ZString("horns"));
    engine.AdvanceOfflineAddonDownloads(addon);
    EXPECT_EQ(addon.CurrentUpdateVersion(), 3);
    engine.AdvanceOfflineAddonDownloads(addon);
    EXPECT_EQ(addon.CurrentUpdateVersion(), 5);
    EXPECT_EQ(engine.state.offline.offlineState.load(), 0);
    // With both updates taken, the third call finds no newer one: the current version returns to
    // 0, and the addon itself is marked for install.
    engine.AdvanceOfflineAddonDownloads(addon);
    EXPECT_EQ(addon.CurrentUpdateVersion(), 0);
    EXPECT_EQ(addon.install.load(), 1);
    // The last addon of the offline list starts the package phase.
    EXPECT_EQ(engine.state.offline.offlineState.load(), 2);
}

TEST(UpdateCheckService, QueuesThroughTheEngine) {
    TestEngine engine;
    // The service is given the state and not the engine; the logged line shows that the call still
    // reaches the engine.
    GetPackageQueueService().InitializePkgsProgress(engine.state, false);
    EXPECT_TRUE(engine.Logged("InitializePkgsProgress()"));
}

} // namespace
