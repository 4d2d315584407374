// Check boxes: the byte they show (their own or an owner's), the limiting
// of a stored byte, toggling by mouse and Enter, right clicks with the
// global setting both ways and the menu they open, radio groups, custom
// state images, the "checkbox" element and the saved state, a damaged one
// included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZException.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/support/TestText.h"

namespace checkboxtest {

using controltest::ControlTest;
using testsupport::N;

// The help hook below is a lambda without captures, so it needs a list outside the fixture. SetUp
// empties the list before each test.
std::vector<ZControl*> helped;

// Counts the change events of the boxes that Add connects to it.
struct Changes : ZEventReceiver {
    int32_t count = 0;
    void On(ZNotifyEventArgs&) { ++count; }
};

class CheckBoxes : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // From here on menus go to the recording service, which lists their items and gives the
        // answer a test has chosen.
        ZStandardControls::Set(&menus);
        helped.clear();
        SetControlHelpHook([](ZControl* control) { helped.push_back(control); });
    }
    void TearDown() override {
        // The hook and the service are global, and the service points at a member of this fixture.
        // Both are put back before the fixture goes away.
        SetControlHelpHook(nullptr);
        ZStandardControls::Set(&GetStandardControlsService());
        ControlTest::TearDown();
    }
    ZCheckBox* Add(const char* name, const ZCheckStateBinding& binding = ZCheckStateBinding()) {
        auto* box = new ZCheckBox(window.get(), N(name), ZCaptionPtr(N(name)), binding);
        window->Layouts.back()->InsertControl(box);
        // Connected after construction, so limiting the bound byte in the constructor cannot be
        // counted as a change.
        box->OnChange().Connect(&changes, &Changes::On);
        return box;
    }

    controltest::RecordingMenus menus;
    Changes changes;
};

// --- The byte ---

