#pragma once
// A user interface for the catalogue and install engine tests: records every
// box, dialog and control change, answers questions from prepared answers,
// and keeps the state of each control it was told about. A test names each
// control the window would have made by a number of its own choice (0: no
// control); calls on a window control without a number are left alone, as
// the window leaves a control it has not made.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/ZInstallerUi.h"

namespace testsupport {

class ScriptedInstallerUi : public ZInstallerUi {
public:
    struct Box {
        std::string kind; // "error", "information", "informationOk", "question", "buttons", "help"
        std::string text; // UTF-8
        bool markup = false;
        std::string title;
    };
    struct Control {
        bool enabled = true;
        bool visible = true;
        // Unset: displayed exactly when visible.
        int displayed = -1;
        std::string caption;
        int32_t alignment = ZUiCaption::kDefaultAlignment;
        int32_t style = 0;
        int32_t layoutSize = 0;
        bool selectable = false;
        int deselected = 0;
        int repaints = 0;
        int invalidations = 0;
    };
    struct ProgressCall {
        int32_t level;
        double value;
    };

    // Prepared answers, taken in order; when empty: No, the default button, no folder.
    std::deque<bool> questionAnswers;
    std::deque<int32_t> buttonAnswers;
    std::deque<std::string> folderAnswers; // "" answers Cancel

    std::vector<Box> boxes;
    // Every call in order, one line each ("SetCaption 3 Queued").
    std::vector<std::string> calls;
    std::map<int, Control> controls;    // by the test's number
    std::vector<ProgressCall> progress; // of every progress dialog made
    int windowRepaints = 0;
    int windowInvalidations = 0;
    int enableControlsCalls = 0;
    bool controlsEnabled = true;
    bool offlineControlsEnabled = true;
    std::string sampleRoot;
    // Set: SetSampleRoot keeps the root and then throws this message.
    std::string sampleRootSaveError;
    int sampleRootSaves = 0;
    int offlineControlUpdates = 0;
    bool mainWindowClosed = false;

    Control& ControlOf(int control) { return controls[control]; }
    // Makes an addon's row (either part may be 0) or a plug-in's button,
    // as the window would: the item records it, and the calls on it are
    // recorded as calls on these controls.
    void GiveAddonRow(ZDownloadItem& addon, int label, int button);
    void GivePluginButton(ZPluginEntry& plugin, int button);
    // The control standing for an addon's part or a plug-in's button.
    int PartOf(const ZDownloadItem& addon, ZAddonRowPart part);
    int ButtonOf(const ZPluginEntry& plugin);
    // Makes one of the window's controls, under the test's number.
    void SetControl(ZInstallerControl id, int control) { windowControls[(int32_t)id] = control; }
    // The texts of the boxes of one kind.
    std::vector<std::string> BoxTexts(const std::string& kind) const;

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
    // Records "ProgressBar <control> <min> <max> <value>".
    void SetProgressBar(ZInstallerControl bar, double minimum, double maximum, double value) override;
    ZString GetSampleRoot() override;
    void SetSampleRoot(const ZString& folder) override;

private:
    int windowControls[(int32_t)ZInstallerControl::Count] = {};
    std::map<const ZDownloadItem*, std::pair<int, int>> addonRows;
    std::map<const ZPluginEntry*, int> pluginButtons;
    void AddBox(const char* kind, const ZUiText& message, const ZString& title);
    int Made(ZInstallerControl id) const { return windowControls[(int32_t)id]; }
    // What a control's calls do, by its number.
    void Enable(int control, bool enable);
    void Show(int control, bool visible);
    bool Displayed(int control);
    void Caption(int control, const ZUiCaption& caption);
};

} // namespace testsupport
