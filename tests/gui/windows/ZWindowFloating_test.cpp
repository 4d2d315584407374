// Tearing controls off into windows of their own and putting them back,
// the window commands, hover across windows and the native events of focus,
// capture and mouse leave.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/ZException.h"
#include "gui/tree/ZFloatingControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using namespace windowtest;

using WindowParts = WindowTest;

// Takes one page through two round trips: out of a layout and back by an explicit Attach, then out
// of the client role and back by the destruction of the ZFloatingControl.
TEST_F(WindowParts, ATornOffPageComesBackToItsPlaceRoleLookAndVisibility) {
    auto* row = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kTop);
    auto* first = new Probe(window.get(), "First", ZRect{0, 0, 49, 19});
    auto* page = new Probe(window.get(), "Page", ZRect{0, 0, 79, 39});
    auto* last = new Probe(window.get(), "Last", ZRect{0, 0, 49, 19});
    for (ZControl* c :
         {static_cast<ZControl*>(first), static_cast<ZControl*>(page), static_cast<ZControl*>(last)})
        row->AddControl(c);
    // Type, caption type and caption text are given distinct values before the page is detached,
    // so the checks after Attach can tell restored values from defaults.
    page->ControlType = 3;
    page->CaptionType = 1;
    page->CaptionText = ZString("Page");
    window->ShowWindow();
    {
        // The inner scope is part of the test: the second Detach has no matching Attach, and the
        // destructor at the closing brace has to bring the page back.
        ZFloatingControl floating;
        floating.Detach(page, window.get(), ZString());
        ASSERT_TRUE(floating.IsDetached());
        EXPECT_TRUE(page->IsWindow());
        EXPECT_TRUE(page->flags.native && page->flags.visible);
        // The first Detach passes a default ZString and the title comes out as the page's own
        // caption; the second passes "Torn", and that text is used.
        EXPECT_EQ(page->GetTitle(), ZString("Page"));
        EXPECT_EQ(page->WindowFields().OwnerWindow, window.get());
        // While detached the page is gone from both lists that held it: the layout drops from
        // three controls to two, and the window's Children no longer contain it. The former window
        // stays linked as the owner.
        EXPECT_EQ(row->Count(), 2);
        EXPECT_EQ(std::count(window->Children.begin(), window->Children.end(), page), 0);
        floating.Attach();
        EXPECT_FALSE(floating.IsDetached());
        EXPECT_EQ(page->GetParent(), window.get());
        EXPECT_EQ(page->GetWindow(), window.get());
        EXPECT_FALSE(page->flags.native);
        // The page returns to index 1, between First and Last; appending it would have given index
        // 2.
        EXPECT_EQ(row->IndexOf(page), 1);
        EXPECT_EQ(page->ControlType, 3);
        EXPECT_EQ(page->CaptionType, 1);
        EXPECT_TRUE(page->flags.visible);
        // A client control gets its role back; the record puts it back when it goes.
        window->Layouts.clear();
        // The layouts were cleared first, so the page now fills the client role instead of a
        // layout slot, and the second round trip tests that other way of being placed.
        window->SetClientControl(page);
        floating.Detach(page, window.get(), ZString("Torn"));
        EXPECT_EQ(page->GetTitle(), ZString("Torn"));
        // The role is emptied while the page is away, so the window does not go on arranging a
        // control that is no longer its child.
        EXPECT_EQ(window->ClientControl, nullptr);
    }
    EXPECT_EQ(window->ClientControl, page);
    EXPECT_FALSE(page->IsWindow());
}

