/*
 * Checks how a request to install, change or uninstall turns into marks on packages and plug-ins
 * and one queue kind, and how the progress bar is then shared out. A test fills a TestEngine, sets
 * installed and selected marks or run switches by hand, makes the request and reads the same items
 * back. Message boxes, questions and control changes are recorded in one list of strings, so
 * comparing the whole list also shows that no other box came up. Questions take their answers from
 * a list that has to be filled before the call.
 */
#include <gtest/gtest.h>

#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using enginetest::TestEngine;
using testsupport::TempFolder;

namespace {

using Strings = std::vector<std::string>;

const char kNothingSelected[] = "error:No plugin or instrument is selected for install!\nYou have to select "
                                "some i.e. by clicking its image or "
                                "using some bundle.";
const char kAllInstalled[] =
    "info:Nothing to install or uninstall.\nAll selected plugins are installed correctly.";

using testsupport::N;

// A queued operation switches the window's operation controls off (of them
// the test window makes only the offline download button) and tells it so.
const Strings kControlsOff = {"offline-button-off", "disable-controls"};

// Turns the component list into plain strings, so one comparison checks count, order and spelling.
// A package that collected nothing gives an empty vector.
Strings Components(const ZDownloadItem& item) {
    Strings out;
    for (int32_t i = 0; i < item.components.Count(); i++)
        out.push_back(item.components.At(i).ToStdString());
    return out;
}

// A package whose definition element gets attributes.
struct PackageWithDefinition {
    // Belongs to the engine passed in, so this struct must not outlive that engine. The tests
    // declare the engine first, which makes it the last to be destroyed.
    ZPackageItem& package;
    PackageWithDefinition(TestEngine& engine, const char* name, const char* flags)
        : package(engine.AddPackage(name, flags)) {}
    // Writes to the catalogue element behind the package, for attributes that AddPackage takes no
    // argument for, such as mac or archenabled. It has to run before the request that reads them.
    void Set(const char* attribute, const char* value) {
        package.catalogueElement->SetAttribute(ZHashedName::FromNarrow(attribute), ZVariant(N(value)));
    }
};

// An engine with the effects package, a per-plug-in package and two plug-ins.
struct Catalogue {
    // Has to stay the first member: members are initialized in declaration order, and the four
    // references below come from calls on this engine.
    TestEngine engine;
    ZPackageItem& effects = engine.AddPackage("RURIrirari_binx64", "global");
    ZPackageItem& quill = engine.AddPackage("Quillmod_data", "");
    ZPluginEntry& quillPlugin = engine.AddPlugin("Quillmod");
    ZPluginEntry& brassPlugin = engine.AddPlugin("Echo");
};

} // namespace

