// The steps of the main window's constructor between its control base and
// its worker: the settings files, the server, the catalogue, the tabs and
// the requests of the command line; and what the destructor writes back.

#include <filesystem>
#include <string>
#include <system_error>

#include "app/ZAddonsTab.h"
#include "app/ZInstallerSettings.h"
#include "app/ZInstallerWindow.h"
#include "app/ZPluginsTab.h"
#include "app/ZSettingsTab.h"
#include "app/ZTabsPanel.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZTabSet.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZOfflineData.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZServerClient.h"
#include "installer/ZSiblingAddons.h"
#include "installer/ZSilentRun.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZServerAddress.h"

namespace {

// A catalogue file from the server into memory, rewound; the error text of
// the download (empty on success).
ZString DownloadDocument(ZInstallerState& state, const char* path, ZMemoryStream& memory) {
    ZString error = DownloadFile(state, ZString::FromNarrow(path), memory, false, nullptr, -1, -1,
                                 kCatalogueDocumentCeiling);
    // Downloading leaves the stream's position behind the data, while LoadXML has to read from its
    // start. The rewind also happens after a failed download, so callers must test the returned
    // text before they parse the memory.
    memory.Seek(0, kZSeekStart);
    return error;
}

// The sign used below for a document that did not load: a root with neither children nor
// attributes. One attribute is enough to make it count as loaded, so this says nothing about
// whether the content is usable.
bool IsEmptyDocument(const ZXMLItem& item) {
    return item.GetSubItemCount() == 0 && item.GetAttributeCount() == 0;
}

} // namespace

// --- Settings ---

void ZInstallerWindow::LoadSettingsFiles() {
    // The documents must be in memory first, because ReadChecks takes its values out of
    // packageSettings.
    LoadSettingsDocuments(state.settings);
    ReadChecks();
}

// Fills the checks array from the package settings and then copies six of the checks to the state,
// where the running program works with them. WriteSettingsKeys goes the opposite way, so a check
// that gets a copy in the state here needs its line there as well.
void ZInstallerWindow::ReadChecks() {
    ZXMLItem& root = state.settings.packageSettings;
    AcquireLock guard(state.settings.settingsLock);
    for (int32_t i = 0; i < (int32_t)ZSettingsCheck::Count; i++) {
        // HasAttribute also selects the attribute that GetAttribute, called without a key, then
        // reads, so the two calls belong together under one lock. A stored 0 gives false, another
        // number true, and a missing key the default of that check.
        ZHashedName key = ZHashedName::FromNarrow(SettingsCheckKey((ZSettingsCheck)i));
        checks[i] = root.HasAttribute(key) ? root.GetAttribute().ToInt() != 0
                                           : SettingsCheckDefault((ZSettingsCheck)i);
    }
    state.settings.checkBeta = checks[(size_t)ZSettingsCheck::Beta];
    state.settings.checkVst = checks[(size_t)ZSettingsCheck::Vst];
    state.settings.checkAutoPkgUpdate = checks[(size_t)ZSettingsCheck::AutoPkgUpdate];
    state.settings.checkAutoSelfUpdate = checks[(size_t)ZSettingsCheck::AutoSelfUpdate];
    // These two are atomics: the check boxes of the offline panel overwrite them later without
    // taking the settings lock.
    state.offline.offlinePcSetupWanted.store(checks[(size_t)ZSettingsCheck::OfflineInstaller]);
    state.offline.offlineMacSetupWanted.store(checks[(size_t)ZSettingsCheck::OfflineMacInstaller]);
}

