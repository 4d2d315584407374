// The envelope graph menu built for target lists of every size: titles,
// which controls exist, enabling, initial states and help; its handlers
// run through clicks and directly (mirrors, distribute, randomize with the
// shared random state, clear and insert, the snap popup, the step
// sequencer, the refilled targets); the mode value; the shape icons against
// their golden masks and the mask lines.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZRandom.h"
#include "editors/graph/ZEnvelopeGraphMenu.h"
#include "editors/graph/ZStepSequence.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/editors/graph/EnvelopeMenuFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestInput.h"

namespace envmenutest {

using envmenufixture::ButtonCaptioned;
using envmenufixture::EnvelopeMenuTest;
using testsupport::FindControl;
using testsupport::ModalAnswerer;

// Each row rebuilds the envelope and reopens the menu, because the set of controls is checked on a
// freshly built menu. The rows vary three inputs: how many points exist, which of them are
// targets, and the flag handed to Open.
TEST_F(EnvelopeMenuTest, SectionsFollowTheTargets) {
    struct Case {
        int32_t points;
        std::vector<int32_t> list;
        // Decides whether the insert button exists: the rows with 1 that look for "Insert points"
        // find it, and the rows with 0 list it as absent.
        int32_t flag;
        // Covering the whole envelope wins over the count: one target out of one point reads
        // "Properties of all points", while one out of three reads "Point properties" and two out
        // of three reads "Properties of 2 points".
        const char* title;
        std::vector<std::string> present, absent;
    };
    // These buttons do not depend on the targets, so they are expected even for the row with no
    // points at all.
    const std::vector<std::string> always{"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio",
                                          "Step sequencer"};
    const Case cases[] = {
        {0,
         {},
         1,
         "Properties of all points",
         {"Insert points"},
         {"Clear points", "Distribute points", "Randomize", "Mirror X", "Mirror Y"}},
        {1,
         {0},
         0,
         "Properties of all points",
         {"Clear points", "Randomize", "Mirror X", "Mirror Y"},
         {"Insert points", "Distribute points"}},
        {3, {0, 1}, 1, "Properties of 2 points", {"Insert points", "Mirror Y"}, {"Distribute points"}},
        {3, {1}, 0, "Point properties", {"Clear points"}, {"Insert points", "Distribute points"}},
        {3, {0, 1, 2}, 1, "Properties of all points", {"Distribute points"}, {}},
        {10, {2, 3, 4}, 0, "Properties of 3 points", {"Distribute points"}, {"Insert points"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" / ") + std::to_string(c.list.size()));
        MakePoints(c.points);
        Open(c.list, c.flag);
        EXPECT_EQ(menu->GetTitle().ToStdString(), c.title);
        EXPECT_TRUE(menu->name.Equals(ZString("EnvelopeMenu")));
        for (const char* name :
             {"Mode", "ModeLabel", "Locked", "SnaptogridX", "SnapX", "SnaptogridY", "SnapY"})
            EXPECT_NE(FindControl(menu.get(), name), nullptr) << name;
        for (const std::string& caption : always)
            EXPECT_NE(ButtonCaptioned(menu.get(), caption), nullptr) << caption;
        for (const std::string& caption : c.present)
            EXPECT_NE(ButtonCaptioned(menu.get(), caption), nullptr) << caption;
        for (const std::string& caption : c.absent)
            EXPECT_EQ(ButtonCaptioned(menu.get(), caption), nullptr) << caption;
        // The curvature and smoothing panels and the shape list need at least one target. With an
        // empty list valueList stays null and the icons are not drawn, so their width is 0. Code
        // that touches valueList must allow for that.
        const bool panels = !c.list.empty();
        EXPECT_EQ(FindControl(menu.get(), "Curvature") != nullptr, panels);
        EXPECT_EQ(FindControl(menu.get(), "Smoothing") != nullptr, panels);
        EXPECT_EQ(menu->valueList != nullptr, panels);
        EXPECT_EQ(menu->shapeIcons[0].GetWidth(), panels ? 48 : 0);
        ZButton* close = ButtonCaptioned(menu.get(), "Close");
        ASSERT_NE(close, nullptr);
        // Close ends the window with 1, a result that ApplyResult ignores, as the insert and clear
        // test checks at its end.
        EXPECT_EQ(close->modalValue, 1);
    }
}

TEST_F(EnvelopeMenuTest, EnablingAtTheLimitsAndInitialStates) {
    MakePoints(3);
    // Both limits equal the current count of 3, so one more point would break the maximum and one
    // fewer the minimum. The two buttons are therefore present but disabled.
    layer.maximumPoints = 3;
    layer.minimumPoints = 3;
    Open({0, 1, 2}, 1);
    EXPECT_FALSE(ButtonCaptioned(menu.get(), "Insert points")->flags.enabled);
    EXPECT_FALSE(ButtonCaptioned(menu.get(), "Clear points")->flags.enabled);
    // Insert and clear each end the window with a value of their own, different from the 1 of
    // Close, so the modal result tells which button was pressed.
    EXPECT_EQ(ButtonCaptioned(menu.get(), "Insert points")->modalValue, 10);
    EXPECT_EQ(ButtonCaptioned(menu.get(), "Clear points")->modalValue, 12);
    // Three points now lie strictly between the limits 2 and 4, which leaves room for one step
    // either way.
    layer.maximumPoints = 4;
    layer.minimumPoints = 2;
    Open({0, 1, 2}, 1);
    EXPECT_TRUE(ButtonCaptioned(menu.get(), "Insert points")->flags.enabled);
    EXPECT_TRUE(ButtonCaptioned(menu.get(), "Clear points")->flags.enabled);

    // "Locked" only when every target is locked.
    envelope[0].flags |= ZEnvelopePoint::kLocked;
    envelope[1].flags |= ZEnvelopePoint::kLocked;
    Open({0, 1}, 1);
    // The box is on when the locked count equals the number of targets. Here that is 2 of 2; with
    // point 2 added below it is 2 of 3, and the box goes off.
    EXPECT_EQ(menu->lockedCount, 2);
    EXPECT_EQ(menu->lockedBox->GetState(), 1);
    Open({0, 1, 2}, 1);
    EXPECT_EQ(menu->lockedBox->GetState(), 0);

    // The first target's shape and switches.
    envelope[2].type = 9;
    // Assigned rather than or-ed in, so the integral and proportional bits that a new point
    // carries are gone and exactly one of the three flag switches is expected to be on.
    envelope[2].flags = ZEnvelopePoint::kLockSides;
    envelope[2].smoothingType = 1;
    envelope.SnapToGridY = true;
    Open({2}, 0);
    ASSERT_NE(menu->valueList, nullptr);
    // The list index is the shape type itself, without an offset. The 13 entries match types 0 to
    // 12, the same range the icon test draws.
    EXPECT_EQ(menu->valueList->GetSelected(), 9);
    EXPECT_EQ(menu->valueList->GetCount(), 13);
    EXPECT_FALSE(menu->integralCommand->IsChecked());
    EXPECT_TRUE(menu->lockSidesCommand->IsChecked());
    EXPECT_FALSE(menu->proportionalCommand->IsChecked());
    EXPECT_TRUE(menu->fasterSmoothingCommand->IsChecked());
    EXPECT_EQ(menu->snapXBox->GetState(), 0);
    EXPECT_EQ(menu->snapYBox->GetState(), 1);
    EXPECT_EQ(menu->modeList->GetSelected(), 0);
}

TEST_F(EnvelopeMenuTest, HelpTexts) {
    MakePoints(2);
    // One target is needed for the lock sides command to exist, and flag 1 for the insert button;
    // the help of both is read below.
    Open({0}, 1);
    // Finding the prefix with rfind at position 0 is a plain "starts with" test, so the rest of
    // the long help text may change without failing here.
    EXPECT_EQ(menu->HelpText.ToStdString().rfind(
                  "<name>Envelope graph menu</name> provides additional features", 0),
              0u);
    const auto help = [&](const char* name) { return FindControl(menu.get(), name)->HelpText.ToStdString(); };
    EXPECT_EQ(help("Locked"), "<name>Locked</name> switch makes the selected/all points locked, so they "
                              "cannot be moved or changed.");
    EXPECT_EQ(help("SnaptogridX"),
              "<name>Snap to grid X</name> activates the snap to grid feature. Alternatively "
              "you can press <control>Alt</control> while dragging a point or selection.");
    EXPECT_EQ(help("SnapY"),
              "<name>Snap</name> button activates the snap to grid feature. Alternatively you can "
              "press <control>Alt</control> while dragging a point or selection.");
    EXPECT_EQ(help("SnapX"), "");
    EXPECT_EQ(help("Insert"), "<name>Insert point</name> button creates a point at mouse position.");
    for (const char* csv : {"Export CSV", "Import CSV"}) {
        const std::string text = ButtonCaptioned(menu.get(), csv)->HelpText.ToStdString();
        EXPECT_EQ(text.rfind("<name>" + std::string(csv) + "</name> feature lets you ", 0), 0u) << text;
        EXPECT_NE(text.find("<p>0.275;0.2<p>0.438;0.5<p>0.775;0.67"), std::string::npos) << text;
    }
    EXPECT_EQ(
        ButtonCaptioned(menu.get(), "Expression evaluator")
            ->HelpText.ToStdString()
            .rfind(
                "<name>Expression evaluator</name> lets you generate points based on a mathematic formula. "
                "The "
                "only input variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>",
                0),
        0u);
    EXPECT_EQ(menu->lockSidesCommand->helpText.ToStdString(),
              "<name>Lock sides</name> makes the smoothing factor equal on both sides.");
}

// Clicks reach the handlers: each acts at once and the window stays open.
TEST_F(EnvelopeMenuTest, ClickedCommandsActAtOnce) {
    // With a range of -1 to 1 the mirror axis is 0, so y becomes MinY + MaxY - y: 0.25 turns into
    // -0.25. In the range 0 to 1 the axis would be 0.5.
    envelope.MinY = -1, envelope.MaxY = 1;
    envelope.points.Clear();
    envelope.InsertPoint(0, ZEnvelopePoint(0.2, 0.25, 0));
    envelope.InsertPoint(1, ZEnvelopePoint(0.6, 0.5, 0));
    envelope[1].flags |= ZEnvelopePoint::kFixedY;
    Open({0, 1}, 1);
    ShowMenu();
    // Drops whatever the setup recorded, so the list compared below holds only what the click
    // caused.
    changes.indices.clear();
    ClickCaptioned("Mirror Y");
    EXPECT_DOUBLE_EQ(envelope[0].y, -0.25);
    EXPECT_DOUBLE_EQ(envelope[1].y, 0.5); // fixed in Y
    // One notification with index -1 stands for the whole edit, not one per target.
    EXPECT_EQ(changes.indices, std::vector<int32_t>{-1});
    EXPECT_TRUE(menu->IsWindowVisible());

    // Neither point is locked, so the box starts at 0 and the click turns it on. The handler then
    // has to set the flag on both targets, the one fixed in Y included.
    testsupport::TestInput(*headless, menu.get()).ClickControl(menu->lockedBox);
    headless->AdvanceTime(200);
    EXPECT_TRUE(envelope[0].flags & ZEnvelopePoint::kLocked);
    EXPECT_TRUE(envelope[1].flags & ZEnvelopePoint::kLocked);
}

TEST_F(EnvelopeMenuTest, FieldHandlersChangeOnlyTheirField) {
    MakePoints(3);
    for (int32_t i = 0; i < 3; ++i) {
        // Every field gets a value other than the one its handler will write, so a handler that
        // did nothing would show up.
        envelope[i].cx = 0.3, envelope[i].c = 0.4, envelope[i].SmoothX1 = 0.1, envelope[i].SmoothX2 = 0.2;
        envelope[i].flags = ZEnvelopePoint::kNewPointFlags | ZEnvelopePoint::kFixedX;
    }
    // Point 1 is left out on purpose: it is the control that must come through all the calls
    // unchanged.
    Open({0, 2}, 1);
    // The handlers read the state of the menu's controls and write it into the targets. Setting
    // that state by hand before each direct call takes the place of a click.
    menu->selectedShape = 11;
    menu->OnCurvatureChange();
    menu->OnClearCurvature();
    menu->integralCommand->SetChecked(false);
    menu->OnIntegralCurvature();
    menu->lockSidesCommand->SetChecked(false);
    menu->OnLockSidesChange();
    menu->fasterSmoothingCommand->SetChecked(true);
    menu->OnSmoothnessCheckChange();
    menu->OnClearSmoothing();
    for (int32_t i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(envelope[i].type, 11);
        EXPECT_EQ(envelope[i].cx, 0);
        EXPECT_EQ(envelope[i].c, 0);
        EXPECT_EQ(envelope[i].SmoothX1, 0);
        EXPECT_EQ(envelope[i].SmoothX2, 0);
        EXPECT_EQ(envelope[i].smoothingType, 1);
        // Integral and lock sides were switched off and the proportional handler was not called,
        // so of the new-point flags only kProportional is left. kFixedX belongs to no switch here
        // and must survive.
        EXPECT_EQ(envelope[i].flags, (uint32_t)(ZEnvelopePoint::kProportional | ZEnvelopePoint::kFixedX));
    }
    EXPECT_EQ(envelope[1].type, 1);
    EXPECT_DOUBLE_EQ(envelope[1].c, 0.4);
    EXPECT_EQ(envelope[1].flags, (uint32_t)(ZEnvelopePoint::kNewPointFlags | ZEnvelopePoint::kFixedX));
}

TEST_F(EnvelopeMenuTest, MirrorsAndDistribute) {
    // Mirror X on a line keeps the fixed ends and swaps their y.
    envelope.ResetToLine(0.2, 0.7);
    Open({0, 1}, 1);
    // The ends sit at x 0 and 1 with a fixed x. Reflecting them gives the same two positions in
    // the opposite order, so what is visible afterwards is that 0.2 and 0.7 have changed places.
    menu->OnInvertX();
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_DOUBLE_EQ(envelope[0].x, 0);
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.7);
    EXPECT_DOUBLE_EQ(envelope[1].x, 1);
    EXPECT_DOUBLE_EQ(envelope[1].y, 0.2);

