// Buttons: clicks by mouse and Enter, default buttons, modal buttons in
// windows run by the answerer, radio groups, the four captions, the overlay
// of buttons without a body, saved state, layout attributes and the
// standard kinds; and the repeater's periods on the manual clock.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZTimer.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace buttontest {

using controltest::ControlTest;
using testsupport::N;

// Counts the calls of a button's click event and the control's change event.
struct Clicks : ZEventReceiver {
    // The point of each click in the order the handlers ran, so the size of the vector is the
    // click count and one member answers both how often and where.
    std::vector<ZPoint> points;
    int32_t changes = 0;
    void OnClick(ZControlEventArgs& args) { points.push_back(args.point); }
    void OnChange(ZNotifyEventArgs&) { ++changes; }
    // Connects both events of one button. Clicks made before this call are not counted, which lets
    // a test press or restyle first and then watch only for what follows.
    void Watch(ZButton* button) {
        button->OnClick.Connect(this, &Clicks::OnClick);
        button->OnChange().Connect(this, &Clicks::OnChange);
    }
};

class Buttons : public ControlTest {
protected:
    // A button of the window's layout, 80 x 24 at least.
    template <class B = ZButton, class... A> B* Add(const char* name, A&&... args) {
        // The button is created with the window as its parent and then placed by the window's last
        // layout, so the window must already have one: back() on an empty list is undefined. B
        // picks the class, which lets the repeater tests use the same path, and the further
        // arguments go to B's constructor unchanged.
        auto* b = new B(window.get(), N(name), std::forward<A>(args)...);
        b->MinClientSize = ZPoint{80, 24};
        b->LayoutRatio = ZPoint{0, 0};
        window->Layouts.back()->InsertControl(b);
        return b;
    }
    // A point two pixels in from the lower right limits of the window, (198, 118) for one of 200 x
    // 120. It still belongs to the window but must stay clear of the button under test, so a
    // button that filled the window would spoil the "released outside" case.
    ZPoint Outside() { return ZPoint{window->Size.x - 2, window->Size.y - 2}; }
};

// --- Mouse and keys ---

