/*
 * Builds the installer window in a fixed order of steps, takes it down again, and turns the
 * engine's requests into changes on real controls. Tab builders enter their controls in two
 * tables, one indexed by ZInstallerControl and one keyed by an item's address, and later calls
 * look the control up there. The calls that change controls go through OnGui, so lookup and change
 * both happen on the GUI thread. In the other direction, OnTimer polls atomic flags in the shared
 * state and handles finished work. Shutdown stops the worker first and keeps serving its GUI
 * requests meanwhile, because the two threads would otherwise wait for each other.
 */
#include "app/ZInstallerWindow.h"

#include <functional>
#include <utility>

#include "app/ZAddonsTab.h"
#include "app/ZInstallerProgressDialog.h"
#include "app/ZPluginsTab.h"
#include "app/ZSettingsTab.h"
#include "app/ZTabsPanel.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZWindows.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZOfflineData.h"
#include "installer/ZSelfUpdate.h"
#include "io/ZLog.h"

// Does not own the window. The constructor sets it before its first step and clears it when a step
// throws; the destructor clears it only while it still points to the window being destroyed.
ZInstallerWindow* MainWindow = nullptr;

namespace {

struct CheckKey {
    const char* key;
    bool defaultValue;
};
// Rows are found by the enum's value, so their order must match ZSettingsCheck: Vst3 has the value
// 3 and finds "CheckVST3". A new check needs its row at the same position. The array size comes
// from Count, so a forgotten row still compiles and leaves a null key at the end.
constexpr CheckKey kCheckKeys[(size_t)ZSettingsCheck::Count] = {
    {"CheckBeta", true},
    {"CheckFWKInstr", true},
    {"CheckVST", true},
    {"CheckVST3", true},
    {"CheckAAX", true},
    {"CheckAutoPkgUpdate", true},
    {"CheckAutoSelfUpdate", true},
    {"CheckOffInstallerPC", true},
    {"CheckOffInstallerMac", false},
};

constexpr char kWindowHelp[] =
    "<name>Download & Install</name> feature on addons tab lets you easily download and install various "
    "addons "
    "from our servers. Simply select which addons you want and let it run, and it will do all the magic "
    "ensuring data has been downloaded and installed correctly.";

// The caption a box shows for a text.
ZCaptionPtr BoxCaption(const ZUiText& text) {
    return text.markup ? MessageMarkup(text.text) : MessageText(text.text);
}

// A laid-out window measures its controls again and lays them out anew.
void RelayoutWindowOf(ZControl& control) {
    ZControl* window = control.GetWindow();
    // Without a window, or before its first layout, there is no finished layout to redo.
    if (!window || !window->flags.windowLaidOut) return;
    // Marks the stored minimum size as stale, so that the next layout measures the controls
    // instead of reusing the old result.
    window->flags.minimumSizeValid = false;
    window->Repaint();
}

// The share of its row's width that the layout gives a control.
void SetLayoutShare(ZControl& control, int32_t share) {
    // An unchanged share ends here, which spares a repeated call the new layout and repaint of the
    // whole window.
    if (control.LayoutRatio.x == share) return;
    control.LayoutRatio.x = share;
    RelayoutWindowOf(control);
}

// The content of a caption control (a static's text, a button's caption),
// else a control's own caption; the style value is the text's style colour.
// A new text may need another size: the window is laid out again, and
// repainted whole only when that moved anything.
void ShowCaption(ZControl& control, const ZUiCaption& shown) {
    ZCaptionPtr caption =
        shown.text.markup ? ZCaptions::FromStml(shown.text.text) : ZCaptionPtr(shown.text.text);
    ZCaptions::SetAlignment(caption.Edit(), shown.alignment);
    // Style 0 means that the caption keeps the text colour it was made with.
    if (shown.style != 0) ZCaptions::Fields(caption.Edit()).textColorIndex = shown.style;
    auto* captioned = dynamic_cast<ZCaptionControl*>(&control);
    if (!captioned) {
        control.SetCaptionObject(caption);
        control.Invalidate();
        return;
    }
    // Taken before SetCaption replaces it, as the comparison below needs the old text.
    const ZCaptionPtr before = captioned->GetCaption();
    captioned->SetCaption(caption);
    // An equal text needs no other size, so a change of colour or alignment alone stops here
    // without a new layout.
    if (ZCaptions::GetText(before).Equals(shown.text.text)) return;
    ZControl* window = control.GetWindow();
    if (!window || !window->flags.windowLaidOut) return;
    window->flags.minimumSizeValid = false;
    window->RelayoutWindowAfterChangeOf(control);
}

} // namespace