// Runs maximize, minimize, close and collapse in turn on the same windows, so each part starts
// from the state the one before it left.
TEST_F(WindowParts, WindowCommands) {
    window->flags.resizableFromContent = false;
    window->ShowWindow();
    window->ToggleMaximize();
    EXPECT_TRUE(window->IsMaximized());
    // The maximized size is the headless system's work area, and the second toggle must bring back
    // the 300 by 200 the window had before.
    EXPECT_EQ(window->Size, ZPoint(1920, 1080));
    window->ToggleMaximize();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->Size, ZPoint(300, 200));
    // Minimizing goes up through running owners, unless one has a fixed origin.
    auto dialog = MakeWindow("Dialog", ZPoint{100, 80}, window.get());
    dialog->ShowModeless();
    // The flag is set by hand, so the owner counts as running without a modal loop. With
    // fixedOrigin also set on the owner, minimizing the dialog does nothing at all; once it is
    // cleared, one call minimizes both dialog and owner.
    window->flags.running = true;
    window->flags.fixedOrigin = true;
    dialog->MinimizeWindow();
    EXPECT_FALSE(headless->IsMinimized(dialog.get()));
    window->flags.fixedOrigin = false;
    dialog->MinimizeWindow();
    EXPECT_TRUE(headless->IsMinimized(dialog.get()));
    EXPECT_TRUE(headless->IsMinimized(window.get()));
    // Cleared again so that the closing and collapsing below do not act on a window that counts as
    // running.
    window->flags.running = false;
    // Closing asks the window first.
    struct Refuses : ZGenericControl {
        using ZGenericControl::ZGenericControl;
        bool CanClose() override { return false; }
    };
    // A local object, so it is destroyed when the test body ends, before the fixture takes down
    // the module whose root control is its parent.
    Refuses stubborn(module->GetRootControl(), ZString("Stubborn"));
    stubborn.CreateWindow(nullptr, ZString("S"), 0, ZPoint(), ZPoint{1, 1}, 0);
    stubborn.ShowWindow();
    // CloseCommand consults CanClose, and an answer of false leaves the window visible. The dialog
    // below does not override it and is hidden by the same command.
    stubborn.CloseCommand();
    EXPECT_TRUE(stubborn.flags.visible);
    dialog->CloseCommand();
    EXPECT_FALSE(dialog->flags.visible);
    window->ToggleCollapsed();
    EXPECT_TRUE(window->IsCollapsed());
}

// Follows the hot flag and HotChild from A to B and then to nothing, first by mouse moves and then
// by native notices that carry no mouse move.
TEST_F(WindowParts, HoverFollowsTheMouseAndTheSystemsLeaveAndCaptureNotices) {
    auto* a = new Probe(window.get(), "A", ZRect{10, 10, 59, 59});
    // The test sets this on A only, yet B is expected to turn hot as well further down.
    a->flags.showsHotState = true;
    auto* b = new Probe(window.get(), "B", ZRect{100, 10, 149, 59});
    window->ShowWindow();
    Mouse(EventMouseMove, ZPoint{20, 20});
    EXPECT_TRUE(window->flags.hot && a->flags.hot);
    EXPECT_EQ(window->HotChild, a);
    // At least one enter event is required, not exactly one, so repeated notices do not fail the
    // test.
    EXPECT_GE(std::count(a->seen.begin(), a->seen.end(), EventMouseEnter), 1);
    // B spans columns 100 to 149 and A ends at 59, so one move leaves A and enters B. A must hear
    // the leave, and the window's HotChild must switch to B.
    Mouse(EventMouseMove, ZPoint{110, 20});
    EXPECT_FALSE(a->flags.hot);
    EXPECT_TRUE(b->flags.hot);
    EXPECT_EQ(window->HotChild, b);
    EXPECT_GE(std::count(a->seen.begin(), a->seen.end(), EventMouseLeave), 1);
    // The system reports the mouse leaving the window.
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kMouseLeave, .window = window.get()});
    // The window's own flag and the child's flag must both be cleared; one left set makes the
    // combined condition true and fails the check.
    EXPECT_FALSE(window->flags.hot || b->flags.hot);
    EXPECT_EQ(window->HotChild, nullptr);
    // A press captured on B; the capture taken away resets the pressed state.
    Mouse(EventLeftDown, ZPoint{110, 20}, kButtonLeft);
    EXPECT_TRUE(b->flags.leftPressed);
    EXPECT_EQ(window->CaptureChild, b);
    // The cursor is put outside the 300 by 200 window before the capture is lost. If it still
    // stood over B, B could rightly stay hot, and the last check would prove nothing.
    CursorAt(window.get(), ZPoint{400, 400});
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kCaptureLost, .window = window.get()});
    EXPECT_EQ(window->CaptureChild, nullptr);
    EXPECT_FALSE(b->flags.leftPressed);
    EXPECT_FALSE(b->flags.hot);
}

TEST_F(WindowParts, FocusOfTheNativeWindowReachesTheFocusedControl) {
    auto* a = new Probe(window.get(), "A", ZRect{10, 10, 59, 59});
    window->ShowWindow();
    // Showing the window gives the focus to its only child control. The rest of the test depends
    // on that, hence the ASSERT.
    ASSERT_EQ(window->WindowFields().FocusedControl, a);
    auto other = MakeWindow("Other", ZPoint{50, 50});
    other->ShowWindow();
    // Clears what showing the two windows recorded, so the exact comparison below sees only the
    // events of the focus loss.
    a->seen.clear();
    headless->Dispatch(
        ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = window.get(), .other = other.get()});
    EXPECT_FALSE(window->flags.windowFocused);
    // The focused control hears the loss, then every child the window focus event.
    EXPECT_EQ(a->seen, (std::vector<int32_t>{EventFocusLost, EventWindowFocus}));
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kFocusGained, .window = window.get()});
    EXPECT_TRUE(window->flags.windowFocused);
    EXPECT_EQ(headless->GetForegroundWindow(), window.get());
}

