// The install, change and uninstall requests: the difference between the
// user's selection and what is installed becomes queue marks on the packages.

#include "installer/ZInstallRequests.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPluginEntry.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLItem.h"

namespace {

// An item without a catalogue element yields an empty string, so callers can compare or convert
// the result without a null check of their own.
ZString DefinitionText(const ZDownloadItem& item, const char* attribute) {
    if (!item.catalogueElement) return ZString();
    return item.catalogueElement->GetAttributeText(ZHashedName::FromNarrow(attribute));
}

// Tells a missing attribute from one that is present with the value 0, which DefinitionText
// followed by ToInt cannot do. CollectPluginComponents relies on this for "archenabled".
bool HasDefinitionAttribute(const ZDownloadItem& item, const char* attribute) {
    return item.catalogueElement && item.catalogueElement->HasAttribute(ZHashedName::FromNarrow(attribute));
}

// Appends to what the package already lists and clears nothing, so that several plug-ins can share
// one package. BuildInstallRequests empties the lists before it starts a new round.
void AddComponentsOf(const ZPluginEntry& plugin, ZDownloadItem& package) {
    // A plug-in that lists no components stands for a single component with its own name.
    if (plugin.components.Count() == 0) {
        package.components.Add(plugin.name);
        return;
    }
    for (int32_t i = 0; i < plugin.components.Count(); i++)
        package.components.Add(plugin.components.At(i));
}

} // namespace

ZInstallRequests::ZInstallRequests(ZWorkHost& host, ZRequestHost& worker, ZCatalogueState& catalogue,
                                   ZSettingsState& settings, ZWorkStatus& work, ZOfflineState& offline,
                                   ZRunOptions& run)
    : host(host), worker(worker), catalogue(catalogue), settings(settings), work(work), offline(offline),
      run(run) {}

// The search gives an index, so 0 is a hit on the first name and only a negative result means
// absent.
bool ZInstallRequests::InSilentList(const ZString& name) const {
    return run.SilentPluginList.FindNoCase(name) >= 0;
}

// Returns null when no shared effects package is installed; callers have to handle that. If
// several are, the last one in catalogue order wins.
ZPackageItem* ZInstallRequests::InstalledEffectsPackage() {
    ZPackageItem* found = nullptr;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        if (package->IsSharedEffectsPackage() && package->installed.load() != 0) found = package;
    }
    return found;
}

// In a silent run BuildInstallRequests takes the wanted plug-ins from this list alone, so an empty
// list would install nothing. A list that already has names is left as it is.
void ZInstallRequests::CompleteSilentPluginList() {
    if (!run.SilentMode || run.SilentPluginList.Count() > 0) return;
    for (int32_t i = 0; i < catalogue.pluginEntries.Count(); i++)
        run.SilentPluginList.Add(catalogue.pluginEntries.At(i)->name);
}

