/*
 * Runs the update check and the stale-file cleanup on package lists built in memory, then compares
 * what they did with what was expected. The fixture installs a recording queue service before each
 * test and takes it out afterwards. AddPackage turns version strings into small XML documents and
 * puts a package item made from them into the shared installer state. The tests then call
 * CheckForUpdates or RemoveStalePackageFiles on that state and read the results from the items,
 * the recorded queue calls, the user interface's boxes and the log. The cleanup tests also lay out
 * real files below a temporary home folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/ZDownloadItem.h"
#include "installer/ZPluginEntry.h"
#include "installer/ZUpdateCheck.h"
#include "tests/installer/InstallerTestEnv.h"

namespace installertest {
namespace {

// Turns the string array into a vector, so an expectation can compare a whole list at once, order
// included.
std::vector<std::string> Strings(const ZStringArray& a) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < a.Count(); ++i)
        out.push_back(a[i].ToStdString());
    return out;
}

// A queue service that records like the default and can find the VST folder unset.
class TestQueueService : public ZPackageQueueService {
public:
    // The base version still runs, because it puts the call into Calls(); its own result is
    // dropped and vstFolderSet decides.
    bool CheckVst64Folder(ZInstallerState& state) override {
        ZPackageQueueService::CheckVst64Folder(state);
        return vstFolderSet;
    }
    bool vstFolderSet = true;
};

class UpdateCheckTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        SetPackageQueueService(&queue);
    }
    // The service is registered by plain pointer to a fixture member, so it has to be unregistered
    // before the fixture is destroyed. This also replaces any other service a test has installed
    // meanwhile.
    void TearDown() override {
        SetPackageQueueService(nullptr);
        InstallerTest::TearDown();
    }

    // A package of the list: its published versions (stable unless marked
    // beta) and its saved state.
    ZPackageItem& AddPackage(const char* name, bool installed, const char* current,
                             std::vector<const char*> versions, const char* folder = "PKG/p") {
        // {"17.00.00", "17.00.01"} becomes two v elements in that order. They share one time, so
        // only the version text tells them apart.
        std::string database = "<packages>";
        for (const char* v : versions)
            database += std::string("<v version=\"") + v + "\" time=\"2024-01-01 00:00:00\"/>";
        database += "</packages>";
        auto* entry = new ZXMLItem();
        // The fixture owns all three XML documents, since the package item is handed plain
        // pointers to them. They stay alive after this method returns, and even after a test
        // clears the package list.
        documents.Add(std::unique_ptr<ZXMLItem>(entry));
        LoadXmlText(*entry, database);
        auto* saved = new ZXMLItem();
        documents.Add(std::unique_ptr<ZXMLItem>(saved));
        LoadXmlText(*saved, std::string("<item Installed=\"") + (installed ? "1" : "0") + "\" Version=\"" +
                                current + "\"/>");
        auto* files = new ZXMLItem();
        documents.Add(std::unique_ptr<ZXMLItem>(files));
        LoadXmlText(*files, "<files path=\"p\"/>");
        auto item = std::make_unique<ZPackageItem>(state.get(), files, saved, entry, ZString::FromUTF8(name),
                                                   ZString::FromUTF8(folder), ZString());
        // Taken before the move leaves item empty. The package stays where it is on the heap, so
        // the reference holds until the package is removed from the list.
        ZPackageItem& ref = *item;
        state->catalogue.packageItems.Add(std::move(item));
        return ref;
    }

    ZObjectArray<ZXMLItem> documents;
    TestQueueService queue;
};

// Packages that aren't installed still move to their newest published version although the check
// returns false: Kernel goes from no version to 17.00.01, Reverb from 16.00.00 to 17.00.02. The
// queue service isn't called at all, not even for the VST folder.
TEST_F(UpdateCheckTest, NothingInstalledTakesTheUpdateVersionsAndAsksNothing) {
    ZPackageItem& a = AddPackage("Kernel", false, "", {"17.00.00", "17.00.01"});
    ZPackageItem& b = AddPackage("Reverb", false, "16.00.00", {"17.00.02"});
    EXPECT_FALSE(CheckForUpdates(*state, false));
    EXPECT_EQ(a.currentVersion, "17.00.01");
    EXPECT_EQ(b.currentVersion, "17.00.02");
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(queue.Calls().IsEmpty());
    EXPECT_EQ(state->work.queueKind, kQueueNone);
    EXPECT_TRUE(LogHasLine("Check for updates, beta: 0"));
    EXPECT_TRUE(LogHasLine("\nNo update for any package is available.\n"));
}

// The second package is the shared effects one. It is refreshed along with a queued update, but
// being installed doesn't start an update by itself, so its download flag stays 0.
TEST_F(UpdateCheckTest, InstalledAndCurrentAtStartUpQueuesNothing) {
    ZPackageItem& a = AddPackage("Kernel", true, "17.00.01", {"17.00.01"});
    ZPackageItem& b = AddPackage("RURIrirari_binx64", true, "17.00.01", {"17.00.01"});
    EXPECT_FALSE(CheckForUpdates(*state, false));
    EXPECT_EQ(a.currentVersion, "17.00.01");
    EXPECT_EQ(b.download, 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(queue.Calls().IsEmpty());
}

// Silent mode wins over everything: no question, no box, and its own queue kind, even when offline
// is set too. Otherwise an automatic or offline check announces the update in a box, and the
// remaining checks ask first.
TEST_F(UpdateCheckTest, TheModeDecidesTheQuestionTheBoxAndTheQueueKind) {
    struct Case {
        const char* what;
        bool silent, offline, automatic, afterOffline, newer;
        // 1 answers the question with yes, 0 with no.
        int answer; // -1: no question expected
        bool queued;
        uint8_t kind;
        const char* box; // informationOk text, "" for none
    };
    const char* kUpdating = "A new version of the installed plugins is available. Updating now.";
    const char* kRefresh = "Updating the installed plugins with the new installation data now.";
    const Case cases[] = {
        {"automatic", false, false, true, false, true, -1, true, kQueueUpdate, kUpdating},
        {"silent", true, false, false, false, true, -1, true, kQueueSilentUpdate, ""},
        {"asked yes", false, false, false, false, true, 1, true, kQueueUpdate, ""},
        {"asked no", false, false, false, false, true, 0, false, kQueueNone, ""},
        {"offline never asks", false, true, false, false, true, -1, true, kQueueUpdate, kUpdating},
        {"refresh after offline data, offline", false, true, false, true, false, -1, true, kQueueUpdate,
         kRefresh},
        {"refresh after offline data, online", false, false, false, true, false, 1, true, kQueueUpdate, ""},
        {"refresh after offline data, silent", true, true, false, true, false, -1, true, kQueueSilentUpdate,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture, so whatever the previous row left in the list, the boxes,
        // the answers and the queue kind must go first. Otherwise an old box would count for this
        // row.
        state->catalogue.packageItems.Clear();
        ui.boxes.clear();
        ui.questionAnswers.clear();
        state->work.queueKind = kQueueNone;
        state->run.SilentMode = c.silent;
        state->offlineMode = c.offline;
        state->settings.checkAutoPkgUpdate = c.automatic;
        // Without a newer version, 17.00.00 is both installed and published, so only afterOffline
        // can cause an update.
        ZPackageItem& kernel = AddPackage("Kernel", true, "17.00.00", {c.newer ? "17.00.01" : "17.00.00"});
        ZPackageItem& effects = AddPackage("RURIrirari_binx64", true, "17.00.00", {"17.00.00"});
        if (c.answer >= 0) ui.questionAnswers.push_back(c.answer == 1);
        // The log keeps growing over the rows. The mark limits the later search to this row;
        // otherwise the line written by "automatic" would also be found for "silent".
        size_t logMark = LogLines().size();

        EXPECT_EQ(CheckForUpdates(*state, c.afterOffline), c.queued);
        EXPECT_EQ(state->work.queueKind, c.kind);
        std::vector<std::string> questions = ui.BoxTexts("question");
        // The online refresh expects this same text, although no newer version is published in
        // that row.
        if (c.answer >= 0)
            EXPECT_EQ(questions,
                      std::vector<std::string>{
                          "A new version of the installed plugins is available. Would you like to update "
                          "now?"});
        else
            EXPECT_TRUE(questions.empty());
        std::vector<std::string> infos = ui.BoxTexts("informationOk");
        if (*c.box)
            EXPECT_EQ(infos, std::vector<std::string>{c.box});
        else
            EXPECT_TRUE(infos.empty());
        if (c.queued) {
            EXPECT_EQ(kernel.currentVersion, c.newer ? "17.00.01" : "17.00.00");
            // In a refresh the run is queued while Kernel itself isn't marked for download,
            // because its version doesn't change.
            EXPECT_EQ(kernel.download, c.newer ? 1 : 0);
            // The installed shared effects package is refreshed in any case.
            EXPECT_EQ(effects.download, 1);
            EXPECT_FALSE(ui.controlsEnabled);
        } else {
            // After a no, the item keeps 17.00.00 even though 17.00.01 is published, unlike the
            // packages that aren't installed.
            EXPECT_EQ(kernel.currentVersion, "17.00.00");
            EXPECT_EQ(kernel.download, 0);
            EXPECT_EQ(effects.download, 0);
        }
        std::vector<std::string> lines = LogLines();
        bool performing = false;
        for (size_t i = logMark; i < lines.size(); ++i)
            performing |= lines[i] == "Performing package update";
        // Silent runs are queued without this line, and a declined update doesn't write it either.
        EXPECT_EQ(performing, !c.silent && c.queued);
        // A queued update leaves the controls disabled, so they are enabled again for the next
        // row.
        ui.controlsEnabled = true;
    }
    EXPECT_TRUE(LogHasLine("Package Kernel has update available."));
    EXPECT_TRUE(LogHasLine("\nSome packages can be updated.\n"));
}

TEST_F(UpdateCheckTest, AnUnsetVstFolderDisablesVstForTheUpdate) {
    AddPackage("Kernel", true, "17.00.00", {"17.00.01"});
    queue.vstFolderSet = false;
    EXPECT_TRUE(CheckForUpdates(*state, false));
    // The full list is compared, so an additional call or a different order fails too. The missing
    // folder doesn't stop the update: the check still returns true.
    std::vector<std::string> expected = {"CheckVst64Folder", "SetInterfaceSwitches 1 0",
                                         "InitializePkgsProgress 0"};
    EXPECT_EQ(Strings(queue.Calls()), expected);
    EXPECT_TRUE(LogHasLine("Update: VST64 folder not set, disabling VST."));

    // With the VST box clear the folder is not looked at.
    TestQueueService second;
    // A new recorder is needed, as the first one already holds a CheckVst64Folder call.
    SetPackageQueueService(&second);
    state->settings.checkVst = false;
    CheckForUpdates(*state, false);
    for (const std::string& call : Strings(second.Calls()))
        EXPECT_NE(call, "CheckVst64Folder");
}

TEST_F(UpdateCheckTest, TheSharedEffectsPackageTakesTheInstalledPluginsComponents) {
    // Gives the check a reason to queue an update. The effects package is already current and
    // wouldn't cause one.
    AddPackage("Kernel", true, "17.00.00", {"17.00.01"});
    ZPackageItem& effects = AddPackage("RURIrirari_binx64", true, "17.00.00", {"17.00.00"});
    // Glass has components, so those are taken and its own name isn't. Drift has none and is
    // listed by name, and Other isn't installed and adds nothing. The result follows the order of
    // the entries.
    auto withComponents = std::make_unique<ZPluginEntry>(state.get());
    withComponents->name = ZString("Glass");
    withComponents->installed = 1;
    withComponents->components.Add(ZString("GlassReverb"));
    withComponents->components.Add(ZString("GlassDelay"));
    auto alone = std::make_unique<ZPluginEntry>(state.get());
    alone->name = ZString("Drift");
    alone->installed = 1;
    auto notInstalled = std::make_unique<ZPluginEntry>(state.get());
    notInstalled->name = ZString("Other");
    state->catalogue.pluginEntries.Add(std::move(withComponents));
    state->catalogue.pluginEntries.Add(std::move(alone));
    state->catalogue.pluginEntries.Add(std::move(notInstalled));
    EXPECT_TRUE(CheckForUpdates(*state, false));
    EXPECT_EQ(Strings(effects.components), (std::vector<std::string>{"GlassReverb", "GlassDelay", "Drift"}));
}

class StaleFilesTest : public UpdateCheckTest {
protected:
    // The tests write through temp and check through logFolder, so both paths must lead to the
    // same data folder.
    std::string Folder(const std::string& relative) { return logFolder + "/" + relative; }
};

TEST_F(StaleFilesTest, KeepsTheCurrentPackageAndItsListInAnyCase) {
    AddPackage("Kernel", true, "17.00.01", {"17.00.01"}, "PKG/Kernel");
    temp.MakeFolder("home/.config/Corvimont/Downloader/PKG/Kernel/sub");
    // The two 17.00.01 names differ from the package's spelling in letter case only and must be
    // kept. The older version, its checksum and the unrelated file must go.
    const char* files[] = {"Kernel_17.00.00.pkgz", "Kernel_17.00.00.pkgz.md5", "KERNEL_17.00.01.PKGZ",
                           "kernel_17.00.01.pkgz.MD5", "leftover.tmp"};
    for (const char* f : files)
        temp.WriteFile("home/.config/Corvimont/Downloader/PKG/Kernel/" + std::string(f), "x");
    RemoveStalePackageFiles(*state);
    std::string folder = Folder("PKG/Kernel/");
    EXPECT_FALSE(FileExists(ZString::FromUTF8(folder + "Kernel_17.00.00.pkgz")));
    EXPECT_FALSE(FileExists(ZString::FromUTF8(folder + "Kernel_17.00.00.pkgz.md5")));
    EXPECT_FALSE(FileExists(ZString::FromUTF8(folder + "leftover.tmp")));
    EXPECT_TRUE(FileExists(ZString::FromUTF8(folder + "KERNEL_17.00.01.PKGZ")));
    EXPECT_TRUE(FileExists(ZString::FromUTF8(folder + "kernel_17.00.01.pkgz.MD5")));
    // Sub-folders are not the cleanup's business.
    EXPECT_TRUE(ZFile::IsDirectory(ZString::FromUTF8(folder + "sub")));
}

TEST_F(StaleFilesTest, FoldersOutsideThePackagesAreNeverCleaned) {
    // The data folder itself, a parent, and a link that leads out of it.
    std::string outside = temp.MakeFolder("outside");
    // Each place a wrong cleanup could reach gets a file to lose: the link's target, the data
    // folder and its parent.
    temp.WriteFile("outside/precious.txt", "keep");
    temp.MakeFolder("home/.config/Corvimont/Downloader/PKG");
    // By its path the link lies inside PKG; only following it shows that it leads elsewhere.
    ASSERT_EQ(symlink(outside.c_str(), Folder("PKG/Linked").c_str()), 0);
    temp.WriteFile("home/.config/Corvimont/Downloader/settings.xml", "keep");
    temp.WriteFile("home/.config/Corvimont/keep.txt", "keep");
    AddPackage("Empty", true, "17.00.00", {"17.00.00"}, "");
    AddPackage("Parent", true, "17.00.00", {"17.00.00"}, "..");
    // PKG/.. is the data folder, and the second step up reaches its parent, though the path starts
    // inside PKG.
    AddPackage("Climb", true, "17.00.00", {"17.00.00"}, "PKG/../..");
    AddPackage("Linked", true, "17.00.00", {"17.00.00"}, "PKG/Linked");
    RemoveStalePackageFiles(*state);
    EXPECT_EQ(testsupport::ReadFileBytes(outside + "/precious.txt"), "keep");
    EXPECT_EQ(testsupport::ReadFileBytes(Folder("settings.xml")), "keep");
    EXPECT_TRUE(FileExists(ZString::FromUTF8(Folder("log.txt"))));
    EXPECT_EQ(testsupport::ReadFileBytes(temp.Sub("home/.config/Corvimont/keep.txt")), "keep");
    // The skipped folder must also be mentioned in the log.
    EXPECT_TRUE(LogText().find("Package Linked: the folder") != std::string::npos);
}

} // namespace
} // namespace installertest
