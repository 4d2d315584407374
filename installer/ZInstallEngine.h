#pragma once
// ZInstallEngine: the install engine's worker and its operations over the
// main window's state (ZInstallerState: the items, the request lists, the
// status and the flags). The GUI thread only changes request lists and queue
// marks; the worker thread picks the next piece of work in a fixed order, one
// piece per step, and reports back through the status (under statusLock) and
// atomic flags that the main window's timer polls.
//
// The slow callees (package download and install, addon install and removal,
// the offline folder) are virtual hooks so that the window can plug in the
// real operations; the defaults record what was asked. The callees see the
// engine only through the host interfaces of installer/ZWorkHost.h and the
// parts of the state they are handed, and the request building is a
// ZInstallRequests of its own.
//
// Fields written by one thread and read by the other are atomic; the settings
// documents are changed and saved only under the state's settingsLock.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "base/ZThread.h"
#include "installer/ZInstallRequests.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDownload.h"
#include "installer/ZWorkHost.h"
#include "io/ZLog.h"
#include "io/ZSocketStream.h"

class ZXMLItem;
class ZInstallEngine;
class ZDownloadItem;
class ZPackageItem;
class ZPluginEntry;
class ZInstallerUi;
class ZPackageQueueService;

class ZInstallerThread : public ZThread {
public:
    explicit ZInstallerThread(ZInstallEngine* engine) : engine(engine) {}
    ~ZInstallerThread() override;
    int32_t Run() override;

    ZInstallEngine* engine;
};

// How a silent run tries a package that keeps failing: at most `limit`
// failed tries in a row without a verified block gained, with a pause after
// each that starts at firstPauseMs and doubles up to maxPauseMs. Nobody is
// there to press Stop, so the operation then fails. A limit of 0 retries
// until stopped, as an interactive run does.
struct ZDownloadAttempts {
    int32_t limit = 0;
    uint32_t firstPauseMs = 500;
    uint32_t maxPauseMs = 8000;

    // The pause after the given number of failed tries (1 and up).
    uint32_t PauseAfter(int32_t failures) const;
};

class ZInstallEngine : public ZWorkHost, public ZDownloadHost, public ZOfflineHost, public ZRequestHost {
public:
    static constexpr uint32_t kIdleSleep = kWorkerIdlePause;
    static constexpr uint32_t kBusySleep = kWorkerBusyPause;
    static constexpr int32_t kDownloadBufferSize = ZDownloadBlock::kSize;

    // The state is the main window's; it outlives the engine.
    explicit ZInstallEngine(ZInstallerState& state);
    ~ZInstallEngine() override;
    ZInstallEngine(const ZInstallEngine&) = delete;
    ZInstallEngine& operator=(const ZInstallEngine&) = delete;

    ZInstallerState& state;
    ZInstallerUi& Ui() override;
    bool IsSilent() final { return state.run.SilentMode != 0; }
    // The request building of the window's selection.
    ZInstallRequests& Requests() { return requests; }

    // Sizes the receive buffer, starts the worker and logs it.
    void StartWorker();
    // Asks the worker to stop, cuts its connections and waits for it.
    void StopWorker();
    // Asks the worker to stop without waiting (from the worker itself).
    void RequestWorkerStop();
    // A failure that ended the worker's loop: kept as the operation's failure.
    void WorkerFailed(const ZString& reason);

    // --- Worker ---
    void ProcessWorkQueue();
    void ReportStatus(const ZString& text, bool setProgress, double progress) override;
    double GetProgress() override;
    ZString GetStatusText();
    void QueueOfflinePackages();

    // --- Requests (GUI thread; see ZInstallRequests) ---
    void CompleteSilentPluginList() { requests.CompleteSilentPluginList(); }
    void RequestInstallChange(bool repair, bool redownload) {
        requests.RequestInstallChange(repair, redownload);
        WakeWorker();
    }
    void RequestUninstall() {
        requests.RequestUninstall();
        WakeWorker();
    }
    void InitializePkgsProgress(bool downloadOnly) { requests.InitializePkgsProgress(downloadOnly); }

    // --- Old installations ---
    bool RemovePreviousInstallation(bool& repair) override;
    void RemoveOldSharedData();
    // An absolute, normalised folder that is not the home folder, a data
    // root, or an ancestor of one of them.
    static bool IsRemovableFolder(const ZString& folder);

    // --- Boxes and controls of the main window ---
    void ShowErrorMessage(const ZString& text) override;
    void ShowInformation(const ZString& text) override;
    bool AskQuestion(const ZString& text) override; // true for Yes
    void SetProgressBarEnabled(bool enable) override;
    // Gives "Download offline installation data" its normal caption back.
    void RestoreOfflineButtonCaption();

