// The parameter control's input on the headless system: vertical drags at
// scales 1 and 2 with the pointer put back (or refused, or a finger), the
// drag divisor and its remainder across step boundaries both ways, the
// wheel, the keys, Escape and Backspace during a drag, typed entry or the
// menu on Shift and double clicks, taps, cursors and help.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZParameterControl.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"
#include "values/ZUnitValues.h"

namespace parametercontroltest {

using controltest::ValueControlTest;
using testsupport::N;

// Records the typed-entry and menu requests instead of opening them.
class ProbeControl : public ZParameterControl {
public:
    using ZParameterControl::ZParameterControl;
    bool IsEntryArea(ZPoint point) override { return point.x >= entryFrom; }
    // This lies far beyond any point used here, so no press falls in the entry area until a test
    // lowers the value.
    int32_t entryFrom = 1 << 30;
};

class ParameterControls : public ValueControlTest {
protected:
    void SetUp() override {
        ValueControlTest::SetUp();
        // ZStandardControls is given a pointer to a member of this fixture, so TearDown has to put
        // the standard service back before the test object is gone.
        ZStandardControls::Set(&menus);
    }
    void TearDown() override {
        ZStandardControls::Set(&GetStandardControlsService());
        ValueControlTest::TearDown();
    }
    // With owns true the control takes over a released pointer. With owns false the value is a
    // local that dies before the window does, so such a test must end with SetValueObject(nullptr,
    // false).
    ProbeControl* Make(ZParameterValue* value, bool owns = true) {
        auto* c = Place(new ProbeControl(window.get(), N("P"), value, owns));
        c->flags.sizeFollowsMinimum = false;
        c->MinClientSize = ZControl::Pair{60, 30};
        counter.Watch(c);
        Show();
        return c;
    }
    ZPoint Centre(const ZControl* c) { return testsupport::CentreOf(c); }
    // Presses the button at the centre, moves by each dy in turn (negative
    // is up) and releases where the last move ended.
    void Drag(ZControl* c, int32_t down, const std::vector<int32_t>& moves, uint8_t modifiers = 0) {
        const int32_t up = down == EventLeftDown ? EventLeftUp : EventMiddleUp;
        const uint8_t button = down == EventLeftDown ? kButtonLeft : kButtonMiddle;
        ZPoint p = Centre(c);
        Mouse(down, p, (uint8_t)(button | modifiers));
        for (int32_t dy : moves) {
            // The pointer was put back to the press point, or stayed where it went.
            const ZPoint from = headless->refuseWarps ? p : Centre(c);
            p = ZPoint{from.x, from.y + dy};
            Mouse(EventMouseMove, p, (uint8_t)(button | modifiers));
        }
        Mouse(up, p, modifiers);
    }
    // Reads the caption rather than the value, so a check also fails when the value moved but the
    // text was not refreshed.
    std::string Shown(ZValueControl* c) { return ZCaptions::GetText(c->GetCaption()).ToStdString(); }

