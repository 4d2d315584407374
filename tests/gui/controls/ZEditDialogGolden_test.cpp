// The edit dialog with its information field in the program's default
// style, painted headless by the software drawer and kept as a golden
// picture: the preset naming prompt as the user meets it.

#include <gtest/gtest.h>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZEditDialog.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

using EditDialogGolden = controltest::DefaultStyleTest;

TEST_F(EditDialogGolden, AnEditDialogWithInformationField) {
    window->Size = ZPoint{400, 300};
    window->ShowWindow();
    testsupport::ModalAnswerer answerer(*headless);
    answerer.Then("EditDialogWithInfo", [](ZHeadlessWindowSystem& s, ZControl* dialog) {
        ZBitmap picture;
        ASSERT_TRUE(s.GetScreenShot(dialog, picture));
        testsupport::ExpectGolden(picture, "gui", "editdialog-info");
        dialog->EndModal(2);
    });
    ZString name = N("Warm strings"), info = N("Slow attack, long release.\nLayered with a soft pad.");
    RunEditDialogWithInfo(window.get(), N("Enter the name of the new preset"), name, N("Information"), info);
    EXPECT_TRUE(answerer.Done());
}

} // namespace