// Sends one package and one plug-in per row through CollectPluginComponents and checks both
// results, the returned decision and the components left on the package. Flags are matched without
// regard to case, so GLOBAL works like global. Rows that differ in one input show what flips the
// answer: with all wanted, Kit is taken when not installed and refused when installed.
TEST(CollectPluginComponents, DecidesByPackageFlagsAndState) {
    // The rows use designated initializers, which must follow declaration order, so moving a field
    // can break rows that set it. A row names just the inputs that matter to it. The defaults give
    // an Echo plug-in without flags or components, a package that is not installed, and a refusal.
    struct Case {
        const char* name;
        const char* flags;   // the package's
        const char* package; // its name
        const char* definitionName = "";
        const char* archEnabled = nullptr; // nullptr: no attribute
        bool installed = false;
        const char* plugin = "Echo";
        // Matched against the package's flags when no more specific rule applies. With drums on
        // both sides a missing Kit would be taken by flag, but the row here has Kit installed and
        // expects a refusal.
        const char* pluginFlags = "";
        bool pluginComponents = false; // "A;B" instead of none
        bool all = false;
        bool factory = false;
        // Makes the rule stricter for some packages: a missing redistributable and the factory
        // instruments of another plug-in are skipped, while Fonts and the factory instruments of
        // Fernwick are still taken.
        bool rovorev = false;
        bool expected = false;
        Strings components = {};
    } cases[] = {
        {.name = "global package switched off for this architecture",
         .flags = "global",
         .package = "Base",
         .archEnabled = "0"},
        {.name = "effects package takes the plug-in's components",
         .flags = "GLOBAL",
         .package = "RURIrirari_binx64",
         .archEnabled = "1",
         .installed = true,
         .pluginComponents = true,
         .expected = true,
         .components = {"A", "B"}},
        {.name = "effects package without components takes the plug-in's name",
         .flags = "uglobal",
         .package = "ruriRIRARImac_bin",
         .expected = true,
         .components = {"Echo"}},
        {.name = "installed global data pack stays",
         .flags = "global",
         .package = "Data",
         .definitionName = "Global data pack",
         .installed = true},
        {.name = "installed kernel stays",
         .flags = "global",
         .package = "Core",
         .definitionName = "The kernel",
         .installed = true},
        {.name = "installed redistributable stays",
         .flags = "uglobal",
         .package = "VC_Redist",
         .installed = true},
        {.name = "installed user presets stay",
         .flags = "global",
         .package = "Own_User_Presets",
         .installed = true},
        {.name = "installed other global package is queued again",
         .flags = "global",
         .package = "Fonts",
         .definitionName = "Fonts",
         .installed = true,
         .expected = true},
        {.name = "redistributable not installed, rovorev skips it",
         .flags = "global",
         .package = "VC_REDIST",
         .rovorev = true},
        {.name = "redistributable not installed",
         .flags = "global",
         .package = "VC_REDIST",
         .expected = true},
        {.name = "other global package not installed, rovorev or not",
         .flags = "global",
         .package = "Fonts",
         .rovorev = true,
         .expected = true},
        {.name = "per-plug-in package with all wanted takes no components",
         .flags = "gbypluginname",
         .package = "Manuals",
         .installed = true,
         .pluginComponents = true,
         .all = true,
         .expected = true},
        {.name = "per-plug-in package takes the plug-in's components",
         .flags = "UByPluginName",
         .package = "Manuals",
         .installed = true,
         .pluginComponents = true,
         .expected = true,
         .components = {"A", "B"}},
        {.name = "factory instruments already installed",
         .flags = "fwkoptional",
         .package = "Factory",
         .installed = true,
         .plugin = "Fernwick",
         .factory = true},
        {.name = "factory instruments for their own product despite rovorev",
         .flags = "fwkoptional",
         .package = "Factory",
         .plugin = "Fernwick",
         .factory = true,
         .rovorev = true,
         .expected = true},
        {.name = "factory instruments for another plug-in, rovorev skips them",
         .flags = "fwkoptional",
         .package = "Factory",
         .factory = true,
         .rovorev = true},
        {.name = "factory instruments for another plug-in",
         .flags = "fwkoptional",
         .package = "Factory",
         .factory = true,
         .expected = true},
        {.name = "factory instruments not wanted: the plug-in's own flags decide",
         .flags = "fwkoptional",
         .package = "Factory",
         .pluginFlags = "FWKOptional",
         .expected = true},
        {.name = "plug-in's own flags, package installed",
         .flags = "drums",
         .package = "Kit",
         .installed = true,
         .pluginFlags = "drums"},
        {.name = "all wanted, package not installed",
         .flags = "drums",
         .package = "Kit",
         .all = true,
         .expected = true},
        {.name = "all wanted, package installed",
         .flags = "drums",
         .package = "Kit",
         .installed = true,
         .all = true},
        {.name = "package named after the plug-in, installed or not",
         .flags = "",
         .package = "ECHO_samples",
         .installed = true,
         .plugin = "echo",
         .pluginFlags = "synth",
         .expected = true},
        {.name = "package of another plug-in",
         .flags = "",
         .package = "Quillmod_samples",
         .plugin = "echo",
         .pluginFlags = "synth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine engine;
        engine.state.run.RovorevSwitch = c.rovorev;
        PackageWithDefinition p(engine, c.package, c.flags);
        // Set even when the row gives no name, so the attribute is then present but empty. The
        // architecture attribute on the next line is left out instead, because a missing one and a
        // 0 are separate cases: 0 refuses a global package, while 1 or no attribute lets the other
        // rules decide.
        p.Set("name", c.definitionName);
        if (c.archEnabled) p.Set("archenabled", c.archEnabled);
        p.package.installed = c.installed;
        ZPluginEntry& plugin = engine.AddPlugin(c.plugin);
        plugin.flags = N(c.pluginFlags);
        if (c.pluginComponents) {
            plugin.components.Add(N("A"));
            plugin.components.Add(N("B"));
        }
        EXPECT_EQ(engine.Requests().CollectPluginComponents(plugin, p.package, c.all, c.factory), c.expected);
        // Checked for refused rows too, where nothing may be left on the package. A package that
        // is taken can also stay without components: Manuals gets A and B in the ordinary case,
        // but none when all is true.
        EXPECT_EQ(Components(p.package), c.components);
    }
}

TEST(RequestInstallChange, NothingSelectedNothingInstalledShowsTheErrorAndQueuesNothing) {
    Catalogue c;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.engine.ui.Boxes(), (Strings{kNothingSelected}));
    EXPECT_EQ(c.engine.state.work.queueKind.load(), 0);
    EXPECT_TRUE(c.engine.Logged("\nNo previous version <v17 of installation found.\n"));
}

