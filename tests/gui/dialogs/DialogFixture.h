#pragma once
// The controls' window fixture with the dialogs installed and the window
// shown, so that boxes and dialogs have a window to go over.

#include "gui/dialogs/ZDialogs.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/gui/controls/ControlFixture.h"

namespace dialogtest {

class DialogTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        InstallDialogs();
        Show();
    }
    void TearDown() override {
        ZDialogService::Set(nullptr);
        ControlTest::TearDown();
    }
};

} // namespace dialogtest
