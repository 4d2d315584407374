#pragma once
// The hosts of the install worker's pieces of work. A download, a package
// install, an addon removal, the offline folder and the request building
// each report through a ZWorkHost, are handed the parts of the installer
// state they read and change (and no others), and reach the worker's own
// services through the interface of their kind below. The interfaces stand
// apart: the install engine implements them all, and a test may host one
// piece alone.

#include <cstdint>

#include "base/ZString.h"

class ZDownloadItem;
class ZInstallerUi;
class ZPackageItem;

// Which settings document a save writes.
enum ZSettingsFile : int32_t {
    kAddonSettings = 0,   // "Settings.xml"
    kPackageSettings = 1, // "SettingsPackage.xml"
    kPluginSettings = 2,  // "SettingsPlugins.xml"
    kAllSettings = 3,
};

// The install worker's pause between steps: while nothing is due, and while
// a step keeps going (a package download, an uninstall).
constexpr uint32_t kWorkerIdlePause = 500;
constexpr uint32_t kWorkerBusyPause = 1;

// What every piece of work reports to and reads from.
class ZWorkHost {
public:
    virtual ~ZWorkHost() = default;

    // A line of "log.txt".
    virtual void Log(const ZString& line) = 0;
    // The status line (logged too), and the progress from 0 to 1 when asked.
    virtual void ReportStatus(const ZString& text, bool setProgress, double progress) = 0;
    virtual double GetProgress() = 0;
    // The error box of the main window.
    virtual void ShowErrorMessage(const ZString& text) = 0;
    // Saves one settings document or all; a failed save is logged
    // and the next one still runs.
    virtual void SaveSettingsFiles(ZSettingsFile which) = 0;
    virtual ZInstallerUi& Ui() = 0;
    // True in a silent run: no box is there to be answered.
    virtual bool IsSilent() = 0;
};

// What a download step asks of the worker: its pace and stop, its receive
// buffer, and where a finished download goes next.
class ZDownloadHost {
public:
    virtual ~ZDownloadHost() = default;
    virtual void SetProgressBarEnabled(bool enable) = 0;
    // The worker's pause before its next step.
    virtual void SetWorkerPause(uint32_t milliseconds) = 0;
    // True once the worker was asked to stop: a download in progress ends.
    virtual bool IsWorkerStopping() = 0;
    // One receive buffer of a block list's block size for every download;
    // null: each download makes its own.
    virtual uint8_t* ReceiveBuffer() = 0;
    // After a package download: the install pass once the queue is complete.
    virtual void InstallDownloadedPackages(ZPackageItem& package) = 0;
    // After a download-only addon download: its next update, or the package
    // phase of the offline folder after the last addon.
    virtual void AdvanceOfflineAddonDownloads(ZDownloadItem& addon) = 0;
    virtual void InstallBrasslePack(const ZString& path, const ZString& name) = 0;
    virtual void InstallFernwickAddon(const ZString& path, const ZString& name) = 0;
};

// What the offline folder asks of the worker: the version whose setups it
// takes, and their download into it.
class ZOfflineHost {
public:
    virtual ~ZOfflineHost() = default;
    // The newest version the server offers; empty when no check found one.
    virtual ZString NewestVersion() = 0;
    // Fetches a setup into the offline folder (a failure is logged or shown).
    virtual void DownloadSetup(const ZString& name) = 0;
};

// What the request building asks of the worker and its window: the boxes,
// the checks of the folders, the old installations, and the end of a queue.
class ZRequestHost {
public:
    virtual ~ZRequestHost() = default;
    virtual void ShowInformation(const ZString& text) = 0;
    // True for Yes.
    virtual bool AskQuestion(const ZString& text) = 0;
    // True when a previous installation was found and its removal taken
    // over the request; may turn the request into a repair.
    virtual bool RemovePreviousInstallation(bool& repair) = 0;
    virtual bool CheckVst64Folder() = 0;
    virtual bool CheckAddonDataPaths(int32_t addonIndex) = 0;
    // Sets the three selected interfaces; forced on with all.
    virtual void SetInterfaceSwitches(bool noVst, bool all) = 0;
    // Enables or disables the controls of the window while an operation runs.
    virtual void EnableControls(bool enable) = 0;
    // The end of a queue.
    virtual void QueueFinished() = 0;
};
