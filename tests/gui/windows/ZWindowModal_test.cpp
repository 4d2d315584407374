// Windows made from controls on the headless window system: creation and
// native sizes, modal and modeless runs with owners, closing, state saved on
// hiding, popups placed at the work area's edges, flushing one window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/gui/windows/WindowFixture.h"
#include "tests/support/TestInput.h"

namespace {

using namespace windowtest;

using ModalWindows = WindowTest;

// Each case starts from a size of 120 x 90, so a kept size, a raw request and a converted one can
// be told apart. The later blocks bypass CreateWindow and check the rectangle the native window
// gets.
TEST_F(ModalWindows, CreationKeepsOrConvertsTheSizeAndRaisesTinyNativeWindows) {
    // A scale other than 1 makes the conversion visible: 50 x 40 in style units must come out as
    // 100 x 80 pixels.
    style->scale = 2.0;
    struct Case {
        const char* what;
        ZPoint position, size;
        ZPoint expected; // Size afterwards
    };
    const Case cases[] = {
        {"position 0, 0 keeps the size", ZPoint{0, 0}, ZPoint{50, 40}, ZPoint{120, 90}},
        {"a width below 2 keeps the size", ZPoint{5, 5}, ZPoint{1, 40}, ZPoint{120, 90}},
        {"style units become pixels", ZPoint{5, 5}, ZPoint{50, 40}, ZPoint{100, 80}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZGenericControl w(module->GetRootControl(), ZString("C"));
        w.Size = ZPoint{120, 90};
        // Starts at a value other than the expected 2, so the check below proves that CreateWindow
        // sets the type itself.
        w.ControlType = 5;
        w.CreateWindow(nullptr, ZString("T"), 0, k.position, k.size, 0);
        EXPECT_EQ(w.Size, k.expected);
        EXPECT_EQ(w.ControlType, 2);
        EXPECT_EQ(w.CaptionType, 3);
        EXPECT_FALSE(w.flags.tabStop);
        EXPECT_TRUE(w.flags.native);
        EXPECT_FALSE(w.flags.visible);
        EXPECT_TRUE(manager->IsWindowListed(&w));
    }
    ZGenericControl tiny(module->GetRootControl(), ZString("T"));
    tiny.Size = ZPoint{10, 10};
    tiny.CreateNativeWindow(ZString("T"), 0, ZPoint{3, 4}, tiny.Size, nullptr, 1);
    // Rectangles include their last pixel: 3 to 18 and 4 to 19 are 16 pixels each, so the
    // requested 10 x 10 was raised to 16 x 16.
    EXPECT_EQ(headless->GetWindowRect(&tiny), (ZRect{3, 4, 18, 19}));
    EXPECT_TRUE(tiny.flags.inputWhileUnfocused);
    // With a step of 5 the width 101 is rounded up to 105 (right edge 104), while 100 is already a
    // multiple and stays (bottom edge 99).
    manager->sizeStep = 5;
    ZGenericControl stepped(module->GetRootControl(), ZString("S"));
    stepped.CreateNativeWindow(ZString("S"), 0, ZPoint{0, 0}, ZPoint{101, 100}, nullptr, 0);
    EXPECT_EQ(headless->GetWindowRect(&stepped), (ZRect{0, 0, 104, 99}));
}

TEST_F(ModalWindows, AModalWindowClosedByTheUserEndsWith2AndGivesItsOwnerBack) {
    window->ShowWindow();
    // A leftover result on the owner. It must read 0 once the dialog has run, so an old answer is
    // not taken for a new one.
    window->ModalResult = 5;
    auto dialog = MakeWindow("Dialog", ZPoint{120, 80}, window.get());
    EXPECT_EQ(dialog->WindowFields().OwnerWindow, window.get());
    EXPECT_EQ(window->WindowFields().OwnedWindows, std::vector<ZControl*>{dialog.get()});
    ZControl* runningInLoop = nullptr;
    bool ownerBlocked = false;
    // The hook samples the state from inside the modal loop, because the owner accepts input again
    // once ShowModal returns. Returning true keeps the loop alive until it handles the queued
    // close, so the result 2 comes from that request and not from an idle loop giving up.
    headless->onIdle = [&](ZHeadlessWindowSystem& s, ZControl* modal) {
        runningInLoop = modal;
        ownerBlocked = !window->AcceptsInput();
        s.Inject(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = modal});
        return true;
    };
    EXPECT_EQ(dialog->ShowModal(), 2);
    EXPECT_EQ(runningInLoop, dialog.get());
    EXPECT_TRUE(ownerBlocked);
    EXPECT_FALSE(dialog->flags.running);
    EXPECT_FALSE(dialog->flags.visible);
    EXPECT_EQ(window->ModalResult, 0);
    EXPECT_EQ(headless->GetForegroundWindow(), window.get());
    EXPECT_TRUE(window->AcceptsInput());
    // Without a native window the answer is 2 at once.
    ZGenericControl plain(module->GetRootControl(), ZString("P"));
    EXPECT_EQ(plain.ShowModal(), 2);
}

TEST_F(ModalWindows, StateIsSavedOnHidingOnlyWhenAcceptedWhereAsked) {
    // Static, so that the lambda below can use it without a capture. It outlives a single run of
    // the test and is therefore cleared first.
    static std::vector<ZControl*> saved;
    saved.clear();
    SetWindowStateHook([](ZControl* w) { saved.push_back(w); });
    window->flags.autoSaveState = true;
    window->flags.saveStateOnlyWhenAccepted = true;
    // Result 1 counts as accepted and 2 does not, so of these two runs just the first may save.
    for (const int32_t result : {1, 2}) {
        headless->onIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
            modal->EndModal(result);
            return true;
        };
        EXPECT_EQ(window->ShowModal(), result);
    }
    // A close request no longer reads as accepted.
    headless->onIdle = [&](ZHeadlessWindowSystem& s, ZControl* modal) {
        s.Inject(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = modal});
        return true;
    };
    EXPECT_EQ(window->ShowModal(), 2);
    // Three runs, one entry: the run ended with 1 saved, while the one ended with 2 and the one
    // closed by request did not.
    EXPECT_EQ(saved, std::vector<ZControl*>{window.get()});
    // The hook is not part of the fixture's window, so it is taken out here to keep later tests
    // from calling it.
    SetWindowStateHook(nullptr);
}

