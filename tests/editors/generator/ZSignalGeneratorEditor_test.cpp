// The signal generator editor built from a layout: its controls, the
// harmonics axis, the settings-changed rule with and without a host, modes
// and conversion, the child window toggles (and a window toggled away while
// its change is still queued), the signal type menu, state, help and the
// documentation state; the harmonic bars' labels, painting and mouse rules;
// and the "grapheditor" element.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "audio/generator/ZSignalShapes.h"
#include "editors/generator/ZGeneratorShapeWindows.h"
#include "editors/generator/ZHarmonicsGeneratorWindow.h"
#include "editors/generator/ZParameterLink.h"
#include "editors/generator/ZSignalGeneratorAdvancedSettings.h"
#include "editors/generator/ZSignalGeneratorEditor.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZWaveformView.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZZoomer.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLibraryState.h"
#include "io/ZXMLItem.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"
#include "tests/editors/graph/GraphTestSupport.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/gui/controls/RecordingMenus.h"

namespace generatortest {
namespace {

// Helpers that drive the editor without real mouse or keyboard input: a test clicks a button or
// turns a knob through the control's own event, then reads the result from the generator behind
// G(). The handlers have run by the time a helper returns, so a check can follow directly.
class EditorTest : public GeneratorEditorTest {
protected:
    // A missing button is recorded as a failure and comes back as null, because ASSERT_NE cannot
    // be used in a function that returns a value. The name has to match the control's name in the
    // editor's layout.
    ZButton* Button(const char* name) {
        auto* button = dynamic_cast<ZButton*>(Find(editor, name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    // ExecuteImmediately runs the handlers before Click returns, so the pending event queue need
    // not be drained before the checks.
    static void Click(ZButton* button) {
        ZControlEventArgs args;
        args.sender = button;
        button->OnClick.ExecuteImmediately(args);
    }
    // The text is in the knob's display units: "40" on the custom knob becomes 0.4, while "13" on
    // the shape knob stays 13. Text the value rejects ends only this helper, before the change
    // event runs; the calling test goes on with a recorded failure.
    void Turn(ZKnob* knob, const char* text) {
        ASSERT_TRUE(knob->GetValue()->SetFromText(ZString::FromNarrow(text)));
        knob->ExecuteOnChange();
    }
};

TEST_F(EditorTest, PanelsControlsAndUserData) {
    EXPECT_EQ(editor->ControlType, 5);
    for (const char* name :
         {"ModeShape", "ModeHarmonics", "ConvertToHarmonics", "ModeNormal", "Trackers", "Shape", "Custom",
          "Step", "Advanced", "Magnitudes", "Phases", "Generator", "Random"})
        EXPECT_NE(Find(editor, name), nullptr) << name;
    // The attached number is the mode that the button selects. A result of -1 is no mode, so it
    // cannot pass for either button.
    EXPECT_EQ(editor->ModeButtons[0]->attachments.GetValue(0, -1), 0);
    EXPECT_EQ(editor->ModeButtons[1]->attachments.GetValue(0, -1), 1);
    // Panels are indexed by the same mode number as the buttons. The first pair differs in name,
    // though: the button is "ModeShape" and its panel "ModeNormal".
    EXPECT_EQ(editor->ModePanels[0]->name.ToStdString(), "ModeNormal");
    EXPECT_EQ(editor->ModePanels[1]->name.ToStdString(), "ModeHarmonics");
    struct Shape {
        const char* name;
        // Place of the pure shape on the generator's shape scale, which runs up to 15. A shape
        // button writes this number straight into target.position.
        int32_t position;
    } shapes[] = {{"sin", 5}, {"tri", 1}, {"rect", 11}, {"saw", 13}};
    for (const Shape& s : shapes)
        EXPECT_EQ(Button(s.name)->attachments.GetValue(0, -1), s.position) << s.name;
    // The built-in pictures of the four shape buttons.
    for (const ZAlphaMask* mask : {&editor->SinMask, &editor->TriMask, &editor->RectMask, &editor->SawMask}) {
        // The size is asserted first because the loop below reads 256 coverage values, which is 16
        // times 16.
        ASSERT_EQ(mask->GetWidth(), 16);
        ASSERT_EQ(mask->GetHeight(), 16);
        int32_t covered = 0;
        for (int32_t i = 0; i < 256; ++i)
            covered += mask->GetCoverage()[i] > 128;
        // Between 13 and 99 of the 256 pixels are more than half covered. That fits a thin curve
        // across 16 columns and rules out both an empty mask and a filled block.
        EXPECT_GT(covered, 12);
        EXPECT_LT(covered, 100);
    }
    // The rectangle is high in its first half and low in its second.
    const auto brightestRow = [&](int32_t x) {
        // Finds the row with the strongest coverage in one column. The comparison is strict, so
        // the upper row wins a tie. Rows count downward, which makes a result below 8 the upper
        // half of the picture.
        int32_t best = 0;
        for (int32_t y = 1; y < 16; ++y)
            if (editor->RectMask.At(x, y) > editor->RectMask.At(x, best)) best = y;
        return best;
    };
    EXPECT_LT(brightestRow(4), 8);
    EXPECT_GE(brightestRow(11), 8);
    struct Knob {
        ZKnob* knob;
        const char* name;
        const char* label;
        // The address the knob must edit. Comparing addresses instead of values proves that the
        // knob writes into the target settings themselves and not into a copy that happens to hold
        // the same number.
        double* setting;
    } knobs[] = {{editor->ShapeKnob, "Shape", "Shape", &G().target.position},
                 {editor->CustomKnob, "CustomShapeDepth", "Custom", &G().target.envelopeDepth},
                 {editor->StepKnob, "StepDepth", "Step", &G().target.stepDepth},
                 {editor->SmoothKnob, "Smooth", "Smooth", &G().target.smoothness}};
    for (const Knob& k : knobs) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.knob, nullptr);
        EXPECT_EQ(k.knob->name.ToStdString(), k.name);
        EXPECT_EQ(ZCaptions::GetText(k.knob->label).ToStdString(), k.label);
        auto* value = dynamic_cast<ZNumericValue<double>*>(k.knob->GetValue());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->ref.target, k.setting);
        // Searching backward from position 0 can match only at the very start, so this is a
        // "starts with" test for the help text.
        EXPECT_EQ(k.knob->HelpText.ToStdString().rfind("<name>", 0), 0u);
    }
    // The 16 shapes take the positions 0 to 15, and the default 5 is the position of the sine
    // button.
    EXPECT_DOUBLE_EQ(editor->ShapeValue->max, 15);
    EXPECT_DOUBLE_EQ(editor->ShapeValue->defaultValue, 5);
    auto* count = dynamic_cast<ZValueControl*>(Find(editor, "Harmonics"));
    ASSERT_NE(count, nullptr);
    auto* countValue = dynamic_cast<ZNumericValue<int32_t>*>(count->GetValue());
    ASSERT_NE(countValue, nullptr);
    EXPECT_EQ(countValue->min, 1);
    EXPECT_EQ(countValue->max, 256);
    EXPECT_EQ(countValue->defaultValue, 32);
    // The layers hold pointers into the generator. A bar drawn by the user lands directly in the
    // target harmonics, and a new harmonic count is seen by the layer without being passed on.
    EXPECT_EQ(editor->MagnitudesLayer.values, G().targetHarmonics.magnitude);
    EXPECT_EQ(editor->PhasesLayer.values, G().targetHarmonics.phase);
    EXPECT_EQ(editor->MagnitudesLayer.count, &G().harmonicsSample.count);
    ASSERT_NE(editor->Viewer, nullptr);
    EXPECT_EQ(editor->Viewer->name.ToStdString(), "Viewer");
    EXPECT_EQ(editor->ModePanels[0]->ClientControl, editor->Viewer);
    EXPECT_EQ(editor->Viewer->Phase, &G().target.phase);
    EXPECT_EQ(editor->GeneratorPresets.GetClassName().ToStdString(), "ZSignalGenerator");
    EXPECT_EQ(editor->GeneratorPresets.GetOwner(), &G());
}

TEST_F(EditorTest, HarmonicsAxisHasATickPerHarmonicAndBothEnds) {
    for (int32_t n : {32, 1, 5}) {
        SCOPED_TRACE(n);
        // The count is written behind the editor's back, so the axis has to be rebuilt by hand.
        // One harmonic is the smallest count the control allows and must still give two ticks, 0
        // and 1.
        G().harmonicsSample.count = n;
        editor->UpdateHarmonicsAxis();
        const ZGraphGrid& axis = editor->HarmonicsAxis;
        ASSERT_EQ(axis.GetTickCount(), n + 1);
        for (int32_t i = 0; i <= n; ++i) {
            // With 5 harmonics the ticks lie at 0, 0.2, 0.4, 0.6, 0.8 and 1 and are captioned 0 to
            // 5. The positions are fractions of the plot width, which matches bars of equal width.
            EXPECT_DOUBLE_EQ(axis.GetTick(i).value, (double)i / n);
            EXPECT_EQ(ZCaptions::GetText(axis.GetTick(i).caption).ToStdString(), std::to_string(i));
        }
        EXPECT_EQ(editor->MagnitudesEditor->xGrid, &axis);
        EXPECT_EQ(editor->PhasesEditor->xGrid, &axis);
    }
}

// An edit always lands in the target settings first. What the test tells apart is the next step:
// without a host the editor copies target to current itself, and with an assignable host it only
// marks the generator as changed and posts the changed event.
TEST_F(EditorTest, SettingsChangedRuleWithAndWithoutAHost) {
    GeneratorEventCounter changes, shapes;
    G().ChangedEvent().Connect(&changes, &GeneratorEventCounter::On);
    G().Event(0).Connect(&shapes, &GeneratorEventCounter::On);
    Turn(editor->ShapeKnob, "13");
    EXPECT_DOUBLE_EQ(G().target.position, 13);
    EXPECT_DOUBLE_EQ(G().current.position, 13); // committed and rendered
    EXPECT_EQ(shapes.count, 1);
    EXPECT_EQ(editorChanges.count, 1);
    EXPECT_EQ(G().ChangedEvent().PendingCount(), 0);

    // From here on the generator has a host and allows it to apply changes, so both conditions of
    // the posting branch hold.
    G().editorData = &host;
    G().assignable = true;
    Turn(editor->CustomKnob, "40");
    Turn(editor->StepKnob, "30");
    EXPECT_DOUBLE_EQ(G().target.envelopeDepth, 0.4);
    EXPECT_DOUBLE_EQ(G().current.envelopeDepth, 0); // the host applies it
    EXPECT_TRUE(G().changed);
    // Two knobs were turned, yet a single run waits in the queue: posting again while one is
    // pending adds nothing. A listener must therefore read all settings when it runs and not count
    // on one call for each edit.
    EXPECT_EQ(G().ChangedEvent().PendingCount(), 1); // one run pending at most
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(changes.count, 1);
    // The editor's own change event is not merged in this way. It ran once for each of the three
    // knob turns so far, the one before the host was attached included.
    EXPECT_EQ(editorChanges.count, 3);

    // "Assignable" off: the editor commits again.
    G().assignable = false;
    // The host is still attached here, which shows that a host alone is not enough to hold back
    // the commit.
    Turn(editor->SmoothKnob, "50");
    EXPECT_DOUBLE_EQ(G().current.smoothness, 0.5);
}

TEST_F(EditorTest, ModesAndConversion) {
    EXPECT_EQ(G().mode, 0);
    EXPECT_TRUE(editor->ModePanels[0]->flags.visible);
    EXPECT_FALSE(editor->ModePanels[1]->flags.visible);
    // Conversion is offered in shape mode only, so the button's enabled state has to follow each
    // change of mode.
    EXPECT_TRUE(editor->ConvertButton->IsEnabled());
    EXPECT_TRUE(editor->ModeButtons[0]->IsSwitched());

    Click(editor->ModeButtons[1]);
    EXPECT_EQ(G().mode, 1);
    EXPECT_FALSE(editor->ModePanels[0]->flags.visible);
    EXPECT_TRUE(editor->ModePanels[1]->flags.visible);
    EXPECT_FALSE(editor->ConvertButton->IsEnabled());
    EXPECT_TRUE(editor->ModeButtons[1]->IsSwitched());
    // Convert does nothing in harmonics mode.
    const float before = G().targetHarmonics.magnitude[0];
    Click(editor->ConvertButton);
    EXPECT_EQ(G().targetHarmonics.magnitude[0], before);

    Click(editor->ModeButtons[0]);
    Click(Button("saw"));
    // Converting computes the harmonics from the current shape and also switches to harmonics
    // mode, with no click on the mode button.
    Click(editor->ConvertButton);
    EXPECT_EQ(G().mode, 1);
    EXPECT_TRUE(editor->ModePanels[1]->flags.visible);
    // A saw's harmonics fall as 1/k: the second is weaker than the first.
    EXPECT_GT(G().targetHarmonics.magnitude[0], G().targetHarmonics.magnitude[1]);
    // A second harmonic above zero rules out the other three shapes, since an ideal sine, triangle
    // or symmetric rectangle has none. The conversion must have used the saw just chosen.
    EXPECT_GT(G().targetHarmonics.magnitude[1], 0);
}

TEST_F(EditorTest, ShapeButtonsSetThePositionExactly) {
    // Sine comes last for a reason: the editor starts at position 5, so a sine click at the
    // beginning would pass even if the button did nothing. Here it has to move the position from 1
    // to 5.
    for (const char* name : {"saw", "rect", "tri", "sin"}) {
        ZButton* button = Button(name);
        Click(button);
        EXPECT_DOUBLE_EQ(G().target.position, (double)button->attachments.GetValue(0));
        EXPECT_DOUBLE_EQ(G().current.position, G().target.position);
        // The value's text is formatted from the setting on request, while the caption is what the
        // knob shows. They agree only if the click also refreshed the knob.
        EXPECT_EQ(editor->ShapeKnob->GetValue()->GetText().ToStdString(),
                  ZCaptions::GetText(editor->ShapeKnob->GetCaption()).ToStdString());
    }
}

TEST_F(EditorTest, TogglesKeepOrRebuildTheirWindows) {
    // Advanced and harmonics: hidden by the second click, the same window again by the third.
    const auto kept = [](const std::function<void()>& toggle, const std::function<ZControl*()>& get) {
        // The getter is called again after each toggle, and comparing it with the first address
        // shows that hiding keeps the window object, with whatever state it holds.
        toggle();
        ZControl* first = get();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsDisplayed());
        toggle();
        EXPECT_EQ(get(), first);
        EXPECT_FALSE(first->IsDisplayed());
        toggle();
        EXPECT_EQ(get(), first);
        EXPECT_TRUE(first->IsDisplayed());
    };
    kept([this] { editor->ToggleAdvancedSettings(); },
         [this] { return (ZControl*)editor->AdvancedSettings.get(); });
    kept([this] { editor->ToggleHarmonicsGenerator(); },
         [this] { return (ZControl*)editor->HarmonicsGenerator.get(); });
    // Step sequencer and custom shape: closed for good, then a new one.
    const auto rebuilt = [](const std::function<void()>& toggle, const std::function<ZControl*()>& get) {
        // Here the editor's pointer must be null after the second toggle. The new window's address
        // is not compared with the old one, because the allocator may hand out the same block
        // again.
        toggle();
        ASSERT_NE(get(), nullptr);
        EXPECT_TRUE(get()->IsDisplayed());
        toggle();
        EXPECT_EQ(get(), nullptr);
        toggle();
        ASSERT_NE(get(), nullptr);
        EXPECT_TRUE(get()->IsDisplayed());
    };
    rebuilt([this] { editor->ToggleStepSequencer(); },
            [this] { return (ZControl*)editor->StepSequencer.get(); });
    rebuilt([this] { editor->ToggleCustomShapeEditor(); },
            [this] { return (ZControl*)editor->CustomShapeEditor.get(); });
    // The windows' changes reach the settings-changed rule.
    editorChanges.count = 0;
    // The third toggle left the advanced settings open, so the pointer is valid. One change in
    // that window must arrive as exactly one change of the editor.
    editor->AdvancedSettings->ExecuteOnChange();
    EXPECT_EQ(editorChanges.count, 1);
}

TEST_F(EditorTest, AWindowToggledAwayWithItsChangeQueuedLeavesNothingBehind) {
    editor->ToggleStepSequencer();
    // This raw pointer is good only until the next toggle, which destroys the window. Nothing
    // below may use it after that.
    ZStepSequencerEditor* steps = editor->StepSequencer.get();
    ASSERT_NE(steps, nullptr);
    editorChanges.count = 0;
    // An edit posts the window's change; the window goes before the queue runs.
    steps->layer.SetStepValue(2, 0.75);
    // Writing the value and announcing it are separate steps. Only the second one posts the
    // window's change event.
    steps->layer.NotifyStepChanged(2);
    // Without a change really waiting in the queue, the rest of the test would pass without
    // proving anything.
    ASSERT_EQ(steps->OnChange().PendingCount(), 1);
    editor->ToggleStepSequencer();
    ASSERT_EQ(editor->StepSequencer, nullptr);
    // Had the queued run outlived its window, it would now call into a destroyed object or still
    // count as an edit. The count of 0 shows that it went away with the window.
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(editorChanges.count, 0);

    editor->ToggleCustomShapeEditor();
    ZCustomShapeEditor* shape = editor->CustomShapeEditor.get();
    ASSERT_NE(shape, nullptr);
    shape->PostOnChange();
    editor->ToggleCustomShapeEditor();
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(editorChanges.count, 0);
    // Only the notification is lost with the window. The step value itself was written to the
    // generator at once, so the 0.75 for step 2 is still there.
    EXPECT_FLOAT_EQ((float)G().target.stepValue[2], 0.75f);
}

TEST_F(EditorTest, SignalTypeMenuChoosesExactlyAndCtrlResetsThePhase) {
    editor->ShowSignalTypeMenu();
    ZPopupMenu* menu = editor->SignalTypeMenu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name.ToStdString(), "SignalTypeMenu");
    // Sixteen entries in four columns give a grid of four rows.
    EXPECT_EQ(menu->GetColumnCount(), 4);
    ASSERT_EQ(menu->GetItems()->GetCount(), 16);
    // The result value of an entry equals its index and its shape position, so the menu's answer
    // can be passed to ChooseSignalType unchanged. Entry 13 is the saw.
    EXPECT_EQ(menu->GetMenuItem(13)->resultValue, 13);
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_NE(editor->SignalTypeIcons[i], nullptr);
        // (60 | 1) x (40 | 1) at the test style's scale of 1.
        EXPECT_EQ(editor->SignalTypeIcons[i]->GetWidth(), 61);
        EXPECT_EQ(editor->SignalTypeIcons[i]->GetHeight(), 41);
    }
    // Drawn once: a second menu shares the pictures.
    ZBitmap* saw = editor->SignalTypeIcons[13].get();
    editor->ShowSignalTypeMenu();
    EXPECT_NE(editor->SignalTypeMenu.get(), nullptr);
    EXPECT_EQ(editor->SignalTypeIcons[13].get(), saw);

    // Closed without a choice: nothing changes.
    const double before = G().target.position;
    // Valid choices are 0 to 15. Values on both sides of that range must be ignored and not
    // clamped to the nearest shape.
    editor->ChooseSignalType(-1);
    editor->ChooseSignalType(100);
    EXPECT_DOUBLE_EQ(G().target.position, before);
    editor->ChooseSignalType(13);
    EXPECT_DOUBLE_EQ(G().target.position, 13);
    EXPECT_DOUBLE_EQ(editor->ShapeValue->Get(), 13);
    EXPECT_DOUBLE_EQ(G().current.position, 13);
    EXPECT_EQ(ZCaptions::GetText(editor->ShapeKnob->GetCaption()).ToStdString(),
              editor->ShapeValue->GetText().ToStdString());

    // Ctrl: the phase goes back to 0 and no menu opens.
    editor->SignalTypeMenu.reset();
    G().target.phase = 0.3;
    // ShowSignalTypeMenu takes Ctrl from the current input state, as it receives no event. The
    // state is put back right after the call, or later code in this test would also run with Ctrl
    // held.
    headless->inputState = kModifierCtrl;
    editor->ShowSignalTypeMenu();
    headless->inputState = 0;
    EXPECT_EQ(editor->SignalTypeMenu, nullptr);
    EXPECT_DOUBLE_EQ(G().target.phase, 0);
    EXPECT_DOUBLE_EQ(G().current.phase, 0);
}

