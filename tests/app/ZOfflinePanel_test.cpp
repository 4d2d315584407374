// The offline panel of the settings page on the headless system: its
// controls, the start of a preparation with and without addons, its cancel,
// the target folder check and the addon choice. The worker is stopped
// first, so the states the handlers set stay to be seen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZOfflinePanel.h"
#include "app/ZSettingsTab.h"
#include "base/ZPath.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/system/ZGuiRequests.h"
#include "installer/ZDownloadItem.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {
namespace {

// Calls the handlers of the offline panel directly and reads the outcome from the flags of the
// catalogue items, the panel's controls and the recorded boxes. This list replaces the served one
// before a window is built, and its order matters: Addon(0) is "Strings" and Addon(1) is
// "Grooves". One handler serves both directions, so the first Press() starts a preparation and the
// next one asks whether to stop it. With the worker stopped, the flags stay as the handler left
// them.
constexpr char kTwoAddons[] =
    "  <item name=\"Strings\" type=\"Fernwick\" url=\"/download/Addons/Strings.zproduct\" www=\"s\"/>\n"
    "  <item name=\"Grooves\" type=\"Brassle\" url=\"/download/Addons/Grooves.brasslepack\" www=\"g\"/>\n";

class OfflinePanelTest : public PluginsTabTest {
protected:
    void SetUp() override {
        PluginsTabTest::SetUp();
        // Written after the base set-up, which provides the server whose address the list needs,
        // and before BuildStill(), since the window reads the list when it is built.
        temp.WriteFile("served/PRODUCTSX.xml",
                       "<products server=\"" + server.HostAndPort() + "\">\n" + kTwoAddons + "</products>\n");
    }
    ZOfflinePanel& Panel() { return *window->settingsTab->offlinePanel; }
    ZDownloadItem& Addon(int i) { return *window->state.catalogue.addonItems[i]; }
    void Press() {
        ZControlEventArgs args;
        Panel().OnDownloadOfflineInstallData(args);
    }
    std::string ButtonText() {
        return ZCaptions::GetText(Panel().downloadButton->GetCaption()).ToStdString();
    }
};

TEST_F(OfflinePanelTest, ThePanelStartsCollapsedWithItsControls) {
    BuildStill();
    ZOfflinePanel& panel = Panel();
    EXPECT_EQ(panel.panel->name.ToStdString(), "PluginOfflinePanel");
    EXPECT_TRUE(panel.panel->IsCollapsed());
    EXPECT_EQ(ButtonText(), "Download offline installation data");
    EXPECT_TRUE(panel.downloadButton->flags.enabled);
    EXPECT_FALSE(panel.loadButton->flags.enabled);
    EXPECT_EQ(panel.pcSetupBox->GetState(), 1);
    EXPECT_EQ(panel.macSetupBox->GetState(), 0);
    // The window's registry must hold the panel's own button, as code outside the panel reaches
    // the control by its id.
    EXPECT_EQ(window->GetControl(ZInstallerControl::OfflineAddonsButton), panel.addonsButton);
    EXPECT_EQ(panel.folderSelector->GetPath(), window->state.offline.offlineFolder);
}

TEST_F(OfflinePanelTest, WithoutAddonsAStartGoesStraightToThePackagesAndACancelRestoresTheQueue) {
    BuildStill();
    ZInstallerState& state = window->state;
    // The folder does not exist yet and lies two levels deep; the start has to create it.
    state.offline.offlineFolder = ZString::FromUTF8(temp.Sub("offline/target"));
    Addon(0).download.store(true);
    dialogs.answers = {kModalYes};
    Press();
    EXPECT_TRUE(dialogs.Saw("Do you really want to prepare the folder"));
    EXPECT_TRUE(Exists(temp.Sub("offline/target")));
    // No addon is chosen for the offline data, so the stage of the addons, 1, is skipped.
    EXPECT_EQ(state.offline.offlineState.load(), 2);
    EXPECT_EQ(ButtonText(), "Stop download");
    ASSERT_GT(state.catalogue.packageItems.Count(), 0);
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        EXPECT_TRUE(state.catalogue.GetPackageItem(i)->download.load());
        // The packages are only fetched for the folder; a set install flag would also install them
        // on this machine.
        EXPECT_FALSE(state.catalogue.GetPackageItem(i)->install.load());
    }
    // The addon the user had queued waits for the end of the preparation.
    EXPECT_FALSE(Addon(0).download.load());
    EXPECT_TRUE(Addon(0).savedQueue.load());