    // Two selected points mirror to 0.9 and 0.7; the list is refilled in index order.
    envelope.points.Clear();
    for (double x : {0.1, 0.3, 0.5})
        envelope.InsertPoint(envelope.Count(), ZEnvelopePoint(x, x, 0));
    // The targets have to be marked as selected as well as listed, because mirroring reorders the
    // points and the list is then rebuilt from the selection.
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    envelope[1].flags |= ZEnvelopePoint::kSelected;
    Open({0, 1}, 0);
    menu->OnInvertX();
    // 0.1 and 0.3 go to 0.9 and 0.7 while 0.5 stays. Sorted by x that is 0.5, 0.7, 0.9, so the two
    // targets now have indices 1 and 2 instead of 0 and 1.
    EXPECT_DOUBLE_EQ(envelope[0].x, 0.5);
    EXPECT_DOUBLE_EQ(envelope[1].x, 0.7);
    EXPECT_DOUBLE_EQ(envelope[2].x, 0.9);
    EXPECT_EQ(Targets(), (std::vector<int32_t>{1, 2}));

    // Distribute moves the inner targets, locked ones too.
    envelope.points.Clear();
    for (double x : {0.0, 0.1, 0.2, 0.9})
        envelope.InsertPoint(envelope.Count(), ZEnvelopePoint(x, 0.5, 0));
    envelope[1].flags |= ZEnvelopePoint::kLocked | ZEnvelopePoint::kFixedX;
    Open({0, 1, 2, 3}, 1);
    menu->OnDistribute();
    // The first and last targets stay as anchors and the others are spaced evenly between them:
    // 0.9 / 3 gives a step of 0.3.
    const double want[] = {0, 0.3, 0.6, 0.9};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(envelope[i].x, want[i], 1e-12) << i;
}