TEST_F(EditorTest, StateHelpAndTheDocumentationState) {
    G().target.position = 12;
    G().target.skew = 0.3;
    ZXMLItem state;
    ASSERT_TRUE(editor->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZString("value")), nullptr);

    // Only the position is changed between saving and loading. After loading, the target must be
    // 12 again, and the current settings show that the loaded values were also committed.
    G().target.position = 2;
    editor->LoadState(state);
    EXPECT_DOUBLE_EQ(G().target.position, 12);
    EXPECT_DOUBLE_EQ(G().current.position, 12);
    EXPECT_DOUBLE_EQ(G().current.skew, 0.3);

    // Without "value": the defaults, rendered.
    ZXMLItem bare;
    editor->LoadState(bare);
    // Loading must not leave the values of the earlier state in place: position 12 goes back to 5
    // and skew 0.3 to 0.
    EXPECT_DOUBLE_EQ(G().target.position, 5);
    EXPECT_DOUBLE_EQ(G().current.skew, 0);

    editor->ResetToDefaultState();
    // The reset state is more than a plain sine: it also sets the custom and step depths to 0.25
    // and the smoothness to 0.5.
    EXPECT_DOUBLE_EQ(G().target.envelopeDepth, 0.25);
    EXPECT_DOUBLE_EQ(G().target.stepDepth, 0.25);
    EXPECT_DOUBLE_EQ(G().target.smoothness, 0.5);
    EXPECT_EQ(G().mode, 0);

    // The library's text under this key is appended to the editor's own help text. The later part
    // of the test shows that it is not written alone: with an empty help text the attribute stays
    // empty although the entry still exists.
    GetLibraryState().texts.Add(ZString("F_SignalGenerator"), ZString(" More."));
    editor->SetHelp(ZString("Edits a wave."));
    ZXMLItem help;
    editor->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("info")).ToStdString(), "Edits a wave. More.");
    editor->SetHelp(ZString());
    ZXMLItem none;
    editor->WriteHelp(none);
    EXPECT_EQ(none.GetAttributeText(ZHashedName("info")).ToStdString(), "");
    // The library state is shared by the whole process, so the entry is removed before other tests
    // can find it.
    GetLibraryState().texts.Clear();

    // The documentation pass shows the harmonics and goes back to shapes.
    editor->Document(nullptr);
    EXPECT_EQ(G().mode, 0);
    EXPECT_TRUE(editor->ModePanels[0]->flags.visible);
}

