/*
 * Runs the install queue on one worker thread. ZInstallerThread::Run sleeps, then calls
 * ProcessWorkQueue, which does a single step: an addon request, a package download or removal, the
 * end of an offline preparation, or an addon download. InstallDownloadedPackages installs once the
 * last queued package has arrived, and the queue ends in QueueFinished or AbandonOperation. Window
 * and worker share the lists and flags of the state, which has separate locks for requests, items,
 * settings and status. A step sets the length of the next sleep through sleepInterval.
 */
#include "installer/ZInstallEngine.h"

#include <algorithm>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZAddonUninstall.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZOfflineFolder.h"
#include "installer/ZPackageDownload.h"
#include "installer/ZPackageInstall.h"
#include "installer/ZPluginEntry.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZSiblingAddons.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

ZInstallerThread::~ZInstallerThread() {
    StopAndWait();
}

int32_t ZInstallerThread::Run() {
    // Held for the thread's whole run: StopWorker ends a wait for a server through this same
    // network object.
    ZNetworkLimit::Join network(engine->network);
    while (!IsStopRequested()) {
        // The wait comes first, with the length the step before has set; WakeWorker cuts it short.
        engine->workerPause.Wait(engine->sleepInterval.load());
        // What escapes a step ends the worker; the run must learn why, or a
        // silent run would end as if its queue were done.
        try {
            engine->ProcessWorkQueue();
        } catch (const ZException& e) {
            engine->WorkerFailed(e.GetMessage());
            break;
        } catch (const std::bad_alloc&) {
            engine->WorkerFailed(ZString("Out of memory."));
            break;
        } catch (const std::exception& e) {
            engine->WorkerFailed(ZString::FromUTF8(e.what()));
            break;
        }
    }
    // A silent run turns this into its exit code.
    return engine->state.work.operationFailed.load() != 0 ? 1 : 0;
}

namespace {

// The update check queues its work through the engine of the window.
class EngineQueueService : public ZPackageQueueService {
public:
    explicit EngineQueueService(ZInstallEngine& engine) : engine(engine) {}
    bool CheckVst64Folder(ZInstallerState&) override { return engine.CheckVst64Folder(); }
    void SetInterfaceSwitches(ZInstallerState&, bool disableVst, bool allOn) override {
        engine.SetInterfaceSwitches(disableVst, allOn);
    }
    void InitializePkgsProgress(ZInstallerState&, bool all) override { engine.InitializePkgsProgress(all); }
    void EnableControls(ZInstallerState&, bool enable) override { engine.EnableControls(enable); }

    ZInstallEngine& engine;
};

} // namespace

ZInstallEngine::ZInstallEngine(ZInstallerState& state)
    : state(state),
      requests(*this, *this, state.catalogue, state.settings, state.work, state.offline, state.run),
      queueService(std::make_unique<EngineQueueService>(*this)) {
    // The service is registered outside the engine, so the destructor takes it back, though not if
    // another one has been registered since.
    SetPackageQueueService(queueService.get());
}

ZInstallerUi& ZInstallEngine::Ui() {
    return state.Ui();
}

void ZInstallEngine::ShowErrorMessage(const ZString& text) {
    Ui().ShowErrorMessage(ZUiText(text), ZString());
}

void ZInstallEngine::ShowInformation(const ZString& text) {
    Ui().ShowInformation(ZUiText(text), ZString());
}

bool ZInstallEngine::AskQuestion(const ZString& text) {
    return Ui().AskQuestion(ZUiText(text), false, ZString());
}

void ZInstallEngine::SetProgressBarEnabled(bool enable) {
    Ui().SetControlEnabled(ZInstallerControl::ProgressBar, enable);
}

void ZInstallEngine::RestoreOfflineButtonCaption() {
    ZUiCaption caption;
    caption.text = ZUiText("Download offline installation data");
    Ui().SetCaption(ZInstallerControl::OfflineDownloadButton, caption);
}

ZInstallEngine::~ZInstallEngine() {
    // The worker goes first, as its steps may still use the service and the members.
    StopWorker();
    if (&GetPackageQueueService() == queueService.get()) SetPackageQueueService(nullptr);
}

void ZInstallEngine::StartWorker() {
    // The pointer stays set after Run has ended by itself, so a new worker needs a StopWorker
    // first.
    if (worker) return;
    // An earlier StopWorker has cancelled the network, so it is reset before the new thread runs.
    network.Reset();
    downloadBuffer = std::make_unique<DownloadBlock>();
    worker = std::make_unique<ZInstallerThread>(this);
    worker->Start();
    Log(ZString("Download thread started."));
    // Work queued before the start is taken at once, not after an idle pause.
    WakeWorker();
}

