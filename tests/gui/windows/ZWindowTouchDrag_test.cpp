// Touch input on the manual clock (taps, double taps, the two-finger right
// click), dragging objects between controls and files dropped on windows.

#include <gtest/gtest.h>

#include "base/ZArray.h"
#include "base/ZPath.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using namespace windowtest;

// Plays fingers on a pad that covers most of the window and logs the mouse events they turn into.
// Time stands still unless a test advances it, so the gap between two taps is exactly what the
// test says. Taps and finger moves are given in window coordinates and sent in screen coordinates,
// with origin as the offset.
class Touch : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        pad = new Probe(window.get(), "Pad", ZRect{0, 0, 249, 179});
        pad->answer = 1; // takes what it is given, so nothing goes on to the window
        window->ShowWindow();
        origin =
            ZPoint{headless->GetWindowRect(window.get()).left, headless->GetWindowRect(window.get()).top};
    }
    int32_t Finger(int32_t code, int64_t id, ZPoint p, bool inContact = true) {
        // Without the contact flag the pointer only hovers, as a pen does above the screen.
        const uint32_t flags =
            (inContact ? ZNativeEvent::kPointerInContact : 0u) | ZNativeEvent::kPointerFirstButton;
        return headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kTouch,
                                               .window = window.get(),
                                               .code = code,
                                               .point = ZPoint{origin.x + p.x, origin.y + p.y},
                                               .pointerId = id,
                                               .pointerFlags = flags});
    }
    // Down and up fall on the same clock time, so the time to the next tap is just what
    // AdvanceTime adds.
    void Tap(int64_t id, ZPoint p) {
        Finger(ZNativeEvent::kTouchDown, id, p);
        Finger(ZNativeEvent::kTouchUp, id, p);
    }
    Probe* pad;
    ZPoint origin;
};