void ZInstallerWindow::ReadStartSettings() {
    const ZString dataRoot = GetSystemPath(kSystemPathUserData);
    try {
        // A ZException here is logged and shown but does not stop the start: overrideFolder keeps
        // its earlier value and the remaining settings are still read.
        state.overrideFolder = ReadOverrideFolder(dataRoot);
    } catch (const ZException& e) {
        WriteLogLine(e.GetMessage());
        ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
    ZXMLItem& settings = state.settings.packageSettings;
    // ReadOfflineFolderPath falls back to this folder, so it has to run after this step.
    state.settings.downloadFolder = ReadDownloadPath(settings);
    // With this switch the VST folder is not read, and WriteSettingsKeys leaves the stored key
    // alone in the same case. The two tests must stay in step, or an unread path would be written
    // over the user's folder.
    if (state.run.RovorevSwitch) return;
    vst64DefaultFolder = DefaultVst64Folder();
    state.settings.vst64PluginsPath = ReadVst64Folder(settings, dataRoot, vst64DefaultFolder);
}

void ZInstallerWindow::ReadServerSettings() {
    ZXMLItem& settings = state.settings.packageSettings;
    ZServerAddress server = ReadServerHost(settings);
    // Both hosts start out equal. LoadCatalogue later hands the server named in the addon list to
    // SetDownloadHostFromAddonList, so this step has to come before it, or it would put the
    // configured host back.
    state.downloadHost = server;
    state.catalogueHost = server;
    silentTimeoutSeconds = ReadSilentTimeoutSeconds(settings);
    // Counted from runStart and not from this moment, so the time already spent on starting up is
    // part of the limit. With 600 seconds the deadline lies ten minutes after runStart.
    silentDeadline = runStart + std::chrono::seconds(silentTimeoutSeconds);
    // The seconds are widened to 64 bits before the multiplication: 600 become 600000
    // milliseconds, while 3000000 would give 3000000000, which does not fit in 32 signed bits.
    if (state.run.SilentMode)
        LimitSilentEngine(engine, 5, 500, silentDeadline, (int64_t)silentTimeoutSeconds * 1000);
}

void ZInstallerWindow::ReadOfflineFolderPath() {
    ZString folder =
        ReadSettingText(state.settings.packageSettings, "OfflineFolderPath", state.settings.downloadFolder);
    // The download folder was already passed as the default, but a key stored with empty text
    // would still come back empty. It counts as not set.
    state.offline.offlineFolder = folder.IsEmpty() ? state.settings.downloadFolder : folder;
}

void ZInstallerWindow::ReadInstalledVersion() {
    ZString version = ReadSettingText(state.settings.packageSettings, "InstalledVersion", ZString("17"));
    // An empty stored version is treated like a missing one, so installedVersion is not empty
    // after this step.
    state.settings.installedVersion = version.IsEmpty() ? ZString("17") : version;
}

// The checks change in the state during the run, so they are copied back into the array before the
// loop writes it out. Checks without a copy in the state go out with the value the array holds.
// This changes the document in memory and does not save a file itself.
void ZInstallerWindow::WriteSettingsKeys() {
    ZXMLItem& settings = state.settings.packageSettings;
    AcquireLock guard(state.settings.settingsLock);
    checks[(size_t)ZSettingsCheck::Beta] = state.settings.checkBeta;
    checks[(size_t)ZSettingsCheck::Vst] = state.settings.checkVst;
    checks[(size_t)ZSettingsCheck::AutoPkgUpdate] = state.settings.checkAutoPkgUpdate;
    checks[(size_t)ZSettingsCheck::AutoSelfUpdate] = state.settings.checkAutoSelfUpdate;
    checks[(size_t)ZSettingsCheck::OfflineInstaller] = state.offline.offlinePcSetupWanted.load();
    checks[(size_t)ZSettingsCheck::OfflineMacInstaller] = state.offline.offlineMacSetupWanted.load();
    settings.SetAttribute(ZHashedName("InstalledVersion"), ZVariant(state.settings.installedVersion));
    for (int32_t i = 0; i < (int32_t)ZSettingsCheck::Count; i++)
        settings.SetAttribute(ZHashedName::FromNarrow(SettingsCheckKey((ZSettingsCheck)i)),
                              ZVariant::FromInt32(checks[i] ? 1 : 0));
    // Without the VST form ("/rovorev") the folder was never read: the stored
    // one stays for the runs that install it.
    if (!state.run.RovorevSwitch)
        settings.SetAttribute(ZHashedName("VST64PluginsPath"), ZVariant(state.settings.vst64PluginsPath));
}

// Walks the data folder with its subfolders and deletes the ".md5" files. The filesystem calls are
// the forms that take an error_code, so a file that cannot be examined or removed does not throw,
// and the walk goes on with the next entry.
void ZInstallerWindow::DeleteDigestLists() {
    // Offline, the ".md5" lists in "PKG" came with the offline data and are
    // what its packages are checked against.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(state.settings.dataFolder.ToStdString());
    const fs::path offlinePackages = root / "PKG";
    // If the root cannot be opened, the iterator equals end and nothing is deleted.
    fs::recursive_directory_iterator it(root, error), end;
    while (!error && it != end) {
        const fs::directory_entry& entry = *it;
        if (state.offlineMode && entry.path() == offlinePackages) {
            // This acts on the next increment: the walk steps over the contents of "PKG" and goes
            // on behind it. Online the branch is not taken, and the lists in "PKG" are deleted
            // like the others.
            it.disable_recursion_pending();
        } else if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
            // Symbolic links do not get here and stay in place. The comparison ignores case, so
            // "list.MD5" goes too, while "list.md5x" fails the length test with its extension of
            // five characters.
            std::string extension = entry.path().extension().string();
            if (extension.size() == 4 && ZString::FromUTF8(extension).CompareNoCase(".md5") == 0)
                fs::remove(entry.path(), error);
        }
        // An error from testing or deleting this entry must not end the loop; after the clear,
        // only a failed increment can do that.
        error.clear();
        it.increment(error);
    }
}

