/*
 * Tests the self update from the version list to the running setup, against a local HTTP server
 * and a temporary home folder. CheckSelfUpdate fetches the list, compares its last entry with the
 * installed version 01.18 and, when they differ, stores the named setup and leaves its path and
 * verdict in state->selfUpdate; LaunchSelfUpdateSetup then starts that file.
 * DownloadSelfUpdateSetup fills the offline folder by the same kind of download. The setups that
 * get started are small shell scripts that write down how they were called, so a test can tell
 * whether and with what arguments one ran.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZServerClient.h"
#include "io/ZHashStream.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace installertest {
namespace {

using testsupport::TestHttpServer;

// Writes its own path and each argument on a line of its own to arguments.txt beside itself. A
// setup at /x/s.exe started with /silent and /run leaves the three lines /x/s.exe, /silent and
// /run; no such file means no setup ran.
const char kSetupBytes[] = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n";

// The group name is what the check looks up, so a list under another name counts as one without a
// matching version.
std::string VersionList(const std::string& entries, const std::string& group = "AVAILABLE_VERSIONS_PC") {
    return "<versions><tessaray_installers name=\"" + group + "\">" + entries +
           "</tessaray_installers></versions>";
}

std::string Entry(const std::string& version, const std::string& setup) {
    return "<tessaray version=\"" + version + "\" setupname=\"" + setup + "\"/>";
}

// Waits for the launched setup and returns what it recorded.
std::string WaitForSetup(int32_t pid, const std::string& folder) {
    int status = 0;
    // The launcher returns the id of a child of this process. Waiting for its end comes first,
    // since arguments.txt may be missing or half written until then.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return testsupport::ReadFileBytes(folder + "/arguments.txt");
}

class SelfUpdateTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(server.HostAndPort()));
        state->downloadHost = ZServerAddress::FromText(ZString::FromUTF8(server.HostAndPort()));
        // Only the name is set. Tests that want the folder make it, and others put a plain file in
        // its place to make writing fail.
        downloads = temp.Sub("home/Downloads");
    }

    void ServeList(const std::string& xml) { server.AddFile("/download/TESSARAYDATABASE.xml", xml); }

    std::vector<std::string> Requests() {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests())
            paths.push_back(r.Path());
        return paths;
    }

    TestHttpServer server;
    std::string downloads;
};

TEST_F(SelfUpdateTest, VersionRuleComparesWholeTextsForEquality) {
    struct Case {
        const char* list;
        int upToDate;
        const char* newest;
    };
    // Every list is held against the installed version 01.18 as plain text, with no idea of older
    // or newer.
    const Case cases[] = {
        {"<tessaray version=\"01.19\" setupname=\"Tessaray_01_19_setup.exe\"/>", 0, "01.19"},
        // An older listed version is a new version too.
        {"<tessaray version=\"01.17\" setupname=\"Tessaray_01_17_setup.exe\"/>", 0, "01.17"},
        // A trailing blank makes the texts differ.
        {"<tessaray version=\"01.18 \" setupname=\"Tessaray_01_18_setup.exe\"/>", 0, "01.18 "},
        {"<tessaray version=\"01.18\" setupname=\"Tessaray_01_18_setup.exe\"/>", 1, "01.18"},
        // Only the last child counts.
        {"<tessaray version=\"01.19\" setupname=\"a.exe\"/><TESSARAY version=\"01.18\" setupname=\"b.exe\"/>",
         1, "01.18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ServeList(VersionList(c.list));
        // The setups have to be there: a failed download would put the verdict back to up to date
        // and hide the result of the comparison.
        server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
        server.AddFile("/download/tessaray/Tessaray_01_17_setup.exe", kSetupBytes);
        server.AddFile("/download/tessaray/Tessaray_01_18_setup.exe", kSetupBytes);
        // Set to 1 each round, so a verdict of 0 comes from this list and not from the round
        // before.
        state->selfUpdate.upToDate = 1;
        CheckSelfUpdate(*state);
        EXPECT_EQ(state->selfUpdate.upToDate, c.upToDate);
        EXPECT_EQ(state->selfUpdate.newestVersion.ToStdString(), c.newest);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SelfUpdateTest, DownloadsTheNewSetupIntoTheDownloadsFolder) {
    temp.MakeFolder("home/Downloads");
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 0);
    std::string setup = downloads + "/Tessaray_01_19_setup.exe";
    EXPECT_EQ(state->selfUpdate.setupPath.ToStdString(), setup);
    EXPECT_EQ(testsupport::ReadFileBytes(setup), kSetupBytes);
    EXPECT_TRUE(
        LogHasLine("\nTessaray update check, is this version up to date? : 0\nTessaray currently installed "
                   "version: 01.18 Tessaray newest available version: 01.19"));
    EXPECT_TRUE(LogHasLine("Performing Tessaray self update..."));
    EXPECT_TRUE(LogHasLine("Tessaray  installer sucesfully copied to: " + setup));
    EXPECT_TRUE(ui.questionAnswers.empty());
    EXPECT_TRUE(ui.BoxTexts("question").empty());
    // The progress dialog ends at 1 and is hidden.
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.back().value, 1.0);
    EXPECT_EQ(ui.calls.back(), "ProgressHide");

    // The run operation launches it with the two switches.
    int32_t pid = LaunchSelfUpdateSetup(state->selfUpdate.setupPath);
    // The script's $0 is the full path, so the setup is started by the very path the check stored.
    EXPECT_EQ(WaitForSetup(pid, downloads), setup + "\n/silent\n/run\n");
    struct stat st;
    ASSERT_EQ(stat(setup.c_str(), &st), 0);
    // A downloaded file has no right to run by itself; without the owner's execute bit the launch
    // could not succeed.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(LogHasLine("Launching new Tessaray setup for update."));
    EXPECT_TRUE(LogHasLine("Launched new Tessaray setup for update."));
}

TEST_F(SelfUpdateTest, AnUnwritableDownloadsFolderFallsBackToTheProfileTemporaryFolder) {
    // A file where the Downloads folder should be: nothing can be written below it.
    temp.WriteFile("home/Downloads", "not a folder");
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 0);
    std::string fallback = temp.Sub("home/AppData/Local/Temp/Tessaray/Tessaray_01_19_setup.exe");
    // The second attempt goes to the profile's temporary folder, and its path, not the first one,
    // must be what is stored for the launch.
    EXPECT_EQ(state->selfUpdate.setupPath.ToStdString(), fallback);
    EXPECT_EQ(testsupport::ReadFileBytes(fallback), kSetupBytes);
    bool logged = false;
    // The first failure is logged and shows no box, because the second folder worked. Only the
    // start of the line is compared, as the reason follows it.
    for (const std::string& line : LogLines())
        logged |= line.rfind("Cannot perform Tessaray self update, error: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SelfUpdateTest, BothFoldersUnwritableShowsTheErrorAndStaysUpToDate) {
    temp.WriteFile("home/Downloads", "not a folder");
    // A plain file named AppData blocks the fallback as well, as its folder lies below that name.
    temp.WriteFile("home/AppData", "not a folder");
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
    CheckSelfUpdate(*state);
    // With no setup stored there is nothing to launch, so the verdict goes back to 1 and the user
    // gets one box with the way to install by hand.
    EXPECT_EQ(state->selfUpdate.upToDate, 1);
    ASSERT_EQ(ui.BoxTexts("error").size(), 1u);
    EXPECT_EQ(ui.BoxTexts("error")[0].rfind("Cannot perform Tessaray self update, error: ", 0), 0u);
    EXPECT_NE(ui.BoxTexts("error")[0].find("\nPlease download and install Tessaray manually from:"),
              std::string::npos);
}

TEST_F(SelfUpdateTest, BrokenListsReportTheCorruptListAndStayUpToDate) {
    // In turn: a last child of another kind, a group under another name, an entry without a setup
    // name, text that is not complete XML, and three setup names that are not plain file names.
    // Since the last child counts, the good entry before the stray element does not help.
    const std::string lists[] = {
        VersionList(Entry("01.19", "a.exe") + "<other/>"),
        VersionList(Entry("01.19", "a.exe"), "AVAILABLE_VERSIONS_MAC"),
        VersionList("<tessaray version=\"01.19\"/>"),
        "<versions><broken",
        // A setup name that would leave the Downloads folder.
        VersionList(Entry("01.19", "../Tessaray_01_19_setup.exe")),
        VersionList(Entry("01.19", "sub/Tessaray_01_19_setup.exe")),
        VersionList(Entry("01.19", "..")),
    };
    for (const std::string& list : lists) {
        SCOPED_TRACE(list);
        ui.boxes.clear();
        ServeList(list);
        state->selfUpdate.upToDate = 1;
        CheckSelfUpdate(*state);
        EXPECT_EQ(state->selfUpdate.upToDate, 1);
        ASSERT_EQ(ui.BoxTexts("error").size(), 1u);
        EXPECT_EQ(
            ui.BoxTexts("error")[0].rfind(
                "Downloaded list of available Tessaray versions is corrupt, self update will not work. It is "
                "recommended to reinstall this app and send this message to our support. Error: ",
                0),
            0u);
    }
    // The reason is logged once as it stands, with a closing blank, and once inside the full
    // message without it.
    EXPECT_TRUE(
        LogHasLine("No corresponding Tessaray version found in TESSARAYDATABASE! XML is corrupted. "));
    EXPECT_TRUE(
        LogHasLine("Downloaded list of available Tessaray versions is corrupt, self update will not work. "
                   "Error: No corresponding Tessaray version found in TESSARAYDATABASE! XML is corrupted."));
    // Nothing but the list was ever asked for: a bad entry is refused before a setup is fetched.
    for (const std::string& path : Requests())
        EXPECT_EQ(path, "/download/TESSARAYDATABASE.xml");
}

TEST_F(SelfUpdateTest, AMissingListIsReportedWithTheFixedText) {
    server.AddStatus("/download/TESSARAYDATABASE.xml", 404, "Not Found");
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 1);
    ASSERT_EQ(ui.BoxTexts("error").size(), 1u);
    EXPECT_EQ(
        ui.BoxTexts("error")[0].rfind("Could not download Tessaray version list - TESSARAYDATABASE.xml.\n"
                                      "Please check your internet connection.\n\n",
                                      0),
        0u);
    EXPECT_TRUE(
        LogHasLine("Could not download Tessaray version list - TESSARAYDATABASE.xml.\nPlease check your "
                   "internet connection.\n\n"));

    // Silent: the same without the box; offline: nothing is fetched at all.
    ui.boxes.clear();
    state->run.SilentMode = 1;
    CheckSelfUpdate(*state);
    EXPECT_TRUE(ui.boxes.empty());
    size_t before = server.Requests().size();
    state->offlineMode = true;
    // Set to 0 first, since only then the 1 below proves that the offline road sets the verdict
    // itself.
    state->selfUpdate.upToDate = 0;
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 1);
    EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(SelfUpdateTest, WithoutAutomaticUpdateTheUserIsAsked) {
    temp.MakeFolder("home/Downloads");
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
    state->settings.packageSettings.SetAttribute(ZHashedName("CheckAutoSelfUpdate"), ZVariant(ZString("0")));

    // A no counts as up to date, and the setup must not even be requested.
    ui.questionAnswers = {false};
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 1);
    ASSERT_EQ(ui.BoxTexts("question").size(), 1u);
    EXPECT_EQ(ui.BoxTexts("question")[0],
              "A new version 01.19 of Tessaray is available.Would you like to update now ? ");
    EXPECT_EQ(Requests(), std::vector<std::string>{"/download/TESSARAYDATABASE.xml"});

    // The same check runs again from the start, fetching the list once more; this time the yes
    // lets it go on to the download.
    ui.questionAnswers = {true};
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(downloads + "/Tessaray_01_19_setup.exe"), kSetupBytes);
}

TEST_F(SelfUpdateTest, ASetupAlreadyInDownloadsIsReplacedByThisRunsDownload) {
    // Whatever lies there, even a link to another file, is not what is started.
    temp.MakeFolder("home/Downloads");
    std::string elsewhere = temp.WriteFile("elsewhere.sh", "#!/bin/sh\necho planted\n");
    // A link is the hard case: writing to the path as it is would follow it and overwrite
    // elsewhere.sh, so the old entry has to be replaced and not filled.
    ASSERT_EQ(symlink(elsewhere.c_str(), (downloads + "/Tessaray_01_19_setup.exe").c_str()), 0);
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", kSetupBytes);
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 0);
    std::string setup = downloads + "/Tessaray_01_19_setup.exe";
    struct stat st;
    // lstat looks at the entry itself; stat would follow a remaining link and report a regular
    // file either way.
    ASSERT_EQ(lstat(setup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testsupport::ReadFileBytes(setup), kSetupBytes);
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere), "#!/bin/sh\necho planted\n");
}

TEST_F(SelfUpdateTest, AFailedSetupDownloadWritesNothing) {
    temp.MakeFolder("home/Downloads");
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    server.AddStatus("/download/tessaray/Tessaray_01_19_setup.exe", 404, "Not Found");
    CheckSelfUpdate(*state);
    EXPECT_EQ(state->selfUpdate.upToDate, 1);
    // The failure comes before anything is written, so no empty or partial setup may be left, and
    // unlike two unwritable folders it shows no box.
    EXPECT_FALSE(FileExists(ZString::FromUTF8(downloads + "/Tessaray_01_19_setup.exe")));
    bool logged = false;
    for (const std::string& line : LogLines())
        logged |= line.rfind("Download error: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SelfUpdateTest, ASetupLongerThanItsCeilingIsNotReadAndWritesNothing) {
    // The setup is held in memory whole: a reply claiming more than a setup
    // may have is refused before its body is read.
    const std::string request = "/download/tessaray/Tessaray_01_19_setup.exe";
    // The length is one byte above the ceiling while the body is just the short script. The
    // refusal therefore has to come from the header, as the bytes themselves would fit.
    server.AddRawReply(request, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kSetupCeiling + 1) +
                                    "\r\n\r\n" + kSetupBytes);
    ServeList(VersionList(Entry("01.19", "Tessaray_01_19_setup.exe")));
    state->offline.offlineFolder = ZString::FromUTF8(temp.MakeFolder("offline"));
    temp.MakeFolder("home/Downloads");
    // Both callers of the download have to keep the same limit, each with its own target folder.
    struct Road {
        const char* name;
        std::function<void()> run;
        std::string setup;
    };
    const Road roads[] = {
        {"the update check", [&] { CheckSelfUpdate(*state); }, downloads + "/Tessaray_01_19_setup.exe"},
        {"the offline folder", [&] { DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_19_setup.exe")); },
         temp.Sub("offline/Tessaray_01_19_setup.exe")},
    };
    const std::string tooLong =
        "The file is longer than the " + std::to_string(kSetupCeiling) + " bytes such a file may have.";
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.run();
        EXPECT_FALSE(FileExists(ZString::FromUTF8(road.setup)));
        EXPECT_NE(LogText().find("Download error: " + tooLong), std::string::npos) << LogText();
    }
}

TEST_F(SelfUpdateTest, LaunchRefusesWhatIsNotAPlainSetupFile) {
    std::string folder = temp.MakeFolder("setups");
    std::string real = temp.WriteFile("setups/Tessaray_01_19_setup.exe", kSetupBytes);
    ASSERT_EQ(symlink(real.c_str(), (folder + "/Tessaray_01_20_setup.exe").c_str()), 0);
    temp.MakeFolder("setups/Tessaray_01_21_setup.exe");
    // The link and the path with .. both lead to the real script, so the refusal goes by the form
    // of the path and the kind of file, not by what is reached.
    const std::string refused[] = {
        "setups/Tessaray_01_19_setup.exe",    // relative
        folder + "/Tessaray_01_20_setup.exe", // a link
        folder + "/Tessaray_01_21_setup.exe", // a folder
        folder + "/missing_setup.exe",        folder + "/../setups/Tessaray_01_19_setup.exe",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_THROW(LaunchSelfUpdateSetup(ZString::FromUTF8(path)), ZException);
    }
    EXPECT_FALSE(FileExists(ZString::FromUTF8(folder + "/arguments.txt")));
}

TEST_F(SelfUpdateTest, LaunchChecksTheDigestListBesideTheSetup) {
    std::string folder = temp.MakeFolder("offline");
    std::string setup = temp.WriteFile("offline/Tessaray_01_19_setup.exe", kSetupBytes);
    // sizeof counts the closing zero byte of the literal, which is not part of the file.
    std::string size = std::to_string(sizeof kSetupBytes - 1);
    // The size is right and the digest is not, so the digest alone must stop the launch.
    temp.WriteFile("offline/Tessaray_01_19_setup.exe.md5",
                   "x\n" + size + "\n\n" + std::string(32, '0') + "\n");
    try {
        LaunchSelfUpdateSetup(ZString::FromUTF8(setup));
        ADD_FAILURE() << "a setup that does not match its list was started";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(),
                  "The setup \"" + setup + "\" does not match its digest list; it is not started.");
    }
    EXPECT_FALSE(FileExists(ZString::FromUTF8(folder + "/arguments.txt")));

    // A matching list (digest in any case) lets it start.
    std::string digest = Md5Hex(kSetupBytes);
    for (char& c : digest)
        c = (char)tolower(c);
    temp.WriteFile("offline/Tessaray_01_19_setup.exe.md5", "x\n" + size + "\n\n" + digest + "\n");
    int32_t pid = LaunchSelfUpdateSetup(ZString::FromUTF8(setup));
    EXPECT_EQ(WaitForSetup(pid, folder), setup + "\n/silent\n/run\n");
}

// A block digest list for bytes of at most 1 MiB, digest in lower case.
std::string SmallDigestList(const std::string& bytes) {
    std::string digest = Md5Hex(bytes);
    for (char& c : digest)
        c = (char)tolower(c);
    // Four lines: a first line, the size in bytes, an empty line and the digest. So few bytes make
    // a single block, hence a single digest.
    return "x\n" + std::to_string(bytes.size()) + "\n\n" + digest + "\n";
}

TEST_F(SelfUpdateTest, OfflineFolderSetupsAreReplacedUnlessTheirDigestListMatches) {
    state->offline.offlineFolder = ZString::FromUTF8(temp.MakeFolder("offline"));
    const std::string setup = temp.Sub("offline/Tessaray_01_19_setup.exe");
    const std::string request = "/download/tessaray/Tessaray_01_19_setup.exe";
    server.AddFile(request, kSetupBytes);
    DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_19_setup.exe"));
    EXPECT_EQ(testsupport::ReadFileBytes(setup), kSetupBytes);
    // From here on the number of requests tells kept from fetched: 1 now, 2 after the damaged
    // setup, still 2 when the list matches, 3 after the mismatch and 4 for the missing one.
    EXPECT_EQ(Requests(), std::vector<std::string>{request});

    // A damaged setup of the same name, with no list to prove it, is replaced.
    temp.WriteFile("offline/Tessaray_01_19_setup.exe", std::string(kSetupBytes).substr(0, 10));
    DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_19_setup.exe"));
    EXPECT_EQ(testsupport::ReadFileBytes(setup), kSetupBytes);
    EXPECT_EQ(Requests().size(), 2u);

    // One that matches the list beside it is kept; one that does not is replaced.
    temp.WriteFile("offline/Tessaray_01_19_setup.exe.md5", SmallDigestList(kSetupBytes));
    DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_19_setup.exe"));
    EXPECT_EQ(Requests().size(), 2u);
    // The list from before stays and now no longer fits the file, which is what forces the new
    // download.
    temp.WriteFile("offline/Tessaray_01_19_setup.exe", "#!/bin/sh\nexit 1\n");
    DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_19_setup.exe"));
    EXPECT_EQ(testsupport::ReadFileBytes(setup), kSetupBytes);
    EXPECT_EQ(Requests().size(), 3u);

    // A missing setup is logged; a name that leaves the folder is refused.
    DownloadSelfUpdateSetup(*state, ZString("Tessaray_01_20_setup.exe"));
    EXPECT_NE(LogText().find(" \nsetup file: Tessaray_01_20_setup.exe"), std::string::npos);
    DownloadSelfUpdateSetup(*state, ZString("../Tessaray_01_19_setup.exe"));
    EXPECT_FALSE(FileExists(ZString::FromUTF8(temp.Sub("Tessaray_01_19_setup.exe"))));
    // The name with .. adds no request: it is refused before the server is asked, and nothing
    // appears outside the folder. None of these failures shows a box.
    EXPECT_EQ(Requests().size(), 4u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SelfUpdateTest, OfflineControlsChangeInTheirOrder) {
    ui.SetControl(ZInstallerControl::OfflinePcInstallerCheck, 1);
    ui.SetControl(ZInstallerControl::OfflineAddonsButton, 3);
    ui.SetControl(ZInstallerControl::InstallAllAddonsButton, 5);
    ui.SetControl(ZInstallerControl::ManualAddonsButton, 7);
    EnableOfflineControls(*state, false);
    std::vector<std::string> expected = {"SetEnabled 1 0", "SetEnabled 3 0", "SetEnabled 5 0",
                                         "SetEnabled 7 0"};
    // Only the four controls made above are reached, and the order of the calls is part of the
    // check.
    EXPECT_EQ(ui.calls, expected);
}

} // namespace
} // namespace installertest
