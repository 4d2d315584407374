// The main window's life: built against the served demo catalogue (or
// without it), what its destructor writes back and removes, and the
// start-up failures that end a run with code 5.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/AppTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace apptest {
namespace {

using testsupport::HttpFault;
using testsupport::HttpRequestLog;

// Builds the main window against a test HTTP server and checks its state while it lives and the
// settings file once it is gone. The settings are written before the window is built, since they
// carry the server's host, and are read again after Destroy(), because the destructor stores them.
// MainWindowTest holds the window itself and can set its work flags by hand. StartupFailures
// instead makes whole runs through Run() and judges them by exit code, reason text, log and boxes.
class MainWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Somebody is at this window system: its boxes are answered.
        module = std::make_unique<TestModule>(&dialogs);
        module->InitializeGui(nullptr, new ZTexturedTestStyle, module->MakeWindowSystem(false));
        CreatePath(DataFolder());
        OpenLogFile(DataFolder());
        ServeCatalogue();
    }
    // The window goes first, since it was built on the root control of the module; the base
    // fixture is taken down last.
    void TearDown() override {
        window.reset();
        module.reset();
        AppTest::TearDown();
    }

    // A silent window that requests nothing ("/uninstall" with nothing installed).
    ZRunOptions Quiet(bool rovorev = false) {
        ZRunOptions run;
        run.SilentMode = 1;
        run.UninstallSwitch = 1;
        // With this switch the window comes up with an empty VST folder in its state, which the
        // test of the stored folder relies on.
        run.RovorevSwitch = rovorev ? 1 : 0;
        return run;
    }
    // Call Destroy() before building a second window. The new one is constructed before the
    // assignment releases the old, so otherwise both would be alive at once and the old destructor
    // would run after the new constructor.
    void Build(const ZRunOptions& run) {
        window = std::make_unique<ZInstallerWindow>(module->GetRootControl(), run, DataFolder());
        // The window closes the log when it goes; the next one opens it again.
    }
    // Runs the destructor now, so that the files it writes and removes can be checked. The log is
    // opened again only if it was closed, which keeps LogText() usable for the rest of the test.
    void Destroy() {
        window.reset();
        if (!IsLogOpen()) OpenLogFile(DataFolder());
    }
    // Counts the requests whose path is exactly the given one; each comparison adds 0 or 1.
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const HttpRequestLog& request : server.Requests())
            count += request.Path() == path;
        return count;
    }

    std::unique_ptr<TestModule> module;
    std::unique_ptr<ZInstallerWindow> window;
};

TEST_F(MainWindowTest, TheSettingsAreReadAtStartAndWrittenBackByTheDestructor) {
    // InstalledVersion starts empty, so the "17" expected in the state and in the saved file
    // cannot come from what is stored here.
    WritePackageSettings(server.HostAndPort(), {{"DownloadPath", home + "/dl"},
                                                {"InstalledVersion", ""},
                                                {"CheckBeta", "0"},
                                                {"CheckOffInstallerMac", "1"},
                                                {"SilentTimeoutSeconds", "7"},
                                                {"Scale", "1.5"}});
    Build(Quiet());
    EXPECT_TRUE(window->IsComplete());
    EXPECT_EQ(MainWindow, window.get());
    // The stored "/dl" does not end in the maker's folder, so that is appended; the offline folder
    // starts out equal to the download folder.
    EXPECT_EQ(window->state.settings.downloadFolder.ToStdString(), home + "/dl/Corvimont");
    EXPECT_EQ(window->state.offline.offlineFolder.ToStdString(), home + "/dl/Corvimont");
    EXPECT_EQ(window->state.settings.installedVersion.ToStdString(), "17");
    EXPECT_EQ(window->state.settings.vst64PluginsPath.ToStdString(), vst);
    EXPECT_FALSE(window->state.settings.checkBeta);
    EXPECT_TRUE(window->state.offline.offlineMacSetupWanted.load());
    EXPECT_EQ(window->SilentTimeoutSeconds(), 7);
    EXPECT_EQ(window->scale, 1.5);
    EXPECT_EQ(window->state.catalogueHost.ToText().ToStdString(), server.HostAndPort());
    EXPECT_FALSE(window->state.offlineMode);
    EXPECT_GT(window->state.catalogue.pluginEntries.Count(), 0);
    // Nothing is installed and nothing requested, so the constructor has already asked to quit and
    // no worker has been started.
    EXPECT_TRUE(window->IsQuitRequested());
    EXPECT_FALSE(window->IsWorkerRunning());
    Destroy();
    // The global pointer must be cleared with the window, or later code would reach a destroyed
    // object through it.
    EXPECT_EQ(MainWindow, nullptr);

    std::string saved = DataFile("SettingsPackage.xml");
    EXPECT_NE(saved.find("<TessarayPackagesSettings"), std::string::npos) << saved;
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "InstalledVersion"), "17");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckBeta"), "0");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckOffInstallerMac"), "1");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckVST3"), "1");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "VST64PluginsPath"), vst);
    // Never written, but kept.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "ServerHost"), server.HostAndPort());
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "SilentTimeoutSeconds"), "7");
}

