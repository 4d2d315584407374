// A knob in a real window on the X display (Xvfb under scripts/test.sh),
// dragged upwards by xdotool: the window system puts the pointer back at the
// press point after every step, so the pointer stays inside the window and
// the value keeps moving far beyond the window's height.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZKnob.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/support/TestInput.h"
#include "values/ZDoubleValue.h"

namespace onscreentest {

using KnobOnScreen = OnScreenTest;

TEST_F(KnobOnScreen, ADragWhosePointerIsPutBackKeepsTheValueMoving) {
    auto window = PlainWindow("Knob", "tz-knob-test", ZPoint{200, 80});
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    ZDoubleValue level(ZValueRef<double>(0.0), 0.0, 1.0);
    auto* knob = new ZKnob(window.get(), ZString("Level"), &level, false);
    knob->MinClientSize = ZPoint{60, 40};
    window->Layouts.back()->InsertControl(knob);
    window->ShowWindow();
    sdl->Activate(window.get());
    ASSERT_TRUE(RunUntil([&] { return sdl->GetForegroundWindow() == window.get(); }));

    const ZRect rect = sdl->GetWindowRect(window.get());
    // On the dial, which is as wide as the knob is high, at its left.
    const ZPoint at{knob->Origin.x + 15, testsupport::CentreOf(knob).y};
    const ZPoint press{rect.left + at.x, rect.top + at.y};
    testsupport::RunCommand("xdotool mousemove " + std::to_string(press.x) + " " + std::to_string(press.y) +
                            " mousedown 1");
    ASSERT_TRUE(RunUntil([&] { return knob->IsDragging(); }));
    // 30 steps of 10 pixels: 300 pixels up, far more than the window is high;
    // each pixel moves the value by 16 fine units of 1/4000.
    double before = level.GetPosition();
    for (int32_t step = 0; step < 30 && level.GetPosition() < 1.0; ++step) {
        testsupport::RunCommand("xdotool mousemove_relative -- 0 -10");
        ASSERT_TRUE(RunUntil([&] { return level.GetPosition() > before; })) << "step " << step;
        before = level.GetPosition();
        // The pointer came back to the press point.
        ASSERT_TRUE(RunUntil([&] { return sdl->GetCursorPos() == press; })) << "step " << step;
    }
    testsupport::RunCommand("xdotool mouseup 1");
    EXPECT_TRUE(RunUntil([&] { return !knob->IsDragging(); }));
    EXPECT_DOUBLE_EQ(level.GetPosition(), 1.0);
    knob->SetValueObject(nullptr, false);
}

} // namespace onscreentest
