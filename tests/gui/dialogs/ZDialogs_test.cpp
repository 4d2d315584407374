// The information and help windows on the headless system, answered by the
// modal answerer: each way to end them, their buttons and caption bar, the
// help box of the layers below once the dialogs are installed, and the
// answers and log lines where nobody can see a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZScrollerContainer.h"
#include "gui/controls/ZZoomer.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "io/ZLog.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/gui/dialogs/DialogFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace dialogstest {

using testsupport::FindControl;
using testsupport::ModalAnswerer;
using testsupport::N;

// Opens the information and help windows and checks what they return, show and log. A test first
// gives a ModalAnswerer its steps by window title and only then makes the Show call, because that
// call returns after the window has ended and the steps run inside it. Done afterwards tells that
// the script was used up. Steps for the same title run in the order they were added, so a test can
// look at the window first and end it next. The fixture's helpers read button captions, and the
// free functions choose the way a window is ended.
class Dialogs : public dialogtest::DialogTest {
protected:
    static std::string Text(ZControl* button) {
        auto* b = dynamic_cast<ZButton*>(button);
        // A control that is no button gives an empty text, so a stray one in the row shows up as
        // an extra entry in Row's result.
        return b ? ZCaptions::GetText(b->caption).ToStdString() : std::string();
    }
    // The captions of the window's button row, left to right.
    static std::vector<std::string> Row(ZControl* window) {
        std::vector<std::string> texts;
        auto* viewer = dynamic_cast<ZInformationViewer*>(window);
        // The row is found through the Ok button's layout. Without a viewer, the button or its
        // layout the list stays empty, and the caller's comparison fails instead of the test
        // crashing.
        if (!viewer || !viewer->okButton || !viewer->okButton->OwnerLayout) return texts;
        ZLayout* row = viewer->okButton->OwnerLayout;
        for (int32_t i = 0; i < row->Count(); ++i)
            texts.push_back(Text(row->At(i)));
        return texts;
    }
};

enum class Ending { Ok, Cancel, Enter, Escape, Browser };

// Adds the step that ends the window. The two keys ignore the button function; for every other
// ending that function alone decides what is clicked, so the caller must pass the one that
// matches.
void Script(ModalAnswerer& answerer, const std::string& title, Ending ending,
            ZControl* (*button)(ZControl*)) {
    switch (ending) {
    case Ending::Enter:
        answerer.PressKey(title, kKeyReturn);
        break;
    case Ending::Escape:
        answerer.PressKey(title, kKeyEscape);
        break;
    default:
        // The button does not exist until the window is open, so the function that finds it is
        // stored and called only when the step runs.
        answerer.Then(title, [button](ZHeadlessWindowSystem& s, ZControl* w) {
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            testsupport::TestInput(s, w, testsupport::TestInput::Queued).ClickControl(button(w));
        });
    }
}

// Precondition for this and CancelOf: the window is a ZInformationViewer, since the result of the
// cast is used unchecked.
ZControl* OkOf(ZControl* w) {
    return dynamic_cast<ZInformationViewer*>(w)->okButton;
}
ZControl* CancelOf(ZControl* w) {
    return dynamic_cast<ZInformationViewer*>(w)->cancelButton;
}
ZControl* BrowserOf(ZControl* w) {
    // The button is looked up by its control name, which differs from the caption the user reads.
    return FindControl(w, "Generate");
}

