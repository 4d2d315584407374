// Message boxes in the program's default style, painted headless by the
// software drawer and kept as golden pictures: an error box with one short
// line, and a question with three buttons whose text wraps.

#include <gtest/gtest.h>

#include <string>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZMessageBox.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// The fixture's window, shown, owns the boxes.
class MessageBoxGolden : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        window->ShowWindow();
    }
    // Takes the picture of the box the answerer finds, then ends it.
    void BoxPicture(testsupport::ModalAnswerer& answerer, const std::string& title, const std::string& name) {
        answerer.Then(title, [name](ZHeadlessWindowSystem& s, ZControl* box) {
            ZBitmap picture;
            ASSERT_TRUE(s.GetScreenShot(box, picture));
            testsupport::ExpectGolden(picture, "gui", name);
            box->EndModal(2);
        });
    }
};

TEST_F(MessageBoxGolden, AnErrorBoxWithOneLine) {
    testsupport::ModalAnswerer answerer(*headless);
    BoxPicture(answerer, "Error", "messagebox-error");
    ShowErrorMessage(window.get(), MessageText(N("Could not delete file \"/tmp/settings.xml\".")));
    EXPECT_TRUE(answerer.Done());
}

TEST_F(MessageBoxGolden, AQuestionWithThreeButtonsAndWrappedMarkup) {
    testsupport::ModalAnswerer answerer(*headless);
    BoxPicture(answerer, "Question", "messagebox-question");
    AskQuestionWithCancel(
        window.get(),
        MessageMarkup(N("<b>Do you want to re-download all the installation packages?</b><p>"
                        "Every package of the selected plug-ins is fetched again from the "
                        "server, which can take a long time on a slow connection, and the "
                        "packages already in the download folder are replaced.")),
        0);
    EXPECT_TRUE(answerer.Done());
}

} // namespace