// ForwardEvent takes the event by reference and rewrites its point, so the result can be read from
// the caller's own copy.
TEST_F(WindowParts, ForwardingMovesThePointIntoTheOtherWindow) {
    auto* a = new Probe(window.get(), "A", ZRect{10, 10, 59, 59});
    window->ShowWindow();
    auto other = MakeWindow("Other", ZPoint{200, 200});
    auto* b = new Probe(other.get(), "B", ZRect{20, 30, 119, 129});
    other->ShowWindow();
    headless->SetWindowPosition(window.get(), ZPoint{100, 100});
    headless->SetWindowPosition(other.get(), ZPoint{150, 120});
    // The native positions and the controls' own Position fields are set to the same values, so
    // both sources give the same answer for where each window lies.
    window->Position = ZPoint{100, 100};
    other->Position = ZPoint{150, 120};
    ZInputEvent e;
    e.code = EventMouseWheel;
    e.point = ZPoint{5, 5};
    // The x works out as 5 + 10 + 100 - 20 - 150 = -55 and the y as 5 + 10 + 100 - 30 - 120 = -35.
    // The point lies outside B, and it is passed on unclamped.
    a->ForwardEvent(b, e);
    // Moved by A's origin and window position, less B's origin and window position.
    EXPECT_EQ(e.point, ZPoint(5 + 10 + 100 - 20 - 150, 5 + 10 + 100 - 30 - 120));
}

} // namespace

namespace {

using namespace windowtest;

// Kept outside any class because the hook is a plain function with no object to write to. Tests
// clear it before each part, since reports pile up across dispatches.
std::vector<std::string> reportedByHandlers;
// Converts the text to a std::string of its own, so the record stays valid after the hook returns.
void RecordReport(const ZString& text) {
    reportedByHandlers.push_back(text.ToStdString());
}

// Probe that fails on request: a wheel event throws a standard exception, a character event throws
// a ZException, and other events go to Probe, so showing and focusing the control work as usual.
class Thrower : public Probe {
public:
    using Probe::Probe;
    int32_t OnEvent(ZInputEvent& event) override {
        if (event.code == EventMouseWheel) throw std::runtime_error("foreign");
        if (event.code == EventChar) throw ZException(ZString("dropped"));
        return Probe::OnEvent(event);
    }
};

// The two kinds of exception are caught alike but treated differently, and the report names the
// handler that was running, which is what the text searches check.
TEST_F(WindowParts, ForeignExceptionsOfHandlersAreReportedWithTheHandlersName) {
    auto* thrower = new Thrower(window.get(), "T", ZRect{0, 0, 99, 99});
    window->ShowWindow();
    // Key events go to the focused control, so without the focus the character event would never
    // reach the throwing handler.
    thrower->SetFocus();
    reportedByHandlers.clear();
    // The previous hook is kept so that the last line of the test can put it back for the tests
    // that follow.
    const ZUnknownExceptionHook before = SetUnknownExceptionHook(&RecordReport);
    // Although the handler threw, the dispatch returns 0 like an event nobody took, and the
    // exception does not escape to the caller.
    EXPECT_EQ(Mouse(EventMouseWheel, ZPoint{10, 10}), 0);
    EXPECT_EQ(Key(EventChar, 0), 0); // a ZException is dropped silently
    // Two exceptions were thrown and only one report is expected: the one from the wheel.
    ASSERT_EQ(reportedByHandlers.size(), 1u);
    EXPECT_NE(reportedByHandlers[0].find("SYSTEM EXCEPTION!"), std::string::npos);
    EXPECT_NE(reportedByHandlers[0].find("WndProcMouse"), std::string::npos);
    // Outside the input handlers the window procedure's own name.
    struct ResizeThrower : ZGenericControl {
        using ZGenericControl::ZGenericControl;
        // The flag starts as false because creating and showing the window may resize it too; it
        // is armed only just before the event that should throw.
        void OnResized(ZSize, ZSize) override {
            if (armed) throw std::runtime_error("foreign");
        }
        bool armed = false;
    };
    ResizeThrower w(module->GetRootControl(), ZString("R"));
    w.CreateWindow(nullptr, ZString("R"), 0, ZPoint(), ZPoint{1, 1}, 0);
    w.ShowWindow();
    w.armed = true;
    reportedByHandlers.clear();
    SetUnknownExceptionHook(&RecordReport);
    // A native size notice takes a path outside the mouse and key handlers, so the report must
    // carry the name of the window procedure itself.
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kSize,
                                    .window = &w,
                                    .code = ZNativeEvent::kSizeRestored,
                                    .point = ZPoint{90, 90}});
    ASSERT_EQ(reportedByHandlers.size(), 1u);
    EXPECT_NE(reportedByHandlers[0].find("ZWindowProc (messages)"), std::string::npos);
    SetUnknownExceptionHook(before);
}

