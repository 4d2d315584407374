#pragma once
// ZInstallerWindow: the program's one main window. It owns the installer
// state (settings, catalogue, items, the work shared with the install
// worker), the install engine with its worker thread, and the 100 ms timer
// that brings the worker's results to the GUI; it is the user interface the
// catalogue and the engine talk to (ZInstallerUi). Calls that come from the
// worker run on the GUI thread while the worker waits.
//
// The tabs' controls are made by the tab builders; each one a builder makes
// is entered in the window's control table (by ZInstallerControl, or by the
// item it belongs to), and a call on a control that is not there leaves it
// alone.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "app/ZInstallerSettings.h"
#include "base/ZString.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerState.h"
#include "installer/ZInstallerUi.h"
#include "installer/ZRunOptions.h"
#include "io/ZXMLItem.h"

class ZAddonsTab;
struct ZCommandEventArgs;
class ZSettingsTab;
class ZBitmap;
class ZButton;
class ZHelpPanel;
class ZInstallerWindow;
class ZPluginsTab;
class ZStatic;
class ZTabsPanel;

// The window's title, also its control title.
inline constexpr char kInstallerWindowTitle[] = "Download & Install plugins and addons for Corvimont plugins";

// The check boxes whose states "SettingsPackage.xml" keeps, in the order the
// destructor writes them.
enum class ZSettingsCheck : int32_t {
    Beta,                // "CheckBeta"
    FactoryInstr,        // "CheckFWKInstr"
    Vst,                 // "CheckVST"
    Vst3,                // "CheckVST3"
    Aax,                 // "CheckAAX"
    AutoPkgUpdate,       // "CheckAutoPkgUpdate"
    AutoSelfUpdate,      // "CheckAutoSelfUpdate"
    OfflineInstaller,    // "CheckOffInstallerPC"
    OfflineMacInstaller, // "CheckOffInstallerMac"
    Count
};
// The key of a check and its value when the file has none.
const char* SettingsCheckKey(ZSettingsCheck check);
bool SettingsCheckDefault(ZSettingsCheck check);

// The program's message boxes over a parent (an empty title gives the
// kind's own); where nobody can see them they go to the log.
void ShowInformationBox(ZControl* parent, const ZUiText& message, const ZString& title);
void ShowErrorBox(ZControl* parent, const ZUiText& message, const ZString& title = ZString());

// Process-wide: the one main window while it lives, for handlers that have
// none at hand.
extern ZInstallerWindow* MainWindow;

class ZInstallerWindow : public ZGenericControl, public ZInstallerUi {
public:
    // Builds the window under the parent (the module's root control) for the
    // run's switches over the data folder (settings, catalogue copies,
    // packages). Failures that end construction are ZExceptions.
    ZInstallerWindow(ZControl* parent, const ZRunOptions& run, const ZString& dataFolder);
    ~ZInstallerWindow() override;

    // Asks before an (un)installation or an offline preparation is cut off.
    bool CanClose() override;
    // Every 100 ms on the GUI thread: the end of a queue or an offline
    // folder, and the status row.
    void OnTimer();

    // --- What the run operation reads ---
    bool IsUpToDate() const { return state.selfUpdate.upToDate != 0; }
    bool IsQuitRequested() const { return state.work.quitFlag.load(); }
    bool IsWorkerRunning() const;
    // Stops the worker and waits for it, serving its calls to this thread
    // meanwhile (the destructor does it too).
    void StopInstallWorker();
    // The silent wait's time-out ("SilentTimeoutSeconds").
    int32_t SilentTimeoutSeconds() const { return silentTimeoutSeconds; }
    // Whether construction ran to its end (the destructor then saves).
    bool IsComplete() const { return complete; }

    // --- Operations of the plug-ins panel ---
    // Clears every package's and plug-in's pending requests and saves the
    // settings documents.
    void ResetPendingRequests();
    // In offline mode, the offline panel's controls and the three install
    // buttons as far as offline data has been loaded.
    void ApplyOfflineControlState() { UpdateOfflineControls(); }
    // Enables the addon items the type filter shows and hides the beta ones.
    void RefreshAddonItems();
    // Whether the addon's item is enabled by the type filter.
    bool IsAddonShownByFilter(const ZDownloadItem& addon) const;
    // Saves settings documents (kAllSettings: all three); failures are logged.
    void SaveSettingsFiles(ZSettingsFile which) { engine.SaveSettingsFiles(which); }

