/*
 * Turns each call of the code under test into a trace a test can read back: a line in calls, an
 * entry in boxes or progress, or a changed field or counter. Window controls, addon rows and
 * plug-in buttons are first mapped to the test's number, and the state of all three kinds is kept
 * in one map by that number. Questions and folder choices record themselves before they take the
 * next prepared answer from the front of a queue. Numbers and answers have to be set up before the
 * calls that use them.
 */
#include "tests/support/ScriptedInstallerUi.h"

#include <cstdint>

#include "base/ZException.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZPluginEntry.h"

namespace testsupport {

namespace {

// Writes the progress of its dialog into the user interface that made it, so the record outlives
// the dialog. It holds only a reference, so that object must live at least as long as the dialog.
class RecordingProgressDialog : public ZUiProgressDialog {
public:
    explicit RecordingProgressDialog(ScriptedInstallerUi& ui) : ui_(ui) {}
    // Only the level and the last number are kept. They go to progress and not to calls, so the
    // order between a progress step and a box cannot be read from the records.
    void SetLevelProgress(int32_t level, const ZString&, int32_t, double, double, double value) override {
        ui_.progress.push_back({level, value});
    }
    void SetProgress(int32_t level, double value) override { ui_.progress.push_back({level, value}); }
    void SetText(int32_t, const ZString& caption, int32_t, bool) override {
        ui_.calls.push_back("ProgressText " + caption.ToStdString());
    }
    // Stores the amount added, not a new total: SetProgress(1, 10) and then AddProgress(1, 5)
    // leave {1, 10} and {1, 5}.
    void AddProgress(int32_t level, double amount) override { ui_.progress.push_back({level, amount}); }
    void Show() override { ui_.calls.push_back("ProgressShow"); }
    void Hide() override { ui_.calls.push_back("ProgressHide"); }

private:
    ScriptedInstallerUi& ui_;
};

} // namespace

std::vector<std::string> ScriptedInstallerUi::BoxTexts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const Box& b : boxes)
        if (b.kind == kind) out.push_back(b.text);
    return out;
}

// Each box lands in both lists: boxes has the markup flag and the title, while calls shows its
// place among the other calls.
void ScriptedInstallerUi::AddBox(const char* kind, const ZUiText& message, const ZString& title) {
    boxes.push_back({kind, message.text.ToStdString(), message.markup, title.ToStdString()});
    calls.push_back(std::string("Box ") + kind + " " + message.text.ToStdString());
}

void ScriptedInstallerUi::ShowErrorMessage(const ZUiText& message, const ZString& title) {
    AddBox("error", message, title);
}

void ScriptedInstallerUi::ShowInformation(const ZUiText& message, const ZString& title) {
    AddBox("information", message, title);
}

void ScriptedInstallerUi::ShowInformationOk(const ZUiText& message, const ZString& title) {
    AddBox("informationOk", message, title);
}