void ShowInformationBox(ZControl* parent, const ZUiText& message, const ZString& title) {
    ::ShowInformation(parent, BoxCaption(message), title);
}

void ShowErrorBox(ZControl* parent, const ZUiText& message, const ZString& title) {
    ::ShowErrorMessage(parent, BoxCaption(message), title);
}

const char* SettingsCheckKey(ZSettingsCheck check) {
    // The value indexes the table directly, so it must be a real check, below
    // ZSettingsCheck::Count.
    return kCheckKeys[(size_t)check].key;
}

bool SettingsCheckDefault(ZSettingsCheck check) {
    return kCheckKeys[(size_t)check].defaultValue;
}

// --- Construction ---

ZInstallerWindow::ZInstallerWindow(ZControl* parent, const ZRunOptions& run, const ZString& dataFolder)
    : ZGenericControl(parent, ProgramName), state(ZInstallerState::DefaultServer(), this), engine(state),
      runStart(std::chrono::steady_clock::now()) {
    // The initializer list has already given this window to the state as its user interface and
    // the state to the engine. The run's switches follow here, before the steps, because the code
    // below branches on them.
    state.run = run;
    state.settings.dataFolder = dataFolder;
    CreateWindow(nullptr, ZString(kInstallerWindowTitle), 0, ZPoint(), ZPoint{1, 1}, 0);
    Size = ZPoint{960, 680};
    WriteLogLine(ZString("\nTessaray()"));
    SetHelp(ZString(kWindowHelp));
    MainWindow = this;
    try {
        // Every network wait of the construction ends with the engine's.
        ZNetworkLimit::Join network(engine.network);
        LoadSettingsFiles();
        ReadStartSettings();
        ReadServerSettings();
        ReadOfflineFolderPath();
        TestConnectionAndSelfUpdate();
        ReadInstalledVersion();
        LoadCatalogue();
        // A newer setup replaces this run: no controls, no timer, no worker.
        if (!IsUpToDate()) return;

        // Reached only when no newer setup takes over. The early return above leaves complete
        // false, which tells the caller that construction did not run to its end.
        SetCaptionType(3);
        LoadIcon();
        BuildTitleCaption();
        WriteLogLine(ZFormat(ZString("\nTessaray up to date: {0}"), IsUpToDate() ? 1 : 0));
        AddScaleCommands();
        BuildTabs();
        // Each tick refreshes the status row, so the timer starts after the tabs have been built.
        timer.Start(100);
        SaveBrassleAndGlobalSettings();
        RefreshPluginLists();
        SetVersionCaption();
        // Must stay ahead of MakeCommandLineRequests: it clears every pending request, so in the
        // other order it would wipe out what the command line asked for.
        ResetPendingRequests();
        ApplyScaleSetting();
        MakeCommandLineRequests();
        SelectLaunchTab();
        // Started late on purpose: the controls the worker may call on exist by now, and the
        // command line's requests are in place.
        StartWorker();
        ApplyOfflineControlState();
        if (state.run.SilentMode) {
            WriteLogLine(ZString("\nAll Tessaray controls were created successfully."));
            // An exit code above 0 means that the silent run is already ending with an error.
            // Construction still counts as complete, but the startup offline data is not loaded.
            if (state.run.SilentExitCode > 0) {
                WriteLogLine(
                    ZFormat(ZString("\nClosing Tessaray, error code: {0}"), state.run.SilentExitCode));
                complete = true;
                return;
            }
        } else {
            WriteLogLine(ZString("\nTessaray GUI created successfully."));
        }
        LoadStartupOfflineData();
        complete = true;
    } catch (...) {
        // The destructor does not run for a window that was not made.
        StopInstallWorker();
        timer.Stop();
        // The object's memory goes away with the exception, so the global pointer must not keep
        // its address.
        MainWindow = nullptr;
        throw;
    }
}

ZInstallerWindow::~ZInstallerWindow() {
    // The worker calls into this window: it ends before anything here goes.
    StopInstallWorker();
    timer.Stop();
    if (styleSettingsWindow) {
        styleSettingsWindow->CloseIfOpen();
        styleSettingsWindow.reset();
    }
    // A run that gave way to a newer setup left the constructor before its controls were built,
    // and it writes nothing back. Otherwise the keys go into the documents before the documents
    // are saved; the other order would store the old values.
    if (IsUpToDate()) {
        WriteSettingsKeys();
        SaveSettingsFiles(kAllSettings);
        DeleteDigestLists();
    }
    // Closed after saving, because a failed save is written to the log.
    CloseLogFile();
    if (MainWindow == this) MainWindow = nullptr;
}

