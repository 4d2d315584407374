#include "installer/ZInstallEngine.h"

#include "base/ZException.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZPluginEntry.h"
#include "io/ZXMLItem.h"

bool ContainsNoCase(const ZString& text, const ZString& part) {
    return text.FindNoCase(part) >= 0;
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

ZInstallEngine::ZInstallEngine(ZInstallerState& state) : state(state) {}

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
    if (state.progressBar) Ui().SetControlEnabled(state.progressBar, enable);
}

void ZInstallEngine::RestoreOfflineButtonCaption() {
    if (!state.offlineDownloadButton) return;
    ZUiCaption caption;
    caption.text = ZUiText("Download offline installation data");
    Ui().SetCaption(state.offlineDownloadButton, caption);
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

void ZInstallEngine::RequestWorkerStop() {
    if (!worker) return;
    worker->RequestStop();
    workerPause.Unlock(1);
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

bool ZInstallEngine::UninstallPlugins(ZPackageItem& package) {
    sleepInterval.store(kBusySleep);
    Record(ZString("uninstall:") + package.GetName());
    package.SetUninstallFlag(false);
    return true;
}

bool ZInstallEngine::DownloadQueueItem(ZDownloadItem& item) {
    sleepInterval.store(item.IsPackage() ? kBusySleep : kIdleSleep);
    Record(ZString("download:") + item.GetName());
    item.download.store(0);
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
        for (auto& s : state.interfaceSwitches)
            s.store(1);
        return;
    }
    if (SilentMode) {
        state.interfaceSwitches[0].store(RovorevSwitch ? 0 : 1);
        state.interfaceSwitches[1].store(1);
        state.interfaceSwitches[2].store(RovorevSwitch ? 0 : 1);
    }
    if (noVst) state.interfaceSwitches[0].store(0);
}

void ZInstallEngine::SaveSettingsFile(ZSettingsFile file) {
    AcquireLock guard(state.settingsLock);
    static const char* const names[] = {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"};
    Record(ZString("save:") + ZString::FromNarrow(names[file]));
}

void ZInstallEngine::Refresh(ZDownloadItem& item) {
    AcquireLock guard(state.settingsLock);
    item.RefreshStatus();
}

void ZInstallEngine::Refresh(ZPluginEntry& plugin) {
    AcquireLock guard(state.settingsLock);
    plugin.UpdateStatus();
}

bool ZInstallEngine::IsPackageDue(const ZDownloadItem& item) const {
    return state.installationRunning.load() == 0 && item.IsDownloadPending();
}

void ZInstallEngine::ReportStatus(const ZString& text, bool setProgress, double value) {
    try {
        Log(ZString("  info : ") + text);
    } catch (const ZException&) {
    }
    AcquireLock guard(state.statusLock);
    state.statusText = text;
    if (setProgress) state.progressValue = value;
}

double ZInstallEngine::GetProgress() {
    AcquireLock guard(state.statusLock);
    return state.progressValue;
}

ZString ZInstallEngine::GetStatusText() {
    AcquireLock guard(state.statusLock);
    return state.statusText;
}

void ZInstallEngine::ProcessWorkQueue() {
    {
        // The path leaves the list under the lock; the install runs without
        // it, since an install may wait for a box on the GUI thread, whose
        // handlers take this lock.
        ZString addonPath;
        bool haveAddon = false;
        {
            AcquireLock guard(state.requestsLock);
            if (state.pendingAddonFiles.Count() > 0) {
                addonPath = state.pendingAddonFiles.At(0);
                state.pendingAddonFiles.RemoveAt(0);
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
                if (!SilentMode) ShowErrorMessage(e.GetMessage());
            }
            return;
        }
        // The removal's boxes wait for the GUI thread too: the lists leave
        // the engine under the lock and are worked off without it.
        ZObjectArray<ZXMLItem> descriptors;
        ZStringArray descriptorFiles;
        {
            AcquireLock guard(state.requestsLock);
            if (state.addonUninstallRequested.load() != 0 && state.pendingAddonUninstalls.Count() > 0) {
                descriptors = std::move(state.pendingAddonUninstalls);
                descriptorFiles = std::move(state.addonDescriptorFiles);
                state.pendingAddonUninstalls.Clear(false, true);
                state.addonDescriptorFiles.Clear(false, true);
                state.addonUninstallRequested.exchange(0);
            }
        }
        if (descriptors.Count() > 0) {
            SetProgressBarEnabled(true);
            UninstallAddons(descriptors, descriptorFiles);
            return;
        }
    }

    ZPackageItem* package = nullptr;
    {
        AcquireLock guard(state.itemLock);
        for (int32_t i = 0; i < state.packageItems.Count(); i++) {
            ZPackageItem* item = state.GetPackageItem(i);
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

    if (state.offlineCancelFlag.load() != 0 || state.offlineState.load() == 2) FinishOfflinePreparation();

    for (int32_t i = 0; i < state.addonItems.Count(); i++) {
        ZDownloadItem* addon = state.addonItems.At(i);
        if (addon->IsDownloadPending()) {
            if (!DownloadQueueItem(*addon)) sleepInterval.store(kIdleSleep);
            return;
        }
    }

    SetProgressBarEnabled(false);
    sleepInterval.store(kIdleSleep);
}

void ZInstallEngine::FinishOfflinePreparation() {
    static const char kCancelled[] = "Download of offline installation data was cancelled.";
    if (state.offlineCancelFlag.load() != 0) {
        ReportStatus(ZString(kCancelled), true, 0.0);
    } else if (PrepareOfflineFolder()) {
        state.offlinePreparationFinished.exchange(1);
    } else {
        ReportStatus(ZString(kCancelled), true, 0.0);
    }
    for (int32_t i = 0; i < state.addonItems.Count(); i++) {
        ZDownloadItem* addon = state.addonItems.At(i);
        if (addon->actionButton) Ui().SetControlEnabled(addon->actionButton, true);
        if (addon->savedQueue.load() != 0) {
            addon->download.store(1);
            addon->install.store(1);
            Refresh(*addon);
            addon->savedQueue.store(0);
        }
    }
    RestoreOfflineButtonCaption();
    Ui().EnableControls(true);
    state.offlineCancelFlag.exchange(0);
    state.offlineState.store(0);
    try {
        SaveSettingsFile(kAddonSettings);
    } catch (const ZException&) {
    }
}

void ZInstallEngine::QueueOfflinePackages() {
    for (int32_t i = 0; i < state.packageItems.Count(); i++) {
        ZPackageItem* package = state.GetPackageItem(i);
        package->download.store(1);
        package->install.store(0);
        Refresh(*package);
    }
    InitializePkgsProgress(true);
    state.offlineState.store(2);
    Ui().EnableControls(false);
    try {
        SaveSettingsFile(kPackageSettings);
    } catch (const ZException&) {
    }
}