void ZInstallEngine::WakeWorker() {
    // The lock serves as a signal here: unlocking it ends the Wait in Run.
    if (worker) workerPause.Unlock(ZLock::kExclusive);
}

// Asks without waiting, so the worker may call it about itself, as AbandonOperation and
// QueueFinished do. The wake-up spares the rest of a sleep, which may be a long retry pause.
void ZInstallEngine::RequestWorkerStop() {
    if (!worker) return;
    worker->RequestStop();
    WakeWorker();
}

// Asks, cancels the network, waits and frees, in that order. Because it waits for the thread to
// end, the worker itself must not call it. A second call finds no worker and has nothing to wait
// for.
void ZInstallEngine::StopWorker() {
    // The worker calls our virtual hooks: it must end before a subclass is gone,
    // so a subclass stops it in its own destructor too.
    RequestWorkerStop();
    // A worker waiting for a server would otherwise wait out its time-out.
    if (worker) network.Cancel(ZString("Download manager is being closed."));
    if (worker) worker->Wait();
    worker.reset();
}

void ZInstallEngine::WorkerFailed(const ZString& reason) {
    ZString text = ZString("The install worker stopped: ") + reason;
    Log(text);
    {
        AcquireLock guard(state.work.statusLock);
        // An earlier reason stays; SetFailureReason, by contrast, replaces it.
        if (state.work.failureReason.IsEmpty()) state.work.failureReason = text;
    }
    state.work.operationFailed.store(1);
}

void ZInstallEngine::Log(const ZString& line) {
    WriteLogLine(line);
}

ZServerAddress ZInstallEngine::ServerAddress() const {
    return state.downloadHost;
}

namespace {

// A download step over the window's server settings; its completions go
// back to the engine.
class EngineDownload : public ZPackageDownload {
public:
    // Built anew for each step, so a changed server, override folder or offline mode counts from
    // the next step on.
    explicit EngineDownload(ZInstallEngine& engine)
        : ZPackageDownload(engine, engine, engine.state.catalogue, engine.state.settings, engine.state.work,
                           engine.state.offline,
                           ZDownloadPlace{engine.ServerAddress(), engine.state.overrideFolder, nullptr},
                           engine.state.offlineMode) {}
};

} // namespace

void ZInstallEngine::InstallAddon(const ZString& path) {
    EngineDownload(*this).InstallAddon(nullptr, path);
}

void ZInstallEngine::UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray& descriptorFiles) {
    ::UninstallAddons(*this, state.catalogue, state.settings, descriptors, descriptorFiles);
}

bool ZInstallEngine::PrepareOfflineFolder() {
    return ::PrepareOfflineFolder(*this, *this, state.catalogue, state.settings, state.offline);
}

void ZInstallEngine::DownloadSetup(const ZString& name) {
    DownloadSelfUpdateSetup(state, name);
}

bool ZInstallEngine::DownloadQueueItem(ZDownloadItem& item) {
    return EngineDownload(*this).DownloadQueueItem(item);
}

void ZInstallEngine::InstallBrasslePack(const ZString& path, const ZString& name) {
    ::InstallBrasslePack(&state.work.progressReporter, path, name);
}

void ZInstallEngine::InstallFernwickAddon(const ZString& path, const ZString& name) {
    ::InstallFernwickAddon(state, path, &state.work.progressReporter, name);
}

ZString ZInstallEngine::CachedPackageFile(const ZPackageItem& package) const {
    // The file recorded by the download step wins. The path built otherwise is the one
    // ZPackageItem::IsDownloaded looks at, so installing, checking and deleting mean the same
    // file.
    if (!package.localFile.IsEmpty()) return package.localFile;
    return CombinePath(CombinePath(state.settings.dataFolder, package.GetFolder(false)),
                       GetFileName(package.GetURL()));
}

void ZInstallEngine::InstallPackage(ZPackageItem& package, bool uninstall, bool keepInstalled,
                                    float progress) {
    ZEnginePackageHost host(*this, state.settings, state.catalogue);
    ZPackageInstaller installer(host);
    InstallEnginePackage(*this, state.work, state.settings, installer, package, CachedPackageFile(package),
                         uninstall, keepInstalled, progress);
}

// The requests lock is let go before NoPackageQueued takes the item lock, so the two are not
// nested here. Addon removals count when both the flag and the list are set.
bool ZInstallEngine::HasQueuedWork() {
    {
        AcquireLock guard(state.work.requestsLock);
        if (state.work.pendingAddonFiles.Count() > 0) return true;
        if (state.work.addonUninstallRequested.load() != 0 && state.work.pendingAddonUninstalls.Count() > 0)
            return true;
    }
    if (!NoPackageQueued() || state.offline.offlineState.load() != 0) return true;
    for (ZDownloadItem* addon : state.catalogue.addonItems)
        if (addon->IsDownloadPending()) return true;
    return false;
}

