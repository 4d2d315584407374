#pragma once
// The controls of this folder in a window of the headless system with the
// test style (box font, colour i = 0xFF000000 + i x 0x111111), the standard
// controls and this folder's element creators installed, the shared random
// generator seeded, and the window's picture at hand.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/ZRandom.h"
#include "editors/ZEditorControls.h"
#include "graphics/ZBitmap.h"
#include "gui/tree/ZLayout.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace editortest {

using controltest::ChangeCounter;
using testsupport::N;

// The colour of three HSV bytes, as the tests expect it.
inline ZColor HSV(uint8_t h, uint8_t s, uint8_t v, uint8_t a = 255) {
    ZColor c;
    HSVToRGB(c, h, s, v);
    c.SetA(a);
    return c;
}

class EditorTest : public controltest::ControlTest {
protected:
    static constexpr uint64_t kSeed = 0x1234ABCD5678ull;

    void SetUp() override {
        ControlTest::SetUp();
        InstallEditorControls();
        savedRandom = RandomState.load();
        RandomState = kSeed;
    }
    void TearDown() override {
        RandomState = savedRandom;
        ControlTest::TearDown();
    }
    // Puts the control into the window's layout.
    template <class C> C* Add(C* control) {
        window->Layouts.back()->InsertControl(control);
        return control;
    }
    // Lays the window out at the size and paints it.
    void ShowAt(ZPoint size) {
        window->Size = size;
        Show();
    }
    // The window as painted.
    ZBitmap Picture() {
        Paint();
        ZBitmap picture;
        EXPECT_TRUE(headless->GetScreenShot(window.get(), picture));
        return picture;
    }
    // A point of the control, in its window's coordinates.
    static ZPoint At(const ZControl* control, int32_t x, int32_t y) {
        return ZPoint{control->Origin.x + x, control->Origin.y + y};
    }

    uint64_t savedRandom = 0;
};

} // namespace editortest