// Asks the worker to stop, cancels its network waits, then alternates a wait of up to 20 ms with
// serving queued GUI requests until the thread has ended. A worker inside OnGui cannot end before
// this thread runs its call, so one plain wait here would never return. With no worker, only the
// engine's StopWorker runs.
void ZInstallerWindow::StopInstallWorker() {
    if (engine.worker) {
        engine.RequestWorkerStop();
        // Comes after the stop request, so that a worker woken from a network wait finds the
        // request already made.
        engine.network.Cancel(ZString("Download manager is being closed."));
        // The worker may be waiting for a box or a control change of ours.
        while (!engine.worker->Wait(20))
            while (ZGuiRequests::ServiceOne()) {
            }
    }
    engine.StopWorker();
}

bool ZInstallerWindow::IsWorkerRunning() const {
    // A worker object whose thread has already ended no longer reports kRunning, so it counts as
    // not running, just like a missing one.
    return engine.worker && engine.worker->GetResult() == ZThread::kRunning;
}

// --- Timer and closing ---

void ZInstallerWindow::OnTimer() {
    // Both finished results are handled before the refresh, so the status row drawn in the same
    // tick can already show their outcome.
    if (state.work.queueFinishedFlag.load()) engine.QueueFinished();
    if (state.offline.offlinePreparationFinished.load()) OnOfflineFolderCreated(state);
    RefreshStatusDisplay(state);
}

void ZInstallerWindow::OnClose(ZControlEventArgs&) {
    if (CanClose()) Close();
}

// Checks the most serious case first: an operation under way brings a warning about inconsistent
// data. After that, a queue or an offline preparation brings a question about cancelling it, and
// an idle program closes without asking. Both questions have No as their default.
bool ZInstallerWindow::CanClose() {
    if (state.work.operationRunning.load() || state.work.installationRunning.load())
        return AskQuestion(
            ZUiText(
                "An (un)installation is in progress. Exiting now may result in an inconsistent data state. "
                "Please wait a few seconds until the current process is finished, and then you can close "
                "the application. Are you sure you want to exit now?"),
            false, ZString());
    // Read once, so that the test and the choice of question below use the same value even if
    // another thread changes it in between.
    uint8_t queue = state.work.queueKind.load();
    if (queue == kQueueNone && state.offline.offlineState.load() == 0) return true;
    // A queue takes precedence when both are active. With kQueueNone and an offlineState of 1, the
    // user is asked about the offline download instead.
    ZUiText question(queue != kQueueNone
                         ? ZString("Plugin (un)installation is in progress. Do you really want to cancel the "
                                   "whole (un)installaion process? ")
                         : ZString("Download of offline installation data is in progress. Do you really want "
                                   "to cancel this whole process? "));
    if (!AskQuestion(question, false, ZString())) return false;
    ResetPendingRequests();
    return true;
}

void ZInstallerWindow::ResetPendingRequests() {
    {
        // The item lock is taken before the settings lock. Other code that holds both must use the
        // same order, or two threads could block each other for good.
        AcquireLock items(state.catalogue.itemLock);
        AcquireLock settings(state.settings.settingsLock);
        for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++)
            state.catalogue.GetPackageItem(i)->CancelRequest();
        for (ZPluginEntry* plugin : state.catalogue.pluginEntries) {
            // Both requests are cleared before UpdateStatus, so the status is worked out with
            // neither of them pending.
            plugin->installRequested.store(false);
            plugin->uninstallRequested.store(false);
            plugin->UpdateStatus();
        }
    }
    // Runs after the block has released both locks, so writing files does not hold up a thread
    // that waits for them.
    SaveSettingsFiles(kAllSettings);
}

// --- The control table ---

void ZInstallerWindow::RegisterControl(ZInstallerControl id, ZControl* control) {
    if (id >= ZInstallerControl::Count) return;
    // The table only borrows the pointer. Registering an id again replaces the earlier control,
    // and registering null removes it.
    controls[(size_t)id] = control;
}

ZControl* ZInstallerWindow::GetControl(ZInstallerControl id) const {
    return Find(id);
}

