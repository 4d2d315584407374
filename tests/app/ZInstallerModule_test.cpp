// The program's run: its command line, the single running instance, the
// silent road against the served demo catalogue and its exit codes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "installer/ZSingleInstance.h"
#include "tests/app/AppTestEnv.h"

namespace apptest {
namespace {

struct SwitchCase {
    std::vector<const char*> arguments;
    bool help;
    uint8_t silent, uninstall, rovorev, fromPlugin;
    std::vector<const char*> list;
};

TEST(CommandLine, SwitchesAreWholeArgumentsOfAnyCase) {
    const SwitchCase cases[] = {
        {{"/silent"}, false, 1, 0, 0, 0, {}},
        {{"/silent", "/uninstall"}, false, 1, 1, 0, 0, {}},
        {{"/silent", "A;;B"}, false, 1, 0, 0, 0, {"A", "", "B"}},
        {{"/SILENT", "DemoSynth"}, false, 1, 0, 0, 0, {"DemoSynth"}},
        {{"/silentx", "DemoSynth"}, false, 0, 0, 0, 0, {}},
        {{"/Help", "/silent"}, true, 0, 0, 0, 0, {}},
        {{"/silent", "x", "/help"}, true, 1, 0, 0, 0, {"x"}},
        {{"/LaunchFromPlugin"}, false, 0, 0, 0, 1, {}},
        {{"/rovorev"}, false, 0, 0, 1, 0, {}},
        // The list after "/silent" is tested as an argument of its own too.
        {{"/silent", "/rovorev"}, false, 1, 0, 1, 0, {"/rovorev"}},
        {{"/usr/bin/tessaray", "/uninstall", "/silent", "DemoDelay"}, false, 1, 1, 0, 0, {"DemoDelay"}},
    };
    for (const SwitchCase& c : cases) {
        ZStringArray arguments;
        std::string shown;
        for (const char* a : c.arguments) {
            arguments.Add(ZString::FromUTF8(a));
            shown += std::string(a) + " ";
        }
        ZRunOptions run;
        EXPECT_EQ(ReadCommandLineSwitches(arguments, run), c.help) << shown;
        EXPECT_EQ(run.SilentMode, c.silent) << shown;
        EXPECT_EQ(run.UninstallSwitch, c.uninstall) << shown;
        EXPECT_EQ(run.RovorevSwitch, c.rovorev) << shown;
        EXPECT_EQ(run.LaunchedFromPlugin, c.fromPlugin) << shown;
        std::vector<std::string> list;
        for (const ZString& name : run.SilentPluginList)
            list.push_back(name.ToStdString());
        EXPECT_EQ(list, std::vector<std::string>(c.list.begin(), c.list.end())) << shown;
    }
}

class ProgramRun : public AppTest {};

TEST_F(ProgramRun, HelpShowsTheUsageAndEndsWithThreeEvenWhenSilent) {
    EXPECT_EQ(Run({"/help"}), 3);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].rfind("Information: ", 0), 0u) << dialogs.boxes[0];
    EXPECT_TRUE(LogHas("Argument count 1\r\n"));
    EXPECT_TRUE(LogHas("Argument 0: /help\r\n"));
    // No window was built.
    EXPECT_FALSE(LogHas("Tessaray()"));

    // Silent, nobody sees the box: the usage goes to the log.
    EXPECT_EQ(Run({"/silent", "DemoSynth", "/HELP"}), 3);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(LogHas("Argument 2: /HELP\r\n"));
    EXPECT_TRUE(LogHas("\nInformation: Usage: {tessaray} [/silent {list_of_plugins}] [/uninstall]"))
        << LogText();
    EXPECT_FALSE(LogHas("Tessaray()"));
}

// Holds the user's instance lock with flock(1), as another program start would.
class HeldLock {
public:
    explicit HeldLock(const std::string& file) {
        pid = ::fork();
        if (pid == 0) {
            ::execlp("flock", "flock", file.c_str(), "sleep", "60", (char*)nullptr);
            ::_exit(127);
        }
        // Until the lock is taken: our own try fails then.
        for (int i = 0; i < 500; i++) {
            ZInstanceLock probe;
            if (!probe.TryAcquire(ZString::FromUTF8(file))) return;
            probe.Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "flock did not take " << file;
    }
    ~HeldLock() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

private:
    pid_t pid = -1;
};

TEST_F(ProgramRun, ASecondInstanceEndsWithOneAndLeavesTheFirstOnesLogAlone) {
    const std::string lockFile = ProgramInstanceLockFile().ToStdString();
    EXPECT_EQ(lockFile, temp.Sub("run") + "/CorvimontTessarayMutexForSingleInstancePC.lock");
    temp.WriteFile("home/.config/Corvimont/Downloader/log.txt", "the first instance's log\r\n");
    HeldLock held(lockFile);

    EXPECT_EQ(Run({"/silent", "DemoSynth"}), 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_NE(reason.Text().find("Another instance of Tessaray is already running!"), std::string::npos)
        << reason.Text();

    EXPECT_EQ(Run({}), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], "Information: Another instance of Tessaray is already running!");
    EXPECT_EQ(LogText(), "the first instance's log\r\n");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ProgramRun, TheInstanceLockIsNoLinkAndOnlyTheOwnersFile) {
    const std::string lockFile = ProgramInstanceLockFile().ToStdString();
    std::string target = temp.WriteFile("elsewhere", "keep");
    ASSERT_EQ(::symlink(target.c_str(), lockFile.c_str()), 0);
    EXPECT_EQ(Run({"/silent"}), 1);
    EXPECT_NE(reason.Text().find("could not be opened"), std::string::npos) << reason.Text();
    EXPECT_EQ(testsupport::ReadFileBytes(target), "keep");
    ::unlink(lockFile.c_str());

    // Without a runtime folder the lock lies in /tmp under the user's id.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(ProgramInstanceLockFile().ToStdString(),
              "/tmp/CorvimontTessarayMutexForSingleInstancePC-" + std::to_string(::geteuid()) + ".lock");
}

