// The colour-select button: its colour reference, swatch, attribute and
// state, the "colorselectbutton" element, and the editing kind's modal
// colour editor with its live preview, Ok and Cancel.

#include <gtest/gtest.h>

#include "editors/ZColorEditor.h"
#include "editors/ZColorSelectButton.h"
#include "editors/ZValueBinding.h"
#include "gui/controls/ZEdit.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/editors/EditorFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace colorbuttontest {

using editortest::ChangeCounter;
using editortest::N;
using testsupport::FindControl;
using testsupport::ModalAnswerer;

// Counts the change events of the buttons a test makes. They all report to the one counter, so a
// test with several buttons checks their sum. The events are posted, not sent at once, so a test
// runs the queue with RunPosted before it reads the count.
class ColorButton : public editortest::EditorTest {
protected:
    ZColorSelectButton* Make(const ZValueRef<ZColor>& color, ZColorSelectButton::Kind kind) {
        // The counter is connected only after construction, so nothing the constructor does can be
        // counted.
        auto* button = Add(new ZColorSelectButton(window.get(), N("Swatch"), color, kind));
        button->OnChange().Connect(&changes, &ChangeCounter::On);
        return button;
    }
    ChangeCounter changes;
};

TEST_F(ColorButton, TakesAValidColourSharesAnOutsideOneAndOtherwiseHoldsWhite) {
    ZColorSelectButton* held = Make(ZValueRef<ZColor>(ZColor(0x80102030u)), ZColorSelectButton::kPlain);
    EXPECT_EQ(held->GetColor(), ZColor(0x80102030u));
    EXPECT_TRUE(held->color.HoldsOwn());
    // The reference carries 0x12345678 but is marked invalid, so that value must not show up; the
    // button falls back to opaque white.
    ZColorSelectButton* blank = Make(InvalidOwn(ZColor(0x12345678u)), ZColorSelectButton::kPlain);
    EXPECT_EQ(blank->GetColor(), ZColor(0xFFFFFFFFu));
    ZColor outside(0xFF00FF00u);
    ZColorSelectButton* bound = Make(ZValueRef<ZColor>::Share(&outside), ZColorSelectButton::kPlain);
    EXPECT_EQ(bound->color.target, &outside);
    // A valid colour is written into the bound variable.
    bound->SetColor(ZValueRef<ZColor>(ZColor(0xFF112233u)));
    EXPECT_EQ(outside, ZColor(0xFF112233u));
    // An invalid own reference sends the button back to its own colour.
    bound->SetColor(InvalidOwn(ZColor(0)));
    // From here the button no longer points at the local variable, which ends with this test body.
    EXPECT_TRUE(bound->color.HoldsOwn());
    // The queue has to run before the count is read. Without this call a wrongly posted change
    // would still be waiting and the check would pass.
    RunPosted();
    EXPECT_EQ(changes.count, 0); // setting from code posts nothing
}

TEST_F(ColorButton, MeasuresThirtyTwoBySixteenStyleUnits) {
    ZColorSelectButton* button = Make(ZValueRef<ZColor>(ZColor(0xFF000000u)), ZColorSelectButton::kPlain);
    for (double scale : {1.0, 2.0}) {
        // The scale changes under an existing button, so the size has to be worked out at each
        // call and not kept from construction: 32 by 16 at scale 1, 64 by 32 at scale 2.
        style->scale = scale;
        int32_t w = 0, h = 0;
        button->MeasureContent(w, h);
        EXPECT_EQ(w, (int32_t)(32 * scale));
        EXPECT_EQ(h, (int32_t)(16 * scale));
    }
}

