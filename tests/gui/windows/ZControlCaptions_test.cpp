// Captions, colorize colours, commands, the "Enable" command and the rows of
// dialog buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZEnableCommand.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using windowtest::WindowTest;

// WindowTest supplies a headless window with the test style and puts the global settings back
// afterwards, so a test may change them.
class ControlCaptions : public WindowTest {};

TEST_F(ControlCaptions, ACaptionObjectIsDroppedBySetCaption) {
    window->SetCaption(ZString("Title"), 2);
    EXPECT_EQ(headless->GetTitle(window.get()).ToStdString(), "Title");
    EXPECT_EQ(ZCaptions::GetText(window->GetCaption()).ToStdString(), "Title");

    const ZCaptionPtr shared("Shared");
    window->SetCaptionObject(shared);
    // Asks for the same object, not for equal text; the count of 2 is this pointer and the one
    // held by the window.
    EXPECT_TRUE(window->GetCaption().SharesWith(shared));
    EXPECT_EQ(shared.ShareCount(), 2);
    // An early return on an equal title would leave the shared object in place, so the holder has
    // to be dropped whether or not the text differs.
    window->SetCaption(ZString("Title"), 2); // unchanged: only the object goes
    EXPECT_EQ(window->CaptionHolder, nullptr);
    EXPECT_EQ(shared.ShareCount(), 1);
    EXPECT_EQ(ZCaptions::GetText(window->GetCaption()).ToStdString(), "Title");

    window->SetCaptionType(3);
    EXPECT_EQ(window->CaptionType, 3);
}

TEST_F(ControlCaptions, CreateCaptionPtrHoldsTextIconAndAlignment) {
    const ZCaptionPtr c = CreateCaptionPtr(ZString("Ok"), 45, 1);
    EXPECT_EQ(c.ShareCount(), 1);
    EXPECT_EQ(c->text.ToStdString(), "Ok");
    EXPECT_EQ(c->stdIcon, 45);
    EXPECT_EQ(ZCaptions::Fields(c.Get()).alignment, 1);
}

struct ColorizeCase {
    int32_t controlType;
    bool colorize, colorizePanels;
    uint8_t alpha;
};

// The alpha carries the answer: with the setting off it becomes 0, while red, green and blue stay.
// Rows with just one setting on show that types 3 and 6 follow colorizePanels and types 7 and 8
// follow colorize.
TEST_F(ControlCaptions, ColorizingFollowsTheSettingOfTheControlsKind) {
    auto* control = new ZGenericControl(window.get(), ZString("C"));
    control->ColorizeTint = ZColor(0xC0123456);
    const ColorizeCase cases[] = {
        {3, true, true, 0xC0},  {3, false, true, 0xC0}, {3, true, false, 0},
        {6, true, false, 0},    {6, false, true, 0xC0}, // "editor" is a panel kind
        {7, true, false, 0xC0}, {8, false, true, 0},    // a button follows "Colorize"
        {0, false, false, 0},
    };
    for (const ColorizeCase& c : cases) {
        SCOPED_TRACE(c.controlType);
        control->ControlType = c.controlType;
        GlobalSettings().colorize = c.colorize;
        GlobalSettings().colorizePanels = c.colorizePanels;
        const ZColor color = control->GetColorizeColor();
        EXPECT_EQ(color.A(), c.alpha);
        EXPECT_EQ(color.RGB(), 0x123456u);
    }
}

TEST_F(ControlCaptions, StyleColoursComeFromTheWindowsStyle) {
    auto* control = new ZGenericControl(window.get(), ZString("C"));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(control->GetStyleColor(i), style->GetColor(i, control, kControlEnabled));
    EXPECT_EQ(control->GetFont(), nullptr); // the test style has no fonts
}