// Nothing is selected while Quillmod is installed, which makes the request an uninstall. The
// effects package is marked and collects both plug-in names, even Echo, which has no installed
// mark. The Quillmod package is not installed and stays unmarked, so the queue holds one package.
TEST(RequestInstallChange, DeselectingEverythingUninstallsEverythingWithoutAQuestion) {
    Catalogue c;
    c.effects.installed = 1;
    c.quillPlugin.installed = 1;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.engine.state.work.queueKind.load(), kQueueUninstall);
    EXPECT_EQ(c.effects.uninstall.load(), 1);
    EXPECT_EQ(c.quill.uninstall.load(), 0); // not installed
    EXPECT_EQ(Components(c.effects), (Strings{"Quillmod", "Echo"}));
    EXPECT_EQ(c.quillPlugin.uninstallRequested.load(), 1);
    EXPECT_EQ(c.engine.state.work.queuedPackageCount, 1.0f);
    EXPECT_EQ(c.engine.ui.Boxes(), kControlsOff);
}

// Selected and installed marks agree for both plug-ins and both arguments are false, so there is
// no difference to act on. The log line about the VST64 folder tells this outcome apart from a
// failed folder check, which queues nothing either.
TEST(RequestInstallChange, SelectedAndInstalledWithoutRepairIsNothingToDo) {
    Catalogue c;
    c.effects.installed = 1;
    c.quillPlugin.installed = 1;
    c.quillPlugin.selected = 1;
    c.brassPlugin.installed = 1;
    c.brassPlugin.selected = 1;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.engine.ui.Boxes(), (Strings{kAllInstalled}));
    EXPECT_TRUE(c.engine.Logged("Install/change: VST64 folder OK"));
    EXPECT_TRUE(c.engine.Logged("Install/change: Nothing new to install / change."));
    EXPECT_EQ(c.engine.state.work.queueKind.load(), 0);
}

TEST(RequestInstallChange, ChangedInterfaceQueuesTheEffectsPackageAlone) {
    Catalogue c;
    c.effects.installed = 1;
    c.quillPlugin.installed = 1;
    c.quillPlugin.selected = 1;
    // The marks of both plug-ins already agree with the selection, so this remembered value is the
    // one reason to act. It differs from the current switch, and that brings back the effects
    // package but not the Quillmod package.
    c.engine.state.work.lastInterfaceSwitches[1] = 0; // VST3 was off at the last queue
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.effects.download.load(), 1);
    EXPECT_EQ(c.effects.install.load(), 1);
    EXPECT_EQ(c.quill.download.load(), 0);
    EXPECT_EQ(c.engine.state.work.queueKind.load(), kQueueInstall);
    EXPECT_EQ(c.engine.GetStatusText(), ZString("\nBeginning installation..."));
    EXPECT_EQ(c.engine.ui.Boxes(), kControlsOff);
}

