// The tracker on a test style whose track runs from x 0 to x 100: absolute
// positioning with the left button, the fine relative drag with Ctrl or the
// middle button, the interval's upper limit on the right button, Escape
// during drags and positionings (the upper limit restored to where its own
// press found it), keys with Alt for the upper limit, the wheel, cursors
// and both forms of help.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZTracker.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"

namespace trackertest {

using controltest::ValueControlTest;
using testsupport::N;

// A pixel of the track is worth 0.01 of the range, so x 50 stands for position 0.5 in the tests
// below. The recording menus and the two values are members, so they are still alive while
// TearDown runs.
class Trackers : public ValueControlTest {
protected:
    void SetUp() override {
        ValueControlTest::SetUp();
        ZStandardControls::Set(&menus);
        style->trackStart = 0;
        style->trackEnd = 100;
    }
    void TearDown() override {
        // Puts the regular service back while menus still exists; the pointer given in SetUp would
        // otherwise outlive the object it points to.
        ZStandardControls::Set(&GetStandardControlsService());
        ValueControlTest::TearDown();
    }
    // Builds a tracker for a single value, or for an interval when high is given. The client is
    // 140 wide, which leaves 40 pixels right of the track for the text area used further down. The
    // counter starts watching before anything is pressed.
    ZTracker* Make(ZParameterValue* low, ZParameterValue* high = nullptr) {
        auto* t = Place(new ZTracker(window.get(), N("T"), low, false, high, false));
        t->MinClientSize = ZControl::Pair{140, 20};
        counter.Watch(t);
        Show();
        return t;
    }
    // Takes x in tracker coordinates and fixes y at half the height of 20, so x alone decides the
    // position.
    void Press(ZControl* t, int32_t code, int32_t x, uint8_t buttons) { Mouse(code, At(t, x, 10), buttons); }

    controltest::RecordingMenus menus;
    std::unique_ptr<ZDoubleValue> low = Continuous(0.2), high = Continuous(0.8);
};

TEST_F(Trackers, ALeftPressPositionsAndTheDragFollowsTheMouse) {
    ZTracker* t = Make(low.get());
    Press(t, EventLeftDown, 50, kButtonLeft);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.5);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(t->IsPositioning());
    Press(t, EventMouseMove, 75, kButtonLeft);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.75);
    // Beyond the track: the end.
    Press(t, EventMouseMove, 130, kButtonLeft);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 1.0);
    Press(t, EventLeftUp, 130, 0);
    EXPECT_FALSE(t->IsPositioning());
    // With the button up the tracker no longer follows the mouse; this move would otherwise give
    // 0.1.
    Press(t, EventMouseMove, 10, 0);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 1.0);
}

TEST_F(Trackers, CtrlOrTheMiddleButtonDragFinely) {
    struct Case {
        int32_t down, up;
        uint8_t buttons;
    } cases[] = {{EventLeftDown, EventLeftUp, kButtonLeft | kModifierCtrl},
                 {EventMiddleDown, EventMiddleUp, kButtonMiddle}};
    for (const Case& k : cases) {
        // The value object is shared by the cases and keeps what the one before left, about 0.21,
        // so it is set back along with the window.
        ClearWindow();
        low->SetPosition(0.2);
        ZTracker* t = Make(low.get());
        const ZPoint p = At(t, 30, 10);
        Mouse(k.down, p, k.buttons);
        // An absolute press at 30 would give 0.3; the fine drag takes hold of the value where it
        // is.
        EXPECT_DOUBLE_EQ(low->GetPosition(), 0.2);
        EXPECT_TRUE(t->IsDragging());
        // Ten pixels up and twenty to the right: 10 * 4 units of 0.00025 add 0.01 and give 0.21.
        // Were x followed as in positioning, the result would be 0.5.
        Mouse(EventMouseMove, ZPoint{p.x + 20, p.y - 10}, k.buttons);
        // 4 fine units a pixel, whatever the horizontal move.
        EXPECT_NEAR(low->GetPosition(), 0.2 + 40 * 0.00025, 1e-9);
        Mouse(k.up, p, 0);
        EXPECT_FALSE(t->IsDragging());
    }
}

