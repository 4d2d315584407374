// Input events routed through a window's controls on the headless window
// system: hit tests, capture, clicks, the input event and the style hook,
// the answers the window procedure gives, keys, help and focus.

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/tree/ZGuiServices.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using namespace windowtest;

// Fixture with three probes in one window: A and B share the square from 40 to 59 in both
// directions, and C stands apart. The tests pick points by these rectangles, so moving a probe
// changes what they test.
class InputRouting : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The order of creation is part of the setup: where A and B overlap, the one created first
        // takes the mouse.
        a = new Probe(window.get(), "A", ZRect{10, 10, 59, 59});
        b = new Probe(window.get(), "B", ZRect{40, 40, 89, 89}); // overlaps A
        c = new Probe(window.get(), "C", ZRect{150, 10, 199, 59});
        window->ShowWindow();
    }
    Probe *a, *b, *c;
};

// The point 45,45 lies in both rectangles, so only the order of the children decides. The press
// also sets focus and capture, and the release ends the capture.
TEST_F(InputRouting, TheEarlierOfTwoOverlappingChildrenTakesTheMouse) {
    Mouse(EventLeftDown, ZPoint{45, 45}, kButtonLeft);
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventLeftDown});
    EXPECT_TRUE(b->Mouse().empty());
    EXPECT_EQ(window->WindowFields().FocusedControl, a);
    EXPECT_EQ(window->CaptureChild, a);
    // Capture is kept on two levels: the system knows only the native window, while the window's
    // CaptureChild names the control inside it. Both must be cleared on release.
    EXPECT_EQ(headless->captured, window.get());
    Mouse(EventLeftUp, ZPoint{45, 45});
    EXPECT_EQ(window->CaptureChild, nullptr);
    EXPECT_EQ(headless->captured, nullptr);
}

TEST_F(InputRouting, ClicksFireOnlyWhereThePressWasAndInsideTheClickArea) {
    ClickCounter onA, onC;
    a->OnClick().Connect(&onA, &ClickCounter::On);
    c->OnClick().Connect(&onC, &ClickCounter::On);
    // Pressed on A, released over C: the capture brings the release to A, outside its area.
    Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft);
    // C lies under the cursor from here on, but the capture taken by A's press decides who gets
    // the events.
    Mouse(EventMouseMove, ZPoint{160, 20}, kButtonLeft);
    Mouse(EventLeftUp, ZPoint{160, 20});
    // Clicks are posted and not raised during the release, so the queue has to run first; without
    // it the lists would be empty even if a click had been made.
    RunPosted();
    EXPECT_TRUE(onA.clicks.empty());
    EXPECT_TRUE(onC.clicks.empty());
    EXPECT_EQ(c->Mouse(), std::vector<int32_t>{}); // moves are not in Mouse()
    // A release without a press does nothing at that control.
    Mouse(EventLeftUp, ZPoint{160, 20});
    RunPosted();
    EXPECT_TRUE(onC.clicks.empty());
    // A press and a release inside: one click with the point.
    Click(ZPoint{170, 30});
    RunPosted();
    // The click carries the point in window coordinates; counted from C's own corner it would be
    // 20,20.
    EXPECT_EQ(onC.clicks, std::vector<ZPoint>{ZPoint(170, 30)});
}

// The two moves go past opposite corners of the 300 by 200 window, so negative coordinates and
// ones that are too large are both covered.
TEST_F(InputRouting, ACapturedControlGetsMovesAndTheReleaseOutsideTheWindow) {
    Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft);
    // The press and the events around it are dropped, so the exact list below starts with the
    // first captured move.
    a->seen.clear();
    Mouse(EventMouseMove, ZPoint{-40, -30}, kButtonLeft);
    Mouse(EventMouseMove, ZPoint{500, 400}, kButtonLeft);
    Mouse(EventLeftUp, ZPoint{500, 400});
    EXPECT_EQ(a->seen, (std::vector<int32_t>{EventMouseMove, EventMouseMove, EventLeftUp}));
    EXPECT_FALSE(a->flags.leftPressed);
}

