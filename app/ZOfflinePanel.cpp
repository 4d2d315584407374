/*
 * Builds the collapsible panel where the user prepares a folder of offline installation data or
 * loads one, and carries the choices into the offline part of the window's state. One button both
 * starts and stops the preparation, and offlineState decides which of the two a click means. The
 * downloading is not done here: the handlers set flags on the addon and package items under the
 * item lock and then wake the engine's worker. A request the user had already made for an addon is
 * parked in savedQueue when a preparation starts and put back when it is cancelled.
 */
#include "app/ZOfflinePanel.h"

#include "app/ZAddonSelectionWindow.h"
#include "app/ZInstallerWindow.h"
#include "app/ZSettingsTab.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "installer/ZOfflineData.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kNormalCaption = 2;
constexpr int32_t kButtonBorder = 8;
constexpr int32_t kButtonHeight = 24;

constexpr char kFolderHelp[] =
    "<name>Download offline install data to</name> Specifies the folder where all downloaded offline data "
    "are "
    "saved. By default, this folder is set to the same location as the 'Download to' folder. This allows "
    "addons to share the same location when transferred to another machine, saving disk space. If you set "
    "this folder to a different location than the 'Download to' folder, a copy of all selected addons will "
    "be made during the download of offline installation data.";
constexpr char kDownloadHelp[] =
    "<name>Download offline installation data</name> creates a full offline installation folder, with all "
    "packages, the chosen addons and the Tessaray setup, for another computer without internet connection. "
    "It must run on a computer with internet access; copy the folder then, for example to an external drive, "
    "and select it on the target computer.";
constexpr char kLoadHelp[] =
    "<name>Load offline installation data</name> loads (copies) the offline installation data with all "
    "packages for effects, instruments and addons, prepared first on a computer with internet access.";
constexpr char kPcHelp[] = "Include the Tessaray installer for PC (MS Windows). If not checked, you can "
                           "alternatively download the installer for each platform from our website.";
constexpr char kMacHelp[] = "Include the Tessaray installer for Apple macOS. If not checked, you can "
                            "alternatively download the installer for each platform from our website.";
constexpr char kAddonsHelp[] =
    "Here you can select which addons will be included in the offline installation data.\n Pay attention to "
    "Fernwick and Brassle instruments, as these require the essential addons (Fernwick essentials and "
    "Brassle essentials).";

// Appends to the row, so the order of the calls is the order of the controls in it. No click
// handler is attached; the caller connects one to the returned button.
ZButton* AddButton(ZPanel& panel, ZSideLayout& row, const ZString& caption, const char* help) {
    auto* button = new ZButton(&panel, ZString(), ZCaptionPtr(caption));
    button->LayoutRatio.x = 0;
    button->SetHelp(ZString::FromNarrow(help));
    row.InsertControl(button);
    return button;
}

} // namespace

// Keeps a reference, so the window must outlive this object. The controls do not exist until Build
// has run, and the handlers use them without a test.
ZOfflinePanel::ZOfflinePanel(ZInstallerWindow& window) : window(window) {}

