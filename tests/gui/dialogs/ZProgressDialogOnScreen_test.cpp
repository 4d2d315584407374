// A modeless progress dialog in a real window on the X display (Xvfb under
// scripts/test.sh) while work runs on the GUI thread: xdotool presses its
// Cancel button and then "Yes" in the question, both handled inside the
// work's own setter calls, and the work ends with the cancellation.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZWindows.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TestInput.h"
#include "tests/support/TestText.h"

// SDL's desktop-bus connection keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using testsupport::N;

void ClickOnScreen(ZWindowSystem& system, ZControl* control) {
    const ZRect rect = system.GetWindowRect(control->GetWindow());
    const ZPoint at = testsupport::CentreOf(control);
    testsupport::RunCommand("xdotool mousemove " + std::to_string(rect.left + at.x) + " " +
                            std::to_string(rect.top + at.y) + " click 1");
}

// Clicks "Yes" once the question runs in front; a question that never gets
// there is ended with 99 after ten seconds, so the test cannot hang.
class YesClicker : public ZTimer {
public:
    explicit YesClicker(ZWindowSystem& system) : system_(system) {}
    void OnTimer() override {
        for (ZControl* window : ZWindows::Get()->GetWindows()) {
            auto* box = dynamic_cast<ZMessageBox*>(window);
            if (!box || !box->flags.running) continue;
            if (system_.GetForegroundWindow() == box) {
                ClickOnScreen(system_, box->GetButton(0));
                clicked = true;
                Stop();
            } else if (std::chrono::steady_clock::now() > deadline_) {
                box->EndModal(99);
                Stop();
            }
        }
    }
    bool clicked = false;

private:
    ZWindowSystem& system_;
    std::chrono::steady_clock::time_point deadline_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
};

using ProgressDialogOnScreen = onscreentest::OnScreenTest;

TEST_F(ProgressDialogOnScreen, XdotoolsCancelIsAnsweredInsideTheSetter) {
    auto owner = CreateWindowControl(module->GetRootControl(), N("Owner"), N("tz-progress-owner"), 0);
    owner->flags.autoSaveState = false;
    owner->ShowWindow();
    ZProgressDialog dialog(owner.get(), MessageText(N("Copying files")), 0, 100000, 0, true, 1,
                           N("tz-progress-test"));
    dialog.Show();
    sdl->Activate(&dialog);

    YesClicker yes(*sdl);
    yes.Start(50);
    std::string ended;
    bool pressed = false;
    int32_t stepsAfterPress = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    try {
        // The work: small steps, each a setter call, and nothing else that
        // would process the window's messages.
        for (int32_t step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
            dialog.SetProgress(step % 100000);
            if (pressed) ++stepsAfterPress;
            if (!pressed && sdl->GetForegroundWindow() == &dialog) {
                ClickOnScreen(*sdl, dialog.cancelButton);
                pressed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (const ZException& e) {
        ended = e.GetMessage().ToStdString();
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(yes.clicked);
    EXPECT_EQ(ended, "Processing has been cancelled.");
    EXPECT_GT(stepsAfterPress, 0);
    EXPECT_TRUE(dialog.IsCancelled());
}

} // namespace
