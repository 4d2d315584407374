// Edits in a real window on the X display (Xvfb under scripts/test.sh):
// text typed by xdotool arrives through the system's text input, and the
// clipboard goes to and comes from xclip as the other program, and the
// on-screen keyboard's window closes when another window takes the focus.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "gui/controls/ZEdit.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "io/ZClipboard.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/TestInput.h"
#include "tests/support/XDisplay.h"
#include "tests/support/ZBoxFont.h"
#include "tests/support/ZTestStyle.h"

namespace editonscreen {

using testsupport::RunCommand;

class EditOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::HaveDisplay()) return;
        display = std::make_unique<testsupport::DisplayLock>();
        saved = GlobalSettings();
        GlobalSettings().enableOpenGL = 0;
        module = std::make_unique<ZWindowsModule>();
        std::unique_ptr<ZWindowSystem> made = ZSdlWindowSystem::Create();
        ASSERT_NE(made, nullptr);
        sdl = made.get();
        auto* style = new ZTestStyle; // the manager deletes it with its last reference
        style->font = &font;
        module->InitializeGui(nullptr, style, std::move(made));
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("EditOnScreen"),
                                     ZString("tz-edit-test"), 1);
        window->CaptionType = 0;
        window->Size = ZPoint{300, 120};
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        edit = new ZEdit(window.get(), ZString("Edit"), ZString(), false);
        edit->SetMultiLine(true);
        edit->MinClientSize = ZPoint{260, 80};
        window->Layouts.back()->InsertControl(edit);
        window->ShowWindow();
        sdl->Activate(window.get());
        ASSERT_TRUE(RunUntil([&] { return sdl->GetForegroundWindow() == window.get(); }));
        edit->SetFocus();
    }
    void TearDown() override {
        if (!module) return;
        window.reset();
        module.reset();
        GlobalSettings() = saved;
    }
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            sdl->ProcessPendingMessages();
            ZPendingEventQueue::Global().ExecuteAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    void Key(int32_t key, uint8_t modifiers) {
        ZInputEvent event;
        event.target = edit;
        event.code = EventKeyDown;
        event.key = key;
        event.buttons = modifiers;
        edit->OnEvent(event);
    }

    std::unique_ptr<testsupport::DisplayLock> display;
    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    testsupport::ZBoxFont font;
    std::unique_ptr<ZWindowsModule> module;
    ZWindowSystem* sdl = nullptr;
    std::unique_ptr<ZControl> window;
    ZEdit* edit = nullptr;
};

TEST_F(EditOnScreen, XdotoolTypesThroughTheTextInput) {
    REQUIRE_DISPLAY();
    RunCommand("xdotool type --delay 30 'Hi there'");
    EXPECT_TRUE(RunUntil([&] { return edit->GetText().Length() >= 8; }));
    EXPECT_EQ(edit->GetText().ToStdString(), "Hi there");
    EXPECT_EQ(edit->caret, 8);
}

TEST_F(EditOnScreen, TheClipboardRoundTripsWithXclip) {
    REQUIRE_DISPLAY();
    RunCommand("printf 'one\\r\\ntwo' | xclip -selection clipboard >/dev/null 2>&1");
    ASSERT_TRUE(RunUntil([] {
        try {
            return GetClipboardText().ToStdString() == "one\ntwo";
        } catch (const ZException&) {
            return false;
        }
    }));
    Key('V', kModifierCtrl);
    EXPECT_EQ(edit->GetText().ToStdString(), "one\ntwo");
    ASSERT_EQ(edit->GetLines().size(), 2u);

    // Ours, read by xclip while this thread answers its request.
    edit->SetSelection(2, 6);
    Key('C', kModifierCtrl);
    std::string read;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read = RunCommand("xclip -o -selection clipboard");
        done = true;
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    reader.join();
    EXPECT_EQ(read, "e\ntw");
}

TEST_F(EditOnScreen, TheKeyboardWindowClosesWhenAnotherWindowTakesTheFocus) {
    REQUIRE_DISPLAY();
    struct Heard : ZEventReceiver {
        int32_t changes = 0;
        void On(ZNotifyEventArgs&) { ++changes; }
    } heard;
    edit->OnChange.Connect(&heard, &Heard::On);
    edit->SetText(ZString("ab"));
    edit->SetCaretPos(2);
    edit->OpenKeyboard();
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
