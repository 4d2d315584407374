// The install, change and uninstall requests: the difference between the
// user's selection and what is installed becomes queue marks on the packages.

#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZInstallEngine.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLItem.h"

namespace {

ZString DefinitionText(const ZEngineItem& item, const char* attribute) {
    if (!item.definition) return ZString();
    return item.definition->GetAttributeText(ZHashedName::FromNarrow(attribute));
}

bool HasDefinitionAttribute(const ZEngineItem& item, const char* attribute) {
    return item.definition && item.definition->HasAttribute(ZHashedName::FromNarrow(attribute));
}

bool EqualsNoCase(const ZString& a, const char* b) {
    return a.CompareNoCase(ZString::FromNarrow(b)) == 0;
}

void AddComponentsOf(const ZEnginePlugin& plugin, ZEngineItem& package) {
    if (plugin.components.Count() == 0) {
        package.components.Add(plugin.name);
        return;
    }
    for (int32_t i = 0; i < plugin.components.Count(); i++)
        package.components.Add(plugin.components.At(i));
}

} // namespace

bool ZInstallEngine::InSilentList(const ZString& name) const {
    return switches.silentPlugins.FindNoCase(name) >= 0;
}

ZEngineItem* ZInstallEngine::InstalledEffectsPackage() {
    ZEngineItem* found = nullptr;
    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        if (package->IsSharedEffectsPackage() && package->installed.load() != 0) found = package;
    }
    return found;
}

void ZInstallEngine::CompleteSilentPluginList() {
    if (!switches.silent || switches.silentPlugins.Count() > 0) return;
    for (int32_t i = 0; i < pluginItems.Count(); i++)
        switches.silentPlugins.Add(pluginItems.At(i)->name);
}

void ZInstallEngine::RequestInstallChange(bool repair, bool redownload) {
    AcquireLock guard(itemsLock);
    if (RemovePreviousInstallation(repair)) return;
    if (operationKind.load() != kOperationNone) return;

    bool anySelected = false;
    bool anyInstalled = false;
    int32_t count = pluginItems.Count();
    for (int32_t i = 0; i < count; i++) {
        ZEnginePlugin* plugin = pluginItems.At(i);
        bool selected = plugin->selected.load() != 0;
        bool installed = plugin->installed.load() != 0;
        anySelected |= selected;
        anyInstalled |= installed;
        if (!switches.silent && selected && (!installed || repair)) AddRequiredPacks(plugin->name);
    }

    if (!anySelected && !anyInstalled && !switches.silent) {
        Ui().ShowErrorMessage(
            ZString("No plugin or instrument is selected for install!\nYou have to select some "
                    "i.e. by clicking its image or using some bundle."));
        return;
    }
    if (!switches.silent) {
        if (!anySelected && anyInstalled) {
            // Deselecting everything means uninstalling everything.
            QueueUninstallAll();
            return;
        }
        if (interfaceSwitches[0].load() != 0) {
            if (!CheckVst64Folder()) return;
            Log(ZString("Install/change: VST64 folder OK"));
        }
    }

    bool work = BuildInstallRequests(repair, redownload);
    if (work) {
        bool anyQueued = false;
        for (int32_t i = 0; i < packageItems.Count(); i++) {
            const ZEngineItem* package = packageItems.At(i);
            if (package->queued.load() != 0 || package->uninstallQueued.load() != 0) anyQueued = true;
        }
        if (!anyQueued) {
            // Reporting work with nothing queued would leave the controls
            // disabled for a queue that never ends.
            for (int32_t i = 0; i < pluginItems.Count(); i++) {
                ZEnginePlugin* plugin = pluginItems.At(i);
                if (plugin->installRequested.load() == 0 && plugin->uninstallRequested.load() == 0) continue;
                plugin->installRequested.store(0);
                plugin->uninstallRequested.store(0);
                Refresh(*plugin);
            }
            Log(ZString("Install/change: Nothing new to install / change."));
            if (switches.silent)
                QueueFinished();
            else
                Ui().ShowInformation(ZString("Nothing to install or uninstall."));
            return;
        }
        InitializePkgsProgress(false);
        operationKind.store(kOperationInstall);
        Ui().EnableControls(false);
        return;
    }
    Log(ZString("Install/change: Nothing new to install / change."));
    if (switches.silent) {
        QueueFinished();
        return;
    }
    Ui().ShowInformation(
        ZString("Nothing to install or uninstall.\nAll selected plugins are installed correctly."));
}