// Checks the numbers that come back from an event: first straight from a control through
// DeliverEvent, then from the window as a whole, then with the style taking the event.
TEST_F(InputRouting, AnswersOfPressesKeysAndTheStyleHook) {
    struct Case {
        const char* what;
        int32_t code;
        bool independent;
        int32_t answer;
    };
    const Case cases[] = {
        {"right press", EventRightDown, false, 1},
        {"middle press", EventMiddleDown, false, 1},
        {"right press, independent child", EventRightDown, true, 0},
        {"left press without style consent", EventLeftDown, false, 0},
        {"move", EventMouseMove, false, 0},
    };
    // With this off, an unhandled left press answers 0. The flag is turned on after the table to
    // show the same kind of press answering 1.
    window->flags.dragNeedsStyleConsent = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->flags.independentChild = k.independent;
        // The event is built by hand and given to the control directly, so the answer is the
        // control's own, with nothing added by the window procedure.
        ZInputEvent e;
        e.target = window.get();
        e.code = k.code;
        e.point = ZPoint{160, 20};
        EXPECT_EQ(c->DeliverEvent(e), k.answer);
        // A press leaves capture and pressed flags behind. Both are undone here so that the next
        // row starts from an untouched control.
        c->ReleaseCaptureUpwards();
        c->flags.rightPressed = c->flags.middlePressed = c->flags.leftPressed = false;
    }
    // A left press the window leaves alone is taken while a move needs the style's consent.
    window->flags.dragNeedsStyleConsent = true;
    // 250,150 lies outside all three probes, so the press belongs to the window itself.
    EXPECT_EQ(Mouse(EventLeftDown, ZPoint{250, 150}, kButtonLeft), 1);
    Mouse(EventLeftUp, ZPoint{250, 150});
    // The style hook takes what it consumes before anyone sees it.
    style->consumedCodes = {EventLeftDown};
    a->seen.clear();
    // A consumed event still answers 1, so the system treats it as handled, though A has not seen
    // it.
    EXPECT_EQ(Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft), 1);
    EXPECT_TRUE(a->seen.empty());
}

TEST_F(InputRouting, TheInputEventConsumesBeforeDispatchEventAndAfterALeftRelease) {
    // Receiver that consumes one chosen code by overwriting the event's code with -1. Its starting
    // code of -2 matches none of the events used here, so it only listens until a test sets
    // another.
    struct Consumer : ZEventReceiver {
        int32_t code = -2;
        std::vector<int32_t> seen;
        void On(ZInputEventArgs& args) {
            // Recorded before the code is overwritten, otherwise the list would show -1 for each
            // consumed event.
            seen.push_back(args.event.code);
            if (args.event.code == code) args.event.code = -1;
        }
    } consumer;
    a->OnInput().Connect(&consumer, &Consumer::On);
    consumer.code = EventLeftDown;
    EXPECT_EQ(Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft), 1);
    EXPECT_TRUE(a->Mouse().empty());
    // The dispatched list is checked as well as the handled events: a press consumed by the input
    // event must not even reach the dispatch step.
    EXPECT_EQ(std::count(a->dispatched.begin(), a->dispatched.end(), EventLeftDown), 0);
    // The release: the control handles it first, the input event hears it after.
    a->flags.leftPressed = true;
    consumer.code = EventLeftUp;
    // A's handler has already run and cleared its pressed flag when the receiver consumes the
    // release, so the answer is 1 and A has seen the event too.
    EXPECT_EQ(Mouse(EventLeftUp, ZPoint{20, 20}), 1);
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventLeftUp});
    EXPECT_FALSE(a->flags.leftPressed);
}

TEST_F(InputRouting, AChildThatAnswersZeroLetsItsParentHandleTheSameEvent) {
    // Inner sits at A's top left corner, which is 10,10 in the window, so it covers 10 to 29 there
    // and the point 15,15 hits it.
    auto* inner = new Probe(a, "Inner", ZRect{0, 0, 19, 19});
    inner->flags.postsPressEvent = true; // shows the hand
    window->Repaint();
    Mouse(EventMouseWheel, ZPoint{15, 15});
    // An answer of 0 passes the event up, so one wheel turn is seen by child and parent alike.
    EXPECT_EQ(inner->Mouse(), std::vector<int32_t>{EventMouseWheel});
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventMouseWheel});
    // The parent sets no cursor for an event it shared: the child's hand stays.
    EXPECT_EQ(headless->cursorKind, 4);
    // A child that takes the event keeps it.
    inner->answer = 1;
    a->seen.clear();
    Mouse(EventMouseWheel, ZPoint{15, 15});
    EXPECT_TRUE(a->Mouse().empty());
    // A press answers 1 by itself, so the parent never handles it.
    inner->answer = 0;
    // Inner is back to answering 0, as for the shared wheel event, yet the press stays with it,
    // because the press handling supplies the 1.
    Mouse(EventRightDown, ZPoint{15, 15}, kButtonRight);
    EXPECT_TRUE(a->Mouse().empty());
}