TEST_F(ControlCaptions, ACommandLearnsItsOwnerAndTakesItsColourWhenItHasNone) {
    window->ColorizeTint = ZColor(0xFF00FF00);
    // AddCommand takes the command over and returns a plain pointer to it, which the window's list
    // keeps alive.
    ZCommand* plain = window->AddCommand(std::make_unique<ZCommand>(ZString("A"), ZCaptionPtr("A")));
    auto coloured = std::make_unique<ZCommand>(ZString("B"), ZCaptionPtr("B"));
    coloured->color = ZColor(0x80FF0000);
    ZCommand* own = window->AddCommand(std::move(coloured));
    EXPECT_EQ(plain->owner, window.get());
    EXPECT_EQ(plain->color, ZColor(0xFF00FF00));
    EXPECT_EQ(own->color, ZColor(0x80FF0000));
    ASSERT_EQ(window->Commands().size(), 2u);
    EXPECT_EQ(window->Commands()[1].get(), own);
}

TEST_F(ControlCaptions, CommandsSortByOrderNumberKeepingTheOrderOfAdding) {
    // The order values include -128 and 127, the ends of int8_t, where a difference kept in eight
    // bits would wrap.
    const struct {
        const char* name;
        int8_t order;
    } commands[] = {{"a", 0}, {"b", -95}, {"c", 5},    {"d", -100},
                    {"e", 0}, {"f", -95}, {"g", -128}, {"h", 127}};
    for (const auto& c : commands) {
        auto command =
            std::make_unique<ZCommand>(ZString::FromNarrow(c.name), ZCaptionPtr(ZString::FromNarrow(c.name)));
        command->order = c.order;
        window->AddCommand(std::move(command));
    }
    window->SortCommands();
    std::string order;
    for (const auto& command : window->Commands())
        order += command->name.ToStdString();
    // By number: g -128, d -100, b and f -95, a and e 0, c 5, h 127. Equal numbers keep b before f
    // and a before e, so the sort must be stable.
    EXPECT_EQ(order, "gdbfaech");
    EXPECT_EQ(window->Commands()[0]->owner, window.get());
}

// The command ties a bool to the enabled state of a panel. With kEnableContents the panel stays
// enabled and its child is switched; with kEnableTarget the panel itself is.
TEST_F(ControlCaptions, EnableCommandSwitchesTheTargetOrItsContents) {
    auto* panel = new ZGenericControl(window.get(), ZString("Panel"));
    auto* child = new ZGenericControl(panel, ZString("Child"));
    bool on = false;
    auto* contents = static_cast<ZEnableCommand*>(window->AddCommand(std::make_unique<ZEnableCommand>(
        ZBoolBinding(&on), panel, ZEnableCommand::kEnableContents, ZCaptionPtr("Enable"))));
    EXPECT_EQ(contents->name.ToStdString(), "Enable");
    EXPECT_TRUE(contents->IsCheckable());
    EXPECT_TRUE(panel->IsEnabled());
    EXPECT_FALSE(child->IsEnabled());
    // Writing the bool tells nobody; the command reads it again when it is updated.
    on = true;
    window->UpdateStyle(); // the owner's style is applied: the command follows its state
    EXPECT_TRUE(child->IsEnabled());
    contents->SetChecked(false);
    ZCommandEventArgs args;
    // Runs the change handlers directly, without the pending queue, to carry the unchecked state
    // to the child.
    contents->OnChange.ExecuteImmediately(args);
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_TRUE(panel->IsEnabled());

    // This command is added to no control, so the test has to call Update itself after SetChecked.
    // The false it starts with is applied on construction.
    ZEnableCommand whole(ZBoolBinding(false), panel, ZEnableCommand::kEnableTarget, ZCaptionPtr("Enable"));
    EXPECT_FALSE(panel->flags.enabled);
    whole.SetChecked(true);
    whole.Update();
    EXPECT_TRUE(panel->flags.enabled);
}