void ZInstallEngine::RequestUninstall() {
    AcquireLock guard(itemsLock);
    if (switches.uninstall) {
        if (operationKind.load() != kOperationNone) return;
    } else {
        bool repair = false;
        if (RemovePreviousInstallation(repair) || operationKind.load() != kOperationNone) return;
    }

    bool anyPackageInstalled = false;
    for (int32_t i = 0; i < packageItems.Count(); i++)
        if (packageItems.At(i)->installed.load() != 0) anyPackageInstalled = true;
    if (anyPackageInstalled) {
        if (!switches.uninstall && !Ui().AskQuestion(ZString("Do you want to uninstall all plugins ?")))
            return;
        QueueUninstallAll();
        operationRunning.exchange(1);
        return;
    }

    Log(ZString("Error: No pkg is installed and attempting to uninstall some plugin!"));
    bool staleMarks = false;
    for (int32_t i = 0; i < pluginItems.Count(); i++) {
        ZEnginePlugin* plugin = pluginItems.At(i);
        if (plugin->installed.load() == 0) continue;
        staleMarks = true;
        plugin->installed.store(0);
        plugin->installRequested.store(0);
        plugin->uninstallRequested.store(0);
        Refresh(*plugin);
    }
    if (switches.uninstall) {
        Log(ZString(
            "Maybe the plugins have been completely uninstalled by Tessaray with GUI and later is someone "
            "attempting to uninstall plugin(s) silently, i.e. via ROVorev app."));
        quitFlag.store(1);
        return;
    }
    if (!staleMarks) {
        ZString text("Nothing to uninstall, you have to install some plugin first!");
        if (!switches.silent) Ui().ShowErrorMessage(text);
        Log(text);
        return;
    }
    try {
        SaveSettingsFile(kPluginSettings);
    } catch (const ZException&) {
    }
    Ui().RepaintWindow();
}

void ZInstallEngine::QueueUninstallAll() {
    operationKind.store(kOperationUninstall);
    Ui().EnableControls(false);
    GetSelectedInterfaces(false, true);
    queuedPackageCount = 0.0f;
    uninstallProgress = 0.0f;
    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        if (package->installed.load() == 0) continue;
        if (switches.uninstall && !package->IsSharedEffectsPackage()) continue;
        for (int32_t j = 0; j < pluginItems.Count(); j++) {
            ZEnginePlugin* plugin = pluginItems.At(j);
            if (switches.uninstall && !InSilentList(plugin->name)) continue;
            AddComponentsOf(*plugin, *package);
            plugin->uninstallRequested.store(1);
            Refresh(*plugin);
        }
        {
            AcquireLock settings(settingsLock);
            package->SetUninstallFlag(true);
        }
        queuedPackageCount += 1.0f;
    }
}

void ZInstallEngine::AddRequiredPacks(const ZString& pluginName) {
    if (!EqualsNoCase(pluginName, "Fernwick") && !EqualsNoCase(pluginName, "Brassle")) return;
    for (int32_t i = 0; i < addonItems.Count(); i++) {
        ZEngineItem* addon = addonItems.At(i);
        if (!addon->essential || addon->installed.load() != 0 || addon->downloading.load() != 0 ||
            addon->queued.load() != 0)
            continue;
        ZString question = pluginName + ZString(" plugin requires pack (") + addon->name +
                           ZString(") in order to work properly. Do you want to install it now?");
        if (!Ui().AskQuestion(question)) continue;
        if (!CheckAddonDataPaths(i)) return;
        addon->queued.store(1);
        addon->installAfterDownload.store(1);
        Refresh(*addon);
    }
}

bool ZInstallEngine::CollectPluginComponents(ZEnginePlugin& plugin, ZEngineItem& package, bool allWanted,
                                             bool factoryInstrumentsWanted) const {
    bool installed = package.installed.load() != 0;
    const ZString& flags = package.flags;
    if (EqualsNoCase(flags, "global") || EqualsNoCase(flags, "uglobal")) {
        if (HasDefinitionAttribute(package, "archenabled") &&
            DefinitionText(package, "archenabled").ToInt() == 0)
            return false;
        if (package.IsSharedEffectsPackage()) {
            AddComponentsOf(plugin, package);
            return true;
        }
        if (installed) {
            ZString definitionName = DefinitionText(package, "name");
            return !(ContainsNoCase(definitionName, ZString("Global data")) ||
                     ContainsNoCase(definitionName, ZString("Kernel")) ||
                     ContainsNoCase(package.name, ZString("REDIST")) ||
                     ContainsNoCase(package.name, ZString("USER_PRESETS")));
        }
        if (ContainsNoCase(package.name, ZString("REDIST"))) return !switches.rovorev;
        return true;
    }
    if (EqualsNoCase(flags, "gbypluginname") || EqualsNoCase(flags, "ubypluginname")) {
        if (!allWanted) AddComponentsOf(plugin, package);
        return true;
    }
    if (EqualsNoCase(flags, "fwkoptional") && factoryInstrumentsWanted) {
        if (installed) return false;
        if (ContainsNoCase(plugin.name, ZString("Fernwick"))) return true;
        return !switches.rovorev;
    }
    if (plugin.flags.CompareNoCase(flags) == 0) return !installed;
    if (allWanted) return !installed;
    return ContainsNoCase(package.name, plugin.name);
}

