// Edits in a real window on the X display (Xvfb under scripts/test.sh):
// text typed by xdotool arrives through the system's text input, and the
// clipboard goes to and comes from xclip as the other program, and the
// on-screen keyboard's window closes when another window takes the focus.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/ZException.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "io/ZClipboard.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TestInput.h"
#include "tests/support/XDisplay.h"

namespace editonscreen {

using testsupport::RunCommand;

// Input and clipboard data come from other processes at their own pace, so the tests wait with
// RunUntil for a condition before they compare exact values.
class EditOnScreen : public onscreentest::OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        // A skip or a fatal failure in the base returns from the base's SetUp alone. Without this
        // check the window would be built all the same.
        if (IsSkipped() || HasFatalFailure()) return;
        window = PlainWindow("EditOnScreen", "tz-edit-test", ZPoint{300, 120});
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        edit = new ZEdit(window.get(), ZString("Edit"), ZString(), false);
        edit->SetMultiLine(true);
        edit->MinClientSize = ZPoint{260, 80};
        window->Layouts.back()->InsertControl(edit);
        window->ShowWindow();
        sdl->Activate(window.get());
        // Activation is a request to the window system. xdotool types into the window that has the
        // focus, so the test must not go on before it is granted.
        ASSERT_TRUE(RunUntil([&] { return sdl->GetForegroundWindow() == window.get(); }));
        edit->SetFocus();
    }
    void TearDown() override {
        // The window goes before the base takes down what it was created on. The edit pointer must
        // not be used after this.
        window.reset();
        OnScreenTest::TearDown();
    }
    // Hands the key straight to the edit, past the X display, so a shortcut has taken effect when
    // the call returns.
    void Key(int32_t key, uint8_t modifiers) {
        ZInputEvent event;
        event.target = edit;
        event.code = EventKeyDown;
        event.key = key;
        event.buttons = modifiers;
        edit->OnEvent(event);
    }

    std::unique_ptr<ZControl> window;
    ZEdit* edit = nullptr;
};

TEST_F(EditOnScreen, XdotoolTypesThroughTheTextInput) {
    RunCommand("xdotool type --delay 30 'Hi there'");
    // Waiting for at least 8 characters lets surplus ones end the wait too. The exact comparison
    // then reports them.
    EXPECT_TRUE(RunUntil([&] { return edit->GetText().Length() >= 8; }));
    EXPECT_EQ(edit->GetText().ToStdString(), "Hi there");
    EXPECT_EQ(edit->caret, 8);
}

TEST_F(EditOnScreen, TheClipboardRoundTripsWithXclip) {
    // xclip stays in the background to serve the selection. With its output redirected it does not
    // hold open the pipe that RunCommand reads.
    RunCommand("printf 'one\\r\\ntwo' | xclip -selection clipboard >/dev/null 2>&1");
    ASSERT_TRUE(RunUntil([] {
        try {
            // The carriage return is dropped on the way in: 8 characters are offered and 7 arrive.
            return GetClipboardText().ToStdString() == "one\ntwo";
        } catch (const ZException&) {
            // A failed read counts as not ready yet, and RunUntil tries again.
            return false;
        }
    }));
    Key('V', kModifierCtrl);
    EXPECT_EQ(edit->GetText().ToStdString(), "one\ntwo");
    ASSERT_EQ(edit->GetLines().size(), 2u);

    // Ours, read by xclip while this thread answers its request.
    edit->SetSelection(2, 6);
    // The end of the selection is exclusive: 2 to 6 covers the "e", the line feed and "tw".
    Key('C', kModifierCtrl);
    std::string read;
    std::atomic<bool> done{false};
    // Run on this thread, the command would wait for data that this same thread has to supply.
    std::thread reader([&] {
        read = RunCommand("xclip -o -selection clipboard");
        done = true;
    });
    // EXPECT and not ASSERT, so that join is reached after a timeout too. Destroying a thread that
    // is still joinable ends the program.
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    reader.join();
    EXPECT_EQ(read, "e\ntw");
}

// The keyboard window edits a text of its own. The edit keeps "ab" while "cd" is typed there and
// takes over "abcd" when the window closes.
TEST_F(EditOnScreen, TheKeyboardWindowClosesWhenAnotherWindowTakesTheFocus) {
    struct Heard : ZEventReceiver {
        int32_t changes = 0;
        void On(ZNotifyEventArgs&) { ++changes; }
    } heard;
    edit->OnChange().Connect(&heard, &Heard::On);
    edit->SetText(ZString("ab"));
    edit->SetCaretPos(2);
    edit->OpenKeyboard();
    // The edit owns the keyboard window. This pointer is read again after the window has hidden,
    // so closing must not destroy it.
    ZOnScreenKeyboard* keyboard = edit->keyboardWindow.get();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(RunUntil([&] { return sdl->GetForegroundWindow() == keyboard; }));
    // Typed into the keyboard's own edit.
    RunCommand("xdotool type --delay 30 'cd'");
    ASSERT_TRUE(RunUntil([&] { return edit->keyboardEdit->GetText().Length() == 4; }));
    EXPECT_EQ(edit->GetText().ToStdString(), "ab");

    auto other = CreateWindowControl(module->GetRootControl(), ZString("Other"), ZString("tz-other"), 1);
    other->Size = ZPoint{120, 80};
    other->flags.sizeFollowsMinimum = false;
    other->flags.autoSaveState = false;
    other->ShowWindow();
    sdl->Activate(other.get());
    EXPECT_TRUE(RunUntil([&] { return !keyboard->flags.visible && heard.changes > 0; }));
    EXPECT_EQ(edit->GetText().ToStdString(), "abcd");
    other.reset();
}

} // namespace editonscreen
