// Pictures of this folder's controls in the program's default style, kept as
// golden images: the colour editor on a colour, and the vector editor beside
// colour-select buttons (one of them transparent).

#include <gtest/gtest.h>

#include "editors/ZColorEditor.h"
#include "editors/ZColorSelectButton.h"
#include "editors/ZEditorControls.h"
#include "editors/ZVectorEditor.h"
#include "gui/tree/ZLayout.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace editorsgolden {

using testsupport::N;

class EditorsGolden : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        InstallEditorControls();
    }
    template <class C> C* Add(C* control) {
        // Controls go into the window's last layout, so a test that wants another arrangement
        // makes its layout before it calls Add.
        window->Layouts.back()->InsertControl(control);
        return control;
    }
};

TEST_F(EditorsGolden, ColorEditor) {
    auto* editor = Add(new ZColorEditor(window.get(), N("Editor"), ZValueRef<ZColor>(ZColor(0xFFFFFFFFu))));
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xC03080C0u)), true, true);
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFFE0A020u)), true, false);
    // The minimum size has to be brought up to date after the editor is added, because the
    // picture's size is taken from it, with 20 pixels more each way.
    window->UpdateMinimumSize();
    ZBitmap picture = Picture(ZPoint{window->MinimumSize.x + 20, window->MinimumSize.y + 20});
    testsupport::ExpectGolden(picture, "editors", "color-editor");
}

TEST_F(EditorsGolden, VectorEditorAndSwatches) {
    // The existing layouts are removed first, so the horizontal one made next is the only one and
    // the one Add fills.
    window->ClearLayouts();
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kHorizontal);
    // This vector already has length 1, so normalising leaves its direction and size alone. It
    // points right and up, as y grows downwards.
    Add(new ZVectorEditor(window.get(), N("Vector"), ZValueRef<ZPointD>(ZPointD{0.6, -0.8})));
    for (uint32_t color : {0xFFFF0000u, 0x0000FF00u, 0x800000FFu})
        Add(new ZColorSelectButton(window.get(), ZString(), ZValueRef<ZColor>(ZColor(color)),
                                   ZColorSelectButton::kEditing));
    ZBitmap picture = Picture(ZPoint{240, 80});
    testsupport::ExpectGolden(picture, "editors", "vector-and-swatches");
}

TEST_F(EditorsGolden, ColorEditorWindow) {
    auto* button = Add(new ZColorSelectButton(window.get(), N("Pick"), ZValueRef<ZColor>(ZColor(0xFF2E8B57u)),
                                              ZColorSelectButton::kEditing));
    // Called for its effect, not its result: the window has to be shown and laid out before the
    // button can be clicked.
    Picture(ZPoint{80, 40});
    ZBitmap picture;
    testsupport::ModalAnswerer answerer(*headless);
    answerer.Then("ColorEditor", [&](ZHeadlessWindowSystem& s, ZControl* w) {
        // Outstanding painting is finished before the screenshot is taken; otherwise the picture
        // could lack parts of the editor.
        w->FlushInvalidRect();
        s.ProcessPendingMessages();
        EXPECT_TRUE(s.GetScreenShot(w, picture));
        w->EndModal(2);
    });
    testsupport::TestInput(*headless, window.get()).ClickControl(button);
    // Stops here if the step never ran, since the picture would then be empty and not worth
    // comparing.
    ASSERT_TRUE(answerer.Done());
    testsupport::ExpectGolden(picture, "editors", "color-editor-window");
}

} // namespace editorsgolden