TEST_F(MainWindowTest, AForeignOrBinarySettingsFileIsRewrittenAsTextUnderTheProgramsRoot) {
    // The file differs from what the program writes in two ways, the root's name and the
    // compressed binary form. The server's host has to be in it, since this file replaces the
    // settings that would otherwise name the test server.
    ZXMLItem source(ZString("Foreign"));
    source.SetAttribute(ZHashedName("ServerHost"), ZVariant(ZString::FromUTF8(server.HostAndPort())));
    source.SetAttribute(ZHashedName("DownloadPath"), ZVariant(ZString::FromUTF8(home + "/Corvimont")));
    source.SaveZBXFile(ZString::FromUTF8(logFolder + "/SettingsPackage.xml"), true);
    Build(Quiet());
    // The path already ends in the maker's folder, so it comes back unchanged.
    EXPECT_EQ(window->state.settings.downloadFolder.ToStdString(), home + "/Corvimont");
    Destroy();
    std::string saved = DataFile("SettingsPackage.xml");
    ASSERT_FALSE(saved.empty());
    // The text form begins with '<', which tells it from the binary form the file had before.
    EXPECT_EQ(saved[0], '<') << saved;
    EXPECT_NE(saved.find("<TessarayPackagesSettings"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Foreign"), std::string::npos) << saved;
}

TEST_F(MainWindowTest, WithoutTheVstFormTheStoredVstFolderStays) {
    WritePackageSettings(server.HostAndPort());
    Build(Quiet(true));
    // The state holds no folder in this mode. Writing that back would wipe the user's choice, so
    // the stored value has to survive the destructor.
    EXPECT_EQ(window->state.settings.vst64PluginsPath.ToStdString(), "");
    Destroy();
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "VST64PluginsPath"), vst);
}

