// The assistants under the typed entry's edit field: the keys marked for
// typed frequencies, clicked keys and octave buttons writing frequencies,
// note lengths at the global tempo, tap runs on the window system's clock,
// and which value ranges get an assistant at all.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZPianoControl.h"
#include "gui/controls/ZValueEntryAssistants.h"
#include "gui/controls/ZValueEntryDialog.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"
#include "values/ZUnitValues.h"
#include "values/ZValueServices.h"

namespace assistanttest {

using controltest::ValueControlTest;
using testsupport::N;

// The first control of the name in the subtree.
ZControl* FindNamed(ZControl* root, const char* name) {
    if (root->name.ToStdString() == name) return root;
    for (ZControl* child : root->GetChildren())
        if (ZControl* found = FindNamed(child, name)) return found;
    return nullptr;
}

class Assistants : public ValueControlTest {
protected:
    void SetUp() override {
        ValueControlTest::SetUp();
        // Nothing installed: the typed entry installs the assistants.
        SetValueEntryExtras(nullptr);
        SetGlobalTempo(120.0);
    }
    void TearDown() override {
        SetGlobalTempo(120.0);
        ValueControlTest::TearDown();
    }
    // Opens the typed entry of a control bound to the value.
    ZEditDialog* Enter(ZParameterValue* value) {
        auto* control = Place(new ZValueControl(window.get(), N("V"), value, false));
        controls.push_back(control);
        Show();
        control->EnterValueByText(false);
        ZEditDialog* dialog = control->GetEntryDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) Show(dialog);
        return dialog;
    }
    ZNoteFrequencyAssistant* NoteAssistant(ZEditDialog* dialog) {
        return dynamic_cast<ZNoteFrequencyAssistant*>(FindNamed(dialog, "NoteToFrequency"));
    }
    ZTempoSyncAssistant* TempoAssistant(ZEditDialog* dialog) {
        return dynamic_cast<ZTempoSyncAssistant*>(FindNamed(dialog, "NoteToFrequency"));
    }
    // A click on a control of the dialog as the user makes it, a moment later.
    void ClickIn(ZEditDialog* dialog, ZControl* control, int64_t afterMs = 200) {
        headless->AdvanceTime(afterMs);
        testsupport::TestInput(*headless, dialog).ClickControl(control);
        RunPosted();
    }
    // A click on the centre of a rectangle of a control (control coordinates).
    void ClickIn(ZEditDialog* dialog, const ZControl* control, const ZRect& r) {
        headless->AdvanceTime(200);
        testsupport::TestInput(*headless, dialog)
            .Click(ZPoint{control->Origin.x + (r.left + r.right) / 2,
                          control->Origin.y + (r.top + r.bottom) / 2});
        RunPosted();
    }
    // The typed entry of a frequency at 440 Hz, and its assistant.
    ZNoteFrequencyAssistant* EnterFrequency(ZEditDialog*& dialog) {
        frequency = std::make_unique<ZLogFrequencyValue>(ZValueRef<double>(ZLogFrequencyValue::kLog10Of440));
        dialog = Enter(frequency.get());
        return dialog ? NoteAssistant(dialog) : nullptr;
    }
    static std::string TextOf(ZEditDialog* dialog) { return dialog->edit->GetText().ToStdString(); }
    void TearDownControls() {
        for (ZValueControl* c : controls)
            c->SetValueObject(nullptr, false);
    }

    std::vector<ZValueControl*> controls;
    std::unique_ptr<ZLogFrequencyValue> frequency;
};

TEST(TapTimer, RunsPausesAndBounces) {
    struct Step {
        uint32_t at;
        bool counted;
        uint32_t interval;
    };
    const Step steps[] = {
        {100, false, 0},    // the first tap ever, even near the clock's start, has no interval
        {600, true, 500},   // 500 ms later
        {1100, true, 500},  // the mean of two intervals
        {1105, true, 502},  // 5 ms: a bounce, counted once; the run's end moves on
        {3200, false, 0},   // a pause above 2 s starts a new run
        {5200, true, 2000}, // exactly 2 s still continues it
        {5209, true, 2009}, // 9 ms: a bounce
        {5219, true, 1009}, // 10 ms: an interval of its own
    };
    ZTapTimer timer;
    for (const Step& s : steps) {
        EXPECT_EQ(timer.Tap(s.at), s.counted) << s.at;
        EXPECT_EQ(timer.GetInterval(), s.interval) << s.at;
    }
}

