// The edit dialog on the headless system: the modal runners ended by the
// modal answerer (typed text with "Ok", "Cancel", Escape, Enter), what a
// dialog is made of in each mode, the read-only text dialog that reopens
// with its size, the modeless dialog's handler, the placement below a
// control, and the preset naming prompt.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZPanel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZPresetTarget.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace editdialogtest {

using testsupport::CentreOf;
using testsupport::FindControl;
using testsupport::ModalAnswerer;
using testsupport::N;

// Tests that end a modal run queue the answerer's steps first and call the runner last, because
// the runner does not return before its dialog has ended. The checks on its result follow after
// that. Tests of a dialog's make-up construct a ZEditDialog directly and need no answerer.
class EditDialogs : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Show();
    }
    // Types as the user would, a reaction time after the loop ran dry.
    static ModalAnswerer::Step Type(const char* text) {
        // The step keeps the pointer and not a copy of the characters, and it runs later, inside
        // the modal loop. The argument must live until then, as a string literal does.
        return [text](ZHeadlessWindowSystem& s, ZControl* w) {
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            testsupport::TestInput(s, w, testsupport::TestInput::Queued).Type(N(text));
        };
    }
    // Looks at the dialog running now.
    static ModalAnswerer::Step Look(std::function<void(ZEditDialog&)> look) {
        // The step owns its copy of the callable. Whatever the callable captured by reference must
        // still live when the runner is called.
        return [look](ZHeadlessWindowSystem&, ZControl* w) {
            auto* dialog = dynamic_cast<ZEditDialog*>(w);
            // ASSERT returns from this lambda and not from the test. A control of another type
            // records a failure and the look is skipped, but the queued steps after it still
            // stand.
            ASSERT_NE(dialog, nullptr);
            look(*dialog);
        };
    }
};

// --- The runners and every way to end them ---

enum class Ending { Ok, Cancel, Escape, Enter };

// The window is the control name a step is meant for, the mode chooses the runner in the switch
// below, and the name serves the failure trace.
struct RunnerCase {
    const char* name;
    const char* window;
    ZEditDialogMode mode;
};

// Goes through eleven pairs, three runners by four endings less the one skipped. Each run opens
// with "Bass" and has "Lead" typed over it: after Ok the runner returns true and the variable
// holds "Lead", after Cancel it returns false and the variable still holds "Bass".
TEST_F(EditDialogs, RunnersCopyTheTypedTextBackOnlyAfterOk) {
    const RunnerCase runners[] = {
        {"RunEditDialog", "EditDialog", kEditDialogSingleLine},
        {"RunMultiLineEditDialog", "EditDialogMultiLine", kEditDialogMultiLine},
        {"RunEditDialogWithInfo", "EditDialogWithInfo", kEditDialogWithInfo},
    };
    // One flag gives both expectations, the runner's return value and whether the typed text
    // reaches the caller's variable.
    struct EndingCase {
        Ending ending;
        bool accepted;
    };
    const EndingCase endings[] = {
        {Ending::Ok, true}, {Ending::Cancel, false}, {Ending::Escape, false}, {Ending::Enter, true}};
    for (const RunnerCase& runner : runners)
        for (const EndingCase& ending : endings) {
            // Enter in a multi-line edit starts a new line, it ends nothing.
            if (runner.mode == kEditDialogMultiLine && ending.ending == Ending::Enter) continue;
            // The ending shows as its enum number, so 2 in a failure trace means Escape.
            SCOPED_TRACE(std::string(runner.name) + " ending " + std::to_string((int)ending.ending));
            ModalAnswerer answerer(*headless);
            // The whole text is selected when the dialog opens: typing replaces it.
            answerer.Then(runner.window, Type("Lead"));
            // The ending is queued behind the typing, so the text has already changed when the
            // dialog is cancelled or confirmed.
            switch (ending.ending) {
            case Ending::Ok:
                answerer.Click(runner.window, "Ok");
                break;
            case Ending::Cancel:
                answerer.Click(runner.window, "Cancel");
                break;
            case Ending::Escape:
                answerer.PressKey(runner.window, kKeyEscape);
                break;
            case Ending::Enter:
                answerer.PressKey(runner.window, kKeyReturn);
                break;
            }
            // The text goes in as the dialog's opening value and comes out as its result, so it is
            // set anew for each pair.
            ZString text = N("Bass"), info = N("Deep and round");
            bool result = false;
            switch (runner.mode) {
            case kEditDialogSingleLine:
                result = RunEditDialog(window.get(), N("Name"), text);
                break;
            case kEditDialogMultiLine:
                result = RunMultiLineEditDialog(window.get(), N("Name"), text);
                break;
            case kEditDialogWithInfo:
                result = RunEditDialogWithInfo(window.get(), N("Name"), text, N("Information"), info);
                break;
            }
            EXPECT_TRUE(answerer.Done());
            EXPECT_EQ(result, ending.accepted);
            EXPECT_EQ(text.ToStdString(), ending.accepted ? "Lead" : "Bass");
            // Nothing is typed into the information here, so it must read the same even after Ok.
            // The two runners without an information field never receive it.
            EXPECT_EQ(info.ToStdString(), "Deep and round");
        }
}

