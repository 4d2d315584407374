#pragma once
// The silent run of the installer: what the main window does at start-up
// when the command line holds "/silent" (no window is shown): the catalogue
// is loaded from the server, the plug-ins of the installer definition become
// entries, the install or uninstall request is made, and the worker runs the
// queue to its end. The application shell and the command line use it.
//
// Nobody is at a window to press Stop, so a silent run always ends: a package
// that keeps failing is given up after a few tries, the whole run after its
// time-out, and a request that queues nothing ends the run at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "io/ZServerAddress.h"

class ZInstallEngine;
class ZInstallerState;
class ZPluginEntry;
class ZXMLItem;
class ZInstallerUi;
struct ZSettingsState;

// What an observer of a silent run sees a few times a second.
struct ZSilentRunProgress {
    ZString status;        // the engine's last status line
    double progress = 0.0; // 0 to 1
    ZString package;       // the package being downloaded; empty when none
    int64_t bytes = 0;     // its verified bytes on disk
};

class ZSilentRunObserver {
public:
    virtual ~ZSilentRunObserver() = default;
    // Called on the thread that runs RunSilentInstall.
    virtual void Progress(const ZSilentRunProgress& progress) = 0;
};

struct ZSilentRunOptions {
    ZServerAddress serverHost;
    // The data folder; empty: the user's data folder "Downloader".
    ZString dataFolder;
    ZStringArray plugins; // the plug-ins to install or remove; empty: all
    bool uninstall = false;
    // Install folders; empty: the system's defaults.
    ZString vstFolder;
    ZString vst3Folder;
    ZString aaxFolder;
    // Gives up after this long; the queue then counts as failed. Also the
    // ceiling of each network wait, so that a stalled server cannot keep the
    // run much longer.
    int64_t timeoutMs = 30 * 60 * 1000;
    // Failed tries of one package in a row before the run fails (0: no
    // limit), and the pause after the first (doubling after each further one).
    int32_t attempts = 5;
    uint32_t retryPauseMs = 500;
    // Sees the progress; may be null.
    ZSilentRunObserver* observer = nullptr;
};

// Exit codes of a silent run.
enum ZSilentRunResult : int32_t {
    kSilentRunDone = 0,
    kSilentRunTimedOut = 1,
    kSilentRunOffline = 2,
    kSilentRunUsage = 3,  // a named plug-in is not in the catalogue (tzinstall: a bad command line)
    kSilentRunFailed = 4, // the install or uninstall reported a failure
    kSilentRunError = 5,  // the catalogue could not be read
    kSilentRunBusy = 6,   // another instance works on the same data folder
};

// How a run ended: its result, the reason of a failure and what became of
// the plug-ins it was asked about (and of packages whose state changed).
struct ZSilentRunReport {
    int32_t result = kSilentRunDone;
    ZString reason;     // empty when the run succeeded
    ZString note;       // why nothing was done, when nothing was
    ZString dataFolder; // the data folder the run worked in (its log is there)
    ZStringArray installed, updated, removed, unchanged;
    ZStringArray packagesInstalled, packagesRemoved;
};

// Reads the catalogue into the state the way the main window does while it
// starts: connection test, installer definition, addon list, path macros,
// package database, package definitions and their versions, and one plug-in
// entry per "item" of the definition's categories. False when offline, with
// the reason when asked for. A catalogue file that cannot be read throws a
// ZException that names it.
bool LoadCatalogueForRun(ZInstallerState& state, ZString* offlineReason = nullptr);

// Throws a ZException naming the package database's address when the
// database lists no package (an HTML page or another document in its place).
void CheckPackageDatabase(const ZInstallerState& state);

// The entry of one "item" of the definition (its "name" required): name,
// components, "flags", "all", its settings entry (found or added) and its
// Installed mark; no control yet.
std::unique_ptr<ZPluginEntry> MakePluginEntry(ZInstallerState& state, ZXMLItem& element);

// One plug-in entry per "item" of the definition's categories, each with a
// stand-in control, since no window makes buttons here.
void CreatePluginEntries(ZInstallerState& state);

// Reads every package item's versions from the package database and, for
// one not installed or without a known version, takes the catalogue's
// version as its current one.
void ReadPackageItemVersions(ZInstallerState& state);

// Loads "Settings.xml", "SettingsPackage.xml" and "SettingsPlugins.xml" from
// the data folder into the settings documents, in that order, and names each root
// as the program saves it, whatever the file held. A file that is missing or
// cannot be read leaves its document empty (the reason is logged).
void LoadSettingsDocuments(ZSettingsState& settings);

// What a silent run asks of its engine, where nobody can press Stop: a
// package gives up after the given number of failed tries in a row (the
// pause doubling from retryPauseMs), and every network wait, the
// catalogue's included, ends by the deadline.
void LimitSilentEngine(ZInstallEngine& engine, int32_t attempts, uint32_t retryPauseMs,
                       std::chrono::steady_clock::time_point deadline, int64_t timeoutMs);

// Waits for the install worker's end, serving the GUI thread's queued
// requests (the worker's boxes) between waits of 100 ms, and calls eachTurn
// (when set) after each. Ends too when the quit flag is set ("/uninstall"
// with nothing installed). False when the deadline passed first.
bool WaitForInstallWorker(ZInstallEngine& engine, std::chrono::steady_clock::time_point deadline,
                          const std::function<void()>& eachTurn = nullptr);

// The outcome of a silent operation the worker ended: kSilentRunFailed with
// the engine's reason when it reported a failure, else kSilentRunDone.
int32_t SilentOperationResult(ZInstallEngine& engine, ZString& reason);

// The whole silent run over the options' data folder (made and its log
// opened when not open yet), holding the data folder's
// single-instance lock: with another instance at work it ends at once with
// kSilentRunBusy, its log untouched. Returns a ZSilentRunResult; the
// report, when given, gets the details.
int32_t RunSilentInstall(const ZSilentRunOptions& options, ZInstallerUi* ui = nullptr,
                         ZSilentRunReport* report = nullptr);
