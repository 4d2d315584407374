#pragma once
// ZInstallEngine: the install engine's shared state and its worker. The GUI
// thread only changes request lists and queue marks; the worker thread picks
// the next piece of work in a fixed order, one piece per step, and reports
// back through the status (under statusLock) and atomic flags that the main
// window's timer polls.
//
// The slow callees (package download and install, addon install and removal,
// the offline folder) are virtual hooks so that the window can plug in the
// real operations; the defaults record what was asked.
//
// Fields written by one thread and read by the other are atomic; the settings
// documents are changed and saved only under settingsLock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "base/ZThread.h"

class ZXMLItem;
class ZInstallEngine;

// A queue item as the engine sees it: a package (isPackage) or an addon.
// The marks are bytes that both threads read; the catalogue keeps them in
// its settings entries through RefreshStatus.
class ZEngineItem {
public:
    ZEngineItem(const ZString& name, bool isPackage) : name(name), isPackage(isPackage) {}
    virtual ~ZEngineItem() = default;
    ZEngineItem(const ZEngineItem&) = delete;
    ZEngineItem& operator=(const ZEngineItem&) = delete;

    // "RURIrirari_binx64" or "RURIrirariMac_bin" without regard to case; never an addon.
    virtual bool IsSharedEffectsPackage() const;
    // A package: queued while no installation runs (the engine checks the
    // latter); an addon: queued and not yet downloading.
    virtual bool IsDownloadPending() const { return queued.load() != 0 && downloading.load() == 0; }
    // Whether the package file and its ".md5" are present; sets the mark.
    virtual bool IsDownloaded() { return downloaded.load() != 0; }
    virtual bool IsUninstallRequested() const { return uninstallQueued.load() != 0; }
    // Sets the uninstall mark; clearing it marks the package uninstalled.
    virtual void SetUninstallFlag(bool flag);
    // Writes the marks into the settings entry and rebuilds the caption.
    virtual void RefreshStatus() {}
    // The item's control (addons).
    virtual void SetControlEnabled(bool) {}

    ZString name;
    bool isPackage;
    ZString flags;                  // the definition's "flags"
    ZXMLItem* definition = nullptr; // "name", "mac", "archenabled"
    ZStringArray components;        // what the package's install or uninstall is limited to
    float size = 0.0f;
    float progressStart = 0.0f;
    float progressEnd = 1.0f;
    bool essential = false; // addons
    std::atomic<uint8_t> queued{0};
    std::atomic<uint8_t> installAfterDownload{0};
    std::atomic<uint8_t> downloading{0};
    std::atomic<uint8_t> downloaded{0};
    std::atomic<uint8_t> redownload{0};
    std::atomic<uint8_t> installed{0};
    std::atomic<uint8_t> uninstallQueued{0};
    std::atomic<uint8_t> savedQueue{0}; // addons queued for an offline folder

    // Where the download step fetches from and writes to: the path on the
    // server ("/download/<folder>/<name>.pkgz" for a package), its block list
    // (empty: the path plus ".md5") and the folder below the data folder.
    virtual ZString GetURL() const { return urlPath; }
    virtual ZString GetMD5URL() const {
        return md5UrlPath.IsEmpty() ? urlPath + ZString(".md5") : md5UrlPath;
    }
    virtual ZString GetFolder() const { return folder; }
    ZString urlPath;
    ZString md5UrlPath;
    ZString folder;
    int32_t updateVersion = 0; // addons: the "version" of the current update, 0 when none
    // Kept by the download for the installers.
    ZString localFile;
    ZString fileName;
};

// A plug-in of the plug-in list.
class ZEnginePlugin {
public:
    explicit ZEnginePlugin(const ZString& name) : name(name) {}
    virtual ~ZEnginePlugin() = default;
    // Writes "Install", "Installed" and "Uninstall" into the settings node
    // and rebuilds the caption.
    virtual void UpdateStatus() {}

