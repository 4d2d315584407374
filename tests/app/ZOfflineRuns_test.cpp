// Offline preparations run by the real install worker against the loopback
// server, driven through the offline panel's button with the answers
// scripted and the window's 100 ms timer called by the test: without
// addons to the end, and cancelled while the addons download and while the
// packages download. After each the state is back at 0, the worker runs
// and the window's operation controls are on again.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/ZOfflinePanel.h"
#include "app/ZSettingsTab.h"
#include "gui/controls/ZButton.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "installer/ZDownloadItem.h"
#include "io/ZXMLItem.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

constexpr char kOfflineRunAddons[] =
    "  <item name=\"Strings\" type=\"Fernwick\" url=\"/download/Addons/Strings.zproduct\" www=\"s\"/>\n"
    "  <item name=\"Grooves\" type=\"Brassle\" url=\"/download/Addons/Grooves.brasslepack\" www=\"g\"/>\n";

class OfflineRuns : public PluginsTabTest {
protected:
    void SetUp() override {
        PluginsTabTest::SetUp();
        temp.WriteFile("served/PRODUCTSX.xml", "<products server=\"" + server.HostAndPort() + "\">\n" +
                                                   kOfflineRunAddons + "</products>\n");
        temp.MakeFolder("served/Addons");
        for (const char* name : {"Strings.zproduct", "Grooves.brasslepack"}) {
            const std::string bytes(3 << 20, name[0]);
            temp.WriteFile(std::string("served/Addons/") + name, bytes);
            temp.WriteFile(std::string("served/Addons/") + name + ".md5",
                           democatalogue::MakeBlockList(name, bytes));
        }
    }

    ZOfflinePanel& Panel() { return *window->settingsTab->offlinePanel; }
    ZInstallerState& State() { return window->state; }
    // The panel's button, every question answered "Yes".
    void Press() {
        dialogs.answers = {kModalYes};
        ZControlEventArgs args;
        Panel().OnDownloadOfflineInstallData(args);
    }
    bool RunUntil(const std::function<bool()>& done) { return RunWorkerUntil(done); }
    void Slow(const std::string& path) {
        testsupport::HttpFault fault;
        fault.delayMsPerChunk = 20;
        server.SetFault(path, fault);
    }
    int Fetched(const std::string& path) {
        int n = 0;
        for (const testsupport::HttpRequestLog& request : server.Requests())
            n += request.Path() == path;
        return n;
    }
    // The state of a finished or cancelled preparation.
    void ExpectIdleAgain() {
        EXPECT_EQ(State().offline.offlineState.load(), 0);
        EXPECT_FALSE(State().offline.offlineCancelFlag.load());
        EXPECT_TRUE(window->IsWorkerRunning());
        EXPECT_EQ(ZCaptions::GetText(Panel().downloadButton->GetCaption()).ToStdString(),
                  "Download offline installation data");
        for (ZInstallerControl id :
             {ZInstallerControl::InstallButton, ZInstallerControl::RepairButton,
              ZInstallerControl::UninstallAllButton, ZInstallerControl::OfflineDownloadButton})
            EXPECT_TRUE(window->GetControl(id)->IsEnabled()) << (int)id;
        for (int32_t i = 0; i < State().catalogue.packageItems.Count(); ++i)
            EXPECT_FALSE(State().catalogue.GetPackageItem(i)->download.load()) << i;
    }
    std::string Target() const { return temp.Sub("offline"); }
};

TEST_F(OfflineRuns, WithoutAddonsEveryPackageAndItsBlockListLandInTheFolder) {
    Build(ZRunOptions(), true);
    State().offline.offlineFolder = ZString::FromUTF8(Target());
    Press();
    EXPECT_EQ(State().offline.offlineState.load(), 2);
    ASSERT_TRUE(RunUntil([&] { return State().offline.offlineState.load() == 0; })) << LogText();
    ExpectIdleAgain();
    for (const democatalogue::DemoPackage& package : catalogue.packages) {
        const std::string file = fs::path(package.serverPath).filename().string();
        bool found = false, digests = false;
        for (const auto& entry : fs::recursive_directory_iterator(Target())) {
            found |= entry.path().filename() == file;
            digests |= entry.path().filename() == file + ".md5";
        }
        EXPECT_TRUE(found) << file;
        EXPECT_TRUE(digests) << file;
    }
    EXPECT_EQ(Fetched("/download/Addons/Strings.zproduct"), 0);
}