// With {true, false} prepared, the first question gets Yes, the second No, and a third No again
// because the queue is empty. The flag is not recorded.
bool ScriptedInstallerUi::AskQuestion(const ZUiText& message, bool, const ZString& title) {
    AddBox("question", message, title);
    if (questionAnswers.empty()) return false;
    bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

// The button texts are not recorded, and a prepared answer is returned as it is, without a check
// that it belongs to one of the buttons.
int32_t ScriptedInstallerUi::AskQuestionWithButtons(const ZUiText& message, const ZString&, const ZString&,
                                                    const ZString&, int32_t defaultResult,
                                                    const ZString& title) {
    AddBox("buttons", message, title);
    if (buttonAnswers.empty()) return defaultResult;
    int32_t answer = buttonAnswers.front();
    buttonAnswers.pop_front();
    return answer;
}

void ScriptedInstallerUi::ShowHelpPanel(const ZUiText& text, const ZString& title) {
    AddBox("help", text, title);
}

std::unique_ptr<ZUiProgressDialog>
ScriptedInstallerUi::CreateProgressDialog(const ZUiProgressOptions& options) {
    calls.push_back("ProgressDialog " + options.title.text.ToStdString());
    return std::make_unique<RecordingProgressDialog>(*this);
}

bool ScriptedInstallerUi::ChooseFolder(const ZString& name, const ZString&, const ZString&, int32_t,
                                       ZString& folder) {
    calls.push_back("ChooseFolder " + name.ToStdString());
    if (folderAnswers.empty()) return false;
    std::string answer = folderAnswers.front();
    folderAnswers.pop_front();
    // An empty answer is used up like the others, so {"", "/a"} cancels the first choice and gives
    // "/a" to the second. On both ways out with false, folder keeps the caller's value.
    if (answer.empty()) return false;
    folder = ZString::FromUTF8(answer);
    return true;
}

// The call is recorded even when the state stays the same. A number seen for the first time gets a
// new Control, enabled and visible, before the change is made.
void ScriptedInstallerUi::Enable(int control, bool enable) {
    calls.push_back("SetEnabled " + std::to_string(control) + (enable ? " 1" : " 0"));
    ControlOf(control).enabled = enable;
}

void ScriptedInstallerUi::Show(int control, bool visible) {
    calls.push_back("SetVisible " + std::to_string(control) + (visible ? " 1" : " 0"));
    ControlOf(control).visible = visible;
}

bool ScriptedInstallerUi::Displayed(int control) {
    const Control& c = ControlOf(control);
    // With visible true and displayed 0 the answer is false; with displayed at -1 it follows the
    // last Show.
    return c.displayed < 0 ? c.visible : c.displayed != 0;
}

void ScriptedInstallerUi::Caption(int control, const ZUiCaption& caption) {
    // The line in calls has the text alone; alignment and style can be checked only in the
    // Control, which holds those of the last caption.
    calls.push_back("SetCaption " + std::to_string(control) + " " + caption.text.text.ToStdString());
    Control& c = ControlOf(control);
    c.caption = caption.text.text.ToStdString();
    c.alignment = caption.alignment;
    c.style = caption.style;
}

void ScriptedInstallerUi::SetControlEnabled(ZInstallerControl control, bool enable) {
    if (Made(control)) Enable(Made(control), enable);
}

bool ScriptedInstallerUi::IsControlEnabled(ZInstallerControl control) {
    // A control without a number counts as enabled here, yet as not displayed in
    // IsControlDisplayed.
    return !Made(control) || ControlOf(Made(control)).enabled;
}

void ScriptedInstallerUi::SetControlVisible(ZInstallerControl control, bool visible) {
    if (Made(control)) Show(Made(control), visible);
}

bool ScriptedInstallerUi::IsControlDisplayed(ZInstallerControl control) {
    return Made(control) && Displayed(Made(control));
}

void ScriptedInstallerUi::SetCaption(ZInstallerControl control, const ZUiCaption& caption) {
    if (Made(control)) Caption(Made(control), caption);
}

void ScriptedInstallerUi::SetControlLayoutSize(ZInstallerControl control, int32_t size) {
    if (Made(control)) ControlOf(Made(control)).layoutSize = size;
}

// Counted only, with no line in calls; the same goes for repaints and layout sizes.
void ScriptedInstallerUi::InvalidateControl(ZInstallerControl control) {
    if (Made(control)) ++ControlOf(Made(control)).invalidations;
}

void ScriptedInstallerUi::RepaintControl(ZInstallerControl control) {
    if (Made(control)) ++ControlOf(Made(control)).repaints;
}

// Rows are found by the item's address, so the item must stay where it is afterwards. The flags on
// the item follow from the numbers: label 3 and button 0 give it a status label and no button.
void ScriptedInstallerUi::GiveAddonRow(ZDownloadItem& addon, int label, int button) {
    addonRows[&addon] = {label, button};
    addon.hasStatusLabel = label != 0;
    addon.hasActionButton = button != 0;
}

void ScriptedInstallerUi::GivePluginButton(ZPluginEntry& plugin, int button) {
    pluginButtons[&plugin] = button;
    plugin.hasButton = button != 0;
}

int ScriptedInstallerUi::PartOf(const ZDownloadItem& addon, ZAddonRowPart part) {
    // The lookup adds a row {0, 0} for an addon it does not know, so the result is then 0. The
    // addon calls below do not leave out 0 as the window controls do; they are recorded on control
    // 0.
    const std::pair<int, int>& row = addonRows[&addon];
    return part == ZAddonRowPart::StatusLabel ? row.first : row.second;
}

int ScriptedInstallerUi::ButtonOf(const ZPluginEntry& plugin) {
    return pluginButtons[&plugin];
}

void ScriptedInstallerUi::SetAddonPartEnabled(const ZDownloadItem& addon, ZAddonRowPart part, bool enable) {
    Enable(PartOf(addon, part), enable);
}

void ScriptedInstallerUi::SetAddonPartVisible(const ZDownloadItem& addon, ZAddonRowPart part, bool visible) {
    Show(PartOf(addon, part), visible);
}

bool ScriptedInstallerUi::IsAddonPartDisplayed(const ZDownloadItem& addon, ZAddonRowPart part) {
    return Displayed(PartOf(addon, part));
}

void ScriptedInstallerUi::SetAddonPartCaption(const ZDownloadItem& addon, ZAddonRowPart part,
                                              const ZUiCaption& caption) {
    Caption(PartOf(addon, part), caption);
}

void ScriptedInstallerUi::SetAddonPartLayoutSize(const ZDownloadItem& addon, ZAddonRowPart part,
                                                 int32_t size) {
    ControlOf(PartOf(addon, part)).layoutSize = size;
}

bool ScriptedInstallerUi::IsPluginButtonEnabled(const ZPluginEntry& plugin) {
    return ControlOf(ButtonOf(plugin)).enabled;
}

void ScriptedInstallerUi::SetPluginSelectable(const ZPluginEntry& plugin, bool selectable) {
    int button = ButtonOf(plugin);
    calls.push_back("SetSelectable " + std::to_string(button) + (selectable ? " 1" : " 0"));
    ControlOf(button).selectable = selectable;
}

void ScriptedInstallerUi::DeselectPlugin(const ZPluginEntry& plugin) {
    int button = ButtonOf(plugin);
    calls.push_back("Deselect " + std::to_string(button));
    ++ControlOf(button).deselected;
}

void ScriptedInstallerUi::RefreshPluginStatus(const ZPluginEntry& plugin) {
    ++ControlOf(ButtonOf(plugin)).invalidations;
}

void ScriptedInstallerUi::InvalidateWindow() {
    ++windowInvalidations;
}

void ScriptedInstallerUi::RepaintWindow() {
    ++windowRepaints;
}

// Keeps the last value and the number of calls. The single controls are not touched, so
// IsControlEnabled answers as before.
void ScriptedInstallerUi::EnableControls(bool enable) {
    ++enableControlsCalls;
    controlsEnabled = enable;
}

void ScriptedInstallerUi::EnableOfflineControls(bool enable) {
    offlineControlsEnabled = enable;
}

void ScriptedInstallerUi::UpdateOfflineControls() {
    ++offlineControlUpdates;
    calls.push_back("UpdateOfflineControls");
}

void ScriptedInstallerUi::CloseMainWindow() {
    mainWindowClosed = true;
    calls.push_back("CloseMainWindow");
}

void ScriptedInstallerUi::SetProgressBar(ZInstallerControl bar, double minimum, double maximum,
                                         double value) {
    if (!Made(bar)) return;
    // std::to_string writes six decimals, so a bar numbered 4 from 0 to 100 at 50 gives
    // "ProgressBar 4 0.000000 100.000000 50.000000".
    calls.push_back("ProgressBar " + std::to_string(Made(bar)) + " " + std::to_string(minimum) + " " +
                    std::to_string(maximum) + " " + std::to_string(value));
}

ZString ScriptedInstallerUi::GetSampleRoot() {
    return ZString::FromUTF8(sampleRoot);
}

void ScriptedInstallerUi::SetSampleRoot(const ZString& folder) {
    sampleRoot = folder.ToStdString();
    ++sampleRootSaves;
    calls.push_back("SetSampleRoot " + sampleRoot);
    // Thrown last, so the new root, the count and the line in calls are already there when the
    // caller handles the failure.
    if (!sampleRootSaveError.empty()) throw ZException(ZString::FromUTF8(sampleRootSaveError));
}

} // namespace testsupport