TEST_F(EnvelopeMenuTest, RandomizeMovesEveryFreePointByAtMostATenth) {
    MakePoints(5);
    envelope[2].flags |= ZEnvelopePoint::kFixedY;
    // Placed close to the top so that an upward move may pass 1 and has to be cut there.
    envelope[4].y = 0.99;
    // Only point 1 is a target, yet the expectations cover all five points: randomize works on the
    // whole envelope and not on the target list.
    Open({1}, 0);
    // The local copy has to start from the same value as the shared RandomState, or the replayed
    // sequence below would not match.
    uint64_t state = 0x1234;
    std::vector<double> want;
    for (int32_t i = 0; i < 5; ++i) {
        // The point fixed in Y is skipped before a number is drawn. Drawing one for it would shift
        // the sequence and give points 3 and 4 other values.
        if (i == 2) {
            want.push_back(0.5);
            continue;
        }
        const uint32_t r = StepRandom(state);
        // Maps the draw to -1 up to just below 1: 0 gives -1 and 0xFFFFFFFE gives slightly less
        // than 1. The largest value would give exactly 1 and is folded back to -1.
        const double u = r == 0xFFFFFFFFu ? -1.0 : r * 2.0 / 4294967295.0 - 1;
        // Only the upper bound can matter: the lowest start is 0.5 and a step is at most 0.1, so
        // no point comes near 0.
        want.push_back(std::min(1.0, envelope[i].y + 0.1 * u));
    }
    menu->OnRandomize();
    // Equal end states show that the handler drew exactly four numbers, one for each free point.
    EXPECT_EQ(RandomState.load(), state);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(envelope[i].y, want[i], 1e-12) << i;
        EXPECT_LE(std::fabs(envelope[i].y - (i == 4 ? 0.99 : 0.5)), 0.1 + 1e-12) << i;
        EXPECT_LE(envelope[i].y, 1.0);
    }
}