// The controls take their first values from the window's state, so the settings steps that fill
// offlineFolder and the two setup flags must have run before.
void ZOfflinePanel::Build(ZPanel& page) {
    panel = new ZPanel(&page, ZString("PluginOfflinePanel"), true);
    panel->SetCaption(ZString("Offline installation settings"), kNormalCaption);
    panel->flags.collapsable = true;
    ZLayout::Make<ZSideLayout>(&page, ZSideLayout::kTop)->InsertControl(panel);

    folderSelector = new ZPathSelector(panel, ZString());
    folderSelector->SetPath(window.state.offline.offlineFolder);
    // The path is kept in the package settings by OnOfflineFolderPathChanged; a second copy saved
    // with the control could bring back an older value. The check boxes below have the same flag
    // off, as their values are kept there too.
    folderSelector->flags.enableSaveState = false;
    folderSelector->SetHelp(ZString(kFolderHelp));
    SetBrowseButtonCaption(*folderSelector);
    AddLabeledControl(panel, ZCaptionPtr(ZString("Download offline installation data to")), folderSelector);
    // Connected after SetPath, so filling in the stored folder does not run the handler and write
    // the setting again.
    folderSelector->OnChange().Connect(this, &ZOfflinePanel::OnOfflineFolderPathChanged);

    auto* buttons = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop);
    downloadButton = AddButton(*panel, *buttons, window.offlineButtonCaption, kDownloadHelp);
    downloadButton->LayoutBorder.y = kButtonBorder;
    downloadButton->OnClick.Connect(this, &ZOfflinePanel::OnDownloadOfflineInstallData);
    loadButton = AddButton(*panel, *buttons, ZString("Load offline installation data"), kLoadHelp);
    loadButton->MinClientSize.y = kButtonHeight;
    loadButton->LayoutBorder = ZPoint{kButtonBorder, kButtonBorder};
    // Starts disabled. It is registered below as OfflineLoadButton, so the window can reach it to
    // change that.
    loadButton->SetEnabled(false);
    loadButton->OnClick.Connect(this, &ZOfflinePanel::OnLoadOfflineFolder);

    auto* include = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop);
    include->InsertControl(
        new ZStatic(panel, ZString(), ZCaptionPtr(ZString("Include in offline installation data"))));
    pcSetupBox = new ZCheckBox(panel, ZString("InstallerPC"), ZCaptionPtr(ZString("PC installer")));
    pcSetupBox->SetHelp(ZString(kPcHelp));
    pcSetupBox->BindCheckState(
        ZCheckStateBinding((uint8_t)(window.state.offline.offlinePcSetupWanted.load() ? 1 : 0)));
    macSetupBox = new ZCheckBox(panel, ZString("InstallerMac"), ZCaptionPtr(ZString("macOS installer")));
    macSetupBox->SetHelp(ZString(kMacHelp));
    macSetupBox->BindCheckState(
        ZCheckStateBinding((uint8_t)(window.state.offline.offlineMacSetupWanted.load() ? 1 : 0)));
    // The handler reads both boxes whichever of them changed, so both must exist and hold their
    // first state before either is connected.
    for (ZCheckBox* box : {pcSetupBox, macSetupBox}) {
        box->LayoutRatio.x = 0;
        box->flags.enableSaveState = false;
        box->OnChange().Connect(this, &ZOfflinePanel::OnSetupBoxChanged);
        include->InsertControl(box);
    }
    addonsButton = AddButton(*panel, *include, ZString("Addons"), kAddonsHelp);
    addonsButton->OnClick.Connect(this, &ZOfflinePanel::OnSelectOfflineAddons);

    window.RegisterControl(ZInstallerControl::OfflineFolderSelector, folderSelector);
    window.RegisterControl(ZInstallerControl::OfflineDownloadButton, downloadButton);
    window.RegisterControl(ZInstallerControl::OfflineLoadButton, loadButton);
    window.RegisterControl(ZInstallerControl::OfflinePcInstallerCheck, pcSetupBox);
    window.RegisterControl(ZInstallerControl::OfflineMacInstallerCheck, macSetupBox);
    window.RegisterControl(ZInstallerControl::OfflineAddonsButton, addonsButton);
    panel->SetCollapsed(ZValueRef<bool>(true));
}

// One handler serves both boxes and stores both flags. With just the PC box checked it stores true
// and false, which WriteSettingsKeys later writes as 1 and 0.
void ZOfflinePanel::OnSetupBoxChanged(ZNotifyEventArgs&) {
    window.state.offline.offlinePcSetupWanted.store(pcSetupBox->GetState() != 0);
    window.state.offline.offlineMacSetupWanted.store(macSetupBox->GetState() != 0);
}

