/*
 * Tests loading a folder of offline installation data, the setup update that may come before it,
 * and the window status shown along the way. A load first looks for a newer setup in the folder;
 * if one is started, the folder is remembered and nothing is copied until the next load. Otherwise
 * the database, the addons and the package folder are copied, the package items are rebuilt and an
 * update is queued. The fixture builds the folder on disk, and the tests check the copied files,
 * the log and the recorded window calls.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <vector>

#include "installer/ZOfflineData.h"
#include "installer/ZUpdateCheck.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestText.h"

namespace installertest {
namespace {

using testsupport::Z;

// A shell script that writes its arguments, one to a line, into arguments.txt in its own folder.
// This lets a test see whether a setup was started and with which arguments.
const char kOfflineSetup[] = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n";

// Holds version 17.00.01, one step above the 17.00.00 that SetUp saves as installed. Without that
// difference there would be no update to queue.
const char kOfflineDatabase[] = "<db><packages name=\"Plugins_Effects\">"
                                "<v version=\"17.00.01\" time=\"2024-01-01 00:00:00\"/></packages></db>";

const char kMissingDatabase[] =
    "The folder with offline installation data is incomplete; the file ZINSTALLERDATABASE.zbx is missing.\n"
    "Please double-check that you have selected the correct folder with the offline installation data for "
    "loading.\nIf you are sure the folder path is correct, it is incomplete and you need to download the "
    "offline "
    "installation data again.";
const char kMissingPackages[] =
    "Folder with offline installation data is incomplete: missing folder with packages. "
    "\nPlease download the offline installation data again.";
constexpr char kLoaded[] = "Offline installation data has been successfully loaded.";

class OfflineDataTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        // The queue is a member of the fixture, so TearDown has to take this pointer back before
        // the fixture is destroyed.
        SetPackageQueueService(&queue);
        downloads = temp.MakeFolder("downloads");
        state->settings.downloadFolder = Z(downloads);
        offline = temp.MakeFolder("offline");
        state->settings.packageSettingsPath = Z(logFolder + "/SettingsPackage.xml");
        state->settings.checkAutoPkgUpdate = true;
        // The path Plugins/Effects belongs to the package name Plugins_Effects used in the saved
        // settings and the database. All three have to agree for the update to be found.
        LoadXmlText(state->catalogue.installerDefinition, "<d><files path=\"Plugins/Effects\"/></d>");
        // The package is installed at an older version than the offline data holds.
        ZXMLItem* saved = state->settings.packageSettings.AddSubItem(ZString("item"));
        saved->SetAttribute(ZHashedName("name"), ZVariant(ZString("Plugins_Effects")));
        saved->SetAttribute(ZHashedName("Installed"), ZVariant(ZString("1")));
        saved->SetAttribute(ZHashedName("Version"), ZVariant(ZString("17.00.00")));
    }
    void TearDown() override {
        SetPackageQueueService(nullptr);
        InstallerTest::TearDown();
    }

    // A complete offline folder.
    void MakeFolder(bool withDatabase = true, bool withPackages = true) {
        if (withDatabase) temp.WriteFile("offline/ZINSTALLERDATABASE.zbx", ZbxOf(kOfflineDatabase, true));
        if (withPackages) {
            temp.WriteFile("offline/PKG/Plugins/Effects/Plugins_Effects_17.00.01.pkgz", "package bytes");
            temp.WriteFile("offline/PKG/Plugins/Effects/Plugins_Effects_17.00.01.pkgz.md5", "list");
        }
        // The addon files are 300, 100 and 600 bytes long, 1000 together, and the expected
        // progress values are computed from these sizes. The text file after them has no addon
        // extension and must not be copied.
        temp.WriteFile("offline/Drums.brasslepack", std::string(300, 'd'));
        temp.WriteFile("offline/Drums.brasslepack.md5", std::string(100, 'm'));
        temp.WriteFile("offline/Strings.zproduct", std::string(600, 's'));
        temp.WriteFile("offline/notes.txt", "not an addon");
    }

    void Load() { OnLoadOfflineInstallData(*state, Z(offline)); }

    std::string Read(const std::string& path) { return testsupport::ReadFileBytes(path); }
    bool Exists(const std::string& path) { return FileExists(Z(path)); }

    ZPackageQueueService queue;
    std::string downloads, offline;
};

// Follows a complete load from the files on disk to the queued update. The database and packages
// go to the user data folder, here the log folder, while the addons go to the download folder.
TEST_F(OfflineDataTest, ACompleteFolderIsCopiedLoadedAndUpdated) {
    MakeFolder();
    Load();
    EXPECT_EQ(Read(logFolder + "/ZINSTALLERDATABASE.zbx"), ZbxOf(kOfflineDatabase, true));
    EXPECT_EQ(Read(logFolder + "/PKG/Plugins/Effects/Plugins_Effects_17.00.01.pkgz"), "package bytes");
    EXPECT_EQ(Read(downloads + "/Drums.brasslepack"), std::string(300, 'd'));
    EXPECT_EQ(Read(downloads + "/Drums.brasslepack.md5"), std::string(100, 'm'));
    EXPECT_EQ(Read(downloads + "/Strings.zproduct"), std::string(600, 's'));
    EXPECT_FALSE(Exists(downloads + "/notes.txt"));
    EXPECT_TRUE(state->offlinePackagesFound);

    // The package items were rebuilt from the new database and the update queued.
    ASSERT_EQ(state->catalogue.packageItems.Count(), 1);
    EXPECT_EQ(state->catalogue.GetPackageItem(0)->currentVersion, "17.00.01");
    EXPECT_EQ(state->catalogue.GetPackageItem(0)->download, 1);
    EXPECT_EQ(state->work.queueKind, kQueueUpdate);
    EXPECT_EQ(ui.offlineControlUpdates, 1);
    EXPECT_EQ(ui.BoxTexts("information"), std::vector<std::string>{kLoaded});
    EXPECT_EQ(state->work.statusText, ZString(kLoaded));

    // Progress by bytes copied: 100, 400 and 1000 of 1000 (names in sorted order), then 1.
    std::vector<double> values;
    for (const auto& p : ui.progress)
        values.push_back(p.value);
    // The addon sizes add up in steps: 300 of 1000 gives 0.3, another 100 gives 0.4 and the last
    // 600 give 1.0. The second 1.0 is the closing value.
    EXPECT_EQ(values, (std::vector<double>{0.3, 0.4, 1.0, 1.0}));
    EXPECT_NE(
        std::find(ui.calls.begin(), ui.calls.end(), "ProgressDialog Loading offline installation data..."),
        ui.calls.end());
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "ProgressHide"), ui.calls.end());

    EXPECT_TRUE(LogHasLine("\nOnLoadOfflineInstallData(), path: " + offline));
    EXPECT_TRUE(LogHasLine("\nCopying file : " + offline + "/ZINSTALLERDATABASE.zbxto user data..."));
    EXPECT_TRUE(LogHasLine("Copying file: " + offline + "/Drums.brasslepack to " + downloads));
    EXPECT_TRUE(
        LogHasLine("\nCopying folder '(UP)PKG' from : " + offline + "to user data folder: " + logFolder));
    EXPECT_TRUE(LogHasLine("\nAll mandatory offline installation data successfully loaded."));
    EXPECT_TRUE(LogHasLine("  info : " + std::string(kLoaded)));
    EXPECT_TRUE(LogHasLine("\nCheck for updates"));
}

// Size alone decides. The existing 300 bytes of x match the length of the offline file and stay,
// although the content differs. The other file has 17 bytes instead of 600 and is replaced.
TEST_F(OfflineDataTest, AddonsOfTheSameSizeAreNotCopiedAgain) {
    MakeFolder();
    temp.WriteFile("downloads/Drums.brasslepack", std::string(300, 'x'));
    temp.WriteFile("downloads/Strings.zproduct", "older and shorter");
    Load();
    EXPECT_EQ(Read(downloads + "/Drums.brasslepack"), std::string(300, 'x'));
    EXPECT_EQ(Read(downloads + "/Strings.zproduct"), std::string(600, 's'));
}

// The addons add up to 0 bytes, so a plain division of copied by total bytes would be 0 / 0 and
// give a value that is not a number. Each reported value has to be 1 instead, and the empty file
// is still copied.
TEST_F(OfflineDataTest, EmptyAddonFilesDoNotBreakTheProgress) {
    temp.WriteFile("offline/ZINSTALLERDATABASE.zbx", ZbxOf(kOfflineDatabase, true));
    temp.WriteFile("offline/PKG/Plugins/Effects/x.pkgz", "p");
    temp.WriteFile("offline/Empty.zproduct", "");
    temp.WriteFile("offline/Empty.zproduct.md5", "");
    Load();
    ASSERT_FALSE(ui.progress.empty());
    for (const auto& p : ui.progress) {
        EXPECT_TRUE(std::isfinite(p.value));
        EXPECT_EQ(p.value, 1.0);
    }
    EXPECT_TRUE(Exists(downloads + "/Empty.zproduct"));
}

// Checks both kinds of missing data on one state, one after the other. A missing database stops
// the load before anything is copied. Missing packages stop it later, when the database and addons
// are already in place, and then no update check runs. The progress display has to be hidden after
// a failure as well.
TEST_F(OfflineDataTest, IncompleteFoldersAreReported) {
    // Without the database nothing is copied.
    MakeFolder(false, true);
    Load();
    EXPECT_EQ(ui.BoxTexts("error"), std::vector<std::string>{kMissingDatabase});
    EXPECT_FALSE(Exists(downloads + "/Strings.zproduct"));
    EXPECT_FALSE(Exists(logFolder + "/PKG"));

    // Without the packages the database and the addons are in, nothing more.
    ui.boxes.clear();
    ZFile::DeleteFolder(Z(offline + "/PKG"));
    temp.WriteFile("offline/ZINSTALLERDATABASE.zbx", ZbxOf(kOfflineDatabase, true));
    Load();
    ASSERT_FALSE(ui.BoxTexts("error").empty());
    EXPECT_EQ(ui.BoxTexts("error").back(), kMissingPackages);
    EXPECT_FALSE(Exists(logFolder + "/PKG"));
    EXPECT_TRUE(Exists(logFolder + "/ZINSTALLERDATABASE.zbx"));
    EXPECT_TRUE(Exists(downloads + "/Strings.zproduct"));
    EXPECT_FALSE(state->offlinePackagesFound);
    EXPECT_FALSE(LogHasLine("\nCheck for updates"));
    EXPECT_EQ(state->work.queueKind, kQueueNone);
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "ProgressHide"), ui.calls.end());
}

// Compares against 01.18, although the file names use an underscore instead of the dot. The major
// number decides first: 00_19 is older despite its 19, and 02_00 is newer despite its 00. A
// missing leading zero does no harm, as 1_20 shows, and an incomplete or empty version is not
// newer.
TEST(SetupVersions, OnlyANewerSetupIsOffered) {
    struct Case {
        const char* setup;
        bool newer;
    };
    const Case cases[] = {{"01_19", true},  {"01_18", false}, {"00_19", false}, {"02_00", true},
                          {"01_17", false}, {"01", false},    {"1_20", true},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerSetupVersion(ZString::FromUTF8(c.setup), ZString("01.18")), c.newer) << c.setup;
}

// With automatic setup updates on, the newer setup is started without a question and the window
// closes. The folder path is stored in the package settings, and the second load, made on the same
// state, takes the place of the restarted program.
TEST_F(OfflineDataTest, ANewerSetupRestartsAndTheLoadingResumesOnce) {
    MakeFolder();
    temp.WriteFile("offline/Tessaray_01_18_setup.exe", kOfflineSetup);
    temp.WriteFile("offline/Tessaray_01_19_setup.exe", kOfflineSetup);
    state->settings.checkAutoSelfUpdate = true;
    Load();
    EXPECT_EQ(ui.BoxTexts("informationOk"),
              std::vector<std::string>{"A new version 01_19 of Tessaray is available. Updating now."});
    EXPECT_TRUE(ui.mainWindowClosed);
    EXPECT_EQ(state->settings.packageSettings.GetAttributeText(ZHashedName("OfflineDataStartupPath")),
              Z(offline));
    // The process number must be positive before waitpid gets it, since 0 or a negative number
    // would wait for other children. The wait also makes sure that the script has finished writing
    // arguments.txt before the file is read.
    ASSERT_GT(state->selfUpdate.launchedSetupProcess, 0);
    int status = 0;
    ASSERT_EQ(waitpid(state->selfUpdate.launchedSetupProcess, &status, 0),
              state->selfUpdate.launchedSetupProcess);
    EXPECT_EQ(Read(offline + "/arguments.txt"), "/silent\n/run\n");
    // Nothing was loaded before the restart.
    EXPECT_FALSE(Exists(logFolder + "/ZINSTALLERDATABASE.zbx"));

    // After the restart the stored folder loads once, without a second offer.
    ui.boxes.clear();
    // Reset so that the check after the second load would notice another start.
    state->selfUpdate.launchedSetupProcess = 0;
    Load();
    EXPECT_EQ(state->selfUpdate.launchedSetupProcess, 0);
    EXPECT_TRUE(ui.BoxTexts("informationOk").size() <= 1u);
    for (const std::string& text : ui.BoxTexts("informationOk"))
        EXPECT_EQ(text.find("A new version 01_19 of Tessaray"), std::string::npos);
    EXPECT_EQ(state->settings.packageSettings.GetAttributeText(ZHashedName("OfflineDataStartupPath")), "");
    // The stored path has to be emptied in the saved file as well as in memory. Otherwise the next
    // program start would still find it.
    EXPECT_NE(Read(logFolder + "/SettingsPackage.xml").find("OfflineDataStartupPath=\"\""),
              std::string::npos);
    EXPECT_TRUE(state->offlinePackagesFound);
}

// Of the three setups 00_19 is too old and 01_19 is the first newer one. One answer is prepared,
// and after that No the scan does not go on to 01_20. Loading then continues as if there were no
// setup, and no arguments.txt appears.
TEST_F(OfflineDataTest, DecliningTheSetupLoadsTheFolder) {
    MakeFolder();
    temp.WriteFile("offline/Tessaray_00_19_setup.exe", kOfflineSetup);
    temp.WriteFile("offline/Tessaray_01_19_setup.exe", kOfflineSetup);
    temp.WriteFile("offline/Tessaray_01_20_setup.exe", kOfflineSetup);
    state->settings.checkAutoSelfUpdate = false;
    ui.questionAnswers = {false};
    Load();
    // The first newer one is asked about; No ends the scan.
    EXPECT_EQ(ui.BoxTexts("question"),
              std::vector<std::string>{
                  "A new version 01_19 of Tessaray is available. Would you like to update now?"});
    EXPECT_FALSE(ui.mainWindowClosed);
    EXPECT_EQ(state->selfUpdate.launchedSetupProcess, 0);
    EXPECT_TRUE(state->offlinePackagesFound);
    EXPECT_FALSE(Exists(offline + "/arguments.txt"));
}

TEST_F(OfflineDataTest, AFinishedOfflineFolderIsAnnounced) {
    state->offline.offlineFolder = ZString("/media/stick/Offline");
    state->offline.offlinePreparationFinished = 1;
    OnOfflineFolderCreated(*state);
    // The flag goes from 1 back to 0 once the folder has been announced, so the same folder is not
    // reported again.
    EXPECT_EQ(state->offline.offlinePreparationFinished.load(), 0);
    EXPECT_EQ(
        state->work.statusText,
        ZString(
            "Folder '/media/stick/Offline' containing offline installation data is successfully created!"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, "informationOk");
    EXPECT_TRUE(ui.boxes[0].markup);
    EXPECT_EQ(ui.boxes[0].title, "Information");
    EXPECT_EQ(ui.boxes[0].text, "Offline installation data successfully created at: <p><p "
                                "singleline=1><b>/media/stick/Offline</b><p><p>"
                                "Copy this folder i.e. to an external drive, and on the target computer, "
                                "click the <cgreen>Load offline "
                                "installatin data</cgreen> button ");
    EXPECT_TRUE(LogHasLine("Offline folder successfully created!"));
    EXPECT_TRUE(LogHasLine(std::string(289, '=')));
}

// Reporting a status just stores it; the controls change when the display is refreshed. During a
// running installation the refresh leaves the window alone, with no calls and no repaint. Once the
// flag is 0, the stored text and the 0.5 reach controls 1 and 2, the bar with a range from 0 to 1.
TEST_F(OfflineDataTest, TheStatusDisplayFollowsTheSharedStatus) {
    ui.SetControl(ZInstallerControl::StatusCaption, 1);
    ui.SetControl(ZInstallerControl::ProgressBar, 2);
    ReportWindowStatus(*state, ZString("Working"), true, 0.5);
    state->work.installationRunning = 1;
    RefreshStatusDisplay(*state);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(ui.windowInvalidations, 0);

    state->work.installationRunning = 0;
    RefreshStatusDisplay(*state);
    EXPECT_EQ(ui.ControlOf(1).caption, "Working");
    EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "ProgressBar 2 0.000000 1.000000 0.500000"),
              ui.calls.end());
    EXPECT_EQ(ui.windowInvalidations, 1);
}

} // namespace
} // namespace installertest