TEST_F(EnvelopeMenuTest, ClearKeepsFixedPointsAndInsertGoesAtTheClick) {
    envelope.ResetToLine(0.2, 0.7);
    envelope.InsertPoint(1, ZEnvelopePoint(0.5, 0.5, 0));
    envelope.InsertPoint(2, ZEnvelopePoint(0.6, 0.5, 0));
    Open({0, 1, 2, 3}, 1);
    changes.indices.clear();
    // All four points are targets, but the two ends of the line are fixed, so only the inserted
    // points at 0.5 and 0.6 are removed.
    menu->ApplyResult(ZEnvelopeGraphMenu::kResultClear);
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_EQ(envelope[0].flags, 0x8Du);
    EXPECT_EQ(envelope[1].flags, 0x8Du);
    EXPECT_EQ(changes.indices, std::vector<int32_t>{-1});

    const ZPoint click{PixelX(0) + Width() / 2, PixelY(0) - 20};
    Open({}, 1, click);
    menu->ApplyResult(ZEnvelopeGraphMenu::kResultInsert);
    ASSERT_EQ(envelope.Count(), 3);
    // The click is a whole pixel, so the new x can differ from the exact position by up to one
    // pixel, which is 1 / Width in envelope units.
    EXPECT_NEAR(envelope[1].x, VX(click.x), 1.0 / Width());
    EXPECT_EQ(layer.states[0].index, -1);
    EXPECT_EQ(layer.states[0].mode, ZEnvelopeGraph::MovePoint);

    // Any other result leaves the envelope alone.
    menu->ApplyResult(1);
    EXPECT_EQ(envelope.Count(), 3);
}

