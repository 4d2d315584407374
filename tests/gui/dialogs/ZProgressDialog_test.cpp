// The progress dialog on the headless system and its manual clock: levels
// and their clamping, nested bars, the separate throttles of progress and
// text (told apart by whether a setter lets queued work run), statistics at
// chosen times, the Cancel question answered inside a setter, a restyle
// after the cancel, and levels outside the four bars.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGuiRequests.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace progressdialogtest {

using testsupport::ModalAnswerer;
using testsupport::N;

// The local clock of the statistics, in seconds, set by the tests.
int64_t g_seconds = 1000000;
int64_t TestSeconds() {
    return g_seconds;
}

class ProgressDialogs : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Show();
        g_seconds = 1000000;
    }
    std::unique_ptr<ZProgressDialog> Make(int32_t levels, double maximum = 1, bool cancellable = false,
                                          const char* title = "Working") {
        auto dialog = std::make_unique<ZProgressDialog>(window.get(), MessageText(N("Loading")), 0, maximum,
                                                        0, cancellable, levels, ZString::FromNarrow(title));
        dialog->localSeconds = &TestSeconds;
        dialog->RestartTiming();
        return dialog;
    }
    // Whether the call let the window system run its queued work: a request
    // queued before it runs only in a message round.
    template <class F> bool Pumps(F call) {
        bool ran = false;
        ZGuiRequests::Post([&ran] { ran = true; });
        call();
        // What the call left queued runs now, so the next probe starts clean.
        const bool pumped = ran;
        while (!ran)
            headless->ProcessPendingMessages();
        return pumped;
    }
    static std::string Text(ZStatic* s) { return ZCaptions::GetText(s->GetCaption()).ToStdString(); }
};

// --- Levels ---

TEST_F(ProgressDialogs, TheLevelCountIsClampedAndShowsThatManyLevels) {
    const struct { int32_t asked, shown; } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        auto dialog = Make(c.asked);
        EXPECT_EQ(dialog->GetLevelCount(), c.shown);
        for (int32_t i = 0; i < ZProgressDialog::kMaxLevels; ++i) {
            EXPECT_EQ(dialog->bars[i]->flags.visible, i < c.shown);
            EXPECT_EQ(dialog->infos[i]->flags.visible, i < c.shown);
        }
    }
}

TEST_F(ProgressDialogs, ValuesAreClampedToTheBarsRange) {
    auto dialog = Make(1, 10);
    dialog->Show();
    dialog->SetProgress(25, 0, true);
    EXPECT_EQ(dialog->GetValue(0), 10);
    EXPECT_EQ(dialog->bars[0]->value, 10);
    dialog->SetProgress(-4, 0, true);
    EXPECT_EQ(dialog->GetValue(0), 0);
    EXPECT_EQ(dialog->bars[0]->value, 0);
    dialog->AddProgress(3.5, 0, true);
    EXPECT_EQ(dialog->GetValue(0), 3.5);
}

TEST_F(ProgressDialogs, AnInnerLevelAddsItsShareToTheBarsAboveAndIsResetByThem) {
    auto dialog = Make(3, 10);
    dialog->Show();
    dialog->SetLevel(N("Step"), 0, 1, 0, 1, true);
    dialog->SetLevel(N("File"), 0, 4, 0, 2, true);
    dialog->SetProgress(3, 0, true);
    dialog->SetProgress(0.5, 1, true);
    EXPECT_DOUBLE_EQ(dialog->bars[1]->value, 0.5);
    EXPECT_DOUBLE_EQ(dialog->bars[0]->value, 3.5);
    dialog->SetProgress(2, 2, true);
    EXPECT_DOUBLE_EQ(dialog->bars[1]->value, 1.0);
    EXPECT_DOUBLE_EQ(dialog->bars[0]->value, 4.0);
    // A step of level 0 starts the levels below it again.
    dialog->SetProgress(4, 0, true);
    EXPECT_EQ(dialog->GetValue(1), 0);
    EXPECT_EQ(dialog->GetValue(2), 0);
    EXPECT_DOUBLE_EQ(dialog->bars[0]->value, 4.0);
    EXPECT_DOUBLE_EQ(dialog->bars[1]->value, 0.0);
    // A new range of a level resets the deeper ones too.
    dialog->SetProgress(0.25, 1, true);
    dialog->SetProgress(1, 2, true);
    dialog->SetLevel(N("Step"), 0, 2, 0.25, 1, true);
    EXPECT_EQ(dialog->GetValue(2), 0);
    EXPECT_EQ(dialog->bars[1]->maximum, 2);
}