TEST_F(ProgramRun, ASilentRunInstallsFromTheServerAndKeepsTheCatalogueForALaterOfflineRun) {
    ServeCatalogue();
    WritePackageSettings(server.HostAndPort());
    ASSERT_EQ(Run({"/silent", "DemoSynth"}), 0) << reason.Text() << LogText();
    EXPECT_EQ(reason.Text(), "");
    EXPECT_TRUE(Exists(vst + "/DemoSynth.dll")) << LogText();
    for (const char* line :
         {"\nTessaray()\r\n", "Tessaray is in ONLINE mode\r\n", "\nStarting download thread ...\r\n",
          "Download thread started.\r\n", "\nAll Tessaray controls were created successfully.\r\n",
          "\nClosing the Tessaray, error code: 0\r\n"})
        EXPECT_TRUE(LogHas(line)) << line << LogText();
    // The closing line is the last one.
    const std::string closing = "\nClosing the Tessaray, error code: 0\r\n";
    EXPECT_EQ(LogText().rfind(closing), LogText().size() - closing.size()) << LogText();
    // What the window's destructor wrote.
    // The installed kernel's version, which the install took over.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "InstalledVersion"), "17.00");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckOffInstallerMac"), "0");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckBeta"), "1");
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "VST64PluginsPath"), vst);
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "ServerHost"), server.HostAndPort());
    EXPECT_NE(DataFile("SettingsPlugins.xml").find("<TessarayPluginsSettings"), std::string::npos);
    EXPECT_NE(DataFile("Settings.xml").find("<TessarayAddonsSettings"), std::string::npos);
    // The local copies a run without the server works from.
    for (const char* copy :
         {"ZInstallerDefinition.zbx", "PRODUCTSX.xml", "ZINSTALLERDATABASE.zbx", "Uninstall"})
        EXPECT_TRUE(Exists(logFolder + "/" + copy)) << copy;

    // Offline (nothing listens there any more), the uninstall works from them.
    ChangePackageSetting("ServerHost", DeadHost());
    ASSERT_EQ(Run({"/silent", "/uninstall", "DemoSynth"}), 0) << reason.Text() << LogText();
    EXPECT_TRUE(LogHas("Tessaray is in OFFLINE mode!\r\n"));
    EXPECT_TRUE(LogHas("\nOFFLINE mode: PRODUCTSX.xml successfully loaded.\r\n"));
    EXPECT_FALSE(Exists(vst + "/DemoSynth.dll")) << LogText();
}

TEST_F(ProgramRun, ASilentRunOfflineEndsWithTwoAtOnce) {
    std::string goneHost = DeadHost();
    // The copies of an earlier online run.
    ServeCatalogue();
    WritePackageSettings(server.HostAndPort());
    ASSERT_EQ(Run({"/silent", "/uninstall"}), 0) << reason.Text() << LogText();
    WritePackageSettings(goneHost);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"/silent", "DemoSynth"}), 2) << LogText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(LogHas("\nClosing Tessaray, error code: 2\r\n")) << LogText();
    EXPECT_FALSE(LogHas("Starting download thread"));
    EXPECT_NE(reason.Text().find("cannot be reached"), std::string::npos) << reason.Text();
}

TEST_F(ProgramRun, AServerStallingWhileTheCatalogueLoadsEndsTheRunAsTimedOut) {
    ServeCatalogue();
    testsupport::HttpFault stall;
    stall.stall = true;
    server.SetFault("/download/ConnectionTest.pkgz", stall);
    WritePackageSettings(server.HostAndPort(), {{"SilentTimeoutSeconds", "1"}});
    // The connection test gives up with the run's time, so the run looks
    // offline, and without copies of the catalogue it cannot go on: its
    // time-out is the reason, not the missing copies.
    EXPECT_EQ(Run({"/silent", "DemoSynth"}), 1) << reason.Text() << LogText();
    EXPECT_NE(reason.Text().find("The run did not end within 1 seconds; it was at: "), std::string::npos)
        << reason.Text();
    EXPECT_TRUE(LogHas("The silent run timed out.\r\n")) << LogText();
    const std::string closing = "\nClosing the Tessaray, error code: 1\r\n";
    EXPECT_EQ(LogText().rfind(closing), LogText().size() - closing.size()) << LogText();
}

} // namespace
} // namespace apptest