// Here the command belongs to the very panel it switches, so applying the state and repainting the
// panel could call each other without end.
TEST_F(ControlCaptions, AnEnableCommandOfItsOwnTargetFollowsItsStateInAShownWindow) {
    auto w = MakeWindow("Panels", ZPoint{200, 100});
    auto* panel = new ZGenericControl(w.get(), ZString("Panel"));
    ZLayout::Make<ZLinearLayout>(w.get(), ZLinearLayout::kVertical)->InsertControl(panel);
    auto* child = new ZGenericControl(panel, ZString("Child"));
    bool on = false;
    // The target applies its style again on every repaint, which updates its
    // commands: this one must not repaint it once more.
    auto* command = static_cast<ZEnableCommand*>(panel->AddCommand(std::make_unique<ZEnableCommand>(
        ZBoolBinding(&on), panel, ZEnableCommand::kEnableContents, ZCaptionPtr("Enable"))));
    w->ShowWindow();
    w->RelayoutWindow();
    // The case concerns a shown window with its layout done; stopping here keeps the checks below
    // from passing on a window that never got there.
    ASSERT_TRUE(w->flags.windowLaidOut);
    EXPECT_FALSE(child->IsEnabled());
    on = true;
    command->Synchronise();
    EXPECT_TRUE(child->IsEnabled());
    // A further repaint updates the command again, which must leave the child as it is.
    panel->Repaint();
    EXPECT_TRUE(child->IsEnabled());
}

// The selector picks the default button: 0 for Ok, 1 for cancel, 2 for neither.
struct RowCase {
    int32_t selector;
    bool okDefault, cancelDefault;
};

TEST_F(ControlCaptions, TheOkCancelRowTakesTheBottomFirst) {
    for (const RowCase& c : {RowCase{0, true, false}, RowCase{1, false, true}, RowCase{2, false, false}}) {
        SCOPED_TRACE(c.selector);
        // Each selector gets its own window, because rows and default buttons would pile up in
        // one.
        auto w = MakeWindow("Dialog", ZPoint{200, 100});
        ZLayout* content = ZLayout::Make<ZLinearLayout>(w.get(), ZLinearLayout::kVertical);
        ZControl* ok = nullptr;
        // The cancel button is the result; the Ok button comes back through the pointer.
        ZControl* cancel = w->AddCancelButton(c.selector, &ok, ZString(), ZString("Leave"));
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(w->Layouts.size(), 2u);
        // The content layout was made first, yet the row must stand before it in the list to get
        // the bottom edge ahead of the content. The cast gives null for a layout of another class,
        // so the check has to come before direction is read.
        auto* row = dynamic_cast<ZSideLayout*>(w->Layouts[0].get());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->direction, ZSideLayout::kBottom);
        EXPECT_EQ(w->Layouts[1].get(), content);
        ASSERT_EQ(row->Count(), 2);
        EXPECT_EQ(row->At(0), ok);
        EXPECT_EQ(row->At(1), cancel);
        EXPECT_EQ(ok->MinClientSize.y, 24);
        EXPECT_EQ(cancel->MinClientSize.y, 24);
        EXPECT_EQ(ok->GetCaption()->stdIcon, 45);
        EXPECT_EQ(ZCaptions::GetText(ok->GetCaption()).ToStdString(), "Ok");
        EXPECT_EQ(ZCaptions::GetText(cancel->GetCaption()).ToStdString(), "Leave");
        EXPECT_EQ(cancel->GetCaption()->stdIcon, -1); // a caption of its own replaces the standard one
        const auto& defaults = w->WindowFields().DefaultButtons;
        EXPECT_EQ(std::find(defaults.begin(), defaults.end(), ok) != defaults.end(), c.okDefault);
        EXPECT_EQ(std::find(defaults.begin(), defaults.end(), cancel) != defaults.end(), c.cancelDefault);
    }
}

TEST_F(ControlCaptions, CloseAndOkRowsHoldOneDefaultButton) {
    ZControl* close = window->AddCloseButton();
    EXPECT_EQ(close->GetCaption()->stdIcon, 26);
    EXPECT_EQ(ZCaptions::GetText(close->GetCaption()).ToStdString(), "Close");
    auto w = MakeWindow("Other", ZPoint{100, 100});
    ZControl* ok = w->AddOkButton(ZString("Fine"));
    EXPECT_EQ(ZCaptions::GetText(ok->GetCaption()).ToStdString(), "Fine");
    // Each window keeps its own list: adding Ok to the second one leaves the first with its Close
    // button alone.
    ASSERT_EQ(window->WindowFields().DefaultButtons.size(), 1u);
    EXPECT_EQ(window->WindowFields().DefaultButtons[0], close);
    EXPECT_EQ(w->WindowFields().DefaultButtons.size(), 1u);
    EXPECT_EQ(window->Layouts.size(), 1u);
}

} // namespace