// --- Server and catalogue ---

void ZInstallerWindow::TestConnectionAndSelfUpdate() {
    TestConnection(state);
    if (!state.run.SilentMode) CheckSelfUpdate(state);
}

// Loads the installer definition, the addon list and the package database in that order, and reads
// the package definitions from the last. Online, the list and the database are downloaded, parsed
// in memory and then saved to the data folder, where the offline branches look for them. A
// download that does not parse ends the start with a ZException. A failed download of the database
// ends a silent run, but not one with a window.
void ZInstallerWindow::LoadCatalogue() {
    const bool silent = state.run.SilentMode != 0;
    const bool offline = state.offlineMode;
    // A silent run has nobody to close a message box, so it gets just the log line.
    auto tell = [&](const ZString& text, const ZString& error) {
        if (!silent) ShowErrorMessage(ZUiText(text + error), ZString());
        WriteLogLine(text);
    };

    // The installer definition.
    ZString failure;
    try {
        // There are two kinds of failure: an exception ends the start, while a text left in
        // failure is kept for the silent check further down, where it becomes part of the thrown
        // message.
        LoadInstallerDefinition(state, &failure);
    } catch (const ZException& e) {
        ZString text =
            ZString(
                "Could not load file InstallerDefinition.install.\nPlease re-install the app.\n\nError: ") +
            e.GetMessage();
        tell(text, ZString());
        throw ZException(ZString("InstallerDefinition.zbx is probably corrupt, please reinstall the app."),
                         0);
    }
    ZXMLItem& definition = state.catalogue.installerDefinition;
    // An empty definition is not saved, because it would replace a good copy from an earlier run.
    if (!offline && !IsEmptyDocument(definition)) {
        // A later run without the server works from this copy.
        try {
            definition.SaveZBXFile(
                CombinePath(state.settings.dataFolder, ZString("ZInstallerDefinition.zbx")), true);
        } catch (const ZException& e) {
            // Not fatal: this run has the definition in memory and loses just the copy for later
            // ones.
            WriteLogLine(ZString("Could not save InstallerDefinition.zbx, error: ") + e.GetMessage());
        }
    }
    // Nobody can answer for a silent run that goes on without a catalogue:
    // it would end as if everything had been done.
    if (silent && !offline && IsEmptyDocument(definition))
        throw ZException(ZString("No installer definition: ") + failure, kZErrData);

    // Mode and addon list.
    if (offline) {
        WriteLogLine(ZString("Tessaray is in OFFLINE mode!"));
        if (silent) {
            WriteLogLine(
                ZString("Error: Could not fully connect to Corvimont servers. You either have no internet "
                        "connection or are behind a firewall.\nPlease connect to the internet and allow "
                        "HTTP protocol and port 80 (TCP), if you are using VPN."));
            // StartWorker does nothing once the exit code is not 0, so a silent install gets no
            // further than the queue. An uninstall keeps its code and can still run offline.
            if (!state.run.UninstallSwitch) state.run.SilentExitCode = 2;
        } else {
            ShowInformationOk(
                ZUiText(ZString("Could not fully connect to Corvimont servers. You either have no "
                                "internet connection or are behind a firewall. Tessaray is running "
                                "in OFFLINE mode!\n\nOffline installation data can be prepared on a "
                                "computer with internet access; see ") +
                        ZString::FromNarrow(kMakerWebSiteAddress) + ZString("/offline")),
                ZString());
        }
        try {
            addonList.Clear();
            LoadXMLFile(addonList, CombinePath(state.settings.dataFolder, ZString("PRODUCTSX.xml")));
            // Read inside the try, so a list that parses but fails on its server attribute is
            // reported as corrupt too.
            state.SetDownloadHostFromAddonList(
                addonList.GetRequiredAttribute(ZHashedName("server")).ToString());
            WriteLogLine(ZString("\nOFFLINE mode: PRODUCTSX.xml successfully loaded."));
        } catch (const ZException&) {
            throw ZException(ZString("List of available addons is corrupt, please reinstall Tessaray."), 0);
        }
    } else {
        WriteLogLine(ZString("Tessaray is in ONLINE mode"));
        ZMemoryStream memory;
        ZString error = DownloadDocument(state, "/download/PRODUCTSX.xml", memory);
        // Unlike the package database below, a missing addon list does not stop even a silent run.
        // The list is cleared only after a successful download, so here addonList keeps what it
        // held.
        if (!error.IsEmpty()) {
            tell(ZString("Could not download the list of available addons.\nPlease check your internet "
                         "connection.\n\n"),
                 error);
        } else {
            try {
                addonList.Clear();
                addonList.LoadXML(memory);
                state.SetDownloadHostFromAddonList(
                    addonList.GetRequiredAttribute(ZHashedName("server")).ToString());
            } catch (const ZException&) {
                throw ZException(ZString("Downloaded list of available addons - PRODUCTSX.xml is corrupt."),
                                 0);
            }
            try {
                // Saved after parsing, so a corrupt download does not replace the copy that an
                // offline start reads.
                addonList.SaveXMLFile(CombinePath(state.settings.dataFolder, ZString("PRODUCTSX.xml")),
                                      false);
            } catch (const ZException& e) {
                WriteLogLine(ZString("Could not save PRODUCTSX.xml, error: ") + e.GetMessage());
            }
        }
    }

    CreatePathMacros(state);
    CatchAll("Creating the uninstall folder",
             [&] { ZFile::CreateFolder(CombinePath(state.settings.dataFolder, ZString("Uninstall"))); });
    // These are the ".xml" names; the local database in use shares the base name
    // ZINSTALLERDATABASE but ends in ".zbx" and is not touched.
    for (const char* old : {"ZINSTALLERDATABASE.xml", "TESSARAYDATABASE.xml"}) {
        ZString path = CombinePath(state.settings.dataFolder, ZString::FromNarrow(old));
        CatchAll("Deleting an old catalogue file", [&] {
            if (ZFile::IsFile(path)) ZFile::Delete(path);
        });
    }

    // The package database.
    ZXMLItem& database = state.catalogue.packageDatabase;
    const ZString localDatabase = CombinePath(state.settings.dataFolder, ZString("ZINSTALLERDATABASE.zbx"));
    if (offline) {
        try {
            database.Clear();
            database.LoadFile(localDatabase);
            // Reached only when the database has loaded, so a "PKG" folder beside an unreadable
            // database does not set the flag.
            state.offlinePackagesFound =
                ZFile::IsDirectory(CombinePath(state.settings.dataFolder, ZString("PKG")));
        } catch (const ZException& e) {
            WriteLogLine(
                ZString("Cannot load file INSTALLERDATABASE.zbx, offline data probably not loaded yet. ") +
                e.GetMessage());
        }
    } else {
        ZMemoryStream memory;
        ZString error = DownloadDocument(state, "/download/ZINSTALLERDATABASE.xml", memory);
        if (!error.IsEmpty()) {
            tell(ZString("Could not download the list of available packages - INSTALLERDATABASE.xml.\nPlease "
                         "check your internet connection.\n\n"),
                 error);
            if (silent) throw ZException(ZString("No package database: ") + error, kZErrNetwork);
        } else {
            try {
                database.Clear();
                database.LoadXML(memory);
            } catch (const ZException&) {
                throw ZException(
                    ZString("Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt."), 0);
            }
            // Runs between parsing and saving: if the check throws, the local copy from an earlier
            // run stays as it was.
            if (silent) CheckPackageDatabase(state);
            try {
                database.SaveZBXFile(localDatabase, true);
            } catch (const ZException& e) {
                WriteLogLine(ZString("Could not save INSTALLERDATABASE.zbx, error: ") + e.GetMessage());
            }
        }
    }
    // The database may still be empty here, offline without data or after a failed download in a
    // run with a window. The start then goes on without package definitions.
    if (!IsEmptyDocument(database)) {
        LoadPackageDefinitions(state);
        ReadPackageItemVersions(state);
    }
}