TEST_F(OfflineRuns, CancelledWhileTheAddonsDownloadNoPackageIsFetched) {
    Slow("/download/Addons/Strings.zproduct");
    Build(ZRunOptions(), true);
    State().offline.offlineFolder = ZString::FromUTF8(Target());
    State().offline.offlineAddonNames.Add(ZString("Strings"));
    Press();
    EXPECT_EQ(State().offline.offlineState.load(), 1);
    ASSERT_TRUE(RunUntil([&] { return Fetched("/download/Addons/Strings.zproduct") > 0; })) << LogText();
    Press();
    EXPECT_TRUE(dialogs.Saw("Do you really want to cancel the download of the offline installation data?"));
    ASSERT_TRUE(RunUntil([&] { return State().offline.offlineState.load() == 0; })) << LogText();
    ExpectIdleAgain();
    for (const democatalogue::DemoPackage& package : catalogue.packages)
        EXPECT_EQ(Fetched(package.serverPath), 0) << package.name;
}

TEST_F(OfflineRuns, CancelledWhileThePackagesDownloadTheRestIsLeftOut) {
    for (const democatalogue::DemoPackage& package : catalogue.packages)
        Slow(package.serverPath);
    Build(ZRunOptions(), true);
    State().offline.offlineFolder = ZString::FromUTF8(Target());
    Press();
    EXPECT_EQ(State().offline.offlineState.load(), 2);
    const std::string first = catalogue.packages.front().serverPath;
    ASSERT_TRUE(RunUntil([&] { return Fetched(first) > 0; })) << LogText();
    Press();
    ASSERT_TRUE(RunUntil([&] { return State().offline.offlineState.load() == 0; })) << LogText();
    ExpectIdleAgain();
    // The last package was never asked for.
    EXPECT_EQ(Fetched(catalogue.packages.back().serverPath), 0);
}

// The folder prepared here, loaded into an offline start on a machine
// without packages: the actions come on and an install chosen by clicks
// takes its packages from the folder, the server being gone.
TEST_F(OfflineRuns, APreparedFolderLoadedIntoAnOfflineStartInstallsFromIt) {
    Build(ZRunOptions(), true);
    State().offline.offlineFolder = ZString::FromUTF8(Target());
    Press();
    ASSERT_TRUE(RunUntil([&] { return State().offline.offlineState.load() == 0; })) << LogText();
    Destroy();
    fs::remove_all(DataFolder().ToStdString() + "/PKG");
    WritePackageSettings(DeadHost());
    Build(ZRunOptions(), true);
    ASSERT_TRUE(State().offlineMode);
    EXPECT_FALSE(Tab().installChangeButton->IsEnabled());

    bool chosen = false;
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* folders = dynamic_cast<ZDirectorySelectionWindow*>(modal);
        if (!folders) return false;
        ZXMLItem choice;
        choice.SetAttribute(ZHashedName("Root"), ZVariant(ZString::FromUTF8(Target())));
        folders->LoadState(choice);
        chosen = true;
        folders->EndModal(1);
        return true;
    };
    // The panel is collapsed: its button's handler, as a click on it runs it.
    EXPECT_TRUE(Panel().loadButton->IsEnabled());
    ZControlEventArgs args;
    Panel().OnLoadOfflineFolder(args);
    dialogs.mainIdle = nullptr;
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(RunUntil([&] { return Tab().installChangeButton->IsEnabled(); })) << LogText();

    Click(Part("DemoSynth", 1));
    ASSERT_TRUE(Plugin("DemoSynth").IsSelected());
    Click(Tab().installChangeButton);
    ASSERT_TRUE(RunUntil([&] {
        return dialogs.Saw("Install/change of selected plugins finished successfully.");
    })) << LogText();
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    EXPECT_TRUE(Plugin("DemoSynth").installed.load());
}

} // namespace
} // namespace apptest