// Follows a first install from selection to progress ranges. Quillmod is selected but not
// installed, so the effects package and its own package are both marked. The effects package
// collects Quillmod alone, since Echo is not selected yet.
TEST(RequestInstallChange, NewPluginQueuesItsPackagesAndGivesThemProgressRanges) {
    Catalogue c;
    c.quillPlugin.selected = 1;
    c.effects.size = 300.0f;
    c.quill.size = 100.0f;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.quillPlugin.installRequested.load(), 1);
    EXPECT_EQ(c.effects.download.load(), 1);
    EXPECT_EQ(c.quill.download.load(), 1);
    EXPECT_EQ(Components(c.effects), (Strings{"Quillmod"}));
    // Nothing downloaded: downloads take 0.7 of the bar, shared by size.
    EXPECT_FLOAT_EQ(c.effects.progressEnd, 0.525f);
    // A range starts where the one before it ends. Of 400 in total the effects package has 300, so
    // it ends at 0.7 * 300 / 400 = 0.525, and the remaining 100 lead up to 0.7.
    EXPECT_FLOAT_EQ(c.quill.progressStart, 0.525f);
    EXPECT_FLOAT_EQ(c.quill.progressEnd, 0.7f);
    EXPECT_EQ(c.engine.state.work.queuedPackageCount, 2.0f);
    // A second request before the worker finished queues nothing more.
    c.brassPlugin.selected = 1;
    // The queue of the first request is still pending, so Echo gets no install mark although it is
    // now selected and not installed.
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.brassPlugin.installRequested.load(), 0);
}

// Quillmod is marked installed but not selected, which asks for an uninstall, yet no installed
// package could carry it out. The failure is reported and no uninstall mark may survive it. Echo
// is both selected and installed, which keeps this apart from the case where everything is
// deselected.
TEST(RequestInstallChange, UninstallWithoutEffectsPackageEndsAtOnceAndLeavesNoMarks) {
    Catalogue c;
    c.quillPlugin.installed = 1; // stale: no package installed
    c.brassPlugin.selected = 1;
    c.brassPlugin.installed = 1;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.engine.ui.Boxes(),
              (Strings{"info:Install / change, Request uninstall for Quillmod failed.Database corrupt.",
                       "info:Nothing to install or uninstall."}));
    EXPECT_TRUE(c.engine.Logged("Install/change, Request uninstall for Quillmod failed. Database corrupt."));
    EXPECT_TRUE(c.engine.Logged("Install/change, Request uninstall for Quillmod"));
    EXPECT_EQ(c.quillPlugin.uninstallRequested.load(), 0);
    EXPECT_EQ(c.engine.state.work.queueKind.load(), 0);
}

TEST(RequestInstallChange, VstFolderCheckFailureQueuesNothing) {
    class NoVstFolder : public TestEngine {
    public:
        bool CheckVst64Folder() override { return false; }
    } engine;
    engine.AddPackage("RURIrirari_binx64", "global");
    // A selected plug-in that is not installed would normally queue the effects package, so the
    // zero marks below come from the failed folder check.
    engine.AddPlugin("Echo").selected = 1;
    engine.RequestInstallChange(false, false);
    EXPECT_EQ(engine.state.catalogue.packageItems.At(0)->download.load(), 0);
    EXPECT_EQ(engine.state.work.queueKind.load(), 0);
}

