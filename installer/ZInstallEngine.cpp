#include "installer/ZInstallEngine.h"

#include "base/ZException.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "io/ZXMLItem.h"

bool ContainsNoCase(const ZString& text, const ZString& part) {
    return text.FindNoCase(part) >= 0;
}

bool ZEngineItem::IsSharedEffectsPackage() const {
    return isPackage && IsSharedEffectsPackageName(name);
}

void ZEngineItem::SetUninstallFlag(bool flag) {
    uninstallQueued.store(flag ? 1 : 0);
    if (!flag) {
        installed.store(0);
        queued.store(0);
    }
    RefreshStatus();
}

ZInstallerThread::~ZInstallerThread() {
    StopAndWait();
}

int32_t ZInstallerThread::Run() {
    while (!IsStopRequested()) {
        engine->workerPause.Wait(engine->sleepInterval.load());
        engine->ProcessWorkQueue();
    }
    return 0;
}

ZInstallEngine::ZInstallEngine(ZEngineUi* ui) : ui(ui) {
    if (!this->ui) {
        ownUi = std::make_unique<ZEngineUi>();
        this->ui = ownUi.get();
    }
}

ZInstallEngine::~ZInstallEngine() {
    StopWorker();
}

void ZInstallEngine::StartWorker() {
    if (worker) return;
    downloadBuffer = std::make_unique<DownloadBlock>();
    worker = std::make_unique<ZInstallerThread>(this);
    worker->Start();
    Log(ZString("Download thread started."));
}

void ZInstallEngine::StopWorker() {
    // The worker calls our virtual hooks: it must end before a subclass is gone,
    // so a subclass stops it in its own destructor too.
    if (worker) {
        worker->RequestStop();
        workerPause.Unlock(1);
        worker->Wait();
    }
    worker.reset();
}

void ZInstallEngine::Record(const ZString& call) {
    AcquireLock guard(recordLock);
    recorded.Add(call);
}

ZStringArray ZInstallEngine::RecordedCalls() {
    AcquireLock guard(recordLock);
    return recorded;
}

void ZInstallEngine::Log(const ZString& line) {
    WriteLogLine(line);
}

void ZInstallEngine::InstallAddon(const ZString& path) {
    Record(ZString("addon:") + path);
}

void ZInstallEngine::UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray&) {
    Record(ZString("uninstall-addons:") + ZString::FromInteger((uint64_t)descriptors.Count()));
}

bool ZInstallEngine::UninstallPlugins(ZEngineItem& package) {
    sleepInterval.store(kBusySleep);
    Record(ZString("uninstall:") + package.name);
    package.SetUninstallFlag(false);
    return true;
}

bool ZInstallEngine::DownloadQueueItem(ZEngineItem& item) {
    sleepInterval.store(item.isPackage ? kBusySleep : kIdleSleep);
    Record(ZString("download:") + item.name);
    item.queued.store(0);
    return true;
}

bool ZInstallEngine::PrepareOfflineFolder() {
    Record(ZString("offline-folder"));
    return true;
}

void ZInstallEngine::QueueFinished() {
    Record(ZString("queue-finished"));
}

void ZInstallEngine::GetSelectedInterfaces(bool noVst, bool all) {
    if (all) {
        for (auto& s : interfaceSwitches)
            s.store(1);
        return;
    }
    if (switches.silent) {
        interfaceSwitches[0].store(switches.rovorev ? 0 : 1);
        interfaceSwitches[1].store(1);
        interfaceSwitches[2].store(switches.rovorev ? 0 : 1);
    }
    if (noVst) interfaceSwitches[0].store(0);
}

