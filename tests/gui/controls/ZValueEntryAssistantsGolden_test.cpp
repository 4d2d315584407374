// The typed entry of a frequency with its note assistant in the program's
// default style, painted headless by the software drawer and kept as a
// golden picture: the piano with the typed note marked, the tuning row and
// the octave buttons under the edit field.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZValueControl.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "values/ZUnitValues.h"
#include "values/ZValueServices.h"

namespace {

using testsupport::N;

using AssistantGolden = controltest::DefaultStyleTest;

TEST_F(AssistantGolden, TheNoteAssistantOfAFrequency) {
    SetValueEntryExtras(nullptr);
    auto frequency = std::make_unique<ZLogFrequencyValue>(ZValueRef<double>(std::log10(261.63)));
    auto* control = new ZValueControl(window.get(), N("Cutoff"), frequency.get(), false);
    window->Layouts.back()->InsertControl(control);
    Picture(ZPoint{200, 40});
    control->EnterValueByText(false);
    ZEditDialog* dialog = control->GetEntryDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->flags.minimumSizeValid = false;
    dialog->RelayoutWindow();
    dialog->FlushInvalidRect();
    headless->ProcessPendingMessages();
    ZBitmap picture;
    ASSERT_TRUE(headless->GetScreenShot(dialog, picture));
    testsupport::ExpectGolden(picture, "gui", "value-entry-note-assistant");
    control->SetValueObject(nullptr, false);
}

} // namespace
