// The action row of the plug-ins page and the channel switch: what each
// asks and which request it hands on (recorded), offline included; and one
// install through the real engine, chosen by clicks.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gui/controls/ZButton.h"
#include "installer/ZApplicationGlobals.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {
namespace {

constexpr char kNothingToRepair[] =
    "Error: No plugins or instruments are installed; there is nothing to repair in this installation!";
constexpr char kRedownloadAll[] = "Question: Do you want to re-download all the installation packages?";
constexpr char kNoPackages[] = "Question: No installation packages were found. All packages must be "
                               "re-downloaded. Do you want to continue with the repair?";
constexpr char kLoadOfflineData[] =
    "Error: No installation packages were found, please load the offline installation data again!";

class ActionRow : public PluginsTabTest {
protected:
    // The window with DemoSynth installed, its boxes so far forgotten.
    void BuildInstalled(bool installed = true) {
        Build();
        Plugin("DemoSynth").installed = installed;
        Plugin("DemoSynth").UpdateStatus();
        dialogs.boxes.clear();
    }
    void MakePackagesFolder() { temp.MakeFolder("home/.config/Corvimont/Downloader/PKG"); }
    std::vector<std::string> Boxes() const { return dialogs.boxes; }
};

TEST_F(ActionRow, TheButtonsStandInTheirRowAndHandTheirRequestsOn) {
    Build();
    const struct {
        ZButton* button;
        const char* caption;
        int32_t share;
        int32_t height;
    } row[] = {
        {Tab().installChangeButton, "INSTALL / CHANGE", 76, 40},
        {Tab().repairButton, "Repair installation", 12, 40},
        {Tab().uninstallAllButton, "Uninstall all", 12, 0},
    };
    for (const auto& r : row) {
        SCOPED_TRACE(r.caption);
        ASSERT_NE(r.button, nullptr);
        EXPECT_EQ(ZCaptions::GetText(r.button->GetCaption()).ToStdString(), r.caption);
        EXPECT_EQ(r.button->LayoutRatio.x, r.share);
        EXPECT_EQ(r.button->MinClientSize.y, r.height);
        EXPECT_EQ(r.button->LayoutBorder, (ZPoint{8, 8}));
        EXPECT_EQ(r.button->Origin.y, row[0].button->Origin.y);
    }
    EXPECT_EQ(Tab().installChangeButton->FontIndex, 5);
    EXPECT_EQ(window->GetControl(ZInstallerControl::InstallButton), Tab().installChangeButton);
    EXPECT_EQ(window->GetControl(ZInstallerControl::RepairButton), Tab().repairButton);
    EXPECT_EQ(window->GetControl(ZInstallerControl::UninstallAllButton), Tab().uninstallAllButton);
    Click(Tab().installChangeButton);
    Click(Tab().uninstallAllButton);
    EXPECT_EQ(requests.calls, (std::vector<std::string>{"InstallChange repair=0 redownload=0", "Uninstall"}));
}

TEST_F(ActionRow, RepairAsksWhatThePackagesAtHandAllow) {
    const struct {
        const char* name;
        bool installed;
        bool packages;
        std::vector<int32_t> answers;
        std::vector<std::string> boxes;
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing installed", false, true, {}, {kNothingToRepair}, {}},
        {"packages, yes", true, true, {kModalYes}, {kRedownloadAll}, {"InstallChange repair=1 redownload=1"}},
        {"packages, no", true, true, {kModalNo}, {kRedownloadAll}, {"InstallChange repair=1 redownload=0"}},
        {"packages, cancel", true, true, {kModalCancel}, {kRedownloadAll}, {}},
        {"no packages, yes",
         true,
         false,
         {kModalYes},
         {kNoPackages},
         {"InstallChange repair=1 redownload=1"}},
        {"no packages, no", true, false, {kModalNo}, {kNoPackages}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.packages) MakePackagesFolder();
        BuildInstalled(c.installed);
        requests.calls.clear();
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        Click(Tab().repairButton);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(requests.calls, c.calls);
        Destroy();
        std::filesystem::remove_all(logFolder + "/PKG");
    }
}

// --- The channel ---

TEST_F(ActionRow, AllowBetasAnsweredNoGoesBackAndChangesNothing) {
    WritePackageSettings(server.HostAndPort(), {{"CheckBeta", "0"}});
    BuildInstalled();
    ZPluginEntry& gate = Plugin("FreeGate");
    ClickFrame("FreeGate");
    dialogs.answers.push_back(kModalNo);
    Click(Tab().allowBetaBox);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Question: You are about to change the packages from the stable to the beta "
                          "version.\nThis will download any missing packages and re - install all installed "
                          "packages. Are you sure you want to proceed?");
    EXPECT_EQ(Tab().allowBetaBox->GetState(), 0);
    EXPECT_FALSE(window->state.settings.checkBeta);
    EXPECT_TRUE(gate.IsSelected());
    EXPECT_EQ(window->state.work.queueKind.load(), kQueueNone);
    EXPECT_TRUE(requests.calls.empty());
}

