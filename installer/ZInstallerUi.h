#pragma once
// ZInstallerUi: everything the catalogue and the install engine ask of the
// user interface, behind one interface. The application's main window
// implements it with its message boxes, dialogs and controls; until then (and
// in tests) an implementation that records the calls stands in.
//
// The main window's controls are named by ZInstallerControl and never held
// here: only the implementation knows them. A call on a control the window
// has not made leaves it alone. The controls the window makes for an item
// (an addon's row, a plug-in's button) are named by the item itself: the
// item only records that the window made them.
//
// The catalogue and the engine call these services from the GUI thread and
// from the install worker alike; an implementation that must run a box on
// the GUI thread hands the call over and waits for its answer.

#include <cstdint>
#include <memory>

#include "base/ZProgressReporter.h"
#include "base/ZString.h"

class ZDownloadItem;
class ZPluginEntry;

// A text for a box or a caption: plain, or formatted-text markup that the
// implementation parses into a document ("<b>", "<p>", "<cgreen>" ...).
struct ZUiText {
    ZString text;
    bool markup = false;

    ZUiText() = default;
    ZUiText(const ZString& text, bool markup = false) : text(text), markup(markup) {}
    template <size_t M> ZLITERAL_CONSTRUCTOR ZUiText(const char (&lit)[M]) : text(lit) {}
    static ZUiText Markup(const ZString& text) { return ZUiText(text, true); }
};

// A caption of a control: its text, the text alignment and the style value
// (0 by default; 4 marks the "installed version" status of an addon).
struct ZUiCaption {
    static constexpr int32_t kDefaultAlignment = 5;

    ZUiText text;
    int32_t alignment = kDefaultAlignment;
    int32_t style = 0;
};

// A progress window with levels of bars, shown without a modal loop. The
// reporter interface (base/ZProgressReporter.h) drives its levels; a
// cancellable window throws "Processing has been cancelled." from
// SetLevelProgress once its Cancel button was pressed.
class ZUiProgressDialog : public ZProgressWindowService {
public:
    // Shows the window and paints it at once.
    virtual void Show() = 0;
    // Hides the window (done before it is destroyed).
    virtual void Hide() = 0;
};

// Options of a new progress window.
struct ZUiProgressOptions {
    ZUiText title;
    double minimum = 0.0;
    double maximum = 1.0;
    int32_t levels = 1;
    bool cancellable = false;
    bool statistics = false; // elapsed, estimated and remaining time
    ZString name;            // the window's state name
};

// The two controls of an addon's row on the addons tab.
enum class ZAddonRowPart : int32_t {
    StatusLabel,
    ActionButton,
};

// The controls of the main window that the catalogue and the engine change.
enum class ZInstallerControl : int32_t {
    StatusCaption,
    ProgressBar,
    OfflinePcInstallerCheck,
    OfflineMacInstallerCheck,
    OfflineAddonsButton,
    OfflineFolderSelector,
    InstallAllAddonsButton,
    UninstallAddonsButton,
    ManualAddonsButton,
    OfflineDownloadButton, // "Download offline installation data"
    OfflineLoadButton,     // "Load offline installation data"
    InstallButton,         // "INSTALL / CHANGE"
    UninstallAllButton,    // "Uninstall all"
    RepairButton,          // "Repair installation"
    DeletePackagesButton,  // "Delete installation packages"
    AllowBetasCheck,       // "Allow betas"
    VstPathSelector,       // "VST plugins directory (64bit)"
    VstCheck,
    Vst3Check,
    AaxCheck,
    FactoryInstrumentsCheck, // "Install Fernwick factory instruments"
    VersionCaption,
    Count
};

class ZInstallerUi {
public:
    virtual ~ZInstallerUi() = default;

    // --- Message boxes (modal over the main window) ---
    // Error icon and a "Close" button; an empty title shows "Error".
    virtual void ShowErrorMessage(const ZUiText& message, const ZString& title) = 0;
    // Information icon and "Close"; an empty title shows "Information".
    virtual void ShowInformation(const ZUiText& message, const ZString& title) = 0;
    // Information icon and "Ok"; an empty title shows "Information".
    virtual void ShowInformationOk(const ZUiText& message, const ZString& title) = 0;
    // Yes and No; an empty title shows "Question". True for Yes.
    virtual bool AskQuestion(const ZUiText& message, bool flag, const ZString& title) = 0;
    // Three buttons with the results 1, 2 and 3; returns the pressed one.
    virtual int32_t AskQuestionWithButtons(const ZUiText& message, const ZString& button1,
                                           const ZString& button2, const ZString& button3,
                                           int32_t defaultResult, const ZString& title) = 0;
    // A modal panel of text.
    virtual void ShowHelpPanel(const ZUiText& text, const ZString& title) = 0;

    // --- Dialogs ---
    virtual std::unique_ptr<ZUiProgressDialog> CreateProgressDialog(const ZUiProgressOptions& options) = 0;
    // The folder selection window; true and the folder when the user chose OK.
    virtual bool ChooseFolder(const ZString& name, const ZString& title, const ZString& startPath,
                              int32_t flags, ZString& folder) = 0;

    // --- The window's controls ---
    virtual void SetControlEnabled(ZInstallerControl control, bool enable) = 0;
    // Enabled itself and every parent up to the root.
    virtual bool IsControlEnabled(ZInstallerControl control) = 0;
    virtual void SetControlVisible(ZInstallerControl control, bool visible) = 0;
    // Positive size, and it and every parent visible.
    virtual bool IsControlDisplayed(ZInstallerControl control) = 0;
    // Replaces the caption of a caption control and invalidates it.
    virtual void SetCaption(ZInstallerControl control, const ZUiCaption& caption) = 0;
    // The size the layout gives the control.
    virtual void SetControlLayoutSize(ZInstallerControl control, int32_t size) = 0;
    virtual void InvalidateControl(ZInstallerControl control) = 0;
    virtual void RepaintControl(ZInstallerControl control) = 0;

