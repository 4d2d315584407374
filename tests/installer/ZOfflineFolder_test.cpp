// The offline installation folder prepared from a data folder and a download
// folder in a temporary home, with the setups served over loopback HTTP.

#include "installer/ZOfflineFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestText.h"

namespace {

using enginetest::TestEngine;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::TestHttpServer;

using testsupport::Z;

bool IsThere(const std::string& path) {
    return FileExists(Z(path));
}

// Gives every test its own home, download and data folders, loopback server and engine. A test
// fills engine.state through the helpers below and then calls PrepareOfflineFolder, which receives
// the engine twice because it takes two host interfaces (BareOfflineHost further down implements
// both).
class OfflineFolderTest : public ::testing::Test {
protected:
    OfflineFolderTest()
        : home_("HOME", temp.MakeFolder("home")), config_("XDG_CONFIG_HOME", nullptr),
          dataDirs_("XDG_DATA_DIRS", temp.Sub("home/share")) {
        // The member initialisers have already overridden the environment variables when this body
        // runs, so paths looked up after the reset come from the temporary home. Resetting before
        // the overrides would not give that.
        ResetSystemPathTable();
        downloads = temp.MakeFolder("downloads");
        data = temp.MakeFolder("data");
        // Sub only yields a path and creates nothing, so unless a test writes into it first, the
        // preparation has to create the offline folder itself.
        offline = temp.Sub("offline");
        engine.state.settings.downloadFolder = Z(downloads);
        engine.state.settings.dataFolder = Z(data);
        engine.state.offline.offlineFolder = Z(offline);
        // Setup downloads go to this address, so a setup exists for a test only if it registered
        // the file with server.AddFile.
        engine.state.downloadHost = ZServerAddress::FromText(Z(server.HostAndPort()));
        // Setup names are built from this version with its first '.' turned into '_': 01.19 gives
        // Tessaray_01_19_setup.exe.
        engine.state.selfUpdate.newestVersion = ZString("01.19");
        // One recognisable entry, which the first test reads back from the written
        // ZINSTALLERDATABASE.zbx.
        engine.state.catalogue.packageDatabase.SetName(ZString("database"));
        engine.state.catalogue.packageDatabase.AddSubItem(ZString("package"))
            ->SetAttribute(ZHashedName("name"), ZVariant(ZString("Kernel")));
    }
    // The table is reset again so that folders of this test's home are not carried into the next
    // test.
    ~OfflineFolderTest() override { ResetSystemPathTable(); }