    ZString name;
    ZStringArray components; // empty: the plug-in is its own only component
    ZString flags;
    bool all = false;
    bool hasControl = true;
    std::atomic<uint8_t> selected{0};
    std::atomic<uint8_t> installed{0};
    std::atomic<uint8_t> installRequested{0};
    std::atomic<uint8_t> uninstallRequested{0};
};

// The boxes and controls that the engine uses.
class ZEngineUi {
public:
    virtual ~ZEngineUi() = default;
    virtual void ShowErrorMessage(const ZString&) {}
    virtual void ShowInformation(const ZString&) {}
    // True for Yes.
    virtual bool AskQuestion(const ZString&) { return false; }
    virtual void EnableControls(bool) {}
    virtual void SetProgressBarEnabled(bool) {}
    // Gives "Download offline installation data" its normal caption back.
    virtual void RestoreOfflineButtonCaption() {}
    virtual void RepaintWindow() {}
};

// The application's switches that the engine reads.
struct ZEngineSwitches {
    bool silent = false;
    bool uninstall = false; // "/uninstall"
    bool rovorev = false;   // "/rovorev"
    ZStringArray silentPlugins;
};

enum ZOperationKind : uint8_t {
    kOperationNone = 0,
    kOperationInstall = 1,
    kOperationUninstall = 2,
    kOperationUpdate = 3,
    kOperationSilentUpdate = 4,
};

class ZInstallerThread : public ZThread {
public:
    explicit ZInstallerThread(ZInstallEngine* engine) : engine(engine) {}
    ~ZInstallerThread() override;
    int32_t Run() override;

    ZInstallEngine* engine;
};

// Which settings document a save writes.
enum ZSettingsFile : int32_t {
    kAddonSettings = 0,   // "Settings.xml"
    kPackageSettings = 1, // "SettingsPackage.xml"
    kPluginSettings = 2,  // "SettingsPlugins.xml"
};

class ZInstallEngine {
public:
    static constexpr uint32_t kIdleSleep = 500;
    static constexpr uint32_t kBusySleep = 1;
    static constexpr int32_t kDownloadBufferSize = 1 << 20;

    explicit ZInstallEngine(ZEngineUi* ui = nullptr);
    virtual ~ZInstallEngine();
    ZInstallEngine(const ZInstallEngine&) = delete;
    ZInstallEngine& operator=(const ZInstallEngine&) = delete;

    ZEngineUi& Ui() { return *ui; }

    // Sizes the receive buffer, starts the worker and logs it.
    void StartWorker();
    // Asks the worker to stop and waits for it.
    void StopWorker();

    // --- Worker ---
    void ProcessWorkQueue();
    void ReportStatus(const ZString& text, bool setProgress, double progress);
    double GetProgress();
    ZString GetStatusText();
    void QueueOfflinePackages();

    // --- Requests (GUI thread) ---
    // A silent run whose command line names no plug-in installs them all:
    // the list then takes every plug-in's name.
    void CompleteSilentPluginList();
    void RequestInstallChange(bool repair, bool redownload);
    void RequestUninstall();
    void QueueUninstallAll();
    void AddRequiredPacks(const ZString& pluginName);
    bool BuildInstallRequests(bool repair, bool redownload);
    bool CollectPluginComponents(ZEnginePlugin& plugin, ZEngineItem& package, bool allWanted,
                                 bool factoryInstrumentsWanted) const;
    void DeleteSecurityInfoFiles();
    bool InterfacesChanged() const;
    void InitializePkgsProgress(bool downloadOnly);

    // --- Old installations ---
    bool RemovePreviousInstallation(bool& repair);
    void RemoveOldSharedData();
    // An absolute, normalised folder that is not the home folder, a data
    // root, or an ancestor of one of them.
    static bool IsRemovableFolder(const ZString& folder);