TEST_F(EnvelopeMenuTest, GlobalChangeRefillsTheTargetsWithoutAnEvent) {
    MakePoints(4);
    Open({1}, 0);
    // Selected only after the menu was opened, so its target list still holds just point 1 until
    // the global change refills it.
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    envelope[3].flags |= ZEnvelopePoint::kSelected;
    const int32_t counter = envelope.GetChangeCounter();
    changes.indices.clear();
    menu->snapXState = 1;
    menu->OnGlobalChange();
    EXPECT_TRUE(envelope.SnapToGridX);
    EXPECT_FALSE(envelope.SnapToGridY);
    // The change counter moves although no change event is sent, so code that compares counters
    // still sees that the snap switch was altered.
    EXPECT_NE(envelope.GetChangeCounter(), counter);
    EXPECT_TRUE(changes.indices.empty());
    EXPECT_EQ(Targets(), (std::vector<int32_t>{0, 3}));
    // The commands work on the refilled list.
    menu->OnInvertY();
    // 0.5 is the middle of the range and mirrors onto itself, so this call shows nothing yet. With
    // y set to 0.2 the next one gives 0.8, which proves that point 0 is now a target.
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.5);
    envelope[0].y = 0.2;
    menu->OnInvertY();
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.8);
    EXPECT_DOUBLE_EQ(envelope[1].y, 0.5);
}