// Runs the enabled rule as a table on one parent and child. All four flags are written for each
// case, so nothing carries over from the row before.
TEST_F(WindowParts, EnabledFollowsTheParentsUnlessIndependentOrInheriting) {
    auto* group = new Probe(window.get(), "G", ZRect{0, 0, 99, 99});
    auto* child = new Probe(group, "C", ZRect{0, 0, 9, 9});
    struct Case {
        const char* what;
        bool groupEnabled, subControls, independent, inherits;
        bool expected;
    };
    // The last row shows the limit of independence: an independent child ignores its parent's
    // enabledSubControls, but not a parent that is itself disabled. Inheriting likewise gets past
    // sub-controls being off while the parent is enabled.
    const Case cases[] = {
        {"all on", true, true, false, false, true},
        {"sub-controls off", true, false, false, false, false},
        {"sub-controls off, independent", true, false, true, false, true},
        {"sub-controls off, inherits", true, false, false, true, true},
        {"parent disabled, independent", false, true, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        group->flags.enabled = k.groupEnabled;
        group->flags.enabledSubControls = k.subControls;
        child->flags.independentChild = k.independent;
        child->flags.inheritsEnabledState = k.inherits;
        EXPECT_EQ(child->IsEnabled(), k.expected);
    }
}

TEST_F(WindowParts, ShowModalClearsAndRestoresTheExclusiveWindowAndSizesStayOnTheWorkArea) {
    auto other = MakeWindow("Other", ZPoint{50, 50});
    ZExclusiveWindow = other.get();
    // Starts as a non-null pointer on purpose: finding null after the modal run proves both that
    // the callback ran and that the exclusive window was cleared by then.
    ZControl* during = other.get();
    // The callback runs inside the modal loop and is what ends it; without the EndModal call
    // ShowModal would not return. It writes to a local by reference, which works because the loop
    // runs within this test's body.
    headless->onIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        during = ZExclusiveWindow;
        modal->EndModal(1);
        return true;
    };
    // ShowModal returns the very number that was passed to EndModal.
    EXPECT_EQ(window->ShowModal(), 1);
    EXPECT_EQ(during, nullptr);
    EXPECT_EQ(ZExclusiveWindow, other.get());
    // Cleared by hand because the pointer is global while the window it names is destroyed at the
    // end of this test.
    ZExclusiveWindow = nullptr;
    // Each dimension is limited on its own: 3000 is cut to the work area's 1920, while 500 is
    // below 1080 and stays.
    window->SetSize(ZPoint{3000, 500});
    EXPECT_EQ(window->Size, ZPoint(1920, 500));
}

} // namespace

namespace {

using namespace windowtest;

// Permission to take input follows the chain of owners: a window is let through if the modal
// window is found above it, at whatever depth.
TEST_F(WindowParts, TheModulesModalWindowBlocksOtherWindowsButNotThoseItOpens) {
    window->ShowModeless();
    // Set directly and not through ShowModal, so the rule can be tested without a modal loop
    // running.
    module->modalWindow = window.get();
    auto dialog = MakeWindow("Dialog", ZPoint{80, 60}, window.get());
    // The menu is owned by the dialog, which is owned by the modal window, so it is accepted two
    // steps down. The stranger names no owner and is blocked.
    auto menu = MakeWindow("Menu", ZPoint{40, 40}, dialog.get());
    auto stranger = MakeWindow("Stranger", ZPoint{80, 60});
    EXPECT_TRUE(window->AcceptsInput());
    EXPECT_TRUE(dialog->AcceptsInput());
    EXPECT_TRUE(menu->AcceptsInput());
    EXPECT_FALSE(stranger->AcceptsInput());
    // Showing a blocked window must not bring it to the front, so the foreground window is checked
    // right after.
    stranger->ShowWindow();
    EXPECT_EQ(headless->GetForegroundWindow(), window.get()); // activated in its place
    module->modalWindow = nullptr;
    EXPECT_TRUE(stranger->AcceptsInput());
}

} // namespace