bool ZInstallEngine::NoPackageQueued() {
    AcquireLock guard(state.catalogue.itemLock);
    // install is not looked at: packages that have arrived and wait for installation do not count,
    // which is what lets InstallDownloadedPackages begin.
    for (ZDownloadItem* item : state.catalogue.packageItems)
        if (item->download.load() != 0 || item->IsUninstallRequested()) return false;
    return true;
}

// First installs the packages with install set, then takes the plugins marked for removal out of
// the installed effects package. A ZException in either part ends the whole operation through
// AbandonOperation.
void ZInstallEngine::InstallDownloadedPackages(ZPackageItem& package) {
    // The pass waits until the last queued download has arrived. The effects
    // package usually comes last; a catalogue in another order installs too.
    if (!NoPackageQueued()) return;

    double progress = package.GetProgressEnd();
    // What is left of the bar after this package is split evenly: an end of 0.6 and 4 queued
    // packages give steps of 0.1. Without a count the step is 0 and nothing is divided.
    double step =
        state.work.queuedPackageCount > 0.0f ? (1.0 - progress) / state.work.queuedPackageCount : 0.0;
    state.work.operationRunning.exchange(1);
    ZPackageItem* installing = nullptr;
    try {
        int32_t count = state.catalogue.packageItems.Count();
        for (int32_t i = 0; i < count; i++) {
            ZPackageItem* item = state.catalogue.GetPackageItem(i);
            if (item->install.load() == 0 || item->deferred.load() != 0) continue;
            // Tells the handler below which package was at work. It is null again after the call,
            // so an error in the second part is not blamed on a package or its cached file.
            installing = item;
            InstallPackage(*item, false, false, (float)progress);
            installing = nullptr;
            // Installed now: a later operation must not install it again.
            item->install.store(0);
            state.settings.Refresh(*item);
            progress += step;
            ReportStatus(ZFormat(ZString("Package {0} installed."), item->localFile), true, progress);
        }

        ZPackageItem* effects = nullptr;
        for (int32_t i = 0; i < count && !effects; i++) {
            ZPackageItem* item = state.catalogue.GetPackageItem(i);
            if (item->IsSharedEffectsPackage() && item->installed.load() != 0) effects = item;
        }
        if (effects) {
            effects->components.Clear();
            for (ZPluginEntry* plugin : state.catalogue.pluginEntries) {
                if (plugin->uninstallRequested.load() == 0) continue;
                if (plugin->components.IsEmpty())
                    effects->components.Add(plugin->name);
                else
                    effects->components.AddAll(plugin->components);
            }
            if (effects->components.Count() > 0) InstallPackage(*effects, true, true, 0.0f);
        }
    } catch (const ZException& e) {
        ZString reason = e.GetMessage();
        if (installing) {
            reason = ZFormat(ZString("Installing package {0} failed: {1}"), installing->GetName(), reason);
            // A package that names a place outside its destination reads
            // whole, yet no later run may install it from the cache.
            if (e.GetCode() == kZErrRefused)
                DropCachedPackage(*installing, e.GetMessage());
            else
                DropBrokenCachedPackage(*installing);
        }
        // The message stays the plain error, while the recorded reason also names the package.
        AbandonOperation(e.GetMessage(), reason);
        return;
    }

    if (state.work.queueKind.load() == kQueueUpdate)
        ReportStatus(ZString("Update of selected plugins finished successfully."), true, 0.0);
    else if (state.work.queueKind.load() == kQueueInstall)
        ReportStatus(ZString("Install/change of selected plugins finished successfully."), true, 0.0);
    state.work.operationRunning.exchange(0);
    state.work.queueFinishedFlag.exchange(1);
    // In a silent run the worker finishes the queue itself. Otherwise the flag is raised and
    // queueKind stays set, because QueueFinished still reads it.
    if (state.run.SilentMode) QueueFinished();
}

void ZInstallEngine::SetFailureReason(const ZString& reason) {
    AcquireLock guard(state.work.statusLock);
    state.work.failureReason = reason;
}

void ZInstallEngine::DropBrokenCachedPackage(ZPackageItem& package) {
    ZString file = CachedPackageFile(package);
    ZString failure;
    // A package file that passes its check is kept, since the failure then had another cause.
    if (!ZFile::IsFile(file) || CheckPackageFile(file, failure)) return;
    DropCachedPackage(package, failure);
}