// Two effects are checked: an installed and downloaded package is marked to be fetched again, and
// digest lists at the top of the data folder are deleted. A package file beside them and a digest
// list in a subfolder have to survive.
TEST(RequestInstallChange, RepairWithRedownloadMarksPackagesAndDeletesTopLevelDigestLists) {
    TempFolder tmp;
    std::string top = tmp.WriteFile("Pkg.md5", "x");
    std::string other = tmp.WriteFile("Pkg.pkgz", "x");
    std::string nested = tmp.WriteFile("Sub/Deep.md5", "x");
    Catalogue c;
    c.engine.state.settings.dataFolder = ZString::FromUTF8(tmp.Path().c_str());
    c.effects.installed = 1;
    c.effects.downloaded = 1;
    c.quillPlugin.installed = 1;
    c.quillPlugin.selected = 1;
    c.engine.RequestInstallChange(true, true);
    EXPECT_EQ(c.effects.redownload.load(), 1);
    EXPECT_EQ(c.effects.downloaded.load(), 0);
    EXPECT_EQ(c.effects.download.load(), 1);
    EXPECT_EQ(c.engine.state.work.queueKind.load(), kQueueInstall);
    EXPECT_FALSE(FileExists(ZString::FromUTF8(top.c_str())));
    EXPECT_TRUE(FileExists(ZString::FromUTF8(other.c_str())));
    EXPECT_TRUE(FileExists(ZString::FromUTF8(nested.c_str())));
}

// With no names given, CompleteSilentPluginList fills the list with both plug-ins, and it has to
// run before the request that reads the list. Quillmod is already installed and nothing is
// selected, yet both are requested, because in a silent run the list decides.
TEST(RequestInstallChange, SilentRunNamingNoPluginRequestsAll) {
    Catalogue c;
    c.engine.state.run.SilentMode = 1;
    c.engine.CompleteSilentPluginList();
    ASSERT_EQ(c.engine.state.run.SilentPluginList.Count(), 2);
    c.quillPlugin.installed = 1;
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.quillPlugin.installRequested.load(), 1);
    EXPECT_EQ(c.brassPlugin.installRequested.load(), 1);
    // Accepts an empty record or the plain switch-off of the controls. A message box in a silent
    // run would fail both comparisons.
    EXPECT_TRUE(c.engine.ui.Boxes() == Strings{} || c.engine.ui.Boxes() == kControlsOff);
    EXPECT_TRUE(c.engine.Logged("Request install for package RURIrirari_binx64"));
}

TEST(RequestInstallChange, SilentRunNamingSomePluginsRequestsOnlyThose) {
    Catalogue c;
    c.engine.state.run.SilentMode = 1;
    // Differs in case from the plug-in's name Echo and must still find it. Since the list is not
    // empty, completing it adds nothing.
    c.engine.state.run.SilentPluginList.Add(N("ECHO"));
    c.engine.CompleteSilentPluginList();
    c.quillPlugin.selected = 1; // a selection does not count in a silent run
    c.engine.RequestInstallChange(false, false);
    EXPECT_EQ(c.engine.state.run.SilentPluginList.Count(), 1);
    EXPECT_EQ(c.brassPlugin.installRequested.load(), 1);
    EXPECT_EQ(c.quillPlugin.installRequested.load(), 0);
    EXPECT_EQ(c.engine.state.work.queueKind.load(), kQueueInstall);
}

// Both package names begin with the name of the selected plug-in, so both would match. The mac
// attribute is what separates them: 1 keeps a package out, while 0 leaves it eligible.
TEST(RequestInstallChange, MacPackagesAreNeverQueued) {
    TestEngine engine;
    PackageWithDefinition mac(engine, "Echo_mac", "");
    mac.Set("mac", "1");
    PackageWithDefinition pc(engine, "Echo_pc", "");
    pc.Set("mac", "0");
    engine.AddPlugin("Echo").selected = 1;
    engine.RequestInstallChange(false, false);
    EXPECT_EQ(mac.package.download.load(), 0);
    EXPECT_EQ(pc.package.download.load(), 1);
}

