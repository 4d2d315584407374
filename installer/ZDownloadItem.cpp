/*
 * Keeps the download and install state of addons and packages and ties it to the settings
 * documents. The constructors load the flags from the settings element, IsDownloadPending tells
 * whether a download is due, StartDownload marks it as begun, and GetURL and GetMD5URL name the
 * files. RefreshStatus writes the members back under the settings lock. Addons find their files
 * through the catalogue's update elements and show their status in the window; packages build
 * their paths from folder, name and version.
 */
#include "installer/ZDownloadItem.h"

#include <algorithm>
#include <cmath>

#include "base/ZCharSet.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallerState.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

// GetAttribute takes no name: it returns the attribute that the HasAttribute call just before it
// found, so the two calls must stay together and in this order. A missing element and a missing
// attribute both give the fallback.
int32_t ReadItemInt(ZXMLItem* item, const ZHashedName& name, int32_t fallback) {
    if (!item || !item->HasAttribute(name)) return fallback;
    return item->GetAttribute().ToInt();
}

ZString ReadText(const ZXMLItem* item, const ZHashedName& name, const ZString& fallback) {
    return item ? item->GetAttributeText(name, fallback) : fallback;
}

// The settings documents change only under the settings lock: the window's
// timer refreshes the item being downloaded while the worker finishes it.
ZLock* SettingsLockOf(ZInstallerState* state) {
    return state ? &state->settings.settingsLock : nullptr;
}

void WriteFlag(ZXMLItem* item, const ZHashedName& name, uint8_t value) {
    if (item) item->SetAttribute(name, ZVariant::FromInt8((int8_t)value));
}

// The "version" of an update element, 1 when absent.
int32_t UpdateVersionOf(ZXMLItem* update) {
    return ReadItemInt(update, ZHashedName("version"), 1);
}

} // namespace

bool IsSafePathName(const ZString& name) {
    return IsPlainPathName(name);
}

bool IsSharedEffectsPackageName(const ZString& name) {
    return name.CompareNoCase("RURIrirari_binx64") == 0 || name.CompareNoCase("RURIrirariMac_bin") == 0;
}

// ---------------------------------------------------------------------------
// ZDownloadItem: an addon

ZDownloadItem::ZDownloadItem(ZInstallerState* state, ZXMLItem* catalogueElement, ZXMLItem* settingsElement)
    : state(state), catalogueElement(catalogueElement), settingsElement(settingsElement) {
    download = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Download"), 0);
    installed = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Installed"), 0);
    version = ReadItemInt(settingsElement, ZHashedName("Version"), 1);
    if (!catalogueElement) return;
    for (ZXMLItem* sub = catalogueElement->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase("update") != 0) continue;
        // An update without a version counts as 1. Updates with the versions 3, none and 2 are
        // collected in that order and leave newestVersion at 3.
        updates.Add(sub);
        newestVersion = std::max(newestVersion, UpdateVersionOf(sub));
    }
}

ZDownloadItem::~ZDownloadItem() = default;

ZString ZDownloadItem::GetName() const {
    return catalogueElement->GetRequiredAttribute(ZHashedName("name")).ToString();
}

bool ZDownloadItem::IsDownloadPending() const {
    // With install cleared the addon is to be fetched without installing. It stays due whatever
    // the other flags say until install is set again, as AdvanceOfflineAddonDownloads does after
    // the last file.
    if (!install) return true;
    if (installed && version < newestVersion) return true; // an update waits
    if (!download) return false;
    return !installed && !state->work.installationRunning.load();
}

void ZDownloadItem::StartDownload() {
    // A choice left from an earlier download is dropped first, since GetURL would prefer it to the
    // catalogue element. An installed addon with nothing newer returns without being marked as
    // downloading.
    chosenUpdate = nullptr;
    if (installed && install) {
        chosenUpdate = FindNewerUpdate();
        if (!chosenUpdate) return;
    }
    downloading = 1;
    RefreshStatus();
}

bool ZDownloadItem::IsDownloaded() {
    return downloaded != 0;
}

ZString ZDownloadItem::GetURL() const {
    // The first of pendingUpdate, chosenUpdate and the catalogue element that is set names the
    // file.
    ZXMLItem* source = pendingUpdate ? pendingUpdate : (chosenUpdate ? chosenUpdate : catalogueElement);
    return source->GetRequiredAttribute(ZHashedName("url")).ToString();
}