void ZInstallEngine::DropCachedPackage(ZPackageItem& package, const ZString& failure) {
    ZString file = CachedPackageFile(package);
    ZString md5 = file + ZString(".md5");
    // Both files go, as either may be the damaged one. If deleting fails, the log says so and the
    // line about a new download is not written.
    try {
        if (ZFile::IsFile(file)) ZFile::Delete(file);
        if (ZFile::IsFile(md5)) ZFile::Delete(md5);
    } catch (const ZException& e) {
        Log(ZFormat(ZString("  Cannot delete the cached package {0}: {1}"), file, e.GetMessage()));
        return;
    }
    Log(ZFormat(ZString("  The cached package {0} failed its checks ({1}); it and its security info were "
                        "deleted, so the next run downloads them again."),
                file, failure));
}

uint32_t ZDownloadAttempts::PauseAfter(int32_t failures) const {
    // Doubles with each failure: with firstPauseMs 1000 and maxPauseMs 10000, failures 1, 2 and 4
    // give 1000, 2000 and 8000, and the fifth gives 16000, cut to 10000. The loop stops at the
    // maximum, so a high count cannot overflow the 64 bits.
    uint64_t pause = firstPauseMs;
    for (int32_t i = 1; i < failures && pause < maxPauseMs; i++)
        pause *= 2;
    return (uint32_t)std::min<uint64_t>(pause, maxPauseMs);
}

void ZInstallEngine::CountFailedAttempt(ZPackageItem& package) {
    // Counts in silent runs with a limit. A clear download flag means the package has already left
    // the queue, for instance through AbandonOperation inside the failed step.
    if (!state.run.SilentMode || attempts.limit <= 0 || package.download.load() == 0) return;
    AttemptRecord& record = attemptRecords[&package];
    // A try that added verified blocks is progress, not a lasting fault.
    int64_t size = 0;
    CatchAll("CountFailedAttempt", [&] {
        if (!package.localFile.IsEmpty() && ZFile::IsFile(package.localFile))
            size = ZFile::GetSize(package.localFile);
    });
    // With 2 failures counted and a file grown from 4000 to 6000 bytes, the count returns to 0 and
    // this try then makes it 1.
    if (size > record.verifiedSize) {
        record.verifiedSize = size;
        record.failures = 0;
    }
    ZString last = GetStatusText();
    // This try is counted too: with a limit of 3 the first two failures pause and the third gives
    // up.
    if (++record.failures < attempts.limit) {
        uint32_t pause = attempts.PauseAfter(record.failures);
        Log(ZFormat(ZString("  Try {0} of {1} for package {2} failed; the next one starts in {3} ms."),
                    record.failures, attempts.limit, package.GetName(), pause));
        sleepInterval.store(pause);
        return;
    }
    ZString message =
        ZFormat(ZString("Download of package {0} ({1}) failed {2} times in a row, the last time with: {3}"),
                package.GetName(), ServerAddress().ToText() + package.GetURL(), record.failures, last);
    // The block list may be what is wrong: a later run fetches it again.
    ZString md5 = CachedPackageFile(package) + ZString(".md5");
    // An error in deleting must not keep the operation from being abandoned. The package file
    // itself stays, so what it already holds is not lost.
    CatchAll("CountFailedAttempt", [&] {
        if (!ZFile::IsFile(md5)) return;
        ZFile::Delete(md5);
        Log(ZString("  Deleted the security info ") + md5 + ZString(", so the next run downloads it again."));
    });
    attemptRecords.erase(&package);
    AbandonOperation(message);
}

// Empties the queue after an error: records the reason, clears the requests, saves, and gives the
// controls back. Without a separate reason the message serves as one.
void ZInstallEngine::AbandonOperation(const ZString& message, const ZString& reason) {
    SetFailureReason(reason.IsEmpty() ? message : reason);
    Log(ZString("  Exception ") + message);
    ReportStatus(message, true, 0.0);
    {
        // Held over both lists, so that a scan under this lock does not find the queue half
        // cleared, and let go before the saving and the message box.
        AcquireLock guard(state.catalogue.itemLock);
        for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++) {
            ZPackageItem* item = state.catalogue.GetPackageItem(i);
            item->download.store(0);
            item->install.store(0);
            item->uninstall.store(0);
            item->downloading.store(0);
            state.settings.Refresh(*item);
        }
        for (ZPluginEntry* plugin : state.catalogue.pluginEntries) {
            plugin->installRequested.store(0);
            plugin->uninstallRequested.store(0);
            state.settings.Refresh(*plugin);
        }
    }
    state.work.queueKind.store(kQueueNone);
    state.work.operationRunning.exchange(0);
    state.work.queueFinishedFlag.exchange(0);
    EnableControls(true);
    // Saved after the flags are cleared: the item constructors read them back, and a later start
    // would otherwise take up the failed queue again.
    SaveSettingsFiles(kAllSettings);
    if (state.run.SilentMode) {
        state.work.operationFailed.store(1);
        // A request and not StopWorker, which would have the worker wait for itself.
        RequestWorkerStop();
    } else {
        ShowErrorMessage(message);
    }
}