TEST_F(Trackers, TheRightButtonPositionsTheUpperLimitOfAnInterval) {
    ZTracker* t = Make(low.get(), high.get());
    Press(t, EventRightDown, 60, kButtonRight);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.6);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.2);
    Press(t, EventMouseMove, 90, kButtonRight);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.9);
    Press(t, EventRightUp, 90, 0);
    EXPECT_FALSE(t->IsPositioning());
    // On an interval the right button is taken up by the upper limit, so it lists no menu as it
    // does on a single value.
    EXPECT_TRUE(menus.listed.empty());
}

TEST_F(Trackers, EscapeRestoresTheValueItsOwnPressFound) {
    struct Case {
        const char* what;
        int32_t down, up;
        uint8_t buttons;
        double lowAfter, highAfter;
    } cases[] = {
        // The upper limit goes back to 0.8; the lower one stays where it is.
        {"right positioning", EventRightDown, EventRightUp, kButtonRight, 0.3, 0.8},
        {"left positioning", EventLeftDown, EventLeftUp, kButtonLeft, 0.3, 0.8},
    };
    for (const Case& k : cases) {
        ClearWindow();
        low->SetPosition(0.2);
        high->SetPosition(0.8);
        ZTracker* t = Make(low.get(), high.get());
        // An earlier left press elsewhere sets the lower limit's start.
        Press(t, EventLeftDown, 10, kButtonLeft);
        Press(t, EventLeftUp, 10, 0);
        // The earlier press found 0.2 and left 0.1. The value is now changed without the tracker,
        // so Escape has to return to 0.3, which the second press finds, and to neither of the
        // older values.
        low->SetPosition(0.3);
        Press(t, k.down, 50, k.buttons);
        Press(t, EventMouseMove, 70, k.buttons);
        // Cleared just before Escape, when the moved limit stands at 0.7, so that the count covers
        // the restoring alone, which notifies once.
        counter.changes = 0;
        Key(EventKeyDown, kKeyEscape);
        EXPECT_DOUBLE_EQ(low->GetPosition(), k.lowAfter) << k.what;
        EXPECT_DOUBLE_EQ(high->GetPosition(), k.highAfter) << k.what;
        EXPECT_EQ(counter.changes, 1) << k.what;
        Press(t, k.up, 70, 0);
    }
}

TEST_F(Trackers, ASingleValueTrackerRightPressOpensTheMenuOrResets) {
    // With this setting off a plain right press lists the menu, and the reset needs Ctrl.
    GlobalSettings().rightClickDefault = false;
    ZTracker* t = Make(low.get());
    low->SetPosition(0.9);
    Press(t, EventRightDown, 50, kButtonRight);
    EXPECT_EQ(menus.listed.size(), 1u);
    Press(t, EventRightUp, 50, 0);
    EXPECT_EQ(menus.listed.size(), 1u);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.9);
    Press(t, EventRightDown, 50, kButtonRight | kModifierCtrl);
    // From 0.9 back to 0.2, the value that low was created with.
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.2);
    Press(t, EventRightUp, 50, kModifierCtrl);
}

TEST_F(Trackers, KeysWorkOnTheUpperLimitWithAlt) {
    // Plain keys move low, and Alt moves high. An arrow steps ten units, or one with Ctrl: 0.2
    // becomes 0.2025 on Right and 0.19975 on Ctrl and Left. When a limit passes the other the two
    // values change places: Alt and Home send high to 0, below 0.2, which ends as 0.0 and 0.2.
    struct Case {
        int32_t key;
        uint8_t modifiers;
        double lowAfter, highAfter;
    } cases[] = {
        {kKeyEnd, 0, 0.8, 1.0}, // the ends crossed: they swap
        {kKeyEnd, kModifierAlt, 0.2, 1.0},
        {kKeyHome, kModifierAlt, 0.0, 0.2},
        {kKeyRight, 0, 0.2 + 10 * 0.00025, 0.8},
        {kKeyLeft, kModifierCtrl, 0.2 - 0.00025, 0.8},
        {kKeyUp, kModifierAlt, 0.2, 0.8 + 10 * 0.00025},
    };
    ZTracker* t = Make(low.get(), high.get());
    for (const Case& k : cases) {
        // Both limits are set again because one tracker serves the whole table.
        low->SetPosition(0.2);
        high->SetPosition(0.8);
        ZInputEvent e;
        e.target = window.get();
        e.code = EventKeyDown;
        e.key = k.key;
        e.buttons = k.modifiers;
        // Handed straight to the tracker, so the return value can be seen: 1 says that the key was
        // taken.
        EXPECT_EQ(t->OnEvent(e), 1);
        EXPECT_NEAR(low->GetPosition(), k.lowAfter, 1e-9) << k.key;
        EXPECT_NEAR(high->GetPosition(), k.highAfter, 1e-9) << k.key;
    }
}

