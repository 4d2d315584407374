// Typed entry of value controls: the modeless dialog's window, title and
// text, accepting a readable and an unreadable text, the upper end's dialog
// of an interval, the entry extras a frequency and a time value ask for,
// and the way Shift with a click reaches it from a knob and a tracker.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZTracker.h"
#include "gui/controls/ZValueEntryDialog.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"
#include "values/ZUnitValues.h"
#include "values/ZValueServices.h"

namespace valueentrytest {

using controltest::ValueControlTest;
using testsupport::N;

// Drives typed value entry the way a user would: a test places a control in the fixture's window,
// opens its modeless dialog with EnterValueByText or a Shift-click, then reads the dialog or
// answers it through Accept. The flag given to EnterValueByText picks the end of an interval, true
// meaning the upper one. Results are read back from the value objects, from the fixture's change
// counter and from the recorder, which is installed for the length of each test.
class ValueEntry : public ValueControlTest {
protected:
    // A recorder of its own: the typed entry installs the assistants only
    // where the stand-in is in place.
    void SetUp() override {
        ValueControlTest::SetUp();
        SetValueEntryExtras(&recorder);
    }
    void TearDown() override {
        // The recorder is a member of this fixture, so the global pointer to it is cleared before
        // the object goes away.
        SetValueEntryExtras(nullptr);
        ValueControlTest::TearDown();
    }
    // Types the text into the open dialog and presses its "Ok".
    void Accept(ZValueControl* c, const char* text) {
        // Needs an entry dialog to be open already. A failed assertion leaves only this helper, so
        // the calling test goes on to its own checks.
        ZEditDialog* dialog = c->GetEntryDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->edit->SetText(N(text));
        // The user comes a moment later: input right after a window went is dropped.
        headless->AdvanceTime(200);
        // The click alone is not enough: the dialog's answer arrives through posted work, so
        // RunPosted has to follow before a caller looks at the value.
        testsupport::TestInput(*headless, dialog).ClickControl(dialog->okButton);
        RunPosted();
    }
    static std::string Title(ZControl* dialog) { return dialog->GetTitle().ToStdString(); }