bool ZInstallEngine::UninstallPlugins(ZPackageItem& package) {
    static constexpr char kDone[] = "Uninstallation of all plugins finished successfully.";
    sleepInterval.store(kBusySleep);
    SetProgressBarEnabled(true);
    Log(ZString("\nSTARTING UNINSTALL FOR ITEM ") + package.GetName());
    bool effects = package.IsSharedEffectsPackage();
    try {
        InstallPackage(package, true, state.run.UninstallSwitch != 0, state.work.uninstallProgress);
    } catch (const ZException& e) {
        // The package stays installed and leaves the queue, which still ends.
        Log(ZString("  Exception ") + e.GetMessage());
        ReportStatus(e.GetMessage(), false, 0.0);
        {
            // InstallEnginePackage leaves the marks alone when it throws, so the request is
            // cleared here; left set, the worker would pick the same package again in the next
            // round.
            AcquireLock guard(state.settings.settingsLock);
            package.uninstall.store(0);
            package.installed.store(1);
            package.RefreshStatus();
        }
        state.work.operationFailed.store(1);
        SetFailureReason(
            ZFormat(ZString("Uninstalling package {0} failed: {1}"), package.GetName(), e.GetMessage()));
        if (!state.run.SilentMode) ShowErrorMessage(e.GetMessage());
        // After a failure the queue ends with the effects package, or when nothing else is queued.
        if (effects || NoPackageQueued()) {
            // QueueFinished clears the flag first thing, so it is raised after the call.
            if (state.run.UninstallSwitch) QueueFinished();
            state.work.queueFinishedFlag.exchange(1);
        }
        return true;
    }
    // With 4 queued packages each removal adds 0.25. A count of 0 adds nothing, and the cap at 1
    // below takes up rounding.
    if (state.work.queuedPackageCount > 0.0f)
        state.work.uninstallProgress += 1.0f / state.work.queuedPackageCount;
    ReportStatus(ZString(kDone), true, std::min(1.0f, state.work.uninstallProgress));
    if (!effects) return true;
    ReportStatus(ZString(kDone), true, 0.0);
    state.settings.installedVersion = ZString("17");
    ZUiCaption caption;
    caption.text = ZUiText("Plugin v17");
    caption.alignment = 0;
    Ui().SetCaption(ZInstallerControl::VersionCaption, caption);
    if (state.run.UninstallSwitch) QueueFinished();
    state.work.queueFinishedFlag.exchange(1);
    return true;
}

// Turns requests into results: plugins with a requested install become installed, those with a
// requested removal not installed. A silent run then goes on to its next part or stops the worker;
// a windowed one gives the controls back.
void ZInstallEngine::QueueFinished() {
    state.work.queueFinishedFlag.exchange(0);
    if (state.run.SilentMode) {
        for (ZPluginEntry* plugin : state.catalogue.pluginEntries) {
            if (!plugin->HasButton()) continue;
            if (plugin->installRequested.load() != 0) {
                plugin->installed.store(1);
                plugin->installRequested.store(0);
            } else if (plugin->uninstallRequested.load() != 0) {
                plugin->installed.store(0);
                plugin->installRequested.store(0);
                plugin->uninstallRequested.store(0);
            }
            state.settings.Refresh(*plugin);
        }
        SaveSettingsFiles(kAllSettings);
        if (state.work.queueKind.load() == kQueueSilentUpdate) {
            // Both are cleared before the request, which starts the second part of a silent
            // update, the install change. The worker is not stopped, as it is still needed for
            // that.
            state.work.queueKind.store(kQueueNone);
            state.work.operationRunning.exchange(0);
            RequestInstallChange(false, false);
        } else {
            RequestWorkerStop();
        }
        return;
    }

    {
        AcquireLock guard(state.catalogue.itemLock);
        uint8_t kind = state.work.queueKind.load();
        int32_t count = state.catalogue.pluginEntries.Count();
        for (int32_t i = 0; i < count; i++) {
            ZPluginEntry* plugin = state.catalogue.pluginEntries.At(i);
            if (plugin->HasButton() && plugin->installRequested.load() != 0) {
                plugin->installed.store(1);
                plugin->installRequested.store(0);
                state.settings.Refresh(*plugin);
            } else if ((plugin->HasButton() && plugin->uninstallRequested.load() != 0) ||
                       kind == kQueueUninstall) {
                plugin->installed.store(0);
                plugin->installRequested.store(0);
                plugin->uninstallRequested.store(0);
                state.settings.Refresh(*plugin);
            }
        }
        if (kind == kQueueUninstall) state.DeselectAllPlugins();
        for (int i = 0; i < 3; i++)
            state.work.lastInterfaceSwitches[i] = state.work.interfaceSwitches[i].load();
        EnableControls(true);
        if (kind == kQueueInstall) {
            ReportStatus(ZString("Install/change of selected plugins finished successfully. "), true, 0.0);
            Ui().ShowInformationOk(ZUiText("Install/change of selected plugins finished successfully."),
                                   ZString());
        }
        state.work.queueKind.store(kQueueNone);
        state.work.operationRunning.exchange(0);
    }
    SaveSettingsFiles(kAllSettings);
    Ui().RepaintWindow();
}