TEST_F(ColorButton, SwatchShowsTheColourAtTheStyleColoursAlpha) {
    // This style colour draws the outline, and its alpha is also the one the fill takes. The
    // button's 0x00FF0000 is therefore painted as 0xFFFF0000.
    style->colors[1] = ZColor(0xFF404040u);
    // Alpha 0: the RGB still shows, opaque like the style colour.
    ZColorSelectButton* button = Make(ZValueRef<ZColor>(ZColor(0x00FF0000u)), ZColorSelectButton::kPlain);
    button->MinClientSize = ZPoint{40, 20};
    ShowAt(ZPoint{100, 60});
    const ZBitmap picture = Picture();
    // The client rectangle is relative to the control, so the control's origin is added to each
    // probe to get a position in the picture.
    const ZRect c = button->ClientRect;
    const ZPoint o = button->Origin;
    // The outline is one pixel wide and lies 4 pixels inside the client area, with the fill
    // starting at 5. In a client area of 40 by 20 its corners would be at (4, 4) and (36, 16).
    EXPECT_EQ(picture.At(o.x + c.left + 4, o.y + c.top + 4), ZColor(0xFF404040u)); // outline corner
    EXPECT_EQ(picture.At(o.x + c.right - 4, o.y + c.bottom - 4), ZColor(0xFF404040u));
    EXPECT_EQ(picture.At(o.x + c.left + 5, o.y + c.top + 5), ZColor(0xFFFF0000u)); // fill
    EXPECT_EQ(picture.At(o.x + c.right - 5, o.y + c.bottom - 5), ZColor(0xFFFF0000u));
    // One pixel further out must not have the outline's colour, which fixes where the outline
    // begins and not just that it covers pixel 4.
    EXPECT_NE(picture.At(o.x + c.left + 3, o.y + c.top + 3), ZColor(0xFF404040u));
}