    controltest::RecordingMenus menus;
};

// The table fits 1000 divided by the number of steps in whole numbers, but at least 1: 5 steps
// give 200, 3 give 333, and 1001 would give 0 but must stay at 1. Continuous values and no value
// at all also get 1.
TEST_F(ParameterControls, TheDragDivisorFollowsTheStepsOfTheValueGivenAtConstruction) {
    struct Case {
        std::unique_ptr<ZParameterValue> value;
        int32_t divisor;
    };
    std::vector<Case> cases;
    cases.push_back({FiveSteps(), 200});
    cases.push_back({Waves(), 200});
    cases.push_back({Continuous(), 1});
    // Both limits count, so 0 to 999 are 1000 steps and 0 to 2 are 3.
    cases.push_back({std::make_unique<ZIntegerValue>(ZValueRef<int32_t>(0), 0, 999), 1});
    cases.push_back({std::make_unique<ZIntegerValue>(ZValueRef<int32_t>(0), 0, 1000), 1}); // 1001 steps
    cases.push_back({std::make_unique<ZIntegerValue>(ZValueRef<int32_t>(0), 0, 2), 333});
    cases.push_back({nullptr, 1});
    for (Case& k : cases) {
        ProbeControl c(window.get(), N("D"), k.value.get(), false);
        EXPECT_EQ(c.dragDivisor, k.divisor);
        // Binding later leaves it.
        auto other = Continuous();
        c.SetValueObject(other.get(), false);
        EXPECT_EQ(c.dragDivisor, k.divisor);
        // other is declared after c and is therefore destroyed first; without this line the
        // control would still hold a dead value in its destructor.
        c.SetValueObject(nullptr, false);
    }
}

// Positions are counted in fine steps of 0.00025. At scale 1 a pixel of a plain left drag is worth
// 16, so 10 up adds 10 * 16 * 0.00025 = 0.04; with Ctrl or the middle button it is worth 4, which
// adds 0.01. Scale 2 halves the amount per pixel. Moves of -5 and 15 make 10 down, as the second
// starts at the press point again.
TEST_F(ParameterControls, DragsMoveContinuousValuesByTheSameAmountPerPixel) {
    struct Case {
        const char* what;
        int32_t button;
        uint8_t modifiers;
        double scale;
        std::vector<int32_t> moves;
        double expected;
    } cases[] = {
        {"left, 10 up", EventLeftDown, 0, 1, {-10}, 0.54},
        {"left, 10 down", EventLeftDown, 0, 1, {-5, 15}, 0.46},
        {"left with Ctrl", EventLeftDown, kModifierCtrl, 1, {-10}, 0.51},
        {"middle", EventMiddleDown, 0, 1, {-10}, 0.51},
        {"left at scale 2", EventLeftDown, 0, 2, {-10}, 0.52},
        {"left at scale 2, 3 up", EventLeftDown, 0, 2, {-3}, 0.5 + 6 * 4 * 0.00025},
        {"to the top", EventLeftDown, 0, 1, {-200, -200}, 1.0},
    };
    for (const Case& k : cases) {
        ClearWindow();
        headless->SetSystemScale(k.scale);
        auto v = Continuous(0.5);
        ZParameterControl* c = Make(v.get(), false);
        headless->UpdateMonitorScale(window.get(), true);
        // Cleared after the set-up so that only the drag's own warps are counted; press and
        // release must add none.
        headless->warps.clear();
        Drag(c, k.button, k.moves, k.modifiers);
        EXPECT_NEAR(v->GetPosition(), k.expected, 1e-9) << k.what;
        EXPECT_FALSE(c->IsDragging()) << k.what;
        // The pointer went back to the press point after every move.
        EXPECT_EQ(headless->warps.size(), k.moves.size()) << k.what;
        c->SetValueObject(nullptr, false);
    }
    headless->SetSystemScale(1);
}

// The drag gathers 4 units per pixel here and spends them in lots of 200, keeping the rest with
// its sign. 10 up gives 40, and 40 more pixels add 160, which makes 200: one step, nothing left.
// Later 20 down takes 80 from a rest of 40 and leaves -40, so the value holds until -200 is
// reached.
TEST_F(ParameterControls, TheRemainderCarriesAcrossStepBoundariesWithItsSign) {
    ZParameterControl* c = Make(FiveSteps(2).release());
    struct Step {
        int32_t dy;
        int32_t remainder;
        const char* shown;
    } steps[] = {
        {-10, 40, "2"}, // 40 units of 200
        {-40, 0, "3"},  // 200: one step
        {-10, 40, "3"}, // up again
        {20, -40, "3"}, // down eats the 40 and goes 40 the other way
        {40, 0, "2"},   // -200: one step down
        {-100, 0, "3"}, // 400 at once: two fine units, one step of an integer
    };
    // p stays fixed because the pointer is put back after each move: every dy counts from the
    // press point, not from the move before.
    const ZPoint p = Centre(c);
    Mouse(EventLeftDown, p, kButtonLeft);
    for (const Step& s : steps) {
        Mouse(EventMouseMove, ZPoint{p.x, p.y + s.dy}, kButtonLeft);
        EXPECT_EQ(c->dragRemainder, s.remainder) << s.dy;
        EXPECT_EQ(Shown(c), s.shown) << s.dy;
    }
    Mouse(EventLeftUp, p);
}

TEST_F(ParameterControls, WithoutPointerMovesTheAnchorFollows) {
    // Refused warps, and a finger, which never moves the pointer.
    auto v = Continuous(0.5);
    // Drag now sends points 5 and 10 pixels above the press, which must count as 10 pixels, or
    // 0.04. A control still measuring from the press point would count 5 + 10 and add 0.06.
    ZParameterControl* c = Make(v.get(), false);
    headless->refuseWarps = true;
    Drag(c, EventLeftDown, {-5, -5});
    EXPECT_NEAR(v->GetPosition(), 0.5 + 10 * 16 * 0.00025, 1e-9);
    EXPECT_GE(headless->refusedWarps, 2);
    headless->refuseWarps = false;

    v->SetPosition(0.5);
    headless->warps.clear();
    const ZRect r = headless->GetWindowRect(window.get());
    const ZPoint p = Centre(c);
    // dy counts from the press and not from the last event, so -5 and then -10 is 10 pixels in
    // all. The same pointerId ties the events to one finger.
    auto finger = [&](int32_t code, int32_t dy) {
        headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kTouch,
                                        .window = window.get(),
                                        .code = code,
                                        .point = ZPoint{r.left + p.x, r.top + p.y + dy},
                                        .pointerId = 7,
                                        .pointerFlags = ZNativeEvent::kPointerInContact |
                                                        ZNativeEvent::kPointerFirstButton});
    };
    finger(ZNativeEvent::kTouchDown, 0);
    // Taken after the touch down, so the check covers only the moves and the release.
    const size_t warpsAtDown = headless->warps.size();
    finger(ZNativeEvent::kTouchUpdate, -5);
    finger(ZNativeEvent::kTouchUpdate, -10);
    finger(ZNativeEvent::kTouchUp, -10);
    EXPECT_NEAR(v->GetPosition(), 0.5 + 10 * 16 * 0.00025, 1e-9);
    EXPECT_EQ(headless->warps.size(), warpsAtDown);
    c->SetValueObject(nullptr, false);
}

