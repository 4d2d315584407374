// Addon removal from install logs written into "InstalledProducts" of a
// temporary home, with the files the logs name in temporary folders.

#include "installer/ZAddonUninstall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/ZSiblingAddons.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace {

using enginetest::RecordingUi;
using enginetest::TestEngine;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

using testsupport::Z;

bool Present(const std::string& path) {
    return FileExists(Z(path));
}

// Also records the error panel and answers the sample root.
class PanelUi : public RecordingUi {
public:
    // RecordingUi does not record this panel, so without the override the error reports would be
    // missing from the boxes.
    void ShowHelpPanel(const ZUiText& text, const ZString& title) override {
        Add("panel:" + title.ToStdString() + ":" + text.text.ToStdString());
    }
    ZString GetSampleRoot() override { return sampleRoot; }
    ZString sampleRoot;
};

// Notes the published progress when each status is logged, which is just
// before the status sets its own.
class ProgressEngine : public TestEngine {
public:
    void Log(const ZString& line) override {
        // Only status lines are counted, which keeps these values in step with the list that
        // Statuses() returns.
        if (line.ToStdString().rfind("  info : ", 0) == 0) {
            double progress = GetProgress();
            // The guard ends with this block, because TestEngine::Log locks the same mutex and
            // would deadlock if it were still held.
            std::lock_guard<std::mutex> guard(logMutex);
            progressBefore.push_back(progress);
        }
        TestEngine::Log(line);
    }
    std::vector<double> ProgressBeforeStatuses() {
        std::lock_guard<std::mutex> guard(logMutex);
        return progressBefore;
    }
    std::vector<double> progressBefore;
};

// Gives the removal a home, a sample root and a Brassle folder below one temporary folder. A test
// writes files, queues logs with Queue, calls Run and then compares the disk, the boxes and the
// statuses.
class AddonUninstallTest : public ::testing::Test {
protected:
    AddonUninstallTest()
        : home_("HOME", temp.MakeFolder("home")), config_("XDG_CONFIG_HOME", nullptr),
          dataDirs_("XDG_DATA_DIRS", temp.Sub("home/share")) {
        // The environment is already changed by the initialisers above; the reset drops paths
        // worked out earlier, so the lookups below find the temporary home.
        ResetSystemPathTable();
        // The state was built with the engine's own recorder; from here on the boxes go to the
        // PanelUi instead.
        engine.windowState.SetUi(&ui);
        samples = temp.MakeFolder("samples");
        brassle = temp.MakeFolder("brassle");
        // The sample root is asked from the user interface, while the Brassle folder comes from
        // the settings.
        ui.sampleRoot = Z(samples);
        engine.state.settings.brassleFactoryPath = Z(brassle);
        logs = GetInstallLogPath().ToStdString();
    }
    ~AddonUninstallTest() override {
        // Gives the state back the recorder it was built with while both objects are still alive.
        engine.windowState.SetUi(&engine.ui);
        ResetSystemPathTable();
    }

    // Writes the install log file and queues it as the window does.
    ZXMLItem& Queue(const std::string& fileName, const std::string& xml) {
        // WriteFile wants a path relative to the temporary folder, so the log folder must lie
        // below it; its prefix and slash are cut off.
        temp.WriteFile(logs.substr(temp.Path().size() + 1) + "/" + fileName, xml);
        auto log = std::make_unique<ZXMLItem>();
        log->LoadFile(Z(logs + "/" + fileName));
        ZXMLItem& ref = *log;
        descriptors.Add(std::move(log));
        // The two lists run side by side: the name at an index belongs to the descriptor at the
        // same index. Only the file name is stored, without its folder.
        files.Add(Z(fileName));
        return ref;
    }
    // Calls the free function directly on the test's thread, so the recording override of the same
    // name is not involved. The settings save still goes through the engine and is only noted.
    void Run() { UninstallAddons(engine, engine.state.catalogue, engine.state.settings, descriptors, files); }
    std::vector<std::string> Boxes() { return ui.Boxes(); }
    std::vector<std::string> Statuses() {
        std::vector<std::string> out;
        for (const std::string& line : engine.Logs())
            if (line.rfind("  info : ", 0) == 0) out.push_back(line.substr(9));
        // The prefix "  info : " is 9 characters long, so the bare status text remains.
        return out;
    }