    // "No" changes nothing.
    dialogs.answers = {kModalNo};
    Press();
    EXPECT_FALSE(state.offline.offlineCancelFlag.load());
    EXPECT_TRUE(state.catalogue.GetPackageItem(0)->download.load());

    dialogs.answers = {kModalYes};
    Press();
    EXPECT_TRUE(state.offline.offlineCancelFlag.load());
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i)
        EXPECT_FALSE(state.catalogue.GetPackageItem(i)->download.load());
    // The cancel hands the saved queue back: the addon is to be downloaded and installed again,
    // and the saved mark is cleared so that it is not restored twice.
    EXPECT_TRUE(Addon(0).download.load());
    EXPECT_TRUE(Addon(0).install.load());
    EXPECT_FALSE(Addon(0).savedQueue.load());
}

TEST_F(OfflinePanelTest, WithAddonsAStartDownloadsThemFirst) {
    BuildStill();
    ZInstallerState& state = window->state;
    state.offline.offlineFolder = ZString::FromUTF8(temp.Sub("offline"));
    // Names are matched without regard to case, so "GROOVES" selects the entry "Grooves" at index
    // 1.
    state.offline.offlineAddonNames.Add(ZString("GROOVES"));
    dialogs.answers = {kModalYes};
    Press();
    EXPECT_EQ(state.offline.offlineState.load(), 1);
    EXPECT_TRUE(Addon(1).download.load());
    EXPECT_FALSE(Addon(1).install.load());
    EXPECT_FALSE(Addon(0).download.load());
    // The choice of addons and folder is locked while the preparation runs, but the download
    // button stays enabled because it is also the way to stop.
    EXPECT_FALSE(Panel().addonsButton->flags.enabled);
    EXPECT_FALSE(Panel().folderSelector->flags.enabled);
    EXPECT_TRUE(Panel().downloadButton->flags.enabled);
    // The packages are not queued until the addons are done.
    EXPECT_FALSE(state.catalogue.GetPackageItem(0)->download.load());
}

TEST_F(OfflinePanelTest, TheTargetFolderIsCheckedAndMadeAbsolute) {
    BuildStill();
    ZInstallerState& state = window->state;
    state.offline.offlineFolder.Clear();
    EXPECT_FALSE(Panel().CheckOfflineTargetFolder());
    EXPECT_TRUE(dialogs.Saw("No target folder for offline installation data is set."));

    // The process id keeps the folder apart from that of a test running at the same time in the
    // same working directory.
    const std::string relative = "tz-offline-" + std::to_string(::getpid()) + "/a/b";
    state.offline.offlineFolder = ZString::FromUTF8(relative);
    EXPECT_TRUE(Panel().CheckOfflineTargetFolder());
    // The absolute path replaces the relative one in the state, so a later change of the working
    // directory cannot move the target.
    EXPECT_EQ(state.offline.offlineFolder, MakeAbsolutePath(ZString::FromUTF8(relative)));
    EXPECT_TRUE(ZFile::IsDirectory(state.offline.offlineFolder));
    // Deletes the topmost folder and with it "a/b"; it lies in the working directory, outside the
    // temporary folder.
    ZFile::DeleteFolder(MakeAbsolutePath(ZString::FromUTF8("tz-offline-" + std::to_string(::getpid()))));

    // A folder below a file cannot be made.
    temp.WriteFile("file", "x");
    state.offline.offlineFolder = ZString::FromUTF8(temp.Sub("file") + "/below");
    EXPECT_FALSE(Panel().CheckOfflineTargetFolder());
    EXPECT_TRUE(dialogs.Saw("Cannot create target folder: "));
}

TEST_F(OfflinePanelTest, TheAddonChoiceTakesTheCheckedEntriesWhateverClosedTheWindow) {
    BuildStill();
    // Called while a modal window is open. It acts on the addon selection only and returns false
    // for any other control.
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* selection = dynamic_cast<ZAddonSelectionWindow*>(modal);
        if (!selection) return false;
        EXPECT_EQ(selection->ItemCount(), 2);
        selection->ItemAt(1).SetCheck(1);
        // The handler must take over the checked entry whichever result closes the window; 2
        // stands here for an arbitrary one.
        selection->EndModal(2);
        return true;
    };
    ZControlEventArgs args;
    Panel().OnSelectOfflineAddons(args);
    ASSERT_EQ(window->state.offline.offlineAddonNames.Count(), 1);
    EXPECT_EQ(window->state.offline.offlineAddonNames[0], ZString("Grooves"));
}

} // namespace
} // namespace apptest