// --- The bars ---

TEST(HarmonicBars, OctaveLabels) {
    // The index j counts from 0, so bar j is harmonic j + 1, and a label appears only where that
    // is a power of two. Bar 7 is harmonic 8, three doublings above the fundamental, hence "+3
    // oct". Bar 2 is harmonic 3 and stays blank. Bar 255 is the last of the 256 allowed.
    struct Case {
        int32_t j;
        const char* label;
    } cases[] = {{0, "Fundamental"}, {1, "+1 oct"},  {2, ""},        {3, "+2 oct"},  {5, ""},
                 {7, "+3 oct"},      {15, "+4 oct"}, {63, "+6 oct"}, {255, "+8 oct"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZHarmonicBarsLayer::LabelOf(c.j).ToStdString(), c.label) << c.j;
}

class BarsTest : public EditorTest {
protected:
    // The magnitudes graph lies in the harmonics panel, which is hidden at first, so the mode is
    // switched before the window is shown. The tests turn fractions into pixels of the plot, which
    // needs a plot area that is not empty.
    void SetUp() override {
        EditorTest::SetUp();
        Click(editor->ModeButtons[1]);
        Show();
        graph = editor->MagnitudesEditor;
        ASSERT_FALSE(graph->IsPlotEmpty());
    }
    // An event at a plot fraction (x, y from the bottom) in window coordinates.
    ZInputEvent At(int32_t code, double x, double y, uint8_t buttons = 0) {
        // Fractions map to the plot's interior, leaving out one pixel at each edge. With left at 0
        // and right at 102, x = 0.5 gives 0 + 1 + 50 = 51. Fractions below 0 or above 1 are
        // allowed and give points outside the plot, and the buttons argument also carries modifier
        // bits such as Ctrl.
        ZInputEvent event;
        event.code = code;
        event.buttons = buttons;
        const ZRect& p = graph->plot;
        event.point = ZPoint{graph->Origin.x + (int32_t)(p.left + 1 + x * (p.right - p.left - 2)),
                             graph->Origin.y + (int32_t)(p.bottom - 1 - y * (p.bottom - p.top - 2))};
        return event;
    }
    // Calls the layer directly, past the window's own event routing. A result of 1 means the layer
    // used the event, 0 that it did not.
    int32_t Send(ZInputEvent event) { return editor->MagnitudesLayer.OnEvent(graph, event); }

    ZGraphEditor* graph = nullptr;
};

TEST_F(BarsTest, ADragSetsTheBarsItCrossesAndClampsAtTheEnds) {
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    // Eight bars make each one 0.125 of the width. The x fractions 0.06, 0.31, 0.56 and 0.7
    // therefore hit bars 0, 2, 4 and 5.
    G().harmonicsSample.count = 8;
    GeneratorEventCounter magnitudes;
    G().Event(17).Connect(&magnitudes, &GeneratorEventCounter::On);
    EXPECT_EQ(Send(At(EventLeftDown, 0.06, 0.5)), 1);
    // The tolerance covers rounding the pointer to whole pixels. The clamped values further down
    // need none.
    EXPECT_NEAR(bars.values[0], 0.5, 0.02);
    EXPECT_EQ(Send(At(EventMouseMove, 0.31, 2.0, kButtonLeft)), 1); // above the top
    EXPECT_FLOAT_EQ(bars.values[2], 1.0f);
    EXPECT_EQ(Send(At(EventMouseMove, 0.56, -1.0, kButtonLeft)), 1); // below the bottom
    EXPECT_FLOAT_EQ(bars.values[4], 0.0f);
    EXPECT_EQ(Send(At(EventLeftUp, 0.56, 0)), 1);
    // The first release ended the drag, so a second one finds nothing held and is left to others.
    EXPECT_EQ(Send(At(EventLeftUp, 0.56, 0)), 0);
    // The press and the two moves raised one event each and the releases none. The last event
    // names bar 4, where the pointer ended.
    EXPECT_EQ(magnitudes.count, 3);
    EXPECT_EQ(magnitudes.last, 4);
    // Every edit is rendered at once without a host.
    EXPECT_FLOAT_EQ(G().currentHarmonics.magnitude[4], 0.0f);

    // Quantised to five levels.
    bars.steps = 5;
    // Five steps allow the levels 0, 0.25, 0.5, 0.75 and 1. A height of 0.6 is 2.4 intervals,
    // which rounds to 2 and gives 0.5.
    Send(At(EventLeftDown, 0.7, 0.6));
    EXPECT_FLOAT_EQ(bars.values[5], 0.5f);
    Send(At(EventLeftUp, 0.7, 0.6));
}

TEST_F(BarsTest, ACtrlDragKeepsItsBarAndMovesFinely) {
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    G().harmonicsSample.count = 8;
    bars.values[1] = 0.5f;
    bars.values[2] = 0.5f;
    // The press is at height 0.2 in bar 1, which spans 0.125 to 0.25 of the width. A plain press
    // would set the bar to about 0.2; with Ctrl the press only marks the starting point and the
    // value stays 0.5.
    ZInputEvent press = At(EventLeftDown, 0.19, 0.2, kModifierCtrl);
    EXPECT_EQ(Send(press), 1);
    EXPECT_FLOAT_EQ(bars.values[1], 0.5f); // no movement yet
    // Across the next bar, 10 pixels up: 1 % of the range, on the bar of the press.
    ZInputEvent move = press;
    // The move starts as a copy of the press, so the distance is an exact number of pixels and
    // does not pass through the rounding in At.
    move.code = EventMouseMove;
    move.buttons = kButtonLeft | kModifierCtrl;
    // One eighth of the width takes the pointer from bar 1 into bar 2. Window coordinates grow
    // downward, so subtracting 10 from y moves it up.
    move.point.x += (graph->plot.right - graph->plot.left) / 8;
    move.point.y -= 10;
    EXPECT_EQ(Send(move), 1);
    EXPECT_NEAR(bars.values[1], 0.51, 1e-6);
    EXPECT_FLOAT_EQ(bars.values[2], 0.5f);
    Send(At(EventLeftUp, 0.3, 0.2));
}

TEST_F(BarsTest, TheRightButtonResetsOrOffersTheMenuByTheSetting) {
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    G().harmonicsSample.count = 8;
    for (bool rightClickDefault : {false, true}) {
        SCOPED_TRACE(rightClickDefault);
        GlobalSettings().rightClickDefault = rightClickDefault;
        // The reset: Ctrl alone with the setting off, a plain click with it on.
        bars.values[3] = 0.8f;
        // The fraction 0.44 falls in bar 3, which spans 0.375 to 0.5. The expected default of a
        // magnitude is 0.
        EXPECT_EQ(Send(At(EventRightDown, 0.44, 0.5, rightClickDefault ? 0 : kModifierCtrl)), 1);
        EXPECT_FLOAT_EQ(bars.values[3], 0.0f);
        // The release ends the hold on the right button, so the next press starts from a clean
        // state.
        Send(At(EventRightUp, 0.44, 0.5));
        // The other one opens the menu: "Default value" resets.
        bars.values[3] = 0.8f;
        controltest::RecordingMenus menus;
        // Answers in place of a user. The layer takes 1 as the first entry, which shows when bar 3
        // falls back to 0.
        menus.answer = 1;
        ZStandardControls::Set(&menus);
        EXPECT_EQ(Send(At(EventRightDown, 0.44, 0.5, rightClickDefault ? kModifierCtrl : 0)), 1);
        // The standard controls are global and currently point at a local object. They are
        // restored before the assertions, since a failed ASSERT leaves the test at once and would
        // otherwise leave that pointer dangling.
        InstallStandardControls();
        ASSERT_EQ(menus.listed.size(), 1u);
        ASSERT_EQ(menus.listed[0].size(), 2u); // the graph has a help text
        EXPECT_EQ(menus.listed[0][0].caption.ToStdString(), "Default value");
        EXPECT_EQ(menus.listed[0][0].description.ToStdString(), "Resets the parameter to its default value.");
        EXPECT_EQ(menus.listed[0][0].icon, 116);
        EXPECT_EQ(menus.listed[0][1].caption.ToStdString(), "Help");
        EXPECT_EQ(menus.listed[0][1].icon, 30);
        EXPECT_EQ(menus.owners[0], graph);
        EXPECT_FLOAT_EQ(bars.values[3], 0.0f);
        Send(At(EventRightUp, 0.44, 0.5));
    }
    // The setting is global and the loop ends with it on, so it is switched off again for the
    // other tests.
    GlobalSettings().rightClickDefault = false;
}

TEST_F(BarsTest, TooManyHarmonicsForThePlotDrawNothing) {
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    graphtest::MeasuringDrawer drawer(1000, 800);
    const auto fills = [&] {
        // Counts every rectangle recorded since the call list was last cleared, whatever its
        // coordinates.
        return std::count_if(drawer.calls.begin(), drawer.calls.end(),
                             [](const std::string& call) { return call.rfind("FillRectangle", 0) == 0; });
    };
    G().harmonicsSample.count = 8;
    // Showing the window may already have painted labels, so the cache and its counter start from
    // zero here.
    bars.labelCache.clear();
    bars.labelRenders = 0;
    bars.Paint(graph, &drawer);
    // Eight bars and the backgrounds of the four octaves.
    EXPECT_EQ(fills(), 12);
    // The labels of the octaves 0, 1, 3 and 7 were rendered once each.
    EXPECT_EQ(bars.labelRenders, 4);
    bars.Paint(graph, &drawer);
    // The second paint takes the labels from the cache, so the counter stands still.
    EXPECT_EQ(bars.labelRenders, 4);

    // One harmonic for each pixel of the full width is more than the interior can hold, as that is
    // two pixels narrower. Bars would be less than a pixel wide, and the layer then fills nothing
    // at all, backgrounds included.
    G().harmonicsSample.count = graph->plot.right - graph->plot.left; // more than the interior pixels
    drawer.calls.clear();
    bars.Paint(graph, &drawer);
    EXPECT_EQ(fills(), 0);
}

TEST_F(BarsTest, CursorsWhileHeld) {
    ZHarmonicBarsLayer& bars = editor->MagnitudesLayer;
    G().harmonicsSample.count = 8;
    // The point is empty in all these calls: the cursor depends on whether a button is held, not
    // on where the pointer is.
    EXPECT_EQ(bars.GetCursorAt(graph, ZPoint{}, window.get()), 0);
    Send(At(EventLeftDown, 0.3, 0.3));
    EXPECT_EQ(bars.GetCursorAt(graph, ZPoint{}, window.get()), 6);
    headless->inputState = kModifierCtrl;
    // No event is sent after the input state changes, so the layer must read Ctrl at the moment of
    // the question. Only a native window gets the special cursor for the fine drag; others keep
    // the one for a plain drag.
    EXPECT_EQ(bars.GetCursorAt(graph, ZPoint{}, window.get()), window->flags.native ? 13 : 6);
    headless->inputState = 0;
    Send(At(EventLeftUp, 0.3, 0.3));
    EXPECT_EQ(bars.GetCursorAt(graph, ZPoint{}, window.get()), 0);
    // Focus loss forgets every pointer.
    Send(At(EventRightDown, 0.3, 0.3, kModifierCtrl));
    ZInputEvent lost;
    lost.code = EventFocusLost;
    // The layer clears its own state but returns 0, so the focus loss is not claimed as used.
    EXPECT_EQ(bars.OnEvent(graph, lost), 0);
    EXPECT_FALSE(bars.pointers[0].rightHeld);
}

TEST_F(EditorTest, DocumentationMode2ConnectsNoDocumentationHandlers) {
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The mode has to be set before the editor is constructed, because that is the only step
        // between this line and the check that can connect the handlers.
        ZWindows::Get()->documentationMode = mode;
        auto* other = new ZSignalGeneratorEditor(window.get(), ZString("Other"));
        // The "Advanced" button fills the panel of that name; "edit" is the custom shape's.
        std::vector<ZButton*> buttons{dynamic_cast<ZButton*>(Find(other, "Generator")),
                                      dynamic_cast<ZButton*>(Find(other, "edit"))};
        // A panel and the button inside it share the name "Advanced", and looking up the name
        // yields the panel. The button is therefore picked from the panel's children.
        for (ZControl* child : Find(other, "Advanced")->GetChildren())
            if (child->name.Equals(ZString("Advanced"))) buttons.push_back(dynamic_cast<ZButton*>(child));
        // Exactly one child may have matched. A missing button or a second one of that name would
        // change the count.
        ASSERT_EQ(buttons.size(), 3u);
        for (ZButton* button : buttons) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->ButtonFields().OnDocument.HasHandlers(), mode != 2)
                << button->name.ToStdString();
        }
        // Deleted in each round, so the next editor of the same name is built without its
        // predecessor in the window.
        delete other;
    }
    // The mode belongs to the one shared window manager and would otherwise carry over into later
    // tests.
    ZWindows::Get()->documentationMode = 0;
}

