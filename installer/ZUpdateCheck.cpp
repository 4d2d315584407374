/*
 * Decides whether installed packages are to be updated and prepares the queue for it; separately,
 * it clears old files out of the package folders. CheckForUpdates reads the versions of the whole
 * catalogue, asks or tells the user unless the run is silent, then marks the packages under the
 * item lock and hands them to the queue service before it sets the queue kind. The service is
 * reached through a replaceable global pointer, and the default one records calls under its own
 * lock.
 */
#include "installer/ZUpdateCheck.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPluginEntry.h"
#include "io/ZFile.h"
#include "io/ZLog.h"

namespace {

ZPackageQueueService* g_queueService = nullptr;

ZPackageQueueService& DefaultQueueService() {
    // Built on the first call and kept until the program ends, so its recorded calls add up over
    // all checks.
    static ZPackageQueueService service;
    return service;
}

void ResetCurrentVersions(ZInstallerState& state) {
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i)
        state.catalogue.GetPackageItem(i)->SetCurrentPackageVersion(false);
}

// The resolved form of an existing path (links followed), empty when it
// cannot be resolved.
std::string ResolvedPath(const ZString& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.ToStdString().c_str(), buffer)) return std::string();
    return buffer;
}

// A folder that lies below the root, not the root itself, after links.
bool IsStrictlyInside(const std::string& folder, const std::string& root) {
    if (folder.empty() || root.empty()) return false;
    // The closing slash keeps a sibling out: root "/data/a" gives the prefix "/data/a/", which
    // "/data/ab" does not start with. The root "/" is taken as it is, since "//" would match no
    // resolved path.
    std::string prefix = root == "/" ? root : root + "/";
    return folder.size() > prefix.size() && folder.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool ZPackageQueueService::CheckVst64Folder(ZInstallerState&) {
    Record(ZString("CheckVst64Folder"));
    return true;
}

void ZPackageQueueService::SetInterfaceSwitches(ZInstallerState&, bool disableVst, bool allOn) {
    Record(ZString("SetInterfaceSwitches ") + ZString::FromInteger(disableVst) + " " +
           ZString::FromInteger(allOn));
}

void ZPackageQueueService::InitializePkgsProgress(ZInstallerState&, bool all) {
    Record(ZString("InitializePkgsProgress ") + ZString::FromInteger(all));
}

void ZPackageQueueService::EnableControls(ZInstallerState& state, bool enable) {
    state.Ui().EnableControls(enable);
}

ZStringArray ZPackageQueueService::Calls() {
    // Held until the returned array has been made from calls, so a Record on another thread cannot
    // change it meanwhile.
    AcquireLock guard(lock);
    return calls;
}

void ZPackageQueueService::Record(const ZString& call) {
    AcquireLock guard(lock);
    calls.Add(call);
}

void SetPackageQueueService(ZPackageQueueService* service) {
    g_queueService = service;
}

ZPackageQueueService& GetPackageQueueService() {
    return g_queueService ? *g_queueService : DefaultQueueService();
}

void CollectInstalledPluginComponents(ZInstallerState& state) {
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        ZPackageItem* package = state.catalogue.GetPackageItem(i);
        if (!package->installed) continue;
        // Each entry is run against each installed package: 2 installed packages and 10 entries
        // make 20 calls.
        for (ZPluginEntry* entry : state.catalogue.pluginEntries)
            entry->AddComponentsToPackage(*package);
    }
}