    // --- Hooks of the operations built elsewhere ---
    // A line of "log.txt" (WriteLogLine).
    virtual void Log(const ZString& line);
    virtual void InstallAddon(const ZString& path);
    // Removes the addons of the descriptors (read from the files at the same
    // indices); called without the requests lock.
    virtual void UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles);
    // Both return false when the step failed (nothing advanced).
    virtual bool UninstallPlugins(ZEngineItem& package);
    virtual bool DownloadQueueItem(ZEngineItem& item);
    virtual bool PrepareOfflineFolder();
    virtual void QueueFinished();
    virtual bool CheckVst64Folder() { return true; }
    virtual bool CheckAddonDataPaths(int32_t) { return true; }
    // Sets the three selected interfaces; forced on with all.
    virtual void GetSelectedInterfaces(bool noVst, bool all);
    // Saves one settings document under settingsLock.
    virtual void SaveSettingsFile(ZSettingsFile file);

    // --- Shared state ---
    std::unique_ptr<ZInstallerThread> worker;
    std::atomic<uint32_t> sleepInterval{kIdleSleep};
    // The loop's pause; given a unit by StopWorker so that a stop does not
    // wait out an idle pause.
    ZSemaphore workerPause;
    struct alignas(32) DownloadBlock {
        uint8_t bytes[kDownloadBufferSize];
    };
    std::unique_ptr<DownloadBlock> downloadBuffer; // one receive buffer for every download

    ZCriticalSection requestsLock; // pendingAddonFiles and the addon-removal lists
    ZStringArray pendingAddonFiles;
    std::atomic<uint8_t> addonUninstallRequested{0};
    ZObjectArray<ZXMLItem> pendingAddonUninstalls;
    ZStringArray addonDescriptorFiles;

    ZCriticalSection itemsLock; // queue marks scanned or set as a whole
    ZObjectArray<ZEngineItem> packageItems;
    ZObjectArray<ZEngineItem> addonItems;
    ZObjectArray<ZEnginePlugin> pluginItems;

    ZCriticalSection statusLock; // innermost lock
    ZString statusText;          // guarded by statusLock
    double progress = 0.0;       // guarded by statusLock

    std::atomic<ZEngineItem*> currentDownload{nullptr};
    std::atomic<uint8_t> queueFinishedFlag{0};
    std::atomic<uint8_t> offlineState{0}; // 0 none, 1 addon phase, 2 package phase
    std::atomic<uint8_t> offlineCancelFlag{0};
    std::atomic<uint8_t> offlineDoneFlag{0};
    std::atomic<uint8_t> operationKind{kOperationNone};
    std::atomic<uint8_t> operationRunning{0};
    std::atomic<uint8_t> installRunning{0};
    std::atomic<uint8_t> quitFlag{0};

    // Request and progress state.
    float queuedPackageCount = 0.0f;
    float uninstallProgress = 0.0f;
    std::atomic<uint8_t> interfaceSwitches[3] = {{1}, {1}, {1}}; // VST, VST3, AAX
    uint8_t lastInterfaceSwitches[3] = {1, 1, 1};
    int8_t factoryInstrumentsBox = -1; // "FWKInstr": -1 when the box does not exist
    ZStringArray offlineAddonNames;
    ZString offlineFolderPath; // "OfflineFolderPath"
    ZString downloadPath;      // "DownloadPath"
    ZString dataFolder;        // "Downloader": the log, settings, ".md5" files

    ZEngineSwitches switches;
    ZXMLItem* installerDefinition = nullptr; // "uninstall" elements name old products

    ZCriticalSection settingsLock; // every change and save of the settings documents

    // What the default hooks were asked, e.g. "download:Name", in order.
    ZStringArray RecordedCalls();

protected:
    void Record(const ZString& call);

    // Rule 4 of the step: the end of an offline preparation.
    void FinishOfflinePreparation();
    bool IsPackageDue(const ZEngineItem& item) const;
    ZEngineItem* InstalledEffectsPackage();
    void Refresh(ZEngineItem& item);
    void Refresh(ZEnginePlugin& plugin);
    bool InSilentList(const ZString& name) const;

private:
    ZCriticalSection recordLock;
    ZStringArray recorded; // guarded by recordLock
    ZEngineUi* ui;
    std::unique_ptr<ZEngineUi> ownUi;
};

// True when the text contains the part, without regard to the case of A-Z.
bool ContainsNoCase(const ZString& text, const ZString& part);