// --- The graph editor element ---

TEST_F(EditorTest, GraphEditorElementIsAnEnvelopePanelOnARisingLine) {
    // The window is emptied first, so the elements built here start at index 0 of its last layout.
    ClearWindow();
    auto layout =
        testsupport::ParseXml(R"(<w><grapheditor id="Curve" caption="Level"/><grapheditor id="Plain"/></w>)");
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* panel = dynamic_cast<ZEnvelopeEditorPanel*>(Find(window.get(), "Curve"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsEnabled());
    EXPECT_EQ(panel->GetTitle().ToStdString(), "Level");
    auto* plain = dynamic_cast<ZEnvelopeEditorPanel*>(Find(window.get(), "Plain"));
    ASSERT_NE(plain, nullptr);
    // An element without a caption gets the title "0", not an empty one.
    EXPECT_EQ(plain->GetTitle().ToStdString(), "0");
    ZEnvelope* envelope = panel->layer.GetEnvelope();
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->Count(), 2);
    // A new panel already has an envelope of its own with two points, rising from 0 to 1, so it
    // can be edited before any data is assigned.
    EXPECT_DOUBLE_EQ((*envelope)[0].y, 0);
    EXPECT_DOUBLE_EQ((*envelope)[1].y, 1);
    EXPECT_EQ(window->Layouts.back()->IndexOf(panel), 0);
}

