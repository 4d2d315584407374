// The caption buttons the standard controls make until the real buttons are
// installed, and the click handler of a command's caption button that takes
// the button's switched state into the command.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/ZCommand.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"

namespace guiservicestest {

// Records every run of a command.
class ExecuteLog : public ZEventReceiver {
public:
    // Takes a copy of the checked state at the moment of the run. Asking the command after the
    // click could not show whether the state was set before or after OnExecute fired.
    void OnExecute(ZCommandEventArgs& args) {
        values.push_back(args.value);
        checkedThen.push_back(args.command->IsChecked());
        senders.push_back(args.sender);
    }
    std::vector<int64_t> values;
    std::vector<bool> checkedThen;
    std::vector<void*> senders;
};

// The members go in reverse order: the log first, then the panel, then the root that the panel has
// as its parent. The commands are locals of the tests and so are gone before any of these.
class CaptionButtonTest : public ::testing::Test {
protected:
    CaptionButtonTest() {
        root.flags.root = true;
        holder = std::make_unique<ZGenericControl>(&root, ZString("CaptionPanel"));
    }

    // A command's button as the caption bar wires it.
    ZRecordingCaptionButton* MakeButton(ZCommand& command) {
        ZStandardControls& controls = ZStandardControls::Get();
        ZControl* made = controls.MakeCaptionButton(&panel(), command.name, command.caption);
        // This attachment is the link from the button to its command that the click handler needs.
        // The command is a local of the test, so the button must not come to own it.
        made->attachments.SetObject(kCaptionButtonCommandTag, &command, false);
        // The button is both the source of the click and the object whose SyncSwitchButton runs.
        // MakeButton does not bind the switch state; a test that needs a switchable button does
        // that itself.
        controls.AttachClickHandler(made, MakeClickHandler(made, &ZControl::SyncSwitchButton));
        command.OnExecute.Attach(&log, &ExecuteLog::OnExecute);
        return dynamic_cast<ZRecordingCaptionButton*>(made);
    }