TEST_F(ModalWindows, ModelessWindowsCloseWhenEndedAndOwnedWindowsFollow) {
    window->ShowWindow();
    auto tool = MakeWindow("Tool", ZPoint{80, 60}, window.get());
    tool->ShowModeless();
    EXPECT_TRUE(tool->flags.running && tool->flags.modeless && tool->flags.visible);
    EXPECT_TRUE(window->AcceptsInput()); // a modeless window blocks nothing
    struct Closed : ZEventReceiver {
        int n = 0;
        void On(ZNotifyEventArgs&) { ++n; }
    } closed;
    tool->OnClosedEvent().Connect(&closed, &Closed::On);
    // Dispatch delivers the event at once, where Inject would queue it for a loop. The result and
    // the hidden state can therefore be checked on the next lines.
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = tool.get()});
    EXPECT_EQ(tool->ModalResult, 2);
    EXPECT_FALSE(tool->flags.visible);
    // The closed event is counted after posted work has run, although the window is already hidden
    // by then. Code that waits for this event needs the message loop to turn.
    RunPosted();
    EXPECT_EQ(closed.n, 1);
    // Owned windows are hidden with their owner and come back with it.
    tool->ShowWindow();
    window->Hide();
    EXPECT_FALSE(tool->flags.visible);
    window->ShowWindow();
    EXPECT_TRUE(tool->flags.visible);
    // A plain window closes on a close request.
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = window.get()});
    EXPECT_FALSE(window->flags.visible);
}

TEST_F(ModalWindows, ClosingTheLastWindowQuitsTheLoopOnlyWhenAsked) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit);
        manager->quitAfterLastWindow = quit;
        window->ShowWindow();
        window->Close();
        headless->onIdle = [](ZHeadlessWindowSystem&, ZControl*) { return false; };
        headless->RunMessageLoop(); // ends at once either way: nothing to do
        // Holds for both settings: a quit request that ended the loop must not stay set, or the
        // next loop would end before doing its work.
        EXPECT_EQ(headless->IsQuitting(), false);
    }
    manager->quitAfterLastWindow = true;
    window->ShowWindow();
    auto second = MakeWindow("Second", ZPoint{50, 50});
    second->ShowWindow();
    int idles = 0;
    // The first idle call closes one of two windows, which must not quit. The second closes the
    // last one, and the loop has to end before a third call. The limit of 5 makes a missing quit
    // fail the count instead of hanging the test.
    headless->onIdle = [&](ZHeadlessWindowSystem&, ZControl*) {
        ++idles;
        if (idles == 1) window->Close();
        if (idles == 2) second->Close();
        return idles < 5;
    };
    headless->RunMessageLoop();
    EXPECT_EQ(idles, 2); // the quit came with the last window
}