TEST_F(EditorTest, TheViewersPhaseEditFollowsTheRuleAndItsRightClickOpensTheMenu) {
    GeneratorEventCounter phases;
    G().Event(4).Connect(&phases, &GeneratorEventCounter::On);
    testsupport::TestInput input(*headless, window.get());
    input.DoubleClick(testsupport::CentreOf(editor->Viewer));
    G().target.phase = 0.4;
    input.DoubleClick(testsupport::CentreOf(editor->Viewer));
    // No host is attached, so a reset in the viewer is committed at once like a knob's change, and
    // target and current agree.
    EXPECT_DOUBLE_EQ(G().target.phase, 0);
    EXPECT_DOUBLE_EQ(G().current.phase, 0);
    EXPECT_GE(phases.count, 1);

    // A right click opens the menu; with Ctrl it resets the phase instead.
    G().target.phase = 0.2;
    headless->inputState = kModifierCtrl;
    // Ctrl is given twice: in the event for the viewer, and in the input state, which the menu
    // function reads by itself. The queue is then drained so that any posted reaction has run
    // before the checks.
    input.RightClick(testsupport::CentreOf(editor->Viewer), kModifierCtrl);
    ZPendingEventQueue::Global().ExecuteAll();
    headless->inputState = 0;
    EXPECT_EQ(editor->SignalTypeMenu, nullptr);
    EXPECT_DOUBLE_EQ(G().target.phase, 0);
    input.RightClick(testsupport::CentreOf(editor->Viewer));
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_NE(editor->SignalTypeMenu, nullptr);
}