TEST_F(Buttons, MouseClicksNeedAPressAndAReleaseOnTheButton) {
    struct Case {
        const char* name;
        uint8_t modifiers;
        bool releaseInside;
        int32_t clicks;
    };
    // The refusal concerns the exact pair Ctrl and Alt, not the presence of those two bits: Ctrl
    // alone clicks, and adding Shift to the pair makes the button accept the mouse again. A bit
    // test in place of a comparison would fail the last case.
    const Case cases[] = {
        {"plain", 0, true, 1},
        {"released outside", 0, false, 0},
        {"Ctrl", kModifierCtrl, true, 1},
        {"Ctrl and Alt do nothing", kModifierCtrl | kModifierAlt, true, 0},
        {"Ctrl, Alt and Shift", kModifierCtrl | kModifierAlt | kModifierShift, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied window, so the button of the case before can neither
        // take the mouse nor shift the new one.
        ClearWindow();
        ZButton* b = Add("B", ZCaptionPtr(N("Go")));
        Show();
        Clicks seen;
        seen.Watch(b);
        const ZPoint at = testsupport::CentreOf(b);
        auto input = Input();
        input.Press(at, c.modifiers);
        // With Ctrl and Alt the press itself is refused, so the missing click is settled here and
        // not at the release. In the "released outside" case the press is taken and the release
        // drops it.
        EXPECT_EQ(b->mousePressed, c.modifiers != (kModifierCtrl | kModifierAlt));
        input.Release(c.releaseInside ? at : Outside(), c.modifiers);
        EXPECT_FALSE(b->mousePressed);
        EXPECT_FALSE(b->IsDown());
        // Clicks are posted rather than raised inside Release(). Counting before the queue has run
        // would see none, even for a good click.
        RunPosted();
        EXPECT_EQ((int32_t)seen.points.size(), c.clicks);
        EXPECT_EQ(seen.changes, c.clicks);
        // points is empty in the cases that expect no click, so the first element may be read only
        // under this check.
        if (c.clicks) {
            EXPECT_EQ(seen.points[0], at);
        }
    }
}

TEST_F(Buttons, EnterClicksTheFocusedButtonOnRelease) {
    ZButton* b = Add("B", ZCaptionPtr(N("Go")));
    Show();
    Clicks seen;
    seen.Watch(b);
    // Key input goes to the focused control, so without this the button would not see Enter at
    // all; it is not a default button here.
    b->SetFocus();
    auto input = Input();
    input.KeyDown(kKeyReturn);
    EXPECT_TRUE(b->keyPressed);
    uint8_t state;
    // Bit 8 of the state flags is the pressed look. Holding Enter shows it just as a switched
    // button does in SwitchStatesBindToAnOwnersBool.
    EXPECT_TRUE(b->GetStateFlags(&state) & 8);
    // The queue is run while the key is still down. Otherwise the empty list below would prove
    // nothing, since a click posted too early would still be waiting.
    RunPosted();
    EXPECT_TRUE(seen.points.empty());
    input.KeyUp(kKeyReturn);
    EXPECT_FALSE(b->keyPressed);
    RunPosted();
    EXPECT_EQ(seen.points.size(), 1u);
    // A release whose press went elsewhere clicks as well.
    input.KeyUp(kKeyReturn);
    RunPosted();
    EXPECT_EQ(seen.points.size(), 2u);
    // Other keys are not the button's.
    input.PressKey('A');
    RunPosted();
    EXPECT_EQ(seen.points.size(), 2u);
}

TEST_F(Buttons, EnterAnywherePressesTheFirstDefaultButton) {
    // A control that is no button holds the focus, so Enter has to find its way to a default
    // button through the window's list.
    auto* field = new windowtest::Probe(window.get(), "Field", ZRect{0, 0, 49, 19});
    window->Layouts.back()->InsertControl(field);
    ZButton* first = Add("First", ZCaptionPtr(N("Ok")));
    ZButton* second = Add("Second", ZCaptionPtr(N("Also")));
    first->SetDefault();
    second->SetDefault();
    EXPECT_TRUE(first->isDefault);
    EXPECT_EQ(first->FontIndex, 1);
    // The window keeps its default buttons in the order of the SetDefault() calls. Both stay in
    // the list, and Enter goes to the front one, which is why the second never gets a click below.
    EXPECT_EQ(window->WindowFields().DefaultButtons, (std::vector<ZControl*>{first, second}));
    Show();
    field->SetFocus();
    Clicks one, two;
    one.Watch(first);
    two.Watch(second);
    Input().KeyDown(kKeyReturn);
    // The default button takes the key press as its own although the focus is on the field, so it
    // goes through the same down and up steps as a focused button.
    EXPECT_TRUE(first->keyPressed);
    Input().KeyUp(kKeyReturn);
    RunPosted();
    EXPECT_EQ(one.points.size(), 1u);
    EXPECT_TRUE(two.points.empty());
    // Enter down on a focused button, up elsewhere: the default button's click.
    second->SetFocus();
    Input().KeyDown(kKeyReturn);
    // Moving the focus between down and up splits the key stroke: the second button saw the press,
    // but the release arrives while the field has the focus and is passed to the first default
    // button. That release clicks without a press of its own, so the first button's count goes
    // from 1 to 2.
    field->SetFocus();
    Input().KeyUp(kKeyReturn);
    RunPosted();
    EXPECT_EQ(one.points.size(), 2u);
    EXPECT_TRUE(two.points.empty());
}

TEST_F(Buttons, ARestyleEndsAPress) {
    ZButton* b = Add("B", ZCaptionPtr(N("Go")));
    Show();
    Input().Press(testsupport::CentreOf(b));
    ASSERT_TRUE(b->mousePressed);
    // A new style clears the press while the mouse button is still held. The release that follows
    // on the same spot finds no press to complete, so it must not click.
    b->UpdateStyle();
    EXPECT_FALSE(b->mousePressed);
    Clicks seen;
    seen.Watch(b);
    Input().Release(testsupport::CentreOf(b));
    RunPosted();
    EXPECT_TRUE(seen.points.empty());
}

// --- Modal windows ---

class ModalButtons : public Buttons {
protected:
    // A dialog with "Ok" and "Cancel" made through the window's button row.
    std::unique_ptr<ZControl> Dialog(const char* name, int32_t defaultSelector) {
        auto dialog = MakeWindow(name, ZPoint{200, 120}, window.get());
        // The focus goes to the field, not to a button.
        ZLayout::Make<ZLinearLayout>(dialog.get(), ZLinearLayout::kVertical);
        dialog->Layouts.back()->InsertControl(
            new windowtest::Probe(dialog.get(), "Field", ZRect{0, 0, 49, 19}));
        ZControl* ok = nullptr;
        // One call makes both buttons: Cancel is returned and Ok comes back through the pointer. A
        // selector of 0 makes Ok the default and 1 makes Cancel the default, as the tests below
        // rely on.
        ZControl* cancel = dialog->AddCancelButton(defaultSelector, &ok);
        // The scripts look the buttons up by these names, so they must be set before a step such
        // as Click("Dialog", "Ok") runs.
        ok->name = N("Ok");
        cancel->name = N("Cancel");
        return dialog;
    }
};

TEST_F(ModalButtons, TheButtonsOfARowEndTheirWindowWithTheirValues) {
    Show();
    struct Case {
        const char* name;
        std::function<void(testsupport::ModalAnswerer&)> script;
        int32_t result;
    };
    // Ok ends the loop with 1 and Cancel with 2. Escape gives 2 without any click by the script,
    // and Enter gives 1 because the dialog is built with selector 0. The last case uses 4, which
    // neither button returns, so the result can have come only from the script.
    const Case cases[] = {
        {"Ok clicked", [](auto& a) { a.Click("Dialog", "Ok"); }, 1},
        {"Cancel clicked", [](auto& a) { a.Click("Dialog", "Cancel"); }, 2},
        {"Enter presses the default", [](auto& a) { a.PressKey("Dialog", kKeyReturn); }, 1},
        {"Escape", [](auto& a) { a.PressKey("Dialog", kKeyEscape); }, 2},
        {"ended by the script", [](auto& a) { a.End("Dialog", 4); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = Dialog("Dialog", 0);
        auto* ok = dynamic_cast<ZButton*>(testsupport::FindControl(dialog.get(), "Ok"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->modalValue, 1);
        EXPECT_TRUE(ok->isDefault);
        // The answerer and its steps must be in place before ShowModal(), which does not return
        // until the window has ended; nothing after that call could still feed the loop.
        testsupport::ModalAnswerer answerer(*headless);
        c.script(answerer);
        EXPECT_EQ(dialog->ShowModal(), c.result);
        // The result alone would not show that the whole script was used; this also fails if a
        // step was left over.
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(ModalButtons, AModalButtonRunsItsHandlersBeforeTheLoopEnds) {
    Show();
    auto dialog = MakeWindow("Box", ZPoint{200, 120}, window.get());
    ZLayout::Make<ZLinearLayout>(dialog.get(), ZLinearLayout::kHorizontal);
    auto* cancel = new ZButton(dialog.get(), N("Cancel"), kStandardCancel);
    auto* process = new ZButton(dialog.get(), N("Process"), kStandardProcess);
    dialog->Layouts.back()->InsertControl(cancel);
    dialog->Layouts.back()->InsertControl(process);
    // Collects what the handlers saw in one list, so a single comparison checks both their order
    // and the state of the dialog at the time. The dialog pointer must be set before the loop
    // starts, as OnCancel reads it.
    struct Order : ZEventReceiver {
        std::vector<std::string> seen;
        ZControl* dialog = nullptr;
        void OnCancel(ZControlEventArgs&) {
            seen.push_back(dialog->flags.running ? "cancel while running" : "late");
        }
        void OnProcess(ZControlEventArgs&) { seen.push_back("process"); }
    } order;
    order.dialog = dialog.get();
    cancel->OnClick.Connect(&order, &Order::OnCancel);
    process->OnClick.Connect(&order, &Order::OnProcess);

    testsupport::ModalAnswerer answerer(*headless);
    // "Process" ends nothing: its click waits in the queue; "Cancel" ends with 2.
    answerer.Click("Box", "Process").Then("Box", [&](ZHeadlessWindowSystem&, ZControl*) { RunPosted(); });
    answerer.Click("Box", "Cancel");
    // Process has the modal value 0, so its click leaves the loop running, and the step after it
    // runs the queue so that its handler comes first. Cancel carries 2, which ends the loop.
    EXPECT_EQ(dialog->ShowModal(), 2);
    // "late" would stand here if Cancel's handler ran after the running flag was cleared. A
    // handler may therefore still treat the dialog as open.
    EXPECT_EQ(order.seen, (std::vector<std::string>{"process", "cancel while running"}));
}

TEST_F(ModalButtons, ALoopWithoutAStepFailsNamingItsWindow) {
    Show();
    auto dialog = Dialog("Forgotten", 0);
    int32_t result = 0;
    // The macro passes only if its statement raises one nonfatal failure containing the given
    // text. The nonfatal form runs the statement in place, so it may write to the local result;
    // the fatal form could not use a local variable.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ModalAnswerer answerer(*headless);
            result = dialog->ShowModal();
        },
        "window \"Forgotten\" has no step left");
    // The failure must not leave the test hanging: the loop is still ended, with 2, the value of
    // Cancel. result began at 0, so the 2 comes from ShowModal().
    EXPECT_EQ(result, 2);
}

TEST_F(ModalButtons, ABudgetOfIdlePassesEndsALoopThatNeverFinishes) {
    Show();
    auto dialog = Dialog("Endless", 0);
    int32_t result = 0;
    // Ten steps are queued against a budget of 5, so the script cannot run dry first. The failure
    // is then the one about the budget and not the one about a window without steps.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ModalAnswerer answerer(*headless, 5);
            for (int32_t i = 0; i < 10; ++i)
                answerer.Advance("Endless", 10);
            result = dialog->ShowModal();
        },
        "used up the budget of 5 idle passes");
    EXPECT_EQ(result, 2);
}

TEST_F(ModalButtons, ScriptsAreFoundByTitleAsWellAsByName) {
    Show();
    auto dialog = Dialog("Named", 1);
    dialog->SetCaption(N("A title"), 0);
    testsupport::ModalAnswerer answerer(*headless);
    answerer.PressKey("A title", kKeyReturn); // "Cancel" is the default this time
    EXPECT_EQ(dialog->ShowModal(), 2);
    // asked holds the title and not the name "Named", so once a caption is set, that is what a
    // window is recorded under here.
    EXPECT_EQ(answerer.asked, std::vector<std::string>{"A title"});
}

// --- Radio groups and switching ---

TEST_F(Buttons, RadioGroupsSelectOneMember) {
    // start and after are values of the shared group variable, while clicked is an index. They can
    // be compared because member i is given the switched value i; -1 matches no member and so
    // means that none is selected.
    struct Case {
        const char* name;
        int32_t start;
        int32_t clicked; // member index
        bool unswitchable;
        int32_t after;
    };
    const Case cases[] = {
        {"selects another", 0, 2, false, 2},
        {"selected again stays", 1, 1, false, 1},
        {"unswitchable deselects", 1, 1, true, -1},
        {"from none", -1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        int32_t group = c.start;
        ZButton* members[3];
        for (int32_t i = 0; i < 3; ++i) {
            members[i] = Add("R", ZCaptionPtr(ZString::FromNarrow(std::to_string(i).c_str())));
            // All three members point at the same int, and a member counts as down while that int
            // equals its own switched value. Selecting one thus releases the others without any
            // call between them: with group at 0, a click on member 2 writes 2, and member 0 is up
            // from then on.
            members[i]->SetRadioGroup(&group);
            members[i]->SetSwitchedValue(i);
            members[i]->switchable = true;
            // This decides what a click on the selected member does. With group at 1, a click on
            // member 1 leaves 1 when the flag is off and writes -1, the unswitched value a button
            // starts with, when it is on.
            members[i]->unswitchable = c.unswitchable;
        }
        Show();
        Input().ClickControl(members[c.clicked]);
        EXPECT_EQ(group, c.after);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(members[i]->IsDown(), i == c.after);
    }
}

TEST_F(Buttons, SwitchStatesBindToAnOwnersBool) {
    bool owned = false;
    // Giving a binding to the constructor is enough to make the button switchable. The button then
    // works on the owner's variable, so a click shows up in owned directly.
    ZButton* b = Add("Toggle", ZCaptionPtr(N("T")), ZBoolBinding(&owned));
    EXPECT_TRUE(b->switchable);
    Show();
    Input().ClickControl(b);
    EXPECT_TRUE(owned);
    uint8_t state;
    EXPECT_TRUE(b->GetStateFlags(&state) & 8); // a switched button is drawn pressed
    Input().ClickControl(b);
    EXPECT_FALSE(owned);
    // Binding again: the same target changes nothing, a value is written through.
    EXPECT_FALSE(b->BindSwitchState(ZBoolBinding(&owned)));
    // A binding made from a value is no new target: true is written into the bool already bound,
    // here owned. The return value tells whether anything changed, so the same call repeated gives
    // false.
    EXPECT_TRUE(b->BindSwitchState(ZBoolBinding(true)));
    EXPECT_TRUE(owned);
    EXPECT_FALSE(b->BindSwitchState(ZBoolBinding(true)));
    // An empty binding returns to the button's own bool.
    EXPECT_TRUE(b->BindSwitchState(ZBoolBinding()));
    // The button's own bool was never touched while owned was bound, so it is still false although
    // the owner's is true. Unbinding does not carry the state over.
    EXPECT_FALSE(b->IsSwitched());
    b->SetSwitched(true);
    EXPECT_TRUE(owned); // untouched since
    EXPECT_TRUE(b->IsSwitched());
    EXPECT_TRUE(b->ButtonFields().switched.valueSet); // the changed mark
}

// --- Captions ---

TEST_F(Buttons, TheCaptionShownFollowsStateAndRoom) {
    ZButton b(window.get(), N("B"), ZCaptionPtr(N("main")));
    b.SetSwitchedCaption(ZCaptionPtr(N("switched")));
    b.SetAlternateCaption(ZCaptionPtr(N("alternate")));
    b.SetLargeCaption(ZCaptionPtr(N("a large one")));
    // The large caption is measured through a drawer before it is chosen, so the cases below pass
    // either this one or null.
    ZDrawerToZBitmap drawer(&b, style);
    const int32_t large = Width("a large one");
    struct Case {
        const char* name;
        bool largeEnabled, alternate, switched;
        ZSize room;
        bool withDrawer;
        const char* shown;
    };
    // The room cases sit on the limits: exactly the text's width and 12 high is enough, while one
    // pixel less either way falls back to "main". Without a drawer or a room the large caption is
    // out, whatever the flag says. After it come the alternate caption, the switched one and the
    // main one, in that order.
    const Case cases[] = {
        {"plain", false, false, false, {200, 40}, true, "main"},
        {"large with room", true, false, false, {large, 12}, true, "a large one"},
        {"large too narrow", true, false, false, {large - 1, 12}, true, "main"},
        {"large too low", true, false, false, {large, 11}, true, "main"},
        {"large without a drawer", true, false, false, {200, 40}, false, "main"},
        {"large without room given", true, false, false, {0, 0}, true, "main"},
        {"switched", false, false, true, {200, 40}, true, "switched"},
        {"alternate first", false, true, true, {200, 40}, true, "alternate"},
        {"large before all", true, true, true, {200, 40}, true, "a large one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.largeCaptionEnabled = c.largeEnabled;
        b.BindAlternateState(ZBoolBinding(c.alternate));
        // The state is set in the fields directly, so the case controls it without making the
        // button switchable or clicking it.
        b.EditButtonFields().switched.Set(c.switched);
        const ZCaptionPtr shown = b.GetCaption(c.withDrawer ? &drawer : nullptr, c.room);
        EXPECT_EQ(ZCaptions::GetText(shown).ToStdString(), c.shown);
    }
    // Measuring takes no room into account: never the large caption.
    b.largeCaptionEnabled = true;
    b.BindAlternateState(ZBoolBinding(false));
    b.EditButtonFields().switched.Set(false);
    int32_t width = 0, height = 0;
    // The large caption is enabled here, yet the width must be that of "main". A button measured
    // by its large caption would ask for the room that is meant to decide whether that caption
    // fits.
    b.MeasureContent(width, height);
    EXPECT_EQ(width, Width("main"));
    // Every caption set is centred; a cleared switched caption is not shown.
    EXPECT_EQ(ZCaptions::Fields(b.ButtonFields().switchedCaption.Get()).alignment, 0);
    EXPECT_EQ(ZCaptions::Fields(b.GetCaption().Get()).alignment, 0);
    b.EditButtonFields().switched.Set(true);
    // The state stays switched and only the caption goes, so the fallback to "main" comes from the
    // missing caption and not from a change of state.
    b.ClearSwitchedCaption();
    EXPECT_EQ(ZCaptions::GetText(b.GetCaption(nullptr, ZSize{})).ToStdString(), "main");
}

// The optional captions start as one shared empty caption: what one button
// changes in its own stays its own.
TEST_F(Buttons, OptionalCaptionsStartEmptyAndChangeAlone) {
    ZButton a(window.get(), N("A"), ZCaptionPtr(N("a")));
    ZButton b(window.get(), N("B"), ZCaptionPtr(N("b")));
    // Asking to edit gives this button fields of its own, while b goes on reading the shared
    // defaults. A write that reached the shared empty caption would show up in b and in
    // EmptyCaption() below.
    ZButtonFields& fields = a.EditButtonFields();
    for (ZCaptionPtr* caption : {&fields.switchedCaption, &fields.alternateCaption, &fields.largeCaption}) {
        EXPECT_TRUE(ZCaptions::IsEmpty(*caption));
        caption->Edit().text = N("changed");
    }
    // Replaces the large caption edited in the loop, so the end of the test finds "large" there
    // and "changed" in the switched caption: setting one does not disturb the others.
    a.SetLargeCaption(ZCaptionPtr(N("large")));
    const ZButtonFields& defaults = b.ButtonFields();
    for (const ZCaptionPtr* caption :
         {&defaults.switchedCaption, &defaults.alternateCaption, &defaults.largeCaption})
        EXPECT_TRUE(ZCaptions::IsEmpty(*caption));
    // Reading them made no fields of its own.
    EXPECT_EQ(b.ExistingButtonFields(), nullptr);
    EXPECT_TRUE(ZCaptions::IsEmpty(ZButton::EmptyCaption()));
    EXPECT_EQ(ZCaptions::GetText(a.ButtonFields().switchedCaption).ToStdString(), "changed");
    EXPECT_EQ(ZCaptions::GetText(a.ButtonFields().largeCaption).ToStdString(), "large");
    // A switched button without a switched caption shows its own.
    b.EditButtonFields().switched.Set(true);
    EXPECT_EQ(ZCaptions::GetText(b.GetCaption(nullptr, ZSize{})).ToStdString(), "b");
}

// A button centres its caption; one already centred is shared, not copied,
// and the giver's later changes never reach the button.
TEST_F(Buttons, ACentredCaptionIsSharedAndStaysTheButtons) {
    ZCaptionPtr centred(N("centred"));
    ZCaptions::SetAlignment(centred.Edit(), 0);
    ZCaptionPtr other(N("other"));
    ZButton a(window.get(), N("A"), centred);
    ZButton b(window.get(), N("B"), other);
    EXPECT_TRUE(a.GetCaption().SharesWith(centred));
    EXPECT_FALSE(b.GetCaption().SharesWith(other));
    EXPECT_EQ(ZCaptions::Fields(a.GetCaption().Get()).alignment, 0);
    EXPECT_EQ(ZCaptions::Fields(b.GetCaption().Get()).alignment, 0);
    // The button centred a copy of its own, so the caption handed in keeps the alignment it came
    // with and the giver can still use it elsewhere.
    EXPECT_NE(ZCaptions::Fields(other.Get()).alignment, 0);
    // Edit() on a caption that is shared gives this handle its own copy before the write. Button a
    // keeps the old one and still reads "centred".
    centred.Edit().text = N("changed");
    EXPECT_EQ(ZCaptions::GetText(a.GetCaption()).ToStdString(), "centred");
}

// Every field of a button a reader can see, its place in the tree and its
// caption included.
std::string Fields(ZButton& b) {
    // Two buttons are compared through one string each, so a failure prints every value on both
    // sides. The button must have a parent, which is read without a check. A new field that
    // readers can see belongs in this list, or a difference in it goes unnoticed.
    std::string out = b.name.ToStdString() + " mode " + std::to_string(b.name.Mode());
    // Each value is cast to a 64-bit integer before it is printed, which cuts off fractions. That
    // is why PlasticRatio is multiplied by 1000 below: 0.25 would appear as 0, but is listed as
    // 250.
    auto add = [&out](auto... values) { ((out += " " + std::to_string((int64_t)values)), ...); };
    for (ZPoint p : {b.Position, b.Size, b.MinimumSize, b.MaximumSize, b.MinClientSize, b.CollapsedSize,
                     b.LayoutOffset, b.Origin, b.LayoutRatio, b.LayoutBorder, b.EffectiveLayoutBorder})
        add(p.x, p.y);
    for (const ZRect& r :
         {b.Rect, b.ClientRect, b.ContentRect, b.VisibleRect, b.DirtyRect, b.PaintRect, b.PendingInvalidRect})
        add(r.left, r.top, r.right, r.bottom);
    add(b.LayoutPlacement, b.LayoutSpace, b.CaptionType, b.ControlType, b.FontIndex, b.HelpFlags,
        b.ColorizeTint.value, b.DirtyFlag, b.PaintFlag, b.PendingFlag, b.SizeLock.load(),
        b.ModalResult.load(), b.PlasticRatio * 1000);
    add(b.modalValue, b.pressedAlpha, b.highlightOverride, b.IsSwitched(), b.IsDown(), b.switchable,
        b.unswitchable, b.largeCaptionEnabled, b.buttonColored, b.isDefault, b.hasSwitchedCaption,
        b.measureWidth, b.measureHeight, b.alpha);
    // The flags are compared as raw bytes so that those not named here count as well. The copy
    // reads 12 bytes, so flags must be at least that large, and anything past the twelfth byte
    // would not be compared.
    unsigned char bits[12];
    std::memcpy(bits, &b.flags, sizeof bits);
    for (unsigned char bit : bits)
        add(bit);
    add((bool)b.flags.enabled, b.flags.paintedState, b.flags.paintedStateCopy);
    out += b.Module == b.GetParent()->Module ? " module" : " other module";
    out += b.GetWindow() == b.GetParent()->GetWindow() ? " window" : " other window";
    const std::vector<ZControl*>& siblings = b.GetParent()->GetChildren();
    // How often the button stands in its parent's list is part of the picture: one linked twice or
    // not at all differs from one linked once. The number of siblings is left out, as it changes
    // while the compared buttons live side by side.
    add(std::count(siblings.begin(), siblings.end(), &b), b.GetChildren().size(), b.Layouts.size());
    // Pointers are listed only as set or null. Their addresses, such as those of neighbours in the
    // tab order, differ between two buttons that are otherwise alike.
    add(b.OwnerLayout != nullptr, b.ClientControl != nullptr, b.Style != nullptr, b.PaintContext != nullptr,
        b.NextInTabOrder != nullptr, b.PreviousInTabOrder != nullptr, b.CaptionHolder != nullptr,
        b.CaptionText.IsEmpty(), b.HelpText.IsEmpty(), b.ExistingEvents() != nullptr,
        b.ExistingPanelFields() != nullptr, b.ExistingWindowFields() != nullptr,
        b.ExistingButtonFields() != nullptr, b.GetVerticalMask() != nullptr);
    const ZCaptionPtr caption = b.GetCaption();
    const ZCaptionFields& f = ZCaptions::Fields(caption.Get());
    out += " [" + ZCaptions::GetText(caption).ToStdString() + "]";
    // The share count reveals a copied caption: a button that made its own copy would show the
    // same text but another count than the one still sharing.
    add(caption.ShareCount(), caption->textAlignment, f.alignment, f.fontIndex);
    return out;
}

// A button of a list made inline (ZButton::Listed, its name written after
// it) is the button the general constructor makes with the same settings
// stored after it: every field a reader sees, under parents that differ in
// tint and in their place in the tree, for types, heights, modal values and
// names that differ.
TEST_F(Buttons, AListedButtonIsTheGeneralButtonWithItsSettings) {
    auto* panel = new ZGenericControl(window.get(), N("Panel"));
    panel->ColorizeTint = ZColor(0xFF203040u);
    auto* inner = new ZGenericControl(panel, N("Inner"));
    inner->ColorizeTint = ZColor(0x80102030u);
    struct Case {
        ZButton::Listed listed;
        const char* name;
    };
    // The cases take in zero sizes, a negative modal value, an empty name and one too long for the
    // string's inline storage, each of which could be stored differently by the shorter
    // constructor.
    const Case cases[] = {
        {{1, 20, 100}, "7"},
        {{8, 24, kModalOk}, "Ok"},
        {{0, 0, -5}, ""},
        {{1, 20, 2099}, "a button named at length, past a string's inline room of sixty units"}};
    ZControl* const parents[] = {window.get(), panel, inner};
    for (ZControl* parent : parents) {
        for (const Case& c : cases) {
            SCOPED_TRACE(parent->name.ToStdString() + " " + c.name);
            // The caption is centred beforehand, and the three handles refer to the same one. Each
            // is moved into its button, so all three buttons should end up sharing it.
            ZCaptionPtr shown(N("Saw 12"));
            ZCaptions::SetAlignment(shown.Edit(), 0);
            ZCaptionPtr again(shown), more(shown);
            ZButton general(parent, N(c.name), std::move(shown), ZButton::CentredCaption{});
            // The general constructor knows nothing of the listed settings, so they are stored by
            // hand here; the button made from c.listed must arrive at the same result in one step.
            general.ControlType = c.listed.controlType;
            general.MinClientSize.y = c.listed.minClientHeight;
            general.modalValue = c.listed.modalValue;
            ZButton listed(parent, std::move(again), c.listed);
            EXPECT_TRUE(listed.name.IsEmpty());
            listed.name = N(c.name);
            EXPECT_EQ(Fields(listed), Fields(general));
            // Its name and a flag written by a setter on the defaults, before
            // it is linked: the same button as the fields written after.
            bool linked = true;
            // linked starts as true and only the setter can make it false, so the check below
            // fails both when the setter runs too late and when it is not called at all. The
            // setter must not count on the control having a window yet.
            ZButton set(parent, std::move(more), c.listed, [&](ZControl& control) {
                const std::vector<ZControl*>& siblings = parent->GetChildren();
                linked = control.Window || std::count(siblings.begin(), siblings.end(), &control) != 0;
                control.name = N(c.name);
                control.flags.clientControl = true;
            });
            EXPECT_FALSE(linked);
            // The flag is added to the general button only now, after it was compared with listed,
            // which does not have it. Earlier, the first comparison would fail.
            general.flags.clientControl = true;
            EXPECT_EQ(Fields(set), Fields(general));
        }
    }
}

TEST_F(Buttons, StandardKindsHaveTheirCaptionIconAndModalValue) {
    struct Case {
        int32_t kind;
        const char* text;
        int32_t icon, modal;
    };
    // Yes and No reuse the icons of Ok and Cancel but return 3 and 4. Close returns 2 like Cancel,
    // so a caller cannot tell the two apart. Kind 6 is no standard kind and gives an empty button:
    // no text, icon -1, modal value 0.
    const Case cases[] = {
        {kStandardOk, "Ok", 45, 1},
        {kStandardCancel, "Cancel", 46, 2},
        {kStandardClose, "Close", 26, 2},
        {kStandardYes, "Yes", 45, 3},
        {kStandardNo, "No", 46, 4},
        {kStandardProcess, "Process", 113, 0},
        {6, "", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZButton b(window.get(), N("S"), c.kind);
        const ZCaptionPtr shown = b.GetCaption();
        EXPECT_EQ(ZCaptions::GetText(shown).ToStdString(), c.text);
        EXPECT_EQ(shown->stdIcon, c.icon);
        EXPECT_EQ(b.modalValue, c.modal);
        // The comparison relies on kStandardProcess being the highest standard kind. One added
        // above it would need this line and the case for 6 changed.
        EXPECT_EQ(b.MinClientSize.y, c.kind <= kStandardProcess ? 24 : 0);
        EXPECT_EQ(b.ControlType, 8);
        EXPECT_TRUE(b.flags.showsHotState);
        EXPECT_FALSE(b.flags.upperCaseText);
        EXPECT_EQ(b.GetCursorAt(ZPoint{}, nullptr), 4);
    }
}

// --- Painting ---

TEST_F(Buttons, ButtonsWithoutABodyDrawTheirOverlay) {
    // Pressing uses the contrasting colour and hovering the plain one. 0x55AAFF is 0x204060 with
    // its largest channel brought up to 255: 96 becomes 255, and by the same factor 64 becomes 170
    // and 32 becomes 85.
    style->colors[1] = ZColor(0xFF204060u); // contrasting: 0xFF55AAFF
    struct Case {
        const char* name;
        bool hot, pressed;
        uint8_t pressedAlpha;
        ZColor expected; // over 0xFF000000
    };
    const Case cases[] = {
        {"idle", false, false, 255, ZColor(0xFF000000u)},
        // a = (256 x 255) >> 8 = 255, then (256 x 230) >> 8 = 230
        {"pressed", false, true, 255, ZColor(0xFF4D99E5u)},
        {"pressed, no overlay", false, true, 0, ZColor(0xFF000000u)},
        // a = (256 x 30) >> 8 = 30 of 0x204060
        {"hot", true, false, 255, ZColor(0xFF04080Bu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZButton b(window.get(), N("B"), ZCaptionPtr(ZString()));
        // Hiding the background changes the control type to 1, the kind without a body, for which
        // the button itself draws the overlay checked here.
        b.ShowBackground(false);
        EXPECT_EQ(b.ControlType, 1);
        b.Size = ZPoint{6, 6};
        b.flags.hot = c.hot;
        b.mousePressed = c.pressed;
        b.pressedAlpha = c.pressedAlpha;
        ZBitmap picture;
        picture.SetSize(ZSize{6, 6});
        picture.Fill(ZColor(0xFF000000u));
        ZDrawerToZBitmap drawer(&b, style);
        drawer.SetTarget(&picture);
        // The right and bottom edges are inclusive, so 0 to 5 covers all six pixels of the
        // picture.
        drawer.SetClipRect(ZRect{0, 0, 5, 5});
        EXPECT_TRUE(b.PaintStyleParts(&drawer));
        const ZColor got = picture.At(2, 2);
        // A difference of 1 per channel is allowed for rounding in the blend. Over black the
        // result is the overlay scaled by its alpha: for "pressed" the green is 170 x 230 / 255 =
        // 153.3, expected as 0x99, which is 153.
        EXPECT_NEAR(got.R(), c.expected.R(), 1);
        EXPECT_NEAR(got.G(), c.expected.G(), 1);
        EXPECT_NEAR(got.B(), c.expected.B(), 1);
        // The highlight needs both the press and a full pressedAlpha; at 0 the pressed button
        // draws no overlay and is not highlighted either.
        EXPECT_EQ(b.flags.highlightBackground, c.pressed && c.pressedAlpha == 255);
    }
}

TEST_F(Buttons, TheHighlightOverrideCombinesWithThePaintState) {
    ZButton b(window.get(), N("B"), ZCaptionPtr(ZString()));
    b.ShowBackground(false);
    b.Size = ZPoint{4, 4};
    ZDrawerToZBitmap drawer(&b, style);
    ZBitmap picture;
    picture.SetSize(ZSize{4, 4});
    drawer.SetTarget(&picture);
    for (int8_t over : {0, 1})
        for (bool painted : {false, true}) {
            b.highlightOverride = over;
            b.flags.paintedState = painted;
            b.PaintStyleParts(&drawer);
            // Comparing two bools with != is an exclusive or. An override of 0 follows
            // paintedState, and 1 turns it round: with 1 and a painted state of true, the
            // highlight is off.
            EXPECT_EQ(b.flags.highlightBackground, (over == 1) != painted) << (int)over << painted;
        }
}

TEST_F(Buttons, ColouredSwitchesTintTheirBodyGreenOrRed) {
    ZButton b(window.get(), N("B"), ZCaptionPtr(N("x")));
    b.switchable = b.buttonColored = true;
    ZDrawerToZBitmap drawer(&b, style);
    b.PaintStyleParts(&drawer);
    EXPECT_EQ(b.ColorizeTint.value, 0xFFFF0000u);
    b.SetSwitched(true);
    // The tint is read after a fresh paint, as painting is what picks it from the switched state:
    // red when off, green when on.
    b.PaintStyleParts(&drawer);
    EXPECT_EQ(b.ColorizeTint.value, 0xFF00FF00u);
    EXPECT_EQ(style->painted.back(), &b);
}

// --- State and properties ---

TEST_F(Buttons, TheSwitchedStateIsSavedAndLoaded) {
    struct Case {
        const char* name;
        bool radio, switchable, switched;
        const char* stored; // nullptr: no key
    };
    const Case cases[] = {
        {"plain writes nothing", false, false, false, nullptr},
        {"switchable off", false, true, false, "0"},
        {"switchable on", false, true, true, "1"},
        {"radio selected", true, false, true, "1"},
        {"radio not selected", true, false, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The radio button keeps its initial switched value, which is 0. A group of 0 therefore
        // means selected, and 5 matches nothing.
        int32_t group = c.switched ? 0 : 5;
        ZButton b(window.get(), N("B"), ZCaptionPtr(N("x")));
        // Turned off so that the result of SaveState() speaks for the button's own key, which the
        // plain case expects to be missing.
        b.flags.saveSubControlState = false;
        b.switchable = c.switchable;
        if (c.radio) b.SetRadioGroup(&group);
        if (c.switchable) b.SetSwitched(c.switched);
        ZXMLItem element(N("B"));
        EXPECT_EQ(b.SaveState(element), c.stored != nullptr);
        EXPECT_EQ(element.HasAttribute(ZHashedName::FromNarrow("switched")), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(element.GetAttribute().ToString().ToStdString(), c.stored);
        }

        // Loaded into a fresh state: the saved state comes back.
        if (c.radio) group = 5;
        // The state is turned round before loading, so the expected value can only come from the
        // element. For radio buttons the group is set to 5 in the same way, and loading "1" has to
        // select the button again.
        if (c.switchable) b.EditButtonFields().switched.Set(!c.switched);
        b.LoadState(element);
        EXPECT_EQ(b.IsSwitched(), c.switched);
    }
    // A switchable button without the key keeps its state.
    ZButton keeps(window.get(), N("K"), ZCaptionPtr(N("x")));
    keeps.switchable = true;
    keeps.SetSwitched(true);
    ZXMLItem empty(N("K"));
    keeps.LoadState(empty);
    EXPECT_TRUE(keeps.IsSwitched());
}

TEST_F(Buttons, LayoutAttributesSetTheButton) {
    auto layout = controltest::ParseXml(
        "<w><vertical>"
        "<button id=\"a\" text=\"A\" switchable=\"1\" unswitchable=\"1\" buttoncolored=\"1\" switched=\"1\""
        " switchedvalue=\"3\" unswitchedvalue=\"7\" modalvalue=\"Cancel\" showbackground=\"0\"/>"
        "<button id=\"b\" text=\"B\" modalvalue=\"whatever\"/>"
        "<button id=\"c\" text=\"C\" modalvalue=\"YES\"/>"
        "<repeaterbutton id=\"r\" text=\"R\"/>"
        "</vertical></w>");
    // The element name picks the class, and the attributes go through the same fields the other
    // tests set by hand. Modal values are given by name without regard to case, so "Cancel"
    // becomes 2 and "YES" becomes 3, while an unknown word leaves 0 and the button ends no window.
    ZControl::CreateChildren(window.get(), *layout, false);
    auto* a = dynamic_cast<ZButton*>(testsupport::FindControl(window.get(), "a"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->switchable && a->unswitchable && a->buttonColored);
    EXPECT_TRUE(a->IsSwitched());
    EXPECT_EQ(a->ButtonFields().switchedValue, 3);
    EXPECT_EQ(a->ButtonFields().unswitchedValue, 7);
    EXPECT_EQ(a->modalValue, 2);
    EXPECT_EQ(a->ControlType, 1);
    EXPECT_EQ(ZCaptions::Fields(a->GetCaption().Get()).alignment, 0);
    EXPECT_EQ(dynamic_cast<ZButton*>(testsupport::FindControl(window.get(), "b"))->modalValue, 0);
    EXPECT_EQ(dynamic_cast<ZButton*>(testsupport::FindControl(window.get(), "c"))->modalValue, 3);
    auto* r = dynamic_cast<ZRepeaterButton*>(testsupport::FindControl(window.get(), "r"));
    ASSERT_NE(r, nullptr);
    // The periods a repeater starts with, in milliseconds. The timing test below depends on both:
    // 500 before the first repeat and never less than 40 between later ones.
    EXPECT_EQ(r->minimumPeriod, 40);
    EXPECT_EQ(r->initialDelay, 500);
}

TEST_F(Buttons, TheServiceMakesRealButtons) {
    // The service returns a plain ZControl, so the cast is what proves that a ZButton was made.
    // The last argument arrives as the modal value.
    ZControl* made = ZStandardControls::Get().MakeButton(window.get(), N("Made"), ZCaptionPtr(N("Ok")), 1);
    auto* button = dynamic_cast<ZButton*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->modalValue, 1);
    ZStandardControls::Get().SetDefault(made);
    EXPECT_TRUE(button->isDefault);
    // A control that is no button is made default by the control base.
    ZGenericControl other(window.get(), N("Other"));
    ZStandardControls::Get().SetDefault(&other);
    EXPECT_EQ(window->WindowFields().DefaultButtons.back(), &other);
}

TEST_F(Buttons, TheActionEventsRunAtOnce) {
    ZButton b(window.get(), N("B"), ZCaptionPtr(N("x")));
    struct Seen : ZEventReceiver {
        std::vector<int64_t> values;
        int32_t resets = 0;
        void OnExecute(ZExecuteEventArgs& args) { values.push_back(args.value); }
        void OnReset(ZNotifyEventArgs&) { ++resets; }
    } seen;
    // Without a handler Execute() reports false, and with one it reports true, so a caller can
    // tell whether anyone took the action.
    EXPECT_FALSE(b.Execute(1));
    b.OnExecute.Connect(&seen, &Seen::OnExecute);
    b.OnReset.Connect(&seen, &Seen::OnReset);
    // The value lies beyond 32 bits. Narrowed to an int32_t on its way to the handler, 1 << 40
    // would arrive as 0. No queue is run before the check, as these events do not wait for it.
    EXPECT_TRUE(b.Execute(1LL << 40));
    b.ResetToDefaultState();
    EXPECT_EQ(seen.values, std::vector<int64_t>{1LL << 40});
    EXPECT_EQ(seen.resets, 1);
}

// --- The repeater ---

TEST_F(Buttons, AHeldRepeaterClicksFasterAndFasterUntilReleased) {
    auto* r = Add<ZRepeaterButton>("Repeat", ZCaptionPtr(N("+")));
    Show();
    Clicks seen;
    seen.Watch(r);
    const ZPoint at = testsupport::CentreOf(r);
    Input().Press(at);
    RunPosted();
    ASSERT_EQ(seen.points.size(), 1u); // at once
    EXPECT_TRUE(r->IsRepeating());

    // Each period is nine tenths of the one before, with the fraction dropped and the cut value
    // carried on: 405 gives 364.5 and so 364, which gives 327.6 and so 327. From 45 it goes to 40,
    // and the next would be 36, so the minimum of 40 holds from there on.
    const int32_t periods[] = {500, 450, 405, 364, 327, 294, 264, 237, 213, 191, 171, 153, 137,
                               123, 110, 99,  89,  80,  72,  64,  57,  51,  45,  40,  40,  40};
    size_t expected = 1;
    for (int32_t period : periods) {
        SCOPED_TRACE(period);
        // The clock stops one millisecond short of the period and then moves by that one, which
        // pins each tick to its exact time. Messages are processed first, to let the timer fire,
        // and then the queue is run, since the click it makes is posted.
        headless->AdvanceTime(period - 1);
        headless->ProcessPendingMessages();
        RunPosted();
        EXPECT_EQ(seen.points.size(), expected); // not a millisecond early
        headless->AdvanceTime(1);
        headless->ProcessPendingMessages();
        RunPosted();
        EXPECT_EQ(seen.points.size(), ++expected);
    }
    // Ticks click where the pointer is.
    EXPECT_EQ(seen.points.back(), at);
    Input().Release(at);
    EXPECT_FALSE(r->IsRepeating());
    // A second is longer than any period in the table, so a timer still alive would show itself
    // here.
    headless->AdvanceTime(1000);
    headless->ProcessPendingMessages();
    RunPosted();
    EXPECT_EQ(seen.points.size(), expected); // releasing does not click
}

TEST_F(Buttons, TheRepeaterAnswersEnterAndStopsOnARestyle) {
    auto* r = Add<ZRepeaterButton>("Repeat", ZCaptionPtr(N("+")));
    r->initialDelay = 100;
    r->minimumPeriod = 90;
    Show();
    Clicks seen;
    seen.Watch(r);
    r->SetFocus();
    Input().KeyDown(kKeyReturn);
    // After 100 ms the next period is 90, and the one after would be 81 but is held at the minimum
    // of 90. With the click made at once on the key press, these three ticks bring the count to 4.
    for (int32_t step : {100, 90, 90}) {
        headless->AdvanceTime(step);
        headless->ProcessPendingMessages();
    }
    RunPosted();
    EXPECT_EQ(seen.points.size(), 4u);
    // The key is still down when the style changes, so it is the restyle that stops the timer. The
    // key release afterwards adds no click, unlike on a plain button, where a release of Enter
    // clicks even without a press.
    r->UpdateStyle();
    EXPECT_FALSE(r->IsRepeating());
    Input().KeyUp(kKeyReturn);
    RunPosted();
    EXPECT_EQ(seen.points.size(), 4u);
}

} // namespace buttontest
