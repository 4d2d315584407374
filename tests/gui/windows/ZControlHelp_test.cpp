// Control help as the help box shows it, the help button's shortcuts, the
// structure dump under the wait cursor, and the dialog defaults.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using windowtest::WindowTest;

// Expected at the front of each composed text below that is not empty. A control with no help
// gives an empty string without the sheet.
const std::string kSheet = kStmlDefaultStyleSheet;
// Follows the list of parts once, at the very end, and is left out when no part contributed
// anything.
const std::string kTip =
    "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
    "it. If the F1 key is captured by another application, try using Ctrl+F1 or "
    "Ctrl+H.</cgreen></i>";
// Heading for the control's own text, expected just when a class description follows it. Without a
// description the text stands under no heading.
const std::string kMeaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center><left>";
// Opens a table row and cell that stay open here, so an expectation using it has to end with the
// closing cell and row tags.
const std::string kUsage =
    "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>";

// A control whose class describes its use.
class Described : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    // The base call comes first and keeps the text given to SetHelp, which the test expects beside
    // the description. The "control" attribute becomes the usage text, and the "controlitem"
    // children become list entries in the order they are added.
    void WriteHelp(ZXMLItem& element) override {
        ZGenericControl::WriteHelp(element);
        element.SetAttribute(ZHashedName("control"), ZVariant(ZString("Drag to change.")));
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString("Wheel: fine")));
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString("Double click: default")));
    }
};

// Records the boxes and answers the help box as the test says.
class Dialogs : public ZDialogService {
public:
    // The vector asked is not declared in this class. It is inherited from ZDialogService, so the
    // default service fills the same list in the last tests.
    bool AskQuestion(ZControl*, const ZString& q) override {
        asked.push_back(q);
        return yes;
    }
    void ShowErrorMessage(ZControl* parent, const ZString& m, const ZString&) override {
        errors.push_back(m.ToStdString());
        errorParent = parent;
    }
    // The result stands for the browser button: true makes ShowControlHelp go on to the
    // documentation. The three vectors grow together, so one index in them refers to one box.
    bool ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title, bool) override {
        helpParents.push_back(parent);
        helpTitles.push_back(title.ToStdString());
        helpTexts.push_back(caption->text.ToStdString());
        return browser;
    }
    // Both answers start as false, so a test must opt in to a confirmed question or to the browser
    // path.
    bool yes = false, browser = false;
    std::vector<std::string> errors, helpTitles, helpTexts;
    std::vector<ZControl*> helpParents;
    ZControl* errorParent = nullptr;
};

// Notes which control it was called with and writes no files, so a pointer that is still null
// proves the call was not made.
class Documentation : public ZDocumentationService {
public:
    // Records the control before throwing, so a test can check both that the call arrived and what
    // the caller does with the exception.
    ZString WriteDocumentationIndex(ZControl* control) override {
        indexed = control;
        throw ZException(ZString("Could not write the documentation."));
    }
    void GenerateDocumentation(ZControl* control) override { generated = control; }
    void WriteScreenshots(ZControl* control) override { screenshots = control; }
    ZControl *indexed = nullptr, *generated = nullptr, *screenshots = nullptr;
};

class ControlHelp : public WindowTest {
protected:
    // The base set-up must run first because the panel needs the window as its parent. The
    // services are registered by address, which ties them to the life of this fixture.
    void SetUp() override {
        WindowTest::SetUp();
        ZDialogService::Set(&dialogs);
        ZDocumentationService::Set(&documentation);
        panel = new ZGenericControl(window.get(), ZString("Panel"));
    }
    // Setting null brings back the default services. It must happen before the fixture's members
    // are destroyed, or the registered pointers would dangle into the next test.
    void TearDown() override {
        ZDialogService::Set(nullptr);
        ZDocumentationService::Set(nullptr);
        WindowTest::TearDown();
    }
    // When target is given, it receives the control whose help was really composed, which differs
    // from the argument if that control defers to its parent.
    std::string Help(ZControl* control, ZControl** target = nullptr) {
        return ComposeControlHelp(control, target).ToStdString();
    }

    Dialogs dialogs;
    Documentation documentation;
    ZControl* panel = nullptr;
};