// Settles the cases that need no queue first, then lets BuildInstallRequests place the marks and
// opens the queue only if a package really got one. The item lock is held until return, so the
// plug-in and package lists are checked and marked under one lock.
void ZInstallRequests::RequestInstallChange(bool repair, bool redownload) {
    AcquireLock guard(catalogue.itemLock);
    if (worker.RemovePreviousInstallation(repair)) return;
    // A queue that is already set must end before a new request may change its marks.
    if (work.queueKind.load() != kQueueNone) return;

    bool anySelected = false;
    bool anyInstalled = false;
    int32_t count = catalogue.pluginEntries.Count();
    for (int32_t i = 0; i < count; i++) {
        ZPluginEntry* plugin = catalogue.pluginEntries.At(i);
        bool selected = plugin->IsSelected();
        bool installed = plugin->installed.load() != 0;
        anySelected |= selected;
        anyInstalled |= installed;
        // Packs are offered only for plug-ins this request will install: newly selected ones, or
        // all selected ones in a repair. A silent run asks no questions.
        if (!run.SilentMode && selected && (!installed || repair)) AddRequiredPacks(plugin->name);
    }

    // A silent run passes this test even with nothing selected, because its choice comes from the
    // name list and not from the window.
    if (!anySelected && !anyInstalled && !run.SilentMode) {
        host.ShowErrorMessage(
            ZString("No plugin or instrument is selected for install!\nYou have to select some "
                    "i.e. by clicking its image or using some bundle."));
        return;
    }
    if (!run.SilentMode) {
        if (!anySelected && anyInstalled) {
            // Deselecting everything means uninstalling everything.
            QueueUninstallAll();
            return;
        }
        // The folder is checked only while the first interface switch is on. A failed check ends
        // the request before BuildInstallRequests has marked any plug-in or package.
        if (work.interfaceSwitches[0].load() != 0) {
            if (!worker.CheckVst64Folder()) return;
            host.Log(ZString("Install/change: VST64 folder OK"));
        }
    }

    // A true result does not prove that a package is queued: RequestRemoval counts as a change
    // even when there is no effects package to mark. The packages are therefore searched for a
    // download or uninstall mark before the queue is opened.
    if (BuildInstallRequests(repair, redownload)) {
        bool anyQueued = false;
        for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
            const ZPackageItem* package = catalogue.GetPackageItem(i);
            if (package->download.load() != 0 || package->uninstall.load() != 0) anyQueued = true;
        }
        if (!anyQueued) {
            // Reporting work with nothing queued would leave the controls
            // disabled for a queue that never ends.
            for (int32_t i = 0; i < catalogue.pluginEntries.Count(); i++) {
                ZPluginEntry* plugin = catalogue.pluginEntries.At(i);
                // Plug-ins without a mark are skipped, so only those whose request is taken back
                // are refreshed.
                if (plugin->installRequested.load() == 0 && plugin->uninstallRequested.load() == 0) continue;
                plugin->installRequested.store(0);
                plugin->uninstallRequested.store(0);
                settings.Refresh(*plugin);
            }
            host.Log(ZString("Install/change: Nothing new to install / change."));
            // No queue will run and report its end, so a silent run is finished from here; a
            // window run gets a message instead.
            if (run.SilentMode)
                worker.QueueFinished();
            else
                worker.ShowInformation(ZString("Nothing to install or uninstall."));
            return;
        }
        // The progress ranges are computed from the install marks, so this has to follow
        // BuildInstallRequests. The queue kind set next makes further install and uninstall
        // requests return early.
        InitializePkgsProgress(false);
        work.queueKind.store(kQueueInstall);
        worker.EnableControls(false);
        return;
    }
    host.Log(ZString("Install/change: Nothing new to install / change."));
    if (run.SilentMode) {
        worker.QueueFinished();
        return;
    }
    worker.ShowInformation(
        ZString("Nothing to install or uninstall.\nAll selected plugins are installed correctly."));
}

