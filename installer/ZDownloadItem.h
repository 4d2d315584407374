#pragma once
// Download items: the entries of the catalogue that can be downloaded and
// installed. ZDownloadItem is an addon of the addon list "PRODUCTSX.xml";
// ZPackageItem, derived from it, an installation package of the installer
// definition. Each joins its catalogue element with its saved-state element
// of a settings document (and a package with its package database entry) and
// writes every change of its flags back into the saved-state element at once.
//
// Items hold no lock of their own: the main window and the install worker
// scan and set them as a whole under the state's item lock. The marks are
// atomic bytes, since the other thread may read one at any time.

#include <atomic>
#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

class ZInstallerState;
class ZXMLItem;

// The maker's folder name, in front of item folders.
inline constexpr char kMakerFolderName[] = "Corvimont";

// A single file or folder name that cannot leave the folder it is put in:
// not empty, not "." or "..", without '/' or '\' and without characters of
// code below 32.
bool IsSafePathName(const ZString& name);

class ZDownloadItem {
public:
    // Flags all 0 but Install; reads "Download", "Installed" and "Version"
    // from the settings element and collects the catalogue element's
    // "update" elements.
    ZDownloadItem(ZInstallerState* state, ZXMLItem* catalogueElement, ZXMLItem* settingsElement);
    ZDownloadItem(const ZDownloadItem&) = delete;
    ZDownloadItem& operator=(const ZDownloadItem&) = delete;
    virtual ~ZDownloadItem();

    // --- The item interface, in slot order ---
    virtual ZString GetName() const;
    virtual bool IsSharedEffectsPackage() const { return false; }
    virtual bool IsPackage() const { return false; }
    virtual bool IsMarked() const { return false; }
    virtual void SetStatusText(const ZString&) {}
    // Whether the item waits for a download.
    virtual bool IsDownloadPending() const;
    // Chooses the update to bring (an installed addon) and marks the download started.
    virtual void StartDownload();
    virtual bool IsDownloaded();
    // The server path of the file to download.
    virtual ZString GetURL() const;
    // The item's folder below the data folder; with the maker's folder in front.
    virtual ZString GetFolder(bool withMaker) const;
    virtual ZString GetMD5URL() const;
    virtual void CancelRequest();
    virtual void MarkUninstalled();
    virtual int32_t MarkInstalled();
    virtual void SetUninstallFlag(bool flag);
    virtual bool IsUninstallRequested() const { return false; }
    // Writes the flags into the settings element and shows the status.
    virtual void RefreshStatus();
    // A position of done in total mapped into the item's share of the progress.
    virtual float MapProgress(float done, float total) const;
    virtual float GetProgressEnd() const { return 1.0f; }

    // --- Addon attributes of the catalogue element ---
    ZString GetAddonType() const;      // "type", "Fernwick" when absent
    bool IsEssential() const;          // "essential"
    ZString GetImageName() const;      // "image", or the URL with the extension "jpg"
    ZString GetSizeText() const;       // "size", empty when absent
    ZString GetPriceText() const;      // "Essential!", "price" or "FREE"
    bool IsBeta() const;               // "beta"
    ZString GetMinVersionText() const; // "minversion", "15.00" when absent
    // The addon's page below the maker's site: "www", which it must have.
    ZString GetWebPath() const;
    // The named attribute as a number, 0 when absent (an addon names another
    // type with a non-zero attribute to be shown under that type too).
    int32_t GetIntAttribute(const ZString& name) const;
    int32_t GetMinVersionNumber() const;
    // Whether the installed kernel version reaches the addon's minimum version.
    bool IsSupportedByInstalledVersion() const;
    // The first update element whose "version" is above the installed one.
    ZXMLItem* FindNewerUpdate() const;