TEST_F(ModalWindows, PopupsStayInsideTheWorkArea) {
    window->Position = ZPoint{0, 0};
    window->ShowWindow();
    headless->SetWindowPosition(window.get(), ZPoint{0, 0});
    auto* anchor = new Probe(window.get(), "Anchor", ZRect{0, 0, 39, 19});
    window->Repaint();
    auto popup = CreatePopupWindowControl(window.get(), ZString("Menu"));
    EXPECT_EQ(popup->ControlType, 23);
    EXPECT_TRUE(popup->flags.popup && popup->flags.clickActivates);
    EXPECT_FALSE(popup->flags.autoSaveState || popup->flags.moveToScreenCentre);
    // The expected positions below are worked out from exactly this size.
    popup->Size = ZPoint{200, 150};
    popup->flags.sizeFollowsMinimum = false;
    headless->workArea = ZRect{0, 0, 999, 699};
    struct Case {
        const char* what;
        ZPoint window;
        bool below;
        ZPoint expected;
    };
    // The anchor is 40 x 20 and the popup is centred on it: with the window at 300, x = 300 + 20 -
    // 100 = 220, and below means y = 100 + 20 = 120. The work area is 1000 x 700, so near the
    // bottom 620 is pulled up to 700 - 150 = 550, and near the right 870 becomes 1000 - 200 = 800.
    // In the last case both coordinates would be negative and stop at 0.
    const Case cases[] = {
        {"below, room enough", ZPoint{300, 100}, true, ZPoint{220, 120}},
        {"near the bottom", ZPoint{300, 600}, true, ZPoint{220, 550}},
        {"near the right", ZPoint{950, 100}, true, ZPoint{800, 120}},
        {"near the top left", ZPoint{-30, -50}, false, ZPoint{0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        headless->SetWindowPosition(window.get(), k.window);
        popup->PositionNear(anchor, k.below);
        EXPECT_EQ(popup->Position, k.expected);
        EXPECT_EQ(headless->GetWindowRect(popup.get()).left, k.expected.x);
    }
    EXPECT_FALSE(popup->flags.saveWindowPosition);
    // Kept on screen at the cursor.
    popup->KeepOnScreen(ZPoint{950, 650});
    EXPECT_EQ(popup->Position, ZPoint(800, 550));
    // The axes are corrected separately: x is raised to 0 and y, already inside, stays 10.
    popup->KeepOnScreen(ZPoint{-5, 10});
    EXPECT_EQ(popup->Position, ZPoint(0, 10));
}

TEST_F(ModalWindows, APopupClosesWhenItLosesTheFocusButNotToItsOwnSubPopupNorAtOnce) {
    window->ShowWindow();
    auto popup = CreatePopupWindowControl(window.get(), ZString("Menu"));
    popup->Size = ZPoint{100, 100};
    popup->flags.sizeFollowsMinimum = false;
    auto sub = CreatePopupWindowControl(popup.get(), ZString("Sub"));
    sub->Size = ZPoint{80, 80};
    sub->flags.sizeFollowsMinimum = false;
    int step = 0;
    // One hook serves both nested loops, and modal tells which of them is idle. The step count
    // runs across the two.
    headless->onIdle = [&](ZHeadlessWindowSystem& s, ZControl* modal) {
        ++step;
        if (modal == sub.get()) {
            // The sub-popup runs: the popup's loss to it keeps the popup open.
            s.Inject(
                ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = popup.get(), .other = sub.get()});
            // Brings the clock to 350 since the popup's loop began, later than the 300 at which
            // the final loss closes it. Being too early therefore cannot be what keeps the popup
            // open here.
            s.AdvanceTime(200);
            // The comma expression ends the sub-popup and yields true, so its loop goes on to take
            // the result. From step 10 on it yields false, which bounds the loop.
            return step < 10 && (sub->EndModal(1), true);
        }
        if (step == 1) {
            // Too soon after the loop began: ignored.
            s.Inject(ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = popup.get()});
            return true;
        }
        if (step == 2) {
            s.AdvanceTime(150);
            // Runs a nested loop inside the popup's own idle call, which returns here once the
            // sub-popup has ended.
            EXPECT_EQ(sub->ShowModal(), 1);
            EXPECT_TRUE(popup->flags.running);
            s.AdvanceTime(150);
            s.Inject(ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = popup.get()});
            return true;
        }
        return false;
    };
    EXPECT_EQ(popup->ShowModal(), 2);
    EXPECT_GE(step, 3);
}