// Has two outcomes: with a package installed, QueueUninstallAll builds a queue; with none
// installed, plug-ins still flagged as installed are corrected without any queue.
void ZInstallRequests::RequestUninstall() {
    AcquireLock guard(catalogue.itemLock);
    // With the uninstall switch neither a previous installation is looked for nor the user asked
    // for confirmation.
    if (run.UninstallSwitch) {
        if (work.queueKind.load() != kQueueNone) return;
    } else {
        bool repair = false;
        if (worker.RemovePreviousInstallation(repair) || work.queueKind.load() != kQueueNone) return;
    }

    bool anyPackageInstalled = false;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++)
        if (catalogue.packageItems.At(i)->installed.load() != 0) anyPackageInstalled = true;
    if (anyPackageInstalled) {
        if (!run.UninstallSwitch && !worker.AskQuestion(ZString("Do you want to uninstall all plugins ?")))
            return;
        QueueUninstallAll();
        // QueueUninstallAll counts the packages it marks, so a count above zero means there is
        // real work and the operation may be flagged as running.
        if (work.queuedPackageCount > 0.0f) {
            work.operationRunning.exchange(1);
            return;
        }
        // "/uninstall" takes the plug-ins out of the effects package only; with
        // that package not installed (a failed install leaves this) nothing is
        // queued, and a queue that never starts would never finish.
        host.Log(ZString("Nothing to uninstall: the package of the plug-ins is not installed."));
        // Takes back the queue kind and the disabled controls that QueueUninstallAll set before it
        // knew whether any package would qualify.
        work.queueKind.store(kQueueNone);
        worker.EnableControls(true);
        if (run.SilentMode) worker.QueueFinished();
        return;
    }

    // Without an installed package no plug-in can be present, so any installed flag left on a
    // plug-in is stale and is cleared together with its request marks.
    host.Log(ZString("Error: No pkg is installed and attempting to uninstall some plugin!"));
    bool staleMarks = false;
    for (int32_t i = 0; i < catalogue.pluginEntries.Count(); i++) {
        ZPluginEntry* plugin = catalogue.pluginEntries.At(i);
        if (plugin->installed.load() == 0) continue;
        staleMarks = true;
        plugin->installed.store(0);
        plugin->installRequested.store(0);
        plugin->uninstallRequested.store(0);
        settings.Refresh(*plugin);
    }
    // A run started with the uninstall switch ends here by setting the quit flag; it shows no box
    // and does not save the settings.
    if (run.UninstallSwitch) {
        host.Log(ZString(
            "Maybe the plugins have been completely uninstalled by Tessaray with GUI and later is someone "
            "attempting to uninstall plugin(s) silently, i.e. via ROVorev app."));
        work.quitFlag.store(1);
        return;
    }
    // Nothing was corrected, so there is nothing to save or repaint. The text is logged in each
    // case, but the box appears only outside a silent run.
    if (!staleMarks) {
        ZString text("Nothing to uninstall, you have to install some plugin first!");
        if (!run.SilentMode) host.ShowErrorMessage(text);
        host.Log(text);
        return;
    }
    // The cleared installed flags are written out, so that the stale state does not come back from
    // the settings files. A failed save must not stop the repaint below.
    try {
        host.SaveSettingsFiles(kPluginSettings);
    } catch (const ZException&) {
        // SaveSettingsFiles logs a failed save itself; the documents stay in memory for the next save.
    }
    host.Ui().RepaintWindow();
}

// Both callers hold the item lock. The queue kind and the controls are set before the packages are
// examined, so a caller must check queuedPackageCount and undo them if it stayed at zero, as
// RequestUninstall does.
void ZInstallRequests::QueueUninstallAll() {
    work.queueKind.store(kQueueUninstall);
    worker.EnableControls(false);
    worker.SetInterfaceSwitches(false, true);
    work.queuedPackageCount = 0.0f;
    work.uninstallProgress = 0.0f;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        if (package->installed.load() == 0) continue;
        // With the uninstall switch only the shared effects package is touched. With that package
        // and one other installed, the count ends at 1, not 2.
        if (run.UninstallSwitch && !package->IsSharedEffectsPackage()) continue;
        // Each queued package receives the components of every plug-in, or with the uninstall
        // switch only of those named in the silent list.
        for (int32_t j = 0; j < catalogue.pluginEntries.Count(); j++) {
            ZPluginEntry* plugin = catalogue.pluginEntries.At(j);
            if (run.UninstallSwitch && !InSilentList(plugin->name)) continue;
            AddComponentsOf(*plugin, *package);
            plugin->uninstallRequested.store(1);
            settings.Refresh(*plugin);
        }
        {
            // The settings lock is taken while the callers hold the item lock. Code that needs
            // both must keep this order, or two threads could block each other.
            AcquireLock settingsGuard(settings.settingsLock);
            package->SetUninstallFlag(true);
        }
        work.queuedPackageCount += 1.0f;
    }
}