TEST_F(EditorTest, RandomReplacesTheGeneratorSettingsAndCtrlMovesThemALittle) {
    ZSignalGenerator& g = G();
    ZButton* random = Button("Random");
    const int64_t seed = g.harmonicsSample.seed;
    // A full copy, taken before the click, because the button overwrites these settings in place.
    const ZHarmonics before = g.targetHarmonics;
    headless->inputState = kModifierCtrl;
    Click(random);
    headless->inputState = 0;
    // An unchanged seed keeps the random part of the harmonics the same, so the result stays close
    // to the sound before.
    EXPECT_EQ(g.harmonicsSample.seed, seed); // only moved
    const double moves[] = {
        g.targetHarmonics.Harmonicity - before.Harmonicity, g.targetHarmonics.Slope - before.Slope,
        g.targetHarmonics.Fullness - before.Fullness, g.targetHarmonics.Noise - before.Noise};
    // Each setting may move by at most 0.1 in either direction. The tiny extra only absorbs
    // floating-point rounding.
    for (double d : moves)
        EXPECT_LE(std::fabs(d), 0.1 + 1e-12);
    EXPECT_TRUE(g.changed);
    EXPECT_TRUE(g.harmonicsDirty);
    EXPECT_DOUBLE_EQ(g.currentHarmonics.Harmonicity, g.targetHarmonics.Harmonicity); // committed
    EXPECT_EQ(editorChanges.count, 1);

    // Without Ctrl everything is drawn anew, the seed too.
    int32_t seedsChanged = 0;
    // A random draw may repeat the previous seed by chance. Three clicks with at least two changes
    // allow for one such repeat and still catch a seed that is never redrawn.
    for (int i = 0; i < 3; ++i) {
        const int64_t previous = g.harmonicsSample.seed;
        Click(random);
        seedsChanged += g.harmonicsSample.seed != previous;
    }
    EXPECT_GE(seedsChanged, 2);
    // Magnitudes regenerated into the edited harmonics, largest 1 before the
    // post steps; of those only the noise can take the largest down, by at
    // most its amount.
    float largest = 0;
    for (float m : g.targetHarmonics.magnitude)
        largest = std::max(largest, m);
    EXPECT_LE(largest, 1.0f);
    // With a noise amount of 0.3, for example, the largest magnitude must still reach 0.7.
    EXPECT_GE(largest, 1.0f - (float)g.targetHarmonics.Noise - 1e-6f);
}

