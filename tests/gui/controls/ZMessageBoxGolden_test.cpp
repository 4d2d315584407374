// Message boxes in the program's default style, painted headless by the
// software drawer and kept as golden pictures: an error box with one short
// line, and a question with three buttons whose text wraps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/ZBitmap.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLibraryState.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

class MessageBoxGolden : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        saved = GlobalSettings();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InstallTexturedStyles();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        module->InitializeGui(nullptr, nullptr, std::move(system));
        InstallStandardControls();
        owner = CreateWindowControl(module->GetRootControl(), N("Owner"), N("Owner"), 0);
        owner->flags.autoSaveState = false;
        owner->ShowWindow();
    }
    void TearDown() override {
        owner.reset();
        module.reset();
        ZWindows::SetStyleFactory(nullptr);
        ZWindowsModule::SetDefaultStyleMaker(nullptr);
        SetStyleImageTables(ZStyleImageTables());
        GlobalSettings() = saved;
        StyleHome::TearDown();
    }
    // Takes the picture of the box the answerer finds, then ends it.
    void Picture(testsupport::ModalAnswerer& answerer, const std::string& title, const std::string& name) {
        answerer.Then(title, [name](ZHeadlessWindowSystem& s, ZControl* box) {
            ZBitmap picture;
            ASSERT_TRUE(s.GetScreenShot(box, picture));
            testsupport::ExpectGolden(picture, "gui", name);
            box->EndModal(2);
        });
    }

    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> owner;
};

TEST_F(MessageBoxGolden, AnErrorBoxWithOneLine) {
    testsupport::ModalAnswerer answerer(*headless);
    Picture(answerer, "Error", "messagebox-error");
    ShowErrorMessage(owner.get(), MessageText(N("Could not delete file \"/tmp/settings.xml\".")));
    EXPECT_TRUE(answerer.Done());
}

TEST_F(MessageBoxGolden, AQuestionWithThreeButtonsAndWrappedMarkup) {
    testsupport::ModalAnswerer answerer(*headless);
    Picture(answerer, "Question", "messagebox-question");
    AskQuestionWithCancel(
        owner.get(),
        MessageMarkup(N("<b>Do you want to re-download all the installation packages?</b><p>"
                        "Every package of the selected plug-ins is fetched again from the "
                        "server, which can take a long time on a slow connection, and the "
                        "packages already in the download folder are replaced.")),
        0);
    EXPECT_TRUE(answerer.Done());
}

} // namespace