// Both keys put back the value held at the press, and each reports a change, even Backspace, which
// finds 0.5 already restored.
TEST_F(ParameterControls, EscapeAndBackspaceRestoreTheStartAndTheDragGoesOn) {
    auto v = Continuous(0.5);
    ZParameterControl* c = Make(v.get(), false);
    const ZPoint p = Centre(c);
    Mouse(EventLeftDown, p, kButtonLeft);
    Mouse(EventMouseMove, ZPoint{p.x, p.y - 10}, kButtonLeft);
    ASSERT_NEAR(v->GetPosition(), 0.54, 1e-9);
    counter.changes = 0;
    Key(EventKeyDown, kKeyEscape);
    Key(EventKeyUp, kKeyEscape);
    EXPECT_DOUBLE_EQ(v->GetPosition(), 0.5);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(c->IsDragging());
    Key(EventKeyDown, kKeyBack);
    EXPECT_EQ(counter.changes, 2);
    // 5 pixels up from the restored 0.5 add 5 * 16 * 0.00025 = 0.02. The distance dragged before
    // the keys must not come back.
    Mouse(EventMouseMove, ZPoint{p.x, p.y - 5}, kButtonLeft);
    EXPECT_NEAR(v->GetPosition(), 0.52, 1e-9);
    Mouse(EventLeftUp, p);
    // After the release Escape is no longer the control's.
    counter.changes = 0;
    ZInputEvent escape;
    escape.code = EventKeyDown;
    escape.key = kKeyEscape;
    escape.target = window.get();
    c->OnEvent(escape);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_NEAR(v->GetPosition(), 0.52, 1e-9);
    c->SetValueObject(nullptr, false);
}