TEST_F(ActionRow, AllowBetasAnsweredYesQueuesThePackagesWhoseVersionChanges) {
    WritePackageSettings(server.HostAndPort(), {{"CheckBeta", "0"}});
    BuildInstalled();
    ZCatalogueState& catalogue = window->state.catalogue;
    ZPackageItem* kernel = nullptr;
    ZPackageItem* presets = nullptr;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); ++i) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        package->installed = true;
        if (package->name.ContainsNoCase(ZString("Kernel"))) kernel = package;
        if (package->name.ContainsNoCase(ZString("presets"))) presets = package;
    }
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(presets, nullptr);
    // The kernel has a newer beta; the presets keep their version.
    kernel->betaVersion = ZString("17.05.00");
    kernel->betaNewer = 1;
    ClickFrame("FreeGate");
    EXPECT_TRUE(Plugin("FreeGate").IsSelected());

    dialogs.answers.push_back(kModalYes);
    Click(Tab().allowBetaBox);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(window->state.settings.checkBeta);
    // Plug-ins that are not installed are let go; installed ones stay.
    EXPECT_FALSE(Plugin("FreeGate").IsSelected());
    EXPECT_TRUE(Plugin("DemoSynth").IsSelected());
    EXPECT_EQ(CountText(), "1");
    EXPECT_EQ(kernel->currentVersion.ToStdString(), "17.05.00");
    EXPECT_TRUE(kernel->download.load());
    EXPECT_FALSE(presets->download.load());
    EXPECT_EQ(InstalledKernelVersion.Get().ToStdString(), "17.05.00");
    EXPECT_EQ(window->state.work.queueKind.load(), kQueueUpdate);
    EXPECT_FALSE(Tab().installChangeButton->IsEnabled());
    EXPECT_EQ(requests.calls, (std::vector<std::string>{"InstallChange repair=1 redownload=0"}));
    EXPECT_TRUE(LogHas("Update: VST64 folder OK"));
    Destroy();
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckBeta"), "1");
}

// --- Offline ---

class OfflineActionRow : public ActionRow {
protected:
    // An online start keeps the catalogue's copies; the next one is offline.
    void BuildOffline(bool packages) {
        Build();
        Destroy();
        if (packages) MakePackagesFolder();
        WritePackageSettings(DeadHost());
        BuildInstalled();
        ASSERT_TRUE(window->state.offlineMode);
    }
};

TEST_F(OfflineActionRow, WithoutLocalPackagesTheActionsAreOff) {
    BuildOffline(false);
    for (ZButton* button : {Tab().installChangeButton, Tab().repairButton, Tab().uninstallAllButton})
        EXPECT_FALSE(button->IsEnabled());
    EXPECT_FALSE(Tab().allowBetaBox->IsEnabled());
    Tab().Repair();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kLoadOfflineData}));
    EXPECT_TRUE(requests.calls.empty());
}

TEST_F(OfflineActionRow, WithLocalPackagesRepairWorksFromThemWithoutAsking) {
    BuildOffline(true);
    for (ZButton* button : {Tab().installChangeButton, Tab().repairButton, Tab().uninstallAllButton})
        EXPECT_TRUE(button->IsEnabled());
    EXPECT_FALSE(Tab().allowBetaBox->IsEnabled());
    Click(Tab().repairButton);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(requests.calls, (std::vector<std::string>{"InstallChange repair=1 redownload=0"}));
}

// --- The real engine ---

const ZInstallerControl kOperationControls[] = {
    ZInstallerControl::InstallButton,      ZInstallerControl::RepairButton,
    ZInstallerControl::UninstallAllButton, ZInstallerControl::DeletePackagesButton,
    ZInstallerControl::AllowBetasCheck,    ZInstallerControl::OfflineDownloadButton,
    ZInstallerControl::VstCheck,           ZInstallerControl::Vst3Check,
};

TEST_F(ActionRow, APluginChosenByClicksIsInstalledByTheEngine) {
    Build(ZRunOptions(), true);
    dialogs.boxes.clear();
    bool clicked = false;
    dialogs.mainIdle = [&](ZHeadlessWindowSystem& system, ZControl*) {
        if (!clicked) {
            Click(Part("DemoSynth", 1));
            EXPECT_TRUE(Plugin("DemoSynth").IsSelected());
            Click(Tab().installChangeButton);
            clicked = true;
            // While the queue runs the window's operation controls are off.
            for (ZInstallerControl id : kOperationControls)
                EXPECT_FALSE(window->GetControl(id)->IsEnabled()) << (int)id;
            return true;
        }
        if (dialogs.Saw("Install/change of selected plugins finished successfully.")) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system.AdvanceTime(100);
        return true;
    };
    window->ShowModal();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_TRUE(Plugin("DemoSynth").installed.load());
    EXPECT_EQ(StatusText("DemoSynth"), "         Installed");
    EXPECT_TRUE(Selected("DemoSynth"));
    EXPECT_FALSE(Plugin("DemoDelay").installed.load());
    for (ZInstallerControl id : kOperationControls)
        EXPECT_TRUE(window->GetControl(id)->IsEnabled()) << (int)id;
}

} // namespace
} // namespace apptest