TEST_F(ModalWindows, FlushingOneWindowDropsTheOthersMessagesAndRestoresTheExclusiveWindow) {
    window->ShowWindow();
    auto other = MakeWindow("Other", ZPoint{60, 60});
    other->ShowWindow();
    auto* probe = new Probe(other.get(), "P", ZRect{0, 0, 59, 59});
    other->Repaint();
    // Queued ahead of the close request, so the flush has to get past the other window's message
    // to reach its own.
    headless->Inject(
        ZNativeEvent{.kind = ZNativeEvent::kInput, .window = other.get(), .code = EventMouseWheel});
    headless->Inject(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = window.get()});
    window->FlushMessagesOfThisWindow();
    EXPECT_EQ(ZExclusiveWindow, nullptr);
    EXPECT_FALSE(window->flags.visible);
    // The probe fills the other window, so an empty record shows that the wheel event was not
    // delivered during the flush.
    EXPECT_TRUE(probe->Mouse().empty());
}

TEST_F(ModalWindows, FlushingAWindowUnderAModalOneLeavesTheModalOnesInputToItsLoop) {
    window->ShowWindow();
    auto dialog = MakeWindow("Dialog", ZPoint{120, 80}, window.get());
    auto* probe = new Probe(dialog.get(), "P", ZRect{0, 0, 119, 79});
    // Two snapshots of the same probe, one right after the flush and one when the dialog's loop is
    // next idle, tell input held back from input lost.
    std::vector<int32_t> inFlush, inLoop;
    int step = 0;
    headless->onIdle = [&](ZHeadlessWindowSystem& s, ZControl* modal) {
        if (++step == 1) {
            // The user's click on the dialog is on its way when a control of
            // the window beneath (its progress bar) flushes that window.
            testsupport::TestInput(s, modal, testsupport::TestInput::Queued).Click(ZPoint{60, 40});
            window->FlushMessagesOfThisWindow();
            inFlush = probe->Mouse();
            return true;
        }
        inLoop = probe->Mouse();
        modal->EndModal(1);
        return true;
    };
    EXPECT_EQ(dialog->ShowModal(), 1);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(inFlush, std::vector<int32_t>{});
    // Both halves of the click arrive, in order, once the dialog's loop handles its queue. The
    // flush must leave them queued, unlike the input of an ordinary other window in the test
    // above.
    EXPECT_EQ(inLoop, (std::vector<int32_t>{EventLeftDown, EventLeftUp}));
    EXPECT_EQ(ZExclusiveWindow, nullptr);
}

TEST_F(ModalWindows, ShowAndDocumentShowsTheWindowWhileItIsDocumented) {
    struct Recorder : ZDocumentationService {
        std::vector<std::string> documented;
        bool fail = false;
        // The checks sit inside the service call because the window is hidden again by the time
        // ShowAndDocument returns. The call is recorded before the throw, so the failing run
        // appears in the list too.
        void DocumentWindow(ZDocumentationGenerator*, ZControl* w, const ZString& name, int32_t placement,
                            bool force) override {
            EXPECT_TRUE(w->flags.visible);
            EXPECT_FALSE(force);
            documented.push_back(name.ToStdString() + " " + std::to_string(placement));
            if (fail) throw ZException(ZString("Window has been unexpectedly closed."));
        }
    } recorder;
    ZDocumentationService::Set(&recorder);
    window->ShowAndDocument(nullptr, ZString(), -1);
    EXPECT_FALSE(window->flags.visible);
    // A failing run still closes the window it showed.
    recorder.fail = true;
    // The exception has to reach the caller, and the window must be hidden all the same.
    EXPECT_THROW(window->ShowAndDocument(nullptr, ZString("Named"), 1), ZException);
    EXPECT_FALSE(window->flags.visible);
    EXPECT_EQ(recorder.documented, (std::vector<std::string>{" -1", "Named 1"}));
    // The recorder is a local object, so the service has to let go of it before the test ends.
    ZDocumentationService::Set(nullptr);
}

} // namespace
