// A button in a real window on the X display (Xvfb under scripts/test.sh),
// clicked by xdotool like a user's mouse.

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    auto window = PlainWindow("OnScreen", "tz-controls-test", ZPoint{240, 120});
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    auto* button = new ZButton(window.get(), ZString("Press"), ZCaptionPtr(ZString("Press me")));
    button->MinClientSize = ZPoint{120, 40};
    window->Layouts.back()->InsertControl(button);
    Counter counter;
    button->OnClick.Connect(&counter, &Counter::OnClick);

    window->ShowWindow();
    sdl->Activate(window.get());
    ASSERT_TRUE(RunUntil([&] { return sdl->GetForegroundWindow() == window.get(); }));

    const ZRect rect = sdl->GetWindowRect(window.get());
    const ZPoint at = testsupport::CentreOf(button);
    testsupport::RunCommand("xdotool mousemove " + std::to_string(rect.left + at.x) + " " +
                            std::to_string(rect.top + at.y) + " click 1");
    EXPECT_TRUE(RunUntil([&] { return counter.clicks > 0; }));
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_FALSE(button->IsDown());
}

} // namespace onscreentest