// The same key is tried with the flag off and on. With it off the answer is 0 for both press and
// release, which leaves the key to others.
TEST_F(InputRouting, EscapeClosesOnlyAWindowThatClosesOnEscape) {
    window->flags.closeOnEscape = false;
    EXPECT_EQ(Key(EventKeyDown, kKeyEscape), 0);
    EXPECT_EQ(Key(EventKeyUp, kKeyEscape), 0);
    EXPECT_TRUE(window->flags.visible);
    window->flags.closeOnEscape = true;
    EXPECT_EQ(Key(EventKeyDown, kKeyEscape), 1);
    EXPECT_FALSE(window->flags.visible);
    // The control's flag and the system's view of the window are checked separately, since closing
    // has to change both.
    EXPECT_FALSE(headless->IsWindowVisible(window.get()));
}

TEST_F(InputRouting, TheRightClickHelpMenuAndTheHelpKeys) {
    // Static because the hook below is a lambda without captures and could not reach an ordinary
    // local. It is cleared at once, as its contents would otherwise survive a repeated run of the
    // test.
    static std::vector<ZControl*> helped;
    helped.clear();
    SetControlHelpHook([](ZControl* control) { helped.push_back(control); });
    struct ChoosesHelp : ZStandardControls {
        // Stands in for a user who picks the first entry. The base call comes first, so the menu
        // is recorded before the result is returned; at(0) throws if a menu arrives empty.
        int32_t RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries) override {
            ZStandardControls::RunPopupMenu(owner, entries);
            return entries.at(0).result;
        }
    } chooser;
    // This installs a pointer to a local object, so it has to be taken out again before the test
    // ends.
    ZStandardControls::Set(&chooser);
    c->HelpText = ZString("What C does.");
    Mouse(EventRightDown, ZPoint{160, 20}, kButtonRight);
    Mouse(EventRightUp, ZPoint{160, 20});
    // ASSERTs, because the lines below index the first menu and its first entry.
    ASSERT_EQ(chooser.menus.size(), 1u);
    ASSERT_EQ(chooser.menus[0].size(), 1u);
    EXPECT_EQ(chooser.menus[0][0].caption, ZString("Help"));
    EXPECT_EQ(chooser.menus[0][0].description, ZString("Displays information about the control."));
    EXPECT_EQ(chooser.menus[0][0].icon, 30);
    EXPECT_EQ(helped, std::vector<ZControl*>{c});
    // A control with its own right-click handler shows no help menu.
    ClickCounter own;
    c->OnRightClick().Connect(&own, &ClickCounter::On);
    Mouse(EventRightDown, ZPoint{160, 20}, kButtonRight);
    Mouse(EventRightUp, ZPoint{160, 20});
    // The count stays at one: the second right click opened no further menu, because the control
    // now has a handler of its own.
    EXPECT_EQ(chooser.menus.size(), 1u);
    // F1, Ctrl+F1 and Ctrl+H over a disabled control still show its help.
    helped.clear();
    b->SetEnabled(false);
    // 80,80 is inside B only, since A ends at 59. The help keys go by the control under the
    // cursor, so the position is set before they are pressed.
    CursorAt(window.get(), ZPoint{80, 80});
    Key(EventKeyDown, kKeyF1);
    Key(EventKeyDown, kKeyF1, kModifierCtrl);
    Key(EventKeyDown, 'H', kModifierCtrl);
    // H without Ctrl is no help key: four keys are pressed and three entries are expected.
    Key(EventKeyDown, 'H');
    EXPECT_EQ(helped, (std::vector<ZControl*>{b, b, b}));
    ZStandardControls::Set(nullptr);
    SetControlHelpHook(nullptr);
}

TEST_F(InputRouting, AnUnconsumedDoubleClickIsReplayedAsAPressWithTheLiveState) {
    // The live state includes Shift while the message below reports only the left button. The
    // replayed press must show both, which proves that it reads the live state and does not copy
    // the message.
    headless->inputState = kButtonLeft | kModifierShift;
    Mouse(EventLeftDoubleClick, ZPoint{20, 20}, kButtonLeft);
    ASSERT_EQ(a->Mouse(), (std::vector<int32_t>{EventLeftDoubleClick, EventLeftDown}));
    EXPECT_EQ(a->events.back().buttons, kButtonLeft | kModifierShift);
    Mouse(EventLeftUp, ZPoint{20, 20});
    // Consumed, it is not replayed.
    a->seen.clear();
    // With an answer of 1 the double click counts as taken, so the list must end without a
    // following press.
    a->answer = 1;
    Mouse(EventLeftDoubleClick, ZPoint{20, 20}, kButtonLeft);
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventLeftDoubleClick});
}