    ZRecordingEntryExtras recorder;
};

TEST_F(ValueEntry, TheDialogIsTitledAfterTheLabelAndPrefilled) {
    // The released value is passed with true, which hands it to the control; tests that keep a
    // value in a unique_ptr pass false instead.
    auto* plain = Place(new ZValueControl(window.get(), N("Plain"), Continuous(0.25).release(), true));
    auto* gain = new ZValueControl(window.get(), N("Gain"), Continuous(0.5).release(), true);
    AddLabeledControl(window.get(), ZCaptionPtr(N("Gain")), gain);
    Show();
    plain->EnterValueByText(false);
    ASSERT_NE(plain->GetEntryDialog(), nullptr);
    EXPECT_EQ(plain->GetEntryDialog()->name.ToStdString(), "ValueByText");
    EXPECT_EQ(Title(plain->GetEntryDialog()), "Enter new value");
    EXPECT_EQ(plain->GetEntryDialog()->edit->GetText().ToStdString(), "0.2500");
    EXPECT_NE(dynamic_cast<ZValueEntryDialog*>(plain->GetEntryDialog()), nullptr);
    gain->EnterValueByText(false);
    EXPECT_EQ(Title(gain->GetEntryDialog()), "Enter new value: Gain");
    // A second entry replaces the first dialog.
    ZEditDialog* first = gain->GetEntryDialog();
    EXPECT_TRUE(first->flags.visible);
    gain->EnterValueByText(false);
    EXPECT_NE(gain->GetEntryDialog(), nullptr);
}

TEST_F(ValueEntry, AcceptedTextSetsTheValueAndUnreadableTextLeavesIt) {
    auto level = Continuous(0.5);
    auto wave = Waves(1);
    auto* c = Place(new ZValueControl(window.get(), N("C"), level.get(), false));
    auto* w = Place(new ZValueControl(window.get(), N("W"), wave.get(), false));
    counter.Watch(c);
    counter.Watch(w);
    Show();
    struct Case {
        ZValueControl* control;
        const char* text;
        const char* shown;
        // The running total over both watched controls, not the count for one case, so the order
        // of the rows matters.
        int32_t changes;
    } cases[] = {
        {c, "0.25", "0.2500", 1},
        {c, "7", "1.0000", 2}, // beyond the range: clamped
        {w, "Noise", "Noise", 3},
        {w, "Wobble", "Noise", 4}, // no such name: unchanged, announced all the same
    };
    for (const Case& k : cases) {
        k.control->EnterValueByText(false);
        Accept(k.control, k.text);
        // For "7" the text is clamped to the top of the range and reads "1.0000"; for "Wobble" the
        // earlier "Noise" is still there.
        EXPECT_EQ(k.control->GetValue()->GetText().ToStdString(), k.shown) << k.text;
        EXPECT_EQ(counter.changes, k.changes) << k.text;
    }
    // Cancel changes nothing.
    c->EnterValueByText(false);
    headless->AdvanceTime(200);
    testsupport::TestInput(*headless, c->GetEntryDialog()).ClickControl(c->GetEntryDialog()->cancelButton);
    RunPosted();
    EXPECT_EQ(counter.changes, 4);
    // After a cancel the control still hands out the dialog, now hidden, so a null check would not
    // tell whether it is open.
    EXPECT_FALSE(c->GetEntryDialog()->flags.visible);
    // The values belong to this test's unique_ptrs while the controls live on in the fixture's
    // window, so each control lets go of its value before the locals are destroyed.
    c->SetValueObject(nullptr, false);
    w->SetValueObject(nullptr, false);
}

TEST_F(ValueEntry, TheUpperEndHasADialogOfItsOwn) {
    auto low = Continuous(0.2), high = Continuous(0.8);
    auto* t = Place(new ZTracker(window.get(), N("T"), low.get(), false, high.get(), false));
    Show();
    t->EnterValueByText(true);
    ASSERT_NE(t->GetEntryDialog(), nullptr);
    EXPECT_EQ(t->GetEntryDialog()->name.ToStdString(), "EditDialog");
    EXPECT_EQ(Title(t->GetEntryDialog()), "Enter new maximum value");
    // Accept types into whichever dialog the control currently reports, here the upper end's, so
    // only the upper value may move.
    Accept(t, "0.9");
    EXPECT_DOUBLE_EQ(high->Get(), 0.9);
    EXPECT_DOUBLE_EQ(low->Get(), 0.2);
    // Without an upper end nothing opens for it.
    auto* single = Place(new ZTracker(window.get(), N("S"), low.get(), false));
    single->EnterValueByText(true);
    EXPECT_EQ(single->GetEntryDialog(), nullptr);
    t->SetMaxValueObject(nullptr, false);
    t->SetValueObject(nullptr, false);
    single->SetValueObject(nullptr, false);
}

TEST_F(ValueEntry, FrequencyAndTimeValuesAskForTheirExtras) {
    auto frequency = std::make_unique<ZLogFrequencyValue>(ZValueRef<double>(ZLogFrequencyValue::kLog10Of440));
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.5), 0.0, 10.0);
    auto* f = Place(new ZValueControl(window.get(), N("F"), frequency.get(), false));
    auto* t = Place(new ZValueControl(window.get(), N("T"), time.get(), false));
    auto* plain = Place(new ZValueControl(window.get(), N("P"), Continuous().release(), true));
    Show();
    // A reference, so requests recorded by later entries show up in it.
    auto& requests = recorder.requests;
    f->EnterValueByText(false);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ZRecordingEntryExtras::kNoteToFrequency);
    EXPECT_EQ((void*)requests[0].dialog, (void*)f->GetEntryDialog());
    // The limits arrive in hertz although the value itself is held as a logarithm; converting back
    // rounds, hence the tolerances, wider at the large end.
    EXPECT_NEAR(requests[0].minHertz, 20.0, 1e-6);
    EXPECT_NEAR(requests[0].maxHertz, 20000.0, 1e-3);
    t->EnterValueByText(false);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].kind, ZRecordingEntryExtras::kTempoSync);
    EXPECT_EQ((void*)requests[1].dialog, (void*)t->GetEntryDialog());
    plain->EnterValueByText(false);
    // The count stays at two: a plain continuous value asks for no extra.
    EXPECT_EQ(requests.size(), 2u);
    f->SetValueObject(nullptr, false);
    t->SetValueObject(nullptr, false);
}

TEST_F(ValueEntry, ShiftWithAClickReachesItFromAKnobAndATracker) {
    auto* knob = Place(new ZKnob(window.get(), N("K"), Continuous(0.5).release(), true));
    // The label differs from the control's name "K", so the title checked below shows which of the
    // two is used.
    knob->SetLabel(ZCaptionPtr(N("Drive")));
    knob->MinClientSize = ZControl::Pair{120, 30};
    auto low = Continuous(0.2), high = Continuous(0.8);
    auto* tracker = Place(new ZTracker(window.get(), N("T"), low.get(), false, high.get(), false));
    Show();
    const ZPoint onKnob = At(knob, 5, 5);
    Mouse(EventLeftDown, onKnob, kButtonLeft | kModifierShift);
    // The release carries Shift alone, since the button is no longer held by then.
    Mouse(EventLeftUp, onKnob, kModifierShift);
    ASSERT_NE(knob->GetEntryDialog(), nullptr);
    EXPECT_EQ(Title(knob->GetEntryDialog()), "Enter new value: Drive");

    const ZPoint onTracker = At(tracker, 5, 3);
    Mouse(EventRightDown, onTracker, kButtonRight | kModifierShift);
    // Checked between press and release: a Shift-press with the right button must not drag the
    // upper end to the mouse.
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.8);
    Mouse(EventRightUp, onTracker, kModifierShift);
    ASSERT_NE(tracker->GetEntryDialog(), nullptr);
    EXPECT_EQ(Title(tracker->GetEntryDialog()), "Enter new maximum value");
    tracker->SetMaxValueObject(nullptr, false);
    tracker->SetValueObject(nullptr, false);
}

} // namespace valueentrytest