void ZInstallerWindow::RegisterAddonRow(ZDownloadItem& addon, ZControl* statusLabel, ZControl* actionButton) {
    // The key is the addon's address, so the addon must not move while its entry exists. The first
    // registration creates the entry and a later one overwrites its pointers.
    ItemControls& entry = itemControls[&addon];
    entry.statusLabel = statusLabel;
    entry.actionButton = actionButton;
    // These flags tell holders of the addon which controls it has, without a look into the
    // window's table.
    addon.hasStatusLabel = statusLabel != nullptr;
    addon.hasActionButton = actionButton != nullptr;
}

void ZInstallerWindow::RegisterPluginEntry(ZPluginEntry& plugin, ZHelpPanel* panel, ZStatic* status,
                                           std::shared_ptr<ZBitmap> picture) {
    // Plug-ins share the map with addons but fill other fields, so asking FindPart for a plug-in's
    // entry gives null.
    ItemControls& entry = itemControls[&plugin];
    entry.pluginPanel = panel;
    entry.pluginStatus = status;
    entry.picture = std::move(picture);
    plugin.hasButton = panel != nullptr;
}

// Compares bare addresses. Pass the address of the same object, as the same type, that was
// registered: a pointer to another base class of it may hold a different address. The returned
// pointer is valid until the entry is erased.
const ZInstallerWindow::ItemControls* ZInstallerWindow::FindItem(const void* item) const {
    auto found = itemControls.find(item);
    return found == itemControls.end() ? nullptr : &found->second;
}

ZHelpPanel* ZInstallerWindow::PluginPanel(const ZPluginEntry& plugin) const {
    const ItemControls* item = FindItem(&plugin);
    return item ? item->pluginPanel : nullptr;
}

ZStatic* ZInstallerWindow::PluginStatus(const ZPluginEntry& plugin) const {
    const ItemControls* item = FindItem(&plugin);
    return item ? item->pluginStatus : nullptr;
}

// Returns a shared pointer, so a caller can go on using the picture after ForgetItem has dropped
// the entry.
std::shared_ptr<ZBitmap> ZInstallerWindow::PluginPicture(const ZPluginEntry& plugin) const {
    const ItemControls* item = FindItem(&plugin);
    return item ? item->picture : nullptr;
}

void ZInstallerWindow::ForgetItem(const void* item) {
    // Does nothing for an item that has no entry. The flags that registration set on the item
    // itself are left as they are.
    itemControls.erase(item);
}

ZControl* ZInstallerWindow::Find(ZInstallerControl id) const {
    // An id out of range gives null, the same answer as an id that was never registered, so
    // callers need a single test.
    if (id < ZInstallerControl::StatusCaption || id >= ZInstallerControl::Count) return nullptr;
    return controls[(size_t)id];
}

ZControl* ZInstallerWindow::FindPart(const void* item, ZAddonRowPart part) const {
    auto found = itemControls.find(item);
    if (found == itemControls.end()) return nullptr;
    // Any part other than StatusLabel gives the action button; a new ZAddonRowPart value would
    // need its own case here.
    return part == ZAddonRowPart::StatusLabel ? found->second.statusLabel : found->second.actionButton;
}

void ZInstallerWindow::OnGui(const std::function<void()>& call) {
    // Because the caller waits until the call has run, the lambdas in this class can capture
    // locals and parameters by reference and hand results back through them. A version that
    // returned earlier would leave those references dangling.
    ZGuiRequests::Run(call);
}

// --- Boxes ---

int32_t ZInstallerWindow::AskQuestionWithCancel(const ZUiText& message) {
    return ::AskQuestionWithCancel(this, BoxCaption(message), 1, ZString());
}

void ZInstallerWindow::ShowErrorMessage(const ZUiText& message, const ZString& title) {
    ShowErrorBox(this, message, title);
}

void ZInstallerWindow::ShowInformation(const ZUiText& message, const ZString& title) {
    ShowInformationBox(this, message, title);
}

void ZInstallerWindow::ShowInformationOk(const ZUiText& message, const ZString& title) {
    ::ShowInformationOk(this, BoxCaption(message), title);
}

bool ZInstallerWindow::AskQuestion(const ZUiText& message, bool defaultYes, const ZString& title) {
    return ::AskQuestion(this, BoxCaption(message), defaultYes, title);
}

int32_t ZInstallerWindow::AskQuestionWithButtons(const ZUiText& message, const ZString& button1,
                                                 const ZString& button2, const ZString& button3,
                                                 int32_t defaultResult, const ZString& title) {
    // The box receives the default one lower than the caller's number: 1 becomes 0 and 3 becomes
    // 2.
    return ::AskQuestionWithButtons(this, BoxCaption(message), MessageText(button1), MessageText(button2),
                                    MessageText(button3), defaultResult - 1, title);
}