TEST_F(MainWindowTest, OfflineTheDigestListsOfTheOfflineDataStay) {
    WritePackageSettings(server.HostAndPort());
    // This online run leaves the catalogue copies in the data folder that the offline run further
    // down starts from; without copies such a start fails with code 5.
    Build(Quiet());
    Destroy();
    // One list lies below "PKG" and one below "Effects". Online both are removed; offline only the
    // first is kept, as the last two checks show.
    const std::vector<std::string> lists = {"PKG/Kernel/Kernel_1.pkgz.md5", "Effects/Effects_1.pkgz.md5"};
    for (const std::string& list : lists)
        temp.WriteFile("home/.config/Corvimont/Downloader/" + list, "digest");
    // Online, every list goes.
    Build(Quiet());
    Destroy();
    for (const std::string& list : lists)
        EXPECT_FALSE(Exists(logFolder + "/" + list)) << list;

    // The online run has just removed both lists, so they are written again for the offline one.
    for (const std::string& list : lists)
        temp.WriteFile("home/.config/Corvimont/Downloader/" + list, "digest");
    // Only the host is changed to one that does not answer; that alone turns the next start into
    // an offline one.
    ChangePackageSetting("ServerHost", DeadHost());
    Build(Quiet());
    EXPECT_TRUE(window->state.offlineMode);
    EXPECT_TRUE(window->state.offlinePackagesFound);
    // The controls the offline state switches, as the tabs make them.
    std::vector<std::unique_ptr<ZControl>> made;
    // The vector owns the control while the window only gets a raw pointer to it, which is why the
    // pointers are withdrawn before the vector is cleared.
    auto make = [&](ZInstallerControl id) {
        made.push_back(std::make_unique<ZGenericControl>(window.get(), ZString("c")));
        window->RegisterControl(id, made.back().get());
        return made.back().get();
    };
    ZControl* download = make(ZInstallerControl::OfflineDownloadButton);
    ZControl* load = make(ZInstallerControl::OfflineLoadButton);
    ZControl* install = make(ZInstallerControl::InstallButton);
    ZControl* repair = make(ZInstallerControl::RepairButton);
    // Disabled beforehand, so that the enabled state found below can only come from
    // ApplyOfflineControlState().
    load->SetEnabled(false);
    window->ApplyOfflineControlState();
    EXPECT_FALSE(download->IsEnabled());
    EXPECT_TRUE(load->IsEnabled());
    EXPECT_TRUE(install->IsEnabled());
    // Offline without packages there is nothing to install from, so install and repair must both
    // go off on the next call.
    window->state.offlinePackagesFound = false;
    window->ApplyOfflineControlState();
    EXPECT_FALSE(install->IsEnabled());
    EXPECT_FALSE(repair->IsEnabled());
    // The registrations are taken back before the controls are destroyed; otherwise the window
    // would keep dangling pointers into its own destruction.
    for (ZInstallerControl id :
         {ZInstallerControl::OfflineDownloadButton, ZInstallerControl::OfflineLoadButton,
          ZInstallerControl::InstallButton, ZInstallerControl::RepairButton})
        window->RegisterControl(id, nullptr);
    made.clear();
    Destroy();
    EXPECT_TRUE(Exists(logFolder + "/" + lists[0]));
    EXPECT_FALSE(Exists(logFolder + "/" + lists[1]));
}