void ZOfflinePanel::OnOfflineFolderPathChanged(ZNotifyEventArgs&) {
    const ZString folder = MakeAbsolutePath(folderSelector->GetPath());
    // The state and the stored setting get the same absolute path, so a later run does not depend
    // on its working directory.
    window.state.offline.offlineFolder = folder;
    StorePackageSetting(window.state, "OfflineFolderPath", folder);
}

// Makes sure there is a folder to write to, creating it if needed, and tells the user why when it
// returns false.
bool ZOfflinePanel::CheckOfflineTargetFolder() {
    // A reference into the state: the absolute form assigned below stays there, even when creating
    // the folder then fails.
    ZString& folder = window.state.offline.offlineFolder;
    if (folder.IsEmpty()) {
        window.ShowErrorMessage(
            ZUiText(
                "No target folder for offline installation data is set. Please set correct folder first!"),
            ZString());
        return false;
    }
    if (FileExists(folder)) return true;
    try {
        folder = MakeAbsolutePath(folder);
        CreatePath(folder);
    } catch (const ZException& e) {
        window.ShowErrorMessage(
            ZUiText(ZString("Cannot create target folder: ") + folder +
                    ZString(" Please set folder with offline installation data in different "
                            "location.\n ") +
                    e.GetMessage()),
            ZString());
        return false;
    }
    return true;
}

void ZOfflinePanel::OnDownloadOfflineInstallData(ZControlEventArgs&) {
    // The questions come first: a box waits for the user, and the worker
    // must not wait for the item lock meanwhile.
    if (window.state.offline.offlineState.load() != 0) {
        if (!window.AskQuestion(
                ZUiText("Do you really want to cancel the download of the offline installation data?"), false,
                ZString()))
            return;
        CancelPreparation();
        return;
    }
    if (!window.AskQuestion(
            ZUiText("This process takes some time. Do you really want to prepare the folder with "
                    "offline installation data for another machine? Once it's done, you will be "
                    "notified."),
            false, ZString()))
        return;
    // Checked before anything is changed, so without a usable folder the items and the user's
    // queue stay as they are.
    if (!CheckOfflineTargetFolder()) return;
    StartPreparation();
}

// Takes the items out of the preparation, gives the user's own requests back and leaves the rest
// to the worker, which is told through offlineCancelFlag. It does not reset offlineState itself.
void ZOfflinePanel::CancelPreparation() {
    ZInstallerState& state = window.state;
    AcquireLock items(state.catalogue.itemLock);
    // Tested again under the lock, because the preparation may have ended while the question was
    // on the screen. Without this, the loops would clear requests that have nothing to do with it.
    if (state.offline.offlineState.load() == 0) return;
    state.offline.offlineCancelFlag.store(true);
    for (ZDownloadItem* addon : state.catalogue.addonItems) {
        addon->download.store(false);
        addon->downloading.store(false);
        addon->install.store(true);
        state.settings.Refresh(*addon);
        addon->pendingUpdate = nullptr;
        if (addon->hasActionButton) window.SetAddonPartEnabled(*addon, ZAddonRowPart::ActionButton, true);
        // The exchange reads and clears the mark in one step, so a request is restored once. A
        // marked addon ends with download and install both true; an unmarked one ends with
        // download false and install true.
        if (addon->savedQueue.exchange(false)) {
            addon->download.store(true);
            addon->install.store(true);
            state.settings.Refresh(*addon);
        }
    }
    // Packages get the same reset, but StartPreparation saves no requests for them, so there is
    // nothing to restore.
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
        ZPackageItem* package = state.catalogue.GetPackageItem(i);
        package->download.store(false);
        package->downloading.store(false);
        package->install.store(true);
        state.settings.Refresh(*package);
    }
    // A sleeping worker would not notice the cancel flag until something else woke it.
    window.engine.WakeWorker();
}