// Only the two plug-ins named here have such packs; for any other name the call does nothing.
void ZInstallRequests::AddRequiredPacks(const ZString& pluginName) {
    if (!pluginName.EqualsNoCase("Fernwick") && !pluginName.EqualsNoCase("Brassle")) return;
    for (int32_t i = 0; i < catalogue.addonItems.Count(); i++) {
        ZDownloadItem* addon = catalogue.addonItems.At(i);
        // A pack accepted for one plug-in already carries its download mark, so the second plug-in
        // does not ask for it again.
        if (!addon->IsEssential() || addon->installed.load() != 0 || addon->downloading.load() != 0 ||
            addon->download.load() != 0)
            continue;
        ZString question = pluginName + ZString(" plugin requires pack (") + addon->GetName() +
                           ZString(") in order to work properly. Do you want to install it now?");
        // A declined pack only moves on to the next one, while a failed path check below ends the
        // whole offer, leaving packs accepted earlier marked.
        if (!worker.AskQuestion(question)) continue;
        if (!worker.CheckAddonDataPaths(i)) return;
        addon->download.store(1);
        addon->install.store(1);
        settings.Refresh(*addon);
    }
}

// Decides by the package's flags, tested from the special kinds down to plain name matching; the
// first matching kind settles the result. Although the method is const, it adds to the component
// list of the package passed in.
bool ZInstallRequests::CollectPluginComponents(ZPluginEntry& plugin, ZPackageItem& package, bool allWanted,
                                               bool factoryInstrumentsWanted) const {
    bool installed = package.installed.load() != 0;
    const ZString& flags = package.flags;
    if (flags.EqualsNoCase("global") || flags.EqualsNoCase("uglobal")) {
        // Only a present "archenabled" with the value 0 rules the package out; a missing attribute
        // leaves it enabled.
        if (HasDefinitionAttribute(package, "archenabled") &&
            DefinitionText(package, "archenabled").ToInt() == 0)
            return false;
        // The shared effects package is wanted whether installed or not, because it must be worked
        // through again whenever its set of components changes.
        if (package.IsSharedEffectsPackage()) {
            AddComponentsOf(plugin, package);
            return true;
        }
        // Other global packages are queued again even when installed, except for the kinds named
        // here, which are installed once and then left alone.
        if (installed) {
            ZString definitionName = DefinitionText(package, "name");
            return !(definitionName.ContainsNoCase(ZString("Global data")) ||
                     definitionName.ContainsNoCase(ZString("Kernel")) ||
                     package.GetName().ContainsNoCase(ZString("REDIST")) ||
                     package.GetName().ContainsNoCase(ZString("USER_PRESETS")));
        }
        if (package.GetName().ContainsNoCase(ZString("REDIST"))) return !run.RovorevSwitch;
        return true;
    }
    if (flags.EqualsNoCase("gbypluginname") || flags.EqualsNoCase("ubypluginname")) {
        // Once an entry that stands for all plug-ins is wanted, the package is not narrowed to
        // single components, so its list is left as it is.
        if (!allWanted) AddComponentsOf(plugin, package);
        return true;
    }
    // Applies only while factory instruments are wanted; otherwise the package falls through to
    // the general tests below. A missing package is then taken for a Fernwick plug-in in any run,
    // and for other plug-ins unless the ROVorev switch is set.
    if (flags.EqualsNoCase("fwkoptional") && factoryInstrumentsWanted) {
        if (installed) return false;
        if (plugin.name.ContainsNoCase(ZString("Fernwick"))) return true;
        return !run.RovorevSwitch;
    }
    // Equal flags, ignoring case, tie a package to a plug-in, and such a package is needed only
    // while it is not installed.
    if (plugin.flags.CompareNoCase(flags) == 0) return !installed;
    if (allWanted) return !installed;
    // Last resort: the package name has to contain the plug-in name. Unlike the two tests above,
    // this one also takes an installed package.
    return package.GetName().ContainsNoCase(plugin.name);
}