// Six parts are offered and three remain: the hidden control, the one that does not contribute and
// the command without the help flag drop out.
TEST_F(ControlHelp, HelpTextsAreAssembledByteExact) {
    auto* a = new ZGenericControl(panel, ZString("A"));
    auto* b = new ZGenericControl(panel, ZString("B"));
    auto* hidden = new ZGenericControl(panel, ZString("Hidden"));
    auto* quiet = new ZGenericControl(panel, ZString("Quiet"));
    // The markup inside a help text is expected to come through unescaped.
    a->SetHelp(ZString("Alpha <b>bold</b>"));
    b->SetHelp(ZString("Beta"));
    hidden->SetHelp(ZString("never"));
    hidden->flags.visible = false;
    quiet->SetHelp(ZString("not counted"));
    quiet->flags.contributesHelp = false;
    auto command = std::make_unique<ZCommand>(ZString("Grid"), ZCaptionPtr("Grid"));
    command->helpText = ZString("Shows the grid.");
    // Added after the child controls, yet expected ahead of them: commands are listed first, then
    // children in the order they were created.
    panel->AddCommand(std::move(command));
    auto off = std::make_unique<ZCommand>(ZString("Off"), ZCaptionPtr("Off"));
    off->helpText = ZString("help switched off");
    // A new command has this flag set, as Grid shows without touching it. The complement is
    // computed as int, hence the cast back to the width of the flags.
    off->flags &= (uint8_t)~ZCommand::kFlagHelp;
    panel->AddCommand(std::move(off));

    // Only the parts: the tip line follows them.
    EXPECT_EQ(Help(panel),
              kSheet + "<p><s/><left>Shows the grid.<p><s/><left>Alpha <b>bold</b><p><s/><left>Beta" + kTip);
    // With text of its own, that comes first.
    panel->SetHelp(ZString("The panel."));
    // The own text follows the separator directly, while the parts carry an extra left tag after
    // it.
    EXPECT_EQ(Help(panel), kSheet +
                               "<p><s/>The panel.<p><s/><left>Shows the grid.<p><s/><left>Alpha "
                               "<b>bold</b><p><s/><left>Beta" +
                               kTip);
    // A control whose parts show nothing has no tip line.
    EXPECT_EQ(Help(a), kSheet + "<p><s/>Alpha <b>bold</b>");
    // A help root gathers its parts' help into its parent's.
    panel->flags.showSubControlHelp = false;
    // Switching off sub-control help removes the command's text along with the children's, and the
    // tip line goes with them.
    EXPECT_EQ(Help(panel), kSheet + "<p><s/>The panel.");
}

TEST_F(ControlHelp, AHelpRootContributesItsPartsInsteadOfItself) {
    auto* root = new ZGenericControl(panel, ZString("Root"));
    root->flags.helpRoot = true;
    root->SetHelp(ZString("root's own"));
    (new ZGenericControl(root, ZString("Part")))->SetHelp(ZString("Part help"));
    // The text of the root itself is absent, and its nested part is formatted just like a direct
    // child of the panel.
    EXPECT_EQ(Help(panel), kSheet + "<p><s/><left>Part help" + kTip);
}

TEST_F(ControlHelp, AControlDefersToItsParentAndTheParentsTextWins) {
    auto* child = new ZGenericControl(panel, ZString("Child"));
    child->flags.useParentHelp = true;
    panel->SetHelp(ZString("Parent text"));
    ZControl* target = nullptr;
    EXPECT_EQ(Help(child, &target), kSheet + "<p><s/>Parent text");
    // The child has no text at this point, so the parent has nothing to list and the text above
    // ends without the tip line.
    EXPECT_EQ(target, panel);
    // Its own text is written first and replaced by the parent's; the parent
    // then lists it among its parts.
    child->HelpText = ZString("Child text");
    // HelpText was assigned directly because SetHelp with a text clears useParentHelp, and the
    // child would then no longer defer to the panel.
    EXPECT_EQ(Help(child), kSheet + "<p><s/>Parent text<p><s/><left>Child text" + kTip);
}

TEST_F(ControlHelp, TheClassDescriptionAloneShowsOnlyTheUsageSection) {
    auto* knob = new Described(panel, ZString("Knob"));
    EXPECT_EQ(Help(knob), kSheet + kUsage +
                              "Drag to change.<li>Wheel: fine</li><li>Double click: default</li></td></tr>");
    knob->SetHelp(ZString("Sets the volume."));
    // With both sections present, an empty paragraph separates the own text from the usage
    // heading.
    EXPECT_EQ(Help(knob), kSheet + kMeaning + "<p><s/>Sets the volume.<p/>" + kUsage +
                              "Drag to change.<li>Wheel: fine</li><li>Double click: default</li></td></tr>");
}

