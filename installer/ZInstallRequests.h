#pragma once
// ZInstallRequests: the install, change and uninstall requests of the main
// window (and of a silent run). The difference between the user's selection
// and what is installed becomes queue marks on the packages and plug-ins,
// which the install worker then works off. Runs on the GUI thread.

#include <cstdint>

#include "base/ZString.h"
#include "installer/ZWorkHost.h"

class ZDownloadItem;
class ZPackageItem;
class ZPluginEntry;
struct ZCatalogueState;
struct ZOfflineState;
struct ZRunOptions;
struct ZSettingsState;
struct ZWorkStatus;

class ZInstallRequests {
public:
    // The hosts and the parts of the state outlive the requests.
    ZInstallRequests(ZWorkHost& host, ZRequestHost& worker, ZCatalogueState& catalogue,
                     ZSettingsState& settings, ZWorkStatus& work, ZOfflineState& offline, ZRunOptions& run);
    ZInstallRequests(const ZInstallRequests&) = delete;
    ZInstallRequests& operator=(const ZInstallRequests&) = delete;

    // A silent run whose command line names no plug-in installs them all:
    // the list then takes every plug-in's name.
    void CompleteSilentPluginList();
    void RequestInstallChange(bool repair, bool redownload);
    void RequestUninstall();
    void QueueUninstallAll();
    // Offers the essential addon packs a sibling product's plug-in needs.
    void AddRequiredPacks(const ZString& pluginName);
    // Marks the packages the selection needs; true when anything was marked.
    bool BuildInstallRequests(bool repair, bool redownload);
    // Whether the plug-in needs the package; adds its components to the
    // package where the package is limited to them.
    bool CollectPluginComponents(ZPluginEntry& plugin, ZPackageItem& package, bool allWanted,
                                 bool factoryInstrumentsWanted) const;
    // Deletes the ".md5" files of the data folder, so a repair fetches them again.
    void DeleteSecurityInfoFiles();
    bool InterfacesChanged() const;
    // The progress share of each queued package.
    void InitializePkgsProgress(bool downloadOnly);

private:
    // Queues every package the plug-in needs; true when any was queued.
    bool QueuePackagesOf(ZPluginEntry& plugin, bool allWanted, bool repair, bool redownload);
    // A plug-in deselected in the window: removed by reinstalling the
    // effects package without it.
    void RequestRemoval(ZPluginEntry& plugin, ZPackageItem* effects);
    ZPackageItem* InstalledEffectsPackage();
    bool InSilentList(const ZString& name) const;

    ZWorkHost& host;
    ZRequestHost& worker;
    ZCatalogueState& catalogue;
    ZSettingsState& settings;
    ZWorkStatus& work;
    ZOfflineState& offline;
    ZRunOptions& run;
};
