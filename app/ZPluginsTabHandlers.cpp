// The action row of the plug-ins page ("INSTALL / CHANGE", "Repair
// installation", "Uninstall all") and the channel switch of "Allow betas":
// each checks what it must, asks where it must, and hands the request to
// the install engine, whose worker does the work.

#include "app/ZInstallerWindow.h"
#include "app/ZPluginsTab.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/tree/ZLayout.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "io/ZLog.h"

namespace {

constexpr int32_t kActionHeight = 40;
// Font index for the install button alone; the other two keep their default font.
constexpr int32_t kInstallFont = 5;

constexpr char kInstallHelp[] =
    "<name>Install / Change</name> installs all selected plugins or instruments.<p>If you de-select some "
    "plugin or instrument and click on this button, such item will be uninstalled. You can then install and "
    "uninstall plugins at the same time. Note for macOS: AU plugins need to integrate with the core audio "
    "system of macOS. Restart of the system ensures that all system components are properly loaded and the "
    "plugin is correctly registered with the system.";
constexpr char kRepairHelp[] =
    "<name>Repair install</name> reinstalls (repairs) all installed plugin and instrument packages. This "
    "maybe useful i.e if you deleted by accident some of the installations files, or your computer was "
    "restarted during installation process etc.<p>You have option to repair the installation using "
    "currently downloaded installation packages (faster) or re-download installation packages again, which "
    "is slower, but recommended in case of malfunctioning installation. Note, that if you select new or "
    "de-select already installed plugin(s), repair process will take this into account as well and installs "
    "respectively uninstalls de-selected plugins. Note for macOS: AU plugins need to integrate with the core "
    "audio system of macOS. Restart of the system ensures that all system components are properly loaded and "
    "the plugin is correctly registered with the system.";
constexpr char kUninstallHelp[] =
    "<name>Uninstall all</name> unistalls all installed plugins or instruments.<p>If you want to uninstall "
    "just one plugin or instrument, de-select it and use the <reference>Install / change button</reference> "
    "instead.";

} // namespace

// Builds the three buttons from one table, so a new action needs only a row there, a field, a
// control id and a handler. Table order is the order of insertion, and the shares 76, 12 and 12
// add up to 100.
void ZPluginsTab::BuildActionRow() {
    auto* row = ZLayout::Make<ZSideLayout>(page, ZSideLayout::kBottom);
    struct Action {
        const char* caption;
        const char* help;
        int32_t share;
        // Address of the tab's own field for the button; the loop fills it, which is why the
        // fields can be used right after the loop and not before.
        ZButton** member;
        ZInstallerControl id;
        void (ZPluginsTab::*click)(ZControlEventArgs&);
    };
    const Action actions[] = {
        {"INSTALL / CHANGE", kInstallHelp, 76, &installChangeButton, ZInstallerControl::InstallButton,
         &ZPluginsTab::OnInstallChange},
        {"Repair installation", kRepairHelp, 12, &repairButton, ZInstallerControl::RepairButton,
         &ZPluginsTab::OnRepair},
        {"Uninstall all", kUninstallHelp, 12, &uninstallAllButton, ZInstallerControl::UninstallAllButton,
         &ZPluginsTab::OnUninstallAll},
    };
    for (const Action& action : actions) {
        auto* button = new ZButton(page, ZString(), ZCaptionPtr(ZString::FromNarrow(action.caption)));
        button->LayoutRatio.x = action.share;
        button->LayoutBorder = ZPoint{kRowBorder, kRowBorder};
        button->SetHelp(ZString::FromNarrow(action.help));
        button->OnClick.Connect(this, action.click);
        row->InsertControl(button);
        window.RegisterControl(action.id, button);
        *action.member = button;
    }
    // These lines need the fields the loop has just filled, so they cannot move above it.
    installChangeButton->SetFont(kInstallFont);
    installChangeButton->MinClientSize.y = kActionHeight;
    repairButton->MinClientSize.y = kActionHeight;
}

// --- Install, repair, uninstall ---

void ZPluginsTab::RequestInstallChange(bool repair, bool redownload) {
    // When requests is set it receives the call in place of the engine. Installs, repairs and the
    // channel switch all pass through here, so none of them should call the engine's install
    // request directly.
    if (requests)
        requests->RequestInstallChange(repair, redownload);
    else
        window.engine.RequestInstallChange(repair, redownload);
}

// Neither a repair nor a fresh download: the plain request that acts on the current selection.
void ZPluginsTab::InstallChange() {
    RequestInstallChange(false, false);
}

// Makes the same choice between requests and engine as RequestInstallChange, but stands apart
// because an uninstall carries no repair or download flags.
void ZPluginsTab::UninstallAll() {
    if (requests)
        requests->RequestUninstall();
    else
        window.engine.RequestUninstall();
}