TEST_F(EnvelopeMenuTest, SnapPopupChoices) {
    MakePoints(2);
    // Starts at a value that no row chooses, so the first row must really replace it.
    envelope.OverrideUnitsX = 5;
    Open({0}, 1);
    ShowMenu();
    struct Case {
        int32_t choice; // item index, -1 closes without a choice
        bool xAxis;
        int32_t wantX, wantY;
    };
    // The rows run in order on one envelope and build on each other. The 12 set by the first must
    // survive the second, which closes without a choice, and item 0 then clears it. Beyond item 0
    // the units are the index plus 2, so item 2 gives 4.
    const Case cases[] = {
        {12 - 2, true, 12, 0}, // "Disable", "3", "4", ...: item 10 is "12"
        {-1, true, 12, 0},
        {0, true, 0, 0},
        {2, false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ModalAnswerer answerer(*headless);
        std::vector<std::string> icons;
        // The answer is queued before the button handler is called, because that handler runs the
        // popup modally and returns only once the popup has closed.
        answerer.Then("", [&](ZHeadlessWindowSystem&, ZControl* w) {
            auto* popup = dynamic_cast<ZPopupMenu*>(w);
            ASSERT_NE(popup, nullptr);
            ASSERT_EQ(popup->GetItems()->GetCount(), 15);
            if (c.choice < 0) {
                popup->CloseMenu(2);
                return;
            }
            popup->SetCurrentItem(c.choice, false);
            popup->ChooseCurrent();
        });
        // The handler is given the pressed control and works out the axis from it, so the same
        // function serves both snap buttons.
        menu->OnSnapButton(FindControl(menu.get(), c.xAxis ? "SnapX" : "SnapY"));
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(envelope.OverrideUnitsX, c.wantX);
        EXPECT_EQ(envelope.OverrideUnitsY, c.wantY);
        // The editor has a unit grid on an axis only while that axis has an override other than 0,
        // so the pointers may be null.
        EXPECT_EQ(editor->xUnitGrid != nullptr, c.wantX != 0);
        EXPECT_EQ(editor->leftUnitGrid != nullptr, c.wantY != 0);
        headless->AdvanceTime(200);
    }
    ASSERT_NE(editor->leftUnitGrid, nullptr);
    EXPECT_EQ(editor->leftUnitGrid->GetTickCount(), 4);
}

TEST_F(EnvelopeMenuTest, StepSequencerTurnsStepsIntoStairs) {
    // Set before the sequencer is first opened, since the initial step values are taken from it.
    envelope.fillBaseline = 0.25;
    MakePoints(3);
    envelope[0].flags |= ZEnvelopePoint::kFixedX;
    Open({0}, 1);
    ShowMenu();
    ModalAnswerer answerer(*headless);
    answerer.Then("EnvelopeStepSequencerEditor", [&](ZHeadlessWindowSystem&, ZControl* w) {
        auto* sequence = dynamic_cast<ZStepSequence*>(w);
        ASSERT_NE(sequence, nullptr);
        // The first use: 8 steps at the fill baseline.
        EXPECT_EQ(layer.stepCount, 8);
        for (double v : layer.stepValues)
            EXPECT_EQ(v, 0.25);
        EXPECT_EQ(sequence->layer.minimumValue, 0);
        EXPECT_EQ(sequence->layer.maximumValue, 1);
        EXPECT_EQ(sequence->layer.defaultValue, 0.25);
        // The steps are kept in the graph layer, so writing them there stands for editing them in
        // the window: four steps of 0.1, 0.2, 0.3 and 0.4.
        layer.stepCount = 4;
        for (int32_t i = 0; i < 4; ++i)
            layer.stepValues[i] = 0.1 * (i + 1);
        w->EndModal(1);
    });
    menu->OnStepSequencer();
    EXPECT_TRUE(answerer.Done());
    // Four steps give five points: one at the start of each step, at x 0, 0.25, 0.5 and 0.75, and
    // a closing one at 1 that repeats the last value. The y values are 0.1, 0.2, 0.3, 0.4 and 0.4.
    ASSERT_EQ(envelope.Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(envelope[i].x, 0.25 * i, 1e-12) << i;
        EXPECT_NEAR(envelope[i].y, 0.1 * std::min(i + 1, 4), 1e-12) << i;
        EXPECT_EQ(envelope[i].type, 8) << i;
    }
    EXPECT_EQ(envelope[0].flags, 0x8Du); // the old first point's fixed X
    EXPECT_EQ(envelope[4].flags, 0x8Cu);
    EXPECT_EQ(menu->ModalResult.load(), 1); // the menu closes

    // Cancel leaves the envelope and keeps the menu open.
    headless->AdvanceTime(200);
    Open({0}, 1);
    ShowMenu();
    // Cleared so that the 0 checked at the end shows that cancelling set no result.
    menu->ModalResult = 0;
    ModalAnswerer cancel(*headless);
    cancel.Then("EnvelopeStepSequencerEditor", [&](ZHeadlessWindowSystem&, ZControl* w) {
        EXPECT_EQ(layer.stepCount, 4); // kept with the graph
        w->EndModal(2);
    });
    menu->OnStepSequencer();
    EXPECT_EQ(envelope.Count(), 5);
    EXPECT_EQ(menu->ModalResult.load(), 0);
}

TEST(EnvelopeModeValueTest, ClampsAndReadsNames) {
    int32_t mode = 7;
    ZEnvelopeModeValue value(ZValueRef<int32_t>::Share(&mode));
    // The constructor clamps through the shared reference, so the caller's own variable changes
    // from 7 to 2, the last of the three modes.
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value.GetText().ToStdString(), "Bells");
    EXPECT_EQ(value.GetItemCount(), 3);
    ZXMLItem element;
    element.SetAttribute(ZHashedName("value"), ZVariant(ZString("Sideways")));
    value.LoadXML(element);
    // An unknown name falls back to 0 and does not keep the earlier mode, which was 2.
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(value.GetText().ToStdString(), "Normal");
    // Parsing expects the lower-case name and is case sensitive, although the displayed text is
    // capitalised: "drawing" is accepted and "Drawing" refused.
    EXPECT_TRUE(value.SetFromText(ZString("drawing")));
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(value.SetFromText(ZString("Drawing")));
    // A normalized 1 is the top of the range and picks the last of the three items.
    EXPECT_EQ(value.NormalizedToText(1).ToStdString(), "Bells");
    mode = -3;
    ZEnvelopeModeValue low(ZValueRef<int32_t>::Share(&mode));
    EXPECT_EQ(mode, 0);
}

// --- Masks ---

ZBitmap MaskPicture(const ZAlphaMask* masks, int32_t count) {
    // The size is taken from the first mask, so count must be at least 1 and the masks must all be
    // equally large.
    const int32_t w = masks[0].GetWidth(), h = masks[0].GetHeight();
    ZBitmap picture(ZSize{w * count, h});
    for (int32_t k = 0; k < count; ++k)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t v = masks[k].At(x, y);
                // Coverage becomes an opaque grey, because the golden comparison is given a bitmap
                // and not a mask.
                picture.At(k * w + x, y) = ZColor::FromARGB(255, v, v, v);
            }
    return picture;
}

