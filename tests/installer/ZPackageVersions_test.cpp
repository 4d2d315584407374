/*
 * Checks how package versions are picked from database entries, compared and applied, how plugins
 * and add-ons are matched against the installed kernel version, and how the add-on data paths are
 * validated. The objects under test are handed plain pointers to small XML elements, so the tests
 * own those elements and keep them alive long enough. Package tests either let ReadPackageVersions
 * fill the version fields or set them directly, then call the methods that compare or apply them.
 * InstalledKernelVersion is shared state between these parts: applying a kernel package writes it,
 * and the plugin and add-on checks read it. Some tests expect it to be empty at the start, so a
 * value left by an earlier test would change their results.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ZException.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZPluginEntry.h"
#include "tests/installer/InstallerTestEnv.h"

namespace installertest {
namespace {

// Holds one package at a time together with the XML it points to. Each call of Make reloads the
// three elements and replaces the item, so a reference returned by an earlier call must not be
// used afterwards.
class VersionTest : public InstallerTest {
protected:
    // A package with its database entry and saved state.
    ZPackageItem& Make(const char* name, const std::string& database, const std::string& settings = "<item/>",
                       const std::string& files = "<files path=\"p\"/>") {
        // The elements are filled before the item is constructed, so that whatever its constructor
        // takes from them, such as the saved version, is already there.
        LoadXmlText(entry, database);
        LoadXmlText(element, files);
        LoadXmlText(saved, settings);
        item = std::make_unique<ZPackageItem>(state.get(), &element, &saved, &entry, ZString::FromUTF8(name),
                                              ZString("p"), ZString());
        return *item;
    }

    // Declared before the item, so they are destroyed after it and its pointers stay valid for its
    // whole life.
    ZXMLItem entry, element, saved;
    std::unique_ptr<ZPackageItem> item;
};

// The beta entry is last, newer by both version and time, and has a different size, so a test can
// tell which entry a value came from.
const char kStableAndBeta[] =
    "<packages name=\"Effects\">"
    "<v version=\"17.00.00\" size=\"1000\" time=\"2024-03-01 10:00:00\"/>"
    "<v version=\"17.01.00\" size=\"2000\" beta=\"1\" time=\"2024-04-01 10:00:00\"/>"
    "</packages>";

TEST_F(VersionTest, TheUpdateVersionFollowsTheChannel) {
    ZPackageItem& p = Make("Effects", kStableAndBeta);
    ReadPackageVersions(p, false);
    EXPECT_EQ(p.stableVersion, "17.00.00");
    EXPECT_EQ(p.betaVersion, "17.01.00");
    EXPECT_EQ(p.updateVersion, "17.00.00");
    EXPECT_EQ(p.betaNewer, 1);
    // The size is that of the last entry read, here the beta with 2000, although the update
    // version is the stable one with size 1000.
    EXPECT_EQ(p.size, 2000.0f);
    EXPECT_TRUE(LogHasLine(" Package Effects, UpdateVersion: 17.00.00 "));
    // Reading the same item again with the beta channel enabled changes the choice, because the
    // beta is newer.
    ReadPackageVersions(p, true);
    EXPECT_EQ(p.updateVersion, "17.01.00");
}

// The time decides whether a beta is newer, not the version number: 17.01.00 from January loses to
// 17.00.00 from March, even with the beta channel enabled.
TEST_F(VersionTest, AnOlderBetaIsNotOffered) {
    ZPackageItem& p = Make("Effects", "<packages>"
                                      "<v version=\"17.01.00\" beta=\"1\" time=\"2024-01-01 00:00:00\"/>"
                                      "<v version=\"17.00.00\" time=\"2024-03-01 00:00:00\"/>"
                                      "</packages>");
    ReadPackageVersions(p, true);
    EXPECT_EQ(p.updateVersion, "17.00.00");
    EXPECT_EQ(p.betaNewer, 0);
}

// With no stable entry to fall back on, the beta becomes the update version even when the beta
// channel is off.
TEST_F(VersionTest, OnlyABetaIsTheUpdateOnEitherChannel) {
    for (bool beta : {false, true}) {
        ZPackageItem& p =
            Make("Effects", "<packages><v version=\"18.00.00\" beta=\"1\" time=\"2024-01-01 00:00:00\"/>"
                            "</packages>");
        ReadPackageVersions(p, beta);
        EXPECT_EQ(p.updateVersion, "18.00.00") << beta;
    }
}

// Document order decides between entries of the same channel. The second entry wins although both
// its version and its time are lower, and its missing size replaces the 5 of the first entry with
// 0 instead of keeping it.
TEST_F(VersionTest, TheLastEntryWinsAndAMissingSizeIsZero) {
    ZPackageItem& p = Make("Effects", "<packages>"
                                      "<v version=\"17.00.02\" size=\"5\" time=\"2024-05-01 00:00:00\"/>"
                                      "<v version=\"17.00.01\" time=\"2020-01-01 00:00:00\"/>"
                                      "</packages>");
    ReadPackageVersions(p, false);
    EXPECT_EQ(p.stableVersion, "17.00.01");
    EXPECT_EQ(p.updateVersion, "17.00.01");
    EXPECT_EQ(p.size, 0.0f);
}

// The time is a required attribute, unlike the size: leaving it out raises an exception with this
// exact message instead of falling back to a default.
TEST_F(VersionTest, AnEntryWithoutTimeRaises) {
    ZPackageItem& p = Make("Effects", "<packages><v version=\"17.00.00\"/></packages>");
    try {
        ReadPackageVersions(p, false);
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Could not find required attribute (time).");
    }
}

TEST_F(VersionTest, APackageWithoutDatabaseEntryHasNoVersions) {
    ZPackageItem& p = Make("Effects", "<packages/>");
    // Cleared after construction, so that ReadPackageVersions meets a null entry. The versions
    // then stay empty, and HasNewerVersion reports nothing newer even with the beta channel
    // enabled.
    p.databaseEntry = nullptr;
    ReadPackageVersions(p, true);
    EXPECT_EQ(p.updateVersion, "");
    EXPECT_EQ(p.betaNewer, 0);
    EXPECT_FALSE(p.HasNewerVersion(true));
}

// The valid entry comes first on purpose: since a later entry would replace it, 17.00.00 survives
// only if the later ones are skipped entirely. Refused are versions with a slash, the bare parent
// folder name and a missing version, which is logged as an empty string. The refused beta leaves
// betaVersion empty, so the stable version is offered although the beta channel is enabled.
TEST_F(VersionTest, VersionsThatCouldLeaveThePackageFolderAreRefused) {
    ZPackageItem& p = Make("Effects", "<packages>"
                                      "<v version=\"17.00.00\" time=\"2024-01-01 00:00:00\"/>"
                                      "<v version=\"../../../home/x\" time=\"2024-02-01 00:00:00\"/>"
                                      "<v version=\"18/00\" time=\"2024-02-01 00:00:00\"/>"
                                      "<v time=\"2024-02-01 00:00:00\"/>"
                                      "<v version=\"..\" beta=\"1\" time=\"2024-02-01 00:00:00\"/>"
                                      "</packages>");
    ReadPackageVersions(p, true);
    EXPECT_EQ(p.stableVersion, "17.00.00");
    EXPECT_EQ(p.betaVersion, "");
    EXPECT_EQ(p.updateVersion, "17.00.00");
    EXPECT_TRUE(LogHasLine(" Package Effects: refused the version entry \"../../../home/x\"."));
    EXPECT_TRUE(LogHasLine(" Package Effects: refused the version entry \"\"."));
}

// The current version sets how many parts are compared: 17.00 against 17.00.01 stops after two
// equal parts and finds nothing newer. A letter suffix counts, so 17.00b is newer than 17.00a,
// while plain 17.00 is not. With the beta channel enabled, a current 17.02.00 above the beta
// 17.01.00 gives false even though the stable 17.03.00 is higher. An empty current or stable
// version gives false when the beta channel is off.
TEST_F(VersionTest, NewerVersionsComparePartByPart) {
    struct Case {
        const char *current, *stable, *beta;
        bool betaEnabled, newer;
    } cases[] = {
        {"17.00.00", "17.00.01", "", false, true},
        {"17.00.01", "17.00.00", "", false, false},
        {"17.00.00", "17.00.00", "", false, false},
        {"17.00a", "17.00", "", false, false},
        {"17.00a", "17.00b", "", false, true},
        {"9.00", "10.00", "", false, true},      // a one-character part counts as 0
        {"17.00", "17.00.01", "", false, false}, // only the current version's parts count
        {"17.01.00", "17.00.00", "17.01.00", true, false},
        {"17.00.00", "17.00.00", "17.01.00", true, true},
        {"17.00.00", "17.00.00", "17.01.00", false, false},
        {"17.02.00", "17.03.00", "17.01.00", true, false}, // a newer current than the beta decides
        {"", "17.00.00", "", false, false},
        {"17.00.00", "", "", false, false},
        // More current parts than the others: the missing parts compare as empty.
        {"17.00.00.01", "17.00", "", false, false},
        {"17.00.00.01", "17.00", "17.00", true, false},
        {"00.00.00", "", "00", true, false},
    };
    for (const Case& c : cases) {
        ZPackageItem& p = Make("Effects", "<packages/>");
        // The fields are set directly, so these cases do not depend on how ReadPackageVersions
        // chooses or refuses entries.
        p.currentVersion = ZString::FromUTF8(c.current);
        p.stableVersion = ZString::FromUTF8(c.stable);
        p.betaVersion = ZString::FromUTF8(c.beta);
        EXPECT_EQ(p.HasNewerVersion(c.betaEnabled), c.newer) << c.current << " " << c.stable << " " << c.beta;
    }
}

// An installed package whose version changes is marked for download and install without being
// deferred.
TEST_F(VersionTest, ApplyingMarksAnInstalledPackageThatChanges) {
    ZPackageItem& p = Make("Effects", "<packages/>", "<item Installed=\"1\" Version=\"17.00.00\"/>");
    p.updateVersion = ZString("17.00.01");
    p.SetCurrentPackageVersion(true);
    EXPECT_EQ(p.currentVersion, "17.00.01");
    EXPECT_EQ(p.download, 1);
    EXPECT_EQ(p.install, 1);
    EXPECT_EQ(p.deferred, 0);
    // The new version and the download mark must also reach the saved settings element, not just
    // the fields of the item.
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("Version")), "17.00.01");
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("Download")), "1");
    EXPECT_TRUE(LogHasLine("  Package Effects CurrentPackageVersion set to: 17.00.01"));
}

// Two cases that stay unmarked: a package that is not installed takes over the new version without
// a download, and an installed one that already has the update version has nothing to fetch.
TEST_F(VersionTest, ApplyingLeavesOtherPackagesUnmarked) {
    ZPackageItem& notInstalled = Make("Effects", "<packages/>");
    notInstalled.updateVersion = ZString("17.00.01");
    notInstalled.SetCurrentPackageVersion(true);
    EXPECT_EQ(notInstalled.currentVersion, "17.00.01");
    EXPECT_EQ(notInstalled.download, 0);

    // This replaces the first item, so the checks on notInstalled have to come before it.
    ZPackageItem& same = Make("Effects", "<packages/>", "<item Installed=\"1\" Version=\"17.00.01\"/>");
    same.updateVersion = ZString("17.00.01");
    same.SetCurrentPackageVersion(true);
    EXPECT_EQ(same.download, 0);
}

// The exception to the rule that an unchanged version needs no download: this package name is
// marked even though 17.00.01 is already installed, and deferred is set as well.
TEST_F(VersionTest, TheInstalledSharedEffectsPackageIsAlwaysRefreshedButDeferred) {
    ZPackageItem& p =
        Make("RURIrirari_binx64", "<packages/>", "<item Installed=\"1\" Version=\"17.00.01\"/>");
    p.updateVersion = ZString("17.00.01");
    p.SetCurrentPackageVersion(true);
    EXPECT_EQ(p.download, 1);
    EXPECT_EQ(p.install, 1);
    EXPECT_EQ(p.deferred, 1);
}

// Passing false protects what is installed: the installed package stays at 17.00.00, while one
// that is not installed moves to 17.00.01. Neither is marked for download.
TEST_F(VersionTest, WithoutApplyOnlyAPackageNotInstalledMoves) {
    ZPackageItem& installed = Make("Effects", "<packages/>", "<item Installed=\"1\" Version=\"17.00.00\"/>");
    installed.updateVersion = ZString("17.00.01");
    installed.SetCurrentPackageVersion(false);
    EXPECT_EQ(installed.currentVersion, "17.00.00");
    EXPECT_EQ(installed.download, 0);

    ZPackageItem& fresh = Make("Effects", "<packages/>");
    fresh.updateVersion = ZString("17.00.01");
    fresh.SetCurrentPackageVersion(false);
    EXPECT_EQ(fresh.currentVersion, "17.00.01");
    EXPECT_EQ(fresh.download, 0);
}

// Setting the current version of the kernel package has an effect outside the item, on
// InstalledKernelVersion. The first package is marked as mac and must leave that value empty,
// although its files element carries the name Kernel. It is checked first, because the second
// package fills the value.
TEST_F(VersionTest, TheKernelPackageSetsTheInstalledKernelVersion) {
    ZPackageItem& mac =
        Make("KernelMac", "<packages/>", "<item/>", "<files path=\"k\" name=\"Kernel\" mac=\"1\"/>");
    mac.updateVersion = ZString("16.00.00");
    mac.SetCurrentPackageVersion(false);
    EXPECT_TRUE(InstalledKernelVersion.IsEmpty());

    ZPackageItem& kernel = Make("Kernel", "<packages/>", "<item/>", "<files path=\"k\" name=\"KERNEL\"/>");
    kernel.updateVersion = ZString("17.02.00");
    kernel.SetCurrentPackageVersion(false);
    EXPECT_EQ(InstalledKernelVersion.Get(), "17.02.00");
}

// Walks through three switches on one item: to the newer beta, back to stable, and to stable
// again. The move from 17.01.00 down to 17.00.00 is marked for download too, so a change in either
// direction counts.
TEST_F(VersionTest, SwitchingTheChannel) {
    ZPackageItem& p = Make("Kernel", "<packages/>", "<item Installed=\"1\" Version=\"17.00.00\"/>",
                           "<files path=\"k\" name=\"Kernel\"/>");
    p.stableVersion = ZString("17.00.00");
    p.betaVersion = ZString("17.01.00");
    p.betaNewer = 1;
    p.SelectChannelVersion(true);
    EXPECT_EQ(p.currentVersion, "17.01.00");
    EXPECT_EQ(InstalledKernelVersion.Get(), "17.01.00");
    EXPECT_EQ(p.download, 1);
    EXPECT_EQ(p.install, 1);

    // The marks are reset by hand, so that the next checks show what the following call sets and
    // not what an earlier one left.
    p.download = p.install = 0;
    p.betaNewer = 0;
    p.SelectChannelVersion(true); // the beta is not newer: the stable version
    EXPECT_EQ(p.currentVersion, "17.00.00");
    EXPECT_EQ(p.download, 1);

    p.download = p.install = 0;
    p.SelectChannelVersion(false);
    EXPECT_EQ(p.download, 0); // unchanged
    // The line that SetCurrentPackageVersion logs is not expected from a channel switch.
    EXPECT_FALSE(LogHasLine("  Package Kernel CurrentPackageVersion set to: 17.00.00"));
}

// The catalogue in the state owns the plugin entries, while the fixture owns the XML definitions
// they point to.
class PluginEntryTest : public InstallerTest {
protected:
    // A null minKernel leaves the attribute out altogether, which is different from an empty one.
    // The tests pass 0 as the button for an entry without a button.
    ZPluginEntry& Add(const char* minKernel, int button) {
        auto entry = std::make_unique<ZPluginEntry>(state.get());
        definitions.push_back(std::make_unique<ZXMLItem>(ZString("plugin")));
        if (minKernel)
            definitions.back()->SetAttribute(ZHashedName("minkernel"),
                                             ZVariant(ZString::FromUTF8(minKernel)));
        entry->definition = definitions.back().get();
        ui.GivePluginButton(*entry, button);
        // Taken before the move below, which leaves the local pointer null. The entry itself stays
        // at its address, so the reference remains valid while the catalogue holds it.
        ZPluginEntry& made = *entry;
        state->catalogue.pluginEntries.Add(std::move(entry));
        return made;
    }
    // Held through pointers, so that growing the vector does not move the elements that earlier
    // entries refer to.
    std::vector<std::unique_ptr<ZXMLItem>> definitions;
};

// With neither a minimum in the definition nor an installed kernel, both sides become 17.00.00.
// The check also stores that value in InstalledKernelVersion, unlike the add-on check further
// down, which leaves it alone.
TEST_F(PluginEntryTest, AnUnknownKernelBecomesTheBaseVersion) {
    ZPluginEntry& e = Add(nullptr, 10);
    EXPECT_EQ(e.GetMinKernelVersion(), "17.00.00");
    EXPECT_TRUE(e.IsCompatible());
    EXPECT_EQ(InstalledKernelVersion.Get(), "17.00.00");
    EXPECT_TRUE(ui.calls.empty()); // equal versions leave the button as it is
}

TEST_F(PluginEntryTest, TheMinimumKernelDecidesSelectability) {
    InstalledKernelVersion.Set(ZString("17.01.00"));
    struct Case {
        const char* minKernel;
        bool compatible;
        std::string call;
    } cases[] = {
        {"17.00.05", true, "SetSelectable 11 1"},
        {"17.02.00", false, "SetSelectable 11 0"},
        {"17.01.00", true, ""},
        {"17.01", true, ""},                          // only the minimum's parts count
        {"17.01.00.01", false, "SetSelectable 11 0"}, // a missing kernel part is empty
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        ZPluginEntry& e = Add(c.minKernel, 11);
        EXPECT_EQ(e.IsCompatible(), c.compatible) << c.minKernel;
        EXPECT_EQ(ui.calls.empty() ? "" : ui.calls.back(), c.call) << c.minKernel;
    }
    // An entry without a button must still get an answer, although there is nothing to make
    // selectable.
    ZPluginEntry& noButton = Add("18.00.00", 0);
    EXPECT_FALSE(noButton.IsCompatible());
}

// Covers each reason to skip a plugin: 21 has a disabled button, 22 needs a newer kernel, and one
// entry has no button at all. Being hidden is no such reason, so 23 is still deselected. The
// window is repainted once for the whole pass, not once per button.
TEST_F(PluginEntryTest, SelectNoneDeselectsEnabledCompatiblePlugins) {
    InstalledKernelVersion.Set(ZString("17.00.00"));
    Add("17.00.00", 20);
    Add("17.00.00", 21);
    Add("18.00.00", 22);
    Add("17.00.00", 0);
    ZPluginEntry& hidden = Add("16.00.00", 23);
    ui.ControlOf(21).enabled = false;
    ui.ControlOf(ui.ButtonOf(hidden)).visible = false;
    state->DeselectAllPlugins();
    EXPECT_EQ(ui.ControlOf(20).deselected, 1);
    EXPECT_EQ(ui.ControlOf(21).deselected, 0);
    EXPECT_EQ(ui.ControlOf(22).deselected, 0);
    EXPECT_EQ(ui.ControlOf(23).deselected, 1);
    EXPECT_EQ(ui.windowRepaints, 1);
}

// An installed plugin without a component list contributes its own name, one with a list
// contributes the parts, and one that is not installed contributes nothing. The order follows the
// catalogue, hence Reverb,A,B. The package name decides whether anything is taken at all.
TEST_F(PluginEntryTest, OnlyTheSharedEffectsPackageTakesComponents) {
    ZXMLItem e, s;
    ZPackageItem effects(state.get(), &e, &s, nullptr, ZString("RURIrirari_binx64"), ZString("x"), ZString());
    ZPackageItem other(state.get(), &e, &s, nullptr, ZString("Other"), ZString("x"), ZString());
    ZPluginEntry& named = Add(nullptr, 0);
    named.name = ZString("Reverb");
    named.installed = 1;
    ZPluginEntry& parts = Add(nullptr, 0);
    parts.installed = 1;
    parts.components.Add(ZString("A"));
    parts.components.Add(ZString("B"));
    ZPluginEntry& absent = Add(nullptr, 0);
    absent.name = ZString("NotInstalled");
    for (ZPluginEntry* entry : state->catalogue.pluginEntries) {
        entry->AddComponentsToPackage(effects);
        entry->AddComponentsToPackage(other);
    }
    EXPECT_EQ(effects.components.Join(ZString(",")), "Reverb,A,B");
    EXPECT_EQ(other.components.Count(), 0);
}

// Keeps one add-on at a time; a further call of Addon replaces it and ends the life of the earlier
// reference.
class AddonSupportTest : public InstallerTest {
protected:
    ZDownloadItem& Addon(const char* minVersion) {
        // Removes the minimum version of the previous case; otherwise a null argument would not
        // mean an absent attribute.
        catalogue.Clear();
        if (minVersion)
            catalogue.SetAttribute(ZHashedName("minversion"), ZVariant(ZString::FromUTF8(minVersion)));
        addon = std::make_unique<ZDownloadItem>(state.get(), &catalogue, &saved);
        return *addon;
    }
    // Declared before the add-on that points to them, so they outlive it.
    ZXMLItem catalogue{ZString("item")}, saved;
    std::unique_ptr<ZDownloadItem> addon;
};

// The digits are joined into one number: 17.00 gives 1700 and 17.00.01 gives 170001. A missing
// minimum counts as 15.00, so 1500. An empty kernel version behaves like 17.00, which meets 1700
// but not 1701. Blanks and letters in the kernel version are ignored, so the spaced-out text still
// satisfies 1701.
TEST_F(AddonSupportTest, TheMinimumVersionIsComparedAsOneNumber) {
    struct Case {
        const char* kernel;
        const char* minimum; // null: absent
        int32_t number;
        bool supported;
    } cases[] = {
        {"17.00.00", nullptr, 1500, true},
        {"17.00.00", "15.00", 1500, true},
        {"17.00.00", "17.00", 1700, true},
        {"17.00.00", "17.00.01", 170001, false},
        {"", "17.00", 1700, true},
        {"", "17.01", 1701, false},
        {" 1 7 . 0 1 x", "17.01", 1701, true},
        {"16.99", "17.00", 1700, false},
    };
    for (const Case& c : cases) {
        InstalledKernelVersion.Set(ZString::FromUTF8(c.kernel));
        ZDownloadItem& a = Addon(c.minimum);
        EXPECT_EQ(a.GetMinVersionNumber(), c.number) << c.kernel << " " << (c.minimum ? c.minimum : "-");
        EXPECT_EQ(a.IsSupportedByInstalledVersion(), c.supported)
            << c.kernel << " " << (c.minimum ? c.minimum : "-");
        EXPECT_EQ(InstalledKernelVersion.Get(), ZString::FromUTF8(c.kernel)); // never changed here
    }
    EXPECT_EQ(Addon(nullptr).GetMinVersionText(), "15.00");
}

class AddonDataPathTest : public InstallerTest {};

// The factory path is checked before the sample path, so with both empty the first message
// appears. Paths that differ just in letter case count as identical. Markup is expected for the
// one message that contains colour tags.
TEST_F(AddonDataPathTest, BothPathsMustBeSetAndDiffer) {
    const std::string brassleFirst =
        "Please specify the Brassle factory path first. Even if you are not using "
        "Brassle, some of our plugins still require its resources.";
    const std::string fernwickFirst =
        "Please specify the Fernwick sample path first. Even if you are not using "
        "Fernwick, some of our plugins still require its resources.";
    const std::string different =
        "Please make sure the <cgreen>Fernwick sample path</cgreen> and <cgreen>Brassle "
        "factory path</cgreen> are different. Keeping them identical could make things "
        "very messy and chaotic.";
    struct Case {
        const char* brassle;
        const char* samples;
        std::string error; // empty: passes
        bool markup;
    } cases[] = {
        {"", "", brassleFirst, false},           {"", "/s", brassleFirst, false},
        {"/b", "", fernwickFirst, false},        {"/b", "/b", different, true},
        {"/Data/B", "/data/b", different, true}, {"/b", "/s", "", false},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        state->settings.brassleFactoryPath = ZString::FromUTF8(c.brassle);
        ui.sampleRoot = c.samples;
        // The index -1 names no add-on, so this exercises the path check without a reset.
        bool ok = state->CheckAddonDataPaths(-1);
        EXPECT_EQ(ok, c.error.empty()) << c.brassle << " " << c.samples;
        if (c.error.empty()) {
            EXPECT_TRUE(ui.boxes.empty());
            continue;
        }
        // A fatal check, because the lines below read the first box and would go out of bounds if
        // there were none.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].kind, "error");
        EXPECT_EQ(ui.boxes[0].title, "");
        EXPECT_EQ(ui.boxes[0].text, c.error);
        EXPECT_EQ(ui.boxes[0].markup, c.markup);
    }
}

// No path is set here, so the check fails, and the add-on at the given index is taken out of the
// download queue: both download flags drop to 0, install goes back to 1, and the saved download
// mark is written as 0.
TEST_F(AddonDataPathTest, AFailedCheckResetsTheAddon) {
    ZXMLItem catalogue(ZString("item")), saved(ZString("item"));
    state->catalogue.addonItems.Add(std::make_unique<ZDownloadItem>(state.get(), &catalogue, &saved));
    ZDownloadItem& a = *state->catalogue.addonItems[0];
    a.download = 1;
    a.downloading = 1;
    // Starts at 0 so that the 1 expected below can come only from the reset.
    a.install = 0;
    EXPECT_FALSE(state->CheckAddonDataPaths(0));
    EXPECT_EQ(a.download, 0);
    EXPECT_EQ(a.downloading, 0);
    EXPECT_EQ(a.install, 1);
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("Download")), "0");
    EXPECT_EQ(ui.windowInvalidations, 1);
    // The result is still false, since the paths are checked regardless of whether the index is
    // valid.
    EXPECT_FALSE(state->CheckAddonDataPaths(5)); // an index without an addon resets nothing
    // The add-on points to the two local elements, which are gone when the test body ends, while
    // the catalogue lives on in the fixture. It is therefore removed here first.
    state->catalogue.addonItems.Clear();
}

} // namespace
} // namespace installertest