    // The order matters: the temporary folder comes first because the environment values are made
    // from it, and it is removed last.
    TempFolder temp;
    ScopedEnv home_, config_, dataDirs_;
    PanelUi ui;
    ProgressEngine engine;
    std::string samples, brassle, logs;
    ZObjectArray<ZXMLItem> descriptors;
    ZStringArray files;
};

TEST_F(AddonUninstallTest, RemovesTheMarkedAddonsFilesFoldersAndLogs) {
    temp.WriteFile("samples/Strings/a.wav", "a");
    temp.WriteFile("samples/Strings/Deep/b.wav", "b");
    temp.WriteFile("samples/Pads/X/Y/c.wav", "c");
    temp.WriteFile("samples/Pads/keep.wav", "not the addon's");
    temp.WriteFile("brassle/kit.bin", "k");
    // One listed file, gone.wav, is not on disk. The folder "Strings" is listed before its
    // subfolder, and of "Pads" only the innermost folder "Pads/X/Y" is named.
    Queue("Strings.zproduct.xml", R"(<Installation name="Strings" uninstallflag="1" count="5">
        <Samples><dir>Strings</dir><dir>Strings/Deep</dir><dir>Pads/X/Y</dir>
          <file>Strings/a.wav</file><file>Strings/Deep/b.wav</file><file>Pads/X/Y/c.wav</file>
          <file>Strings/gone.wav</file></Samples>
        <Brassle><file>kit.bin</file></Brassle></Installation>)");
    // This log is queued but its flag is 0, so its file, its log and its installed mark must
    // survive.
    Queue("Other.zproduct.xml", R"(<Installation name="Other" uninstallflag="0" count="7">
        <Samples><file>Pads/keep.wav</file></Samples></Installation>)");
    // The case differs from the name in the log on purpose: the addon must be found all the same
    // for its installed mark to be cleared.
    ZDownloadItem& strings = engine.AddAddon("STRINGS");
    strings.installed.store(1);
    ZDownloadItem& other = engine.AddAddon("Other");
    other.installed.store(1);

    Run();

    EXPECT_FALSE(Present(samples + "/Strings"));
    // "Pads/X" is not listed itself, but goes once "Y" is removed and it is empty. "Pads" stays
    // because keep.wav is still in it.
    EXPECT_FALSE(Present(samples + "/Pads/X"));
    EXPECT_TRUE(Present(samples + "/Pads/keep.wav"));
    EXPECT_FALSE(Present(brassle + "/kit.bin"));
    EXPECT_TRUE(Present(brassle));
    EXPECT_FALSE(Present(logs + "/Strings.zproduct.xml"));
    EXPECT_TRUE(Present(logs + "/Other.zproduct.xml"));
    EXPECT_EQ(strings.installed.load(), 0);
    EXPECT_EQ(other.installed.load(), 1);

    std::vector<std::string> statuses = Statuses();
    // Four sample files and one Brassle file give five steps, the missing one included; then come
    // the addon's completion and the closing status: 5 + 1 + 1 = 7.
    ASSERT_EQ(statuses.size(), 7u) << ::testing::PrintToString(statuses);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(statuses[i], "Uninstalling Strings...");
    EXPECT_EQ(statuses[5], "Uninstallation of Strings completed successfully.");
    EXPECT_EQ(statuses[6], "Uninstallation of all items completed successfully.");
    EXPECT_EQ(engine.GetProgress(), 0.0);
    // No panel is shown: a listed file that is already gone does not count as an error.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"repaint"});
    EXPECT_EQ(engine.Calls(), std::vector<std::string>{"save:Settings.xml"});
}