// --- The window ---

void ZInstallerWindow::LoadIcon() {
    iconPath = CombinePath(state.settings.dataFolder, ZString("ico.tga"));
    iconLoaded = false;
    CatchAll("Loading the window icon", [&] {
        if (!ZFile::IsFile(iconPath)) return;
        auto bitmap = std::make_shared<ZBitmap>();
        bitmap->LoadImageFile(iconPath);
        bitmap->Resize(ZSize{44, 44}, 2);
        // Assigned last, so a picture that fails to load or resize leaves iconLoaded false and
        // icon untouched. A missing file ends the same way through the early return.
        icon = bitmap;
        iconLoaded = true;
    });
}

void ZInstallerWindow::BuildTitleCaption() {
    ZString markup =
        ZString("<tr height=100%><td valign=center width=24><img number=0><td valign=fill>") + ProgramName;
    if (state.offlineMode) markup = markup + ZString(" - OFFLINE MODE");
    titleMarkup = markup;
    auto document = std::make_unique<ZStmlDocument>(true);
    // The markup refers to image number 0, so the icon is registered under that number, and before
    // Parse. LoadIcon has to run first; without an icon the caption is built all the same.
    if (icon) document->RegisterImage(0, std::shared_ptr<const ZBitmap>(icon));
    document->Parse(markup);
    SetCaptionObject(ZCaptions::FromDocument(std::move(document)));
}