TEST(TapTimer, CountsAcrossTheClockWrapping) {
    ZTapTimer timer;
    EXPECT_FALSE(timer.Tap(UINT32_MAX - 199));
    EXPECT_TRUE(timer.Tap(300)); // 500 ms later on a clock that wrapped
    EXPECT_EQ(timer.GetInterval(), 500u);
    // A clock that went back by more than the run gap starts anew.
    EXPECT_FALSE(timer.Tap(300 - 2500));
}

TEST(NoteLengths, AtTheirTempo) {
    struct Case {
        const char* name;
        double tempo;
        double ms;
    } cases[] = {
        {"1/4", 120, 500},          {"1/4 D", 120, 750},  {"1/4 T", 120, 1000.0 / 3},
        {"1/128 T", 120, 10.41667}, {"32 D", 120, 96000}, {"1", 120, 2000},
        {"1/4", 90, 2000.0 / 3},    {"1/16", 150, 100},   {"2 T", 60, 16000.0 / 3},
    };
    for (const Case& c : cases) {
        int32_t index = -1;
        for (int32_t i = 0; i < ZTempoSyncAssistant::kNoteLengthCount; ++i)
            if (std::strcmp(ZTempoSyncAssistant::kNoteLengthNames[i], c.name) == 0) index = i;
        ASSERT_GE(index, 0) << c.name;
        EXPECT_NEAR(ZTempoSyncAssistant::NoteLengthMilliseconds(index, c.tempo), c.ms, 1e-4) << c.name;
    }
}

TEST_F(Assistants, OnlyAudibleFrequencyRangesAndTimesGetOne) {
    struct Case {
        double low, high;
        bool assisted;
    } cases[] = {{10, 15, false}, {15, 100, true}, {20, 20000, true}, {20000, 30000, false}, {5, 21, true}};
    for (const Case& c : cases) {
        auto value = std::make_unique<ZLinearFrequencyValue>(ZValueRef<double>(c.low), c.low, c.high);
        ZEditDialog* dialog = Enter(value.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(NoteAssistant(dialog) != nullptr, c.assisted) << c.low << " to " << c.high;
        TearDownControls();
        controls.clear();
        ClearWindow();
    }
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.5), 0.0, 10.0);
    EXPECT_NE(TempoAssistant(Enter(time.get())), nullptr);
    auto plain = Continuous();
    EXPECT_EQ(FindNamed(Enter(plain.get()), "NoteToFrequency"), nullptr);
    TearDownControls();
}

TEST_F(Assistants, TheKeyOfTheTypedFrequencyIsMarked) {
    ZEditDialog* dialog = nullptr;
    ZNoteFrequencyAssistant* assistant = EnterFrequency(dialog);
    ASSERT_NE(assistant, nullptr);
    ZPianoControl* piano = assistant->GetPiano();
    EXPECT_EQ(piano->name.ToStdString(), "Piano");
    EXPECT_EQ(assistant->ClientControl, piano);
    EXPECT_EQ(piano->selectedKey.Get(), 69); // the dialog opens with "440.0 Hz"
    EXPECT_FALSE(piano->flags.enableSaveState);
    struct Case {
        const char* text;
        int32_t key;
    } cases[] = {
        {"440", 69},    {"1kHz", 83},   {"1 KHZ", 83}, {"0,44 kHz", 69}, {"880.0 Hz", 81}, {"5", 0},
        {"20000", 127}, {"99999", 127}, {"0", 0},      {"abc", 0},       {"-440", 0},      {"261.63", 60},
    };
    for (const Case& c : cases) {
        dialog->edit->SetText(N(c.text));
        assistant->MarkKeyOfFrequency();
        EXPECT_EQ(piano->selectedKey.Get(), c.key) << c.text;
    }
    EXPECT_DOUBLE_EQ(assistant->GetTuning(), 440.0);
    TearDownControls();
}