    // --- The control table that the tab builders fill ---
    void RegisterControl(ZInstallerControl id, ZControl* control);
    ZControl* GetControl(ZInstallerControl id) const;
    void RegisterAddonRow(ZDownloadItem& addon, ZControl* statusLabel, ZControl* actionButton);
    // A plug-in's entry on the plug-ins page: its panel (the selection), its
    // status text and its picture.
    void RegisterPluginEntry(ZPluginEntry& plugin, ZHelpPanel* panel, ZStatic* status,
                             std::shared_ptr<ZBitmap> picture);
    ZHelpPanel* PluginPanel(const ZPluginEntry& plugin) const;
    ZStatic* PluginStatus(const ZPluginEntry& plugin) const;
    std::shared_ptr<ZBitmap> PluginPicture(const ZPluginEntry& plugin) const;
    // Drops the entries of an item (before its controls go).
    void ForgetItem(const void* item);

    // --- The GUI scale (ZInstallerScale.cpp) ---
    static constexpr double kSmallestScale = 0.4;
    static constexpr double kLargestScale = 2.0;
    static constexpr double kScaleStep = 0.1;
    // Moves the scale by the step (0 applies it again), kept between the
    // limits, restyles every window and stores "Scale". A maximized window
    // keeps its scale; errors are logged.
    void UpdateScale(double step);
    void OnScaleDown(ZCommandEventArgs& args);
    // With Ctrl, Shift and Alt held it opens the style's settings window
    // instead (one at a time).
    void OnScaleUp(ZCommandEventArgs& args);
    // The style's settings window while one is open.
    ZControl* StyleSettingsWindow() const { return styleSettingsWindow.get(); }

    // The window's "Close": closes when the close query allows it.
    void OnClose(ZControlEventArgs& args);
    // Yes / No / Cancel over the window: kModalYes, kModalNo or kModalCancel.
    int32_t AskQuestionWithCancel(const ZUiText& message);

    // --- ZInstallerUi ---
    void ShowErrorMessage(const ZUiText& message, const ZString& title) override;
    void ShowInformation(const ZUiText& message, const ZString& title) override;
    void ShowInformationOk(const ZUiText& message, const ZString& title) override;
    bool AskQuestion(const ZUiText& message, bool flag, const ZString& title) override;
    int32_t AskQuestionWithButtons(const ZUiText& message, const ZString& button1, const ZString& button2,
                                   const ZString& button3, int32_t defaultResult,
                                   const ZString& title) override;
    void ShowHelpPanel(const ZUiText& text, const ZString& title) override;
    std::unique_ptr<ZUiProgressDialog> CreateProgressDialog(const ZUiProgressOptions& options) override;
    bool ChooseFolder(const ZString& name, const ZString& title, const ZString& startPath, int32_t flags,
                      ZString& folder) override;
    void SetControlEnabled(ZInstallerControl control, bool enable) override;
    bool IsControlEnabled(ZInstallerControl control) override;
    void SetControlVisible(ZInstallerControl control, bool visible) override;
    bool IsControlDisplayed(ZInstallerControl control) override;
    void SetCaption(ZInstallerControl control, const ZUiCaption& caption) override;
    void SetControlLayoutSize(ZInstallerControl control, int32_t size) override;
    void InvalidateControl(ZInstallerControl control) override;
    void RepaintControl(ZInstallerControl control) override;
    void SetAddonPartEnabled(const ZDownloadItem& addon, ZAddonRowPart part, bool enable) override;
    void SetAddonPartVisible(const ZDownloadItem& addon, ZAddonRowPart part, bool visible) override;
    bool IsAddonPartDisplayed(const ZDownloadItem& addon, ZAddonRowPart part) override;
    void SetAddonPartCaption(const ZDownloadItem& addon, ZAddonRowPart part,
                             const ZUiCaption& caption) override;
    void SetAddonPartLayoutSize(const ZDownloadItem& addon, ZAddonRowPart part, int32_t size) override;
    bool IsPluginButtonEnabled(const ZPluginEntry& plugin) override;
    void SetPluginSelectable(const ZPluginEntry& plugin, bool selectable) override;
    void DeselectPlugin(const ZPluginEntry& plugin) override;
    void RefreshPluginStatus(const ZPluginEntry& plugin) override;
    void InvalidateWindow() override;
    void RepaintWindow() override;
    void EnableControls(bool enable) override;
    void EnableOfflineControls(bool enable) override;
    void UpdateOfflineControls() override;
    void CloseMainWindow() override;
    void SetProgressBar(ZInstallerControl bar, double minimum, double maximum, double value) override;
    ZString GetSampleRoot() override;
    void SetSampleRoot(const ZString& folder) override;