// Both texts belong to one dialog, but the typing goes to the information alone. The name must
// therefore stay "Pad" for either button, while the information becomes "New notes" with Ok and
// remains "Old notes" with Cancel.
TEST_F(EditDialogs, TheInformationTextComesBackWithOkAndStaysWithCancel) {
    for (const bool ok : {true, false}) {
        ModalAnswerer answerer(*headless);
        answerer.Then("EditDialogWithInfo", Look([](ZEditDialog& dialog) {
                          // The checks below dereference this pointer, which is null in a
                          // single-line dialog.
                          ASSERT_NE(dialog.infoEdit, nullptr);
                          EXPECT_EQ(dialog.infoEdit->GetText().ToStdString(), "Old notes");
                          EXPECT_EQ(ZCaptions::GetText(dialog.infoEdit->GetCaption()).ToStdString(),
                                    "Information");
                          EXPECT_EQ(dialog.infoEdit->CaptionType, 1);
                          EXPECT_TRUE(dialog.infoEdit->IsMultiLine());
                          // The user moves to the information and writes there.
                          dialog.infoEdit->SetFocus();
                          // With the whole text selected the next step replaces "Old notes". With
                          // a bare caret it would insert into it.
                          dialog.infoEdit->SetSelection(0, ZEdit::kToTheEnd);
                      }));
        answerer.Then("EditDialogWithInfo", Type("New notes"));
        answerer.Click("EditDialogWithInfo", ok ? "Ok" : "Cancel");
        ZString text = N("Pad"), info = N("Old notes");
        EXPECT_EQ(RunEditDialogWithInfo(window.get(), N("Preset"), text, N("Information"), info), ok);
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(text.ToStdString(), "Pad");
        EXPECT_EQ(info.ToStdString(), ok ? "New notes" : "Old notes");
    }
}

// --- What a dialog is made of ---

TEST_F(EditDialogs, ASingleLineDialogHoldsItsEditKeyboardAndButtons) {
    // The dialog is built but not run, so its parts can be inspected without a modal loop. The
    // first true asks for the Cancel button.
    ZEditDialog dialog(window.get(), N("EditDialog"), N("Rename"), N("Old name"), true, &AllCharacters, false,
                       kEditDialogSingleLine, false);
    ASSERT_NE(dialog.edit, nullptr);
    EXPECT_EQ(dialog.infoEdit, nullptr);
    EXPECT_EQ(dialog.edit->name.ToStdString(), "Editor");
    EXPECT_FALSE(dialog.edit->IsMultiLine());
    EXPECT_EQ(dialog.edit->GetText().ToStdString(), "Old name");
    // Everything is selected, so typing replaces it.
    int32_t first = -1, last = -1;
    // The start values of -1 are no valid positions, so a call that left them alone would fail the
    // checks below.
    dialog.edit->GetSelection(first, last);
    EXPECT_EQ(first, 0);
    // The end reported here is the last selected character: "Old name" has 8 characters, at 0 to
    // 7. SetSelection differs, its end lies one past the last character.
    EXPECT_EQ(last, 7);
    EXPECT_TRUE(dialog.edit->IsFocused());
    // The keyboard acts on the edit and takes the rest of the window.
    auto* keyboard = dynamic_cast<ZOnScreenKeyboard*>(dialog.ClientControl);
    // The cast yields null if the client control is missing or of another type, and the next check
    // reads through it.
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->targetEdit, dialog.edit);
    ASSERT_NE(dialog.okButton, nullptr);
    ASSERT_NE(dialog.cancelButton, nullptr);
    EXPECT_EQ(dialog.okButton->modalValue, 1);
    EXPECT_EQ(dialog.cancelButton->modalValue, 2);
    // Calling back() on an empty list is undefined, so the test stops here if no default button
    // was registered.
    ASSERT_FALSE(dialog.WindowFields().DefaultButtons.empty());
    EXPECT_EQ(dialog.WindowFields().DefaultButtons.back(), dialog.okButton);
    ASSERT_NE(dialog.extraPanel, nullptr);
    EXPECT_EQ(dialog.extraPanel->LayoutRatio.y, 0);
    EXPECT_FALSE(dialog.flags.saveSubControlState);
    EXPECT_FALSE(dialog.flags.saveWindowSize);
    // The owner here is the window itself. A dialog opened from a control inside a window has this
    // flag off, as the placement test below checks.
    EXPECT_TRUE(dialog.flags.saveWindowPosition);
    // This is what lets an untitled dialog be dragged by a free point. The drag test near the end
    // turns the flag on and the same drag then has no effect.
    EXPECT_FALSE(dialog.flags.dragNeedsStyleConsent);
    EXPECT_NE(dialog.CaptionType, 0);
}