TEST_F(ColorButton, ElementReadsColourOfSixOrEightDigitsAndOpensTheEditor) {
    struct Case {
        const char* attribute;
        uint32_t color;
    };
    // The text is in the order RRGGBBAA while ZColor takes AARRGGBB, so "00FF0080" becomes
    // 0x8000FF00. With six digits the alpha is FF.
    const Case cases[] = {{"00FF00", 0xFF00FF00u}, {"00FF0080", 0x8000FF00u}, {"", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Each pass makes a control with the same id, so the one before has to go or the search
        // for "Pick" could return it.
        ClearWindow();
        // A case without text leaves the attribute out altogether, which tests the button's
        // default colour and not the parsing of a value.
        const std::string xml = *c.attribute ? std::string("<l><colorselectbutton id=\"Pick\" color=\"") +
                                                   c.attribute + "\"/></l>"
                                             : std::string("<l><colorselectbutton id=\"Pick\"/></l>");
        auto element = testsupport::ParseXml(xml);
        ZControl::CreateChildren(window.get(), *element, true);
        auto* button = dynamic_cast<ZColorSelectButton*>(FindControl(window.get(), "Pick"));
        ASSERT_NE(button, nullptr);
        // The element names no kind, so the editing kind is what markup gives by default.
        EXPECT_EQ(button->kind, ZColorSelectButton::kEditing);
        EXPECT_EQ(button->GetColor(), ZColor(c.color));
        EXPECT_EQ(button->OwnerLayout, window->Layouts.back().get());
    }
}

TEST_F(ColorButton, StateCarriesTheColourButNotTheSwitchedState) {
    ZColorSelectButton* button = Make(ZValueRef<ZColor>(ZColor(0x40A0B0C0u)), ZColorSelectButton::kPlain);
    // The button is made switchable and switched on so that there is a switched state that could
    // be saved. The attribute count of 1 below then proves it was left out.
    button->switchable = true;
    button->SetSwitched(true);
    ZXMLItem state;
    EXPECT_TRUE(button->SaveState(state));
    // The alpha moves to the end in the text: 0x40A0B0C0 is saved as A0B0C040, the same order the
    // element's attribute uses.
    EXPECT_EQ(state.GetAttributeText(ZHashedName("color")).ToStdString(), "A0B0C040");
    EXPECT_EQ(state.GetAttributeCount(), 1);

    // Another colour is set first. Otherwise the check after loading would pass even if LoadState
    // did nothing.
    button->SetColor(ZValueRef<ZColor>(ZColor(0xFF000000u)));
    button->LoadState(state);
    EXPECT_EQ(button->GetColor(), ZColor(0x40A0B0C0u));
    ZXMLItem empty;
    button->LoadState(empty); // missing: the colour stays
    EXPECT_EQ(button->GetColor(), ZColor(0x40A0B0C0u));
}

// --- The editing kind ---

class EditingButton : public ColorButton {
protected:
    void SetUp() override {
        ColorButton::SetUp();
        // The button shares the fixture's variable, so the tests can watch that variable to see
        // what the open editor writes through the button.
        button = Make(ZValueRef<ZColor>::Share(&outside), ZColorSelectButton::kEditing);
        ShowAt(ZPoint{120, 60});
    }
    // Clicks a cell of the running editor's palette, as the user would.
    // The click, then two ticks of the window manager's timer: one runs the
    // cell's click, the next the editor's change it posted.
    static void ClickCell(ModalAnswerer& answerer, int32_t index) {
        answerer.Then("ColorEditor", ClickCellStep(index));
        answerer.Advance("ColorEditor", 100);
        answerer.Advance("ColorEditor", 100);
    }
    // Builds the step but does not run it. The index is captured by value because the step runs
    // later, when the modal loop is going and this call has long returned.
    static ModalAnswerer::Step ClickCellStep(int32_t index) {
        return [index](ZHeadlessWindowSystem& s, ZControl* w) {
            auto* editor = dynamic_cast<ZColorEditor*>(w);
            ASSERT_NE(editor, nullptr);
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            // The click is queued and not handled within the step, which is why ClickCell has to
            // advance the time before the colour can be expected to change.
            testsupport::TestInput(s, w, testsupport::TestInput::Queued)
                .ClickControl(editor->GetPalette()[index]);
        };
    }
    // The button of the editor's bottom row that ends the loop with the value.
    static ZButton* RowButton(ZControl* root, int32_t modal) {
        // Searches depth first: a child is tested before its own children, and the first match
        // ends the search. A null from one branch only means that the next sibling is tried.
        for (ZControl* child : root->GetChildren()) {
            auto* button = dynamic_cast<ZButton*>(child);
            if (button && button->modalValue == modal) return button;
            if (ZButton* found = RowButton(child, modal)) return found;
        }
        return nullptr;
    }
    static ModalAnswerer::Step Press(int32_t modal) {
        return [modal](ZHeadlessWindowSystem& s, ZControl* w) {
            // The button is looked up when the step runs, since the editor does not exist yet when
            // Press is called.
            ZButton* button = RowButton(w, modal);
            ASSERT_NE(button, nullptr);
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            testsupport::TestInput(s, w, testsupport::TestInput::Queued).ClickControl(button);
        };
    }
    ZColor CellColor(int32_t index) {
        // The nine greys come first, then the rows of the grid.
        static const uint8_t greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
        // Gives the expected colour by hand and not from the palette, so a wrong cell colour is
        // noticed. Index 2 is 63 in each channel, index 7 is 223, both opaque.
        if (index < 9) return ZColor::FromARGB(255, greys[index], greys[index], greys[index]);
        // An index past the greys fails the test here. The default colour returned after it only
        // satisfies the compiler.
        ADD_FAILURE() << "only greys";
        return ZColor();
    }

    // The alpha is not FF, so a test that restores or keeps this colour also notices when the
    // alpha gets lost.
    ZColor outside{0x80336699u};
    ZColorSelectButton* button = nullptr;
};

TEST_F(EditingButton, OpensTheTitledEditorOnTheStartingColour) {
    ModalAnswerer answerer(*headless);
    // The steps are queued before the click, because the click opens the editor and returns only
    // after its modal loop has ended. They run in the order they were added.
    answerer.Then("ColorEditor", [&](ZHeadlessWindowSystem&, ZControl* w) {
        auto* editor = dynamic_cast<ZColorEditor*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetTitle().ToStdString(), "Select a color");
        EXPECT_TRUE(editor->IsWindow());
        EXPECT_EQ(editor->ControlType, 2);
        EXPECT_EQ(editor->CaptionType, 2);
        EXPECT_EQ(editor->WindowFields().OwnerWindow, window.get());
        EXPECT_EQ(editor->GetColor(), ZColor(0x80336699u));
        EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0x80336699u));
        // The hex field puts the alpha last, so 0x80336699 reads 33669980.
        EXPECT_EQ(editor->GetHexEdit()->GetText().ToStdString(), "33669980");
        ZButton* ok = RowButton(w, kModalOk);
        ZButton* cancel = RowButton(w, kModalCancel);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ZCaptions::GetText(ok->GetCaption()).ToStdString(), "Ok");
        EXPECT_EQ(ZCaptions::GetText(cancel->GetCaption()).ToStdString(), "Cancel");
        // The editor has a colour of its own: the button's variable is not shared.
        EXPECT_TRUE(editor->color.HoldsOwn());
    });
    answerer.Then("ColorEditor", Press(kModalOk));
    Click(testsupport::CentreOf(button));
    EXPECT_TRUE(answerer.Done());
    // Ok without a change must leave the variable exactly as it was, alpha included.
    EXPECT_EQ(outside, ZColor(0x80336699u));
}