bool CheckForUpdates(ZInstallerState& state, bool afterOfflineLoad) {
    WriteLogLine(ZString("\nCheck for updates"));
    bool beta = state.settings.checkBeta;
    WriteLogLine(ZFormat(ZString("Check for updates, beta: {0}"), beta ? 1 : 0));

    bool anyInstalled = false;
    bool anyUpdate = false;
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        ZPackageItem* item = state.catalogue.GetPackageItem(i);
        // Comes before the installed test, so packages that are not installed get their versions
        // read too.
        ReadPackageVersions(*item, beta);
        if (!item->installed) continue;
        anyInstalled = true;
        if (item->HasNewerVersion(beta)) {
            WriteLogLine(ZFormat(ZString("Package {0} has update available."), item->GetName()));
            anyUpdate = true;
        }
    }
    if (anyUpdate) {
        WriteLogLine(ZString("\nSome packages can be updated.\n"));
    } else {
        WriteLogLine(ZString("\nNo update for any package is available.\n"));
        // Without a newer version the work goes on only after an offline load with at least one
        // package installed. An ordinary check, or an offline load with nothing installed, ends
        // here with the marks cleared.
        if (!afterOfflineLoad || !anyInstalled) {
            ResetCurrentVersions(state);
            return false;
        }
    }

    ZInstallerUi& ui = state.Ui();
    if (!state.run.SilentMode) {
        // The user has a choice only when automatic updates are off and the installer is not in
        // offline mode; otherwise a box just announces the update.
        if (!state.settings.checkAutoPkgUpdate && !state.offlineMode) {
            if (!ui.AskQuestion(
                    ZUiText(
                        "A new version of the installed plugins is available. Would you like to update now?"),
                    false, ZString())) {
                ResetCurrentVersions(state);
                return false;
            }
        } else if (anyUpdate) {
            ui.ShowInformationOk(
                ZUiText("A new version of the installed plugins is available. Updating now."),
                ZString("Information"));
        } else {
            ui.ShowInformationOk(
                ZUiText("Updating the installed plugins with the new installation data now."),
                ZString("Information"));
        }
        WriteLogLine(ZString("Performing package update"));
    }

    ZPackageQueueService& queue = GetPackageQueueService();
    bool disableVst = false;
    if (state.settings.checkVst) {
        if (queue.CheckVst64Folder(state)) {
            WriteLogLine(ZString("Update: VST64 folder OK"));
        } else {
            WriteLogLine(ZString("Update: VST64 folder not set, disabling VST."));
            // A missing folder does not stop the update: it goes on with VST switched off.
            disableVst = true;
        }
    }

    // Taken after the boxes above, so this function does not hold it while waiting for an answer.
    // It stays held to the return, which covers InitializePkgsProgress as that call requires.
    AcquireLock guard(state.catalogue.itemLock);
    queue.SetInterfaceSwitches(state, disableVst, false);
    CollectInstalledPluginComponents(state);
    // Marks each item, installed or not. This has to come before InitializePkgsProgress, which
    // builds the requests from the marked packages.
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i)
        state.catalogue.GetPackageItem(i)->SetCurrentPackageVersion(true);
    queue.InitializePkgsProgress(state, false);
    state.work.queueKind = state.run.SilentMode ? kQueueSilentUpdate : kQueueUpdate;
    queue.EnableControls(state, false);
    return true;
}

void RemoveStalePackageFiles(ZInstallerState& state) {
    // Resolved once for all packages. If it cannot be resolved it is empty, IsStrictlyInside then
    // refuses each folder, and nothing is deleted.
    std::string root = ResolvedPath(state.settings.dataFolder);
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        ZPackageItem* item = state.catalogue.GetPackageItem(i);
        ZString keepName = GetFileName(item->GetURL());
        // For a URL ending in "pack.zip" the two names kept are "pack.zip" and "pack.zip.md5".
        ZString keepDigest = keepName + ".md5";
        ZString relative = item->GetFolder(false);
        ZString folder = CombinePath(state.settings.dataFolder, relative);
        if (!ZFile::IsDirectory(folder)) continue;
        // The folder comes from catalogue data and everything in it but two
        // files is deleted: it must lie strictly inside the data folder.
        if (CheckRelativePath(relative) != ZPathRefusal::None ||
            !IsStrictlyInside(ResolvedPath(folder), root)) {
            // Reached when either test fails: the first judges the relative path as written, the
            // second the place it resolves to, which catches a link leading out of the data
            // folder. Only this package is passed over.
            WriteLogLine(
                ZFormat(ZString("Package {0}: the folder \"{1}\" is not inside the data folder; it is "
                                "not cleaned."),
                        item->GetName(), folder));
            continue;
        }
        ZStringArray names;
        // The names are gathered before the first deletion, so the loop below does not walk a
        // folder that is changing.
        ZFile::GetFileList(false, true, folder, folder, false, names);
        for (int32_t n = 0; n < names.Count(); ++n) {
            const ZString& name = names[n];
            if (name.CompareNoCase(keepName) == 0 || name.CompareNoCase(keepDigest) == 0) continue;
            // The catch surrounds a single deletion, so one file that cannot be removed does not
            // keep the remaining ones from being tried.
            CatchAll("RemoveStalePackageFiles", [&] { ZFile::DeleteFolder(CombinePath(folder, name)); });
        }
    }
}
