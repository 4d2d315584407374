// A button in a real window on the X display (Xvfb under scripts/test.sh),
// clicked by xdotool like a user's mouse.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "gui/controls/ZButton.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TestInput.h"

// SDL's desktop-bus connection keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace onscreentest {

struct Counter : ZEventReceiver {
    int32_t clicks = 0;
    void OnClick(ZControlEventArgs&) { ++clicks; }
};

using ButtonOnScreen = OnScreenTest;

TEST_F(ButtonOnScreen, XdotoolClicksARealButton) {
    auto window =
        CreateWindowControl(module->GetRootControl(), ZString("OnScreen"), ZString("tz-controls-test"), 1);
    window->CaptionType = 0;
    window->Size = ZPoint{240, 120};
    window->flags.sizeFollowsMinimum = false;
    window->flags.autoSaveState = false;
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    auto* button = new ZButton(window.get(), ZString("Press"), ZCaptionPtr(ZString("Press me")));
    button->MinClientSize = ZPoint{120, 40};
    window->Layouts.back()->InsertControl(button);
    Counter counter;
    button->OnClick.Connect(&counter, &Counter::OnClick);

    window->ShowWindow();
    sdl->Activate(window.get());
    const auto runUntil = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            sdl->ProcessPendingMessages();
            ZPendingEventQueue::Global().ExecuteAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return sdl->GetForegroundWindow() == window.get(); }));

    const ZRect rect = sdl->GetWindowRect(window.get());
    const ZPoint at = testsupport::CentreOf(button);
    testsupport::RunCommand("xdotool mousemove " + std::to_string(rect.left + at.x) + " " +
                            std::to_string(rect.top + at.y) + " click 1");
    EXPECT_TRUE(runUntil([&] { return counter.clicks > 0; }));
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_FALSE(button->IsDown());
}

} // namespace onscreentest