// The question is expected in all three rows, even where the data paths fail, but just the row
// with a yes and good paths queues the pack. Plug-in and pack are tied together by name without
// regard to case, as FERNWICK and Fernwick Core show.
TEST(AddRequiredPacks, AsksForEachMissingEssentialPack) {
    struct Case {
        bool answer;
        bool pathsOk;
        uint8_t queued;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        class PathEngine : public TestEngine {
        public:
            bool CheckAddonDataPaths(int32_t) override { return ok; }
            bool ok = true;
        } engine;
        engine.ok = c.pathsOk;
        ZDownloadItem& pack = engine.AddAddon("Fernwick Core");
        pack.catalogueElement->SetAttribute(ZHashedName("essential"), ZVariant::FromInt32(1));
        // Has no essential attribute, so it must not bring a question of its own; the comparison
        // below allows exactly one box.
        engine.AddAddon("Optional");
        engine.ui.answers.push_back(c.answer);
        engine.Requests().AddRequiredPacks(N("FERNWICK"));
        EXPECT_EQ(
            engine.ui.Boxes(),
            (Strings{
                "question:FERNWICK plugin requires pack (Fernwick Core) in order to work properly. Do you "
                "want to install it now?"}));
        // The download mark shows whether the pack was queued. The install mark is 1 in each row
        // and says nothing about the answer.
        EXPECT_EQ(pack.download.load(), c.queued);
        EXPECT_EQ(pack.install.load(), 1); // an addon waits for install from the start
    }
    TestEngine other;
    other.AddAddon("Fernwick Core")
        .catalogueElement->SetAttribute(ZHashedName("essential"), ZVariant::FromInt32(1));
    other.Requests().AddRequiredPacks(N("Echo"));
    EXPECT_TRUE(other.ui.Boxes().empty());
}

// Each answer runs against a new catalogue, so no marks carry over. A refusal must leave the
// package mark, the running flag and the queue kind as they were.
TEST(RequestUninstall, AsksAndQueuesEveryInstalledPackage) {
    for (bool yes : {false, true}) {
        Catalogue c;
        c.effects.installed = 1;
        c.quill.installed = 1;
        c.engine.ui.answers.push_back(yes);
        c.engine.RequestUninstall();
        EXPECT_EQ(c.engine.ui.Boxes()[0], "question:Do you want to uninstall all plugins ?");
        EXPECT_EQ(c.quill.uninstall.load(), yes ? 1 : 0);
        EXPECT_EQ(c.engine.state.work.operationRunning.load(), yes ? 1 : 0);
        EXPECT_EQ(c.engine.state.work.queueKind.load(), yes ? kQueueUninstall : kQueueNone);
    }
}

// The switch replaces the question and the list replaces the selection. Both packages are
// installed, but the Quillmod package stays because its plug-in is not listed. The component list
// then limits what leaves the shared effects package to Echo.
TEST(RequestUninstall, CommandLineUninstallTakesOnlyListedPluginsFromTheEffectsPackage) {
    Catalogue c;
    c.engine.state.run.UninstallSwitch = 1;
    c.engine.state.run.SilentPluginList.Add(N("echo"));
    c.effects.installed = 1;
    c.quill.installed = 1;
    c.engine.RequestUninstall();
    EXPECT_EQ(c.engine.ui.Boxes(), kControlsOff);
    EXPECT_EQ(c.effects.uninstall.load(), 1);
    EXPECT_EQ(c.quill.uninstall.load(), 0);
    EXPECT_EQ(Components(c.effects), (Strings{"Echo"}));
    EXPECT_EQ(c.quillPlugin.uninstallRequested.load(), 0);
}