// Parks the user's downloads, marks what the offline folder needs and wakes the worker, with the
// item lock held so that the items change together.
void ZOfflinePanel::StartPreparation() {
    ZInstallerState& state = window.state;
    AcquireLock items(state.catalogue.itemLock);
    WriteLogLine(ZString("\nOnDownloadOfflineInstallData()"));
    downloadButton->SetCaption(ZCaptionPtr(ZString("Stop download")));
    // Cleared first, since a flag left from an earlier cancel would stop the new preparation at
    // once.
    state.offline.offlineCancelFlag.store(false);
    for (ZDownloadItem* addon : state.catalogue.addonItems) {
        if (addon->download.load() || addon->downloading.load()) {
            // The user's own request comes back when the preparation ends.
            addon->savedQueue.store(true);
            addon->download.store(false);
            addon->downloading.store(false);
            addon->install.store(true);
            state.settings.Refresh(*addon);
        }
        addon->pendingUpdate = nullptr;
        // The row's button is off during the preparation, so the user cannot change flags that now
        // belong to it. CancelPreparation turns it on again.
        if (addon->hasActionButton) window.SetAddonPartEnabled(*addon, ZAddonRowPart::ActionButton, false);
    }
    const ZStringArray& chosen = state.offline.offlineAddonNames;
    // With no addons chosen the packages can be queued at once; otherwise the chosen addons are
    // marked for download first.
    if (chosen.Count() == 0) {
        window.engine.QueueOfflinePackages();
    } else {
        for (ZDownloadItem* addon : state.catalogue.addonItems) {
            for (const ZString& name : chosen) {
                if (name.CompareNoCase(addon->GetName()) != 0) continue;
                // Download without install: the addon is fetched for the other computer and not
                // set up here. If the user had queued it as well, savedQueue is already true, and
                // a cancel turns download true and install false into true and true. Names compare
                // without regard to case, and a chosen name without a matching addon has no
                // effect.
                addon->download.store(true);
                addon->install.store(false);
                state.settings.Refresh(*addon);
            }
        }
        window.SaveSettingsFiles(kAddonSettings);
        state.offline.offlineState.store(1);
        window.EnableOfflineControls(false);
    }
    window.engine.WakeWorker();
}

void ZOfflinePanel::OnLoadOfflineFolder(ZControlEventArgs&) {
    ZInstallerState& state = window.state;
    // Tested before the folder dialog opens, so the user does not pick a folder for a load that
    // cannot start.
    if (state.work.operationRunning.load() || state.work.installationRunning.load()) {
        window.ShowInformationOk(ZUiText("Please wait until the current addon installation is finished."),
                                 ZString());
        return;
    }
    ZString folder;
    // A false result ends the handler without a message, and nothing has been changed.
    if (!window.ChooseFolder(ZString("LoadOfflineFolder"),
                             ZString("Select path with offline installation data"), ZString(), 1, folder))
        return;
    try {
        OnLoadOfflineInstallData(state, folder);
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
}

void ZOfflinePanel::OnSelectOfflineAddons(ZControlEventArgs&) {
    ZInstallerState& state = window.state;
    try {
        ZAddonSelectionWindow selection(&window, ZString("AddonsSelection"),
                                        ZString("Select which addons to download"), true);
        // The choice is kept between openings.
        selection.flags.saveSubControlState = true;
        selection.list->itemChecks = true;
        selection.list->SetFlag(ZListBox::kMultiSelect, true);
        // Emptied before the window is shown, so if a ZException is thrown the choice stays empty,
        // and StartPreparation then takes its branch without addons.
        state.offline.offlineAddonNames.Clear();
        for (ZDownloadItem* addon : state.catalogue.addonItems)
            selection.AddItem(addon->GetName());
        // Whatever closed the window, the checked entries are the choice.
        selection.ShowModal();
        // The entries are the addons' own names, which StartPreparation later compares with
        // GetName to find the items again.
        state.offline.offlineAddonNames = selection.CheckedTexts();
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
}