TEST_F(Dialogs, InformationWindowEndsByItsButtonsEnterAndEscape) {
    struct Case {
        bool withCancel;
        Ending ending;
        bool expected;
    };
    // Escape gives false even where there is no cancel button, while Enter counts as Ok with or
    // without one.
    const Case cases[] = {
        {false, Ending::Ok, true},     {false, Ending::Enter, true},  {false, Ending::Escape, false},
        {true, Ending::Ok, true},      {true, Ending::Cancel, false}, {true, Ending::Enter, true},
        {true, Ending::Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withCancel << " " << (int)c.ending);
        ModalAnswerer answerer(*headless);
        // The call below passes no title, so the script waits for the default one, "Information".
        Script(answerer, "Information", c.ending, c.ending == Ending::Cancel ? CancelOf : OkOf);
        EXPECT_EQ(ShowInformationWindow(window.get(), ZCaptionPtr("Three errors."), ZString(), c.withCancel),
                  c.expected);
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(Dialogs, InformationWindowIsAViewerOfTheTextWithItsRow) {
    ModalAnswerer answerer(*headless);
    answerer.Then("Some errors occured", [](ZHeadlessWindowSystem&, ZControl* w) {
        auto* viewer = dynamic_cast<ZInformationViewer*>(w);
        // A failed ASSERT leaves only this lambda. The step added after it still ends the window,
        // so the test does not hang in it.
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(w->name.ToStdString(), "help");
        EXPECT_EQ(w->MinClientSize, (ZPoint{500, 250}));
        EXPECT_FALSE(w->flags.autoSaveState);
        EXPECT_EQ(Row(w), (std::vector<std::string>{"Continue", "Stop"}));
        EXPECT_EQ(ZCaptions::GetText(viewer->viewer->GetText()->GetCaption()).ToStdString(), "Line one");
    });
    // Ending with 2 gives the negative answer, hence the false expected below.
    answerer.End("Some errors occured", 2);
    EXPECT_FALSE(ShowInformationWindow(window.get(), ZCaptionPtr("Line one"), N("Some errors occured"), true,
                                       ZCaptionPtr("Continue"), ZCaptionPtr("Stop")));
    EXPECT_TRUE(answerer.Done());
}

TEST_F(Dialogs, HelpWindowIsTrueOnlyForTheBrowserButton) {
    struct Case {
        Ending ending;
        bool expected;
    };
    // The result says whether the browser was asked for, not whether the window was confirmed, so
    // Enter gives false here although it gives true in the information window.
    const Case cases[] = {
        {Ending::Ok, false}, {Ending::Escape, false}, {Ending::Enter, false}, {Ending::Browser, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.ending);
        ModalAnswerer answerer(*headless);
        Script(answerer, "Help", c.ending, c.ending == Ending::Browser ? BrowserOf : OkOf);
        EXPECT_EQ(ShowHelpWindow(window.get(), ZCaptionPtr("Knobs turn."), N("Help")), c.expected);
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(Dialogs, HelpWindowPutsTheBrowserButtonFirstAndCanDropTheHelpButton) {
    for (bool withoutHelpButton : {false, true}) {
        SCOPED_TRACE(withoutHelpButton);
        ModalAnswerer answerer(*headless);
        answerer.Then("Help", [withoutHelpButton](ZHeadlessWindowSystem&, ZControl* w) {
            // The row is the same in both passes: the help button that can be dropped belongs to
            // the caption bar, not to this row.
            EXPECT_EQ(Row(w), (std::vector<std::string>{"Display in web browser", "Close"}));
            EXPECT_EQ(w->MinClientSize.x, 400);
            EXPECT_FALSE(w->flags.autoSaveState);
            auto* browser = dynamic_cast<ZButton*>(BrowserOf(w));
            ASSERT_NE(browser, nullptr);
            // This is the value the button ends the window with. Ending with 1, as this test does
            // below, gives false.
            EXPECT_EQ(browser->modalValue, 3);
            EXPECT_NE(browser->HelpText.Find(N("<name>Display in web browser</name> button generates")), -1);
            // The bit 0x08 stands for the help button in the caption bar, so it must be set
            // exactly when the button was not dropped.
            EXPECT_EQ((w->HelpFlags & 0x08) != 0, !withoutHelpButton);
            // The other caption buttons keep what the window had.
            EXPECT_EQ(w->HelpFlags & 0x07, 0x07);
        });
        answerer.End("Help", 1);
        EXPECT_FALSE(ShowHelpWindow(window.get(), ZCaptionPtr("Text"), N("Help"), withoutHelpButton));
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(Dialogs, TheLayersBelowGetTheHelpWindowForTheirHelpBox) {
    ModalAnswerer answerer(*headless);
    answerer.Then("Help", [](ZHeadlessWindowSystem&, ZControl* w) {
        EXPECT_NE(dynamic_cast<ZInformationViewer*>(w), nullptr);
    });
    // Follows the check above as the second step for the same window. The browser button is used
    // because its answer, true, shows that the result is passed back through the service.
    Script(answerer, "Help", Ending::Browser, BrowserOf);
    EXPECT_TRUE(ZDialogService::Get().ShowHelpBox(window.get(), ZCaptionPtr("Help text"), N("Help")));
    EXPECT_TRUE(answerer.Done());
    EXPECT_TRUE(ZDialogService::Get().asked.empty());
}

TEST_F(Dialogs, AControlsHelpOpensInTheHelpWindow) {
    auto* zoomer = new ZZoomer(window.get(), N("Zoomer"), ZZoomer::kHorizontal, 0, 1, ZZoomer::kZoomIn, 0.1);
    window->Layouts.back()->InsertControl(zoomer);
    Show();
    // Filled inside the lambda and read after the window has ended. Holding it by reference works
    // because the lambda runs while ShowControlHelp is still in progress.
    std::string shown;
    ModalAnswerer answerer(*headless);
    answerer.Then("Help", [&shown](ZHeadlessWindowSystem&, ZControl* w) {
        auto* viewer = dynamic_cast<ZInformationViewer*>(w);
        ASSERT_NE(viewer, nullptr);
        shown = CaptionLogText(viewer->viewer->GetText()->GetCaption()).ToStdString();
    });
    answerer.End("Help", 1);
    // The bar defers to the zoomer, whose class help is shown.
    ShowControlHelp(zoomer->GetScrollBar());
    EXPECT_TRUE(answerer.Done());
    EXPECT_NE(shown.find("Zoomer provides a simple way to zoom and move in an enlargeable view."),
              std::string::npos)
        << shown;
    // The zoomer was made with the zoom-in button alone, and the help must describe that button
    // along with the zoomer itself.
    EXPECT_NE(shown.find("Plus button zooms-in."), std::string::npos) << shown;
}

// --- Nobody to ask ---

TEST_F(Dialogs, WithoutADisplayTheTextGoesToTheLogAndTheSafeAnswerComes) {
    testsupport::TempFolder logs;
    OpenLogFile(N(logs.Path().c_str()));
    // From here the headless system counts as a display that nobody can see, so the Show calls
    // must answer by themselves.
    headless->standsInForDisplay = true;
    ModalAnswerer answerer(*headless); // any loop would fail the test
    // With Ok as the only choice the answer is true. The next two calls offer a real choice and
    // get the one that starts nothing: false for going on, false for the browser.
    EXPECT_TRUE(ShowInformationWindow(window.get(), MessageMarkup(N("<b>Pack</b> could not be removed")),
                                      N("Some errors occured")));
    EXPECT_FALSE(ShowInformationWindow(window.get(), ZCaptionPtr("Go on?"), ZString(), true));
    EXPECT_FALSE(ShowHelpWindow(window.get(), ZCaptionPtr("Knobs turn."), N("Help")));
    // The log is closed before it is read, so that the file holds all three lines.
    CloseLogFile();
    const std::string log = testsupport::ReadFileBytes(logs.Sub("log.txt"));
    // The title comes first, then the text with its bold tags taken out. The call without a title
    // is logged under the default one, "Information".
    EXPECT_NE(log.find("Some errors occured: Pack could not be removed"), std::string::npos) << log;
    EXPECT_NE(log.find("Information: Go on?"), std::string::npos) << log;
    EXPECT_NE(log.find("Help: Knobs turn."), std::string::npos) << log;
    // No modal loop ran at all, so the answers did not come from a window that opened and was
    // ended.
    EXPECT_EQ(answerer.passes, 0);
}

} // namespace dialogstest