TEST_F(MainWindowTest, TheDestructorStopsAWorkerInTheMiddleOfADownload) {
    const democatalogue::DemoPackage* kernel = catalogue.Find("Kernel_binx64");
    ASSERT_NE(kernel, nullptr);
    // The stalled transfer keeps the worker inside the download of the kernel package until the
    // window is destroyed.
    HttpFault stall;
    stall.stall = true;
    server.SetFault(kernel->serverPath, stall);
    WritePackageSettings(server.HostAndPort());
    ZRunOptions run;
    run.SilentMode = 1;
    run.SilentPluginList.Add(ZString("DemoSynth"));
    Build(run);
    ASSERT_TRUE(window->IsWorkerRunning()) << LogText();
    // Waits up to 500 times 10 ms, about 5 seconds, for the request to arrive. Destroying the
    // window earlier would only test a worker that has not begun its download.
    for (int i = 0; i < 500 && RequestsFor(kernel->serverPath) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(RequestsFor(kernel->serverPath), 1) << LogText();
    auto start = std::chrono::steady_clock::now();
    Destroy();
    // The destructor has to break off the stalled transfer; waiting for its end would go past this
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The settings are written back even though the work was cut short, and nothing of the plug-in
    // has been installed.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "InstalledVersion"), "17");
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll"));
}

TEST_F(MainWindowTest, ClosingAsksWhileWorkIsUnderWayAndCancelsItOnYes) {
    WritePackageSettings(server.HostAndPort());
    Build(Quiet());
    EXPECT_TRUE(window->CanClose());
    EXPECT_TRUE(dialogs.boxes.empty());

    ZPluginEntry* plugin = window->state.catalogue.pluginEntries.At(0);
    // The work flags are set by hand. The quiet window has no worker that could change them
    // between two checks.
    window->state.work.queueKind.store(kQueueInstall);
    plugin->installRequested.store(true);
    // The answers are used in order: "No" keeps the window open and the request in place, "Yes"
    // lets it close and clears the request.
    dialogs.answers = {kModalNo, kModalYes};
    EXPECT_FALSE(window->CanClose());
    EXPECT_TRUE(plugin->installRequested.load());
    EXPECT_TRUE(window->CanClose());
    EXPECT_FALSE(plugin->installRequested.load());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0],
              "Question: Plugin (un)installation is in progress. Do you really want to cancel the whole "
              "(un)installaion process? ");
    // Each state is put back before the next is set, so that the box seen next belongs to that
    // state alone.
    window->state.work.queueKind.store(kQueueNone);

    // State 2 is the stage in which the packages of the offline data are downloaded.
    window->state.offline.offlineState.store(2);
    dialogs.answers = {kModalNo};
    EXPECT_FALSE(window->CanClose());
    EXPECT_NE(dialogs.boxes.back().find("Download of offline installation data is in progress."),
              std::string::npos);
    window->state.offline.offlineState.store(0);

    window->state.work.installationRunning.store(true);
    dialogs.answers = {kModalYes};
    EXPECT_TRUE(window->CanClose());
    EXPECT_NE(dialogs.boxes.back().find("An (un)installation is in progress."), std::string::npos);
    window->state.work.installationRunning.store(false);

    // The timer takes a finished queue over on the GUI thread.
    window->state.work.queueFinishedFlag.store(true);
    window->OnTimer();
    EXPECT_FALSE(window->state.work.queueFinishedFlag.load());
}

// Takes the base fixture as it is: no window is made beforehand, and each test decides for itself
// which server, if any, the run will find.
class StartupFailures : public AppTest {};

// The spoil step is a plain function pointer, so its lambdas cannot capture anything and work only
// on the server they are given. The message need only be a part of the reason text.
struct FailureCase {
    const char* name;
    void (*spoil)(TestHttpServer& server);
    const char* message;
};

TEST_F(StartupFailures, EachEndsTheRunWithFiveAndItsMessage) {
    const FailureCase cases[] = {
        {"an unreadable addon list",
         [](TestHttpServer& s) { s.AddFile("/download/PRODUCTSX.xml", "<products server="); },
         "Downloaded list of available addons - PRODUCTSX.xml is corrupt."},
        {"an addon list without its server",
         [](TestHttpServer& s) { s.AddFile("/download/PRODUCTSX.xml", "<products/>"); },
         "Downloaded list of available addons - PRODUCTSX.xml is corrupt."},
        {"an unreadable package database",
         [](TestHttpServer& s) { s.AddFile("/download/ZINSTALLERDATABASE.xml", "<packages"); },
         "Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt."},
        {"both forms of the definition unreadable",
         [](TestHttpServer& s) {
             // The definition is served in two forms, and both are spoiled so that neither can
             // stand in for the other.
             s.AddFile("/download/ZInstallerDefinition.zbx", "not zbx");
             s.AddFile("/download/ZInstallerDefinition.install", "<definition");
         },
         "InstallerDefinition.zbx is probably corrupt, please reinstall the app."},
        {"no definition to download",
         [](TestHttpServer& s) {
             // A definition that cannot be fetched is reported differently from one that arrives
             // unreadable, hence a row of its own.
             s.AddStatus("/download/ZInstallerDefinition.zbx", 404, "Not Found");
             s.AddStatus("/download/ZInstallerDefinition.install", 404, "Not Found");
         },
         "No installer definition"},
        {"no package database to download",
         [](TestHttpServer& s) { s.AddStatus("/download/ZINSTALLERDATABASE.xml", 404, "Not Found"); },
         "No package database"},
    };
    for (const FailureCase& c : cases) {
        // A new server for each row, so that no fault carries over. It has to exist before the
        // catalogue is written, because its host and port go into the catalogue, and the spoiling
        // comes last so that it overrides the intact files.
        auto spoiled = std::make_unique<TestHttpServer>();
        spoiled->ServeFolder(served, "/download/");
        democatalogue::DemoCatalogueOptions options;
        options.server = spoiled->HostAndPort();
        catalogue = democatalogue::WriteDemoCatalogue(served, options);
        c.spoil(*spoiled);
        WritePackageSettings(spoiled->HostAndPort());
        // The reason text is searched from here on, since three rows share the message about the
        // addon list or differ little from it.
        std::string before = reason.Text();
        EXPECT_EQ(Run({"/silent", "DemoSynth"}), 5) << c.name << LogText();
        EXPECT_NE(reason.Text().find(c.message, before.size()), std::string::npos) << c.name << reason.Text();
        EXPECT_TRUE(LogHas("\nClosing the Tessaray, error code: 5\r\n")) << c.name << LogText();
        EXPECT_FALSE(Exists(vst + "/DemoSynth.dll")) << c.name;
    }
}