TEST_F(EditDialogs, WithoutCancelOnlyOkAndWithoutTitleNoCaptionBar) {
    ZEditDialog dialog(window.get(), N("EditDialog"), ZString(), N("x"), false, &AllCharacters, false,
                       kEditDialogSingleLine, false);
    EXPECT_EQ(dialog.cancelButton, nullptr);
    // The tree is searched as well as the member, so a button that was created without being
    // recorded would also be found.
    EXPECT_EQ(FindControl(&dialog, "Cancel"), nullptr);
    EXPECT_EQ(dialog.CaptionType, 0);
}

// The filter works on single characters: of "12a-3.5" it drops the letter and the point and leaves
// "12-35". The minus passes in the middle too, so the result need not be a well-formed integer.
TEST_F(EditDialogs, TheFilterAndTheMaskApplyToTheEdit) {
    ModalAnswerer answerer(*headless);
    answerer.Then("EditDialog", Type("12a-3.5"));
    answerer.Then("EditDialog", Look([](ZEditDialog& dialog) {
                      EXPECT_EQ(dialog.edit->GetFilter(), &IntegerCharacters);
                      EXPECT_EQ(dialog.edit->maskChar, (ZChar)'#');
                      // Five characters passed the filter, so five mask characters show. The mask
                      // changes the display alone, and the runner still hands back "12-35".
                      EXPECT_EQ(dialog.edit->GetDisplayText().ToStdString(), "#####");
                  }));
    answerer.Click("EditDialog", "Ok");
    ZString text = N("7");
    EXPECT_TRUE(RunEditDialog(window.get(), N("Number"), text, true, &IntegerCharacters, true));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(text.ToStdString(), "12-35");
}

TEST_F(EditDialogs, AMultiLineDialogStacksEditKeyboardAndStrip) {
    ZEditDialog dialog(window.get(), N("EditDialogMultiLine"), N("Notes"), N("a\nb"), true, &AllCharacters,
                       false, kEditDialogMultiLine, false);
    EXPECT_TRUE(dialog.edit->IsMultiLine());
    EXPECT_EQ(dialog.edit->MinClientSize, (ZPoint{200, 200}));
    EXPECT_EQ(dialog.edit->minLines, 5);
    ASSERT_NE(FindControl(&dialog, "Keyboard"), nullptr);
    // Edit, keyboard and strip in one column, in that order.
    ZLayout* column = dialog.edit->OwnerLayout;
    ASSERT_NE(column, nullptr);
    // The reads of places 0 to 2 below rely on this count.
    ASSERT_EQ(column->Count(), 3);
    EXPECT_EQ(column->At(0), dialog.edit);
    EXPECT_EQ(column->At(1), FindControl(&dialog, "Keyboard"));
    EXPECT_EQ(column->At(2), dialog.extraPanel);
    EXPECT_EQ(column->At(1)->LayoutRatio.y, 0);
}