// A wheel notch of 120 is worth 4 fine steps of 0.00025, and 60 counts as a whole notch too, while
// -240 moves 8 down. Arrow keys move 10 fine steps, or 1 with Ctrl.
TEST_F(ParameterControls, WheelAndKeysStepTheValue) {
    struct Case {
        const char* what;
        int32_t code, key, wheel;
        uint8_t modifiers;
        double expected; // position of the continuous value from 0.5
        bool handled;
    } cases[] = {
        {"a notch", EventMouseWheel, 0, 120, 0, 0.5 + 4 * 0.00025, true},
        {"half a notch", EventMouseWheel, 0, 60, 0, 0.5 + 4 * 0.00025, true},
        {"two notches down", EventMouseWheel, 0, -240, 0, 0.5 - 8 * 0.00025, true},
        {"wheel with Ctrl", EventMouseWheel, 0, 120, kModifierCtrl, 0.5, false},
        {"Up", EventKeyDown, kKeyUp, 0, 0, 0.5 + 10 * 0.00025, true},
        {"Right with Ctrl", EventKeyDown, kKeyRight, 0, kModifierCtrl, 0.5 + 0.00025, true},
        {"Down", EventKeyDown, kKeyDown, 0, 0, 0.5 - 10 * 0.00025, true},
        {"Left with Ctrl", EventKeyDown, kKeyLeft, 0, kModifierCtrl, 0.5 - 0.00025, true},
        {"Home", EventKeyDown, kKeyHome, 0, 0, 0.0, true},
        {"End", EventKeyDown, kKeyEnd, 0, 0, 1.0, true},
    };
    auto v = Continuous(0.5);
    ZParameterControl* c = Make(v.get(), false);
    for (const Case& k : cases) {
        v->SetPosition(0.5);
        ZInputEvent e;
        e.target = window.get();
        e.code = k.code;
        e.key = k.key;
        e.wheel = k.wheel;
        e.buttons = k.modifiers;
        e.point = Centre(c);
        const int32_t handled = c->OnEvent(e);
        EXPECT_NEAR(v->GetPosition(), k.expected, 1e-9) << k.what;
        // For the wheel with Ctrl only the unchanged position is checked; the result of OnEvent is
        // left open.
        if (k.handled) {
            EXPECT_EQ(handled, 1) << k.what;
        }
    }
    // The releases of the keys the control uses are swallowed.
    for (int32_t key : {kKeyHome, kKeyEnd, kKeyLeft, kKeyUp, kKeyRight, kKeyDown}) {
        ZInputEvent e;
        e.target = window.get();
        e.code = EventKeyUp;
        e.key = key;
        EXPECT_EQ(c->OnEvent(e), 1) << key;
    }
    c->SetValueObject(nullptr, false);
}

// Half a notch still moves a whole step, so -60 undoes what 120 did. The drag divisor of 200 must
// not slow the wheel down.
TEST_F(ParameterControls, AWheelNotchOnFiveStepsMovesOneStep) {
    ZParameterControl* c = Make(FiveSteps(2).release());
    ZInputEvent e;
    e.target = window.get();
    e.code = EventMouseWheel;
    e.wheel = 120;
    c->OnEvent(e);
    EXPECT_EQ(Shown(c), "3");
    e.wheel = -60;
    c->OnEvent(e);
    EXPECT_EQ(Shown(c), "2");
}

TEST_F(ParameterControls, ShiftClicksAndDoubleClicksOpenTheMenuOrTypedEntry) {
    // Five named steps with a divisor of 200: the popup menu of steps.
    ProbeControl* c = Make(Waves(1).release());
    const ZPoint p = Centre(c);
    Mouse(EventLeftDown, p, kButtonLeft | kModifierShift);
    EXPECT_FALSE(c->IsDragging());
    Mouse(EventLeftUp, p, kModifierShift);
    ASSERT_NE(c->GetChoiceMenu(), nullptr);
    EXPECT_EQ(c->GetChoiceMenu()->GetCount(), 5);
    c->GetChoiceMenu()->CloseMenu(2);
    RunPosted();

    // With clickEntersText cleared, the double click starts a drag instead.
    // Input right after a window was hidden is dropped: the user comes later.
    headless->AdvanceTime(200);
    c->clickEntersText = false;
    Mouse(EventLeftDown, p, kButtonLeft);
    Mouse(EventLeftUp, p);
    // A double click arrives as down, up, double click, up, so the second press has its own code
    // and must start the drag by itself.
    Mouse(EventLeftDoubleClick, p, kButtonLeft);
    EXPECT_TRUE(c->IsDragging());
    Mouse(EventLeftUp, p);
    EXPECT_FALSE(c->IsDragging());

    // A press in the entry area starts no drag.
    c->clickEntersText = true;
    c->entryFrom = 0;
    Mouse(EventLeftDown, p, kButtonLeft);
    EXPECT_FALSE(c->IsDragging());
    Mouse(EventLeftUp, p);
}

