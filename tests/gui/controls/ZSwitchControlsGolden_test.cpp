// Pictures of check boxes and tab sets in the default style, kept as golden
// images: boxes in their three states and as a radio button, and a
// scrolling tab set with a selected tab, a hot one and a caption dimmed by
// its enable switch.

#include <gtest/gtest.h>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZTabSet.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace switchgolden {

using testsupport::N;

class SwitchControlsGolden : public controltest::DefaultStyleTest {};

TEST_F(SwitchControlsGolden, CheckBoxesInTheirStates) {
    const char* names[] = {"Unchecked", "Checked", "Third state"};
    for (int32_t s = 0; s < 3; ++s) {
        auto* box = new ZCheckBox(window.get(), N(names[s]), ZCaptionPtr(N(names[s])),
                                  ZCheckStateBinding((uint8_t)s));
        box->threeState = true;
        window->Layouts.back()->InsertControl(box);
    }
    auto* radio =
        new ZCheckBox(window.get(), N("Radio"), ZCaptionPtr(N("Radio button")), ZCheckStateBinding(1));
    radio->radioButton = true;
    window->Layouts.back()->InsertControl(radio);
    ZBitmap picture = Picture(ZPoint{160, 110});
    testsupport::ExpectGolden(picture, "gui", "checkboxes");
}

TEST_F(SwitchControlsGolden, ScrollingTabSetWithADimmedCaption) {
    auto* tabs = new ZTabSet(window.get(), N("Tabs"), false);
    window->Layouts.back()->InsertControl(tabs);
    const char* captions[] = {"General", "Folders", "Plug-ins", "Addons", "Updates", "Log"};
    for (const char* c : captions)
        tabs->AddTab(ZCaptionPtr(N(c)), nullptr);
    static bool addonsOn = false;
    tabs->tabs[3]->enabled = &addonsOn;
    tabs->BindSelected(ZValueRef<int32_t>(2), false);
    tabs->hotTab = 1;
    ZBitmap picture = Picture(ZPoint{440, 40});
    // The row scrolls: the buttons show and the selected tab is in view.
    EXPECT_TRUE(tabs->leftButton->flags.visible);
    ASSERT_NE(tabs->tabs[3]->enableButton, nullptr);
    testsupport::ExpectGolden(picture, "gui", "tabset-scrolling");
}

} // namespace switchgolden
