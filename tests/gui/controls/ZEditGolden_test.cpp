// Edits in the default style, painted headless by the software drawer and
// kept as golden pictures: a single-line edit with a selection and the
// caret (both inverted), a wrapped multi-line edit with its scroll bar, and
// a password edit; and the on-screen keyboard.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZPasswordEdit.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "tests/gui/styles/WindowFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace editgolden {

using testsupport::N;

class EditGolden : public ::testing::Test {
protected:
    void SetUp() override {
        saved = GlobalSettings();
        GlobalSettings().enableOpenGL = 0;
        InitFontLibrary();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        headless->SetTime(1000);
        module->InitializeGui(nullptr, nullptr, std::move(system));
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), N("W"), N("W"), 0);
        window->CaptionType = 0;
        window->flags.autoSaveState = false;
        window->flags.sizeFollowsMinimum = false;
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    }
    void TearDown() override {
        window.reset();
        module.reset();
        DoneFontLibrary();
        GlobalSettings() = saved;
    }
    template <class E = ZEdit> E* Add(const char* text, ZPoint size) {
        auto* e = new E(window.get(), N("Edit"), testsupport::Z(text), false);
        e->MinClientSize = size;
        e->LayoutRatio = ZPoint{0, 0};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
    void Expect(const char* name, ZPoint size) {
        window->Size = size;
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap shot;
        ASSERT_TRUE(headless->GetScreenShot(window.get(), shot));
        testsupport::ExpectGolden(shot, "gui", name);
    }

    windowtest::TempHome home;
    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> window;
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

TEST_F(EditGolden, TheOnScreenKeyboard) {
    auto* keyboard = new ZOnScreenKeyboard(window.get(), N("Keyboard"), nullptr, false);
    window->Layouts.back()->InsertControl(keyboard);
    auto* edit = new ZEdit(keyboard, N("Edit"), N("Typed"), false);
    keyboard->editLayout->InsertControl(edit);
    keyboard->targetEdit = edit;
    Expect("edit-keyboard", ZPoint{760, 250});
}

} // namespace editgolden