TEST_F(InputRouting, TheWheelTakesTheLivePointAndState) {
    CursorAt(window.get(), ZPoint{170, 30});
    headless->inputState = kModifierCtrl;
    // The message's own point of 1000,1000 lies far outside the window. The event reaches C only
    // because the cursor's position is used instead; the wheel distance still comes from the
    // message.
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                    .window = window.get(),
                                    .code = EventMouseWheel,
                                    .point = ZPoint{1000, 1000},
                                    .wheel = -240});
    ASSERT_EQ(c->Mouse(), std::vector<int32_t>{EventMouseWheel});
    EXPECT_EQ(c->events.back().point, ZPoint(170, 30));
    EXPECT_EQ(c->events.back().wheel, -240);
    EXPECT_EQ(c->events.back().buttons, kModifierCtrl);
}

// Hiding a window starts a short period in which presses are swallowed, so that a click meant for
// the window that has gone does not land on the one beneath.
TEST_F(InputRouting, PressesRightAfterAHideAreDroppedAndMovesDelivered) {
    auto other = MakeWindow("Other", ZPoint{100, 100});
    other->ShowWindow();
    other->Hide();
    headless->AdvanceTime(50);
    a->seen.clear();
    // Set by hand so that the press is dropped because of the hidden window and not because this
    // window is inactive.
    window->flags.windowFocused = true;
    // The dropped press answers 1, as if handled, so the system does nothing further with it.
    EXPECT_EQ(Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft), 1);
    Mouse(EventMouseMove, ZPoint{21, 21});
    EXPECT_TRUE(a->Mouse().empty());
    EXPECT_EQ(std::count(a->seen.begin(), a->seen.end(), EventMouseMove), 1);
    // After the 100 ms the window is forgotten.
    headless->AdvanceTime(60);
    // 50 + 60 = 110 ms have passed since the hide, which is beyond the limit, so this press is
    // delivered, and the manager's ignoreUntil goes back to 0.
    Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft);
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventLeftDown});
    EXPECT_EQ(manager->ignoreUntil, 0);
}

TEST_F(InputRouting, AnInactiveWindowOnlySetsTheCursorUntilAPressActivatesIt) {
    // Only the flag is changed, so the window stays visible and under the cursor, yet counts as
    // inactive.
    window->flags.windowFocused = false;
    a->seen.clear();
    Mouse(EventMouseMove, ZPoint{20, 20});
    Mouse(EventLeftUp, ZPoint{20, 20});
    EXPECT_TRUE(a->seen.empty());
    // One press does both jobs: it activates the window and is then delivered to A, so the user
    // need not click twice.
    Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft);
    EXPECT_TRUE(window->flags.windowFocused);
    EXPECT_EQ(headless->GetForegroundWindow(), window.get());
    EXPECT_EQ(a->Mouse(), std::vector<int32_t>{EventLeftDown});
}

TEST_F(InputRouting, AltF4ClosesThroughTheSystemMeaningOnlyWhenKeysAreOn) {
    // Only the second option differs between this call and the later one, and with it off Alt+F4
    // goes unanswered.
    headless->SetInputOptions(true, false);
    EXPECT_EQ(Key(EventKeyDown, kKeyF4, kModifierAlt), 0);
    // The queue is run before checking, so a close that had been posted by mistake would show up
    // here.
    headless->ProcessPendingMessages();
    EXPECT_TRUE(window->flags.visible);
    headless->SetInputOptions(true, true);
    EXPECT_EQ(Key(EventKeyDown, kKeyF4), 0); // F4 alone means nothing
    EXPECT_EQ(Key(EventKeyDown, kKeyF4, kModifierAlt), 1);
    // The key press only queues the close; the window is hidden once the queued messages are
    // handled.
    headless->ProcessPendingMessages();
    EXPECT_FALSE(window->flags.visible);
}