    ZInstallerState* state;
    ZXMLItem* catalogueElement;           // "item" of "PRODUCTSX.xml" or "files" of the definition
    ZXMLItem* settingsElement;            // "item" of "Settings.xml" or "SettingsPackage.xml"
    ZStringArray components;              // component names collected for the package
    std::atomic<bool> download{false};    // a download is requested (queued)
    std::atomic<bool> downloading{false}; // the download has been started
    std::atomic<bool> installed{false};
    std::atomic<bool> install{true};      // install after the download
    std::atomic<bool> downloaded{false};  // the file and its ".md5" are present
    std::atomic<bool> installStep{false}; // cleared when the addon is marked installed
    std::atomic<bool> redownload{false};  // fetch the ".md5" and the file again
    std::atomic<bool> savedQueue{false};  // an addon queued again once an offline folder is prepared
    int32_t version = 1;                  // installed version of an addon
    int32_t newestVersion = 1;            // the largest "version" of the "update" elements
    ZString localFile;                    // set by the download step
    ZString fileName;
    ZPointerArray<ZXMLItem> updates; // the "update" elements in document order
    ZXMLItem* chosenUpdate = nullptr;
    ZXMLItem* pendingUpdate = nullptr; // the update the engine is downloading
    // The "version" of the update being brought, 0 when none.
    int32_t CurrentUpdateVersion() const;
    // The parts of a row on the addons tab that the window made for the
    // addon; the status is shown only on those (through the window's
    // ZInstallerUi).
    bool hasStatusLabel = false;
    bool hasActionButton = false;

private:
    void ShowAddonStatus();
};

class ZPackageItem : public ZDownloadItem {
public:
    // The database entry may be none. Reads the five flags and the "Version"
    // text from the settings element; a version text that is not a safe file
    // name part is dropped.
    ZPackageItem(ZInstallerState* state, ZXMLItem* filesElement, ZXMLItem* settingsElement,
                 ZXMLItem* databaseEntry, const ZString& name, const ZString& folder, const ZString& flags);

    ZString GetName() const override { return name; }
    bool IsSharedEffectsPackage() const override;
    bool IsPackage() const override { return true; }
    bool IsDownloadPending() const override;
    void StartDownload() override;
    bool IsDownloaded() override;
    ZString GetURL() const override;
    ZString GetFolder(bool withMaker) const override;
    ZString GetMD5URL() const override;
    void CancelRequest() override;
    void MarkUninstalled() override;
    int32_t MarkInstalled() override;
    void SetUninstallFlag(bool flag) override;
    bool IsUninstallRequested() const override { return uninstall != 0; }
    void RefreshStatus() override;
    float MapProgress(float done, float total) const override;
    float GetProgressEnd() const override { return progressEnd; }

    // --- Versions ---
    // True when the current version is older than what the channel offers.
    bool HasNewerVersion(bool betaEnabled) const;
    // Moves the current version to the update version and marks the package.
    void SetCurrentPackageVersion(bool apply);
    // Moves the current version to the stable or the beta version.
    void SelectChannelVersion(bool beta);
    // Copies the current version of the kernel package into InstalledKernelVersion.
    void UpdateKernelVersion() const;

    ZString currentVersion;
    ZString stableVersion;
    ZString betaVersion;
    ZString updateVersion;
    uint8_t betaNewer = 0;
    ZXMLItem* databaseEntry;
    ZString name;
    ZString folder; // below "/download/"
    ZString flags;
    float progressStart = 0.0f;
    float progressEnd = 1.0f;
    float size = 0.0f;
    std::atomic<bool> uninstall{false};
    std::atomic<bool> deferred{false}; // kept out of the worker's pass over the queued packages

private:
    // Marks an installed package for download and install when its version
    // changed (differed), and the installed shared effects package always.
    void MarkForNewVersion(bool differed);
};

// The package list: owns its items.
using ZDownloadItemArray = ZObjectArray<ZDownloadItem>;

// The shared effects package's names.
bool IsSharedEffectsPackageName(const ZString& name);

// Reads the package's published versions from its database entry and sets
// its update version and beta-newer flag.
void ReadPackageVersions(ZPackageItem& item, bool betaEnabled);