TEST(ShapeIconsTest, GoldenMasks) {
    ZAlphaMask icons[13];
    for (int32_t type = 0; type < 13; ++type) {
        DrawShapeIcon(icons[type], type);
        ASSERT_EQ(icons[type].GetWidth(), 48);
        ASSERT_EQ(icons[type].GetHeight(), 48);
    }
    // Stairs start at the pen position (3, 45) and end at the top right.
    EXPECT_GT(icons[8].At(3, 45), 200);
    EXPECT_GT(icons[8].At(44, 3), 200);
    EXPECT_EQ(icons[8].At(3, 3), 0);
    // Thirteen icons of 48 pixels side by side make one picture of 624 by 48, so a single golden
    // file covers all shapes.
    ZBitmap picture = MaskPicture(icons, 13);
    testsupport::ExpectGolden(picture, "editors", "envelope-menu-shape-icons");
}

TEST(ShapeIconsTest, LinesAddUpTheSameBothWays) {
    struct Case {
        ZPointD a, b;
    };
    // In order: a sloped line with fractional ends, a nearly vertical one, one that leaves the
    // mask at both ends, one of zero length and an exact diagonal.
    const Case cases[] = {
        {{2.3, 3.7}, {40.6, 20.2}},   {{5, 40}, {5.01, 2}}, {{-10, -10}, {60, 60}},
        {{10.5, 10.5}, {10.5, 10.5}}, {{0, 47}, {47, 0}},
    };
    for (const Case& c : cases) {
        ZAlphaMask forward, backward;
        for (ZAlphaMask* m : {&forward, &backward}) {
            m->SetSize(ZSize{48, 48});
            // Drawing adds to what is already in the mask, so it has to be zeroed first.
            m->Fill(0);
        }
        forward.DrawLine(c.a, c.b, 200);
        backward.DrawLine(c.b, c.a, 200);
        int32_t marked = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                ASSERT_EQ(forward.At(x, y), backward.At(x, y)) << x << "," << y;
                marked += forward.At(x, y) != 0;
            }
        // Two empty masks would also be equal, so at least one marked pixel is required.
        EXPECT_GT(marked, 0);
    }
    // A zero-length line marks its pixel block once; crossings saturate.
    ZAlphaMask dot;
    dot.SetSize(ZSize{8, 8});
    dot.Fill(0);
    dot.DrawLine(ZPointD{3, 3}, ZPointD{3, 3}, 100);
    EXPECT_EQ(dot.At(3, 3), 100); // ((100 + 1) x 255) >> 8
    EXPECT_EQ(dot.At(4, 4), 0);
    EXPECT_EQ(dot.At(4, 3), 0);
    // Together with the first draw this makes five times 100, which would be 500, so the pixel
    // must stop at 255 and not wrap round.
    for (int32_t i = 0; i < 4; ++i)
        dot.DrawLine(ZPointD{3, 3}, ZPointD{3, 3}, 100);
    EXPECT_EQ(dot.At(3, 3), 255);
    // LineTo moves the pen and skips a point it is already at.
    dot.Fill(0);
    dot.penPosition = ZPointD{1, 1};
    // The pen is already at the target, so nothing is drawn, unlike DrawLine, which marks a pixel
    // for a line of zero length.
    dot.LineTo(ZPointD{1, 1}, 255);
    EXPECT_EQ(dot.At(1, 1), 0);
    dot.LineTo(ZPointD{6, 1}, 255);
    EXPECT_EQ(dot.penPosition.x, 6);
    EXPECT_GT(dot.At(4, 1), 0);
}

TEST(ShapeIconsTest, DiscsAddOverTheirRim) {
    ZAlphaMask mask;
    mask.SetSize(ZSize{12, 12});
    mask.Fill(0);
    AddMaskDisc(mask, ZPoint{5, 5}, 2, 100);
    EXPECT_EQ(mask.At(5, 5), 100); // inner: (101 x 255) >> 8
    EXPECT_EQ(mask.At(5, 3), 100); // top row, distance 2: full coverage
    // Three pixels from the centre lies outside the radius of 2.
    EXPECT_EQ(mask.At(8, 5), 0);
    // Three discs in all would add up to 300, so the centre saturates at 255.
    for (int32_t i = 0; i < 2; ++i)
        AddMaskDisc(mask, ZPoint{5, 5}, 2, 100);
    EXPECT_EQ(mask.At(5, 5), 255);
    // Outside the clip: nothing.
    AddMaskDisc(mask, ZPoint{40, 40}, 2, 255);
    AddMaskDisc(mask, ZPoint{0, 0}, 3, 128); // cut by the clip
    EXPECT_GT(mask.At(0, 0), 0);
}

} // namespace envmenutest