// Covers both ends of key handling: a character reaching the focused control, and a key that
// nobody took being picked up by the window's shortcut.
TEST_F(InputRouting, KeysGoDownTheFocusPathAndShortcutsTakeThem) {
    a->SetFocus();
    a->seen.clear();
    Key(EventChar, 0);
    headless->Dispatch(ZNativeEvent{
        .kind = ZNativeEvent::kInput, .window = window.get(), .code = EventChar, .character = u'x'});
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(a->events.empty());
    EXPECT_EQ(a->events.back().character, u'x');
    // A late shortcut of the window takes a key nobody consumed, its release too.
    struct Receiver : ZEventReceiver {
        int32_t n = 0;
        void On(ZShortcutArgs&) { ++n; }
    } receiver;
    window->OnShortcut().AddEntry('S', kModifierCtrl, false, ZShortcutEvent::kPhaseLate, nullptr, &receiver,
                                  &Receiver::On);
    EXPECT_EQ(Key(EventKeyDown, 'S', kModifierCtrl), 1);
    // The release answers 1 too, since it belongs to the key the shortcut took, but it does not
    // fire the shortcut again: the count at the end is 1.
    EXPECT_EQ(Key(EventKeyUp, 'S', kModifierCtrl), 1);
    EXPECT_EQ(Key(EventKeyDown, 'S'), 0);
    // The shortcut's handler is called from the posted queue, so the counter is read only after
    // the queue has run.
    RunPosted();
    EXPECT_EQ(receiver.n, 1);
}

// --- Focus ---

class InputFocus : public WindowTest {
protected:
    // Builds the focus ring G1, G2, X, Y. The group has its tab stop switched off, so it is passed
    // over while its two children still take part.
    void SetUp() override {
        WindowTest::SetUp();
        group = new Probe(window.get(), "Group", ZRect{0, 0, 149, 199});
        group->flags.tabStop = false;
        g1 = new Probe(group, "G1", ZRect{10, 10, 49, 29});
        g2 = new Probe(group, "G2", ZRect{10, 40, 49, 59});
        x = new Probe(window.get(), "X", ZRect{160, 10, 199, 29});
        y = new Probe(window.get(), "Y", ZRect{160, 40, 199, 59});
        window->ShowWindow();
    }
    Probe *group, *g1, *g2, *x, *y;
};

TEST_F(InputFocus, TabAndArrowsWalkTheRingSkippingWhatCannotTakeIt) {
    EXPECT_EQ(window->WindowFields().FocusedControl, g1); // the first in the ring when shown
    // With X disabled the ring shrinks to G1, G2, Y for all the steps below.
    x->SetEnabled(false);
    struct Step {
        int32_t key;
        uint8_t modifiers;
        ZControl* focused;
    };
    // From G1, Tab goes to G2, then past X to Y, then wraps to G1. Shift+Tab wraps back to Y, Left
    // steps back to G2 and Down goes on to Y. Each step starts where the previous one ended, so
    // their order matters.
    const Step steps[] = {{kKeyTab, 0, g2},  {kKeyTab, 0, y}, {kKeyTab, 0, g1}, {kKeyTab, kModifierShift, y},
                          {kKeyLeft, 0, g2}, {kKeyDown, 0, y}};
    for (const Step& s : steps) {
        EXPECT_EQ(Key(EventKeyDown, s.key, s.modifiers), 1);
        // The release is answered as well, so neither half of a navigation key is left over for
        // anyone else.
        EXPECT_EQ(Key(EventKeyUp, s.key, s.modifiers), 1);
        EXPECT_EQ(window->WindowFields().FocusedControl, s.focused);
    }
    // The path down to the focused control.
    EXPECT_EQ(window->FocusChild, y);
    // The focus moved from G2 to Y, outside the group, so the group must not keep a stale link to
    // its former focused child.
    EXPECT_EQ(group->FocusChild, nullptr);
    // Losing and gaining are announced.
    EXPECT_NE(std::find(y->seen.begin(), y->seen.end(), EventFocusGained), y->seen.end());
    EXPECT_NE(std::find(g2->seen.begin(), g2->seen.end(), EventFocusLost), g2->seen.end());
}

TEST_F(InputFocus, TabWithOneFocusableControlKeepsIt) {
    for (ZControl* other : {static_cast<ZControl*>(g2), static_cast<ZControl*>(x), static_cast<ZControl*>(y)})
        other->flags.tabStop = false;
    // G1 is the only stop left, so a step forward and a step back both come round to it again.
    Key(EventKeyDown, kKeyTab);
    EXPECT_EQ(window->WindowFields().FocusedControl, g1);
    Key(EventKeyDown, kKeyTab, kModifierShift);
    EXPECT_EQ(window->WindowFields().FocusedControl, g1);
}