    // --- An addon's row (called only for the parts the addon says it has) ---
    virtual void SetAddonPartEnabled(const ZDownloadItem& addon, ZAddonRowPart part, bool enable) = 0;
    virtual void SetAddonPartVisible(const ZDownloadItem& addon, ZAddonRowPart part, bool visible) = 0;
    // Positive size, and it and every parent visible.
    virtual bool IsAddonPartDisplayed(const ZDownloadItem& addon, ZAddonRowPart part) = 0;
    virtual void SetAddonPartCaption(const ZDownloadItem& addon, ZAddonRowPart part,
                                     const ZUiCaption& caption) = 0;
    // The size the layout gives the part.
    virtual void SetAddonPartLayoutSize(const ZDownloadItem& addon, ZAddonRowPart part, int32_t size) = 0;

    // --- A plug-in's button (called only when the entry says it has one) ---
    // Enabled itself and every parent up to the root.
    virtual bool IsPluginButtonEnabled(const ZPluginEntry& plugin) = 0;
    // Whether a click toggles the plug-in's selection.
    virtual void SetPluginSelectable(const ZPluginEntry& plugin, bool selectable) = 0;
    // The unselected look, selection cleared, and its selection-changed
    // handler run.
    virtual void DeselectPlugin(const ZPluginEntry& plugin) = 0;
    // The entry's marks were written: its status text and its selection
    // follow them (Installed or Install selects, Uninstall deselects).
    virtual void RefreshPluginStatus(const ZPluginEntry& plugin) = 0;

    // --- The main window ---
    virtual void InvalidateWindow() = 0;
    virtual void RepaintWindow() = 0;
    // Enables or disables the interactive controls while an operation runs.
    virtual void EnableControls(bool enable) = 0;
    // The offline panel's controls and the addon tab's buttons.
    virtual void EnableOfflineControls(bool enable) = 0;
    // In offline mode, enables the controls that need catalogue data when
    // offline installation data has been loaded; does nothing online.
    virtual void UpdateOfflineControls() = 0;
    // Closes the main window (the application ends with it).
    virtual void CloseMainWindow() = 0;
    // A progress bar: its range and value, then an update.
    virtual void SetProgressBar(ZInstallerControl bar, double minimum, double maximum, double value) = 0;

    // --- Global settings of the window system ---
    // The sample root folder ("SampleRoot" of the global settings).
    virtual ZString GetSampleRoot() = 0;
    // Sets the sample root and saves the global settings. The root stays set
    // when saving fails; the failure is thrown as a ZException.
    virtual void SetSampleRoot(const ZString& folder) = 0;
};

// Does nothing and answers every question with its neutral value: No,
// the default button, no folder. Used until the application sets its own.
class ZNullInstallerUi : public ZInstallerUi {
public:
    void ShowErrorMessage(const ZUiText&, const ZString&) override {}
    void ShowInformation(const ZUiText&, const ZString&) override {}
    void ShowInformationOk(const ZUiText&, const ZString&) override {}
    bool AskQuestion(const ZUiText&, bool, const ZString&) override { return false; }
    int32_t AskQuestionWithButtons(const ZUiText&, const ZString&, const ZString&, const ZString&,
                                   int32_t defaultResult, const ZString&) override {
        return defaultResult;
    }
    void ShowHelpPanel(const ZUiText&, const ZString&) override {}
    std::unique_ptr<ZUiProgressDialog> CreateProgressDialog(const ZUiProgressOptions&) override;
    bool ChooseFolder(const ZString&, const ZString&, const ZString&, int32_t, ZString&) override {
        return false;
    }
    void SetControlEnabled(ZInstallerControl, bool) override {}
    bool IsControlEnabled(ZInstallerControl) override { return true; }
    void SetControlVisible(ZInstallerControl, bool) override {}
    bool IsControlDisplayed(ZInstallerControl) override { return false; }
    void SetCaption(ZInstallerControl, const ZUiCaption&) override {}
    void SetControlLayoutSize(ZInstallerControl, int32_t) override {}
    void InvalidateControl(ZInstallerControl) override {}
    void RepaintControl(ZInstallerControl) override {}
    void SetAddonPartEnabled(const ZDownloadItem&, ZAddonRowPart, bool) override {}
    void SetAddonPartVisible(const ZDownloadItem&, ZAddonRowPart, bool) override {}
    bool IsAddonPartDisplayed(const ZDownloadItem&, ZAddonRowPart) override { return false; }
    void SetAddonPartCaption(const ZDownloadItem&, ZAddonRowPart, const ZUiCaption&) override {}
    void SetAddonPartLayoutSize(const ZDownloadItem&, ZAddonRowPart, int32_t) override {}
    bool IsPluginButtonEnabled(const ZPluginEntry&) override { return true; }
    void SetPluginSelectable(const ZPluginEntry&, bool) override {}
    void DeselectPlugin(const ZPluginEntry&) override {}
    void RefreshPluginStatus(const ZPluginEntry&) override {}
    void InvalidateWindow() override {}
    void RepaintWindow() override {}
    void EnableControls(bool) override {}
    void EnableOfflineControls(bool) override {}
    void UpdateOfflineControls() override {}
    void CloseMainWindow() override {}
    void SetProgressBar(ZInstallerControl, double, double, double) override {}
    ZString GetSampleRoot() override { return ZString(); }
    void SetSampleRoot(const ZString&) override {}
};