void ZInstallerWindow::ShowHelpPanel(const ZUiText& text, const ZString& title) {
    OnGui([&] { ShowInformationWindow(this, BoxCaption(text), title); });
}

std::unique_ptr<ZUiProgressDialog> ZInstallerWindow::CreateProgressDialog(const ZUiProgressOptions& options) {
    return CreateInstallerProgressDialog(this, options);
}

bool ZInstallerWindow::ChooseFolder(const ZString& name, const ZString& title, const ZString& startPath,
                                    int32_t flags, ZString& folder) {
    bool chosen = false;
    OnGui([&] {
        ZDirectorySelectionWindow selection(this, name, title, startPath, flags != 0);
        // Leaves only the lambda. The caller's folder then keeps its old value and ChooseFolder
        // returns false.
        if (selection.ShowModal() != 1) return;
        folder = selection.GetSelectedPath();
        chosen = true;
    });
    return chosen;
}

// --- The window's controls ---

void ZInstallerWindow::SetControlEnabled(ZInstallerControl control, bool enable) {
    // The lookup belongs inside the call: the table is then read on the GUI thread, and the
    // control cannot be removed there between the lookup and its use. The methods below follow the
    // same pattern.
    OnGui([&] {
        if (ZControl* c = Find(control)) c->SetEnabled(enable);
    });
}

bool ZInstallerWindow::IsControlEnabled(ZInstallerControl control) {
    // A control that is not registered counts as enabled, whereas IsControlDisplayed reports a
    // missing one as not displayed.
    bool enabled = true;
    OnGui([&] {
        if (ZControl* c = Find(control)) enabled = c->IsEnabled();
    });
    return enabled;
}

void ZInstallerWindow::SetControlVisible(ZInstallerControl control, bool visible) {
    OnGui([&] {
        if (ZControl* c = Find(control)) c->SetVisible(visible);
    });
}

bool ZInstallerWindow::IsControlDisplayed(ZInstallerControl control) {
    bool displayed = false;
    OnGui([&] {
        if (ZControl* c = Find(control)) displayed = c->IsDisplayed();
    });
    return displayed;
}

void ZInstallerWindow::SetCaption(ZInstallerControl control, const ZUiCaption& caption) {
    OnGui([&] {
        if (ZControl* c = Find(control)) ShowCaption(*c, caption);
    });
}

void ZInstallerWindow::SetControlLayoutSize(ZInstallerControl control, int32_t size) {
    OnGui([&] {
        if (ZControl* c = Find(control)) SetLayoutShare(*c, size);
    });
}

void ZInstallerWindow::InvalidateControl(ZInstallerControl control) {
    OnGui([&] {
        if (ZControl* c = Find(control)) c->Invalidate();
    });
}

void ZInstallerWindow::RepaintControl(ZInstallerControl control) {
    OnGui([&] {
        if (ZControl* c = Find(control)) c->Repaint();
    });
}

// --- An addon's row ---

void ZInstallerWindow::SetAddonPartEnabled(const ZDownloadItem& addon, ZAddonRowPart part, bool enable) {
    OnGui([&] {
        if (ZControl* c = FindPart(&addon, part)) c->SetEnabled(enable);
    });
}

void ZInstallerWindow::SetAddonPartVisible(const ZDownloadItem& addon, ZAddonRowPart part, bool visible) {
    OnGui([&] {
        if (ZControl* c = FindPart(&addon, part)) c->SetVisible(visible);
    });
}

bool ZInstallerWindow::IsAddonPartDisplayed(const ZDownloadItem& addon, ZAddonRowPart part) {
    // Stays false when the addon has no row or the row lacks this part.
    bool displayed = false;
    OnGui([&] {
        if (ZControl* c = FindPart(&addon, part)) displayed = c->IsDisplayed();
    });
    return displayed;
}

void ZInstallerWindow::SetAddonPartCaption(const ZDownloadItem& addon, ZAddonRowPart part,
                                           const ZUiCaption& caption) {
    OnGui([&] {
        if (ZControl* c = FindPart(&addon, part)) ShowCaption(*c, caption);
    });
}

void ZInstallerWindow::SetAddonPartLayoutSize(const ZDownloadItem& addon, ZAddonRowPart part, int32_t size) {
    OnGui([&] {
        if (ZControl* c = FindPart(&addon, part)) SetLayoutShare(*c, size);
    });
}