TEST_F(ProgressDialogs, ALevelOutsideTheFourBarsThrows) {
    auto dialog = Make(4);
    dialog->Show();
    for (const int32_t level : {-1, 4, 1000}) {
        SCOPED_TRACE(level);
        EXPECT_THROW(dialog->SetProgress(0.5, level), ZException);
        EXPECT_THROW(dialog->AddProgress(0.5, level), ZException);
        EXPECT_THROW(dialog->SetText(N("x"), level), ZException);
        EXPECT_THROW(dialog->SetLevel(N("x"), 0, 1, 0.5, level), ZException);
        EXPECT_THROW(dialog->GetValue(level), ZException);
    }
    // The levels inside still work.
    EXPECT_NO_THROW(dialog->SetProgress(0.5, 3, true));
}

// --- The throttles ---

TEST_F(ProgressDialogs, ProgressPaintsAndPumpsAtMostEvery100Ms) {
    auto dialog = Make(1, 100);
    dialog->Show();
    headless->AdvanceTime(1000);
    EXPECT_TRUE(Pumps([&] { dialog->SetProgress(1); }));
    headless->AdvanceTime(50);
    EXPECT_FALSE(Pumps([&] { dialog->SetProgress(2); }));
    EXPECT_EQ(dialog->bars[0]->value, 2); // stored and shown with the next paint
    headless->AdvanceTime(49);
    EXPECT_FALSE(Pumps([&] { dialog->SetProgress(3); }));
    headless->AdvanceTime(1);
    EXPECT_TRUE(Pumps([&] { dialog->SetProgress(4); }));
    // Forced, every time.
    EXPECT_TRUE(Pumps([&] { dialog->SetProgress(5, 0, true); }));
    // The value already shown costs nothing, forced or not.
    headless->AdvanceTime(500);
    EXPECT_FALSE(Pumps([&] { dialog->SetProgress(5 + 1e-11, 0, true); }));
    EXPECT_FALSE(Pumps([&] { dialog->AddProgress(0); }));
}

TEST_F(ProgressDialogs, TextHasAThrottleOfItsOwn) {
    auto dialog = Make(2);
    dialog->Show();
    headless->AdvanceTime(1000);
    EXPECT_TRUE(Pumps([&] { dialog->SetProgress(0.5); }));
    // A text right after a progress paint is painted at once all the same.
    headless->AdvanceTime(10);
    EXPECT_TRUE(Pumps([&] { dialog->SetText(N("Copying a.wav"), 1); }));
    headless->AdvanceTime(50);
    EXPECT_FALSE(Pumps([&] { dialog->SetText(N("Copying b.wav"), 1); }));
    EXPECT_EQ(Text(dialog->infos[1]), "Copying b.wav");
    EXPECT_TRUE(Pumps([&] { dialog->SetText(N("Copying c.wav"), 1, true); }));
    headless->AdvanceTime(100);
    EXPECT_TRUE(Pumps([&] { dialog->SetText(N("Copying d.wav"), 0); }));
    EXPECT_EQ(Text(dialog->infos[0]), "Copying d.wav");
}

// --- Statistics and timing ---

TEST_F(ProgressDialogs, StatisticsEstimateFromTheShareDone) {
    auto dialog = Make(1, 10);
    dialog->Show();
    g_seconds += 12;
    dialog->UpdateStatistics();
    EXPECT_EQ(Text(dialog->statistics), "Elapsed: 0 min, 12 sec\nEstimated: \nRemaining: ");
    g_seconds += 18;
    dialog->SetProgress(5, 0, true);
    EXPECT_EQ(Text(dialog->statistics),
              "Elapsed: 0 min, 30 sec\nEstimated: 1 min, 0 sec\nRemaining: 0 min, 30 sec");
    // The statistics timer refreshes them with no setter called.
    g_seconds += 3600;
    headless->AdvanceTime(ZProgressDialog::kStatisticsPeriodMs);
    headless->ProcessPendingMessages();
    EXPECT_EQ(Text(dialog->statistics),
              "Elapsed: 1 hours, 0 min\nEstimated: 2 hours, 1 min\nRemaining: 1 hours, 0 min");
    EXPECT_EQ(Text(dialog->customStatistics), "");
    dialog->customStatisticsText = N("12 of 24 files");
    dialog->UpdateStatistics();
    EXPECT_EQ(Text(dialog->customStatistics), "12 of 24 files");
}

TEST_F(ProgressDialogs, OnlyTheWholeJobAtItsStartRestartsTheTiming) {
    auto dialog = Make(2, 10);
    dialog->Show();
    dialog->SetProgress(2, 0, true);
    g_seconds += 40;
    // Inner steps start at their minimum all the time: the clock runs on.
    dialog->SetProgress(0.5, 1, true);
    dialog->SetProgress(0, 1, true);
    dialog->SetProgress(-1, 1, true);
    dialog->UpdateStatistics();
    EXPECT_EQ(Text(dialog->statistics).substr(0, 22), "Elapsed: 0 min, 40 sec");
    // The whole job at its minimum starts the clock again.
    dialog->SetProgress(0, 0, true);
    EXPECT_EQ(Text(dialog->statistics).substr(0, 21), "Elapsed: 0 min, 0 sec");
    g_seconds += 5;
    dialog->SetLevel(N("Again"), 0, 10, 0, 0, true);
    EXPECT_EQ(Text(dialog->statistics).substr(0, 21), "Elapsed: 0 min, 0 sec");
    g_seconds += 5;
    dialog->SetLevel(N("Inner"), 0, 10, 0, 1, true);
    EXPECT_EQ(Text(dialog->statistics).substr(0, 21), "Elapsed: 0 min, 5 sec");
}