namespace envmenutest {

// A lock that throws something other than a ZException, or refuses.
struct FailingLock : ZLock {
    // The two failures take different paths: the runtime_error reaches the unknown exception hook,
    // while a refused lock turns into a ZException that the handlers drop.
    bool Lock(bool, int32_t, bool) override {
        if (refuse) return false;
        throw std::runtime_error("broken lock");
    }
    void Unlock(int32_t) override {}
    bool refuse = false;
};

// The texts live in a function static because the hook lambda captures nothing and so cannot reach
// a local of the test.
std::vector<std::string>& ReportedTexts() {
    static std::vector<std::string> texts;
    return texts;
}

TEST_F(EnvelopeMenuTest, HandlersGuardTheirWorkWithTheirNames) {
    MakePoints(3);
    Open({0, 1, 2}, 1);
    FailingLock failing;
    // The lock is swapped only after the menu has been opened, so only the handlers meet the
    // failure.
    envelope.SetLock(&failing);
    ReportedTexts().clear();
    const ZUnknownExceptionHook previous =
        SetUnknownExceptionHook([](const ZString& text) { ReportedTexts().push_back(text.ToStdString()); });
    struct Case {
        const char* name;
        void (ZEnvelopeGraphMenu::*handler)();
    };
    const Case cases[] = {
        {"OnLockChange", &ZEnvelopeGraphMenu::OnLockChange},
        {"OnDistribute", &ZEnvelopeGraphMenu::OnDistribute},
        {"OnRandomize", &ZEnvelopeGraphMenu::OnRandomize},
        {"OnInvertX", &ZEnvelopeGraphMenu::OnInvertX},
        {"OnInvertY", &ZEnvelopeGraphMenu::OnInvertY},
        {"OnCurvatureChange", &ZEnvelopeGraphMenu::OnCurvatureChange},
        {"OnClearCurvature", &ZEnvelopeGraphMenu::OnClearCurvature},
        {"OnIntegralCurvature", &ZEnvelopeGraphMenu::OnIntegralCurvature},
        {"OnLockSidesChange", &ZEnvelopeGraphMenu::OnLockSidesChange},
        {"OnProportionalChange", &ZEnvelopeGraphMenu::OnProportionalChange},
        {"OnSmoothnessCheckChange", &ZEnvelopeGraphMenu::OnSmoothnessCheckChange},
        {"OnClearSmoothing", &ZEnvelopeGraphMenu::OnClearSmoothing},
    };
    changes.indices.clear();
    for (const Case& c : cases) {
        (menu.get()->*c.handler)();
        ASSERT_FALSE(ReportedTexts().empty()) << c.name;
        // The texts pile up over the loop, so the last one is compared. A handler that reported
        // nothing would leave its predecessor's name there and fail the comparison.
        EXPECT_EQ(ReportedTexts().back(), std::string("SYSTEM EXCEPTION! ZEnvelopeGraphMenu::") + c.name);
    }
    // A lock that cannot be had is a ZException: dropped, nothing reported.
    failing.refuse = true;
    ReportedTexts().clear();
    for (const Case& c : cases)
        (menu.get()->*c.handler)();
    menu->ApplyResult(ZEnvelopeGraphMenu::kResultClear);
    EXPECT_TRUE(ReportedTexts().empty());
    // The list was last cleared before the first loop, so this covers both kinds of failure and
    // ApplyResult too.
    EXPECT_TRUE(changes.indices.empty()); // no notification after a failed edit
    EXPECT_EQ(envelope.Count(), 3);
    SetUnknownExceptionHook(previous);
    // The failing lock is a local of this test, so the envelope has to go back to the fixture's
    // lock before it goes out of scope.
    envelope.SetLock(&lock);
}

TEST_F(EnvelopeMenuTest, ARightClickRunsTheMenuAndItsResult) {
    SetPoints({{100, 200}, {200, 150}, {300, 100}});
    layer.UpdateMapping(editor);
    ModalAnswerer answerer(*headless);
    std::string title;
    answerer.Then("EnvelopeMenu", [&](ZHeadlessWindowSystem&, ZControl* w) {
        title = w->GetTitle().ToStdString();
        // Ending the window with the clear result stands for pressing the button. The edit itself
        // is made after the modal run returns.
        w->EndModal(ZEnvelopeGraphMenu::kResultClear);
    });
    testsupport::TestInput(*headless, window.get()).RightClick(Win(At(1)));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(title, "Point properties");
    ASSERT_EQ(envelope.Count(), 2); // the clicked point went
    // The point at pixel 150 is not what moved here: the former third point, at pixel 300, slid
    // down to index 1 once the clicked one was removed.
    EXPECT_EQ(PixelX(1), 300);
}

} // namespace envmenutest