// In the test above a Shift press and release open the menu. A release alone must be taken, with 1
// returned, but open nothing.
TEST_F(ParameterControls, AReleaseWhosePressWasElsewhereDoesNothing) {
    ZParameterControl* c = Make(Waves(1).release());
    ZInputEvent release;
    release.target = window.get();
    release.code = EventLeftUp;
    release.buttons = kModifierShift;
    release.point = Centre(c);
    EXPECT_EQ(c->OnEvent(release), 1);
    EXPECT_EQ(c->GetChoiceMenu(), nullptr);
}

// The time between press and release becomes the value: 400 ms give 0.4 s in place of 0.1. The
// clock is the headless one, so no real time passes.
TEST_F(ParameterControls, AltPressAndReleaseTapADuration) {
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.1), 0.0, 10.0);
    ZParameterControl* c = Make(time.get(), false);
    const ZPoint p = Centre(c);
    Mouse(EventLeftDown, p, kButtonLeft | kModifierAlt);
    EXPECT_FALSE(c->IsDragging());
    headless->AdvanceTime(400);
    Mouse(EventLeftUp, p, kModifierAlt);
    EXPECT_NEAR(time->Get(), 0.4, 1e-9);
    c->SetValueObject(nullptr, false);
}

TEST_F(ParameterControls, RightReleaseResetsOrOpensTheDefaultMenu) {
    GlobalSettings().rightClickDefault = false;
    ZParameterControl* c = Make(FiveSteps(2).release());
    c->GetValue()->SetItem(4);
    c->Actualise();
    const ZPoint p = Centre(c);
    Mouse(EventRightDown, p, kButtonRight);
    Mouse(EventRightUp, p);
    // The plain right click lists one menu and leaves the 4 alone; the one with Ctrl must go back
    // to 2 without listing another.
    EXPECT_EQ(menus.listed.size(), 1u);
    EXPECT_EQ(Shown(c), "4");
    Mouse(EventRightDown, p, kButtonRight | kModifierCtrl);
    Mouse(EventRightUp, p, kModifierCtrl);
    EXPECT_EQ(menus.listed.size(), 1u);
    EXPECT_EQ(Shown(c), "2");
}

TEST_F(ParameterControls, CursorsShowEntryDragAndIdle) {
    ProbeControl* c = Make(FiveSteps().release());
    ZCursorBitmap* custom = nullptr;
    EXPECT_EQ(c->GetCursorAt(ZPoint{1, 1}, &custom), 11); // arrow up and down
    headless->inputState = kModifierShift;
    EXPECT_EQ(c->GetCursorAt(ZPoint{1, 1}, &custom), 4); // link
    // Shift has to be let go here, or the 4 in the next check could come from the key instead of
    // the entry area.
    headless->inputState = 0;
    c->entryFrom = 5;
    EXPECT_EQ(c->GetCursorAt(ZPoint{6, 1}, &custom), 4);
    const ZPoint p = Centre(c);
    // Moved out of reach again, since a press in the entry area starts no drag and the drag cursor
    // would not show.
    c->entryFrom = 1 << 30;
    Mouse(EventLeftDown, p, kButtonLeft);
    EXPECT_EQ(c->GetCursorAt(ZPoint{1, 1}, &custom), 13); // hollow while dragging
    Mouse(EventLeftUp, p);
}

TEST_F(ParameterControls, HelpListsTheWaysOfInput) {
    ZParameterControl* c = Make(FiveSteps().release());
    for (bool entry : {true, false}) {
        c->clickEntersText = entry;
        // A fresh item for each pass keeps the counts apart. Clearing clickEntersText must drop
        // exactly one entry.
        ZXMLItem help(N("help"));
        c->WriteHelp(help);
        int32_t items = 0;
        for (ZXMLItem* i = help.GetFirstSubItem(); i; i = i->GetNext())
            ++items;
        EXPECT_EQ(items, entry ? 7 : 6);
        EXPECT_TRUE(c->HasClassHelp());
    }
}

} // namespace parametercontroltest
