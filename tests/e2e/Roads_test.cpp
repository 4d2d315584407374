// The roads of the program, each run as the built `tessaray` in a temporary
// home without a display against nginx on loopback: the exit code, stderr,
// log.txt from its first line to its last, the installed files byte for
// byte, the install records, the settings and nginx's access log.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ProgramHome.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using democatalogue::DemoCatalogueOptions;
using democatalogue::DemoInstalledFile;
using democatalogue::DemoPackage;

constexpr int64_t kMiB = 1 << 20;

class Road : public ProgramHome {
protected:
    // The demo catalogue with the presets the effects package ships, served
    // and named in the settings.
    void ServeShippingPresets(DemoCatalogueOptions options = {},
                              testsupport::NginxOptions nginxOptions = {}) {
        options.shipPresets = true;
        ServeCatalogue(options, nginxOptions);
        SeedSettings();
    }

    // Road 1 as the ground of the later roads.
    void InstallBoth() {
        ChildResult run = Run({"/silent", "DemoSynth;DemoDelay"});
        ASSERT_EQ(run.exitCode, 0) << run.Describe() << LogText();
    }
};

TEST_F(Road, InstallPutsEveryPackageInPlaceWithoutADisplay) {
    ServeShippingPresets();
    ChildResult run = Run({"/silent", "DemoSynth;DemoDelay"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe() << LogText();
    EXPECT_EQ(ForeignErrLines(run.err), std::vector<std::string>{}) << run.err;

    for (const DemoPackage& package : catalogue.packages) {
        ExpectInstalled(package);
        EXPECT_TRUE(Exists(Record(package))) << package.name;
        EXPECT_EQ(ItemSetting("SettingsPackage.xml", package.name, "Installed"), "1") << package.name;
        EXPECT_EQ(ItemSetting("SettingsPackage.xml", package.name, "Version"), package.version);
        // Each package and its block list fetched once, the package from its start.
        std::vector<testsupport::NginxRequest> fetched = RequestsFor(package.serverPath);
        ASSERT_EQ(fetched.size(), 1u) << package.name << nginx->AccessLog();
        EXPECT_EQ(fetched[0].range, "bytes=0-");
        EXPECT_EQ(fetched[0].status, 206);
        EXPECT_EQ(RequestsFor(package.serverPath + ".md5").size(), 1u) << package.name;
    }
    for (const char* plugin : {"DemoSynth", "DemoDelay"})
        EXPECT_EQ(ItemSetting("SettingsPlugins.xml", plugin, "Installed"), "1") << plugin;
    EXPECT_EQ(Setting("SettingsPackage.xml", "ServerHost"), Host());
    EXPECT_EQ(Setting("SettingsPackage.xml", "VST64PluginsPath"), vst);
    EXPECT_EQ(Setting("SettingsPackage.xml", "InstalledVersion"), "17.00");
    // The kernel, installed once for every product, is noted in the register.
    EXPECT_TRUE(
        Contains(testsupport::ReadFileBytes(home + "/.config/Corvimont/InstallerComponents.xml"), "Kernel"));

    // The arguments as the command line gave them, without the program's path.
    ExpectWholeLog(2, 0);
    for (const char* line : {"Argument 0: /silent", "Argument 1: DemoSynth;DemoDelay",
                             "\nCreating Tessaray instance ...", "\nTessaray()", "Tessaray is in ONLINE mode",
                             "\nTessaray up to date: 1", "\nStarting download thread ...",
                             "Download thread started.", "\nAll Tessaray controls were created successfully.",
                             "  info : Install/change of selected plugins finished successfully."})
        EXPECT_TRUE(LogHasLine(line)) << line << "\n" << LogText();
    EXPECT_EQ(DigestListsLeft(), std::vector<std::string>{});
}

TEST_F(Road, UninstallRemovesThePluginsAndKeepsTheUsersPresets) {
    // Without shipped presets the plug-in folders hold only what the uninstall removes.
    ServeCatalogue();
    SeedSettings();
    InstallBoth();
    const DemoPackage& effects = Effects();
    const DemoPackage& presets = Package("user_presets_byplugin");

    ChildResult run = Run({"/silent", "/uninstall"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe() << LogText();
    EXPECT_EQ(ForeignErrLines(run.err), std::vector<std::string>{}) << run.err;
    ExpectWholeLog(2, 0);
    EXPECT_TRUE(LogHasLine("  info : Uninstallation of all plugins finished successfully.")) << LogText();

    for (const DemoInstalledFile& file : effects.files)
        EXPECT_FALSE(Exists(Resolve(file))) << file.path;
    // The folders the uninstall emptied are gone.
    EXPECT_FALSE(Exists(vst)) << vst;
    EXPECT_FALSE(Exists(vst3)) << vst3;
    ExpectInstalled(presets);
    ExpectInstalled(Package("Kernel_binx64"));
    EXPECT_TRUE(Exists(Record(presets)));
    for (const char* plugin : {"DemoSynth", "DemoDelay"})
        EXPECT_EQ(ItemSetting("SettingsPlugins.xml", plugin, "Installed"), "0") << plugin;
    // Nothing was downloaded for the uninstall.
    for (const DemoPackage& package : catalogue.packages)
        EXPECT_EQ(RequestsFor(package.serverPath).size(), 1u) << package.name;
}

TEST_F(Road, AServerDownEndsWithTwoAndChangesNothing) {
    ServeShippingPresets();
    InstallBoth();
    auto before = Destinations();
    StopServer();

    ChildResult run = Run({"/silent", "DemoSynth"});
    EXPECT_EQ(run.exitCode, 2) << run.Describe() << LogText();
    EXPECT_TRUE(Contains(run.err, "The server " + Host() + " cannot be reached.")) << run.err;
    ExpectWholeLog(2, 2);
    EXPECT_TRUE(LogHasLine("Tessaray is in OFFLINE mode!")) << LogText();
    EXPECT_TRUE(LogHasLine("\nClosing Tessaray, error code: 2")) << LogText();
    // The worker never started.
    EXPECT_FALSE(Contains(LogText(), "Starting download thread")) << LogText();
    EXPECT_EQ(Destinations(), before);
}

TEST_F(Road, HelpWithoutADisplayEndsWithThreeAndLogsTheUsage) {
    // Nothing needs serving: no window is built, no server asked.
    ChildResult run = Run({"/help"});
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_TRUE(Contains(run.out, "Usage: {tessaray} [/silent {list_of_plugins}] [/uninstall]")) << run.out;
    EXPECT_TRUE(LogHasLine("Argument count 1")) << LogText();
    EXPECT_TRUE(LogHasLine("Argument 0: /help")) << LogText();
    EXPECT_TRUE(
        Contains(LogText(), "\nInformation: Usage: {tessaray} [/silent {list_of_plugins}] [/uninstall]"))
        << LogText();
    EXPECT_FALSE(Contains(LogText(), "Tessaray()")) << LogText();

    // Without "/silent" or "/help" nobody could use the window: the reason on
    // stderr, status 255, nothing started.
    fs::remove(dataFolder + "/log.txt");
    run = Run({});
    EXPECT_EQ(run.exitCode, 255) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "Could not initialize the GUI subsystem.")) << run.err;
    EXPECT_FALSE(Exists(dataFolder + "/log.txt"));
}

} // namespace
} // namespace e2e
