#include "tests/support/ScriptedInstallerUi.h"

#include <cstdint>

#include "base/ZException.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZPluginEntry.h"

namespace testsupport {

namespace {

unsigned char gControlSlots[4096];

class RecordingProgressDialog : public ZUiProgressDialog {
public:
    explicit RecordingProgressDialog(ScriptedInstallerUi& ui) : ui_(ui) {}
    void SetLevelProgress(int32_t level, const ZString&, int32_t, double, double, double value) override {
        ui_.progress.push_back({level, value});
    }
    void SetProgress(int32_t level, double value) override { ui_.progress.push_back({level, value}); }
    void SetText(int32_t, const ZString& caption, int32_t, bool) override {
        ui_.calls.push_back("ProgressText " + caption.ToStdString());
    }
    void AddProgress(int32_t level, double amount) override { ui_.progress.push_back({level, amount}); }
    void Show() override { ui_.calls.push_back("ProgressShow"); }
    void Hide() override { ui_.calls.push_back("ProgressHide"); }

private:
    ScriptedInstallerUi& ui_;
};

} // namespace

ZControl* FakeControl(int id) {
    return reinterpret_cast<ZControl*>(&gControlSlots[(unsigned)id % sizeof gControlSlots]);
}

std::string ScriptedInstallerUi::Name(ZControl* control) {
    return std::to_string(reinterpret_cast<unsigned char*>(control) - gControlSlots);
}

std::vector<std::string> ScriptedInstallerUi::BoxTexts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const Box& b : boxes)
        if (b.kind == kind) out.push_back(b.text);
    return out;
}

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

bool ScriptedInstallerUi::AskQuestion(const ZUiText& message, bool, const ZString& title) {
    AddBox("question", message, title);
    if (questionAnswers.empty()) return false;
    bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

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
    if (answer.empty()) return false;
    folder = ZString::FromUTF8(answer);
    return true;
}

void ScriptedInstallerUi::SetControlEnabled(ZControl* control, bool enable) {
    calls.push_back("SetEnabled " + Name(control) + (enable ? " 1" : " 0"));
    ControlOf(control).enabled = enable;
}

bool ScriptedInstallerUi::IsControlEnabled(ZControl* control) {
    return ControlOf(control).enabled;
}

void ScriptedInstallerUi::SetControlVisible(ZControl* control, bool visible) {
    calls.push_back("SetVisible " + Name(control) + (visible ? " 1" : " 0"));
    ControlOf(control).visible = visible;
}

bool ScriptedInstallerUi::IsControlDisplayed(ZControl* control) {
    const Control& c = ControlOf(control);
    return c.displayed < 0 ? c.visible : c.displayed != 0;
}

void ScriptedInstallerUi::SetCaption(ZControl* control, const ZUiCaption& caption) {
    calls.push_back("SetCaption " + Name(control) + " " + caption.text.text.ToStdString());
    Control& c = ControlOf(control);
    c.caption = caption.text.text.ToStdString();
    c.alignment = caption.alignment;
    c.style = caption.style;
}

void ScriptedInstallerUi::SetControlLayoutSize(ZControl* control, int32_t size) {
    ControlOf(control).layoutSize = size;
}

void ScriptedInstallerUi::InvalidateControl(ZControl* control) {
    ++ControlOf(control).invalidations;
}

void ScriptedInstallerUi::RepaintControl(ZControl* control) {
    ++ControlOf(control).repaints;
}

void ScriptedInstallerUi::GiveAddonRow(ZDownloadItem& addon, ZControl* label, ZControl* button) {
    addonRows[&addon] = {label, button};
    addon.hasStatusLabel = label != nullptr;
    addon.hasActionButton = button != nullptr;
}

void ScriptedInstallerUi::GivePluginButton(ZPluginEntry& plugin, ZControl* button) {
    pluginButtons[&plugin] = button;
    plugin.hasButton = button != nullptr;
}

ZControl* ScriptedInstallerUi::PartOf(const ZDownloadItem& addon, ZAddonRowPart part) {
    const std::pair<ZControl*, ZControl*>& row = addonRows[&addon];
    return part == ZAddonRowPart::StatusLabel ? row.first : row.second;
}

ZControl* ScriptedInstallerUi::ButtonOf(const ZPluginEntry& plugin) {
    return pluginButtons[&plugin];
}

void ScriptedInstallerUi::SetAddonPartEnabled(const ZDownloadItem& addon, ZAddonRowPart part, bool enable) {
    SetControlEnabled(PartOf(addon, part), enable);
}

void ScriptedInstallerUi::SetAddonPartVisible(const ZDownloadItem& addon, ZAddonRowPart part, bool visible) {
    SetControlVisible(PartOf(addon, part), visible);
}

bool ScriptedInstallerUi::IsAddonPartDisplayed(const ZDownloadItem& addon, ZAddonRowPart part) {
    return IsControlDisplayed(PartOf(addon, part));
}

void ScriptedInstallerUi::SetAddonPartCaption(const ZDownloadItem& addon, ZAddonRowPart part,
                                              const ZUiCaption& caption) {
    SetCaption(PartOf(addon, part), caption);
}

void ScriptedInstallerUi::SetAddonPartLayoutSize(const ZDownloadItem& addon, ZAddonRowPart part,
                                                 int32_t size) {
    SetControlLayoutSize(PartOf(addon, part), size);
}

bool ScriptedInstallerUi::IsPluginButtonEnabled(const ZPluginEntry& plugin) {
    return IsControlEnabled(ButtonOf(plugin));
}

void ScriptedInstallerUi::SetPluginSelectable(const ZPluginEntry& plugin, bool selectable) {
    ZControl* button = ButtonOf(plugin);
    calls.push_back("SetSelectable " + Name(button) + (selectable ? " 1" : " 0"));
    ControlOf(button).selectable = selectable;
}

void ScriptedInstallerUi::DeselectPlugin(const ZPluginEntry& plugin) {
    ZControl* button = ButtonOf(plugin);
    calls.push_back("Deselect " + Name(button));
    ++ControlOf(button).deselected;
}

void ScriptedInstallerUi::InvalidatePluginButton(const ZPluginEntry& plugin) {
    InvalidateControl(ButtonOf(plugin));
}

void ScriptedInstallerUi::InvalidateWindow() {
    ++windowInvalidations;
}

void ScriptedInstallerUi::RepaintWindow() {
    ++windowRepaints;
}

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

void ScriptedInstallerUi::SetProgressBar(ZControl* bar, double minimum, double maximum, double value) {
    calls.push_back("ProgressBar " + Name(bar) + " " + std::to_string(minimum) + " " +
                    std::to_string(maximum) + " " + std::to_string(value));
}

ZString ScriptedInstallerUi::GetSampleRoot() {
    return ZString::FromUTF8(sampleRoot);
}

void ScriptedInstallerUi::SetSampleRoot(const ZString& folder) {
    sampleRoot = folder.ToStdString();
    ++sampleRootSaves;
    calls.push_back("SetSampleRoot " + sampleRoot);
    if (!sampleRootSaveError.empty()) throw ZException(ZString::FromUTF8(sampleRootSaveError));
}

} // namespace testsupport