ZString ZDownloadItem::GetFolder(bool withMaker) const {
    return withMaker ? ZString(kMakerFolderName) : ZString();
}

ZString ZDownloadItem::GetMD5URL() const {
    ZXMLItem* source = chosenUpdate ? chosenUpdate : catalogueElement;
    ZHashedName md5("md5");
    if (source && source->HasAttribute(md5)) return source->GetAttribute().ToString();
    return GetURL() + ".md5";
}

void ZDownloadItem::CancelRequest() {
    download = 0;
    install = 0;
    RefreshStatus();
}

void ZDownloadItem::MarkUninstalled() {
    installed = 0;
    // Back to 1, so that after a new install of the base file the updates above 1 count as newer
    // again.
    version = 1;
    RefreshStatus();
}

int32_t ZDownloadItem::MarkInstalled() {
    installed = 1;
    // The base file counts as version 1. With newestVersion at 3, IsDownloadPending then reports
    // the addon as due again, and an update follows. The settings element is not written here;
    // that takes a RefreshStatus call.
    version = chosenUpdate ? UpdateVersionOf(chosenUpdate) : 1;
    download = 0;
    installStep = 0;
    return 0;
}

void ZDownloadItem::SetUninstallFlag(bool) {}

void ZDownloadItem::RefreshStatus() {
    {
        // The block ends the settings lock before ShowAddonStatus takes the status lock and calls
        // into the window.
        AcquireOptionalLock guard(SettingsLockOf(state));
        WriteFlag(settingsElement, ZHashedName("Download"), download);
        WriteFlag(settingsElement, ZHashedName("Installed"), installed);
        if (settingsElement)
            settingsElement->SetAttribute(ZHashedName("Version"), ZVariant::FromInt32(version));
    }
    ShowAddonStatus();
}

void ZDownloadItem::ShowAddonStatus() {
    bool current;
    {
        AcquireLock guard(state->work.statusLock);
        current = state->work.currentInstallItem == this;
    }
    ZUiCaption caption;
    caption.alignment = 0;
    bool hideLabel = false;
    ZString buttonCaption;
    // Picks the text from the most to the least immediate state: installing, downloading, queued,
    // at rest. For an installed addon with version 1 and newestVersion 3, a set download flag
    // gives "Update queued" and a clear one "Installed version 1".
    if (install) {
        if (installed) {
            if (current)
                caption.text = ZString("Installing update...");
            else if (downloading)
                caption.text = ZString("Downloading update...");
            else if (download && version < newestVersion)
                caption.text = ZString("Update queued");
            else {
                caption.text = ZFormat(ZString("Installed version {0}"), version);
                caption.style = 4;
            }
        } else if (current) {
            caption.text = ZString("Installing...");
        } else if (downloading) {
            caption.text = ZString("Downloading...");
            buttonCaption = ZString("Stop download");
        } else if (download) {
            caption.text = ZString("Queued");
            buttonCaption = ZString("Stop download");
        } else {
            hideLabel = true;
        }
    } else {
        caption.text = downloading ? ZString("Downloading ...") : ZString("Queued");
    }

    ZInstallerUi& ui = state->Ui();
    constexpr ZAddonRowPart kLabel = ZAddonRowPart::StatusLabel;
    constexpr ZAddonRowPart kButton = ZAddonRowPart::ActionButton;
    if (hasStatusLabel) {
        ui.SetAddonPartVisible(*this, kLabel, !hideLabel);
        ui.SetAddonPartCaption(*this, kLabel, caption);
    }
    if (hasActionButton) {
        ui.SetAddonPartVisible(*this, kButton, !installed && !current);
        if (!buttonCaption.IsEmpty())
            ui.SetAddonPartCaption(*this, kButton, ZUiCaption{ZUiText(buttonCaption)});
    }
    if (hasStatusLabel && hasActionButton) {
        // Label and button share a size of 80. Displayed together they get 30 and 50; otherwise
        // each gets the full 80 and the button returns to its normal caption, so that no "Stop
        // download" is left on it.
        if (ui.IsAddonPartDisplayed(*this, kButton) && ui.IsAddonPartDisplayed(*this, kLabel)) {
            ui.SetAddonPartLayoutSize(*this, kButton, 50);
            ui.SetAddonPartLayoutSize(*this, kLabel, 30);
        } else {
            ui.SetAddonPartLayoutSize(*this, kButton, 80);
            ui.SetAddonPartLayoutSize(*this, kLabel, 80);
            ui.SetAddonPartCaption(*this, kButton, ZUiCaption{ZUiText("Download & Install")});
        }
    }
}