void ZInstallEngine::EnableControls(bool enable) {
    ZInstallerUi& ui = Ui();
    auto set = [&](ZInstallerControl id, bool on) { ui.SetControlEnabled(id, on); };
    bool offline = state.offlineMode;
    set(ZInstallerControl::InstallButton, enable);
    set(ZInstallerControl::UninstallAllButton, enable);
    set(ZInstallerControl::RepairButton, enable);
    set(ZInstallerControl::DeletePackagesButton, enable);
    if (!offline) set(ZInstallerControl::AllowBetasCheck, enable);
    // As long as offlineState is not 0, the window switches its remaining controls through
    // EnableOfflineControls.
    if (state.offline.offlineState.load() != 0) {
        ui.EnableOfflineControls(enable);
    } else {
        // Offline, there is nothing to download the data from.
        set(ZInstallerControl::OfflineDownloadButton, offline ? false : enable);
        if (offline) set(ZInstallerControl::OfflineLoadButton, enable);
        set(ZInstallerControl::VstPathSelector, enable);
        for (ZInstallerControl check :
             {ZInstallerControl::VstCheck, ZInstallerControl::Vst3Check, ZInstallerControl::AaxCheck})
            set(check, enable);
        set(ZInstallerControl::FactoryInstrumentsCheck, enable);
    }
    ui.EnableControls(enable);
}

bool ZInstallEngine::CheckVst64Folder() {
    ZString folder = state.settings.vst64PluginsPath;
    // The host is made just to ask for the folder it falls back on when the setting is empty.
    if (folder.IsEmpty()) folder = ZEnginePackageHost(*this, state.settings, state.catalogue).vstPath;
    if (folder.IsEmpty()) {
        Log(ZString("VST64 bit path is empty!"));
        if (!state.run.SilentMode)
            ShowErrorMessage(
                ZString("Folder for the 64bit VST plugins cannot be empty. Please specify correct "
                        "folder for the 64bit VST plugins or disable VST plugins from installation "
                        "settings. "));
        return false;
    }
    try {
        // An empty path is what fails this check. A folder that cannot be created is logged, and
        // the result is still true.
        CreatePath(folder);
    } catch (const ZException& e) {
        Log(e.GetMessage());
    }
    return true;
}

bool ZInstallEngine::CheckAddonDataPaths(int32_t addonIndex) {
    return state.CheckAddonDataPaths(addonIndex);
}

// Moves an addon on to its next file for the offline data, from the base file to the updates. An
// early return does not touch install, so an addon with it cleared stays due. With updates 2 and
// 3, the first call chooses 2, the second 3, and the third drops the choice and sets install.
void ZInstallEngine::AdvanceOfflineAddonDownloads(ZDownloadItem& addon) {
    if (addon.updates.IsEmpty()) {
        addon.chosenUpdate = nullptr;
        addon.install.store(1);
    } else if (!addon.chosenUpdate) {
        addon.chosenUpdate = addon.updates[0];
        return;
    } else {
        ZXMLItem* current = addon.chosenUpdate;
        bool taken = false;
        ZHashedName version("version");
        for (ZXMLItem* update : addon.updates) {
            // Strictly greater, so two updates with the same version cannot keep the addon going
            // round between them.
            if (update->GetAttributeText(version).ToInt() > current->GetAttributeText(version).ToInt()) {
                current = update;
                taken = true;
            }
        }
        if (taken) {
            addon.chosenUpdate = current;
            return;
        }
        addon.chosenUpdate = nullptr;
        addon.install.store(1);
    }
    const ZStringArray& names = state.offline.offlineAddonNames;
    // The last name in the list marks the end of the addon downloads, so that addon has to be the
    // last one worked off; the packages are queued after it.
    if (names.Count() > 0 && names.At(names.Count() - 1).CompareNoCase(addon.GetName()) == 0)
        QueueOfflinePackages();
}
void ZInstallEngine::SetInterfaceSwitches(bool noVst, bool all) {
    // all wins over the other argument and the silent settings. The places 0, 1 and 2 stand for
    // VST, VST3 and AAX, as InstallEnginePackage reads them.
    if (all) {
        for (auto& s : state.work.interfaceSwitches)
            s.store(1);
        return;
    }
    if (state.run.SilentMode) {
        // With RovorevSwitch set, VST3 alone stays on.
        state.work.interfaceSwitches[0].store(state.run.RovorevSwitch ? 0 : 1);
        state.work.interfaceSwitches[1].store(1);
        state.work.interfaceSwitches[2].store(state.run.RovorevSwitch ? 0 : 1);
    }
    // Comes last, so it also overrides what the silent run has just set. In a windowed run the
    // other two switches keep their values.
    if (noVst) state.work.interfaceSwitches[0].store(0);
}

