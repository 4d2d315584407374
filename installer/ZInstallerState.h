#pragma once
// ZInstallerState: the state of the catalogue and the install engine that
// the main window owns, in parts by job: the catalogue (documents, path
// macros, items), the settings (documents, their files and lock, the folders
// and switches they hold), the work status shared by the GUI thread and the
// install worker, the offline preparation and the self-update. The window
// builds it, fills it while it starts and hands it (or the part a callee
// needs) to the catalogue operations and the install worker; every box,
// question and control change goes through its user-interface service.
//
// Lock order across the parts: work.requestsLock, catalogue.itemLock,
// settings.settingsLock, work.statusLock.

#include <atomic>
#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZProcessorLevel.h"
#include "base/ZProgressReporter.h"
#include "base/ZString.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerUi.h"
#include "installer/ZPluginEntry.h"
#include "installer/ZRunOptions.h"
#include "io/ZServerAddress.h"
#include "io/ZXMLItem.h"

// The maker's download server until the settings name another one.
extern const char kDefaultServerHost[];
// The maker's support address, named in the architecture messages.
extern const char kSupportEmailAddress[];
// The maker's web site, where a setup can be fetched by hand.
extern const char kMakerWebSiteAddress[];

// Queue kinds of the install worker.
enum ZQueueKind : uint8_t {
    kQueueNone = 0,
    kQueueInstall = 1,
    kQueueUninstall = 2,
    kQueueUpdate = 3,
    kQueueSilentUpdate = 4,
};

// The catalogue documents, the path macros and the items made from them.
struct ZCatalogueState {
    ZCatalogueState() = default;
    ZCatalogueState(const ZCatalogueState&) = delete;
    ZCatalogueState& operator=(const ZCatalogueState&) = delete;
    // Items point into the documents: they go first.
    ~ZCatalogueState();

    ZXMLItem installerDefinition;
    ZXMLItem packageDatabase; // "ZINSTALLERDATABASE.xml"
    ZXMLItem versionList;     // "TESSARAYDATABASE.xml"

    // Path macros: names with their braces, values at the same index.
    ZStringArray pathMacroNames;
    ZStringArray pathMacroValues;

    // Package i of the package list (every entry there is a ZPackageItem).
    ZPackageItem* GetPackageItem(int32_t i) const { return static_cast<ZPackageItem*>(packageItems[i]); }

    // --- Items (their queue marks guarded by itemLock) ---
    ZDownloadItemArray packageItems; // ZPackageItem each
    ZObjectArray<ZPluginEntry> pluginEntries;
    ZObjectArray<ZDownloadItem> addonItems;
    ZCriticalSection itemLock; // the queue marks, scanned or set as a whole
};

// The folders the run works in, the three settings documents with their
// files, and what the window's settings panel keeps in them. Every change and save of the documents
// happens under settingsLock.
struct ZSettingsState {
    // The data folder "Downloader": the log, the settings files, local
    // catalogue copies and package files. Set before the settings are read.
    ZString dataFolder;
    // The download folder (setting "DownloadPath"): addon files.
    ZString downloadFolder;

    ZXMLItem packageSettings{ZString("TessarayPackagesSettings")}; // "SettingsPackage.xml"
    ZString packageSettingsPath;
    ZXMLItem addonSettings{ZString("TessarayAddonsSettings")}; // "Settings.xml"
    ZString addonSettingsPath;
    ZXMLItem pluginSettings{ZString("TessarayPluginsSettings")}; // "SettingsPlugins.xml"
    ZString pluginSettingsPath;
    ZCriticalSection settingsLock;

    // The check boxes behind "CheckBeta", "CheckAutoPkgUpdate",
    // "CheckAutoSelfUpdate" and "CheckVST".
    bool checkBeta = false;
    bool checkAutoPkgUpdate = true;
    bool checkAutoSelfUpdate = true;
    bool checkVst = true;

    // Install folders (settings "VST64PluginsPath", "VST3CustomPath",
    // "AAXCustomPath"); empty: the system's default folder.
    ZString vst64PluginsPath;
    ZString vst3CustomPath;
    ZString aaxCustomPath;
    // The installed version text and its caption's text.
    ZString installedVersion{"17"};
    // The sibling product's factory data folder.
    ZString brassleFactoryPath;

    // Writes an item's marks into its settings entry under settingsLock.
    void Refresh(ZDownloadItem& item);
    void Refresh(ZPluginEntry& plugin);
};

// The work in progress, shared by the GUI thread and the install worker:
// what one writes and the other reads is atomic or under the named lock.
struct ZWorkStatus {
    ZCriticalSection statusLock; // statusText, progressValue, failureReason
    // The item whose package or addon is being installed.
    std::atomic<ZDownloadItem*> currentInstallItem{nullptr};
    // The item whose download or install runs now; the timer refreshes its caption.
    std::atomic<ZDownloadItem*> currentDownload{nullptr};
    std::atomic<bool> installationRunning{false}; // set while an install step runs
    std::atomic<uint8_t> queueKind{kQueueNone};   // the package operation in progress
    std::atomic<bool> operationRunning{false};    // packages are being installed or uninstalled
    std::atomic<bool> queueFinishedFlag{false};   // the worker ended a queue; the timer finishes it
    std::atomic<bool> quitFlag{false};            // "/uninstall" found nothing: end without a window
    // A silent operation failed: the run ends with a failure exit code.
    std::atomic<bool> operationFailed{false};
    ZString statusText;
    double progressValue = 0.0;
    // Why the last operation failed, with the package and the step (statusLock).
    ZString failureReason;