// Both edits feed the one change event of the dialog, so a listener need not know which of them
// was edited.
TEST_F(EditDialogs, EditingTheTextFiresTheDialogsChange) {
    ZEditDialog dialog(window.get(), N("EditDialogWithInfo"), N("Preset"), N("a"), true, &AllCharacters,
                       false, kEditDialogWithInfo, false);
    struct Counter : ZEventReceiver {
        int32_t changes = 0;
        void On(ZNotifyEventArgs&) { ++changes; }
    } counter;
    dialog.OnChange().Attach(&counter, &Counter::On);
    dialog.ShowWindow();
    dialog.edit->InsertCharacter('b');
    // Posted messages run before the counter is read, so a notification that arrives by post is
    // counted too.
    RunPosted();
    EXPECT_EQ(counter.changes, 1);
    dialog.infoEdit->InsertCharacter('c');
    RunPosted();
    // The count goes from 1 to 2: one character in the information adds exactly one change.
    EXPECT_EQ(counter.changes, 2);
}

// --- The read-only text dialog ---

TEST_F(EditDialogs, TheTextDialogIsReadOnlyWideAndReopensWithItsSize) {
    const int32_t quarter = headless->workArea.Width() / 4;
    // Filled by a step during the run and compared after the second one, so it has to outlive both
    // runs.
    ZPoint closedWith;
    ModalAnswerer answerer(*headless);
    answerer.Then("EditDialogMultiLine", Look([&](ZEditDialog& dialog) {
                      EXPECT_TRUE(dialog.edit->IsReadOnly());
                      EXPECT_EQ(dialog.cancelButton, nullptr);
                      EXPECT_EQ(FindControl(&dialog, "Keyboard"), nullptr);
                      EXPECT_EQ(dialog.MinClientSize.x, quarter);
                      // The size may exceed the minimum width, so this checks a lower bound and no
                      // exact value.
                      EXPECT_GE(dialog.Size.x, quarter);
                      EXPECT_TRUE(dialog.flags.saveWindowSize);
                      // The user makes it larger.
                      dialog.SetSize(ZPoint{dialog.Size.x + 120, dialog.Size.y + 80});
                      // The size is read back after SetSize and not computed, so the expected
                      // value is what the dialog really took.
                      closedWith = dialog.Size;
                  }));
    answerer.Click("EditDialogMultiLine", "Ok");
    ShowTextDialog(window.get(), N("Results"), N("3 presets restored\n1 preset skipped"));
    EXPECT_TRUE(answerer.Done());

    ZPoint reopenedWith;
    ModalAnswerer again(*headless);
    again.Then("EditDialogMultiLine", Look([&](ZEditDialog& dialog) { reopenedWith = dialog.Size; }));
    // Escape must end this dialog although it has no Cancel button.
    again.PressKey("EditDialogMultiLine", kKeyEscape);
    // The text differs from the first run's two lines, so an equal size has to come from the
    // remembered one and not from equal contents.
    ShowTextDialog(window.get(), N("Results"), N("Nothing to restore"));
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(reopenedWith, closedWith);
}

// --- The modeless dialog ---

struct Accepted : ZEventReceiver {
    // Holds copies, so the texts can be compared after the event's arguments are gone.
    std::vector<std::string> texts;
    void On(ZTextAcceptedArgs& args) {
        EXPECT_NE(args.dialog, nullptr);
        texts.push_back(args.text.ToStdString());
    }
};

// The modeless dialog is visible as soon as it is created and the call returns at once, so the
// test sends its input directly and needs no answerer.
TEST_F(EditDialogs, AModelessDialogHandsTheTextToItsHandlerOnlyForOk) {
    for (const char* button : {"Ok", "Cancel"}) {
        SCOPED_TRACE(button);
        headless->AdvanceTime(1000);
        // Declared before the dialog and so destroyed after it: the handler's receiver outlives
        // the dialog that calls it.
        Accepted accepted;
        std::unique_ptr<ZEditDialog> dialog = CreateEditDialog(window.get(), N("Value"), N("0.5"),
                                                               ZEventHandler::Make(&accepted, &Accepted::On));
        ASSERT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(dialog->name.ToStdString(), "EditDialog");
        Input(dialog.get()).Type(N("0.75"));
        Input(dialog.get()).ClickControl(FindControl(dialog.get(), button));
        RunPosted();
        // Closing hides the dialog but does not destroy it. The unique_ptr keeps the object until
        // the round ends, which is why it can still be asked here.
        EXPECT_FALSE(dialog->IsWindowVisible());
        // Ok must deliver exactly one text, so a handler called twice would fail as well. Cancel
        // must deliver none.
        EXPECT_EQ(accepted.texts, std::string(button) == "Ok" ? std::vector<std::string>{"0.75"}
                                                              : std::vector<std::string>{});
    }
}