// Picks the source of the repair from two facts, whether the PKG folder exists and whether the
// program is offline. With the folder, offline repairs from it and online asks; without it,
// offline reports an error and online asks to download everything. Each path that goes ahead
// requests a repair, and only the second flag differs.
void ZPluginsTab::Repair() {
    bool anyInstalled = false;
    // One installed plug-in is enough to go on. The selection plays no part in this test.
    for (const EntryView& entry : entries)
        anyInstalled |= entry.plugin->installed.load();
    if (!anyInstalled) {
        window.ShowErrorMessage(
            ZUiText(
                "No plugins or instruments are installed; there is nothing to repair in this installation!"),
            ZString());
        return;
    }
    const bool offline = window.state.offlineMode;
    // Tests for the folder itself; its contents are not examined here.
    if (ZFile::IsDirectory(CombinePath(window.state.settings.dataFolder, ZString("PKG")))) {
        // Offline, the packages at hand are all there is to repair from.
        if (offline) {
            RequestInstallChange(true, false);
            return;
        }
        switch (window.AskQuestionWithCancel(
            ZUiText("Do you want to re-download all the installation packages?"))) {
        case kModalYes:
            RequestInstallChange(true, true);
            break;
        // No still repairs, using the packages already present; only the third answer gives up the
        // repair.
        case kModalNo:
            RequestInstallChange(true, false);
            break;
        // Cancel, or any other result, ends without a request.
        default:
            break;
        }
        return;
    }
    if (offline) {
        window.ShowErrorMessage(
            ZUiText("No installation packages were found, please load the offline installation data again!"),
            ZString());
        return;
    }
    // With no packages at hand there is no repair without a download, so this is a plain yes or no
    // and a refusal leaves things as they are.
    if (window.AskQuestion(
            ZUiText("No installation packages were found. All packages must be re-downloaded. Do "
                    "you want to continue with the repair?"),
            true, ZString()))
        RequestInstallChange(true, true);
}

// --- The channel ---

void ZPluginsTab::AllowBetaChanged(bool beta) {
    // The order matters: the question comes first, so a refusal changes no setting; then the
    // channel is stored, the packages are marked for it, and the request goes out last, when the
    // marks and the queue kind are in place.
    ZInstallerState& state = window.state;
    const ZString direction = ZString::FromNarrow(beta ? "from the stable to the beta version"
                                                       : "from the beta to the stable version");
    if (!window.AskQuestion(ZUiText(ZString("You are about to change the packages ") + direction +
                                    ZString(".\nThis will download any missing packages and re - install all "
                                            "installed packages. Are you sure you want to proceed?")),
                            true, ZString())) {
        // The box has already changed when this runs, so a refusal has to turn it back: for beta
        // true it is set to 0, for beta false to 1.
        if (allowBetaBox) allowBetaBox->BindCheckState(ZCheckStateBinding((uint8_t)(beta ? 0 : 1)));
        return;
    }
    {
        // The inner block releases the settings lock before the engine checks the folder and
        // before the item lock is taken, so this function does not hold both locks at once.
        AcquireLock settings(state.settings.settingsLock);
        state.settings.checkBeta = beta;
    }
    bool withoutVst = false;
    // The folder matters only when VST is switched on. A failed check does not stop the update; it
    // goes on without VST.
    if (state.settings.checkVst) {
        if (!window.engine.CheckVst64Folder()) {
            WriteLogLine(ZString("Update: VST64 folder not set, disabling VST."));
            withoutVst = true;
        } else {
            WriteLogLine(ZString("Update: VST64 folder OK"));
        }
    }
    // The worker takes no package while the packages are marked and queued.
    AcquireLock items(state.catalogue.itemLock);
    // The switch is meant for what is installed. A plug-in that was selected but not yet installed
    // would otherwise go along with the request below, so its selection is cleared.
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i)
        if (!entries[(size_t)i].plugin->installed.load()) SetSelected(i, false);
    window.engine.SetInterfaceSwitches(withoutVst, false);
    CollectInstalledPluginComponents(state);
    // Goes through the whole catalogue, not just the installed packages, so they all point to the
    // same channel afterwards.
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i)
        state.catalogue.GetPackageItem(i)->SelectChannelVersion(beta);
    window.engine.InitializePkgsProgress(false);
    // Stored before the request, so the kind is already set when the request is taken up.
    state.work.queueKind.store(kQueueUpdate);
    window.engine.EnableControls(false);
    // Repair is what makes installed packages install again, and without the second flag packages
    // already present need not be fetched anew. The item lock is still held here and is released
    // when the function returns.
    RequestInstallChange(true, false);
}

void ZPluginsTab::OnInstallChange(ZControlEventArgs&) {
    InstallChange();
}

void ZPluginsTab::OnRepair(ZControlEventArgs&) {
    Repair();
}

void ZPluginsTab::OnUninstallAll(ZControlEventArgs&) {
    UninstallAll();
}

// Passes on the state the box has after the click, which is the channel the user wants, not the
// one in force.
void ZPluginsTab::OnAllowBetaChanged(ZNotifyEventArgs&) {
    if (allowBetaBox) AllowBetaChanged(allowBetaBox->GetState() != 0);
}
