// Message boxes in real windows on the X display (Xvfb under
// scripts/test.sh), answered by xdotool's keys like a user's keyboard. (The
// leak suppression of SDL's desktop-bus connection is the on-screen button
// test's, in the same program.)

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "gui/controls/ZMessageBox.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// Types the keys once a box has the keyboard focus; a box that never gets
// it is ended with 99 after five seconds, so the test cannot hang.
class KeyTyper : public ZTimer {
public:
    KeyTyper(ZWindowSystem& system, std::string keys) : system_(system), keys_(std::move(keys)) {}
    void OnTimer() override {
        ZControl* focused = system_.GetForegroundWindow();
        if (auto* box = dynamic_cast<ZMessageBox*>(focused); box && box->flags.running) {
            testsupport::RunCommand("xdotool key " + keys_);
            typed = true;
            Stop();
        } else if (std::chrono::steady_clock::now() > deadline_) {
            for (ZControl* window : ZWindows::Get()->GetWindows())
                if (dynamic_cast<ZMessageBox*>(window) && window->flags.running) window->EndModal(99);
            Stop();
        }
    }
    bool typed = false;

private:
    ZWindowSystem& system_;
    std::string keys_;
    std::chrono::steady_clock::time_point deadline_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
};

using MessageBoxOnScreen = onscreentest::OnScreenTest;

TEST_F(MessageBoxOnScreen, XdotoolKeysAnswerRealBoxes) {
    EXPECT_TRUE(CanShowMessageBoxes());
    auto owner = CreateWindowControl(module->GetRootControl(), N("Owner"), N("tz-box-owner"), 0);
    owner->flags.autoSaveState = false;
    owner->ShowWindow();

    {
        // Enter presses the default button, "No" here.
        KeyTyper typer(*sdl, "Return");
        typer.Start(50);
        EXPECT_EQ(AskQuestionWithCancel(owner.get(), MessageText(N("Re-download everything?")), 0), 4);
        EXPECT_TRUE(typer.typed);
    }
    {
        KeyTyper typer(*sdl, "Escape");
        typer.Start(50);
        EXPECT_EQ(AskQuestionWithButtons(owner.get(), MessageText(N("Copy failed.")),
                                         ZCaptionPtr("Try again"), ZCaptionPtr("Ignore"),
                                         ZCaptionPtr("Cancel"), 0),
                  2);
        EXPECT_TRUE(typer.typed);
    }
    {
        // Tab moves the focus from "Yes" to "No"; Enter presses the focused button.
        KeyTyper typer(*sdl, "Tab Return");
        typer.Start(50);
        EXPECT_FALSE(AskQuestion(owner.get(), MessageText(N("Overwrite?")), true));
        EXPECT_TRUE(typer.typed);
    }
    EXPECT_TRUE(owner->WindowFields().OwnedWindows.empty());
}

} // namespace