TEST_F(Touch, TapsAtTheTimeAndDistanceLimits) {
    struct Case {
        const char* what;
        int64_t dt;
        int32_t dx;
        std::vector<int32_t> second; // what the second tap's down gives
    };
    // A double tap needs less than 400 ms and at most 15 pixels between the taps; the cases sit on
    // both sides of each limit.
    const Case cases[] = {
        {"300 ms, 5 px: a double tap", 300, 5, {EventLeftDoubleClick}},
        {"399 ms, 15 px: still one", 399, 15, {EventLeftDoubleClick}},
        {"400 ms: a new tap", 400, 5, {EventLeftDown}},
        {"16 px away: a new tap", 300, 16, {EventLeftDown}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A long pause first, or the last tap of the previous case could pair with the first one
        // of this case.
        headless->AdvanceTime(1000);
        Tap(1, ZPoint{100, 100});
        pad->seen.clear();
        headless->AdvanceTime(k.dt);
        Finger(ZNativeEvent::kTouchDown, 2, ZPoint{100 + k.dx, 100});
        EXPECT_EQ(pad->Mouse(), k.second);
        Finger(ZNativeEvent::kTouchUp, 2, ZPoint{100 + k.dx, 100});
        // The event log was not cleared between the taps, so this covers both: the mouse events
        // made from touch carry the contact mark.
        for (const ZInputEvent& e : pad->events) {
            if (e.code <= EventMouseWheel) {
                EXPECT_EQ(e.contact, 1);
            }
        }
        pad->events.clear();
    }
    // A double tap the control leaves alone goes on to the window (a single
    // finger), which routes it down again; then the press follows.
    struct IgnoresDoubleClicks : Probe {
        using Probe::Probe;
        // Logs the event through Probe first, then leaves only the double click unanswered.
        int32_t OnEvent(ZInputEvent& event) override {
            Probe::OnEvent(event);
            return event.code == EventLeftDoubleClick ? 0 : 1;
        }
    };
    auto* plain = new IgnoresDoubleClicks(pad, "Plain", ZRect{0, 0, 49, 49});
    window->Repaint();
    headless->AdvanceTime(1000);
    Tap(1, ZPoint{20, 20});
    headless->AdvanceTime(100);
    plain->seen.clear();
    // The pad must let go of the event as well, otherwise the double tap would stop there and not
    // reach the window.
    pad->answer = 0;
    Finger(ZNativeEvent::kTouchDown, 2, ZPoint{22, 20});
    Finger(ZNativeEvent::kTouchUp, 2, ZPoint{22, 20});
    EXPECT_EQ(plain->Mouse(),
              (std::vector<int32_t>{EventLeftDoubleClick, EventLeftDoubleClick, EventLeftDown, EventLeftUp}));
    // A hovering pen gives nothing; the finger moved the mouse to itself.
    pad->seen.clear();
    Finger(ZNativeEvent::kTouchDown, 3, ZPoint{10, 10}, false);
    Finger(ZNativeEvent::kTouchUpdate, 3, ZPoint{12, 10}, false);
    EXPECT_TRUE(pad->seen.empty());
    // The cursor is still at the last real touch, 22, 20, and not where the pen hovered.
    EXPECT_EQ(headless->GetCursorPos(), (ZPoint{origin.x + 22, origin.y + 20}));
}

TEST_F(Touch, TwoFingersMakeARightClickReleasedByTheFirstFinger) {
    headless->AdvanceTime(1000);
    Finger(ZNativeEvent::kTouchDown, 7, ZPoint{50, 50});
    // Moves the finger a pixel off its press point, so the check below can tell 50, 50 from the
    // finger's latest place.
    Finger(ZNativeEvent::kTouchUpdate, 7, ZPoint{51, 50});
    headless->AdvanceTime(100);
    pad->seen.clear();
    pad->events.clear();
    EXPECT_EQ(Finger(ZNativeEvent::kTouchDown, 8, ZPoint{130, 50}), 1);
    // The left press already given to the pad is ended before the right one starts, so the pad
    // never has both buttons down.
    ASSERT_EQ(pad->Mouse(), (std::vector<int32_t>{EventLeftUp, EventRightDown}));
    for (const ZInputEvent& e : pad->events) {
        if (e.code == EventLeftUp || e.code == EventRightDown) {
            // Both events carry the place where the first finger went down, not that of the second
            // finger at 130, 50.
            EXPECT_EQ(e.point, ZPoint(50, 50));
        }
    }
    pad->seen.clear();
    Finger(ZNativeEvent::kTouchUp, 7, ZPoint{51, 50});
    EXPECT_EQ(pad->Mouse(), std::vector<int32_t>{EventRightUp});
    pad->seen.clear();
    Finger(ZNativeEvent::kTouchUp, 8, ZPoint{130, 50});
    EXPECT_TRUE(pad->seen.empty());
    // A second finger that comes too late is a tap of its own.
    headless->AdvanceTime(1000);
    Finger(ZNativeEvent::kTouchDown, 9, ZPoint{50, 50});
    // 100 ms above was soon enough for a right click, 250 ms is not. It would be quick enough for
    // a double tap, but 80 pixels are too far for that.
    headless->AdvanceTime(250);
    pad->seen.clear();
    Finger(ZNativeEvent::kTouchDown, 10, ZPoint{130, 50});
    EXPECT_EQ(pad->Mouse(), std::vector<int32_t>{EventLeftDown});
}

// --- Drag and drop ---

class DragProbe : public Probe {
public:
    using Probe::Probe;
    bool CanAcceptDrop(ZControl* source, const ZString& name, ZPoint p) override {
        return accepts ? true : Probe::CanAcceptDrop(source, name, p);
    }
    bool AcceptDrop(ZControl* source, const ZString& name, ZPoint p) override {
        // Logged whether or not the drop is taken, in this control's own coordinates, so refused
        // offers can be checked too.
        dropsAsked.push_back(p);
        return accepts ? true : Probe::AcceptDrop(source, name, p);
    }
    // Told to the source of the drag, whatever the outcome: taken says whether the drop found a
    // taker.
    void OnDragDropFinished(ZControl* target, const ZString& name, ZPoint p, bool taken) override {
        finished.push_back(Finished{target, name, p, taken});
    }
    // Takes any files it is offered, so what keeps them from a probe is the acceptsDroppedFiles
    // flag and not this answer.
    bool AcceptFiles(const ZStringArray& files) override {
        received = files;
        return true;
    }
    struct Finished {
        ZControl* target;
        ZString name;
        ZPoint point;
        bool taken;
    };
    // While false, the answers of Probe apply.
    bool accepts = false;
    std::vector<ZPoint> dropsAsked;
    std::vector<Finished> finished;
    ZStringArray received;
};

// A source on the left and, on the right, a panel with a target inside. The target covers 110 to
// 159 by 20 to 69 in the window, so the point 120, 30 used throughout is 10, 10 in the target.
// Which control accepts is set per test, and the source's finished list shows how each drag ended.
class Dragging : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = new DragProbe(window.get(), "Source", ZRect{10, 10, 59, 59});
        panel = new DragProbe(window.get(), "Panel", ZRect{100, 10, 249, 159});
        target = new DragProbe(panel, "Target", ZRect{10, 10, 59, 59});
        window->ShowWindow();
    }
    void StartDrag() {
        // The press comes first: it gives the source the focus and the pressed button that a drag
        // begins with.
        Mouse(EventLeftDown, ZPoint{20, 20}, kButtonLeft);
        source->StartDragDrop(ZString("sample.wav"));
    }
    DragProbe *source, *panel, *target;
};

