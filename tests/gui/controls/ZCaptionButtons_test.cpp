// Caption buttons as the caption bar makes them through the standard-controls
// service: real buttons whose clicks take their switched state into the
// command they show.

#include <gtest/gtest.h>

#include <vector>

#include "base/ZCommand.h"
#include "gui/controls/ZButton.h"
#include "gui/markup/ZCaptions.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace captionbuttontest {

using testsupport::N;

// Receives the command's OnExecute and keeps the value of each run in order, so a test can check
// both how often the command ran and with what.
struct Runs : ZEventReceiver {
    std::vector<int64_t> values;
    void OnExecute(ZCommandEventArgs& args) { values.push_back(args.value); }
};

class CaptionButtons : public controltest::ControlTest {
protected:
    // A command's button wired as the caption bar wires it.
    ZButton* MakeButton(ZCommand& command) {
        // The steps follow the service's own calls: make the button, hang the command on it under
        // the tag, then attach a click handler built from the button itself and SyncSwitchButton.
        // The layout gets the button last, with a least size that gives simulated clicks an area
        // to hit.
        ZStandardControls& controls = ZStandardControls::Get();
        ZControl* made = controls.MakeCaptionButton(window.get(), command.name, command.caption);
        made->attachments.SetObject(kCaptionButtonCommandTag, &command, false);
        controls.AttachClickHandler(made, MakeClickHandler(made, &ZControl::SyncSwitchButton));
        made->MinClientSize = ZPoint{40, 20};
        window->Layouts.back()->InsertControl(made);
        command.OnExecute.Connect(&runs, &Runs::OnExecute);
        // The service hands back a plain ZControl, so this cast yields null if it made some other
        // type.
        return dynamic_cast<ZButton*>(made);
    }
    Runs runs;
};

TEST_F(CaptionButtons, TheServiceMakesRealCaptionButtons) {
    ZStandardControls& controls = ZStandardControls::Get();
    ZControl* made = controls.MakeCaptionButton(window.get(), N("Close"), ZCaptionPtr(N("x")));
    auto* button = dynamic_cast<ZButton*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ControlType, 9);
    EXPECT_FALSE(button->flags.tabStop);
    // The view found for the control is the button object itself, not a separate helper.
    EXPECT_EQ(ZSwitchStateView::Of(made), button);
    controls.SetCaptionAlpha(made, 180);
    EXPECT_EQ(button->alpha, 180);
    controls.SetCaption(made, ZCaptionPtr(N("y")));
    controls.SetSwitchedCaption(made, ZCaptionPtr(N("on")));
    controls.SetAlternateCaption(made, ZCaptionPtr(N("alt")));
    controls.SetLargeCaption(made, ZCaptionPtr(N("large")));
    EXPECT_TRUE(button->hasSwitchedCaption && button->largeCaptionEnabled);
    // Setting the switched, alternate and large captions leaves the plain one in place, so
    // GetCaption still gives "y".
    EXPECT_EQ(ZCaptions::GetText(button->GetCaption()).ToStdString(), "y");
    EXPECT_EQ(ZCaptions::GetText(button->ButtonFields().alternateCaption).ToStdString(), "alt");
    controls.ClearSwitchedCaption(made);
    EXPECT_FALSE(button->hasSwitchedCaption);
    bool alternate = true;
    controls.BindAlternateState(made, ZBoolBinding(&alternate));
    EXPECT_TRUE(button->ButtonFields().alternate.Get());
    controls.SetSwitched(made, true);
    EXPECT_TRUE(button->IsSwitched());
}

TEST_F(CaptionButtons, ACheckableCommandIsToggledThroughARealButton) {
    bool muted = false;
    ZCommand command(N("Mute"), ZCaptionPtr("Mute"), true, ZBoolBinding(&muted));
    ZButton* button = MakeButton(command);
    ASSERT_NE(button, nullptr);
    ZStandardControls::Get().BindSwitchState(button, command.checkState);
    Show();
    // The bound bool starts false, so three clicks give true, false, true. The bool, the command
    // and the button must agree after each one.
    for (const bool expected : {true, false, true}) {
        Input().ClickControl(button);
        RunPosted();
        EXPECT_EQ(muted, expected);
        EXPECT_EQ(command.IsChecked(), expected);
        EXPECT_EQ(button->IsSwitched(), expected);
    }
    // The value passed to the command is the state after the click, not the one before it: 1, 0,
    // 1.
    EXPECT_EQ(runs.values, (std::vector<int64_t>{1, 0, 1}));
}

TEST_F(CaptionButtons, ACommandThatIsNotCheckableRunsOncePerClick) {
    ZCommand command(N("Reset"), ZCaptionPtr("Reset"), false);
    ZButton* button = MakeButton(command);
    Show();
    Input().ClickControl(button);
    RunPosted();
    EXPECT_FALSE(button->switchable);
    EXPECT_EQ(runs.values.size(), 1u);
    // A press released outside runs nothing.
    Input().Press(testsupport::CentreOf(button));
    // Size minus 1 is the window's last pixel, so the release still happens inside the window.
    Input().Release(ZPoint{window->Size.x - 1, window->Size.y - 1});
    RunPosted();
    EXPECT_EQ(runs.values.size(), 1u);
}

} // namespace captionbuttontest