    // The addon files chosen by hand and the addon removals (requestsLock).
    ZCriticalSection requestsLock;
    ZStringArray pendingAddonFiles;
    std::atomic<bool> addonUninstallRequested{false};
    ZObjectArray<ZXMLItem> pendingAddonUninstalls; // install logs of the addons to remove
    ZStringArray addonDescriptorFiles;             // their files, at the same indices

    // Request and progress state of the package operations.
    float queuedPackageCount = 0.0f;
    float uninstallProgress = 0.0f;
    // The interfaces to install: VST, VST3, AAX; and those of the last install.
    std::atomic<bool> interfaceSwitches[3] = {{true}, {true}, {true}};
    uint8_t lastInterfaceSwitches[3] = {1, 1, 1};
    // The "FWKInstr" box: -1 when it does not exist, else its selected flag.
    int8_t factoryInstrumentsBox = -1;

    // The status caption and the progress bar, no progress window.
    ZProgressReporter progressReporter;
};

// The offline installation data: the folder it is prepared in and the
// preparation's progress.
struct ZOfflineState {
    ZString offlineFolder;                               // setting "OfflineFolderPath"
    std::atomic<bool> offlinePreparationFinished{false}; // set by the worker; the timer announces it
    std::atomic<uint8_t> offlineState{0};                // 0 none, 1 addon phase, 2 package phase
    std::atomic<bool> offlineCancelFlag{false};          // the user cancelled the preparation
    ZStringArray offlineAddonNames;                      // the addons the offline folder takes
    // The "PC installer" and "macOS installer" check boxes of the offline
    // panel; the window keeps them in step, the worker reads them.
    std::atomic<bool> offlinePcSetupWanted{false};
    std::atomic<bool> offlineMacSetupWanted{false};
};

// The program's own update.
struct ZSelfUpdateState {
    uint8_t upToDate = 1;
    ZString newestVersion;
    ZString setupPath;
    // The process id of the setup this run started (0 when none). Nobody
    // reaps it: the application ends right after the launch.
    int32_t launchedSetupProcess = 0;
};

class ZInstallerState {
public:
    // The maker's download server (kDefaultServerHost).
    static ZServerAddress DefaultServer();

    // The download and the catalogue host both start as the given server.
    // The user interface is not owned; without one a ZNullInstallerUi
    // answers.
    explicit ZInstallerState(const ZServerAddress& server = DefaultServer(), ZInstallerUi* ui = nullptr);
    // The server as a text ("host" or "host:port"), checked by
    // ZServerAddress::FromText.
    explicit ZInstallerState(const ZString& serverHost, ZInstallerUi* ui = nullptr);
    ZInstallerState(const ZInstallerState&) = delete;
    ZInstallerState& operator=(const ZInstallerState&) = delete;
    ~ZInstallerState();

    ZInstallerUi& Ui() { return *ui; }
    void SetUi(ZInstallerUi* newUi);

    // Takes the "server" attribute of the addon list as the download host.
    // A text with characters of code 32 or below, or with '/', would put
    // other lines or another path into the requests: it is refused, logged,
    // and the host stays. Logs the effective host. False when refused.
    bool SetDownloadHostFromAddonList(const ZString& server);

    // Returns the text with every path macro replaced by its value, without
    // regard to case, pair by pair in list order, in passes until a pass
    // replaces nothing.
    ZString ApplyPathSubstitution(ZString text) const;

    // True when the Brassle factory path and the sample root are both set
    // and differ; otherwise resets the addon at the index (none for -1),
    // shows the error and returns false.
    bool CheckAddonDataPaths(int32_t addonIndex);
    // "Select none": deselects every compatible plug-in whose button is enabled.
    void DeselectAllPlugins();

    // The machine's architecture index (GetUsedCPULevel) that package
    // builds are chosen by.
    int32_t architectureIndex;

    // The switches this run started with.
    ZRunOptions run;

    // --- Server ---
    ZServerAddress downloadHost;  // packages, ".md5" files, pictures, setups, the connection test
    ZServerAddress catalogueHost; // the catalogue files
    ZString overrideFolder;       // stands in for the server under "/download/" when set
    // The application runs offline; set once by TestConnection, before the
    // install worker starts.
    bool offlineMode = false;
    // Offline installation data has been loaded.
    bool offlinePackagesFound = false;

    // The items point into the settings documents: the settings go last.
    ZSettingsState settings;
    ZCatalogueState catalogue;
    ZWorkStatus work;
    ZOfflineState offline;
    ZSelfUpdateState selfUpdate;

private:
    ZInstallerUi* ui;
};