    // A package in "PKG/<name>" whose file and block list lie in the data folder.
    ZPackageItem& AddDownloadedPackage(const char* name, const std::string& bytes) {
        ZPackageItem& package = engine.AddPackage(name);
        package.folder = ZString("PKG/") + ZString::FromNarrow(name);
        // For "Kernel" this gives PKG/Kernel/Kernel_1.0.pkgz, and the tests expect the same
        // relative path below the offline folder.
        std::string file = std::string("PKG/") + name + "/" + name + "_1.0.pkgz";
        temp.WriteFile("data/" + file, bytes);
        temp.WriteFile("data/" + file + ".md5", "md5 of " + std::string(name));
        return package;
    }
    // An addon whose file (when given) and block list lie in the download folder.
    ZDownloadItem& AddDownloadedAddon(const char* name, const std::string* bytes) {
        // The addon enters the catalogue in either case. With null bytes neither its file nor its
        // block list is written, which stands for an addon whose download is gone.
        ZDownloadItem& addon = engine.AddAddon(name);
        if (bytes) {
            temp.WriteFile(std::string("downloads/") + name + ".zproduct", *bytes);
            temp.WriteFile(std::string("downloads/") + name + ".zproduct.md5", "list");
        }
        return addon;
    }
    // The element hangs below the addon's catalogue element and the same pointer goes into
    // addon.updates, so both refer to one update. The last part of the url is the file name looked
    // for in the download folder: /download/addons/Beta2.zproduct means Beta2.zproduct.
    void AddUpdate(ZDownloadItem& addon, const std::string& url) {
        ZXMLItem* update = addon.catalogueElement->AddSubItem(ZString("update"));
        update->SetAttribute(ZHashedName("url"), ZVariant(Z(url)));
        addon.updates.Add(update);
    }
    std::vector<std::string> Boxes() { return engine.ui.Boxes(); }
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test. Each box text starts with its kind, as in "error:".
    bool HasBoxStartingWith(const std::string& prefix) {
        for (const std::string& box : Boxes())
            if (box.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Must stay the first member: home_ and dataDirs_ are initialised from it, and as members are
    // destroyed in reverse order the folder outlives the engine and the server that may still use
    // it.
    TempFolder temp;
    ScopedEnv home_, config_, dataDirs_;
    TestHttpServer server;
    std::string downloads, data, offline;
    TestEngine engine;
};

// The full run: two chosen addons, one with an update, two packages, the database and both setups,
// on top of the remains of an earlier preparation.
TEST_F(OfflineFolderTest, CopiesAddonsPackagesDatabaseAndSetups) {
    // Different lengths and letters, so a truncated or mixed-up copy shows in the byte comparisons
    // below.
    std::string alpha(3000, 'a'), beta(1000, 'b'), gamma(10, 'g');
    AddDownloadedAddon("Alpha", &alpha);
    ZDownloadItem& beta_ = AddDownloadedAddon("Beta", &beta);
    // The update's own file and block list must travel with Beta although only the addon's name is
    // on the offline list.
    AddUpdate(beta_, "/download/addons/Beta2.zproduct");
    temp.WriteFile("downloads/Beta2.zproduct", "update");
    temp.WriteFile("downloads/Beta2.zproduct.md5", "update list");
    AddDownloadedAddon("Gamma", &gamma); // not included
    // The names differ in case from the catalogue's "Alpha" and "Beta" on purpose: the selection
    // has to ignore case.
    engine.state.offline.offlineAddonNames.Add(ZString("alpha"));
    engine.state.offline.offlineAddonNames.Add(ZString("BETA"));
    AddDownloadedPackage("Kernel", "kernel bytes");
    AddDownloadedPackage("Strings", "strings bytes");

    // What the last preparation left: an old package folder and setups.
    temp.WriteFile("offline/PKG/Stale/Stale_0.9.pkgz", "old");
    // Setups of the older version 01_17 must go for both systems, including a .pkg although the
    // current mac setup is a .zip. The notes file shares the prefix but not the setup ending, so
    // it must stay.
    temp.WriteFile("offline/Tessaray_01_17_setup.exe", "old pc");
    temp.WriteFile("offline/Tessaray_01_17_setupmac.pkg", "old mac");
    temp.WriteFile("offline/Tessaray_01_17_notes.txt", "kept: not a setup");
    temp.WriteFile("offline/Tessaray_01_19_setup.exe", "current pc");
    // The served bytes differ from the "current pc" already in the folder, so the comparison below
    // tells a fresh download from a file left alone.
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", "new pc");
    server.AddFile("/download/tessaray/Tessaray_01_19_setupmac.zip", "new mac");
    engine.state.offline.offlinePcSetupWanted.store(1);
    engine.state.offline.offlineMacSetupWanted.store(1);

    // Asserted rather than expected, since the checks that follow read what a successful run
    // leaves behind.
    ASSERT_TRUE(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                     engine.state.offline))
        << ::testing::PrintToString(Boxes());

    EXPECT_EQ(ReadFileBytes(offline + "/Alpha.zproduct"), alpha);
    EXPECT_EQ(ReadFileBytes(offline + "/Alpha.zproduct.md5"), "list");
    EXPECT_EQ(ReadFileBytes(offline + "/Beta.zproduct"), beta);
    EXPECT_EQ(ReadFileBytes(offline + "/Beta2.zproduct"), "update");
    EXPECT_EQ(ReadFileBytes(offline + "/Beta2.zproduct.md5"), "update list");
    EXPECT_FALSE(IsThere(offline + "/Gamma.zproduct"));
    EXPECT_EQ(ReadFileBytes(offline + "/PKG/Kernel/Kernel_1.0.pkgz"), "kernel bytes");
    EXPECT_EQ(ReadFileBytes(offline + "/PKG/Kernel/Kernel_1.0.pkgz.md5"), "md5 of Kernel");
    EXPECT_EQ(ReadFileBytes(offline + "/PKG/Strings/Strings_1.0.pkgz"), "strings bytes");
    // The old PKG folder is deleted as a whole before the copy, so a package that is no longer in
    // the catalogue does not survive.
    EXPECT_FALSE(IsThere(offline + "/PKG/Stale"));

    // Loading the written file again shows that it is a readable database and not merely present.
    // The null check has to be an ASSERT because the next statement dereferences the result.
    ZXMLItem database;
    database.LoadFile(Z(offline + "/ZINSTALLERDATABASE.zbx"));
    ASSERT_NE(database.FindSubItem(ZString("package")), nullptr);
    EXPECT_EQ(database.FindSubItem(ZString("package"))->GetAttributeText(ZHashedName("name")),
              ZString("Kernel"));

    EXPECT_FALSE(IsThere(offline + "/Tessaray_01_17_setup.exe"));
    EXPECT_FALSE(IsThere(offline + "/Tessaray_01_17_setupmac.pkg"));
    EXPECT_TRUE(IsThere(offline + "/Tessaray_01_17_notes.txt"));
    // Without a digest list that proves it whole, the current setup is replaced.
    EXPECT_EQ(ReadFileBytes(offline + "/Tessaray_01_19_setup.exe"), "new pc");
    EXPECT_EQ(ReadFileBytes(offline + "/Tessaray_01_19_setupmac.zip"), "new mac");

    // Log texts are matched in the program's own spelling, so rewording a message there means
    // changing it here too.
    EXPECT_TRUE(engine.Logged("  info : Copying file : " + downloads + "/Alpha.zproduct to " + offline));
    EXPECT_TRUE(engine.Logged("  info : Copying packages to " + offline));
    EXPECT_TRUE(engine.Logged("  info : All packages successfully copied to target offline folder"));
    EXPECT_TRUE(engine.Logged("Target folder: " + offline + "/PKG exists, deleting it."));
    EXPECT_TRUE(engine.Logged("File: " + data + "/PKG/Kernel/Kernel_1.0.pkgz successfully copied to: " +
                              offline + "/PKG/Kernel/Kernel_1.0.pkgz"));
    EXPECT_TRUE(engine.Logged("\nFile INSTALLERDATABASE.zbx successfully copied."));
    EXPECT_TRUE(engine.Logged("  info : Setup: Tessaray_01_19_setupmac.zip downloaded succesfully."));
    // Two setups share the last 0.05 of the progress.
    EXPECT_NEAR(engine.GetProgress(), 0.95, 1e-9);
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// Source and target of the addons are the same folder here, while packages, database and setup
// still have to be put into it.
TEST_F(OfflineFolderTest, DownloadFolderAsOfflineFolderCopiesNoAddon) {
    engine.state.offline.offlineFolder.Clear(); // the default: the download folder
    // Without a file on disk, success shows that the addon step is passed over: with a separate
    // offline folder, a lone missing addon ends the preparation with an error box, as the next
    // test shows.
    AddDownloadedAddon("Alpha", nullptr);
    engine.state.offline.offlineAddonNames.Add(ZString("Alpha"));
    AddDownloadedPackage("Kernel", "kernel bytes");
    engine.state.offline.offlinePcSetupWanted.store(1);
    server.AddFile("/download/tessaray/Tessaray_01_19_setup.exe", "new pc");

    ASSERT_TRUE(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                     engine.state.offline))
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ(ReadFileBytes(downloads + "/PKG/Kernel/Kernel_1.0.pkgz"), "kernel bytes");
    EXPECT_TRUE(IsThere(downloads + "/ZINSTALLERDATABASE.zbx"));
    EXPECT_EQ(ReadFileBytes(downloads + "/Tessaray_01_19_setup.exe"), "new pc");
    // The same end value as in the run with two setups, although only one is wanted here.
    EXPECT_NEAR(engine.GetProgress(), 0.95, 1e-9);
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// A missing file has no size: it adds nothing to the total, so a missing
// update file does not cancel out the addon beside it.
TEST_F(OfflineFolderTest, MissingAddonFilesAreNotCounted) {
    // The boxes hold the expected beginnings of the messages, with DL and OFF standing for the
    // download and offline folders, whose real paths are known only once the case runs.
    struct Case {
        const char* name;
        bool addonPresent;
        bool expected;
        std::vector<std::string> boxes;
    };
    // One byte is the critical size: if a missing update counted as -1, the total would be 1 - 1 =
    // 0 and the addon beside it would look absent too.
    const std::string one = "1";
    // With both files missing the total is 0 and the preparation fails. With only the update
    // missing the total is 1, so the run succeeds and reports the failed copy in a box. Neither
    // case expects a size error for the update itself.
    const Case cases[] = {
        {"addon and update missing",
         false,
         false,
         {"error:Cannot obtain size of file: DL/Solo.zproduct",
          "error:No downloded addon available, user deleted? Please download offline installation data "
          "again."}},
        {"update missing", true, true, {"error:Error copying file: DL/Solo2.zproduct to folder OFF "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders are new for each case but the engine is shared, so the addons, the chosen names
        // and the boxes of the previous case have to be cleared by hand.
        TempFolder folders;
        engine.state.settings.downloadFolder = Z(folders.MakeFolder("downloads"));
        engine.state.offline.offlineFolder = Z(folders.Sub("offline"));
        engine.state.catalogue.addonItems.Clear();
        engine.state.offline.offlineAddonNames.Clear();
        engine.ui.boxes.clear();
        ZDownloadItem& addon = engine.AddAddon("Solo");
        if (c.addonPresent) {
            folders.WriteFile("downloads/Solo.zproduct", one);
            folders.WriteFile("downloads/Solo.zproduct.md5", "list");
        }
        AddUpdate(addon, "/download/addons/Solo2.zproduct");
        engine.state.offline.offlineAddonNames.Add(ZString("Solo"));

        EXPECT_EQ(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                       engine.state.offline),
                  c.expected);
        std::vector<std::string> boxes = Boxes();
        // Stops the test on a different count, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(boxes.size(), c.boxes.size()) << ::testing::PrintToString(boxes);
        for (size_t i = 0; i < boxes.size(); i++) {
            std::string want = c.boxes[i];
            // Puts the real paths in for DL and OFF, replacing the first occurrence of each. The
            // first pair spells out its type so that the second can be a plain brace list.
            for (auto [key, value] : {std::pair<std::string, std::string>{"DL", folders.Sub("downloads")},
                                      {"OFF", folders.Sub("offline")}})
                if (size_t at = want.find(key); at != std::string::npos) want.replace(at, key.size(), value);
            // Only the beginning is compared, so a box may carry further text after the expected
            // part.
            EXPECT_EQ(boxes[i].rfind(want, 0), 0u) << boxes[i];
        }
        // The failed update must not cost the addon its own copy.
        if (c.expected) {
            EXPECT_EQ(ReadFileBytes(folders.Sub("offline/Solo.zproduct")), one);
        }
    }
}

// Names from the catalogue are joined to the offline folder: one that could
// leave it ends the preparation before anything is written.
TEST_F(OfflineFolderTest, RefusesCatalogueNamesThatLeaveTheFolder) {
    // Each case supplies either an addon url or a package folder, so a refusal can be traced to
    // one kind of name.
    struct Case {
        const char* name;
        const char* addonUrl;      // null: no addon
        const char* packageFolder; // null: no package
        const char* message;
    };
    const Case cases[] = {
        {"addon url ending in ..", "/download/addons/..", nullptr, "The catalogue names the file"},
        {"addon url with backslashes", "/download/addons\\..\\..\\evil.zproduct", nullptr,
         "The catalogue names the file"},
        {"package folder climbing out", nullptr, "../escape", "names the folder \"../escape\""},
        {"absolute package folder", nullptr, "/tmp/escape", "names the folder \"/tmp/escape\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folders;
        engine.state.settings.downloadFolder = Z(folders.MakeFolder("downloads"));
        // One level deeper than in the other tests: "../escape" joined to offline/inner would land
        // in offline/escape, still inside the temporary folder, where the test can look for it.
        std::string target = folders.Sub("offline/inner");
        engine.state.offline.offlineFolder = Z(target);
        engine.state.catalogue.addonItems.Clear();
        engine.state.catalogue.packageItems.Clear();
        engine.state.offline.offlineAddonNames.Clear();
        engine.ui.boxes.clear();
        if (c.addonUrl) {
            ZDownloadItem& addon = engine.AddAddon("Evil");
            addon.catalogueElement->SetAttribute(ZHashedName("url"),
                                                 ZVariant(ZString::FromNarrow(c.addonUrl)));
            // The source file exists, so the refusal has to come from the name and not from a
            // missing download.
            folders.WriteFile("downloads/evil.zproduct", "x");
            engine.state.offline.offlineAddonNames.Add(ZString("Evil"));
        }
        if (c.packageFolder) {
            ZPackageItem& package = engine.AddPackage("Evil");
            package.folder = ZString::FromNarrow(c.packageFolder);
        }

        EXPECT_FALSE(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                          engine.state.offline));
        std::vector<std::string> boxes = Boxes();
        // Exactly one box: the first refused name ends the preparation and nothing else is
        // reported.
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind("error:  Exception when copying to offline folder ", 0), 0u) << boxes[0];
        // The start of the box is common to failures of the whole preparation; this part shows
        // that the name was the cause.
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
        EXPECT_FALSE(IsThere(folders.Sub("offline/escape")));
        EXPECT_FALSE(IsThere(folders.Sub("offline/evil.zproduct")));
        // The database is absent as well, so the run ended before that step and not just before
        // the one bad copy.
        EXPECT_FALSE(IsThere(target + "/ZINSTALLERDATABASE.zbx"));
    }
}

// A flag set before the start makes the preparation return false without copying or downloading.
// No box appears either: cancelling is not treated as an error.
TEST_F(OfflineFolderTest, CancelledPreparationStopsBeforeCopying) {
    AddDownloadedPackage("Kernel", "kernel bytes");
    engine.state.offline.offlinePcSetupWanted.store(1);
    engine.state.offline.offlineCancelFlag.store(1);

    EXPECT_FALSE(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                      engine.state.offline));
    EXPECT_FALSE(IsThere(offline + "/PKG/Kernel/Kernel_1.0.pkgz"));
    EXPECT_FALSE(IsThere(offline + "/ZINSTALLERDATABASE.zbx"));
    // A setup was wanted, so an empty request list shows that the download step was not reached.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(OfflineFolderTest, MissingPackageFileFailsWithTheErrorBox) {
    // The package is in the catalogue but no file is written for it in the data folder.
    engine.AddPackage("Absent").folder = ZString("PKG/Absent");

    EXPECT_FALSE(PrepareOfflineFolder(engine, engine, engine.state.catalogue, engine.state.settings,
                                      engine.state.offline));
    // In contrast to a missing addon update, a missing package file fails the whole preparation.
    ASSERT_TRUE(HasBoxStartingWith("error:  Exception when copying to offline folder "))
        << ::testing::PrintToString(Boxes());
}

// The offline folder needs neither the engine nor the window's state: a host
// with parts of the state of its own runs it, and the setups it asks for
// carry the newest version with its first '.' as '_'.
class BareOfflineHost : public ZWorkHost, public ZOfflineHost {
public:
    void Log(const ZString& line) override { logs.push_back(line.ToStdString()); }
    // The value counts only when setProgress is true; a status text alone leaves the progress as
    // it was.
    void ReportStatus(const ZString&, bool setProgress, double value) override {
        if (setProgress) progress = value;
    }
    double GetProgress() override { return progress; }
    void ShowErrorMessage(const ZString& text) override { errors.push_back(text.ToStdString()); }
    void SaveSettingsFiles(ZSettingsFile) override {}
    ZInstallerUi& Ui() override { return ui; }
    bool IsSilent() override { return false; }
    ZString NewestVersion() override { return newest; }
    // Records the name instead of downloading. With cancelAfterSetup the flag is raised before
    // returning, as if the user had cancelled while this setup was being fetched.
    void DownloadSetup(const ZString& name) override {
        setups.push_back(name.ToStdString());
        if (cancelAfterSetup) offline.offlineCancelFlag.store(1);
    }

