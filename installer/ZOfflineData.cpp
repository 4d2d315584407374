/*
 * Loads a folder of offline installation data into the user's own folders and keeps the status
 * display current. Loading first looks for a newer setup, which may end the run, then copies and
 * reads the package database, copies addon files and the package folder, and finishes with an
 * update check. The steps build on each other: the definitions need the freshly read database, and
 * offlinePackagesFound is set once the packages are in place. Status text and progress pass
 * through the work status under its lock, from where RefreshStatusDisplay puts them on the window.
 */
#include "installer/ZOfflineData.h"

#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZLog.h"

namespace {

const ZHashedName& StartupPathName() {
    static const ZHashedName name("OfflineDataStartupPath");
    return name;
}

// The progress window of the loading; hidden and destroyed on every road.
class ProgressWindow {
public:
    explicit ProgressWindow(ZInstallerUi& ui) {
        ZUiProgressOptions options;
        options.title = ZUiText("Loading offline installation data...");
        options.minimum = 0;
        options.maximum = 1;
        options.levels = 0;
        options.cancellable = false;
        options.statistics = true;
        dialog = ui.CreateProgressDialog(options);
        dialog->Show();
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow() {
        // An exception must not leave a destructor, least of all while another one is unwinding
        // the loading, so the call goes through CatchAll.
        if (!hidden) CatchAll("OnLoadOfflineInstallData", [this] { dialog->Hide(); });
    }
    void Hide() {
        dialog->Hide();
        // Set after the call, so that a Hide that throws is tried once more by the destructor.
        hidden = true;
    }

    std::unique_ptr<ZUiProgressDialog> dialog;
    bool hidden = false;
};

// Offers the first newer setup of the folder; true when the window closes
// for it.
bool OfferNewerSetup(ZInstallerState& state, const ZString& path) {
    // Takes the first match in list order, which need not be the newest setup in the folder.
    // Returning true tells the caller to stop loading, because the window has been asked to close.
    ZStringArray names;
    ZFile::GetFileList(false, true, path, path, false, names);
    ZInstallerUi& ui = state.Ui();
    for (int32_t i = 0; i < names.Count(); ++i) {
        const ZString& name = names[i];
        int32_t at = name.Find(ZTextRef("Tessaray_"));
        if (at < 0 || name.Find(ZTextRef("_setup.exe"), 1) < 1) continue;
        // The prefix is 9 characters long and the version is the 5 after it: a name with "17_10"
        // behind the prefix yields "17_10", the underscore form that IsNewerSetupVersion splits.
        ZString version = name.Mid(at + 9, 5);
        if (!IsNewerSetupVersion(version, ProgramVersion)) continue;
        if (state.settings.checkAutoSelfUpdate) {
            ui.ShowInformationOk(
                ZUiText(ZString("A new version ") + version + " of Tessaray is available. Updating now."),
                ZString());
        } else if (!ui.AskQuestion(
                       ZUiText(ZFormat(
                           ZString(
                               "A new version {0} of Tessaray is available. Would you like to update now?"),
                           version)),
                       false, ZString())) {
            // A No ends the search as well: later setups in the list are not offered, and loading
            // goes on with the running program.
            return false;
        }
        // Leaves a mark for OnLoadOfflineInstallData: when it finds this attribute filled, it goes
        // straight to loading instead of offering a setup.
        state.settings.packageSettings.SetAttribute(StartupPathName(), ZVariant(path));
        state.selfUpdate.launchedSetupProcess = LaunchSelfUpdateSetup(CombinePath(path, name));
        ui.CloseMainWindow();
        return true;
    }
    return false;
}

} // namespace

void ReportWindowStatus(ZInstallerState& state, const ZString& text, bool setProgress, double value) {
    WriteLogLine(ZString("  info : ") + text);
    // The lock covers text and progress together, so the display cannot pair a new text with an
    // old value. Without setProgress the bar keeps its last position.
    AcquireLock guard(state.work.statusLock);
    state.work.statusText = text;
    if (setProgress) state.work.progressValue = value;
}

// Compares part by part as numbers, and the first difference decides: "17_10" is newer than "17.9"
// because 10 > 9, although as text it would sort lower. The program version sets how many parts
// count, and a part the setup lacks is 0, so "17" against "17.1" is not newer. Equal versions give
// false.
bool IsNewerSetupVersion(const ZString& setupVersion, const ZString& programVersion) {
    ZStringArray setupParts, programParts;
    setupVersion.SplitAtText(ZString("_"), setupParts);
    programVersion.SplitAtText(ZString("."), programParts);
    for (int32_t i = 0; i < programParts.Count(); ++i) {
        int32_t setup = i < setupParts.Count() ? setupParts[i].ToInt() : 0;
        int32_t program = programParts[i].ToInt();
        if (setup != program) return setup > program;
    }
    return false;
}

void OnLoadOfflineInstallData(ZInstallerState& state, const ZString& path) {
    WriteLogLine(ZString("\nOnLoadOfflineInstallData(), path: ") + path);
    ZInstallerUi& ui = state.Ui();

    ZString resume = state.settings.packageSettings.GetAttributeText(StartupPathName());
    if (!resume.IsEmpty()) {
        // Cleared and saved at once, so a restart through a setup resumes
        // exactly once and never offers the setup again.
        state.settings.packageSettings.SetAttribute(StartupPathName(), ZVariant(ZString()));
        state.settings.packageSettings.SaveXMLFile(state.settings.packageSettingsPath, false);
    } else if (OfferNewerSetup(state, path)) {
        return;
    }

    ZString database = CombinePath(path, ZString(kOfflineDatabaseFile));
    if (!FileExists(database)) {
        ui.ShowErrorMessage(
            ZUiText(ZString("The folder with offline installation data is incomplete; the file ") +
                    kOfflineDatabaseFile +
                    " is missing.\nPlease double-check that you have selected the correct folder with the "
                    "offline "
                    "installation data for loading.\nIf you are sure the folder path is correct, it is "
                    "incomplete "
                    "and you need to download the offline installation data again."),
            ZString());
        return;
    }
    WriteLogLine(ZString("\nCopying file : ") + database + "to user data...");
    // The database is read from the copy in the data folder, so the copy has to come before the
    // load.
    ZFile::CopyFileToFolder(database, state.settings.dataFolder);
    WriteLogLine(ZString("\nSuccess."));
    // Emptied first, so that nothing of an earlier catalogue reaches LoadPackageDefinitions.
    state.catalogue.packageDatabase.Clear();
    LoadZBXFile(state.catalogue.packageDatabase,
                CombinePath(state.settings.dataFolder, ZString(kOfflineDatabaseFile)));
    LoadPackageDefinitions(state);

    // Created after the database checks, so their error box appears without a progress window.
    // From here on, leaving the function by any road hides it.
    ProgressWindow progress(ui);

    ZFileFilter filter(ZString(), ZString("md5;brasslepack;zproduct"));
    ZStringArray addons;
    ZFile::GetFileList(false, true, path, path, false, addons, &filter);
    // The sizes are summed beforehand to weight progress by bytes: with files of 300 and 100 bytes
    // the bar stands at 0.75 after the first and 1.0 after the second. A negative size counts as 0
    // here and in done, which keeps the two sums in step.
    int64_t total = 0;
    for (int32_t i = 0; i < addons.Count(); ++i)
        total += std::max<int64_t>(0, ZFile::GetSize(CombinePath(path, addons[i])));
    int64_t done = 0;
    for (int32_t i = 0; i < addons.Count(); ++i) {
        ZString source = CombinePath(path, addons[i]);
        int64_t size = ZFile::GetSize(source);
        WriteLogLine(ZString("Copying file: ") + source + " to " + state.settings.downloadFolder);
        ZString destination = CombinePath(state.settings.downloadFolder, addons[i]);
        // A file already present with the same size is not copied again, so repeating a load is
        // quick. Its bytes still count as done, otherwise the bar would stop short of the end.
        if (!(ZFile::IsFile(destination) && ZFile::GetSize(destination) == size))
            ZFile::CopyFile(source, destination);
        done += std::max<int64_t>(0, size);
        // Files of no bytes at all leave nothing to measure: count them done.
        progress.dialog->SetProgress(0, total > 0 ? (double)done / (double)total : 1.0);
        WriteLogLine(ZString("Success!"));
    }

    WriteLogLine(ZString("\nCopying folder '(UP)PKG' from : ") + path +
                 "to user data folder: " + state.settings.dataFolder);
    ZString packages = CombinePath(path, ZString("PKG"));
    if (!ZFile::IsDirectory(packages)) {
        ui.ShowErrorMessage(
            ZUiText("Folder with offline installation data is incomplete: missing folder with "
                    "packages. \nPlease download the offline installation data again."),
            ZString());
        // Addon files copied so far stay in the download folder, but offlinePackagesFound is not
        // set and no update check runs.
        return;
    }
    CopyPathRecursive(packages, CombinePath(state.settings.dataFolder, ZString("PKG")));
    progress.dialog->SetProgress(0, 1.0);
    progress.Hide();
    // Has to precede UpdateOfflineControls, which enables the controls that need catalogue data
    // when offline data has been loaded.
    state.offlinePackagesFound = true;
    ui.ShowInformation(ZUiText("Offline installation data has been successfully loaded."), ZString());
    ReportWindowStatus(state, ZString("Offline installation data has been successfully loaded."), false, 0.0);
    WriteLogLine(ZString("\nAll mandatory offline installation data successfully loaded."));
    ui.UpdateOfflineControls();
    CheckForUpdates(state, true);
}

void OnOfflineFolderCreated(ZInstallerState& state) {
    // Cleared before the modal box opens, so that a look at the flag while the box waits does not
    // announce the same folder again.
    state.offline.offlinePreparationFinished.exchange(0);
    ReportWindowStatus(
        state,
        ZFormat(ZString("Folder '{0}' containing offline installation data is successfully created!"),
                state.offline.offlineFolder),
        true, 0.0);
    state.Ui().ShowInformationOk(
        ZUiText::Markup(ZFormat(ZString("Offline installation data successfully created at: <p><p "
                                        "singleline=1><b>{0}</b><p><p>Copy this "
                                        "folder i.e. to an external drive, and on the target computer, click "
                                        "the <cgreen>Load offline "
                                        "installatin data</cgreen> button "),
                                state.offline.offlineFolder)),
        ZString("Information"));
    WriteLogLine(ZString("Offline folder successfully created!"));
    ZString rule;
    rule.AppendChar('=', 289);
    WriteLogLine(rule);
}

void RefreshStatusDisplay(ZInstallerState& state) {
    if (state.work.installationRunning.load()) return;
    ZInstallerUi& ui = state.Ui();
    {
        // This block ends before the settings lock is taken below. The lock order puts
        // settingsLock ahead of statusLock, so holding both here would reverse it and could
        // deadlock with a thread that takes them in order.
        AcquireLock guard(state.work.statusLock);
        ZUiCaption caption;
        caption.text = ZUiText(state.work.statusText);
        ui.SetCaption(ZInstallerControl::StatusCaption, caption);
        ui.SetProgressBar(ZInstallerControl::ProgressBar, 0.0, 1.0, state.work.progressValue);
    }
    // The caption reads the status lock itself.
    if (ZDownloadItem* item = state.work.currentDownload.load()) {
        AcquireLock guard(state.settings.settingsLock);
        item->RefreshStatus();
    }
    ui.InvalidateWindow();
}