    // The state of the catalogue, the settings and the work, and the engine
    // over it (the state comes first, so it outlives the engine's worker).
    ZInstallerState state;
    ZInstallEngine engine;

    // The addon list "PRODUCTSX.xml".
    ZXMLItem addonList;
    // When construction began, and the end of a silent run's wait.
    std::chrono::steady_clock::time_point runStart;
    std::chrono::steady_clock::time_point silentDeadline;

    // --- Settings (SettingsPackage.xml and the two files of the data root) ---
    ZString vst64DefaultFolder; // the fallback of "VST64PluginsPath"
    std::array<bool, (size_t)ZSettingsCheck::Count> checks{};
    double scale = 1.0;
    // The title-bar icon, from "ico.tga" in the data folder when it loads,
    // and the title's markup that shows it.
    ZString iconPath;
    bool iconLoaded = false;
    std::shared_ptr<ZBitmap> icon;
    ZString titleMarkup;
    ZString offlineButtonCaption{"Download offline installation data"};
    uint8_t selectionShade = 55;

    // The tabs: the panel that is the window's content, and the plug-ins page.
    ZTabsPanel* tabsPanel = nullptr;
    std::unique_ptr<ZPluginsTab> pluginsTab;
    std::unique_ptr<ZAddonsTab> addonsTab;
    std::unique_ptr<ZSettingsTab> settingsTab;
    ZButton* closeButton = nullptr;

private:
    // The 100 ms timer; runs the window's OnTimer.
    class StatusTimer : public ZTimer {
    public:
        explicit StatusTimer(ZInstallerWindow& window) : window(window) {}
        void OnTimer() override { window.OnTimer(); }

    private:
        ZInstallerWindow& window;
    };

    // The controls one item's row or button is made of.
    struct ItemControls {
        ZControl* statusLabel = nullptr;
        ZControl* actionButton = nullptr;
        ZHelpPanel* pluginPanel = nullptr;
        ZStatic* pluginStatus = nullptr;
        std::shared_ptr<ZBitmap> picture;
    };

    // --- Constructor steps (ZInstallerWindowSteps.cpp) ---
    void LoadSettingsFiles();            // step 5
    void ReadStartSettings();            // step 6
    void ReadServerSettings();           // step 7
    void ReadOfflineFolderPath();        // step 8
    void TestConnectionAndSelfUpdate();  // step 9
    void ReadInstalledVersion();         // step 10
    void LoadCatalogue();                // step 11
    void LoadIcon();                     // step 13
    void BuildTitleCaption();            // step 14
    void AddScaleCommands();             // step 16
    void BuildTabs();                    // step 17
    void SaveBrassleAndGlobalSettings(); // step 19
    void RefreshPluginLists();           // step 20
    void SetVersionCaption();            // step 21
    void ApplyScaleSetting();            // step 23
    void MakeCommandLineRequests();      // step 24
    void SelectLaunchTab();              // step 25
    void StartWorker();                  // step 26
    void LoadStartupOfflineData();       // step 29
    void ReadChecks();
    void WriteSettingsKeys();
    void DeleteDigestLists();

    // Runs the call on the GUI thread (at once when on it), the caller waiting.
    void OnGui(const std::function<void()>& call);
    ZControl* Find(ZInstallerControl id) const;
    ZControl* FindPart(const void* item, ZAddonRowPart part) const;
    const ItemControls* FindItem(const void* item) const;
    void BuildCloseButton();

    void OpenStyleSettings();

    StatusTimer timer{*this};
    std::unique_ptr<ZControl> styleSettingsWindow;
    std::array<ZControl*, (size_t)ZInstallerControl::Count> controls{};
    std::unordered_map<const void*, ItemControls> itemControls;
    int32_t silentTimeoutSeconds = kSilentTimeoutMaxSeconds;
    bool complete = false;
};