// The order of the Build calls matters, because SelectLaunchTab picks a tab by its index. The
// catalogue's plug-in and addon lists are emptied before the tab that belongs to them is built, so
// no earlier entries mix with the new ones.
void ZInstallerWindow::BuildTabs() {
    state.catalogue.pluginEntries.Clear();
    tabsPanel = new ZTabsPanel(this);
    SetClientControl(tabsPanel);
    pluginsTab = std::make_unique<ZPluginsTab>(*this);
    pluginsTab->Build(*tabsPanel);
    BuildCloseButton();
    state.catalogue.addonItems.Clear();
    addonsTab = std::make_unique<ZAddonsTab>(*this);
    addonsTab->Build(*tabsPanel);
    addonsTab->BuildStatusRow();
    settingsTab = std::make_unique<ZSettingsTab>(*this);
    settingsTab->Build(*tabsPanel);
}

void ZInstallerWindow::BuildCloseButton() {
    closeButton = new ZButton(this, ZString(), ZCaptionPtr(ZString("Close")));
    closeButton->SetFont(0);
    closeButton->MinClientSize.y = 18;
    closeButton->LayoutBorder = ZPoint{8, 8};
    closeButton->SetHelp(ZString(
        "<name>Close</name> button closes the Tessaray. It makes any download and installation stop. Addons "
        "downloads will be automatically resumed when you run the Tessaray later."));
    closeButton->OnClick.Connect(this, &ZInstallerWindow::OnClose);
    // The layout belongs to the window and not to a tab, so the button does not depend on which
    // tab is selected.
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->InsertControl(closeButton);
}

