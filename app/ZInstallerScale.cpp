// The GUI scale of the main window: "ScaleDown" and "ScaleUp" zoom every
// window by restyling the module's style, and the factor is kept in
// "SettingsPackage.xml" for the next interactive start.

#include <algorithm>
#include <memory>

#include "app/ZInstallerWindow.h"
#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZVariant.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {

constexpr uint8_t kStyleSettingsKeys = kModifierCtrl | kModifierShift | kModifierAlt;

} // namespace

void ZInstallerWindow::AddScaleCommands() {
    const struct {
        const char* name;
        const char* icon;
        const char* help;
        void (ZInstallerWindow::*handler)(ZCommandEventArgs&);
    } commands[] = {
        {"ScaleDown", "zoomout", "<name>Scale down</name> zooms the GUI out (scale down) .",
         &ZInstallerWindow::OnScaleDown},
        {"ScaleUp", "zoomin", "<name>Scale up</name> zooms the GUI in (scale up) .",
         &ZInstallerWindow::OnScaleUp},
    };
    for (const auto& c : commands) {
        auto command =
            std::make_unique<ZCommand>(ZString::FromNarrow(c.name),
                                       ZCaptionPtr::FromStdIcon(GetStdIconIndex(ZString::FromNarrow(c.icon))),
                                       false, ZBoolBinding(false));
        command->helpText = ZString::FromNarrow(c.help);
        command->OnExecute.Connect(this, c.handler);
        AddCommand(std::move(command));
    }
}

void ZInstallerWindow::ApplyScaleSetting() {
    {
        ZXMLItem& settings = state.settings.packageSettings;
        AcquireLock guard(state.settings.settingsLock);
        scale = settings.HasAttribute(ZHashedName("Scale")) ? settings.GetAttribute().ToDouble() : 1.0;
    }
    // A silent run has nobody to show it to: the stored factor stays as read.
    if (!state.run.SilentMode && scale != 1.0) UpdateScale(0.0);
}

void ZInstallerWindow::UpdateScale(double step) {
    if (IsMaximized()) return;
    try {
        // NaN from a damaged file would pass both limits.
        if (!(scale == scale)) scale = 1.0;
        scale = std::max(std::min(scale + step, kLargestScale), kSmallestScale);
        WriteLogLine(ZString("\nUpdating scale to : ") + ZString::FromDouble(scale, 4));
        // The style multiplies its lengths by the desktop's scale itself; the
        // user's factor comes on top of it.
        ZStyle* style = GetStyle();
        if (auto* textured = dynamic_cast<ZTexturedStyleBase*>(style)) {
            textured->guiScale = scale;
            textured->fixedScreenScale = 0;
        }
        if (style) {
            style->ReadDefinition(style->GetOwner());
            if (ZWindows* manager = ZWindows::Get()) manager->UpdateStyle(style);
        }
        {
            AcquireLock guard(state.settings.settingsLock);
            state.settings.packageSettings.SetAttribute(ZHashedName("Scale"), ZVariant::FromDouble(scale));
        }
        WriteLogLine(ZString("\nScale updated to : ") + ZString::FromDouble(scale, 4));
    } catch (const ZException& e) {
        WriteLogLine(ZString("\nUpdateScale error: ") + e.GetMessage());
    }
}

void ZInstallerWindow::OnScaleDown(ZCommandEventArgs&) {
    UpdateScale(-kScaleStep);
}

void ZInstallerWindow::OnScaleUp(ZCommandEventArgs&) {
    if ((GetInputState() & kStyleSettingsKeys) == kStyleSettingsKeys)
        OpenStyleSettings();
    else
        UpdateScale(kScaleStep);
}

void ZInstallerWindow::OpenStyleSettings() {
    ZStyle* style = GetStyle();
    if (!style) return;
    std::unique_ptr<ZControl> made(style->CreateSettingsPanel(this));
    if (!made) {
        WriteLogLine(ZString("The style has no settings window."));
        return;
    }
    if (styleSettingsWindow) styleSettingsWindow->CloseIfOpen();
    styleSettingsWindow = std::move(made);
    styleSettingsWindow->ShowWindow();
}
