// Buttons, labels and colour boxes in the program's default style, painted
// headless by the software paint context and kept as golden pictures, and a
// command clicked through the real caption bar of a window in that style.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZCaptionElement.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZStyle.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestInput.h"
#include "tests/support/TestText.h"

namespace defaultstylecontrolstest {

using testsupport::N;

struct Runs : ZEventReceiver {
    std::vector<int64_t> values;
    void OnExecute(ZCommandEventArgs& args) { values.push_back(args.value); }
};

class DefaultStyleControls : public controltest::DefaultStyleTest {
protected:
    // The fixture's window at the size, with a grid of the columns in place of
    // its layout, titled "Settings".
    void Arrange(ZPoint size, int32_t columns, int32_t captionType = 0) {
        window->ClearLayouts();
        ZLayout::Make<ZGridLayout>(window.get(), columns);
        window->Size = size;
        window->CaptionType = captionType;
        window->CaptionText = N("Settings");
    }
    template <class Control> Control* Add(Control* control) {
        window->Layouts.back()->InsertControl(control);
        return control;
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
    Arrange(ZPoint{460, 40}, 5);
    std::vector<ZButton*> buttons;
    for (const char* name : {"Normal", "Hot", "Pressed", "Disabled", "Default"})
        buttons.push_back(Add(new ZButton(window.get(), N(name), ZCaptionPtr(N(name)))));
    buttons[3]->SetEnabled(false);
    ZStandardControls::Get().SetDefault(buttons[4]);
    std::vector<ZBitmap> shots{Picture(window->Size)};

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
    Arrange(ZPoint{320, 84}, 3);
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
    ZBitmap shot = Picture(window->Size);
    testsupport::ExpectGolden(shot, "controls", "default_labels_colour_boxes");
}

// A checkable command of a captioned window shows as a button of its caption
// bar; clicking that button toggles the command and runs it once a click.
TEST_F(DefaultStyleControls, ACaptionBarCommandIsClickedThroughItsButton) {
    Arrange(ZPoint{320, 120}, 1, 3);
    window->HelpFlags = 0x01; // Close only
    bool muted = false;
    ZCommand* command = window->AddCommand(
        std::make_unique<ZCommand>(N("Mute"), ZCaptionPtr(N("Mute")), true, ZBoolBinding(&muted)));
    Runs runs;
    command->OnExecute.Connect(&runs, &Runs::OnExecute);
    Picture(window->Size);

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

// Command buttons take the font of the strip they sit in, so that a small
// strip holds its buttons' text whole: a window's large caption and panels
// with a small and a normal one, each with a command.
TEST_F(DefaultStyleControls, CaptionBarButtonsTakeTheirStripsFont) {
    Arrange(ZPoint{420, 200}, 1, 3);
    window->HelpFlags = 0x01;
    struct Strip {
        ZControl* control;
        int32_t captionType;
        ZCommand* command = nullptr;
    };
    std::vector<Strip> strips{{window.get(), 3}};
    for (int32_t type : {1, 2}) {
        auto* panel = Add(new ZGenericControl(window.get(), N("Panel" + std::to_string(type))));
        panel->ControlType = 3;
        panel->CaptionType = type;
        panel->CaptionText = N("Folders");
        panel->HelpFlags = 0;
        panel->MinClientSize = ZPoint{200, 20};
        strips.push_back({panel, type});
    }
    for (Strip& strip : strips)
        strip.command =
            strip.control->AddCommand(std::make_unique<ZCommand>(N("Open"), ZCaptionPtr(N("Open all"))));
    Picture(window->Size);

    for (const Strip& strip : strips) {
        const ZCaptionBar* bar = ZCaptionBar::Of(strip.control);
        ASSERT_NE(bar, nullptr);
        const ZCaptionElement* element = bar->panel->element;
        ASSERT_NE(element, nullptr);
        ZControl* button = module->style->GetCommandButton(strip.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->FontIndex, element->captionFont) << strip.captionType;
        EXPECT_GT(button->Size.y, 0) << strip.captionType;
        EXPECT_LE(button->MinimumSize.y, bar->panel->Size.y) << strip.captionType;
        EXPECT_LE(button->Size.y, bar->panel->Size.y) << strip.captionType;
        // A line of the font fits between the button's borders.
        EXPECT_GE(button->ClientRect.Height(), button->GetFont()->GetFace()->GetLineHeight())
            << strip.captionType;
    }
    // The default style sets the small strip in its small font.
    EXPECT_EQ(ZCaptionBar::Of(strips[1].control)->panel->element->captionFont, 3);
}