// Runs once for each wanted plug-in over all packages. Several plug-ins may mark the same package:
// the marks stay at 1 while the component list grows.
bool ZInstallRequests::QueuePackagesOf(ZPluginEntry& plugin, bool allWanted, bool repair, bool redownload) {
    bool queued = false;
    for (int32_t j = 0; j < catalogue.packageItems.Count(); j++) {
        ZPackageItem* package = catalogue.GetPackageItem(j);
        if (DefinitionText(*package, "mac").ToInt() != 0) continue;
        bool factory = work.factoryInstrumentsBox > 0;
        // CollectPluginComponents has to stay on the left. It also fills the component list, and
        // with the repair test first it would be skipped for installed packages, leaving their
        // lists incomplete.
        if (CollectPluginComponents(plugin, *package, allWanted, factory) ||
            (repair && package->installed.load() != 0)) {
            // Clearing the downloaded flag as well keeps an earlier download from being counted as
            // present.
            if (redownload) {
                package->redownload.store(1);
                package->downloaded.store(0);
            }
            package->download.store(1);
            package->install.store(1);
            // Held back by an update before, it is wanted now.
            package->deferred.store(0);
            settings.Refresh(*package);
            queued = true;
        }
    }
    return queued;
}

void ZInstallRequests::RequestRemoval(ZPluginEntry& plugin, ZPackageItem* effects) {
    plugin.uninstallRequested.store(1);
    settings.Refresh(plugin);
    // The plug-in's own mark queues no package; the work comes from marking the effects package.
    // If that is missing, only the plug-in mark remains, and RequestInstallChange takes it back
    // when no package is queued.
    if (effects) {
        effects->download.store(1);
        effects->install.store(1);
        settings.Refresh(*effects);
    } else {
        worker.ShowInformation(ZString("Install / change, Request uninstall for ") + plugin.name +
                               ZString(" failed.Database corrupt."));
        host.Log(ZString("Install/change, Request uninstall for ") + plugin.name +
                 ZString(" failed. Database corrupt."));
    }
    host.Log(ZString("Install/change, Request uninstall for ") + plugin.name);
}

// Clears the old component lists, then goes through the plug-ins once, queueing packages for the
// wanted ones and removals for the deselected ones. Changed interfaces count only if that pass
// found nothing to do.
bool ZInstallRequests::BuildInstallRequests(bool repair, bool redownload) {
    worker.SetInterfaceSwitches(false, false);

    // Settled before the main loop because it changes the package choice for every plug-in,
    // including those that come before the entry with the all flag.
    bool allWanted = false;
    for (int32_t i = 0; i < catalogue.pluginEntries.Count(); i++) {
        const ZPluginEntry* plugin = catalogue.pluginEntries.At(i);
        if (plugin->HasButton() && (plugin->IsSelected() || InSilentList(plugin->name)) && plugin->all)
            allWanted = true;
    }

    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        package->components.Clear();
        package->redownload.store(0);
    }
    ZPackageItem* effects = InstalledEffectsPackage();

    bool result = false;
    int32_t count = catalogue.pluginEntries.Count();
    for (int32_t i = 0; i < count; i++) {
        ZPluginEntry* plugin = catalogue.pluginEntries.At(i);
        bool inList = InSilentList(plugin->name);
        // A silent run follows its name list alone; a window run takes selected and listed
        // plug-ins. Entries without a button are never wanted.
        bool wanted = plugin->HasButton() && (run.SilentMode ? inList : (plugin->IsSelected() || inList));
        if (wanted) {
            // In a window run an installed plug-in needs no work unless this is a repair, whereas
            // a silent run processes its listed plug-ins again.
            if (plugin->installed.load() != 0 && !run.SilentMode && !repair) continue;
            plugin->installRequested.store(1);
            settings.Refresh(*plugin);
            if (QueuePackagesOf(*plugin, allWanted, repair, redownload)) result = true;
            continue;
        }
        // A silent run removes nothing here: a plug-in missing from the list is simply left as it
        // is.
        if (run.SilentMode) continue;
        if (plugin->HasButton() && plugin->installed.load() != 0 && !plugin->IsSelected()) {
            RequestRemoval(*plugin, effects);
            result = true;
        }
    }

    // The files are deleted only once a repair has really found something to do.
    if (repair && result) {
        DeleteSecurityInfoFiles();
        return result;
    }
    if (!run.SilentMode && !result && InterfacesChanged()) {
        // The plug-ins are reinstalled for the new set of interfaces; without
        // an installed effects package there is nothing to reinstall.
        if (effects) {
            effects->download.store(1);
            effects->install.store(1);
            settings.Refresh(*effects);
            return true;
        }
        return false;
    }
    return result;
}