void ZInstallEngine::SaveSettingsFiles(ZSettingsFile which) {
    struct Document {
        const ZXMLItem* document;
        const ZString* path;
    };
    // A document's place in this array is its ZSettingsFile value, since the loop compares which
    // with the index; array and enumeration must be changed together.
    const Document documents[] = {{&state.settings.addonSettings, &state.settings.addonSettingsPath},
                                  {&state.settings.packageSettings, &state.settings.packageSettingsPath},
                                  {&state.settings.pluginSettings, &state.settings.pluginSettingsPath}};
    if (which < 0 || which > kAllSettings) return;
    AcquireLock guard(state.settings.settingsLock);
    for (int32_t i = 0; i < 3; i++) {
        if (which != kAllSettings && which != i) continue;
        if (documents[i].path->IsEmpty()) continue;
        // Each document is tried by itself, so an error in one is logged and the others are still
        // saved.
        try {
            documents[i].document->SaveXMLFile(*documents[i].path, false);
        } catch (const ZException& e) {
            Log(ZString("Cannot save ") + *documents[i].path + ZString(": ") + e.GetMessage());
        }
    }
}

bool ZInstallEngine::IsPackageDue(const ZDownloadItem& item) const {
    return state.work.installationRunning.load() == 0 && item.IsDownloadPending();
}

void ZInstallEngine::ReportStatus(const ZString& text, bool setProgress, double value) {
    try {
        Log(ZString("  info : ") + text);
    } catch (const ZException&) {
        // A log that cannot be written must not keep the status from changing.
    }
    AcquireLock guard(state.work.statusLock);
    state.work.statusText = text;
    if (setProgress) state.work.progressValue = value;
}

double ZInstallEngine::GetProgress() {
    AcquireLock guard(state.work.statusLock);
    return state.work.progressValue;
}

ZString ZInstallEngine::GetStatusText() {
    AcquireLock guard(state.work.statusLock);
    return state.work.statusText;
}

// Handles at most one kind of request per call, a single addon file or else the whole list of
// removals, and returns whether there was one.
bool ZInstallEngine::WorkOffAddonRequest() {
    // The path leaves the list under the lock; the install runs without
    // it, since an install may wait for a box on the GUI thread, whose
    // handlers take this lock.
    ZString addonPath;
    bool haveAddon = false;
    {
        AcquireLock guard(state.work.requestsLock);
        if (state.work.pendingAddonFiles.Count() > 0) {
            addonPath = state.work.pendingAddonFiles.At(0);
            state.work.pendingAddonFiles.RemoveAt(0);
            haveAddon = true;
        }
    }
    if (haveAddon) {
        SetProgressBarEnabled(true);
        try {
            InstallAddon(addonPath);
        } catch (const ZException& e) {
            // A bad addon file must not end the worker for good.
            Log(ZString("Addon install failed: ") + e.GetMessage());
            ReportStatus(e.GetMessage(), false, 0.0);
            if (!state.run.SilentMode) ShowErrorMessage(e.GetMessage());
        }
        return true;
    }
    // The removal's boxes wait for the GUI thread too: the lists leave
    // the engine under the lock and are worked off without it.
    ZObjectArray<ZXMLItem> descriptors;
    ZStringArray descriptorFiles;
    {
        AcquireLock guard(state.work.requestsLock);
        if (state.work.addonUninstallRequested.load() != 0 && state.work.pendingAddonUninstalls.Count() > 0) {
            descriptors = std::move(state.work.pendingAddonUninstalls);
            descriptorFiles = std::move(state.work.addonDescriptorFiles);
            // A moved-from list has no promised content, so both are emptied for the next
            // requests. The flag falls under the same lock, so a request made right after is not
            // lost.
            state.work.pendingAddonUninstalls.Clear(false, true);
            state.work.addonDescriptorFiles.Clear(false, true);
            state.work.addonUninstallRequested.exchange(0);
        }
    }
    if (descriptors.Count() == 0) return false;
    SetProgressBarEnabled(true);
    UninstallAddons(descriptors, descriptorFiles);
    return true;
}

