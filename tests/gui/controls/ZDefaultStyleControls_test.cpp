// Buttons, labels and colour boxes in the program's default style, painted
// headless by the software paint context and kept as golden pictures, and a
// command clicked through the real caption bar of a window in that style.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZCommand.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "io/ZResourceLibrary.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestInput.h"
#include "tests/support/TestText.h"

namespace defaultstylecontrolstest {

using testsupport::N;

struct Runs : ZEventReceiver {
    std::vector<int64_t> values;
    void OnExecute(ZCommandEventArgs& args) { values.push_back(args.value); }
};

class DefaultStyleControls : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GlobalSettings();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InitFontLibrary();
        ASSERT_TRUE(GetGlobalResourceStore().HasResource(N("zstyle")));
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        module->SetDataName(N("App"));
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        headless->SetTime(1000);
        module->InitializeGui(nullptr, nullptr, std::move(system));
        ASSERT_NE(dynamic_cast<ZTexturedStyle*>(module->style), nullptr);
        InstallStandardControls();
    }
    void TearDown() override {
        window.reset();
        module.reset();
        ZWindows::SetStyleFactory(nullptr);
        ZWindowsModule::SetDefaultStyleMaker(nullptr);
        SetStyleImageTables(ZStyleImageTables());
        GlobalSettings() = saved;
    }

    // A window of the size with a grid of the columns, not yet shown.
    ZControl* MakeWindow(ZPoint size, int32_t columns, int32_t captionType = 0) {
        window = CreateWindowControl(module->GetRootControl(), N("W"), N("Settings"), 0);
        window->CaptionType = captionType;
        window->Size = size;
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZGridLayout>(window.get(), columns);
        return window.get();
    }
    template <class Control> Control* Add(Control* control) {
        window->Layouts.back()->InsertControl(control);
        return control;
    }
    void Show() {
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        Paint();
    }
    void Paint() {
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    ZBitmap Shot() {
        ZBitmap shot;
        EXPECT_TRUE(headless->GetScreenShot(window.get(), shot));
        return shot;
    }
    testsupport::TestInput Input() { return testsupport::TestInput(*headless, window.get()); }

    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> window;
};

// Pictures stacked top to bottom, as wide as the widest.
ZBitmap Stacked(const std::vector<ZBitmap>& pictures) {
    int32_t width = 0, height = 0;
    for (const ZBitmap& p : pictures)
        width = std::max(width, p.GetWidth()), height += p.GetHeight();
    ZBitmap sheet(ZSize{width, height});
    sheet.Fill(ZColor(0xFF000000));
    int32_t top = 0;
    for (const ZBitmap& p : pictures) {
        for (int32_t y = 0; y < p.GetHeight(); ++y)
            for (int32_t x = 0; x < p.GetWidth(); ++x)
                sheet.At(x, top + y) = p.At(x, y);
        top += p.GetHeight();
    }
    return sheet;
}

} // namespace defaultstylecontrolstest

using namespace defaultstylecontrolstest;

// Normal, hot, pressed, disabled and default buttons: the window at rest,
// with the pointer over the second button, and with the third held down.
TEST_F(DefaultStyleControls, ButtonsInTheirStates) {
    MakeWindow(ZPoint{460, 40}, 5);
    std::vector<ZButton*> buttons;
    for (const char* name : {"Normal", "Hot", "Pressed", "Disabled", "Default"})
        buttons.push_back(Add(new ZButton(window.get(), N(name), ZCaptionPtr(N(name)))));
    buttons[3]->SetEnabled(false);
    ZStandardControls::Get().SetDefault(buttons[4]);
    Show();
    std::vector<ZBitmap> shots{Shot()};

    Input().MoveTo(testsupport::CentreOf(buttons[1]));
    Paint();
    shots.push_back(Shot());

    Input().Press(testsupport::CentreOf(buttons[2]));
    Paint();
    EXPECT_TRUE(buttons[2]->IsDown());
    shots.push_back(Shot());
    Input().Release(testsupport::CentreOf(buttons[2]));

    ZBitmap sheet = Stacked(shots);
    testsupport::ExpectGolden(sheet, "controls", "default_buttons");
}

// Labels (plain, disabled, centred), a static, and colour boxes: the style's
// colour, an explicit colour with rounded corners and a caption, an inset
// half-transparent fill.
TEST_F(DefaultStyleControls, LabelsAndColourBoxes) {
    MakeWindow(ZPoint{320, 84}, 3);
    Add(new ZLabel(window.get(), N("A"), ZCaptionPtr(N("Label"))));
    Add(new ZLabel(window.get(), N("B"), ZCaptionPtr(N("Disabled label"))))->SetEnabled(false);
    Add(new ZStatic(window.get(), N("C"), ZCaptionPtr(N("Static text"))));
    auto* centred = Add(new ZLabel(window.get(), N("D"), ZCaptionPtr(N("Centred"))));
    centred->SetCentered();

    auto* plain = Add(new ZColorBox(window.get(), N("E")));
    auto* rounded = Add(new ZColorBox(window.get(), N("F")));
    rounded->color = ZColor(0xFF3070C0);
    rounded->cornerRadius = 5;
    rounded->SetCaption(ZCaptionPtr(N("Colour")));
    auto* inset = Add(new ZColorBox(window.get(), N("G")));
    inset->color = ZColor(0xFFE0A040);
    inset->fillAlpha = 128;
    inset->inset = 3;
    for (ZColorBox* box : {plain, rounded, inset})
        box->MinClientSize = ZPoint{90, 20};
    Show();
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "controls", "default_labels_colour_boxes");
}

// A checkable command of a captioned window shows as a button of its caption
// bar; clicking that button toggles the command and runs it once a click.
TEST_F(DefaultStyleControls, ACaptionBarCommandIsClickedThroughItsButton) {
    MakeWindow(ZPoint{320, 120}, 1, 3);
    window->HelpFlags = 0x01; // Close only
    bool muted = false;
    ZCommand* command = window->AddCommand(
        std::make_unique<ZCommand>(N("Mute"), ZCaptionPtr(N("Mute")), true, ZBoolBinding(&muted)));
    Runs runs;
    command->OnExecute.Connect(&runs, &Runs::OnExecute);
    Show();

    auto* button = dynamic_cast<ZButton*>(module->style->GetCommandButton(command));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->flags.visible);
    ASSERT_GT(button->Size.x, 0);
    EXPECT_LT(button->Origin.y, window->Size.y / 2); // up in the caption strip
    for (const bool expected : {true, false}) {
        Input().ClickControl(button);
        ZPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(muted, expected);
        EXPECT_EQ(button->IsSwitched(), expected);
    }
    EXPECT_EQ(runs.values, (std::vector<int64_t>{1, 0}));

    Paint();
    ZBitmap shot = Shot();
    testsupport::ExpectGolden(shot, "controls", "default_caption_bar");
}