void ZInstallRequests::DeleteSecurityInfoFiles() {
    const ZString& folder = settings.dataFolder;
    // Without this test the search and the deletion below would work on an empty base path.
    if (folder.IsEmpty()) return;
    ZStringArray files;
    ZFileFilter filter(ZString("md5"));
    ZFile::GetFileList(false, true, folder, folder, false, files, &filter);
    for (int32_t i = 0; i < files.Count(); i++)
        ZFile::DeleteFolder(CombinePath(folder, files.At(i)));
}

// One switch that differs from its last recorded value is enough, whether it was turned on or off.
bool ZInstallRequests::InterfacesChanged() const {
    for (int i = 0; i < 3; i++)
        if (work.interfaceSwitches[i].load() != work.lastInterfaceSwitches[i]) return true;
    return false;
}

// Works in two passes, because a package's part of the bar depends on the total size, known only
// after the first. Both passes must skip the same packages, or the ranges would not add up to the
// share.
void ZInstallRequests::InitializePkgsProgress(bool downloadOnly) {
    host.Log(ZString("InitializePkgsProgress()"));
    work.queuedPackageCount = 0.0f;
    double totalSize = 0.0;
    int32_t downloadedCount = 0;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        package->progressStart = 0.0f;
        package->progressEnd = 1.0f;
        // When only downloading, every package counts; otherwise only those marked for install.
        if (package->install.load() == 0 && !downloadOnly) continue;
        if (run.SilentMode) host.Log(ZString("Request install for package ") + package->GetName());
        work.queuedPackageCount += 1.0f;
        totalSize += package->size;
        if (package->IsDownloaded()) downloadedCount++;
    }

    float share;
    if (downloadOnly) {
        // With a separate offline folder the bar is shared with the addons: two addon names give
        // 0.8 / 2.5 = 0.32 for the packages.
        if (offline.offlineFolder.CompareNoCase(settings.downloadFolder) == 0 ||
            offline.offlineAddonNames.Count() == 0)
            share = 0.8f;
        else
            share = (float)(0.8 / (offline.offlineAddonNames.Count() + 0.5));
    } else {
        // With nothing counted no range is given, so the share does not matter.
        double fraction =
            work.queuedPackageCount > 0.0f ? downloadedCount / (double)work.queuedPackageCount : 1.0;
        // The more packages are already downloaded, the smaller the share of the bar. With 1 of 4
        // present it is 0.7 - 0.25 = 0.45; with all 4 present the value is -0.3 and is raised to
        // 0.
        double value = 0.7 - fraction;
        share = (float)(value < 0.0 ? 0.0 : (value > 0.7 ? 0.7 : value));
    }

    float start = 0.0f;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        ZPackageItem* package = catalogue.GetPackageItem(i);
        if (package->install.load() == 0 && !downloadOnly) continue;
        package->progressStart = start;
        // Each package gets a part in proportion to its size, starting where the previous one
        // ended. With sizes 100 and 300 and a share of 0.4 the ranges are 0 to 0.1 and 0.1 to 0.4.
        // A total of zero gives empty ranges instead of a division by zero.
        double end = totalSize > 0.0 ? start + package->size * (double)share / totalSize : start;
        package->progressEnd = (float)end;
        start = package->progressEnd;
    }
    host.ReportStatus(downloadOnly ? ZString("\nPreparing offline folder...")
                                   : ZString("\nBeginning installation..."),
                      true, 0.0);
}