bool ZInstallEngine::WorkOffPackageStep() {
    ZPackageItem* package = nullptr;
    {
        // Held for the search alone. The step may take long and can need this lock itself, for
        // instance in AbandonOperation.
        AcquireLock guard(state.catalogue.itemLock);
        for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++) {
            ZPackageItem* item = state.catalogue.GetPackageItem(i);
            if (IsPackageDue(*item) || item->IsUninstallRequested()) {
                package = item;
                break;
            }
        }
    }
    if (!package) return false;
    bool uninstalling = package->IsUninstallRequested();
    // When a package has both requests, the removal goes before the download.
    bool advanced = uninstalling ? UninstallPlugins(*package) : DownloadQueueItem(*package);
    // A failed step would otherwise be retried every millisecond. One that
    // failed since the run's time is up says nothing of the package.
    if (!advanced) {
        // Set before CountFailedAttempt, which may put a retry pause in its place.
        sleepInterval.store(kIdleSleep);
        if (!uninstalling && !IsWorkerStopping()) CountFailedAttempt(*package);
    }
    // True even after a failure: the round is used up, and addon downloads stay behind the
    // packages.
    return true;
}

// A later stage is reached when the earlier ones have nothing to do. That is how an offline
// preparation in state 2 knows that its packages have arrived.
void ZInstallEngine::ProcessWorkQueue() {
    if (WorkOffAddonRequest() || WorkOffPackageStep()) return;

    if (state.offline.offlineCancelFlag.load() != 0 || state.offline.offlineState.load() == 2)
        FinishOfflinePreparation();

    for (int32_t i = 0; i < state.catalogue.addonItems.Count(); i++) {
        ZDownloadItem* addon = state.catalogue.addonItems.At(i);
        if (addon->IsDownloadPending()) {
            if (!DownloadQueueItem(*addon)) sleepInterval.store(kIdleSleep);
            return;
        }
    }

    SetProgressBarEnabled(false);
    sleepInterval.store(kIdleSleep);
}

// Closes the offline preparation, whether it was cancelled, succeeded or failed. The clean-up is
// the same for all three and ends with the cancel flag and offlineState at 0; otherwise the worker
// would come here again.
void ZInstallEngine::FinishOfflinePreparation() {
    static constexpr char kCancelled[] = "Download of offline installation data was cancelled.";
    if (state.offline.offlineCancelFlag.load() != 0) {
        ReportStatus(ZString(kCancelled), true, 0.0);
    } else if (PrepareOfflineFolder()) {
        state.offline.offlinePreparationFinished.exchange(1);
    } else {
        ReportStatus(ZString(kCancelled), true, 0.0);
    }
    for (int32_t i = 0; i < state.catalogue.addonItems.Count(); i++) {
        ZDownloadItem* addon = state.catalogue.addonItems.At(i);
        if (addon->hasActionButton) Ui().SetAddonPartEnabled(*addon, ZAddonRowPart::ActionButton, true);
        // Gives addons set aside for the preparation their requests back, and clears the mark so
        // that this happens once.
        if (addon->savedQueue.load() != 0) {
            addon->download.store(1);
            addon->install.store(1);
            state.settings.Refresh(*addon);
            addon->savedQueue.store(0);
        }
    }
    RestoreOfflineButtonCaption();
    // offlineState still has its value here, so a state of 2 sends this through
    // EnableOfflineControls, the way QueueOfflinePackages switched the controls off. Clearing the
    // state first would take the other branch.
    EnableControls(true);
    state.offline.offlineCancelFlag.exchange(0);
    state.offline.offlineState.store(0);
    try {
        SaveSettingsFiles(kAddonSettings);
    } catch (const ZException&) {
        // SaveSettingsFiles logs a failed save itself; the documents stay in memory for the next save.
    }
}

void ZInstallEngine::QueueOfflinePackages() {
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++) {
        // Queues the package for fetching alone: with install at 0, InstallDownloadedPackages
        // passes it over.
        ZPackageItem* package = state.catalogue.GetPackageItem(i);
        package->download.store(1);
        package->install.store(0);
        state.settings.Refresh(*package);
    }
    InitializePkgsProgress(true);
    // Set before EnableControls, which chooses its branch by it. The 2 also tells ProcessWorkQueue
    // to finish the preparation once no package is due.
    state.offline.offlineState.store(2);
    EnableControls(false);
    try {
        SaveSettingsFiles(kPackageSettings);
    } catch (const ZException&) {
        // SaveSettingsFiles logs a failed save itself; the documents stay in memory for the next save.
    }
}