void ZInstallerWindow::SaveBrassleAndGlobalSettings() {
    // Without a settings tab BuildTabs did not get to its end, so the settings are left as they
    // are stored.
    if (!settingsTab) return;
    CatchAll("Saving the Brassle factory path",
             [&] { SetBrassleFactoryPath(state.settings.brassleFactoryPath); });
    // Guarded on its own, so a failure with the factory path does not keep the global settings
    // from being saved.
    if (ZWindows* manager = ZWindows::Get())
        CatchAll("Saving the global settings", [&] { manager->SaveGlobalSettings(); });
}

// Call this after BuildTabs: pluginsTab is used without a test for null.
void ZInstallerWindow::RefreshPluginLists() {
    pluginsTab->ApplyCategoryFilter();
    pluginsTab->ShowHiddenPlugins(false);
    pluginsTab->UpdateSelectedCount();
    RefreshAddonItems();
}

void ZInstallerWindow::SetVersionCaption() {
    ZUiCaption caption;
    // Offline without a database the caption is a fixed v17, whatever version the settings name.
    caption.text = ZUiText(state.offlineMode && IsEmptyDocument(state.catalogue.packageDatabase)
                               ? ZString("Plugin v17")
                               : ZString("Plugin v") + state.settings.installedVersion);
    caption.alignment = GetCaptionAlignmentIndex(ZString("center,center"));
    SetCaption(ZInstallerControl::VersionCaption, caption);
}

// Turns the command line into queued work. It needs the catalogue and the plug-in entries, and it
// must come before StartWorker, which looks for that queue. Uninstalling takes precedence and
// works without a package database; with an empty one, no update or install is requested.
void ZInstallerWindow::MakeCommandLineRequests() {
    const bool silent = state.run.SilentMode != 0;
    if (silent) {
        for (const ZString& name : state.run.SilentPluginList) {
            bool known = false;
            for (const ZPluginEntry* plugin : state.catalogue.pluginEntries)
                known |= plugin->name.CompareNoCase(name) == 0;
            // A wrong name is logged and does not end the run. Names are compared without regard
            // to case.
            if (!known) WriteLogLine(ZString("Unknown plug-in name skipped: \"") + name + ZString("\""));
        }
        engine.CompleteSilentPluginList();
    }
    if (state.run.UninstallSwitch) {
        engine.RequestUninstall();
    } else if (!IsEmptyDocument(state.catalogue.packageDatabase)) {
        // When the check has led to an update, no install request is put on top of it.
        bool updating = CheckForUpdates(state, false);
        RemoveStalePackageFiles(state);
        if (!updating && silent) engine.RequestInstallChange(false, false);
    }
}

// Tab indexes start at 0, so 1 is the second tab, the one BuildTabs makes for the addons.
void ZInstallerWindow::SelectLaunchTab() {
    // A plug-in that starts the program wants its second tab.
    if (state.run.LaunchedFromPlugin && tabsPanel)
        tabsPanel->tabSet->BindSelected(ZValueRef<int32_t>(1), false);
}

void ZInstallerWindow::StartWorker() {
    // An exit code that is already set, such as the 2 of a silent offline start in LoadCatalogue,
    // means the run has failed and must not begin work.
    if (state.work.quitFlag.load() || state.run.SilentExitCode != 0) return;
    if (state.run.SilentMode && !engine.HasQueuedWork()) {
        // No worker would ever end a queue that does not exist.
        WriteLogLine(state.run.UninstallSwitch
                         ? ZString("Nothing to uninstall for the plug-ins named.")
                         : ZString("Nothing to install or change for the plug-ins named."));
        return;
    }
    WriteLogLine(ZString("\nStarting download thread ..."));
    engine.StartWorker();
}

void ZInstallerWindow::LoadStartupOfflineData() {
    ZString path = ReadSettingText(state.settings.packageSettings, "OfflineDataStartupPath", ZString());
    // The stored path is used offline only; an online start ignores it.
    if (!state.offlineMode || path.IsEmpty()) return;
    try {
        // The same loader as behind the load button of the offline panel. A failure does not end
        // the start, and a silent run finds it in the log.
        OnLoadOfflineInstallData(state, path);
    } catch (const ZException& e) {
        WriteLogLine(e.GetMessage());
        if (!state.run.SilentMode) ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
}