TEST_F(ControlHelp, SetHelpWithAnEmptyTextKeepsTheFlags) {
    panel->flags.useParentHelp = true;
    // Cleared so that the bit found at the end can only come from SetHelp.
    panel->HelpFlags = 0;
    panel->SetHelp(ZString());
    EXPECT_TRUE(panel->flags.useParentHelp);
    EXPECT_EQ(panel->HelpFlags, 0);
    // A text that is not empty does two things at once: it stops deferring to the parent and sets
    // the 0x08 bit.
    panel->SetHelp(ZString("x"));
    EXPECT_FALSE(panel->flags.useParentHelp);
    EXPECT_EQ(panel->HelpFlags, 0x08);
}

TEST_F(ControlHelp, WithoutHelpOnlyTheHelpButtonSaysSo) {
    EXPECT_EQ(Help(panel), "");
    // The direct call stays silent for a control without help, while HelpCommand on the same
    // control opens a box with an apology.
    ShowControlHelp(panel, 0);
    EXPECT_TRUE(dialogs.helpTitles.empty());
    panel->HelpCommand();
    ASSERT_EQ(dialogs.helpTexts.size(), 1u);
    EXPECT_EQ(dialogs.helpTexts[0], "Sorry, no help is defined for this control.");
    EXPECT_EQ(dialogs.helpTitles[0], "Help");
    // The box gets the window as its parent, although the command was called on the panel.
    EXPECT_EQ(dialogs.helpParents[0], window.get());
}

TEST_F(ControlHelp, TheBrowserButtonWritesTheDocumentationAndShowsItsFailure) {
    panel->SetHelp(ZString("Some help"));
    dialogs.browser = true;
    // The box returns true, the index is requested for the whole window, the service throws, and
    // the exception ends as an error box on the panel rather than reaching this test.
    ShowControlHelp(panel, 0);
    ASSERT_EQ(dialogs.helpTitles.size(), 1u);
    EXPECT_EQ(documentation.indexed, window.get());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "Could not write the documentation.");
    EXPECT_EQ(dialogs.errorParent, panel);
}

TEST_F(ControlHelp, TheHelpButtonShortcutsFollowTheModifiers) {
    panel->SetHelp(ZString("Some help"));
    const uint8_t all = kModifierCtrl | kModifierAlt | kModifierShift;
    headless->inputState = all;
    panel->HelpCommand(); // documentation mode is off: help
    EXPECT_EQ(dialogs.helpTitles.size(), 1u);
    // With the same three modifiers held, only this mode changes the outcome: documentation is
    // generated and the count of help boxes stays at one.
    manager->documentationMode = 1;
    panel->HelpCommand();
    EXPECT_EQ(documentation.generated, panel);
    EXPECT_EQ(dialogs.helpTitles.size(), 1u);

    headless->inputState = kModifierCtrl | kModifierShift;
    panel->DocumentationShortcut();
    EXPECT_EQ(documentation.screenshots, panel);
    headless->inputState = kModifierCtrl;
    // Reset after the Ctrl+Shift call, so that the null check below shows Ctrl alone starts
    // nothing.
    documentation.screenshots = nullptr;
    panel->DocumentationShortcut();
    EXPECT_EQ(documentation.screenshots, nullptr);
    headless->inputState = 0;
}

TEST_F(ControlHelp, TheStructureDumpStaysInItsFolderAndClearsTheWaitCursor) {
    // The zero in the middle would end an ordinary string, so the name is built with a count of 8.
    // The slash and the zero each become an underscore and the dots stay, which turns the name
    // into ".._out_x" in the file name.
    const ZChar units[] = {'.', '.', '/', 'o', 'u', 't', 0, 'x'};
    panel->name = ZString::FromWideCount(units, 8);
    const ZString folder = GetSystemPath(kSystemPathPrivateTemp);
    panel->WriteControlStructure();
    // The value -1 means that no cursor is forced, so the wait cursor is gone by the time the call
    // returns.
    EXPECT_EQ(manager->forcedCursor, -1);
    const ZString path = CombinePath(folder, ZString("ControlStructure_.._out_x.xml"));
    ASSERT_TRUE(FileExists(path));
    ZXMLItem dump;
    dump.LoadFile(path);
    EXPECT_EQ(dump.GetName().ToStdString(), "ControlStructure");
    EXPECT_TRUE(dialogs.errors.empty());

    // A file that cannot be written: the failure is shown and the cursor cleared.
    panel->name = ZString("Blocked");
    // A directory now occupies the path of the dump, so the file cannot be opened for writing.
    CreatePath(CombinePath(folder, ZString("ControlStructure_Blocked.xml")));
    panel->WriteControlStructure();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(manager->forcedCursor, -1);
}