    ZNullInstallerUi ui;
    // The host owns these parts of the state and the test passes them to PrepareOfflineFolder by
    // reference, so they must live as long as the call.
    ZCatalogueState catalogue;
    ZSettingsState settings;
    ZWorkStatus work;
    ZOfflineState offline;
    ZString newest;
    bool cancelAfterSetup = false;
    double progress = 0.0;
    std::vector<std::string> logs, errors, setups;
};

TEST(OfflineFolderHost, SetupsFollowTheNewestVersionAndTheWantedSystems) {
    ZString programVersion = ProgramVersion;
    int32_t dot = programVersion.FindChar('.');
    // Only the first '.' is replaced, so 2.0.1 would become 2_0.1. The 99 merely has to exceed
    // what follows the dot; a version without a dot stays as it is.
    if (dot >= 0) programVersion = programVersion.Left(dot) + "_" + programVersion.Mid(dot + 1, 99);
    struct Case {
        const char* newest;
        bool pc, mac, cancel;
        bool prepared;
        std::vector<std::string> setups;
    };
    // The third case has no newest version and falls back to the program's own. The fourth wants
    // no setup and still succeeds.
    const Case cases[] = {
        {"01.19", true, true, false, true, {"Tessaray_01_19_setup.exe", "Tessaray_01_19_setupmac.zip"}},
        {"2.0.1", false, true, false, true, {"Tessaray_2_0.1_setupmac.zip"}},
        {"", true, false, false, true, {"Tessaray_" + programVersion.ToStdString() + "_setup.exe"}},
        {"01.19", false, false, false, true, {}},
        // A cancel during the first setup leaves the second one out.
        {"01.19", true, true, true, false, {"Tessaray_01_19_setup.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newest) + (c.pc ? " pc" : "") + (c.mac ? " mac" : ""));
        TempFolder temp;
        BareOfflineHost host;
        host.settings.downloadFolder = Z(temp.MakeFolder("downloads"));
        host.offline.offlineFolder = Z(temp.Sub("offline"));
        host.catalogue.packageDatabase.SetName(ZString("database"));
        host.newest = ZString::FromUTF8(c.newest);
        host.offline.offlinePcSetupWanted.store(c.pc ? 1 : 0);
        host.offline.offlineMacSetupWanted.store(c.mac ? 1 : 0);
        host.cancelAfterSetup = c.cancel;
        // An outdated setup must go in every case, even when no new one is wanted or the run is
        // cancelled.
        temp.WriteFile("offline/Tessaray_00_1_setup.exe", "older setup");

        EXPECT_EQ(PrepareOfflineFolder(host, host, host.catalogue, host.settings, host.offline), c.prepared);
        // Comparing the vectors also fixes the order, pc before mac, which the cancelled case
        // depends on.
        EXPECT_EQ(host.setups, c.setups);
        // This holds for the cancelled case too: the database is written before the first setup is
        // requested.
        EXPECT_TRUE(IsThere(temp.Sub("offline/ZINSTALLERDATABASE.zbx")));
        EXPECT_FALSE(IsThere(temp.Sub("offline/Tessaray_00_1_setup.exe")));
        EXPECT_TRUE(host.errors.empty()) << ::testing::PrintToString(host.errors);
    }
}

} // namespace