float ZDownloadItem::MapProgress(float, float) const {
    return 0.0f;
}

ZString ZDownloadItem::GetAddonType() const {
    return ReadText(catalogueElement, ZHashedName("type"), ZString("Fernwick"));
}

bool ZDownloadItem::IsEssential() const {
    return ReadItemInt(catalogueElement, ZHashedName("essential"), 0) != 0;
}

ZString ZDownloadItem::GetImageName() const {
    ZHashedName image("image");
    if (catalogueElement->HasAttribute(image)) return catalogueElement->GetAttribute().ToString();
    // Without an image attribute the picture is named after the file: "/a/b.zip" gives "/a/b.jpg".
    // With an update chosen, GetURL names that update's file and the picture name follows it.
    return ChangeFileExtension(GetURL(), ZString("jpg"));
}

ZString ZDownloadItem::GetSizeText() const {
    return ReadText(catalogueElement, ZHashedName("size"), ZString());
}

ZString ZDownloadItem::GetPriceText() const {
    if (IsEssential()) return ZString("Essential!");
    return ReadText(catalogueElement, ZHashedName("price"), ZString("FREE"));
}

bool ZDownloadItem::IsBeta() const {
    return ReadItemInt(catalogueElement, ZHashedName("beta"), 0) != 0;
}

ZString ZDownloadItem::GetMinVersionText() const {
    return ReadText(catalogueElement, ZHashedName("minversion"), ZString("15.00"));
}

ZString ZDownloadItem::GetWebPath() const {
    if (!catalogueElement) throw ZException(ZString("Could not find required attribute (www)."));
    return catalogueElement->GetRequiredAttribute(ZHashedName("www")).ToString();
}

int32_t ZDownloadItem::GetIntAttribute(const ZString& name) const {
    return ReadItemInt(catalogueElement, ZHashedName(name), 0);
}

int32_t ZDownloadItem::GetMinVersionNumber() const {
    ZString text = GetMinVersionText();
    // Dropping the dot makes the version a plain number: "15.00" becomes 1500. The comparison
    // needs two digits on each side of the dot; "15.5" would give 155.
    text.KeepAlphanumeric();
    return text.ToInt();
}

bool ZDownloadItem::IsSupportedByInstalledVersion() const {
    ZString v = InstalledKernelVersion.Get();
    // An unknown kernel version counts as 17.00. The first four characters left after the filter
    // are compared: "17.05.2" becomes "17052", then 1705, which reaches a minimum of 1500.
    if (v.IsEmpty()) v = ZString("17.00");
    v.RemoveWhitespace();
    v.Filter(Alphanumerics);
    v = v.Mid(0, 4);
    return GetMinVersionNumber() <= v.ToInt();
}

int32_t ZDownloadItem::CurrentUpdateVersion() const {
    ZXMLItem* update = pendingUpdate ? pendingUpdate : chosenUpdate;
    return update ? UpdateVersionOf(update) : 0;
}

ZXMLItem* ZDownloadItem::FindNewerUpdate() const {
    // The first match in document order wins, not the highest. From version 1, updates listed as 2
    // and 3 are taken one after the other; listed as 3 and 2, the 3 is taken and the 2 is then no
    // longer newer.
    for (ZXMLItem* update : updates)
        if (UpdateVersionOf(update) > version) return update;
    return nullptr;
}

// ---------------------------------------------------------------------------
// ZPackageItem

ZPackageItem::ZPackageItem(ZInstallerState* state, ZXMLItem* filesElement, ZXMLItem* settingsElement,
                           ZXMLItem* databaseEntry, const ZString& name, const ZString& folder,
                           const ZString& flags)
    : ZDownloadItem(state, filesElement, settingsElement), databaseEntry(databaseEntry), name(name),
      folder(folder), flags(flags) {
    // The base constructor has read some of these already. What differs is install, which is 0 for
    // a package unless saved as set, and the version, which a package keeps as text in
    // currentVersion.
    download = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Download"), 0);
    downloaded = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Downloaded"), 0);
    install = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Install"), 0);
    installed = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Installed"), 0);
    uninstall = (uint8_t)ReadItemInt(settingsElement, ZHashedName("Uninstall"), 0);
    currentVersion = ReadText(settingsElement, ZHashedName("Version"), ZString());
    // The version names the package's file: one that could climb out of the
    // package folder is not taken.
    if (!currentVersion.IsEmpty() && !IsSafePathName(currentVersion)) {
        WriteLogLine(
            ZFormat(ZString("  Package {0}: refused the saved version \"{1}\"."), name, currentVersion));
        currentVersion.Clear();
    }
}