bool ZInstallEngine::BuildInstallRequests(bool repair, bool redownload) {
    GetSelectedInterfaces(false, false);

    bool allWanted = false;
    for (int32_t i = 0; i < pluginItems.Count(); i++) {
        const ZEnginePlugin* plugin = pluginItems.At(i);
        if (plugin->hasControl && (plugin->selected.load() != 0 || InSilentList(plugin->name)) && plugin->all)
            allWanted = true;
    }

    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        package->components.Clear();
        package->redownload.store(0);
    }
    ZEngineItem* effects = InstalledEffectsPackage();

    bool result = false;
    int32_t count = pluginItems.Count();
    for (int32_t i = 0; i < count; i++) {
        ZEnginePlugin* plugin = pluginItems.At(i);
        bool inList = InSilentList(plugin->name);
        bool wanted =
            plugin->hasControl && (switches.silent ? inList : (plugin->selected.load() != 0 || inList));
        if (wanted) {
            if (plugin->installed.load() != 0 && !switches.silent && !repair) continue;
            plugin->installRequested.store(1);
            Refresh(*plugin);
            for (int32_t j = 0; j < packageItems.Count(); j++) {
                ZEngineItem* package = packageItems.At(j);
                if (DefinitionText(*package, "mac").ToInt() != 0) continue;
                bool factory = factoryInstrumentsBox > 0;
                if (CollectPluginComponents(*plugin, *package, allWanted, factory) ||
                    (repair && package->installed.load() != 0)) {
                    if (redownload) {
                        package->redownload.store(1);
                        package->downloaded.store(0);
                    }
                    package->queued.store(1);
                    package->installAfterDownload.store(1);
                    Refresh(*package);
                    result = true;
                }
            }
            continue;
        }
        if (switches.silent) continue;
        if (plugin->hasControl && plugin->installed.load() != 0 && plugin->selected.load() == 0) {
            plugin->uninstallRequested.store(1);
            Refresh(*plugin);
            if (effects) {
                effects->queued.store(1);
                effects->installAfterDownload.store(1);
                Refresh(*effects);
            } else {
                Ui().ShowInformation(ZString("Install / change, Request uninstall for ") + plugin->name +
                                     ZString(" failed.Database corrupt."));
                Log(ZString("Install/change, Request uninstall for ") + plugin->name +
                    ZString(" failed. Database corrupt."));
            }
            Log(ZString("Install/change, Request uninstall for ") + plugin->name);
            result = true;
        }
    }

    if (repair && result) {
        DeleteSecurityInfoFiles();
        return result;
    }
    if (!switches.silent && !result && InterfacesChanged()) {
        // The plug-ins are reinstalled for the new set of interfaces; without
        // an installed effects package there is nothing to reinstall.
        if (effects) {
            effects->queued.store(1);
            effects->installAfterDownload.store(1);
            Refresh(*effects);
            return true;
        }
        return false;
    }
    return result;
}

void ZInstallEngine::DeleteSecurityInfoFiles() {
    if (dataFolder.IsEmpty()) return;
    ZStringArray files;
    ZFileFilter filter(ZString("md5"));
    ZFile::GetFileList(false, true, dataFolder, dataFolder, false, files, &filter);
    for (int32_t i = 0; i < files.Count(); i++)
        ZFile::DeleteFolder(CombinePath(dataFolder, files.At(i)));
}

bool ZInstallEngine::InterfacesChanged() const {
    for (int i = 0; i < 3; i++)
        if (interfaceSwitches[i].load() != lastInterfaceSwitches[i]) return true;
    return false;
}

void ZInstallEngine::InitializePkgsProgress(bool downloadOnly) {
    Log(ZString("InitializePkgsProgress()"));
    queuedPackageCount = 0.0f;
    double totalSize = 0.0;
    int32_t downloadedCount = 0;
    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        package->progressStart = 0.0f;
        package->progressEnd = 1.0f;
        if (package->installAfterDownload.load() == 0 && !downloadOnly) continue;
        if (switches.silent) Log(ZString("Request install for package ") + package->name);
        queuedPackageCount += 1.0f;
        totalSize += package->size;
        if (package->IsDownloaded()) downloadedCount++;
    }

    float share;
    if (downloadOnly) {
        if (offlineFolderPath.CompareNoCase(downloadPath) == 0 || offlineAddonNames.Count() == 0)
            share = 0.8f;
        else
            share = (float)(0.8 / (offlineAddonNames.Count() + 0.5));
    } else {
        // With nothing counted no range is given, so the share does not matter.
        double fraction = queuedPackageCount > 0.0f ? downloadedCount / (double)queuedPackageCount : 1.0;
        double value = 0.7 - fraction;
        share = (float)(value < 0.0 ? 0.0 : (value > 0.7 ? 0.7 : value));
    }

    float start = 0.0f;
    for (int32_t i = 0; i < packageItems.Count(); i++) {
        ZEngineItem* package = packageItems.At(i);
        if (package->installAfterDownload.load() == 0 && !downloadOnly) continue;
        package->progressStart = start;
        double end = totalSize > 0.0 ? start + package->size * (double)share / totalSize : start;
        package->progressEnd = (float)end;
        start = package->progressEnd;
    }
    ReportStatus(downloadOnly ? ZString("\nPreparing offline folder...")
                              : ZString("\nBeginning installation..."),
                 true, 0.0);
}