TEST_F(EditingButton, FollowsEveryChangeAndOkKeepsTheLast) {
    ModalAnswerer answerer(*headless);
    ClickCell(answerer, 2);
    // This step runs between the two palette clicks with the editor still open, so the grey it
    // finds can only come from the live preview and not from Ok.
    answerer.Then("ColorEditor", [&](ZHeadlessWindowSystem&, ZControl*) {
        EXPECT_EQ(button->GetColor(), CellColor(2)); // live preview, into the bound variable
        EXPECT_EQ(outside, CellColor(2));
    });
    ClickCell(answerer, 7);
    answerer.Then("ColorEditor", Press(kModalOk));
    Click(testsupport::CentreOf(button));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(outside, CellColor(7));
    RunPosted();
    EXPECT_EQ(changes.count, 4); // the click, two changes, the end
}

TEST_F(EditingButton, CancelAfterSeveralChangesRestoresTheExactColour) {
    struct Case {
        const char* name;
        std::function<void(ModalAnswerer&)> end;
    };
    // Three ways to leave without Ok: the Cancel button, the Escape key, and the loop ended from
    // outside with 0. Each has to put back the colour from before the editor opened, not just undo
    // the last change.
    const Case cases[] = {
        {"Cancel", [](ModalAnswerer& a) { a.Then("ColorEditor", Press(kModalCancel)); }},
        {"Escape", [](ModalAnswerer& a) { a.PressKey("ColorEditor", kKeyEscape); }},
        {"closed", [](ModalAnswerer& a) { a.End("ColorEditor", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Variable and counter belong to the fixture and outlive a pass. Both are reset so that a
        // failed restore in one case does not spoil the next.
        outside = ZColor(0x80336699u);
        changes.count = 0;
        ModalAnswerer answerer(*headless);
        ClickCell(answerer, 1);
        ClickCell(answerer, 5);
        answerer.Then("ColorEditor",
                      [&](ZHeadlessWindowSystem&, ZControl*) { EXPECT_EQ(outside, CellColor(5)); });
        // Added last, since the check before it needs the editor still open on the second colour.
        c.end(answerer);
        headless->AdvanceTime(1000); // well after the last case's window went
        Click(testsupport::CentreOf(button));
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(outside, ZColor(0x80336699u));
        EXPECT_EQ(button->GetColor(), ZColor(0x80336699u));
        RunPosted();
        // Restoring does not reduce the count: the click, the two palette changes and the end make
        // four, just as with Ok.
        EXPECT_EQ(changes.count, 4);
    }
}

TEST_F(EditingButton, PlainButtonOnlyClicks) {
    ZColorSelectButton* plain = Make(ZValueRef<ZColor>(ZColor(0xFF0000FFu)), ZColorSelectButton::kPlain);
    windowtest::ClickCounter clicks;
    plain->OnClick.Connect(&clicks, &windowtest::ClickCounter::On);
    // The window was already shown in SetUp, before this button was added. It is shown again so
    // that the new button has its place before its centre is clicked.
    Show();
    ModalAnswerer answerer(*headless); // any modal loop would fail the test
    Click(testsupport::CentreOf(plain));
    RunPosted();
    EXPECT_EQ(clicks.clicks.size(), 1u);
    // The click alone counts as one change although the colour stays the same. The fixture's other
    // button shares this counter but is not clicked.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(plain->GetColor(), ZColor(0xFF0000FFu));
}

} // namespace colorbuttontest