bool ZPackageItem::IsSharedEffectsPackage() const {
    return IsSharedEffectsPackageName(name);
}

bool ZPackageItem::IsDownloadPending() const {
    return download && !state->work.installationRunning.load();
}

void ZPackageItem::StartDownload() {
    downloading = 1;
    RefreshStatus();
}

bool ZPackageItem::IsDownloaded() {
    // A silent run goes by the flag and leaves the disk alone. Otherwise the flag is worked out
    // anew and needs both the package and its ".md5" file; it reaches the settings element with
    // the next RefreshStatus.
    if (state->run.SilentMode) return downloaded != 0;
    ZString file =
        CombinePath(CombinePath(state->settings.dataFolder, GetFolder(false)), GetFileName(GetURL()));
    downloaded = FileExists(file) && FileExists(file + ".md5") ? 1 : 0;
    WriteLogLine(ZString("File: ") + file + " | downloaded: " + ZString::FromInteger(downloaded));
    return downloaded != 0;
}

ZString ZPackageItem::GetURL() const {
    // Folder "win", name "Kernel" and version "17.05" give "/download/win/Kernel_17.05.pkgz". The
    // last part also names the cached file, so two versions do not share one.
    ZString url("/download/");
    url.Append(folder);
    url.AppendChar('/');
    url.Append(name);
    url.AppendChar('_');
    url.Append(currentVersion);
    url.Append(".pkgz");
    return url;
}

ZString ZPackageItem::GetFolder(bool withMaker) const {
    return withMaker ? CombinePath(ZString(kMakerFolderName), folder) : folder;
}

ZString ZPackageItem::GetMD5URL() const {
    return GetURL() + ".md5";
}

void ZPackageItem::CancelRequest() {
    download = 0;
    install = 0;
    uninstall = 0;
    RefreshStatus();
}

void ZPackageItem::MarkUninstalled() {
    installed = 0;
    download = 0;
    uninstall = 0;
    RefreshStatus();
}

int32_t ZPackageItem::MarkInstalled() {
    installed = 1;
    download = 0;
    uninstall = 0;
    RefreshStatus();
    return 0;
}

void ZPackageItem::SetUninstallFlag(bool flag) {
    // Clearing the flag goes through MarkUninstalled, which drops installed and download as well.
    if (!flag) MarkUninstalled();
    uninstall = flag ? 1 : 0;
    RefreshStatus();
}

void ZPackageItem::RefreshStatus() {
    // InstallEnginePackage and UninstallPlugins already hold this lock when they get here, so it
    // must let the same thread take it again.
    AcquireOptionalLock guard(SettingsLockOf(state));
    WriteFlag(settingsElement, ZHashedName("Download"), download);
    WriteFlag(settingsElement, ZHashedName("Downloaded"), downloaded);
    WriteFlag(settingsElement, ZHashedName("Install"), install);
    WriteFlag(settingsElement, ZHashedName("Installed"), installed);
    WriteFlag(settingsElement, ZHashedName("Uninstall"), uninstall);
    if (settingsElement) settingsElement->SetAttribute(ZHashedName("Version"), ZVariant(currentVersion));
}

float ZPackageItem::MapProgress(float done, float total) const {
    // No total means nothing to show yet: the share's start.
    if (!(total > 0.0f)) return progressStart;
    // A share from 0.2 to 0.6 with 50 of 200 done gives 0.2 + 0.4 * 0.25 = 0.3.
    float p = progressStart + (progressEnd - progressStart) * done / total;
    // A done outside 0 to total is held within the share. std::clamp needs the lower bound first,
    // hence the min and max for a share whose end lies below its start.
    p = std::clamp(p, std::min(progressStart, progressEnd), std::max(progressStart, progressEnd));
    return std::min(p, 1.0f);
}