TEST_F(InputFocus, HidingTheFocusedControlsParentMovesTheFocusOn) {
    g2->SetFocus();
    // SetVisible returns whether anything changed: hiding Y gives true, and hiding it a second
    // time gives false.
    EXPECT_TRUE(y->SetVisible(false)); // elsewhere: the focus stays
    EXPECT_EQ(window->WindowFields().FocusedControl, g2);
    EXPECT_FALSE(y->SetVisible(false));
    // Hides G2 along with its parent. The focus cannot stay on a control that is no longer shown,
    // so it moves to X, the next one in the ring outside the group.
    EXPECT_TRUE(group->SetVisible(false));
    EXPECT_EQ(window->WindowFields().FocusedControl, x);
    // G1 did not have the focus and its own visibility was not touched; it hears the event because
    // its parent was hidden.
    EXPECT_NE(std::find(g1->seen.begin(), g1->seen.end(), EventHidden), g1->seen.end());
    EXPECT_TRUE(group->SetVisible(true));
    EXPECT_FALSE(group->SetVisible(true));
}

TEST_F(InputFocus, APressOnAControlWithoutTabStopWorksButTakesNoFocus) {
    g1->SetFocus();
    x->flags.tabStop = false;
    Mouse(EventLeftDown, ZPoint{170, 20}, kButtonLeft);
    Mouse(EventLeftUp, ZPoint{170, 20});
    // Press and release both arrive, so a missing tab stop limits only the focus and not the
    // mouse.
    EXPECT_EQ(x->Mouse(), (std::vector<int32_t>{EventLeftDown, EventLeftUp}));
    EXPECT_EQ(window->WindowFields().FocusedControl, g1);
}

TEST_F(InputFocus, DefaultButtonsHearUnconsumedKeysInTheOrderTheyWereMade) {
    struct Button : Probe {
        using Probe::Probe;
        // Records each key offered to it and takes only Return. The answer decides whether the
        // next default button is asked.
        int32_t StartWindowDrag(ZInputEvent& event) override {
            heard.push_back(event.key);
            return event.key == kKeyReturn ? 1 : 0;
        }
        std::vector<int32_t> heard;
    };
    auto* ok = new Button(window.get(), "OK", ZRect{10, 150, 59, 179});
    ok->MakeDefaultButton();
    // The second call is deliberate: the same button is then listed twice, which lets one control
    // show how many entries were asked.
    ok->MakeDefaultButton();
    EXPECT_EQ(ok->FontIndex, 1);
    EXPECT_EQ(window->WindowFields().DefaultButtons, (std::vector<ZControl*>{ok, ok}));
    EXPECT_EQ(Key(EventKeyDown, kKeyReturn), 1);
    // Return is heard once, because the first entry answers 1 and the search stops. Q is answered
    // with 0 below, so both entries hear it and the key stays unhandled.
    EXPECT_EQ(ok->heard, std::vector<int32_t>{kKeyReturn});
    ok->heard.clear();
    EXPECT_EQ(Key(EventKeyDown, 'Q'), 0);
    EXPECT_EQ(ok->heard, (std::vector<int32_t>{'Q', 'Q'}));
}

TEST_F(InputFocus, ActivatingABlockedWindowActivatesItsModalWindow) {
    auto dialog = MakeWindow("Dialog", ZPoint{100, 80}, window.get());
    dialog->ShowModeless();
    // The dialog was shown without a loop, and clearing the flag afterwards makes it block its
    // owner, so the test can go on without waiting for a modal run to end.
    dialog->flags.modeless = false; // runs as the modal window above its owner
    EXPECT_FALSE(window->AcceptsInput());
    window->ActivateWindow();
    EXPECT_EQ(headless->GetForegroundWindow(), dialog.get());
    // Mouse input for the blocked window is not delivered.
    g1->seen.clear();
    // The answer is 0 and G1 sees nothing, unlike the press dropped after a hide, which answers 1.
    EXPECT_EQ(Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft), 0);
    EXPECT_TRUE(g1->seen.empty());
    EnableControls({g1, x}, false);
    EXPECT_FALSE(g1->flags.enabled);
    EXPECT_FALSE(x->flags.enabled);
}

} // namespace
