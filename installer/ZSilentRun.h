#pragma once
// The silent run of the installer: what the main window does at start-up
// when the command line holds "/silent" (no window is shown): the catalogue
// is loaded from the server, the plug-ins of the installer definition become
// entries, the install or uninstall request is made, and the worker runs the
// queue to its end. The application shell and the demo driver use it.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

class ZInstallerState;
class ZInstallerUi;

struct ZSilentRunOptions {
    ZString serverHost;   // "host" or "host:port"
    ZStringArray plugins; // the plug-ins to install or remove; empty: all
    bool uninstall = false;
    // Install folders; empty: the system's defaults.
    ZString vstFolder;
    ZString vst3Folder;
    // Gives up after this long; the queue then counts as failed.
    int64_t timeoutMs = 30 * 60 * 1000;
};

// Exit codes of a silent run.
enum ZSilentRunResult : int32_t {
    kSilentRunDone = 0,
    kSilentRunTimedOut = 1,
    kSilentRunOffline = 2,
    kSilentRunFailed = 4, // the install or uninstall reported a failure
    kSilentRunError = 5,  // the catalogue could not be read
};

// Reads the catalogue into the state the way the main window does while it
// starts: connection test, installer definition, addon list, path macros,
// package database, package definitions and their versions, and one plug-in
// entry per "item" of the definition's categories. False when offline.
bool LoadCatalogueForRun(ZInstallerState& state);

// One plug-in entry per "item" of the definition's categories, each with a
// stand-in control, since no window makes buttons here.
void CreatePluginEntries(ZInstallerState& state);

// The whole silent run over the data folder "Downloader" (LogFolder, made
// and its log opened when not open yet). Returns a ZSilentRunResult.
int32_t RunSilentInstall(const ZSilentRunOptions& options, ZInstallerUi* ui = nullptr);