void ZInstallEngine::SaveSettingsFile(ZSettingsFile file) {
    AcquireLock guard(settingsLock);
    static const char* const names[] = {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"};
    Record(ZString("save:") + ZString::FromNarrow(names[file]));
}

void ZInstallEngine::Refresh(ZEngineItem& item) {
    AcquireLock guard(settingsLock);
    item.RefreshStatus();
}

void ZInstallEngine::Refresh(ZEnginePlugin& plugin) {
    AcquireLock guard(settingsLock);
    plugin.UpdateStatus();
}

bool ZInstallEngine::IsPackageDue(const ZEngineItem& item) const {
    return installRunning.load() == 0 && item.IsDownloadPending();
}

void ZInstallEngine::ReportStatus(const ZString& text, bool setProgress, double value) {
    try {
        Log(ZString("  info : ") + text);
    } catch (const ZException&) {
    }
    AcquireLock guard(statusLock);
    statusText = text;
    if (setProgress) progress = value;
}

double ZInstallEngine::GetProgress() {
    AcquireLock guard(statusLock);
    return progress;
}

ZString ZInstallEngine::GetStatusText() {
    AcquireLock guard(statusLock);
    return statusText;
}

void ZInstallEngine::ProcessWorkQueue() {
    {
        // The path leaves the list under the lock; the install runs without
        // it, since an install may wait for a box on the GUI thread, whose
        // handlers take this lock.
        ZString addonPath;
        bool haveAddon = false;
        {
            AcquireLock guard(requestsLock);
            if (pendingAddonFiles.Count() > 0) {
                addonPath = pendingAddonFiles.At(0);
                pendingAddonFiles.RemoveAt(0);
                haveAddon = true;
            }
        }
        if (haveAddon) {
            Ui().SetProgressBarEnabled(true);
            try {
                InstallAddon(addonPath);
            } catch (const ZException& e) {
                // A bad addon file must not end the worker for good.
                Log(ZString("Addon install failed: ") + e.GetMessage());
                ReportStatus(e.GetMessage(), false, 0.0);
                if (!switches.silent) Ui().ShowErrorMessage(e.GetMessage());
            }
            return;
        }
        // The removal's boxes wait for the GUI thread too: the lists leave
        // the engine under the lock and are worked off without it.
        ZObjectArray<ZXMLItem> descriptors;
        ZStringArray descriptorFiles;
        {
            AcquireLock guard(requestsLock);
            if (addonUninstallRequested.load() != 0 && pendingAddonUninstalls.Count() > 0) {
                descriptors = std::move(pendingAddonUninstalls);
                descriptorFiles = std::move(addonDescriptorFiles);
                pendingAddonUninstalls.Clear(false, true);
                addonDescriptorFiles.Clear(false, true);
                addonUninstallRequested.exchange(0);
            }
        }
        if (descriptors.Count() > 0) {
            Ui().SetProgressBarEnabled(true);
            UninstallAddons(descriptors, descriptorFiles);
            return;
        }
    }

    ZEngineItem* package = nullptr;
    {
        AcquireLock guard(itemsLock);
        for (int32_t i = 0; i < packageItems.Count(); i++) {
            ZEngineItem* item = packageItems.At(i);
            if (IsPackageDue(*item) || item->IsUninstallRequested()) {
                package = item;
                break;
            }
        }
    }
    if (package) {
        bool advanced =
            package->IsUninstallRequested() ? UninstallPlugins(*package) : DownloadQueueItem(*package);
        // A failed step would otherwise be retried every millisecond.
        if (!advanced) sleepInterval.store(kIdleSleep);
        return;
    }

    if (offlineCancelFlag.load() != 0 || offlineState.load() == 2) FinishOfflinePreparation();

    for (int32_t i = 0; i < addonItems.Count(); i++) {
        ZEngineItem* addon = addonItems.At(i);
        if (addon->IsDownloadPending()) {
            if (!DownloadQueueItem(*addon)) sleepInterval.store(kIdleSleep);
            return;
        }
    }

    Ui().SetProgressBarEnabled(false);
    sleepInterval.store(kIdleSleep);
}

void ZInstallEngine::FinishOfflinePreparation() {
    static const char kCancelled[] = "Download of offline installation data was cancelled.";
    if (offlineCancelFlag.load() != 0) {
        ReportStatus(ZString(kCancelled), true, 0.0);
    } else if (PrepareOfflineFolder()) {
        offlineDoneFlag.exchange(1);
    } else {
        ReportStatus(ZString(kCancelled), true, 0.0);
    }
    for (int32_t i = 0; i < addonItems.Count(); i++) {
        ZEngineItem* addon = addonItems.At(i);
        addon->SetControlEnabled(true);
        if (addon->savedQueue.load() != 0) {
            addon->queued.store(1);
            addon->installAfterDownload.store(1);
            Refresh(*addon);
            addon->savedQueue.store(0);
        }
    }
    Ui().RestoreOfflineButtonCaption();
    Ui().EnableControls(true);
    offlineCancelFlag.exchange(0);
    offlineState.store(0);
    try {
        SaveSettingsFile(kAddonSettings);
    } catch (const ZException&) {
    }
}

void ZInstallEngine::QueueOfflinePackages() {
    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        package->queued.store(1);
        package->installAfterDownload.store(0);
        Refresh(*package);
    }
    InitializePkgsProgress(true);
    offlineState.store(2);
    Ui().EnableControls(false);
    try {
        SaveSettingsFile(kPackageSettings);
    } catch (const ZException&) {
    }
}
