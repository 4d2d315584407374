// The colour settings panel in the program's default style, painted headless
// by the software drawer and kept as a golden picture: two style files
// listed, the size choice, the five colour buttons with the switches and the
// Ok and Cancel row.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/ZBitmap.h"
#include "gui/stylepanel/ZColorSettingsPanel.h"
#include "gui/styles/ZTexturedStyle.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using ColorSettingsPanelGolden = controltest::DefaultStyleTest;

TEST_F(ColorSettingsPanelGolden, ThePanelOfTheDefaultStyle) {
    WriteStyleFile("Lumeno.zstyle", "listed only");
    WriteStyleFile("Night.zstyle", "listed only");
    auto* style = dynamic_cast<ZTexturedStyle*>(module->style);
    ASSERT_NE(style, nullptr);
    auto panel = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(), style);
    panel->ShowWindow();
    panel->flags.minimumSizeValid = false;
    panel->RelayoutWindow();
    panel->FlushInvalidRect();
    headless->ProcessPendingMessages();
    ZBitmap picture;
    ASSERT_TRUE(headless->GetScreenShot(panel.get(), picture));
    testsupport::ExpectGolden(picture, "gui", "color-settings-panel");
}

} // namespace