// --- The window ---

// The title is what the window system names the window by.
TEST_F(ProgressDialogs, AnUntitledDialogHasNoCaptionBarButAWindowTitle) {
    auto untitled = Make(1, 1, false, "");
    untitled->Show();
    EXPECT_EQ(untitled->CaptionType, 0);
    EXPECT_EQ(untitled->GetTitle().ToStdString(), "Wait please...");
    auto titled = Make(1, 1, false, "Loading offline installation data");
    EXPECT_EQ(titled->CaptionType, 2);
    EXPECT_EQ(titled->GetTitle().ToStdString(), "Loading offline installation data");
    // Minimize is the only caption button.
    EXPECT_EQ(titled->HelpFlags & 0x0f, 0x04);
}

TEST_F(ProgressDialogs, WithoutCancelNoButtonAndEscapeDoesNotClose) {
    auto dialog = Make(1);
    dialog->Show();
    EXPECT_FALSE(dialog->cancelButton->flags.visible);
    Input(dialog.get()).PressKey(kKeyEscape);
    RunPosted();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(Make(1, 1, true)->cancelButton->flags.visible);
}

// --- Cancel ---

class ProgressCancel : public ProgressDialogs {
protected:
    // The user presses Cancel; the click waits in the queue for the next
    // message round.
    void PressCancel(ZProgressDialog& dialog) {
        headless->AdvanceTime(ModalAnswerer::kReactionMs);
        testsupport::TestInput(*headless, &dialog, testsupport::TestInput::Queued)
            .ClickControl(dialog.cancelButton);
    }
    static void ExpectCancelled(const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no cancellation";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), "Processing has been cancelled.");
            EXPECT_EQ(e.code, 0);
        }
    }
};

TEST_F(ProgressCancel, TheQuestionIsAnsweredInsideASetterNoGoesOnYesThrowsFromEveryLaterOne) {
    auto dialog = Make(2, 10, true);
    dialog->Show();
    ModalAnswerer answerer(*headless);
    std::string asked;
    answerer.Then("Question", [&](ZHeadlessWindowSystem&, ZControl* box) {
        asked = ZCaptions::GetText(dynamic_cast<ZMessageBox&>(*box).textStatic->GetCaption()).ToStdString();
    });
    // "No" is the default: Enter answers it.
    answerer.PressKey("Question", kKeyReturn);
    PressCancel(*dialog);
    headless->AdvanceTime(100);
    EXPECT_NO_THROW(dialog->SetProgress(1));
    EXPECT_EQ(asked, "Are you sure that you want to cancel the operation?");
    EXPECT_FALSE(dialog->IsCancelled());
    EXPECT_NO_THROW(dialog->SetProgress(2, 0, true));

    answerer.Click("Question", "Button0"); // Yes
    PressCancel(*dialog);
    headless->AdvanceTime(100);
    // The setter that ran the question finishes; the next one throws.
    EXPECT_NO_THROW(dialog->SetProgress(3));
    EXPECT_TRUE(answerer.Done());
    EXPECT_TRUE(dialog->IsCancelled());
    ExpectCancelled([&] { dialog->SetProgress(4); });
    ExpectCancelled([&] { dialog->SetProgress(4); });
    ExpectCancelled([&] { dialog->AddProgress(1, 1); });
    ExpectCancelled([&] { dialog->SetText(N("x"), 1, true); });
    ExpectCancelled([&] { dialog->SetLevel(N("x"), 0, 1, 0, 1); });
    ExpectCancelled([&] { dialog->Update(true); });
    ExpectCancelled([&] { dialog->CheckCancelled(); });
}

TEST_F(ProgressCancel, ARestyleAfterTheCancelDoesNotThrowFromTheLayout) {
    auto dialog = Make(2, 10, true);
    dialog->Show();
    ModalAnswerer answerer(*headless);
    answerer.Click("Question", "Button0");
    PressCancel(*dialog);
    headless->AdvanceTime(100);
    dialog->SetProgress(1);
    ASSERT_TRUE(dialog->IsCancelled());
    EXPECT_NO_THROW(dialog->SetLevelCount(3));
    EXPECT_NO_THROW(dialog->RelayoutWindow());
    EXPECT_NO_THROW(dialog->Restyle());
    // A scale change lays the window out again.
    headless->SetSystemScale(1.5);
    EXPECT_NO_THROW(headless->UpdateMonitorScale(dialog.get(), true));
    EXPECT_NO_THROW(headless->ProcessPendingMessages());
    ExpectCancelled([&] { dialog->SetProgress(2); });
}

} // namespace progressdialogtest