TEST_F(Trackers, TheWheelStepsTheLowerLimit) {
    ZTracker* t = Make(low.get(), high.get());
    ZInputEvent e;
    e.target = window.get();
    e.code = EventMouseWheel;
    // Two notches of 120 at four units each: 0.2 + 0.002 = 0.202.
    e.wheel = 240;
    t->OnEvent(e);
    EXPECT_NEAR(low->GetPosition(), 0.2 + 8 * 0.00025, 1e-9);
    // The same two notches with Shift have no effect; otherwise the value would go on to 0.204.
    e.buttons = kModifierShift;
    t->OnEvent(e);
    EXPECT_NEAR(low->GetPosition(), 0.2 + 8 * 0.00025, 1e-9);
}

TEST_F(Trackers, ShiftOrTheTextAreaWantsEntryInsteadOfPositioning) {
    // Lies wholly right of the track's end at 100, so a press at 120 would position low to 1.0 if
    // the text area did not take it.
    style->trackerTextRect = ZRect{110, 0, 139, 19};
    ZTracker* t = Make(low.get(), high.get());
    Press(t, EventLeftDown, 120, kButtonLeft);
    EXPECT_FALSE(t->IsPositioning());
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.2);
    Press(t, EventLeftUp, 120, 0);
    Press(t, EventLeftDown, 40, kButtonLeft | kModifierShift);
    EXPECT_FALSE(t->IsPositioning());
    Press(t, EventLeftUp, 40, kModifierShift);
    // Shift holds back the right button too; without it high would go to 0.4.
    Press(t, EventRightDown, 40, kButtonRight | kModifierShift);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.8);
    Press(t, EventRightUp, 40, kModifierShift);
    ZCursorBitmap* custom = nullptr;
    // The text area has cursor 4; while a press is positioning on the track the cursor is 0.
    EXPECT_EQ(t->GetCursorAt(ZPoint{120, 5}, &custom), 4);
    Press(t, EventLeftDown, 40, kButtonLeft);
    EXPECT_EQ(t->GetCursorAt(ZPoint{40, 5}, &custom), 0);
    Press(t, EventLeftUp, 40, 0);
}

TEST_F(Trackers, HelpHasATrackerAndAnIntervalForm) {
    // Entry by click adds one help item for a single value, 6 to 7, and two for an interval, 6 to
    // 8.
    struct Case {
        bool interval, entry;
        const char* name;
        int32_t items;
    } cases[] = {
        {false, true, "Tracker", 7},
        {false, false, "Tracker", 6},
        {true, true, "Interval tracker", 8},
        {true, false, "Interval tracker", 6},
    };
    for (const Case& k : cases) {
        // The tracker is neither placed nor shown; writing its help needs neither.
        ZTracker t(window.get(), N("H"), low.get(), false, k.interval ? high.get() : nullptr, false);
        t.clickEntersText = k.entry;
        ZXMLItem help(N("help"));
        t.WriteHelp(help);
        ASSERT_TRUE(help.HasAttribute(ZHashedName("controlname")));
        EXPECT_EQ(help.GetAttribute().ToString().ToStdString(), k.name);
        EXPECT_EQ(help.GetSubItemCount(), k.items) << k.name << k.entry;
        EXPECT_TRUE(t.HasClassHelp());
    }
}

} // namespace trackertest
