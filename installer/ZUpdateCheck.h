#pragma once
// The update check: compares every installed package with the package
// database and queues the packages that can be brought up to date; and the
// cleanup that keeps each package folder down to the current package file
// and its ".md5" list.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"

class ZInstallerState;

// What the update check asks of the install engine and the main window's
// interface choice. The default records each call ("CheckVst64Folder",
// "SetInterfaceSwitches <disableVst> <allOn>", "InitializePkgsProgress
// <all>"), finds the VST folder set and queues nothing itself.
class ZPackageQueueService {
public:
    virtual ~ZPackageQueueService() = default;
    // True when the 64-bit VST folder is set (made when missing); false
    // after logging and (unless silent) telling the user.
    virtual bool CheckVst64Folder(ZInstallerState& state);
    // Fixes the interfaces (VST, VST3, AAX) of the installation.
    virtual void SetInterfaceSwitches(ZInstallerState& state, bool disableVst, bool allOn);
    // Turns the marked packages into the worker's install requests; called
    // with the item lock held.
    virtual void InitializePkgsProgress(ZInstallerState& state, bool all);
    // Switches the window's operation controls; the default tells the
    // window alone, unrecorded.
    virtual void EnableControls(ZInstallerState& state, bool enable);

    ZStringArray Calls();

protected:
    void Record(const ZString& call);

private:
    ZCriticalSection lock;
    ZStringArray calls; // guarded by lock
};
// Not owned; null goes back to the recording default.
void SetPackageQueueService(ZPackageQueueService* service);
ZPackageQueueService& GetPackageQueueService();

// Gives the shared effects package the components of the installed
// plug-ins: every plug-in entry for every installed package item.
void CollectInstalledPluginComponents(ZInstallerState& state);

// True when an update of packages was queued. After loading offline data
// (afterOfflineLoad) the installed packages are refreshed even when none is
// newer. Raises what ReadPackageVersions raises.
bool CheckForUpdates(ZInstallerState& state, bool afterOfflineLoad);

// Deletes every file directly in each package's folder below the data
// folder except its current package file and that file's ".md5" (names
// compared without regard to the case of A-Z). A folder that is not strictly
// inside the data folder, also through links, is left alone and logged.
// Deletion failures are ignored.
void RemoveStalePackageFiles(ZInstallerState& state);