// The step per file spreads over the counts of every marked addon, and the
// progress runs on across addons.
TEST_F(AddonUninstallTest, ProgressStepsOverTheCountsOfAllMarkedAddons) {
    // The counts, 300 here and 100 below, decide the step and not the number of files listed: one
    // file moves the progress by 1 / (300 + 100).
    Queue("A.xml", R"(<Installation name="A" uninstallflag="1" count="300">
        <Samples><file>a1</file><file>a2</file></Samples></Installation>)");
    Queue("B.xml", R"(<Installation name="B" uninstallflag="1" count="100">
        <Samples><file>b1</file></Samples></Installation>)");

    Run();

    // The value each status found: the one the status before it set.
    std::vector<std::string> statuses = Statuses();
    const std::vector<std::string> expected = {"Uninstalling A...",
                                               "Uninstalling A...",
                                               "Uninstallation of A completed successfully.",
                                               "Uninstalling B...",
                                               "Uninstallation of B completed successfully.",
                                               "Uninstallation of all items completed successfully."};
    ASSERT_EQ(statuses, expected);
    std::vector<double> before = engine.ProgressBeforeStatuses();
    ASSERT_EQ(before.size(), expected.size());
    // Index 1 sees what the first file of A set, 1/400, and index 2 what the second set, 2/400.
    EXPECT_DOUBLE_EQ(before[1], 1.0 / 400);
    EXPECT_DOUBLE_EQ(before[2], 2.0 / 400);
    // The completion of A sets the published progress to 0, but the running sum is kept: B's only
    // file then brings it to 3/400, not back to 1/400.
    EXPECT_DOUBLE_EQ(before[3], 0.0);
    EXPECT_DOUBLE_EQ(before[4], 3.0 / 400);
}

// Paths of a log are joined to their folder and must stay below it; the
// others are skipped, the rest of the addon is removed, and the panel lists
// what was skipped.
TEST_F(AddonUninstallTest, PathsLeavingTheirFolderAreSkippedAndReported) {
    temp.WriteFile("victim.txt", "not the addon's");
    temp.MakeFolder("victimdir");
    // Builds "keep.wav", a zero character and ".bak". A file call that takes a zero-terminated
    // string would stop at the zero and hit keep.wav, which is not the addon's.
    ZString withZero("keep.wav");
    withZero.AppendChar(0);
    withZero.Append(ZString(".bak"));
    struct Case {
        const char* name;
        ZString value;
        bool dir;
        std::string survivor;
    };
    // The third case starts inside the folder but ends outside it: "sub/../../victim.txt" below
    // "samples" comes down to "victim.txt" beside it.
    const Case cases[] = {
        {"absolute file", Z(temp.Sub("victim.txt")), false, temp.Sub("victim.txt")},
        {"parent steps", ZString("../victim.txt"), false, temp.Sub("victim.txt")},
        {"inner parent steps", ZString("sub/../../victim.txt"), false, temp.Sub("victim.txt")},
        {"zero character", withZero, false, samples + "/keep.wav"},
        {"absolute folder", Z(temp.Sub("victimdir")), true, temp.Sub("victimdir")},
        {"parent folder", ZString("../victimdir"), true, temp.Sub("victimdir")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round removed ok.wav and Evil.xml, so the files are written anew and the
        // recorded boxes, statuses and queued logs are emptied.
        temp.WriteFile("samples/ok.wav", "the addon's");
        temp.WriteFile("samples/keep.wav", "not the addon's");
        temp.WriteFile(logs.substr(temp.Path().size() + 1) + "/Evil.xml", "<Installation/>");
        ui.boxes.clear();
        engine.logs.clear();
        descriptors.Clear();
        files.Clear();
        // The descriptor is built in memory because XML text cannot carry a zero character; the
        // file on disk is only there to be removed.
        auto log = std::make_unique<ZXMLItem>(ZString("Installation"));
        log->SetAttribute(ZHashedName("name"), ZVariant(ZString("Evil")));
        log->SetAttribute(ZHashedName("uninstallflag"), ZVariant(ZString("1")));
        ZXMLItem* list = log->AddSubItem(ZString("Samples"));
        // The bad path comes before ok.wav, so the removal of ok.wav shows that the run goes on
        // after a skipped entry.
        list->AddSubItem(ZString::FromNarrow(c.dir ? "dir" : "file"))->SetValue(ZVariant(c.value));
        list->AddSubItem(ZString("file"))->SetValue(ZVariant(ZString("ok.wav")));
        descriptors.Add(std::move(log));
        files.Add(ZString("Evil.xml"));

        Run();

        EXPECT_TRUE(Present(c.survivor));
        EXPECT_FALSE(Present(samples + "/ok.wav"));
        EXPECT_FALSE(Present(logs + "/Evil.xml"));
        std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind("panel:Some errors occured:Skipped \"", 0), 0u) << boxes[0];
        // The message names the folder that the path would have left, here the sample root.
        EXPECT_NE(boxes[0].find("\": the path leaves the folder " + samples + ".\n"), std::string::npos)
            << boxes[0];
        EXPECT_EQ(boxes[1], "repaint");
        // With something skipped the status lacks "successfully", and it is also the last one: the
        // closing status for all items is not logged.
        EXPECT_EQ(Statuses().back(), "Uninstallation of Evil completed.");
    }
}