// --- A plug-in's entry ---

bool ZInstallerWindow::IsPluginButtonEnabled(const ZPluginEntry& plugin) {
    // A plug-in without a panel counts as enabled, as IsControlEnabled does for a missing control.
    bool enabled = true;
    OnGui([&] {
        if (ZHelpPanel* panel = PluginPanel(plugin)) enabled = panel->IsEnabled();
    });
    return enabled;
}

void ZInstallerWindow::SetPluginSelectable(const ZPluginEntry& plugin, bool selectable) {
    OnGui([&] {
        // The panel's pressed-state flag is its selectable mark.
        if (ZHelpPanel* panel = PluginPanel(plugin)) panel->flags.showsPressedState = selectable;
    });
}

void ZInstallerWindow::DeselectPlugin(const ZPluginEntry& plugin) {
    OnGui([&] {
        // The engine can call before the plug-ins page exists, and there is then no selection to
        // take back.
        if (pluginsTab) pluginsTab->SetSelected(pluginsTab->IndexOf(plugin), false);
    });
}

void ZInstallerWindow::RefreshPluginStatus(const ZPluginEntry& plugin) {
    OnGui([&] {
        if (pluginsTab) pluginsTab->ShowStatus(plugin);
    });
}

// --- The main window ---

void ZInstallerWindow::InvalidateWindow() {
    OnGui([&] { Invalidate(); });
}

void ZInstallerWindow::RepaintWindow() {
    OnGui([&] { Repaint(); });
}

void ZInstallerWindow::EnableControls(bool) {
    // The buttons the engine names are switched one by one (SetControlEnabled).
}

void ZInstallerWindow::EnableOfflineControls(bool enable) {
    ::EnableOfflineControls(state, enable);
}

void ZInstallerWindow::UpdateOfflineControls() {
    // Outside offline mode the controls keep the state other code gave them; this method does not
    // switch them back.
    if (!state.offlineMode) return;
    SetControlEnabled(ZInstallerControl::OfflineDownloadButton, false);
    SetControlEnabled(ZInstallerControl::OfflineLoadButton, true);
    // These controls choose what an offline download contains, and the download button has just
    // been disabled, so they are disabled with it.
    for (ZInstallerControl control :
         {ZInstallerControl::OfflineAddonsButton, ZInstallerControl::OfflinePcInstallerCheck,
          ZInstallerControl::OfflineMacInstallerCheck})
        SetControlEnabled(control, false);
    // The install buttons follow offlinePackagesFound: they stay disabled until offline data has
    // been found, and calling this again afterwards enables them.
    for (ZInstallerControl control : {ZInstallerControl::InstallButton, ZInstallerControl::UninstallAllButton,
                                      ZInstallerControl::RepairButton})
        SetControlEnabled(control, state.offlinePackagesFound);
}

void ZInstallerWindow::CloseMainWindow() {
    // Posted instead of run through OnGui, so the caller does not wait for it. Closing leads to
    // stopping the worker, and a worker that waited for the close to finish could not end.
    ZGuiRequests::Post([this] { Close(); });
}

void ZInstallerWindow::SetProgressBar(ZInstallerControl bar, double minimum, double maximum, double value) {
    OnGui([&] {
        // The cast gives null both for a missing control and for one that is not a progress bar,
        // so either is left alone.
        if (auto* progress = dynamic_cast<ZProgressBar*>(Find(bar)))
            progress->SetRange(minimum, maximum, value, false);
    });
}

void ZInstallerWindow::RefreshAddonItems() {
    if (addonsTab) addonsTab->RefreshAddonItems();
}

bool ZInstallerWindow::IsAddonShownByFilter(const ZDownloadItem& addon) const {
    // Without an addons tab there is no type filter, and each addon counts as shown.
    return !addonsTab || addonsTab->IsAddonShownByFilter(addon);
}

ZString ZInstallerWindow::GetSampleRoot() {
    ZString root;
    // Copied on the GUI thread, where SetSampleRoot also writes it, so a read from the worker
    // cannot meet a half-finished change.
    OnGui([&] { root = GlobalSettings().sampleRoot; });
    return root;
}

void ZInstallerWindow::SetSampleRoot(const ZString& folder) {
    OnGui([&] {
        GlobalSettings().sampleRoot = folder;
        // Without a window manager the new folder applies to this run but is not saved here.
        if (ZWindows* manager = ZWindows::Get()) manager->SaveGlobalSettings();
    });
}