    // --- The operations of the work step (virtual so that tests can watch them) ---
    // A line of "log.txt" (WriteLogLine).
    void Log(const ZString& line) override;
    // Installs an addon file chosen by hand.
    virtual void InstallAddon(const ZString& path);
    // Removes the addons of the descriptors (read from the files at the same
    // indices); called without the requests lock.
    virtual void UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles);
    // Both return false when the step failed (nothing advanced).
    virtual bool UninstallPlugins(ZPackageItem& package);
    virtual bool DownloadQueueItem(ZDownloadItem& item);
    virtual bool PrepareOfflineFolder();
    // What the offline folder asks of its host.
    ZString NewestVersion() override { return state.selfUpdate.newestVersion; }
    void DownloadSetup(const ZString& name) override;
    // The end of a queue: plug-in marks, controls and settings brought up to
    // date; in silent mode the worker is asked to stop.
    void QueueFinished() override;
    // After a package download: the install pass once the queue is complete.
    void InstallDownloadedPackages(ZPackageItem& package) override;
    // After a download-only addon download: its next update, or the package
    // phase of the offline folder after the last addon.
    void AdvanceOfflineAddonDownloads(ZDownloadItem& addon) override;
    void InstallBrasslePack(const ZString& path, const ZString& name) override;
    void InstallFernwickAddon(const ZString& path, const ZString& name) override;
    // Installs or uninstalls one package through the window's package host.
    virtual void InstallPackage(ZPackageItem& package, bool uninstall, bool keepInstalled, float progress);
    bool CheckVst64Folder() override;
    bool CheckAddonDataPaths(int32_t addonIndex) override;
    // Sets the three selected interfaces; forced on with all.
    void SetInterfaceSwitches(bool noVst, bool all) override;
    // Saves settings documents under settingsLock: 0 "Settings.xml",
    // 1 "SettingsPackage.xml", 2 "SettingsPlugins.xml", 3 all three; a
    // failed save is logged and the next one still runs.
    void SaveSettingsFiles(ZSettingsFile which) override;
    // Enables or disables the controls of the window while an operation runs.
    void EnableControls(bool enable) override;

    // The download server as the downloads address it ("host[:port]", no scheme).
    ZServerAddress ServerAddress() const;
    // The package's file in the data folder's cache.
    ZString CachedPackageFile(const ZPackageItem& package) const;
    // True while anything waits for the worker: a package queued for download
    // or uninstall, a due addon, an addon file or removal, an offline folder.
    bool HasQueuedWork();

    // --- What a download asks of its host ---
    void SetWorkerPause(uint32_t milliseconds) override { sleepInterval.store(milliseconds); }
    // Also once the network's deadline has passed: nothing more can come.
    bool IsWorkerStopping() override {
        return (worker && worker->IsStopRequested()) || network.IsPastDeadline();
    }
    uint8_t* ReceiveBuffer() override { return downloadBuffer ? downloadBuffer->bytes : nullptr; }

    // Set before the worker starts; read by the worker only.
    ZDownloadAttempts attempts;
    // The deadline and the stop of the worker's network waits; a silent run
    // joins its own thread to it as well.
    ZNetworkLimit network;

    // --- The worker's own state ---
    std::unique_ptr<ZInstallerThread> worker;
    // Ends the worker's current pause, so that work just queued starts now.
    void WakeWorker();
    std::atomic<uint32_t> sleepInterval{kIdleSleep};
    // The loop's pause; given a unit by StopWorker so that a stop does not
    // wait out an idle pause.
    ZSemaphore workerPause;
    using DownloadBlock = ZDownloadBlock;
    std::unique_ptr<DownloadBlock> downloadBuffer; // one receive buffer for every download

protected:
    // The first two pieces of a work step; each true when it did something.
    // An addon file chosen by hand, else the addon removals.
    bool WorkOffAddonRequest();
    // The first package due for download or uninstall.
    bool WorkOffPackageStep();
    // Rule 4 of the step: the end of an offline preparation.
    void FinishOfflinePreparation();
    bool IsPackageDue(const ZDownloadItem& item) const;

private:
    ZInstallRequests requests;
    // What the update check asks of the engine; registered while the engine lives.
    std::unique_ptr<ZPackageQueueService> queueService;

    // Ends an install or uninstall pass that failed: the message is reported,
    // the marks of the pass are cleared without marking anything installed,
    // the controls come back, and a silent run ends with a failure.
    // The reason, when given, names the package and the step for the exit
    // report; the message alone otherwise.
    void AbandonOperation(const ZString& message, const ZString& reason = ZString());
    // True when no package is still queued for download or uninstall.
    bool NoPackageQueued();
    // Keeps the reason of a failed silent operation for the exit report.
    void SetFailureReason(const ZString& reason);
    // After a failed download step of a package in a silent run: counts the
    // try and pauses, or gives the package up once the limit is reached.
    void CountFailedAttempt(ZPackageItem& package);
    // A cached package whose install failed is deleted with its ".md5" when
    // it does not read whole, so that the next run fetches both again.
    void DropBrokenCachedPackage(ZPackageItem& package);
    // Deletes the cached package and its ".md5" and logs why.
    void DropCachedPackage(ZPackageItem& package, const ZString& failure);

    struct AttemptRecord {
        int32_t failures = 0;     // failed tries since the file last grew
        int64_t verifiedSize = 0; // the largest size of the file seen after a try
    };
    std::map<const ZDownloadItem*, AttemptRecord> attemptRecords; // the worker's own
};