    ZControl root;
    std::unique_ptr<ZGenericControl> holder; // a window of its own under the root
    ZGenericControl& panel() { return *holder; }
    ExecuteLog log;
};

// The cast proves the class of the default button. The switch state view is there for the button
// and null for a plain panel, so code can ask any control for it and test the result.
TEST_F(CaptionButtonTest, DefaultMakesARecordingControlOfTypeCaptionButton) {
    ZControl* button =
        ZStandardControls::Get().MakeCaptionButton(&panel(), ZString("Close"), ZCaptionPtr("x"));
    ASSERT_NE(dynamic_cast<ZRecordingCaptionButton*>(button), nullptr);
    EXPECT_EQ(button->GetParent(), &panel());
    EXPECT_EQ(button->ControlType, 9);
    EXPECT_EQ(button->GetCaption()->text, ZString("x"));
    EXPECT_NE(ZSwitchStateView::Of(button), nullptr);
    EXPECT_EQ(ZSwitchStateView::Of(&panel()), nullptr);
}

// The first click turns the button on, the handler copies that into the command and the command
// runs with 1; the second click gives 0. Comparing the whole list of values also proves that one
// click makes one run.
TEST_F(CaptionButtonTest, ClickOfACheckableCommandCopiesTheSwitchedStateAndRunsOnce) {
    ZCommand command(ZString("Lock"), ZCaptionPtr("Lock"), true);
    ZRecordingCaptionButton* button = MakeButton(command);
    ZStandardControls::Get().BindSwitchState(button, command.checkState);
    ASSERT_TRUE(button->switchable);

    button->Click();
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_TRUE(command.IsChecked());
    ASSERT_EQ(log.values, (std::vector<int64_t>{1}));
    EXPECT_EQ(log.checkedThen, (std::vector<bool>{true}));
    EXPECT_EQ(log.senders[0], button);

    button->Click();
    EXPECT_FALSE(command.IsChecked());
    EXPECT_EQ(log.values, (std::vector<int64_t>{1, 0}));
}

// Button and command read the same bool here. The click turns it from true to false, and the
// handler must then copy the state and not flip it: a second flip would bring it back to true.
TEST_F(CaptionButtonTest, ASharedCheckStateIsTheButtonsStateItself) {
    bool shared = true;
    ZCommand command(ZString("Mute"), ZCaptionPtr("Mute"), true, ZBoolBinding(&shared));
    ZRecordingCaptionButton* button = MakeButton(command);
    ZStandardControls::Get().BindSwitchState(button, command.checkState);
    EXPECT_TRUE(button->IsSwitched());

    button->Click();
    EXPECT_FALSE(shared);
    EXPECT_EQ(log.values, (std::vector<int64_t>{0}));
}

// With a group, the switched state is a comparison: 1 is not 3, so the button starts as off. The
// click writes 3 into the group, which makes the comparison true and runs the command with 1.
TEST_F(CaptionButtonTest, RadioFormIsSwitchedWhileTheGroupHoldsTheButtonsValue) {
    int32_t group = 1;
    ZCommand command(ZString("Mode"), ZCaptionPtr("B"), true);
    ZRecordingCaptionButton* button = MakeButton(command);
    button->switchable = true;
    button->radioGroup = &group;
    button->switchedValue = 3;
    EXPECT_FALSE(button->IsSwitched());

    button->Click();
    EXPECT_EQ(group, 3);
    EXPECT_TRUE(command.IsChecked());
    EXPECT_EQ(log.values, (std::vector<int64_t>{1}));

    // Another member takes the group: this one reads as off on its next click's sync.
    group = 2;
    // Calling the handler directly leaves the group at 2, where a click would write 3 again. The
    // sender is filled in by hand because no click event does it.
    ZControlEventArgs args;
    args.sender = button;
    button->SyncSwitchButton(args);
    EXPECT_FALSE(command.IsChecked());
    EXPECT_EQ(log.values, (std::vector<int64_t>{1, 0}));
}

// The state starts as true, so that a handler which cleared or flipped it would be noticed. The
// command still runs, and its value is 1 like the state.
TEST_F(CaptionButtonTest, ACommandThatIsNotCheckableRunsWithItsStateUntouched) {
    ZCommand command(ZString("Reset"), ZCaptionPtr("Reset"), false, ZBoolBinding(true));
    ZRecordingCaptionButton* button = MakeButton(command);
    button->Click();
    EXPECT_TRUE(command.IsChecked());
    EXPECT_EQ(log.values, (std::vector<int64_t>{1}));
}

// The button has no command attached and the arguments get no sender, and the handler must cope
// with both.
TEST_F(CaptionButtonTest, AButtonWithoutCommandDoesNothing) {
    ZControl* button =
        ZStandardControls::Get().MakeCaptionButton(&panel(), ZString("Help"), ZCaptionPtr("?"));
    ZControlEventArgs args;
    EXPECT_NO_THROW(button->SyncSwitchButton(args));
}

TEST_F(CaptionButtonTest, RecordingButtonKeepsWhatTheBarGivesIt) {
    ZStandardControls& controls = ZStandardControls::Get();
    ZControl* made = controls.MakeCaptionButton(&panel(), ZString("Loop"), ZCaptionPtr("Loop"));
    auto* button = dynamic_cast<ZRecordingCaptionButton*>(made);
    ASSERT_NE(button, nullptr);
    bool alternate = true;
    controls.SetCaption(made, ZCaptionPtr("Loop 2"));
    controls.SetCaptionAlpha(made, 180);
    controls.SetSwitchedCaption(made, ZCaptionPtr("On"));
    controls.SetAlternateCaption(made, ZCaptionPtr("Alt"));
    controls.SetLargeCaption(made, ZCaptionPtr("Looping"));
    // The binding holds the address of the local, so setting the local to false below reaches the
    // button without another call.
    controls.BindAlternateState(made, ZBoolBinding(&alternate));
    EXPECT_EQ(made->GetCaption()->text, ZString("Loop 2"));
    EXPECT_EQ(button->captionAlpha, 180);
    EXPECT_TRUE(button->hasSwitchedCaption);
    EXPECT_EQ((*button->switchedCaption)->text, ZString("On"));
    EXPECT_EQ((*button->alternateCaption)->text, ZString("Alt"));
    EXPECT_TRUE(button->largeCaptionEnabled);
    EXPECT_TRUE(button->alternate.Get());
    alternate = false;
    EXPECT_FALSE(button->alternate.Get());
    // Setting and clearing a switched caption does not make the button switchable; binding a
    // switch state does.
    controls.ClearSwitchedCaption(made);
    EXPECT_FALSE(button->hasSwitchedCaption);
    EXPECT_FALSE(button->switchable);

    // An own-value binding hands over its value only.
    controls.BindSwitchState(made, ZBoolBinding(true));
    EXPECT_TRUE(button->switchable);
    EXPECT_TRUE(button->IsSwitched());
    controls.SetSwitched(made, false);
    EXPECT_FALSE(button->IsSwitched());
}

// MakeButton is not used because it attaches a click handler of its own, and the click count of 0
// would fail.
TEST_F(CaptionButtonTest, RightClickHandlersGoToTheRightClickEvent) {
    ZControl* button =
        ZStandardControls::Get().MakeCaptionButton(&panel(), ZString("Close"), ZCaptionPtr("x"));
    ZStandardControls::Get().AttachRightClickHandler(button,
                                                     MakeClickHandler(button, &ZControl::SyncSwitchButton));
    EXPECT_EQ(button->OnRightClick().HandlerCount(), 1);
    EXPECT_EQ(button->OnClick().HandlerCount(), 0);
}

} // namespace guiservicestest
