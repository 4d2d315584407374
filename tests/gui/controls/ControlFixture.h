#pragma once
// The window fixture of the controls: the headless system with the test
// style, which measures and draws with the box font (7 pixels a character,
// lines 12 high) and gives labels a space of 5; the standard controls
// installed. Controls go into a vertical layout of the window.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gui/controls/ZStandardControls.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/styles/TexturedWindowFixture.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TestInput.h"
#include "tests/support/ZBoxFont.h"

namespace controltest {

constexpr int32_t kLabelSpace = 5;

using testsupport::ParseXml;

// Counts the posted OnChange events of the controls it watches.
struct ChangeCounter : ZEventReceiver {
    int32_t count = 0;
    void On(ZNotifyEventArgs&) { ++count; }
};

class ControlTest : public windowtest::TexturedWindowTest {
protected:
    void SetUp() override {
        windowtest::TexturedWindowTest::SetUp();
        style->font = &font;
        style->metrics[GetStyleMetricIndex(ZString("LabelSpace"))] = kLabelSpace;
        InstallStandardControls();
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    }
    // An empty window with a new vertical layout (for the next case of a table).
    void ClearWindow() {
        window->DeleteChildren(0);
        window->ClearLayouts();
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    }
    // Lays the window out, shows it and paints what is dirty.
    void Show(ZControl* w = nullptr) {
        w = w ? w : window.get();
        w->ShowWindow();
        // A window shown before is measured and laid out again with what it holds now.
        w->flags.minimumSizeValid = false;
        w->RelayoutWindow();
        Paint(w);
    }
    void Paint(ZControl* w = nullptr) {
        w = w ? w : window.get();
        w->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    testsupport::TestInput Input(ZControl* w = nullptr) {
        return testsupport::TestInput(*headless, w ? w : window.get());
    }
    // Text widths of the box font.
    static int32_t Width(const char* text) { return (int32_t)std::strlen(text) * 7; }

    testsupport::ZBoxFont font;
};

} // namespace controltest