// "Fernwick" files lie in the instruments folder and win over "Devices",
// which lie in the folder of the log's plug-in; an ID that is no plain name
// leaves its devices alone.
TEST_F(AddonUninstallTest, DeviceListsFollowThePluginId) {
    std::string fernwick = GetProductDataFolder(ZString("Fernwick"), true).ToStdString();
    std::string harp = GetProductDataFolder(ZString("Harp"), true).ToStdString();
    // Stops the test before files are written or removed if the product folder is not below the
    // temporary one.
    ASSERT_EQ(fernwick.rfind(temp.Path(), 0), 0u);
    ZFile::CopyFile(Z(temp.WriteFile("f.bin", "f")), Z(fernwick + "/f.bin"));
    ZFile::CopyFile(Z(temp.WriteFile("d.bin", "d")), Z(harp + "/d.bin"));
    ZFile::CopyFile(Z(temp.WriteFile("e.bin", "e")), Z(harp + "/e.bin"));
    // Both lists are present, so only f.bin goes and d.bin in the Harp folder stays. The next log
    // has "Devices" alone, and there e.bin is removed.
    Queue("Both.xml", R"(<Installation name="Both" uninstallflag="1" PluginID="Harp">
        <Fernwick><file>f.bin</file></Fernwick><Devices><file>d.bin</file></Devices></Installation>)");
    Queue("Devices.xml", R"(<Installation name="Devices" uninstallflag="1" PluginID="Harp">
        <Devices><file>e.bin</file></Devices></Installation>)");
    // Joined to a folder, this ID would step out of it, so the whole list is left and d.bin
    // survives this log too.
    Queue("Odd.xml", R"(<Installation name="Odd" uninstallflag="1" PluginID="../Harp">
        <Devices><file>d.bin</file></Devices></Installation>)");

    Run();

    EXPECT_FALSE(Present(fernwick + "/f.bin"));
    EXPECT_FALSE(Present(harp + "/e.bin"));
    EXPECT_TRUE(Present(harp + "/d.bin"));
    // One panel is shown after the three logs, and it holds just the message about the odd ID.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "panel:Some errors occured:The plug-in \"../Harp\" is not a plain name; its devices "
                  "were left.\n",
                  "repaint"}));
}

// A log without its required name ends the run with an error box; the
// closing status, the settings save and the repaint still follow.
TEST_F(AddonUninstallTest, BrokenLogEndsTheRunWithAnErrorBox) {
    temp.WriteFile("samples/late.wav", "l");
    // The broken log is queued first, so the complete one behind it shows whether the run stopped.
    Queue("Nameless.xml",
          R"(<Installation uninstallflag="1"><Samples><file>x</file></Samples></Installation>)");
    Queue("Late.xml", R"(<Installation name="Late" uninstallflag="1">
        <Samples><file>late.wav</file></Samples></Installation>)");

    Run();

    // The second addon was never reached: its file and its log are still there, although it was
    // marked and complete.
    EXPECT_TRUE(Present(samples + "/late.wav"));
    EXPECT_TRUE(Present(logs + "/Late.xml"));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    // Only the kind of box is checked, not the wording of the error.
    EXPECT_EQ(boxes[0].rfind("error:", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], "repaint");
    // This status closes the run even after the error, so it alone does not prove that the addons
    // were removed.
    EXPECT_EQ(Statuses().back(), "Uninstallation of all items completed successfully.");
    EXPECT_EQ(engine.Calls(), std::vector<std::string>{"save:Settings.xml"});
}

} // namespace
