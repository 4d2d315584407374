/*
 * Checks how the installer engine finds old products, asks about them and removes them, using real
 * files and shell scripts in a temporary folder. Each test registers products in a private key
 * store and lists them in the installer definition; the engine reads both and either runs the old
 * uninstallers, deletes folders itself or abandons the request. The environment, the system path
 * table and the registry reader are process-wide, so the fixture points them at its own folder
 * before a test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "io/ZFile.h"
#include "io/ZRegistryStore.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using enginetest::TestEngine;
using testsupport::ReadFileBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

using Strings = std::vector<std::string>;

using testsupport::Z;

bool PathExists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Folders of this system under a temporary home, a key store naming the old
// products, and an installer definition that lists them.
class OldInstallations : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment members are already set when this runs, so clearing the table here makes
        // the engine's paths come out below the temporary home.
        ResetSystemPathTable();
        SetRegistryReader(&store);
    }
    void TearDown() override {
        // The reader holds the address of store, a member that is destroyed after TearDown; it has
        // to be taken away first.
        SetRegistryReader(nullptr);
        ResetSystemPathTable();
    }

    // An old product registered in the key store whose "setup.exe" writes
    // its arguments to the marker after a short pause, so that only a
    // caller that waits sees the marker.
    std::string AddOldProduct(const std::string& name, const std::string& folder) {
        tmp.WriteFile(folder + "/setup.state", "");
        std::string setup = tmp.WriteFile(folder + "/setup.exe", "#!/bin/sh\nsleep 0.1\necho \"$@\" >> '" +
                                                                     tmp.Sub("marker") + "'\n");
        std::filesystem::permissions(setup, std::filesystem::perms::owner_all);
        // No uninstall.exe is ever created: the entry only leads to the folder, and the marker
        // shows that the setup.exe there is what runs.
        store.SetText(ZString::FromNarrow(kUninstallRegistryKey) + ZString("/") + Z(name),
                      ZString("UninstallString"), Z(tmp.Sub(folder + "/uninstall.exe")));
        ListProduct(name);
        return tmp.Sub(folder);
    }
    void ListProduct(const std::string& name) {
        definition.AddSubItem(ZString("uninstall"))->SetValue(ZVariant(Z(name)));
    }

    // Declaration order matters: the members below take their paths from tmp, which must be built
    // first and destroyed last, and definition refers into engine.
    TempFolder tmp;
    ScopedEnv home{"HOME", tmp.Sub("home")};
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.Sub("cfg")};
    ScopedEnv data{"XDG_DATA_HOME", tmp.Sub("data")};
    ZRegistryStore store{Z(tmp.Sub("registry.xml"))};
    TestEngine engine;
    ZXMLItem& definition = engine.state.catalogue.installerDefinition;
};

} // namespace

TEST_F(OldInstallations, NoneFoundLeavesTheRequestAlone) {
    ListProduct("NeverInstalled");
    bool repair = false;
    // False means the request may go on; repair keeps the value it had, since a product that is
    // listed but not registered does not count as found.
    EXPECT_FALSE(engine.RemovePreviousInstallation(repair));
    EXPECT_FALSE(repair);
    EXPECT_EQ(engine.Logs(), (Strings{"\nNo previous version <v17 of installation found.\n"}));
}

TEST_F(OldInstallations, InteractiveAnswerDecidesBetweenUninstallersAndAbandoning) {
    // Both rounds share one engine, so the marker, the definition and the caches are put back at
    // the start; without Clear the products would be listed twice in the second round.
    for (bool yes : {true, false}) {
        std::string cache1 = tmp.WriteFile("cfg/Corvimont/SystemFonts11.cache", "x");
        std::string cache2 = tmp.WriteFile("cfg/Corvimont/SystemFonts11all.cache", "x");
        std::filesystem::remove(tmp.Sub("marker"));
        definition.Clear();
        AddOldProduct("OldVerb", "opt/Audio Plugins/OldVerb");
        AddOldProduct("OldDelay", "opt/OldDelay");
        ListProduct("NeverInstalled");
        engine.ui.answers.push_back(yes);
        bool repair = false;
        // A no makes the call return true, which abandons the request, while repair is set as soon
        // as old products are found, whatever the answer.
        EXPECT_EQ(engine.RemovePreviousInstallation(repair), !yes);
        EXPECT_TRUE(repair);
        EXPECT_FALSE(PathExists(cache1));
        EXPECT_FALSE(PathExists(cache2));
        EXPECT_EQ(
            engine.ui.Boxes().back(),
            "question:Tessaray needs to uninstall the following software from your computer.\n\nOldVerb\n"
            "OldDelay\n\nDo you want to proceed?");
        if (yes) {
            EXPECT_EQ(ReadFileBytes(tmp.Sub("marker")), "/uninstall\n/uninstall\n");
        } else {
            EXPECT_FALSE(PathExists(tmp.Sub("marker")));
        }
        EXPECT_TRUE(PathExists(tmp.Sub("opt/Audio Plugins/OldVerb")));
    }
}

TEST_F(OldInstallations, SilentModeDeletesOnlyAudioPluginsFolders) {
    engine.state.run.SilentMode = 1;
    std::string plugins = AddOldProduct("OldVerb", "opt/Audio Plugins/OldVerb");
    std::string elsewhere = AddOldProduct("OldDelay", "opt/OldDelay");
    std::string shared = tmp.WriteFile("data/Corvimont/Old.presets", "x");
    bool repair = false;
    EXPECT_FALSE(engine.RemovePreviousInstallation(repair));
    EXPECT_TRUE(repair);
    // Silent mode runs no uninstaller. It deletes the registered folder itself, and only the one
    // below Audio Plugins; the other product is left in place though repair is set.
    EXPECT_FALSE(PathExists(plugins));
    EXPECT_TRUE(PathExists(elsewhere));
    EXPECT_FALSE(PathExists(shared));
    EXPECT_FALSE(PathExists(tmp.Sub("marker")));
    EXPECT_TRUE(engine.ui.Boxes().empty());
    EXPECT_TRUE(engine.Logged("Trying to delete folder " + plugins + " ... "));
    EXPECT_TRUE(engine.Logged(plugins + " folder deleted successfully."));
    EXPECT_EQ(engine.Logs().back(), "");
}

TEST_F(OldInstallations, SilentModeRefusesAFolderHoldingTheUsersHome) {
    engine.state.run.SilentMode = 1;
    // HOME changes after SetUp, so the table must be reset once more or the engine could go on
    // using the old home.
    ScopedEnv otherHome("HOME", tmp.Sub("Audio Plugins/home"));
    ResetSystemPathTable();
    tmp.MakeFolder("Audio Plugins/home");
    // The path names Audio Plugins and would qualify for silent deletion, but the home folder lies
    // inside it.
    std::string folder = AddOldProduct("OldVerb", "Audio Plugins");
    bool repair = false;
    EXPECT_FALSE(engine.RemovePreviousInstallation(repair));
    EXPECT_TRUE(PathExists(folder + "/home"));
    EXPECT_TRUE(engine.Logged("Refusing to delete folder " + folder));
}

TEST_F(OldInstallations, RemovableFoldersAreAbsoluteNormalisedAndAwayFromTheRoots) {
    std::string dataRoot = tmp.Sub("data/Corvimont");
    struct Case {
        std::string folder;
        bool removable;
    } cases[] = {
        {"", false},
        {"relative/Audio Plugins", false},
        {"/", false},
        {tmp.Sub("opt/../home"), false},
        {tmp.Sub("opt/./x"), false},
        {tmp.Path() + "//opt", false},
        {tmp.Sub("opt/"), false},
        {tmp.Sub("home"), false},
        {tmp.Path(), false},
        {dataRoot, false},
        {tmp.Sub("cfg/Corvimont"), false},
        {tmp.Sub("data"), false},
        {dataRoot + "/OldVerb", true},
        {tmp.Sub("opt/Audio Plugins/OldVerb"), true},
        {tmp.Sub("homework"), true},
    };
    // Refused are empty, relative and unnormalised paths, the protected roots and the folders
    // above them. The comparison goes by whole path parts: homework starts with the same letters
    // as home and is still removable.
    for (const Case& c : cases)
        EXPECT_EQ(ZInstallEngine::IsRemovableFolder(Z(c.folder)), c.removable) << c.folder;
}

TEST_F(OldInstallations, OldSharedDataLosesOnlyItsKnownEntries) {
    const std::string root = "data/Corvimont/";
    Strings removed = {"a.presets",
                       "b.DEVICES",
                       "c.cvtemplate",
                       "FernwickDevices/x",
                       "data/x",
                       "Fonts/x",
                       "SYSTEM/x",
                       "Corvimont Quillmod/x",
                       "fernwickinstruments/x",
                       "tmp/x",
                       "MENU/x",
                       "LIB/old.dll",
                       "LIB/Sub/x"};
    // Near misses: Devices.txt has a known word as its name and not as its extension, LIB2 only
    // begins like LIB, and the program inside LIB must survive although its neighbours go.
    Strings kept = {"d.txt", "Other/x", "LIB/Tessaray.exe", "LIB2/x", "Devices.txt"};
    for (const std::string& entry : removed)
        tmp.WriteFile(root + entry, "x");
    for (const std::string& entry : kept)
        tmp.WriteFile(root + entry, "x");
    engine.RemoveOldSharedData();
    for (const std::string& entry : removed)
        EXPECT_FALSE(PathExists(tmp.Sub(root + entry))) << entry;
    for (const std::string& entry : kept)
        EXPECT_TRUE(PathExists(tmp.Sub(root + entry))) << entry;
    EXPECT_FALSE(PathExists(tmp.Sub(root + "FernwickDevices")));
    EXPECT_FALSE(PathExists(tmp.Sub(root + "LIB/Sub")));
}

TEST_F(OldInstallations, RequestsAbandonedOnNoAndRunAsRepairOtherwise) {
    AddOldProduct("OldVerb", "opt/OldVerb");
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64", "global");
    ZPackageItem& extra = engine.AddPackage("Extras", "");
    effects.installed = 1;
    extra.installed = 1;
    ZPluginEntry& plugin = engine.AddPlugin("Echo");
    plugin.installed = 1;
    // Installed and still selected, so the plugin itself asks for no change; what gets queued
    // later comes from the repair.
    plugin.selected = 1;

    engine.ui.answers.push_back(false);
    engine.RequestInstallChange(false, false);
    EXPECT_EQ(effects.download.load(), 0);
    EXPECT_EQ(engine.state.work.queueKind.load(), kQueueNone);

    engine.ui.answers.push_back(false); // the old product's question
    engine.RequestUninstall();
    EXPECT_EQ(effects.uninstall.load(), 0);

    // Yes: the old uninstaller runs and everything installed is queued again.
    engine.ui.answers.push_back(true);
    engine.RequestInstallChange(false, false);
    EXPECT_EQ(ReadFileBytes(tmp.Sub("marker")), "/uninstall\n");
    EXPECT_EQ(effects.download.load(), 1);
    EXPECT_EQ(extra.download.load(), 1);
    EXPECT_EQ(engine.state.work.queueKind.load(), kQueueInstall);
}