// The default style carries the standard icons the editor and its windows name.
class GeneratorIconsTest : public controltest::DefaultStyleTest {};

TEST_F(GeneratorIconsTest, TheDefaultStyleCarriesTheEditorsIcons) {
    ZStyle* style = window->GetStyle();
    ASSERT_NE(style, nullptr);
    // Icons 116 and 30 are the ones the bars' right-click menu shows beside "Default value" and
    // "Help".
    for (int32_t icon : {3, 30, 47, 111, 112, 116, 126, 137}) {
        const ZAlphaMask* mask = style->GetStdIcon(icon, nullptr, 0);
        ASSERT_NE(mask, nullptr) << icon;
        EXPECT_GT(mask->GetWidth(), 0) << icon;
        EXPECT_GT(mask->GetHeight(), 0) << icon;
    }
}

TEST_F(EditorTest, TheGraphsShareOneZoomAndOutsideChangesRefreshTheEditor) {
    // The phases graph's horizontal zoomer serves both graphs.
    ASSERT_NE(editor->MagnitudesEditor->GetZoomerX(), nullptr);
    // The magnitudes graph has a zoomer object but never shows it, neither now nor after the
    // switch to harmonics mode below. Only the one under the phases graph becomes visible there.
    EXPECT_FALSE(editor->MagnitudesEditor->GetZoomerX()->flags.visible);
    Click(editor->ModeButtons[1]);
    Show();
    EXPECT_FALSE(editor->MagnitudesEditor->GetZoomerX()->flags.visible);
    EXPECT_TRUE(editor->PhasesEditor->GetZoomerX()->flags.visible);
    EXPECT_EQ(editor->MagnitudesEditor->viewFlags & ZGraphEditor::kShowZoomerY, 0);
    // The magnitudes graph still zooms horizontally even though its zoomer is hidden. Vertical
    // zoom is off, and so is the vertical zoomer.
    EXPECT_NE(editor->MagnitudesEditor->viewFlags & ZGraphEditor::kZoomX, 0);
    EXPECT_EQ(editor->MagnitudesEditor->viewFlags & ZGraphEditor::kZoomY, 0);

    // The settings blocks, the harmonics generator, the step sequence and
    // the three envelopes all bring the knobs up to date.
    for (int32_t event : {19, 20, 21, 16, 30}) {
        SCOPED_TRACE(event);
        // Writing the setting directly leaves the knob unaware of it. The value differs in each
        // round, 0.19 for event 19 and 0.2 for event 20, so a caption left over from the round
        // before cannot match.
        G().target.stepDepth = 0.01 * event;
        ZSignalGeneratorEventArgs args;
        G().Event(event).ExecuteImmediately(args);
        EXPECT_EQ(ZCaptions::GetText(editor->StepKnob->GetCaption()).ToStdString(),
                  editor->StepKnob->GetValue()->GetText().ToStdString());
    }
    for (ZEnvelope* envelope :
         {&G().sources.shapeEnvelope, &G().sources.transformCurve, &G().sources.amplitudeTransformCurve}) {
        // Each envelope gets a new step depth too, so every one of the three events has to refresh
        // the knob by itself.
        G().target.stepDepth += 0.05;
        ZEnvelopeEventArgs args;
        envelope->changeEvent.ExecuteImmediately(args);
        EXPECT_EQ(ZCaptions::GetText(editor->StepKnob->GetCaption()).ToStdString(),
                  editor->StepKnob->GetValue()->GetText().ToStdString());
    }
}

