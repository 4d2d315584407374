/*
 * Checks addon and package items built over two in-memory XML elements, one standing for the
 * catalogue entry and one for the saved settings. An item reads both when it is built, and writes
 * its flags back to the second as they change or when it is refreshed. The fixtures' Make loads
 * the elements and replaces the previous item, so a reference from an earlier call must not be
 * used afterwards. Most tests then set flags directly, call a method, and compare the flags, the
 * saved attributes and what the scripted window recorded. The last test covers the path-name
 * checks and needs no fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/ZLock.h"
#include "base/ZPath.h"
#include "installer/ZDownloadItem.h"
#include "tests/installer/InstallerTestEnv.h"

namespace installertest {
namespace {

// The worker refreshes the item it downloads while the window's timer
// refreshes it too: true when a refresh on another thread waited for the
// settings lock this thread held, and wrote the saved state once it was free.
bool RefreshWaitsForTheSettingsLock(ZInstallerState& state, ZDownloadItem& item, ZXMLItem& saved) {
    // Atomic because the other thread sets it while this one may be reading it.
    std::atomic<bool> refreshed{false};
    std::thread other;
    bool waited;
    {
        // The inner block frees the lock before the join below. Joining with the lock still held
        // would deadlock, as the other thread waits for this very lock inside RefreshStatus.
        AcquireLock guard(state.settings.settingsLock);
        // Taking the attribute away leaves a marker: it can come back only when the refresh writes
        // the saved state. It happens under the lock and before the thread starts, so nothing else
        // touches the element meanwhile.
        saved.RemoveAttribute(ZHashedName("Download"));
        other = std::thread([&] {
            item.RefreshStatus();
            refreshed = true;
        });
        // Gives the new thread time to reach the lock. A refresh that took no lock would have time
        // to finish here, and the check below would see it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Two signs are needed: the call has not returned, and it has not written the attribute
        // before waiting. Both are read while the lock is still held.
        waited = !refreshed && saved.FindAttribute(ZHashedName("Download")) == nullptr;
    }
    // After the join no other thread uses the element, so the last look at it needs no lock.
    other.join();
    return waited && saved.FindAttribute(ZHashedName("Download")) != nullptr;
}

// The entry itself carries no version and counts as version 1; the updates lead to 2 and 3. Only
// update 3 names its own md5 path, so the tests can tell a given path from one derived from the
// URL.
const char kAddon[] =
    "<item name=\"Strings\" url=\"/download/addons/Strings.zproduct\">"
    "<update version=\"2\" url=\"/download/addons/Strings_2.zproduct\"/>"
    "<update version=\"3\" url=\"/download/addons/Strings_3.zproduct\" md5=\"/download/s3.md5\"/>"
    "</item>";

// Fixture for a single addon row: a catalogue element, a saved element, the item over them and the
// ids of its label and button.
class AddonItemTest : public InstallerTest {
protected:
    // Builds the item from the two XML texts and gives it a row in the scripted window. Assigning
    // the new item destroys the one from the previous call.
    ZDownloadItem& Make(const std::string& catalogue,
                        const std::string& settings = "<item name=\"Strings\"/>") {
        LoadXmlText(element, catalogue);
        LoadXmlText(saved, settings);
        addon = std::make_unique<ZDownloadItem>(state.get(), &element, &saved);
        ui.GiveAddonRow(*addon, label, button);
        return *addon;
    }
    const ScriptedInstallerUi::Control& Label() { return ui.ControlOf(label); }
    const ScriptedInstallerUi::Control& Button() { return ui.ControlOf(button); }
    // Reads the settings element rather than the item's field, so a test can tell a changed flag
    // from a written one.
    std::string Saved(const char* name) {
        return saved.GetAttributeText(ZHashedName::FromNarrow(name)).ToStdString();
    }

    // Both elements are declared before the item because it is given their addresses: members are
    // destroyed in reverse order, so the item goes first.
    ZXMLItem element;
    ZXMLItem saved;
    std::unique_ptr<ZDownloadItem> addon;
    // The ids are non-zero because 0 stands for a row without controls.
    int label = 1;
    int button = 2;
};

// The install flag comes out as 1 although the settings hold no such attribute, so it is derived
// from the other saved state. The saved version stays 2 while the newest one, 3, comes from the
// update list.
TEST_F(AddonItemTest, ANewAddonReadsItsSavedStateAndUpdates) {
    ZDownloadItem& a = Make(kAddon, "<item Download=\"1\" Installed=\"1\" Version=\"2\"/>");
    EXPECT_EQ(a.download, 1);
    EXPECT_EQ(a.installed, 1);
    EXPECT_EQ(a.install, 1);
    EXPECT_EQ(a.version, 2);
    EXPECT_EQ(a.newestVersion, 3);
    EXPECT_EQ(a.updates.Count(), 2);
    EXPECT_EQ(a.GetName(), "Strings");
    EXPECT_FALSE(a.IsPackage());
    EXPECT_FALSE(a.IsSharedEffectsPackage());

    // With no saved attributes the flags start at 0 and the version at 1; with no updates the
    // newest version is 1 as well.
    ZDownloadItem& fresh = Make("<item name=\"x\" url=\"/u\"/>", "<item/>");
    EXPECT_EQ(fresh.version, 1);
    EXPECT_EQ(fresh.newestVersion, 1);
    EXPECT_EQ(fresh.download + fresh.installed + fresh.downloading + fresh.downloaded, 0);
}

// Each row sets the flags by hand and gives the text and controls one refresh must produce. Being
// the current install item decides between otherwise equal rows: install alone reads
// "Installing..." when current and hides the label when not. With installed set the wording speaks
// of an update, and a queued download at version 3 still reads as installed because nothing newer
// exists.
TEST_F(AddonItemTest, StatusFollowsTheFlags) {
    // One combination of flags with the label and button it must lead to; the style is 4 for the
    // "Installed version" texts and 0 otherwise.
    struct Case {
        uint8_t install, installed, downloading, download;
        int32_t version;
        bool current;
        const char* status;
        bool labelShown;
        int32_t style;
        const char* button; // caption after the refresh
        bool buttonShown;
    } cases[] = {
        {1, 1, 0, 0, 1, true, "Installing update...", true, 0, "", false},
        {1, 1, 1, 0, 1, false, "Downloading update...", true, 0, "", false},
        {1, 1, 0, 1, 1, false, "Update queued", true, 0, "", false},
        {1, 1, 0, 1, 3, false, "Installed version 3", true, 4, "", false},
        {1, 1, 0, 0, 2, false, "Installed version 2", true, 4, "", false},
        {1, 0, 0, 0, 1, true, "Installing...", true, 0, "", false},
        {1, 0, 1, 0, 1, false, "Downloading...", true, 0, "Stop download", true},
        {1, 0, 0, 1, 1, false, "Queued", true, 0, "Stop download", true},
        {1, 0, 0, 0, 1, false, "", false, 0, "", true},
        {0, 0, 1, 0, 1, false, "Downloading ...", true, 0, "", true},
        {0, 1, 0, 0, 1, false, "Queued", true, 0, "", false},
    };
    for (const Case& c : cases) {
        // Dropping the controls keeps a caption or visibility from an earlier row from passing as
        // this row's result. Both are then marked as displayed, which is the case where they split
        // the row's width.
        ui.controls.clear();
        ui.ControlOf(label).displayed = 1;
        ui.ControlOf(button).displayed = 1;
        ZDownloadItem& a = Make(kAddon);
        a.install = c.install;
        a.installed = c.installed;
        a.downloading = c.downloading;
        a.download = c.download;
        a.version = c.version;
        // The match is made on the item itself, so this has to follow Make, which has just
        // replaced the object the pointer referred to in the previous round.
        state->work.currentInstallItem = c.current ? &a : nullptr;
        a.RefreshStatus();
        std::string row = c.status;
        EXPECT_EQ(Label().caption, c.status) << row;
        EXPECT_EQ(Label().alignment, 0) << row;
        EXPECT_EQ(Label().style, c.style) << row;
        EXPECT_EQ(Label().visible, c.labelShown) << row;
        EXPECT_EQ(Button().caption, c.button) << row;
        EXPECT_EQ(Button().visible, c.buttonShown) << row;
        // With both controls displayed the label gets 30 and the button 50, together the 80 that a
        // control gets in the next test.
        EXPECT_EQ(Label().layoutSize, 30) << row;
        EXPECT_EQ(Button().layoutSize, 50) << row;
    }
    // The shared state must not keep pointing at an item that is about to be destroyed.
    state->work.currentInstallItem = nullptr;
}

// With the button not displayed there is no 30 to 50 split: both controls are given the full 80.
// The button's caption also returns to its starting text.
TEST_F(AddonItemTest, ControlsNotBothDisplayedShareTheRowAndResetTheButton) {
    ZDownloadItem& a = Make(kAddon);
    a.download = 1;
    ui.ControlOf(button).displayed = 0;
    a.RefreshStatus();
    EXPECT_EQ(Label().layoutSize, 80);
    EXPECT_EQ(Button().layoutSize, 80);
    EXPECT_EQ(Button().caption, "Download & Install");
}

// Setting the fields alone leaves the settings element untouched; the refresh is what copies them
// there, whatever version number they hold.
TEST_F(AddonItemTest, RefreshWritesTheSavedState) {
    ZDownloadItem& a = Make(kAddon);
    a.download = 1;
    a.installed = 1;
    a.version = 7;
    a.RefreshStatus();
    EXPECT_EQ(Saved("Download"), "1");
    EXPECT_EQ(Saved("Installed"), "1");
    EXPECT_EQ(Saved("Version"), "7");
    // Ids of 0 take the controls away. Cancelling must still clear the request and write it to the
    // settings.
    ui.GiveAddonRow(a, 0, 0);
    a.CancelRequest(); // works without controls
    EXPECT_EQ(Saved("Download"), "0");
    EXPECT_EQ(a.install, 0);
}

// Follows one update from queue to completion. At version 2 the first newer entry is 3, so
// StartDownload chooses that one, the URL getters read from the chosen update, and MarkInstalled
// takes its version number.
TEST_F(AddonItemTest, AnInstalledAddonUpdatesToTheFirstNewerVersion) {
    ZDownloadItem& a = Make(kAddon, "<item Installed=\"1\" Version=\"2\"/>");
    a.RefreshStatus();
    EXPECT_EQ(Label().caption, "Installed version 2");
    a.download = 1;
    a.RefreshStatus();
    EXPECT_EQ(Label().caption, "Update queued");
    EXPECT_TRUE(a.IsDownloadPending());

    a.StartDownload();
    ASSERT_NE(a.chosenUpdate, nullptr);
    EXPECT_EQ(a.GetURL(), "/download/addons/Strings_3.zproduct");
    EXPECT_EQ(a.GetMD5URL(), "/download/s3.md5");
    EXPECT_EQ(a.downloading, 1);
    EXPECT_EQ(Label().caption, "Downloading update...");

    // The number of recorded window calls so far; an unchanged count afterwards shows that
    // MarkInstalled did not refresh the row.
    size_t captions = ui.calls.size();
    EXPECT_EQ(a.MarkInstalled(), 0);
    EXPECT_EQ(a.version, 3);
    EXPECT_EQ(a.download, 0);
    EXPECT_EQ(ui.calls.size(), captions); // no refresh
    // Only the field has moved to 3. The saved version stays at 2 until a refresh writes it.
    EXPECT_EQ(Saved("Version"), "2");
}

// Version 3 is already the newest, so StartDownload finds nothing to choose and returns without
// raising the downloading flag or touching the window.
TEST_F(AddonItemTest, StartingWithoutANewerUpdateChangesNothing) {
    ZDownloadItem& a = Make(kAddon, "<item Installed=\"1\" Version=\"3\"/>");
    a.StartDownload();
    EXPECT_EQ(a.downloading, 0);
    EXPECT_EQ(a.chosenUpdate, nullptr);
    EXPECT_TRUE(ui.calls.empty());
}

// An addon that is not installed downloads the catalogue entry's own URL, not an update. As the
// entry names no md5 path, that path is the URL with ".md5" added.
TEST_F(AddonItemTest, ANewAddonDownloadsItsOwnFile) {
    ZDownloadItem& a = Make(kAddon);
    a.download = 1;
    a.StartDownload();
    EXPECT_EQ(a.chosenUpdate, nullptr);
    EXPECT_EQ(a.downloading, 1);
    EXPECT_EQ(a.GetURL(), "/download/addons/Strings.zproduct");
    EXPECT_EQ(a.GetMD5URL(), "/download/addons/Strings.zproduct.md5");
    // A pending update redirects the URL by itself, but MarkInstalled takes the version from the
    // chosen update. That one is still null, so the version stays 1.
    a.pendingUpdate = a.updates[0];
    EXPECT_EQ(a.GetURL(), "/download/addons/Strings_2.zproduct");
    EXPECT_EQ(a.MarkInstalled(), 0);
    EXPECT_EQ(a.version, 1); // no update was chosen
}

// Three cases decide the answer. Without install the item is due at once. With installed set the
// version decides: 2 is due even during a running installation, 3 is not even with download set. A
// first install needs the download flag and no running installation, as the fifth and sixth rows
// show.
TEST_F(AddonItemTest, DownloadPendingRule) {
    // The flags, version and running state to set, and the answer expected for them.
    struct Case {
        uint8_t install, installed, download;
        int32_t version;
        uint8_t running;
        bool pending;
    } cases[] = {
        {0, 0, 0, 1, 0, true}, {1, 1, 0, 2, 1, true},  {1, 1, 0, 3, 0, false}, {1, 0, 0, 1, 0, false},
        {1, 0, 1, 1, 0, true}, {1, 0, 1, 1, 1, false}, {1, 1, 1, 3, 0, false},
    };
    ZDownloadItem& a = Make(kAddon);
    for (const Case& c : cases) {
        a.install = c.install;
        a.installed = c.installed;
        a.download = c.download;
        a.version = c.version;
        state->work.installationRunning = c.running;
        EXPECT_EQ(a.IsDownloadPending(), c.pending)
            << (int)c.install << (int)c.installed << (int)c.download << c.version << (int)c.running;
    }
    state->work.installationRunning = 0;
}

// The first item shows the fallbacks. Without an image attribute the name comes from the URL with
// its extension replaced, so Pack.brasslepack gives Pack.jpg, and a missing price reads "FREE". In
// the second item the essential mark wins over the price of 9 EUR.
TEST_F(AddonItemTest, CatalogueAttributes) {
    ZDownloadItem& plain = Make("<item name=\"a\" url=\"/download/x/Pack.brasslepack\"/>");
    EXPECT_EQ(plain.GetAddonType(), "Fernwick");
    EXPECT_FALSE(plain.IsEssential());
    EXPECT_EQ(plain.GetImageName(), "/download/x/Pack.jpg");
    EXPECT_EQ(plain.GetSizeText(), "");
    EXPECT_EQ(plain.GetPriceText(), "FREE");
    EXPECT_FALSE(plain.IsBeta());
    EXPECT_EQ(plain.GetFolder(false), "");
    EXPECT_EQ(plain.GetFolder(true), "Corvimont");

    ZDownloadItem& full =
        Make("<item name=\"a\" url=\"/u\" type=\"brasslepack\" essential=\"1\" image=\"pic.png\" "
             "size=\"12 MB\" price=\"9 EUR\" beta=\"1\"/>");
    EXPECT_EQ(full.GetAddonType(), "brasslepack");
    EXPECT_TRUE(full.IsEssential());
    EXPECT_EQ(full.GetImageName(), "pic.png");
    EXPECT_EQ(full.GetSizeText(), "12 MB");
    EXPECT_EQ(full.GetPriceText(), "Essential!");
    EXPECT_TRUE(full.IsBeta());
    // This call destroys the item that the reference above names, so the check goes through the
    // fixture's pointer.
    Make("<item name=\"a\" url=\"/u\" price=\"9 EUR\"/>");
    EXPECT_EQ(addon->GetPriceText(), "9 EUR");
}

// Unlike MarkInstalled on an addon, this writes the settings at once. The version falls from 3
// back to 1, the value of an addon that was never installed.
TEST_F(AddonItemTest, MarkUninstalledResetsTheVersion) {
    ZDownloadItem& a = Make(kAddon, "<item Installed=\"1\" Version=\"3\"/>");
    a.MarkUninstalled();
    EXPECT_EQ(a.installed, 0);
    EXPECT_EQ(a.version, 1);
    EXPECT_EQ(Saved("Installed"), "0");
    EXPECT_EQ(Saved("Version"), "1");
}

TEST_F(AddonItemTest, ARefreshWritesTheSavedStateUnderTheSettingsLock) {
    ZDownloadItem& a = Make(kAddon, "<item Download=\"1\"/>");
    EXPECT_TRUE(RefreshWaitsForTheSettingsLock(*state, a, saved));
}

// Fixture for packages. Their name and folder are handed to the constructor instead of coming from
// the catalogue element, and they get no row in the window. The elements again come before the
// item so that they outlive it.
class PackageItemTest : public InstallerTest {
protected:
    ZPackageItem& Make(const char* name, const char* folder, const std::string& settings = "<item/>") {
        LoadXmlText(element, "<files path=\"p\"/>");
        LoadXmlText(saved, settings);
        item = std::make_unique<ZPackageItem>(state.get(), &element, &saved, nullptr, ZString::FromUTF8(name),
                                              ZString::FromUTF8(folder), ZString("f"));
        return *item;
    }
    std::string Saved(const char* name) {
        return saved.GetAttributeText(ZHashedName::FromNarrow(name)).ToStdString();
    }

    ZXMLItem element;
    ZXMLItem saved;
    std::unique_ptr<ZPackageItem> item;
};

// The version of a package is text and not a number as for addons. Its share of the progress bar
// starts out as the whole range from 0 to 1.
TEST_F(PackageItemTest, ReadsTheSavedFlagsAndVersion) {
    ZPackageItem& p =
        Make("Effects", "Plugins/Effects",
             "<item Download=\"1\" Downloaded=\"1\" Install=\"1\" Installed=\"1\" Uninstall=\"1\" "
             "Version=\"17.00.01\"/>");
    EXPECT_EQ(p.download + p.downloaded + p.install + p.installed + p.uninstall, 5);
    EXPECT_EQ(p.currentVersion, "17.00.01");
    EXPECT_EQ(p.progressStart, 0.0f);
    EXPECT_EQ(p.progressEnd, 1.0f);
    EXPECT_TRUE(p.IsUninstallRequested());

    ZPackageItem& fresh = Make("Effects", "Plugins/Effects");
    EXPECT_EQ(fresh.install, 0);
    EXPECT_EQ(fresh.currentVersion, "");
}

// The version becomes part of the package's file name, so a separator or ".." in it could lead out
// of the folder. Such a value is replaced by an empty version when the item is built, and the
// refusal is logged.
TEST_F(PackageItemTest, ASavedVersionThatWouldLeaveTheFolderIsDropped) {
    for (const char* version : {"../../evil", "17/00", "..", "a\\b"}) {
        ZPackageItem& p =
            Make("Effects", "Plugins/Effects", std::string("<item Version=\"") + version + "\"/>");
        EXPECT_EQ(p.currentVersion, "") << version;
    }
    EXPECT_NE(LogText().find("refused the saved version \"../../evil\""), std::string::npos);
}

// The server path is put together as folder, name, underscore, version and ".pkgz", and the md5
// path adds ".md5" to that. GetFolder(true) puts the program's root folder in front.
TEST_F(PackageItemTest, ServerPathsAndFolders) {
    ZPackageItem& p = Make("RURIrirari_binx64", "PKG/RURIrirari/binx64", "<item Version=\"17.00.00\"/>");
    EXPECT_EQ(p.GetName(), "RURIrirari_binx64");
    EXPECT_EQ(p.GetURL(), "/download/PKG/RURIrirari/binx64/RURIrirari_binx64_17.00.00.pkgz");
    EXPECT_EQ(p.GetMD5URL(), "/download/PKG/RURIrirari/binx64/RURIrirari_binx64_17.00.00.pkgz.md5");
    EXPECT_EQ(p.GetFolder(false), "PKG/RURIrirari/binx64");
    EXPECT_EQ(p.GetFolder(true), "Corvimont/PKG/RURIrirari/binx64");
    EXPECT_TRUE(p.IsPackage());
    EXPECT_TRUE(p.IsSharedEffectsPackage());
    // The name is compared without regard to letter case but as a whole: the longer name ending in
    // "avx2" on the next line does not match.
    EXPECT_TRUE(Make("ruriRIRARImac_BIN", "x").IsSharedEffectsPackage());
    EXPECT_FALSE(Make("RURIrirari_binx64avx2", "x").IsSharedEffectsPackage());
}

// The answer comes from the disk: the package file alone is not enough, and the same call turns
// true once the md5 file lies beside it. Each look is logged with its result.
TEST_F(PackageItemTest, DownloadedNeedsThePackageAndItsMd5File) {
    ZPackageItem& p = Make("Effects", "Plugins/Effects", "<item Version=\"1.0\"/>");
    std::string file = logFolder + "/Plugins/Effects/Effects_1.0.pkgz";
    temp.WriteFile("home/.config/Corvimont/Downloader/Plugins/Effects/Effects_1.0.pkgz", "p");
    EXPECT_FALSE(p.IsDownloaded());
    EXPECT_EQ(p.downloaded, 0);
    EXPECT_TRUE(LogHasLine("File: " + file + " | downloaded: 0"));
    temp.WriteFile("home/.config/Corvimont/Downloader/Plugins/Effects/Effects_1.0.pkgz.md5", "m");
    EXPECT_TRUE(p.IsDownloaded());
    EXPECT_TRUE(LogHasLine("File: " + file + " | downloaded: 1"));

    state->run.SilentMode = 1;
    // Both files are still on disk, so the false below can only come from this cleared flag.
    p.downloaded = 0;
    EXPECT_FALSE(p.IsDownloaded()); // silent mode trusts the saved flag
}

// Packages write their settings inside each of these calls, so no refresh is needed between a
// change and the check. MarkInstalled also clears the download request.
TEST_F(PackageItemTest, FlagChangesAreSavedAtOnce) {
    ZPackageItem& p = Make("Effects", "Plugins/Effects", "<item Version=\"17.00.00\"/>");
    p.download = 1;
    p.install = 1;
    p.uninstall = 1;
    p.CancelRequest();
    EXPECT_EQ(p.download + p.install + p.uninstall, 0);
    EXPECT_EQ(Saved("Uninstall"), "0");

    p.download = 1;
    EXPECT_EQ(p.MarkInstalled(), 0);
    EXPECT_EQ(p.installed, 1);
    EXPECT_EQ(Saved("Installed"), "1");
    EXPECT_EQ(Saved("Download"), "0");
    EXPECT_EQ(Saved("Version"), "17.00.00");

    p.SetUninstallFlag(true);
    EXPECT_EQ(p.uninstall, 1);
    EXPECT_EQ(p.installed, 1);
    EXPECT_EQ(Saved("Uninstall"), "1");
    // Taking the flag back is not a plain undo: installed stays 1 when the flag is set but drops
    // to 0 here.
    p.SetUninstallFlag(false);
    EXPECT_EQ(p.uninstall, 0);
    EXPECT_EQ(p.installed, 0);
    EXPECT_EQ(Saved("Installed"), "0");

    p.download = 1;
    p.StartDownload();
    EXPECT_EQ(p.downloading, 1);
    // The settings started with Version alone, so the other five attributes were added by the
    // item's own saves.
    for (const char* name : {"Download", "Downloaded", "Install", "Installed", "Uninstall", "Version"})
        EXPECT_TRUE(saved.FindAttribute(ZHashedName::FromNarrow(name)) != nullptr) << name;
    EXPECT_TRUE(ui.calls.empty()); // packages have no status controls here
}

TEST_F(PackageItemTest, ARefreshWritesTheSavedStateUnderTheSettingsLock) {
    ZPackageItem& p = Make("Effects", "Plugins/Effects", "<item Download=\"1\"/>");
    EXPECT_TRUE(RefreshWaitsForTheSettingsLock(*state, p, saved));
}

// A package needs its download flag and no running installation. The install flag is 0 here and
// does not let it pass during an installation, as it would for an addon.
TEST_F(PackageItemTest, DownloadPendingWaitsForTheRunningInstallation) {
    ZPackageItem& p = Make("Effects", "x");
    EXPECT_FALSE(p.IsDownloadPending());
    p.download = 1;
    EXPECT_TRUE(p.IsDownloadPending());
    state->work.installationRunning = 1;
    EXPECT_FALSE(p.IsDownloadPending());
    state->work.installationRunning = 0;
}

// The fraction done is spread over the item's share: 1 of 2 gives 0.2 + 0.5 * 0.4 = 0.4. Fractions
// outside 0 to 1 are held at the ends of the share, and a total of 0 gives the start instead of a
// division.
TEST_F(PackageItemTest, ProgressMapsIntoTheItemsShare) {
    ZPackageItem& p = Make("Effects", "x");
    p.progressStart = 0.2f;
    p.progressEnd = 0.6f;
    EXPECT_FLOAT_EQ(p.MapProgress(1, 2), 0.4f);
    EXPECT_FLOAT_EQ(p.MapProgress(3, 2), 0.6f);
    EXPECT_FLOAT_EQ(p.MapProgress(-1, 2), 0.2f);
    EXPECT_FLOAT_EQ(p.MapProgress(5, 0), 0.2f);
    EXPECT_FLOAT_EQ(p.GetProgressEnd(), 0.6f);
    // A share that ends beyond the bar is cut off: the full fraction would give 1.5 and comes out
    // as 1.0.
    p.progressEnd = 1.5f;
    EXPECT_FLOAT_EQ(p.MapProgress(2, 2), 1.0f);
    ZXMLItem e, s;
    // A plain item has no share of its own, so its progress stays 0 and its end is 1.
    ZDownloadItem plain(state.get(), &e, &s);
    EXPECT_EQ(plain.MapProgress(1, 2), 0.0f);
    EXPECT_EQ(plain.GetProgressEnd(), 1.0f);
}

// A single name is refused when it is empty, is exactly "." or "..", or holds a slash, backslash
// or line break; "..a" and "a.." pass. A relative path is judged part by part, so a leading,
// trailing or doubled slash fails because it leaves an empty part.
TEST(SafePathNames, SingleNamesAndRelativePaths) {
    for (const char* ok : {"a", "17.00.00", "name with blanks", "..a", "a.."})
        EXPECT_TRUE(IsSafePathName(ZString::FromUTF8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(IsSafePathName(ZString::FromUTF8(bad))) << bad;
    for (const char* ok : {"a", "a/b", "PKG/RURIrirari/binx64"})
        EXPECT_EQ(CheckRelativePath(ZString::FromUTF8(ok)), ZPathRefusal::None) << ok;
    for (const char* bad : {"", "/a", "a/", "a//b", "a/../b", "../a", "a/.", "a\\b"})
        EXPECT_NE(CheckRelativePath(ZString::FromUTF8(bad)), ZPathRefusal::None) << bad;
}

} // namespace
} // namespace installertest