TEST_F(ControlHelp, TheWaitCursorShowsAtOnceOnTheForegroundWindow) {
    window->ShowWindow();
    // The pointer has to be over the shown window for a forced cursor to become visible there.
    CursorAt(window.get(), ZPoint{10, 10});
    manager->ForceWaitCursor();
    EXPECT_EQ(manager->forcedCursor, 1);
    // No mouse event is sent in between, so forcing the cursor must apply it at once and not on
    // the next move.
    EXPECT_EQ(headless->cursorKind, 1);
    manager->ClearForcedCursor();
    EXPECT_EQ(manager->forcedCursor, -1);
    EXPECT_EQ(headless->cursorKind, 0);
    {
        ZWaitCursorGuard wait;
        EXPECT_EQ(headless->cursorKind, 1);
    }
    EXPECT_EQ(headless->cursorKind, 0);
    // The guard is destroyed while the stack unwinds, before the handler runs, so the cursor is
    // released for an exception of a foreign type too.
    try {
        ZWaitCursorGuard wait;
        throw std::runtime_error("not ours");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(manager->forcedCursor, -1);
}

TEST_F(ControlHelp, TheSystemScaleIsThePrimaryMonitors) {
    EXPECT_EQ(manager->GetSystemScale(), 1.0);
    headless->SetSystemScale(1.5);
    // Asked again after the change, so a scale remembered from the first call would fail here.
    EXPECT_EQ(manager->GetSystemScale(), 1.5);
}

TEST_F(ControlHelp, TheDialogDefaultsAnswerNoAndLeaveALogLine) {
    ZDialogService::Set(nullptr);
    ZDialogService& defaults = ZDialogService::Get();
    // The default service outlives a single test, so its list is emptied before use and again at
    // the end.
    defaults.asked.clear();
    const ZString folder = CombinePath(GetSystemPath(kSystemPathUserData), ZString("log"));
    OpenLogFile(folder);
    EXPECT_FALSE(defaults.AskQuestion(window.get(), ZString("Delete everything?")));
    defaults.ShowErrorMessage(window.get(), ZString("Disk full."));
    EXPECT_FALSE(defaults.ShowHelpBox(window.get(), ZCaptionPtr("x"), ZString("Help")));
    // Closed before the file is read back, so that the lines are really in it.
    CloseLogFile();
    ASSERT_EQ(defaults.asked.size(), 3u);
    EXPECT_EQ(defaults.asked[0].ToStdString(), "Question: Delete everything?");
    EXPECT_EQ(defaults.asked[1].ToStdString(), "Error: Disk full.");
    EXPECT_EQ(defaults.asked[2].ToStdString(), "Help: Help");
    // Binary mode keeps the carriage returns, which a text stream on Windows would drop before the
    // comparison.
    std::ifstream log(CombinePath(folder, ZString("log.txt")).ToStdString(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The whole file is compared, so the log may hold nothing but these three entries, each
    // starting with a line feed and ending with a carriage return and line feed.
    EXPECT_EQ(text, "\nQuestion answered No, no dialog to ask it: Delete everything?\r\n"
                    "\nError: Disk full.\r\n"
                    "\nHelp box \"Help\" not shown, no dialog to show it.\r\n");
    defaults.asked.clear();
}

TEST_F(ControlHelp, ClosingAsksOnlyWithConfirmClose) {
    EXPECT_TRUE(window->CanClose());
    EXPECT_TRUE(dialogs.asked.empty());
    window->flags.confirmClose = true;
    EXPECT_FALSE(window->CanClose());
    dialogs.yes = true;
    EXPECT_TRUE(window->CanClose());
    // The first call did not ask and the other two did, so an earlier answer is not remembered.
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].ToStdString(), "Are you sure you want to close the application?");
}

} // namespace