// A modal run reports through its return value and the text variable. The accept event belongs to
// the modeless use and stays silent even after Ok.
TEST_F(EditDialogs, AModalRunFiresNoTextAccepted) {
    Accepted accepted;
    ModalAnswerer answerer(*headless);
    // The runner creates the dialog itself, so the handler can be attached only from a step, while
    // the dialog is running.
    answerer.Then("EditDialog",
                  Look([&](ZEditDialog& dialog) { dialog.OnTextAccepted.Attach(&accepted, &Accepted::On); }));
    answerer.Click("EditDialog", "Ok");
    ZString text = N("x");
    EXPECT_TRUE(RunEditDialog(window.get(), N("Name"), text));
    EXPECT_TRUE(accepted.texts.empty());
}

// --- Placement ---

TEST_F(EditDialogs, ADialogOpenedFromAControlSitsCentredBelowIt) {
    ClearWindow();
    auto* field = new ZPanel(window.get(), N("Field"), true);
    field->MinClientSize = ZPoint{60, 20};
    window->Layouts.back()->InsertControl(field);
    Show();
    ZEditDialog dialog(field, N("EditDialog"), N("Value"), N("1"), true, &AllCharacters, false,
                       kEditDialogSingleLine, false);
    const ZRect owner = headless->GetWindowRect(window.get());
    const ZSize fieldSize = field->GetEffectiveSize();
    const ZSize size = dialog.GetEffectiveSize();
    // Half the field's width less half the dialog's is added to the field's left edge on the
    // screen. A field 60 wide under a dialog 200 wide gives 30 - 100, so the dialog starts 70 left
    // of the field.
    EXPECT_EQ(dialog.Position.x, owner.left + field->Origin.x + fieldSize.width / 2 - size.width / 2);
    // The dialog's top touches the field's bottom edge, with no gap between them.
    EXPECT_EQ(dialog.Position.y, owner.top + field->Origin.y + fieldSize.height);
    // Its remembered position would move it away from the control.
    EXPECT_FALSE(dialog.flags.saveWindowPosition);
    EXPECT_FALSE(dialog.flags.moveToScreenCentre);
}

TEST_F(EditDialogs, AnUntitledDialogMovesWhenDraggedByAFreePoint) {
    ZEditDialog dialog(window.get(), N("EditDialog"), ZString(), N("x"), true, &AllCharacters, false,
                       kEditDialogSingleLine, false);
    Show(&dialog);
    ASSERT_EQ(dialog.CaptionType, 0);
    // A point of the dialog itself, beside its controls (no child under it)
    // and clear of the borders' resize grips.
    const ZSize size = dialog.GetEffectiveSize();
    const int32_t grip = dialog.WindowFields().ResizeBorderSize;
    // A negative x means that no point has been found yet. The outer loop tests it, because the
    // break below leaves the inner loop alone.
    ZPoint free{-1, -1};
    for (int32_t y = grip / 2; y < size.height - grip / 2 && free.x < 0; ++y)
        for (int32_t x = grip; x < size.width - grip; ++x) {
            const ZControl* under = dialog.DeepestChildAt(ZPoint{x, y}, false);
            // No control at all and the dialog itself both mean that no child would take the
            // press.
            if (!under || under == &dialog) {
                free = ZPoint{x, y};
                break;
            }
        }
    ASSERT_GE(free.x, 0) << "the dialog has no free point";
    const ZRect before = headless->GetWindowRect(&dialog);
    // Points are in the window as it stands at each step, as a user's
    // mouse would report them: the grip stays under the cursor.
    testsupport::TestInput input(*headless, &dialog);
    input.Press(free);
    EXPECT_TRUE(dialog.flags.moving);
    input.MoveTo(ZPoint{free.x + 30, free.y + 20}, kButtonLeft);
    // The window has followed the cursor by 30 and 20, so the cursor is over the same window point
    // as at the press.
    input.Release(free);
    EXPECT_FALSE(dialog.flags.moving);
    const ZRect after = headless->GetWindowRect(&dialog);
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top + 20);
    // A press on the edit selects there and moves nothing.
    input.Drag(CentreOf(dialog.edit), ZPoint{CentreOf(dialog.edit).x + 5, CentreOf(dialog.edit).y + 5});
    // Compared with the place after the first drag, since the dialog is not moved back.
    EXPECT_EQ(headless->GetWindowRect(&dialog), after);
    // The same drag where the style must agree moves nothing: the point is
    // no caption.
    dialog.flags.dragNeedsStyleConsent = true;
    input.Drag(free, ZPoint{free.x + 30, free.y + 20});
    EXPECT_EQ(headless->GetWindowRect(&dialog), after);
}