TEST_F(Dragging, ADropRefusedUpToTheWindowStillNotifiesTheSource) {
    StartDrag();
    EXPECT_EQ(manager->dragSource, source);
    EXPECT_EQ(window->CaptureChild, nullptr); // the mouse goes where it is
    Mouse(EventMouseMove, ZPoint{120, 30}, kButtonLeft);
    // Cursor 15 shows that no control here would take the drop; with an accepting panel the same
    // move gives 14.
    EXPECT_EQ(headless->cursorKind, 15);
    Mouse(EventLeftUp, ZPoint{120, 30});
    EXPECT_EQ(manager->dragSource, nullptr);
    EXPECT_EQ(target->dropsAsked, std::vector<ZPoint>{ZPoint(10, 10)});
    ASSERT_EQ(source->finished.size(), 1u);
    // The target reported is the control under the mouse, even though it refused.
    EXPECT_EQ(source->finished[0].target, target);
    EXPECT_EQ(source->finished[0].name, ZString("sample.wav"));
    EXPECT_FALSE(source->finished[0].taken);
    // The release happened over another control, so ending the drag has to clear the source's
    // pressed state.
    EXPECT_FALSE(source->flags.leftPressed);
}

TEST_F(Dragging, AnAcceptingAncestorTakesTheDropAndTheCursorShowsIt) {
    panel->accepts = true;
    StartDrag();
    Mouse(EventMouseMove, ZPoint{120, 30}, kButtonLeft);
    EXPECT_EQ(headless->cursorKind, 14);
    Mouse(EventLeftUp, ZPoint{120, 30});
    ASSERT_EQ(source->finished.size(), 1u);
    // The target under the mouse refused, and the offer went up to its parent, the panel.
    EXPECT_TRUE(source->finished[0].taken);
    // A drop on the source itself asks it and tells it.
    source->finished.clear();
    StartDrag();
    Mouse(EventLeftUp, ZPoint{25, 25});
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].target, source);
    // Exactly one: the earlier drop on the target did not ask the source.
    EXPECT_EQ(source->dropsAsked.size(), 1u);
}

TEST_F(Dragging, EscapeCancelsAndAPressForgets) {
    StartDrag();
    // The source has the focus from the press, so the Escape key reaches the drag through it.
    EXPECT_EQ(window->WindowFields().FocusedControl, source);
    EXPECT_EQ(Key(EventKeyDown, kKeyEscape), 1);
    EXPECT_EQ(manager->dragSource, nullptr);
    ASSERT_EQ(source->finished.size(), 1u);
    // A cancelled drag names the source itself as target, with the point 0, 0 and nothing taken.
    EXPECT_EQ(source->finished[0].target, source);
    EXPECT_EQ(source->finished[0].point, ZPoint(0, 0));
    EXPECT_FALSE(source->finished[0].taken);
    EXPECT_TRUE(window->flags.visible); // the Escape did not close the window
    // Lets go of the button still held from the cancelled drag, so the next one starts from a
    // fresh press.
    Mouse(EventLeftUp, ZPoint{20, 20});
    source->finished.clear();
    StartDrag();
    Mouse(EventRightDown, ZPoint{120, 30}, kButtonRight);
    EXPECT_EQ(manager->dragSource, nullptr);
    // Unlike Escape, a new press drops the drag without telling the source.
    EXPECT_TRUE(source->finished.empty());
}

TEST_F(Dragging, DroppedFilesGoToTheNearestAcceptingAncestorAsAbsolutePaths) {
    panel->flags.acceptsDroppedFiles = true;
    CursorAt(window.get(), ZPoint{120, 30}); // over the target, which takes no files
    const int32_t answer = headless->Dispatch(
        ZNativeEvent{.kind = ZNativeEvent::kDropFiles,
                     .window = window.get(),
                     .files = {ZString("/music/a.wav"), ZString("b.wav"), ZString("/x/../c.wav")}});
    EXPECT_EQ(answer, 1);
    // The target is nearest to the cursor but lacks the flag, so it is passed over.
    ASSERT_EQ(target->received.Count(), 0);
    ASSERT_EQ(panel->received.Count(), 3);
    EXPECT_EQ(panel->received[0], ZString("/music/a.wav"));
    // The relative name is completed to an absolute path; the absolute one above arrives
    // unchanged.
    EXPECT_EQ(panel->received[1], MakeAbsolutePath(ZString("b.wav")));
    EXPECT_EQ(panel->received[1].Left(1), ZString("/"));
    // Nowhere to go: refused.
    CursorAt(window.get(), ZPoint{20, 20});
    // The cursor is over the source now; neither it nor the window has the flag, so the answer is
    // 0.
    EXPECT_EQ(headless->Dispatch(ZNativeEvent{
                  .kind = ZNativeEvent::kDropFiles, .window = window.get(), .files = {ZString("/a")}}),
              0);
    // Refused while a modal window blocks the window.
    auto dialog = MakeWindow("Dialog", ZPoint{50, 50}, window.get());
    dialog->ShowModeless();
    // Clearing the flag on the dialog already shown makes it block its owner.
    dialog->flags.modeless = false;
    // Back over the panel that took files before, so the refusal comes from the dialog and not
    // from the place.
    CursorAt(window.get(), ZPoint{120, 30});
    ZStringArray files;
    files.Add(ZString("/a"));
    EXPECT_FALSE(window->DropFiles(files));
}

} // namespace