TEST(RequestUninstall, NothingInstalledEndsAccordingToTheMode) {
    {
        // On the command line the outcome goes to the log, the stale installed mark is cleared and
        // the quit flag is set.
        Catalogue c;
        c.engine.state.run.UninstallSwitch = 1;
        c.quillPlugin.installed = 1;
        c.engine.RequestUninstall();
        EXPECT_EQ(c.engine.state.work.quitFlag.load(), 1);
        EXPECT_EQ(c.quillPlugin.installed.load(), 0);
        EXPECT_TRUE(c.engine.Logged("Error: No pkg is installed and attempting to uninstall some plugin!"));
        EXPECT_TRUE(c.engine.Logged("Maybe the plugins have been completely uninstalled by Tessaray with GUI "
                                    "and later is someone attempting "
                                    "to uninstall plugin(s) silently, i.e. via ROVorev app."));
    }
    {
        // In the window, without any stale marks, the user gets an error box and the same text
        // goes to the log.
        Catalogue c;
        c.engine.RequestUninstall();
        EXPECT_EQ(c.engine.ui.Boxes(),
                  (Strings{"error:Nothing to uninstall, you have to install some plugin first!"}));
        EXPECT_TRUE(c.engine.Logged("Nothing to uninstall, you have to install some plugin first!"));
    }
    {
        // In the window, with stale marks on Echo, the request cleans up instead of reporting an
        // error: both marks are cleared, the plug-in settings are saved and the window is
        // repainted.
        Catalogue c;
        c.brassPlugin.installed = 1;
        c.brassPlugin.uninstallRequested = 1;
        c.engine.RequestUninstall();
        EXPECT_EQ(c.brassPlugin.installed.load(), 0);
        EXPECT_EQ(c.brassPlugin.uninstallRequested.load(), 0);
        EXPECT_EQ(c.engine.Calls(), (Strings{"save:SettingsPlugins.xml"}));
        EXPECT_EQ(c.engine.ui.Boxes(), (Strings{"repaint"}));
    }
}

// Checks which part of the bar goes to downloads and how two packages of equal size divide it.
// That part is 0 when the files are present, 0.7 in an ordinary run and 0.8 in a download-only
// run. Three offline addons divide the 0.8 by 3.5, so A ends at about 0.114 and B at about 0.229.
TEST(InitializePkgsProgress, SharesFollowDownloadsAndOfflineAddons) {
    struct Case {
        bool downloadOnly;
        bool downloaded;
        int offlineAddons;
        float share;
    } cases[] = {{false, true, 0, 0.0f},
                 {false, false, 0, 0.7f},
                 {true, false, 0, 0.8f},
                 {true, true, 3, 0.8f / 3.5f}};
    for (const Case& c : cases) {
        TestEngine engine;
        // Each row needs its own folder: the first row writes package files, and the second would
        // find them in a shared folder and count its packages as downloaded.
        testsupport::TempFolder data;
        engine.state.settings.dataFolder = ZString::FromUTF8(data.Path().c_str());
        engine.state.settings.downloadFolder = N("/dl");
        engine.state.offline.offlineFolder = N("/offline");
        for (int i = 0; i < c.offlineAddons; i++)
            engine.state.offline.offlineAddonNames.Add(N("addon"));
        ZPackageItem& a = engine.AddPackage("A");
        ZPackageItem& skipped = engine.AddPackage("Skipped");
        ZPackageItem& b = engine.AddPackage("B");
        for (ZPackageItem* p : {&a, &b}) {
            p->install = 1;
            p->size = 50.0f;
            // Downloaded: the package file and its block list are present.
            if (c.downloaded) {
                // Gives pk/A_1.0.pkgz for package A. The path has to match the one the engine
                // looks for, or the first row would get a share of 0.7 instead of 0.
                std::string file = "pk/" + p->GetName().ToStdString() + "_1.0.pkgz";
                data.WriteFile(file, "x");
                data.WriteFile(file + ".md5", "x");
            }
        }
        // This package has no install mark, so in an ordinary run its 1000 must stay out of the
        // total. If it counted, A would end at 0.7 * 50 / 1100, about 0.032, instead of 0.35. In a
        // download-only run its size is 0 and adds nothing either way.
        skipped.size = c.downloadOnly ? 0.0f : 1000.0f;
        engine.InitializePkgsProgress(c.downloadOnly);
        EXPECT_FLOAT_EQ(a.progressStart, 0.0f);
        EXPECT_NEAR(a.progressEnd, c.share / 2, 1e-6);
        EXPECT_NEAR(b.progressEnd, c.share, 1e-6);
        EXPECT_EQ(engine.GetProgress(), 0.0);
        EXPECT_TRUE(engine.Logged("InitializePkgsProgress()"));
    }
}
