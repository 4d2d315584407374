// The presets bar in the caption bar of a window in the program's default
// style: the buttons stand in the bar's order, the Presets button takes the
// spare width up to its limit, and clicking the real buttons steps through
// the presets and shows the current name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "gui/controls/ZButton.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"
#include "presets/ZPresetManager.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/presets/RecordingOwner.h"
#include "tests/support/TestInput.h"

namespace presettest {
namespace {

using testsupport::Z;

class PresetsBarInTheDefaultStyle : public controltest::DefaultStyleTest {
protected:
    ZButton* ButtonOf(const char* name, int8_t order) {
        for (const auto& command : window->Commands())
            if (command->name.ToStdString() == name && command->order == order)
                return dynamic_cast<ZButton*>(module->style->GetCommandButton(command.get()));
        return nullptr;
    }
    void Click(ZButton* button) {
        testsupport::TestInput(*headless, window.get()).ClickControl(button);
        ZPendingEventQueue::Global().ExecuteAll();
    }

    testsupport::TempFolder folder;
    RecordingOwner owner;
    ZPresetManager manager;
};

TEST_F(PresetsBarInTheDefaultStyle, TheCaptionBarShowsTheBarAndItsButtonsStep) {
    const std::string path = folder.Path() + "/bar.presets";
    WriteAt(path,
            "<zenvelopepresets><preset name=\"Warm pad\" gain=\"1\"/><preset name=\"Bright\" gain=\"2\"/>"
            "</zenvelopepresets>");
    manager.Setup(&owner, Z("zenvelope"), window.get(), Z(path));
    window->CaptionType = 3;
    window->CaptionText = Z("Envelope");
    window->HelpFlags = 0x01; // Close only
    manager.AddPresetControls(window.get(), 1, false);
    Picture(ZPoint{640, 120});

    const struct {
        const char* name;
        int32_t order;
    } row[] = {{"Presets", 156}, {"Previous", 157}, {"Next", 158},  {"Random", 159},
               {"Create", 161},  {"Copy", 165},     {"Paste", 165}, {"Random", 166}};
    std::vector<ZButton*> buttons;
    for (const auto& entry : row) {
        ZButton* button = ButtonOf(entry.name, (int8_t)(uint8_t)entry.order);
        ASSERT_NE(button, nullptr) << entry.name;
        EXPECT_TRUE(button->flags.visible) << entry.name;
        EXPECT_LT(button->Origin.y, window->Size.y / 2) << entry.name; // up in the caption strip
        buttons.push_back(button);
    }
    // Left to right in the bar's order, with gaps after Create and Paste.
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GT(buttons[i]->Origin.x, buttons[i - 1]->Origin.x) << row[i].name;
    ZButton* presets = buttons[0];
    EXPECT_GT(presets->Size.x, buttons[1]->Size.x);
    EXPECT_LE(presets->Size.x, 320);
    EXPECT_TRUE(presets->largeCaptionEnabled);

    Click(buttons[2]); // Next
    EXPECT_EQ(manager.GetCurrentPreset().name.ToStdString(), "Warm pad");
    EXPECT_EQ(owner.loaded, (std::vector<std::string>{"Warm pad|1"}));
    EXPECT_EQ(ZCaptions::GetText(presets->ButtonFields().largeCaption).ToStdString(), "Warm pad");
    Click(buttons[2]);
    Click(buttons[1]); // Previous
    EXPECT_EQ(owner.loaded, (std::vector<std::string>{"Warm pad|1", "Bright|2", "Warm pad|1"}));
}

} // namespace
} // namespace presettest