TEST_F(Assistants, KeysAndOctavesWriteFrequencies) {
    ZEditDialog* dialog = nullptr;
    ZNoteFrequencyAssistant* assistant = EnterFrequency(dialog);
    ASSERT_NE(assistant, nullptr);
    ZPianoControl* piano = assistant->GetPiano();
    // Key 71 (B4) as painted, clicked.
    ASSERT_GT(piano->upperRects.size(), 71u);
    ASSERT_FALSE(piano->upperRects[71].IsEmpty());
    ClickIn(dialog, piano, piano->upperRects[71]);
    EXPECT_EQ(TextOf(dialog), "493.8833");

    ZControl* up = FindNamed(dialog, "Octave up");
    ZControl* down = FindNamed(dialog, "Octave down");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    struct Case {
        const char* typed;
        ZControl* button;
        const char* written;
    } cases[] = {
        {"440", up, "880.0000"},     {"440", down, "220.0000"}, {"1 kHz", up, "2000.0000"},
        {"15000", up, "30000.0000"}, {"junk", down, "0.0000"},  {"0.00003", up, "0.0001"},
    };
    for (const Case& c : cases) {
        dialog->edit->SetText(N(c.typed));
        ClickIn(dialog, c.button);
        EXPECT_EQ(TextOf(dialog), c.written) << c.typed;
    }
    // Accepting reads the written text like typed text.
    dialog->edit->SetText(N("440"));
    ClickIn(dialog, up);
    ClickIn(dialog, dialog->okButton);
    EXPECT_NEAR(frequency->Get(), std::log10(880.0), 1e-9);
    TearDownControls();
}

TEST_F(Assistants, NoteLengthsFollowTheGlobalTempo) {
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.5), 0.0, 10.0);
    ZEditDialog* dialog = Enter(time.get());
    ZTempoSyncAssistant* assistant = TempoAssistant(dialog);
    ASSERT_NE(assistant, nullptr);
    ZItemListControl* sync = assistant->GetSyncList();
    EXPECT_EQ(sync->name.ToStdString(), "Sync");
    EXPECT_EQ(sync->GetCount(), 39);
    EXPECT_EQ(sync->GetSelected(), 16);
    EXPECT_EQ(sync->columns, 3);
    ZButton* tap = assistant->GetTapButton();
    EXPECT_EQ(tap->LayoutRatio.x, 0);
    EXPECT_EQ(tap->MinClientSize.x, 150);
    EXPECT_EQ(tap->FontIndex, 4);
    struct Case {
        double tempo;
        int32_t index;
        const char* written;
    } cases[] = {
        {120, 17, "750.0000"}, {120, 15, "333.3333"}, {120, 16, "500.0000"},
        {90, 13, "333.3333"},  {-1, 22, "333.3333"}, // no tempo: nothing written
        {0, 22, "333.3333"},
    };
    for (const Case& c : cases) {
        SetGlobalTempo(c.tempo);
        sync->BindSelected(ZValueRef<int32_t>(c.index), true);
        RunPosted();
        EXPECT_EQ(TextOf(dialog), c.written) << c.tempo << " " << c.index;
    }
    // A click on an entry chooses it as well.
    SetGlobalTempo(120);
    ASSERT_FALSE(sync->items[19].rect.IsEmpty());
    ClickIn(dialog, sync, sync->items[19].rect);
    EXPECT_EQ(TextOf(dialog), "1000.0000"); // "1/2"
    TearDownControls();
}

TEST_F(Assistants, TapsOnTheWindowSystemsClockWriteTheirInterval) {
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.5), 0.0, 10.0);
    ZEditDialog* dialog = Enter(time.get());
    ZTempoSyncAssistant* assistant = TempoAssistant(dialog);
    ASSERT_NE(assistant, nullptr);
    ZButton* tap = assistant->GetTapButton();
    const std::string opened = TextOf(dialog);
    ClickIn(dialog, tap);
    EXPECT_EQ(TextOf(dialog), opened); // one tap has no interval
    ClickIn(dialog, tap, 700);
    EXPECT_EQ(TextOf(dialog), "700 ms");
    ClickIn(dialog, tap, 800);
    EXPECT_EQ(TextOf(dialog), "750 ms");
    // After a pause the first tap writes nothing.
    dialog->edit->SetText(N("1"));
    ClickIn(dialog, tap, 2500);
    EXPECT_EQ(TextOf(dialog), "1");
    ClickIn(dialog, tap, 600);
    EXPECT_EQ(TextOf(dialog), "600 ms");
    ClickIn(dialog, dialog->okButton);
    EXPECT_NEAR(time->Get(), 0.6, 1e-9);
    TearDownControls();
}

TEST_F(Assistants, ExtrasInstalledElsewhereStay) {
    ZRecordingEntryExtras recorder;
    SetValueEntryExtras(&recorder);
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.5), 0.0, 10.0);
    ZEditDialog* dialog = Enter(time.get());
    EXPECT_EQ(FindNamed(dialog, "NoteToFrequency"), nullptr);
    EXPECT_EQ(recorder.requests.size(), 1u);
    TearDownControls();
    SetValueEntryExtras(nullptr);
}

} // namespace assistanttest
