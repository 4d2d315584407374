// The roads of the program, each run as the built `tessaray` in a temporary
// home without a display against nginx on loopback: the exit code, stderr,
// log.txt from its first line to its last, the installed files byte for
// byte, the install records, the settings and nginx's access log.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "io/ZXMLItem.h"
#include "tests/e2e/ProgramHome.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using democatalogue::DemoCatalogueOptions;
using democatalogue::DemoInstalledFile;
using democatalogue::DemoPackage;

constexpr int64_t kMiB = 1 << 20;

int64_t FileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (int64_t)info.st_size : -1;
}

// The names of the presets in a preset store, in order.
std::vector<std::string> PresetNames(const std::string& path) {
    ZXMLItem root;
    root.LoadFile(ZString::FromUTF8(path));
    std::vector<std::string> names;
    for (ZXMLItem* item = root.GetFirstSubItem(); item; item = item->GetNext())
        names.push_back(item->GetAttributeText(ZHashedName("name")).ToStdString());
    return names;
}

// Polls until the condition holds; false when the program ended first.
bool WaitWhileRunning(ChildProgram& program, const std::function<bool()>& condition) {
    while (!condition()) {
        if (!program.Running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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

TEST_F(Road, RepairBringsAFileBackAndMergesTheUsersPresets) {
    ServeShippingPresets();
    InstallBoth();
    const DemoPackage& effects = Effects();
    const std::string store = vst + "/DemoSynth.presets";
    const std::string own =
        "<presets plugin=\"DemoSynth\">\n  <preset name=\"My own\" gain=\"0.1\"/>\n</presets>\n";
    fs::remove(vst + "/DemoDelay.dll");
    temp.WriteFile(store.substr(temp.Path().size() + 1), own);
    nginx->ClearAccessLog();

    ChildResult run = Run({"/silent", "DemoSynth"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe() << LogText();
    EXPECT_EQ(ForeignErrLines(run.err), std::vector<std::string>{}) << run.err;
    ExpectWholeLog(2, 0);
    EXPECT_TRUE(LogHasLine("  info : Install/change of selected plugins finished successfully."))
        << LogText();

    for (const DemoInstalledFile& file : effects.files) {
        if (Resolve(file) == store) continue;
        std::string bytes = testsupport::ReadFileBytes(Resolve(file));
        EXPECT_EQ(democatalogue::Md5Hex(bytes), file.md5) << Resolve(file);
    }
    // The user's preset first, the shipped ones added; the user's file kept as it was.
    EXPECT_EQ(PresetNames(store), (std::vector<std::string>{"My own", "Init", "Bright lead"}));
    EXPECT_EQ(testsupport::ReadFileBytes(store + "backup"), own);
    // The block lists were fetched again to check the kept packages; no package was.
    EXPECT_EQ(RequestsFor(effects.serverPath + ".md5").size(), 1u) << nginx->AccessLog();
    for (const DemoPackage& package : catalogue.packages)
        EXPECT_EQ(RequestsFor(package.serverPath).size(), 0u) << package.name << nginx->AccessLog();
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

    // A later install puts the plug-ins back from the kept package.
    run = Run({"/silent", "DemoSynth"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe() << LogText();
    ExpectInstalled(effects);
    EXPECT_EQ(ItemSetting("SettingsPlugins.xml", "DemoSynth", "Installed"), "1");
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

TEST_F(Road, AKilledDownloadResumesFromItsLastWholeMiBAndASecondInstanceEndsWithOne) {
    DemoCatalogueOptions options;
    options.bigPackageMiB = 6;
    testsupport::NginxOptions slow;
    slow.packageRate = 2 * kMiB;
    ServeCatalogue(options, slow);
    SeedSettings();
    const DemoPackage& big = Package("Big_Data");
    const std::string partial = dataFolder + "/" + big.folder + "/" + big.name + "_" + big.version + ".pkgz";

    std::unique_ptr<ChildProgram> first = Start({"/silent"});
    ASSERT_TRUE(WaitWhileRunning(*first, [&] { return FileSize(partial) >= 0; })) << first->Wait().Describe();
    // While it downloads, another start ends at once and leaves its log alone.
    ChildResult second = Run({"/silent", "DemoSynth"});
    EXPECT_EQ(second.exitCode, 1) << second.Describe();
    EXPECT_TRUE(Contains(second.err, "Another instance of Tessaray is already running!")) << second.err;
    EXPECT_TRUE(LogHasLine("Argument count 1")) << LogText();
    EXPECT_FALSE(Contains(LogText(), "DemoSynth\r\n")) << LogText();

    ASSERT_TRUE(WaitWhileRunning(*first, [&] { return FileSize(partial) >= 2 * kMiB; }))
        << first->Wait().Describe() << LogText();
    ChildResult killed = first->Kill();
    EXPECT_EQ(killed.signal, SIGKILL) << killed.Describe();
    const int64_t kept = FileSize(partial);
    const int64_t resumeAt = kept / kMiB * kMiB;
    ASSERT_GE(resumeAt, 2 * kMiB);
    ASSERT_LT(kept, big.size);

    // The server logs the killed run's request only once it finds the
    // connection gone; clearing the log before that would count it again.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         RequestsFor(big.serverPath).empty() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The dead run's lock does not hold the next one back.
    nginx->ClearAccessLog();
    ChildResult resumed = Run({"/silent"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.Describe() << LogText();
    ExpectWholeLog(1, 0);
    std::vector<testsupport::NginxRequest> fetched = RequestsFor(big.serverPath);
    ASSERT_EQ(fetched.size(), 1u) << nginx->AccessLog();
    EXPECT_EQ(fetched[0].range, "bytes=" + std::to_string(resumeAt) + "-");
    EXPECT_EQ(fetched[0].status, 206);
    for (const DemoPackage& package : catalogue.packages)
        ExpectInstalled(package);
}

TEST_F(Road, AFolderThatCannotBeMadeFailsTheInstallWithFive) {
    ServeCatalogue();
    SeedSettings();
    // A file where the VST3 folder must go.
    temp.WriteFile("home/.vst3", "not a folder");
    ChildResult run = Run({"/silent", "DemoSynth;DemoDelay"});
    EXPECT_EQ(run.exitCode, 5) << run.Describe() << LogText();
    ExpectWholeLog(2, 5);
    std::vector<std::string> reason = ForeignErrLines(run.err);
    ASSERT_EQ(reason.size(), 1u) << run.err;
    EXPECT_TRUE(Contains(reason[0], "RURIrirari_binx64")) << reason[0];
    EXPECT_TRUE(Contains(LogText(), "Error: " + reason[0].substr(reason[0].find(": ") + 2))) << LogText();
    EXPECT_FALSE(Contains(LogText(), "finished successfully")) << LogText();
    EXPECT_TRUE(Contains(reason[0], "Could not create path \"" + vst3 + "\"")) << reason[0];
    EXPECT_EQ(testsupport::ReadFileBytes(vst3), "not a folder");
}

TEST_F(Road, APackageWhoseBlocksNeverVerifyEndsAfterItsTriesWithFive) {
    ServeCatalogue();
    SeedSettings();
    const DemoPackage& kernel = Package("Kernel_binx64");
    std::string list = testsupport::ReadFileBytes(kernel.md5File);
    // Every digest wrong: "md5" then one line per block.
    size_t digests = list.find("md5\n") + 4;
    for (size_t at = digests; at < list.size(); at++)
        if (list[at] != '\n') list[at] = '0';
    temp.WriteFile(kernel.md5File.substr(temp.Path().size() + 1), list);

    ChildResult run = Run({"/silent", "DemoSynth"});
    EXPECT_EQ(run.exitCode, 5) << run.Describe() << LogText();
    ExpectWholeLog(2, 5);
    EXPECT_TRUE(Contains(run.err, "Download of package Kernel_binx64 (" + Host() + kernel.serverPath +
                                      ") failed 5 times in a row"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "Invalid data has been intercepted")) << run.err;
    EXPECT_EQ(RequestsFor(kernel.serverPath).size(), 5u) << nginx->AccessLog();
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll"));
}

TEST_F(Road, AStalledServerEndsWithOneAfterTheShortenedWait) {
    testsupport::NginxOptions stalled;
    stalled.packageRate = 1;
    ServeCatalogue({}, stalled);
    SeedSettings({{"SilentTimeoutSeconds", "2"}});
    ChildResult run = Run({"/silent", "DemoSynth"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe() << LogText();
    ExpectWholeLog(2, 1);
    EXPECT_TRUE(Contains(run.err, "The run did not end within 2 seconds")) << run.err;
    EXPECT_TRUE(LogHasLine("The silent run timed out.")) << LogText();
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll"));
}

} // namespace
} // namespace e2e