TEST_F(StartupFailures, OfflineWithoutCopiesTheAddonListIsMissing) {
    // Neither a server nor copies from an earlier run are there, so even an uninstall run ends for
    // want of the addon list.
    WritePackageSettings(DeadHost());
    EXPECT_EQ(Run({"/silent", "/uninstall"}), 5) << LogText();
    EXPECT_NE(reason.Text().find("List of available addons is corrupt, please reinstall Tessaray."),
              std::string::npos)
        << reason.Text();
    // Interactive, the message is a box.
    EXPECT_EQ(Run({}), 5) << LogText();
    EXPECT_TRUE(dialogs.Saw("Error: List of available addons is corrupt, please reinstall Tessaray."))
        << LogText();
    EXPECT_TRUE(dialogs.Saw("Information: Could not fully connect to Corvimont servers."));
}

TEST_F(StartupFailures, DownloadsThatKeepFailingEndTheSilentRunWithFive) {
    ServeCatalogue();
    const democatalogue::DemoPackage* kernel = catalogue.Find("Kernel_binx64");
    ASSERT_NE(kernel, nullptr);
    HttpFault flip;
    // The fault makes the downloads of the kernel package fail. The run has to give up by itself
    // within the minute checked below, and its reason has to name the package.
    flip.flipAt = 100;
    server.SetFault(kernel->serverPath, flip);
    WritePackageSettings(server.HostAndPort());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"/silent", "DemoSynth"}), 5) << LogText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_NE(reason.Text().find("Kernel"), std::string::npos) << reason.Text();
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll"));
}

TEST_F(StartupFailures, TheSilentTimeOutComesFromTheSettings) {
    ServeCatalogue();
    const democatalogue::DemoPackage* kernel = catalogue.Find("Kernel_binx64");
    ASSERT_NE(kernel, nullptr);
    HttpFault stall;
    stall.stall = true;
    server.SetFault(kernel->serverPath, stall);
    // The kernel download stalls, so only the time-out can end this run. It gives code 1, where
    // failed downloads give 5.
    WritePackageSettings(server.HostAndPort(), {{"SilentTimeoutSeconds", "2"}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"/silent", "DemoSynth"}), 1) << LogText();
    // The limit leaves room for closing down after the 2 seconds, yet lies far below the default
    // of 1800, so the stored value must have been used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(reason.Text().find("did not end within 2 seconds"), std::string::npos) << reason.Text();
    EXPECT_TRUE(LogHas("The silent run timed out.")) << LogText();
    EXPECT_TRUE(LogHas("\nClosing the Tessaray, error code: 1\r\n")) << LogText();
}

} // namespace
} // namespace apptest
