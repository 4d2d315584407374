// Edits in the default style, painted headless by the software drawer and
// kept as golden pictures: a single-line edit with a selection and the
// caret (both inverted), a wrapped multi-line edit with its scroll bar, a
// password edit, a combo edit with its "Menu" and "Key" buttons, the
// context menu of an edit without a selection; and the on-screen keyboard.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZComboEdit.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZPasswordEdit.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/tree/ZLayout.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestInput.h"
#include "tests/support/TestText.h"

namespace editgolden {

using testsupport::N;

class EditGolden : public controltest::DefaultStyleTest {
protected:
    template <class E = ZEdit> E* Add(const char* text, ZPoint size) {
        auto* e = new E(window.get(), N("Edit"), testsupport::Z(text), false);
        e->MinClientSize = size;
        e->LayoutRatio = ZPoint{0, 0};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
    void Expect(const char* name, ZPoint size) {
        ZBitmap shot = Picture(size);
        testsupport::ExpectGolden(shot, "gui", name);
    }
};

TEST_F(EditGolden, ASingleLineEditWithSelectionAndCaret) {
    ZEdit* e = Add("Selected words and the caret", ZPoint{220, 18});
    e->SetFocus();
    e->SetCaretPos(14);
    e->SetSelection(0, 8);
    e->caretShown = 1;
    Expect("edit-single-line", ZPoint{240, 30});
}

TEST_F(EditGolden, AWrappedMultiLineEditWithItsScrollBar) {
    ZEdit* e = Add("", ZPoint{180, 60});
    e->SetMultiLine(true);
    e->SetText(N("A multi-line edit wraps its words at the right edge of the text area, and the scroll bar "
                 "on its right follows the lines.\nA line feed starts a new line."));
    e->SetCaretPos(20);
    Expect("edit-multi-line", ZPoint{200, 80});
}

TEST_F(EditGolden, APasswordEdit) {
    Add<ZPasswordEdit>("password", ZPoint{200, 18});
    Expect("edit-password", ZPoint{240, 30});
}

TEST_F(EditGolden, AComboEditWithItsButtons) {
    auto* combo = new ZComboEdit(window.get(), N("Combo"), N("Second choice"));
    combo->SetItems({N("First choice"), N("Second choice")});
    combo->MinClientSize = ZPoint{200, 18};
    combo->LayoutRatio = ZPoint{0, 0};
    window->Layouts.back()->InsertControl(combo);
    Expect("edit-combo", ZPoint{260, 30});
}

TEST_F(EditGolden, TheContextMenuWithoutASelection) {
    ZEdit* e = Add("Some text", ZPoint{200, 18});
    Picture(ZPoint{240, 30});
    testsupport::TestInput(*headless, window.get()).RightClick(testsupport::CentreOf(e));
    ZPopupMenu* menu = e->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    menu->FlushInvalidRect();
    headless->ProcessPendingMessages();
    ZBitmap shot;
    ASSERT_TRUE(headless->GetScreenShot(menu, shot));
    testsupport::ExpectGolden(shot, "gui", "edit-context-menu");
}

TEST_F(EditGolden, TheOnScreenKeyboard) {
    auto* keyboard = new ZOnScreenKeyboard(window.get(), N("Keyboard"), nullptr, false);
    window->Layouts.back()->InsertControl(keyboard);
    auto* edit = new ZEdit(keyboard, N("Edit"), N("Typed"), false);
    keyboard->editLayout->InsertControl(edit);
    keyboard->targetEdit = edit;
    Expect("edit-keyboard", ZPoint{760, 250});
}

} // namespace editgolden