TEST_F(CheckBoxes, TheConstructorLimitsTheBoundByteAndTakesItAsDefault) {
    // The byte is limited as a signed value: 3 to 127 come down to 2, while 128 to 255 are
    // negative and become 1. The range is thus 0 to 2, but a negative value does not end at 0.
    const struct {
        uint8_t stored, shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {127, 2}, {128, 1}, {255, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        uint8_t owner = c.stored;
        ZCheckBox box(window.get(), N("B"), ZCaptionPtr(), ZCheckStateBinding::Share(&owner));
        EXPECT_EQ(box.GetState(), c.shown);
        EXPECT_EQ(owner, c.shown); // written back
        EXPECT_EQ(box.defaultState, c.shown);
        EXPECT_EQ(box.state, &owner);
        EXPECT_TRUE(box.stateChanged);
    }
    // A value handed over is the box's own; none leaves it at 0.
    ZCheckBox valued(window.get(), N("V"), ZCaptionPtr(), ZCheckStateBinding(200));
    // 200 is -56 as a signed byte, so it is limited to 1 in the same way.
    EXPECT_EQ(valued.ownState, 1);
    EXPECT_EQ(valued.state, &valued.ownState);
    ZCheckBox empty(window.get(), N("E"), ZCaptionPtr());
    EXPECT_EQ(empty.GetState(), 0);
    EXPECT_EQ(empty.defaultState, 0);
}

TEST_F(CheckBoxes, BindingSharesWritesOrReturnsToTheOwnByte) {
    ZCheckBox* box = Add("B");
    uint8_t owner = 0;
    box->stateChanged = false;
    // The result tells whether the target or the value changed. Binding the same byte a second
    // time therefore answers false.
    EXPECT_TRUE(box->BindCheckState(ZCheckStateBinding::Share(&owner)));
    EXPECT_TRUE(box->stateChanged);
    EXPECT_EQ(box->state, &owner);
    EXPECT_FALSE(box->BindCheckState(ZCheckStateBinding::Share(&owner))); // the same target
    // A value goes into the owner's byte.
    EXPECT_TRUE(box->BindCheckState(ZCheckStateBinding(1)));
    EXPECT_EQ(owner, 1);
    // While the box is bound to an owner, the value passes it by and its own byte stays as it was.
    EXPECT_EQ(box->ownState, 0);
    box->stateChanged = false;
    EXPECT_FALSE(box->BindCheckState(ZCheckStateBinding(1)));
    EXPECT_TRUE(box->stateChanged); // marked even without a change
    // An empty binding returns to the own byte, once.
    EXPECT_TRUE(box->BindCheckState(ZCheckStateBinding()));
    EXPECT_EQ(box->state, &box->ownState);
    EXPECT_FALSE(box->BindCheckState(ZCheckStateBinding()));
    EXPECT_EQ(changes.count, 0); // binding runs no change event
}

TEST_F(CheckBoxes, ToggleCyclesTwoOrThreeStatesAndRunsTheChangeAtOnce) {
    const struct {
        const char* name;
        bool threeState;
        uint8_t start;
        // The states expected after each toggle in turn. A two-state box that starts at 2 goes to
        // 0 and not back to 1, and a three-state box goes from 2 to 0.
        std::vector<int32_t> states;
    } cases[] = {
        {"two states", false, 0, {1, 0, 1}},
        {"third state turns off", false, 2, {0, 1}},
        {"three states", true, 0, {1, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t owner = c.start;
        ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
        box->threeState = c.threeState;
        changes.count = 0;
        for (size_t i = 0; i < c.states.size(); ++i) {
            box->Toggle();
            EXPECT_EQ(owner, c.states[i]);
            // Checked straight after Toggle, without RunPosted, so the event must have run inside
            // the call.
            EXPECT_EQ(changes.count, (int32_t)i + 1); // no queue involved
        }
        // The box points at owner, which ends with this pass of the loop, so the box has to go
        // first.
        ClearWindow();
    }
}

// --- Input ---

TEST_F(CheckBoxes, LeftPressAndEnterToggle) {
    uint8_t owner = 0;
    ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
    box->MinClientSize = ZPoint{80, 20};
    Show();
    auto input = Input();
    input.Press(testsupport::CentreOf(box));
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(input.answer, 1);
    input.Release(testsupport::CentreOf(box));
    EXPECT_EQ(owner, 1); // the press toggles, not the release
    // Keys go to the focused control, so the box needs the focus before Enter can reach it.
    box->SetFocus();
    input.KeyDown(kKeyReturn);
    EXPECT_EQ(owner, 0);
    input.KeyUp(kKeyReturn);
    EXPECT_EQ(owner, 0);
    input.PressKey(kKeySpace);
    EXPECT_EQ(owner, 0);
    // The press and the Enter key down make the two changes; the release, the key up and the space
    // bar add none.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(box->GetCursorAt(ZPoint{1, 1}, nullptr), 4);
}

TEST_F(CheckBoxes, RightClicksResetOrOpenTheMenuAsTheSettingSays) {
    // The setting picks what a plain right click does, and Ctrl alone swaps it. With Alt or Shift
    // held as well, Ctrl no longer swaps: Ctrl and Alt with the setting on resets, just as a plain
    // click does.
    const struct {
        const char* name;
        bool rightClickDefault;
        uint8_t modifiers;
        bool menu;
    } cases[] = {
        {"plain, setting off", false, 0, true},
        {"Ctrl, setting off", false, kModifierCtrl, false},
        {"Ctrl and Alt, setting off", false, kModifierCtrl | kModifierAlt, true},
        {"Ctrl and Shift, setting off", false, kModifierCtrl | kModifierShift, true},
        {"Shift, setting off", false, kModifierShift, true},
        {"plain, setting on", true, 0, false},
        {"Ctrl, setting on", true, kModifierCtrl, true},
        {"Ctrl and Alt, setting on", true, kModifierCtrl | kModifierAlt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalSettings().rightClickDefault = c.rightClickDefault;
        uint8_t owner = 0;
        ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
        box->MinClientSize = ZPoint{80, 20};
        Show();
        // The box took 0 as its default when it was made. Writing to the byte directly moves it
        // off that default without a change event, so a reset has something to do.
        owner = 1; // away from the default 0
        menus.listed.clear();
        changes.count = 0;
        Input().RightClick(testsupport::CentreOf(box), c.modifiers);
        EXPECT_EQ(menus.listed.size(), c.menu ? 1u : 0u);
        // The menu is answered with nothing chosen: the state stays.
        EXPECT_EQ(owner, c.menu ? 1 : 0);
        // A reset runs one change event; opening the menu without choosing runs none.
        EXPECT_EQ(changes.count, c.menu ? 0 : 1);
        ClearWindow();
    }
}

TEST_F(CheckBoxes, TheMenuListsDefaultValueAndHelpWhenThereIsHelp) {
    ZCheckBox* box = Add("B");
    // The event is built by hand and given to RightClick directly, so the window does not have to
    // be shown. It carries no modifiers.
    ZInputEvent click;
    click.code = EventRightUp;
    box->RightClick(&click);
    ASSERT_EQ(menus.listed.size(), 1u);
    ASSERT_EQ(menus.listed[0].size(), 1u); // no help text, no "Help"
    EXPECT_EQ(menus.listed[0][0].caption, N("Default value"));
    EXPECT_EQ(menus.listed[0][0].description, N("Resets the parameter to its default value."));
    EXPECT_EQ(menus.listed[0][0].icon, 116);
    // This is the answer the menu gives when the item is chosen: 1 resets the box and 2, below,
    // shows the help.
    EXPECT_EQ(menus.listed[0][0].result, 1);
    EXPECT_EQ(menus.owners[0], box);

    // The second item depends on the help text, which is looked up each time the menu opens; the
    // same box now lists two.
    box->SetHelp(N("Turns the thing on."));
    box->RightClick(&click);
    ASSERT_EQ(menus.listed[1].size(), 2u);
    EXPECT_EQ(menus.listed[1][1].caption, N("Help"));
    EXPECT_EQ(menus.listed[1][1].description, N("Displays information about the parameter."));
    EXPECT_EQ(menus.listed[1][1].icon, 30);
    EXPECT_EQ(menus.listed[1][1].result, 2);
}

TEST_F(CheckBoxes, TheMenuAnswersResetShowHelpOrNothing) {
    // Only an answer that does something makes RightClick return true. Showing help counts, though
    // the state stays at 1; 0 means nothing was chosen.
    const struct {
        int32_t answer;
        bool result;
        uint8_t after;
        size_t helps;
    } cases[] = {{1, true, 0, 0}, {2, true, 1, 1}, {0, false, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        helped.clear();
        uint8_t owner = 1;
        ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
        // The constructor took 1 from owner as the default, and a reset to 1 would not be visible.
        box->defaultState = 0;
        box->SetHelp(N("Help text."));
        menus.answer = c.answer;
        ZInputEvent click;
        click.code = EventRightUp;
        EXPECT_EQ(box->RightClick(&click), c.result);
        EXPECT_EQ(owner, c.after);
        EXPECT_EQ(helped.size(), c.helps);
        ClearWindow();
    }
}

TEST_F(CheckBoxes, ResettingABoxAtItsDefaultDoesNothing) {
    uint8_t owner = 1;
    ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
    // The box already stands at its default of 1, so the reset reports false and no event runs.
    EXPECT_FALSE(box->RightClick(nullptr));
    EXPECT_EQ(changes.count, 0);
    owner = 0;
    EXPECT_TRUE(box->RightClick(nullptr)); // without an event: reset, no menu
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(menus.listed.empty());
}

// --- Groups ---

TEST_F(CheckBoxes, GroupsKeepOneMemberChecked) {
    ZCheckBox* a = Add("A", ZCheckStateBinding(0));
    ZCheckBox* b = Add("B", ZCheckStateBinding(1));
    ZCheckBox* c = Add("C", ZCheckStateBinding(1));
    ZCheckBoxGroup group;
    group.Add(a);
    // Adding takes the first checked box as current. An unchecked one joins the group but leaves
    // it without a current box.
    EXPECT_EQ(group.current, nullptr); // an unchecked first box is not current
    group.Add(b);
    EXPECT_EQ(group.current, b);
    c->stateChanged = false;
    group.Add(c); // checked, but the group has a current box
    // The group keeps the box it already has, so the newcomer loses its check. That happens on
    // joining and without a change event.
    EXPECT_EQ(c->GetState(), 0);
    EXPECT_TRUE(c->stateChanged);
    EXPECT_TRUE(c->IsRadioButton());

    group.SetCurrent(a);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(group.current, a);
    // Toggling a checked member keeps it checked; toggling another moves the check.
    a->Toggle();
    EXPECT_EQ(a->GetState(), 1);
    // Toggling goes through the group: c is checked, a is unchecked and current moves, yet the
    // event runs once, for the toggled box alone.
    c->Toggle();
    EXPECT_EQ(c->GetState(), 1);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(group.current, c);
    // Two toggles, two events, including the one on a, which was checked already. Adding boxes and
    // SetCurrent ran none.
    EXPECT_EQ(changes.count, 2);

    group.Free();
    EXPECT_TRUE(group.members.empty());
    EXPECT_EQ(c->GetState(), 1); // the boxes are not touched
}

// --- Images ---

TEST_F(CheckBoxes, StateImagesAreOfferedOnlyWhenUsed) {
    ZCheckBox* box = Add("B");
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_EQ(box->GetStateImage(s), nullptr) << s;
    box->SetStateImage(2, ZCaptionPtr(N("?")));
    ASSERT_NE(box->GetStateImage(2), nullptr);
    EXPECT_EQ(ZCaptions::GetText(*box->GetStateImage(2)), N("?"));
    // Once an image is set, the caption for that state is the very same object and not a copy.
    EXPECT_EQ(box->GetStateCaption(2), box->GetStateImage(2));
    // Valid states are 0 to 2; these are the values just below and above that range and the
    // largest byte. Each must throw instead of reading past the images.
    for (int32_t s : {-1, 3, 255}) {
        try {
            box->GetStateImage(s);
            ADD_FAILURE() << s << " gave no error";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage(), N("Invalid checkbox state to get image to."));
        }
    }
}

// --- Element and state ---

TEST_F(CheckBoxes, TheElementReadsItsAttributes) {
    ZXMLItem root(N("window"));
    ZXMLItem* element = root.AddSubItem(N("checkbox"));
    element->SetAttribute(ZHashedName::FromNarrow("id"), ZVariant(N("Opt")));
    element->SetAttribute(ZHashedName::FromNarrow("text"), ZVariant(N("Option")));
    element->SetAttribute(ZHashedName::FromNarrow("threestate"), ZVariant(N("1")));
    element->SetAttribute(ZHashedName::FromNarrow("default"), ZVariant(N("1")));
    element->SetAttribute(ZHashedName::FromNarrow("check"), ZVariant(N("1")));
    element->SetAttribute(ZHashedName::FromNarrow("radiobutton"), ZVariant(N("1")));
    // The root stands for the window and is not built itself; its sub-items become the window's
    // children.
    ZControl::CreateChildren(window.get(), root, true);
    auto* box = dynamic_cast<ZCheckBox*>(testsupport::FindControl(window.get(), "Opt"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->threeState);
    EXPECT_TRUE(box->radioButton);
    EXPECT_EQ(box->defaultState, 1);
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_EQ(box->ControlType, 10);
    EXPECT_EQ(box->LayoutRatio.y, 0);
    EXPECT_EQ(box->alpha, 180);
    EXPECT_FALSE(box->flags.upperCaseText);
    EXPECT_EQ(ZCaptions::GetText(box->GetCaption()), N("Option"));
    // The box is also placed in the window's last layout, without a separate InsertControl.
    EXPECT_EQ(box->OwnerLayout, window->Layouts.back().get());

    ZXMLItem plain(N("window"));
    // An element without attributes must still give a usable box, with an empty name, state 0 and
    // the usual text layout 24.
    plain.AddSubItem(N("checkbox"));
    ClearWindow();
    ZControl::CreateChildren(window.get(), plain, true);
    ASSERT_EQ(window->Children.size(), 1u);
    auto* bare = dynamic_cast<ZCheckBox*>(window->Children[0]);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->name.IsEmpty());
    EXPECT_EQ(bare->GetState(), 0);
    EXPECT_EQ(bare->GetCaption()->textAlignment, 24);
}

TEST_F(CheckBoxes, StateIsSavedAndLoadedAndADamagedOneIsLimited) {
    uint8_t owner = 2;
    ZCheckBox* box = Add("B", ZCheckStateBinding::Share(&owner));
    box->threeState = true;
    ZXMLItem saved(N("B"));
    EXPECT_TRUE(box->SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(ZHashedName::FromNarrow("check")));
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // check above has to come first.
    EXPECT_EQ(saved.GetAttribute().ToInt(), 2);

    // Loading limits the number as the constructor does: "3" gives 2, "128" gives 1, and "-1" is
    // 255 as a byte and so also 1. A missing attribute gives the default, which is the 2 that
    // owner held when the box was made.
    const struct {
        const char* text; // none: the attribute is missing
        uint8_t loaded;
    } cases[] = {{"0", 0},   {"1", 1},   {"2", 2},  {"3", 2},    {"127", 2},
                 {"128", 1}, {"255", 1}, {"-1", 1}, {nullptr, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        ZXMLItem element(N("B"));
        if (c.text) element.SetAttribute(ZHashedName::FromNarrow("check"), ZVariant(N(c.text)));
        // Each case starts from 1, so a result of 0 or 2 must come from loading. For the cases
        // that end at 1, the changed flag shows that loading took place.
        owner = 1;
        box->stateChanged = false;
        box->LoadState(element);
        EXPECT_EQ(owner, c.loaded);
        EXPECT_TRUE(box->stateChanged);
        // The style can paint every state that loading leaves.
        EXPECT_NO_THROW(box->GetStateCaption(box->GetCheckState()));
    }
    owner = 0;
    box->OnStateMissing();
    EXPECT_EQ(owner, 2);
    // Neither loading nor falling back to the default runs the change event, so restoring a window
    // does not look like input.
    EXPECT_EQ(changes.count, 0);
}

} // namespace checkboxtest