// --- The preset naming prompt ---

class PresetNaming : public EditDialogs {
protected:
    // The 2 leads to the proposed name "Preset 3". The result is false when the user cancels.
    bool Name(ZXMLItem& element) {
        return WritePresetNameAndInfo(*window, element, 2, window.get(), false, {});
    }
};

TEST_F(PresetNaming, CancelLeavesThePresetUnwritten) {
    ModalAnswerer answerer(*headless);
    answerer.Then("EditDialogWithInfo", Look([](ZEditDialog& dialog) {
                      EXPECT_EQ(dialog.GetTitle().ToStdString(), "Enter the name of the new preset");
                      EXPECT_EQ(dialog.edit->GetText().ToStdString(), "Preset 3");
                      EXPECT_EQ(ZCaptions::GetText(dialog.infoEdit->GetCaption()).ToStdString(),
                                "Information");
                  }));
    answerer.Click("EditDialogWithInfo", "Cancel");
    ZXMLItem element;
    EXPECT_FALSE(Name(element));
    EXPECT_TRUE(answerer.Done());
    // The proposal stood in the edit when Cancel was clicked, and it must not reach the element.
    EXPECT_EQ(element.FindAttribute(ZHashedName("name")), nullptr);
}

TEST_F(PresetNaming, AnEmptyNameAsksAgainUntilANameIsGiven) {
    ModalAnswerer answerer(*headless);
    // The selected proposal is deleted and confirmed empty: the prompt comes back.
    answerer.PressKey("EditDialogWithInfo", kKeyDelete);
    answerer.Click("EditDialogWithInfo", "Ok");
    answerer.Then("EditDialogWithInfo", Look([](ZEditDialog& dialog) {
                      // The second prompt keeps the empty name and does not propose "Preset 3"
                      // again. The steps from here on play in this second dialog, which has the
                      // same name as the first.
                      EXPECT_TRUE(dialog.edit->GetText().IsEmpty());
                      dialog.infoEdit->SetFocus();
                  }));
    answerer.Then("EditDialogWithInfo", Type("Warm"));
    // The focus has to return to the name first, or "Strings" would go to the information like
    // "Warm" before it.
    answerer.Then("EditDialogWithInfo", Look([](ZEditDialog& dialog) { dialog.edit->SetFocus(); }));
    answerer.Then("EditDialogWithInfo", Type("Strings"));
    answerer.Click("EditDialogWithInfo", "Ok");
    ZXMLItem element;
    EXPECT_TRUE(Name(element));
    EXPECT_TRUE(answerer.Done());
    // The information was typed before the name, so this also shows that each text lands in its
    // own attribute.
    EXPECT_EQ(element.GetAttributeText(ZHashedName("name")).ToStdString(), "Strings");
    EXPECT_EQ(element.GetAttributeText(ZHashedName("info")).ToStdString(), "Warm");
}

// No answerer is queued, so nothing here would end a modal dialog. Naming a preset succeeds with
// the proposal and keeps the information the element already had, whereas the plain runner returns
// false and leaves its text alone.
TEST_F(PresetNaming, WhereNobodyCanAnswerTheProposalStands) {
    // The headless system standing in for a missing display: nobody sees a dialog.
    headless->standsInForDisplay = true;
    ZXMLItem element;
    element.SetAttribute(ZHashedName("info"), ZVariant(N("Kept")));
    EXPECT_TRUE(Name(element));
    // The flag is put back as soon as the call returns, so it covers just the call under test.
    headless->standsInForDisplay = false;
    EXPECT_EQ(element.GetAttributeText(ZHashedName("name")).ToStdString(), "Preset 3");
    EXPECT_EQ(element.GetAttributeText(ZHashedName("info")).ToStdString(), "Kept");
    // The runners answer as Cancel would.
    headless->standsInForDisplay = true;
    ZString text = N("unchanged");
    EXPECT_FALSE(RunEditDialog(window.get(), N("Name"), text));
    headless->standsInForDisplay = false;
    EXPECT_EQ(text.ToStdString(), "unchanged");
}

} // namespace editdialogtest
