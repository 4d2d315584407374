// The settings page in the program's default style, as the user sees it,
// kept as a golden picture: the interface and install boxes, the four
// labelled folder selectors with "Browse", "Delete installation packages"
// and the offline panel collapsed. The folders are fixed texts, so the
// picture does not depend on the test's temporary home.

#include <gtest/gtest.h>

#include "app/ZSettingsTab.h"
#include "app/ZTabsPanel.h"
#include "gui/controls/ZTabSet.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "tests/app/PluginsTabEnv.h"
#include "tests/support/GoldenImage.h"

namespace apptest {
namespace {

class SettingsTabPicture : public PluginsTabTest {};

TEST_F(SettingsTabPicture, WithItsFoldersAndTheOfflinePanelCollapsed) {
    BuildStill();
    ZSettingsTab& settings = *window->settingsTab;
    const std::pair<ZPathSelector*, const char*> folders[] = {
        {settings.vstSelector, "/home/user/.vst/Corvimont"},
        {settings.downloadSelector, "/home/user/Downloads/Corvimont"},
        {settings.brassleSelector, "/home/user/Brassle"},
        {settings.sampleSelector, "/home/user/Fernwick Samples"},
    };
    for (const auto& [selector, path] : folders) {
        ASSERT_NE(selector, nullptr) << path;
        selector->SetPath(ZString::FromUTF8(path));
    }
    window->tabsPanel->tabSet->BindSelected(ZValueRef<int32_t>(2), false);
    Layout();
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "app", "settings_tab");
}

} // namespace
} // namespace apptest