TEST_F(EditorTest, AHostsParametersFollowTheKnobsAndRefreshThem) {
    ZHostParameter shape, custom, step, smooth;
    // Shows that the link alone does not cause notifications: this parameter is attached like the
    // others, yet turning its knob must stay silent.
    step.flags = 0; // asks for nothing
    ZSignalGeneratorHost hostParameters{&shape, &custom, &step, &smooth};
    editor->AttachHost(&hostParameters);
    EXPECT_EQ(G().editorData, &hostParameters);
    EXPECT_EQ(GetLinkedParameter(editor->ShapeKnob), &shape);
    EXPECT_EQ(GetLinkedParameter(editor->StepKnob), &step);
    NotifyCounter shapeChanges, stepChanges;
    shape.ChangeEvent.Connect(&shapeChanges, &NotifyCounter::On);
    step.ChangeEvent.Connect(&stepChanges, &NotifyCounter::On);

    Turn(editor->ShapeKnob, "11");
    EXPECT_EQ(shapeChanges.count, 1);
    // The host's side works with a range of 0 to 1, so the shape position 11 is divided by the
    // knob's maximum of 15, giving about 0.733.
    EXPECT_DOUBLE_EQ(shape.position, 11.0 / 15);
    // With the host, "Assignable" on: posted, not rendered here.
    EXPECT_DOUBLE_EQ(G().current.position, 5);
    // Posting an event without listeners queues nothing. In the earlier host test a counter was
    // connected, and there one run was pending.
    EXPECT_EQ(G().ChangedEvent().PendingCount(), 0); // nobody listens yet
    Turn(editor->StepKnob, "20");
    EXPECT_EQ(stepChanges.count, 0);

    // The host changed the setting: the knob shows it.
    G().target.smoothness = 0.75;
    // The setting is written first and announced second, because the knob reads the setting again
    // when the notification arrives.
    smooth.NotifyChanged();
    EXPECT_EQ(ZCaptions::GetText(editor->SmoothKnob->GetCaption()).ToStdString(),
              editor->SmoothKnob->GetValue()->GetText().ToStdString());
    // The host and its four parameters are local variables, while the editor belongs to the
    // fixture and outlives them. Detaching here keeps the editor from holding pointers to
    // destroyed objects.
    editor->AttachHost(nullptr);
}

TEST_F(EditorTest, AnElementInAParentWithoutALayoutFailsNamingItAndStaysLoose) {
    InstallDialogs();
    auto* bare = new ZGenericControl(window.get(), ZString("Bare"));
    // The control itself sits in a layout but has none of its own, which is the condition under
    // test for the children created in it.
    window->Layouts.back()->InsertControl(bare);
    for (const char* element : {"signalgeneratoreditor", "grapheditor", "filelistbox", "fileselector"}) {
        SCOPED_TRACE(element);
        // A separate id for each element lets the message check and the lookup afterwards find
        // exactly this round's control.
        const std::string id = std::string("Loose-") + element;
        auto layout = testsupport::ParseXml("<w><" + std::string(element) + " id=\"" + id + "\"/></w>");
        try {
            ZControl::CreateChildren(bare, *layout, true);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining elements are still tested.
            ADD_FAILURE() << "no exception";
        } catch (const ZException& e) {
            const std::string message = e.GetMessage().ToStdString();
            EXPECT_NE(message.find(std::string("\"") + element + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(id), std::string::npos) << message;
        }
        // Built, read and left a child of the parent, in no layout.
        ZControl* control = Find(bare, id.c_str());
        ASSERT_NE(control, nullptr);
        // The exception comes late, after the control was built and had read its id, and it does
        // not undo that work. The parent still has the child, and only the layout link is missing.
        EXPECT_EQ(control->GetParent(), bare);
        EXPECT_EQ(control->OwnerLayout, nullptr);
    }
    EXPECT_NE(dynamic_cast<ZSignalGeneratorEditor*>(Find(bare, "Loose-signalgeneratoreditor")), nullptr);
    EXPECT_NE(dynamic_cast<ZEnvelopeEditorPanel*>(Find(bare, "Loose-grapheditor")), nullptr);
    // A generic element keeps its old way: built and loose, no failure.
    auto plain = testsupport::ParseXml(R"(<w><panel id="LoosePanel"/></w>)");
    EXPECT_NO_THROW(ZControl::CreateChildren(bare, *plain, true));
    ASSERT_NE(Find(bare, "LoosePanel"), nullptr);
    EXPECT_EQ(Find(bare, "LoosePanel")->OwnerLayout, nullptr);
}

TEST_F(EditorTest, FileElementsBuildTheFileControls) {
    InstallDialogs();
    ClearWindow();
    auto layout = testsupport::ParseXml(R"(<w><filelistbox id="Files"/><fileselector id="Picker"/></w>)");
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* files = dynamic_cast<ZFileList*>(Find(window.get(), "Files"));
    auto* picker = dynamic_cast<ZFileSelector*>(Find(window.get(), "Picker"));
    ASSERT_NE(files, nullptr);
    ASSERT_NE(picker, nullptr);
    // These are the options a file selector has when its element names none.
    EXPECT_EQ(picker->GetOptions(), 62);
    // The layout keeps the order of the elements in the markup.
    EXPECT_EQ(window->Layouts.back()->IndexOf(files), 0);
    EXPECT_EQ(window->Layouts.back()->IndexOf(picker), 1);
}

} // namespace
} // namespace generatortest
