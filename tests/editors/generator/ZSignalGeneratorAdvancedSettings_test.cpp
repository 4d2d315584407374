// The advanced settings window on a generator: its controls by name (kinds,
// ranges, defaults, centres, helps), the position box only for a generator
// with a position, the collapsed transformations, the harmonic rows and
// their events, what applies at once and what waits for the editor, the
// custom sample loaded, refused and cleared through the file window, and
// presets that hold the advanced settings alone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "editors/generator/ZSignalGeneratorAdvancedSettings.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZKnob.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZEnableCommand.h"
#include "io/ZXMLItem.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"
#include "values/ZNumericValue.h"
#include "values/ZUnitValues.h"

namespace generatortest {
namespace {

// Opens the advanced settings window on the fixture's generator and counts the change notices the
// window sends. The tests reach the controls by name and read the results from the generator's own
// fields.
class AdvancedSettingsTest : public GeneratorWindowTest {
protected:
    // The window was built on a raw pointer to the generator, so it goes before the base fixture
    // cleans up.
    void TearDown() override {
        settings.reset();
        GeneratorWindowTest::TearDown();
    }
    // Some tests call this repeatedly, since the window has to be built again to pick up settings
    // written before it opened. Each new window gets its own connection to the counter, and
    // pointers to controls of the previous window are dead afterwards.
    ZSignalGeneratorAdvancedSettings* Open() {
        settings = std::make_unique<ZSignalGeneratorAdvancedSettings>(generator.get(), owner);
        settings->OnChange().Connect(&windowChanges, &NotifyCounter::On);
        settings->Size = ZPoint{900, 700};
        Show(settings.get());
        return settings.get();
    }
    // A missing control is recorded as a failure and returned as null. The test is not stopped, so
    // callers that need the control assert it themselves.
    ZValueControl* Value(const char* name) {
        auto* control = dynamic_cast<ZValueControl*>(Find(settings.get(), name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Accepts null and returns null for it, as it does for a value that is not a number of type
    // double. One ASSERT in the caller then covers a missing control and a wrong kind of value.
    static ZNumericValue<double>* Number(ZValueControl* control) {
        return control ? dynamic_cast<ZNumericValue<double>*>(control->GetValue()) : nullptr;
    }
    // Returns null when the control has no command of that name. The command still belongs to the
    // control, so the pointer lasts no longer than the window.
    ZCommand* CommandOf(ZControl* control, const char* name) {
        for (const auto& command : control->Commands())
            if (command->name.Equals(ZString::FromNarrow(name))) return command.get();
        return nullptr;
    }
    // What a click on the command's caption button does.
    static void Run(ZCommand* command, bool checked) {
        // The checked state comes first, because the handler runs inside ExecuteImmediately and
        // has to find the new state already set.
        command->SetChecked(checked);
        ZCommandEventArgs args;
        args.command = command;
        command->OnExecute.ExecuteImmediately(args);
    }
    // Runs the whole queue and returns how many change notices of the window arrived meanwhile. A
    // call empties the queue, so the next one counts only what was posted in between; a result of
    // 0 shows that an action told the editor nothing.
    int32_t Posted() {
        const int32_t before = windowChanges.count;
        ZPendingEventQueue::Global().ExecuteAll();
        return windowChanges.count - before;
    }

    std::unique_ptr<ZSignalGeneratorAdvancedSettings> settings;
    NotifyCounter windowChanges;
};

TEST_F(AdvancedSettingsTest, WindowAndControlTable) {
    Open();
    EXPECT_TRUE(settings->IsWindow());
    EXPECT_EQ(settings->name.ToStdString(), "SignalGenerator_AdvancedSettings");
    EXPECT_EQ(settings->GetTitle().ToStdString(), "Advanced settings");
    EXPECT_EQ(settings->MinClientSize.x, 300);
    EXPECT_FALSE(settings->flags.saveSubControlState);
    EXPECT_EQ(settings->Presets.GetClassName().ToStdString(), "ZOscillator_AdvancedSettings");
    // The window's preset object has to offer commands of its own, not just a class name.
    EXPECT_GT(settings->Presets.GetCommandCount(), 0);
    ASSERT_NE(settings->CloseButton, nullptr);
    auto* close = dynamic_cast<ZButton*>(settings->CloseButton);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(ZCaptions::GetText(close->caption).ToStdString(), "Close");
    for (const char* panel : {"Left", "Right", "Settings", "CustomSample", "Shape", "Harmonics",
                              "PostProcessing", "Transformations"})
        EXPECT_NE(Find(settings.get(), panel), nullptr) << panel;

    struct Row {
        const char* name;
        const char* label; // knobs only
        bool phase;
        double min, max, def, centre;
    };
    // The two-sided ranges from -1 to 1 have their centre at 0.5, and the ranges that begin at 0
    // have it at 0. Rows with a null label are value buttons instead of knobs.
    std::vector<Row> rows = {
        {"Depth", "Depth", false, 0, 1, 0, 0},    {"Phase", "Phase", true, -1, 1, 0, 0.5},
        {"Skew", "Skew", false, -1, 1, 0, 0.5},   {"FullSkew", "Full skew", false, -1, 1, 0, 0.5},
        {"Halve", "Halve", false, -1, 1, 0, 0.5}, {"Offset", "Offset", false, -1, 1, 0, 0.5},
        {"Scale", "Scale", false, 0, 10, 1, 0},   {"F", nullptr, false, -1, 1, 1, 0.5},
    };
    static const char* const numbers[] = {"1", "2", "3", "4", "5", "6", "7"};
    // The rows keep bare pointers into these strings, so the strings must neither move nor go away
    // while the rows are used. A fixed array guarantees that; strings in a growing vector could be
    // moved and leave the pointers dangling.
    static std::string phases[7];
    for (int k = 0; k < 7; ++k) {
        phases[k] = std::string(numbers[k]) + "phase";
        // Each harmonic adds two rows, for example "3" for the level from -1 to 1 and "3phase" for
        // the phase from 0 to 1.
        rows.push_back({numbers[k], nullptr, false, -1, 1, 0, 0.5});
        rows.push_back({phases[k].c_str(), nullptr, true, 0, 1, 0, 0});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZValueControl* control = Value(row.name);
        ZNumericValue<double>* value = Number(control);
        ASSERT_NE(value, nullptr);
        // Checked in both directions: a phase row needs a phase value, and the other rows must not
        // have one.
        EXPECT_EQ(dynamic_cast<ZPhaseValue*>(value) != nullptr, row.phase);
        if (!row.phase) {
            EXPECT_NE(dynamic_cast<ZPercentValue*>(value), nullptr);
        }
        EXPECT_DOUBLE_EQ(value->min, row.min);
        EXPECT_DOUBLE_EQ(value->max, row.max);
        EXPECT_DOUBLE_EQ(value->defaultValue, row.def);
        EXPECT_DOUBLE_EQ(value->origin, row.centre);
        EXPECT_DOUBLE_EQ(value->Get(), row.def); // a fresh generator holds the defaults
        if (row.label) {
            auto* knob = dynamic_cast<ZKnob*>(control);
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(ZCaptions::GetText(knob->label).ToStdString(), row.label);
        } else {
            EXPECT_NE(dynamic_cast<ZValueButton*>(control), nullptr);
        }
    }
    // The harmonic rows have labels of their number; the fundamental its "F".
    for (const char* label : {"FLabel", "1Label", "7Label"})
        EXPECT_NE(dynamic_cast<ZLabel*>(Find(settings.get(), label)), nullptr) << label;

    struct Box {
        const char* name;
        const char* caption;
        // Points at the generator's own flag, so a box is compared with the setting it stands for
        // and the table holds no second copy of the defaults.
        bool* setting;
    } boxes[] = {{"Normalize", "Normalize", &generator->normalize},
                 {"Invert", "Invert", &generator->invert},
                 {"Crossfading", "Enable crossfading", &generator->interpolateShapeChanges},
                 {"Interpolate10", "Interpolate between 1 and 0", &generator->interpolate10}};
    for (const Box& box : boxes) {
        auto* check = dynamic_cast<ZCheckBox*>(Find(settings.get(), box.name));
        ASSERT_NE(check, nullptr) << box.name;
        EXPECT_EQ(ZCaptions::GetText(check->GetCaption()).ToStdString(), box.caption);
        // The state is a number, so it is turned into a boolean before the comparison.
        EXPECT_EQ(check->GetState() != 0, *box.setting) << box.name;
    }
    for (const char* name : {"Load", "Clear"})
        EXPECT_NE(dynamic_cast<ZButton*>(Find(settings.get(), name)), nullptr) << name;

    // Every control and panel of the window explains itself.
    for (const char* name :
         {"Settings",       "Normalize", "Invert",   "Crossfading", "Interpolate10",
          "CustomSample",   "Depth",     "Load",     "Clear",       "Shape",
          "Phase",          "Skew",      "FullSkew", "Halve",       "Harmonics",
          "PostProcessing", "Offset",    "Scale",    "Transform",   "AmplitudeTransform"}) {
        // Only the beginning is compared, as position 0 allows no later match. The full text is
        // printed on failure, to show what the control holds instead.
        const std::string help = Find(settings.get(), name)->HelpText.ToStdString();
        EXPECT_EQ(help.rfind("<name>", 0), 0u) << name << ": " << help;
    }
    EXPECT_EQ(Find(settings.get(), "Invert")->HelpText.ToStdString(),
              "<name>Invert</name> switch simply inverts the output shape vertically.");
    EXPECT_EQ(Find(settings.get(), "Load")->HelpText.ToStdString(),
              "<name>Load sample</name> button displays a file selection window, which lets you select the "
              "custom sample file.");
}

TEST_F(AdvancedSettingsTest, PositionBoxOnlyWithAPositionAndItSetsTheGlobalSwitch) {
    // The limit is 0 itself: -0.001 still counts as no position and 0 already shows the box.
    struct Case {
        double position;
        bool shown;
    } cases[] = {{-1, false}, {-0.001, false}, {0, true}, {2.25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Set before opening, since the box is either built with the window or missing from it.
        generator->highlightPosition = c.position;
        Open();
        auto* box = dynamic_cast<ZCheckBox*>(Find(settings.get(), "Position"));
        EXPECT_EQ(box != nullptr, c.shown);
        if (box) {
            EXPECT_EQ(ZCaptions::GetText(box->GetCaption()).ToStdString(), "Show position");
        }
    }
    // The generator still has position 2.25 from the last case, so the box exists. The switch is
    // global and not part of the generator, and it is turned on before opening so that the box
    // starts checked.
    SetShowHighlightPosition(true);
    Open();
    auto* box = dynamic_cast<ZCheckBox*>(Find(settings.get(), "Position"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetState(), 1);
    box->Toggle();
    // The toggle goes straight to the global switch, which is off again when the test ends.
    EXPECT_FALSE(GetShowHighlightPosition());
    EXPECT_EQ(Posted(), 0); // the Settings boxes tell the editor nothing
}

TEST_F(AdvancedSettingsTest, TransformationsCollapsedWhenBothAreOff) {
    // The panel starts collapsed only when neither transformation is on; one of them is enough to
    // open it.
    struct Case {
        bool shape, amplitude, collapsed;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        // The flags are written before the window opens, because the check is about the state the
        // panel starts in.
        generator->sources.transformEnable = c.shape;
        generator->sources.amplitudeTransformEnable = c.amplitude;
        Open();
        ZControl* panel = settings->TransformationsPanel;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(settings->ClientControl, panel);
        EXPECT_TRUE(panel->flags.collapsable);
        EXPECT_EQ(panel->IsCollapsed(), c.collapsed) << c.shape << c.amplitude;
    }
    // These editors belong to the window of the last round, the one with both transformations on.
    ZEnvelopeEditorPanel* shape = settings->ShapeTransformEditor;
    ZEnvelopeEditorPanel* amplitude = settings->AmplitudeTransformEditor;
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(amplitude, nullptr);
    EXPECT_EQ(shape->name.ToStdString(), "Transform");
    EXPECT_EQ(amplitude->name.ToStdString(), "AmplitudeTransform");
    EXPECT_EQ(ZCaptions::GetText(shape->GetCaption()).ToStdString(), "Shape");
    EXPECT_EQ(ZCaptions::GetText(amplitude->GetCaption()).ToStdString(), "Amplitude");
    // The editors work on the generator's own curves by address, so an edit needs no copying back.
    EXPECT_EQ(shape->layer.GetEnvelope(), &generator->sources.transformCurve);
    EXPECT_EQ(amplitude->layer.GetEnvelope(), &generator->sources.amplitudeTransformCurve);
    EXPECT_EQ(shape->graphEditor->MinClientSize, (ZControl::Pair{220, 220}));
    EXPECT_EQ(amplitude->graphEditor->MinClientSize, (ZControl::Pair{220, 220}));
}

TEST_F(AdvancedSettingsTest, EnableCommandsCarryIconAndApplyTheirSetting) {
    Open();
    struct Case {
        ZControl* control;
        // The setting is the flag the user edits. The member pointer next to it names the same
        // flag in the current settings, for the one case where there is such a second copy to
        // compare.
        bool* setting;
        bool ZShapeSettings::*current; // null for the sources' flags
    } cases[] = {
        {Find(settings.get(), "PostProcessing"), &generator->target.postEnable, &ZShapeSettings::postEnable},
        {settings->ShapeTransformEditor, &generator->sources.transformEnable, nullptr},
        {settings->AmplitudeTransformEditor, &generator->sources.amplitudeTransformEnable, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->name.ToStdString());
        auto* enable = dynamic_cast<ZEnableCommand*>(CommandOf(c.control, "Enable"));
        ASSERT_NE(enable, nullptr);
        EXPECT_EQ(ZCaptions::GetText(enable->caption).ToStdString(), "Enable");
        EXPECT_EQ(enable->caption->stdIcon, 47);
        // The feature is off at first, and its inner controls are disabled along with it. Running
        // the command has to turn both around.
        EXPECT_FALSE(c.control->flags.enabledSubControls);
        Run(enable, true);
        EXPECT_TRUE(*c.setting);
        EXPECT_TRUE(c.control->flags.enabledSubControls);
        // The two transformations live in the sources, which have no separate current copy, so for
        // them the flag above is the whole result.
        if (c.current) {
            EXPECT_TRUE(generator->current.*c.current); // applied at once
        }
        // Counted in each round, which also empties the queue before the next command runs.
        EXPECT_EQ(Posted(), 1);
    }
    // The default style carries the icon.
    ASSERT_NE(settings->GetStyle(), nullptr);
    ZCommand* wrap = CommandOf(Find(settings.get(), "PostProcessing"), "Wrap");
    ASSERT_NE(wrap, nullptr);
    EXPECT_TRUE(wrap->IsCheckable());
    // A plain checkable command, not an enabling one. It too has to reach the target and the
    // current settings at once.
    Run(wrap, true);
    EXPECT_TRUE(generator->target.postWrap);
    EXPECT_TRUE(generator->current.postWrap);
}

TEST_F(AdvancedSettingsTest, HarmonicRowsRaiseTheirEventWithTheRow) {
    Open();
    // The counters keep the number of calls and the last argument, so both the raising and the row
    // passed with it can be checked.
    GeneratorEventCounter levels, phases;
    generator->Event(14).Connect(&levels, &GeneratorEventCounter::On);
    generator->Event(15).Connect(&phases, &GeneratorEventCounter::On);
    for (int k = 0; k < 7; ++k) {
        const std::string number = std::to_string(k + 1);
        ZValueControl* level = Value(number.c_str());
        ZValueControl* phase = Value((number + "phase").c_str());
        ASSERT_NE(level, nullptr);
        ASSERT_NE(phase, nullptr);
        // Slot 0 holds the control's place in the rows: in row 3, where k is 2, the level has 4
        // and the phase has 5. Halving gives the row back and the remainder tells level from
        // phase. The -1 stands for a missing entry, because 0 is the valid place of the first
        // level.
        EXPECT_EQ(level->attachments.GetValue(0, -1), 2 * k);
        EXPECT_EQ(phase->attachments.GetValue(0, -1), 2 * k + 1);
        // Levels are typed in percent, so 50 becomes 0.5.
        ASSERT_TRUE(level->GetValue()->SetFromText(ZString("50")));
        level->ExecuteOnChange();
        EXPECT_EQ(levels.count, k + 1);
        EXPECT_EQ(levels.last, k);
        EXPECT_DOUBLE_EQ(generator->target.harmonicAmplitude[k], 0.5);
        // Typed in degrees: 90 is a quarter turn.
        ASSERT_TRUE(phase->GetValue()->SetFromText(ZString("90")));
        // Checked before the change is announced: typing already writes the target, and the
        // announcement only raises the event.
        EXPECT_DOUBLE_EQ(generator->target.harmonicPhase[k], 0.25);
        phase->ExecuteOnChange();
        EXPECT_EQ(phases.count, k + 1);
        EXPECT_EQ(phases.last, k);
    }
    // Seven rows with two changes each. The notices are not merged while they wait, so all 14
    // arrive in one run.
    EXPECT_EQ(Posted(), 14);
    // The phase knob reads degrees as well, so 90 gives 0.25 here too, although its range goes
    // from -1 to 1.
    ASSERT_TRUE(Value("Phase")->GetValue()->SetFromText(ZString("90")));
    EXPECT_DOUBLE_EQ(generator->target.phase, 0.25);
    // -90 would be -0.25, below this row's minimum. The call still returns true, because the
    // clamped 0 differs from the 0.25 left by the loop.
    EXPECT_TRUE(Value("2phase")->GetValue()->SetFromText(ZString("-90")));
    EXPECT_DOUBLE_EQ(generator->target.harmonicPhase[1], 0); // clamped to 0..1
}

TEST_F(AdvancedSettingsTest, WhatAppliesAtOnceAndWhatWaitsForTheEditor) {
    Open();
    // Each counter listens to one event of the generator, so a control that raised another one
    // would leave its own counter short.
    GeneratorEventCounter inverts, skews, depth;
    generator->Event(8).Connect(&inverts, &GeneratorEventCounter::On);
    generator->Event(5).Connect(&skews, &GeneratorEventCounter::On);
    generator->Event(9).Connect(&depth, &GeneratorEventCounter::On);
    // A copy is needed, since the next rendering writes over the generator's table.
    std::vector<float> before(generator->Table(), generator->Table() + 8192);

    // "Invert" renders at once, raises the invert event and tells the editor nothing.
    auto* invert = dynamic_cast<ZCheckBox*>(Find(settings.get(), "Invert"));
    ASSERT_NE(invert, nullptr);
    invert->Toggle();
    EXPECT_TRUE(generator->invert);
    EXPECT_EQ(inverts.count, 1);
    // Takes every 64th of the 8192 entries, which makes 128. An inverted entry added to its old
    // value gives about 0, so all 128 have to pass; the small tolerance allows for rounding.
    int32_t flipped = 0;
    for (int i = 0; i < 8192; i += 64)
        flipped += std::fabs(generator->Table()[i] + before[i]) < 1e-5f;
    EXPECT_EQ(flipped, 128);
    EXPECT_EQ(Posted(), 0);

    // A shape knob edits the target, raises its event and posts the window's
    // change; the editor commits (nothing here does).
    ZValueControl* skew = Value("Skew");
    ASSERT_TRUE(skew->GetValue()->SetFromText(ZString("25")));
    skew->ExecuteOnChange();
    EXPECT_DOUBLE_EQ(generator->target.skew, 0.25);
    // The target has moved to 0.25 while the current settings stay at 0, because the knob leaves
    // the commit to whoever receives the window's change.
    EXPECT_DOUBLE_EQ(generator->current.skew, 0);
    EXPECT_EQ(skews.count, 1);
    EXPECT_EQ(Posted(), 1);

    // "F" applies at once.
    ZValueControl* fundamental = Value("F");
    ASSERT_TRUE(fundamental->GetValue()->SetFromText(ZString("50")));
    fundamental->ExecuteOnChange();
    EXPECT_DOUBLE_EQ(generator->sources.fundamental, 0.5);
    // The skew was still waiting from the step above. Applying the fundamental commits the whole
    // target, so the skew is carried along.
    EXPECT_DOUBLE_EQ(generator->current.skew, 0.25); // committed with it
    EXPECT_EQ(Posted(), 1);

    // The value is not moved here: announcing a change is enough to raise the event.
    Value("Depth")->ExecuteOnChange();
    EXPECT_EQ(depth.count, 1);
}

TEST_F(AdvancedSettingsTest, ActualisedByTheAdvancedSettingsEvent) {
    Open();
    ZValueControl* halve = Value("Halve");
    // Written behind the control's back, so the caption goes stale. The first comparison proves
    // that it really is, without which the second would show nothing.
    generator->target.halve = -0.5;
    EXPECT_NE(ZCaptions::GetText(halve->GetCaption()).ToStdString(),
              halve->GetValue()->GetText().ToStdString());
    ZSignalGeneratorEventArgs args;
    // Raising this event makes the window refresh its controls, after which the caption agrees
    // with the value again.
    generator->Event(20).ExecuteImmediately(args);
    EXPECT_EQ(ZCaptions::GetText(halve->GetCaption()).ToStdString(),
              halve->GetValue()->GetText().ToStdString());
}

TEST_F(AdvancedSettingsTest, CustomSampleLoadedRefusedAndCleared) {
    const std::string saw = Sox("saw.wav", {"0.1", "sawtooth", "100"});
    // Cut off inside the format chunk, so the file has a proper beginning but cannot be read as
    // sound.
    disk.WriteFile("cut.wav", testsupport::ReadFileBytes(saw).substr(0, 30));
    Open();
    ZControl* depth = Find(settings.get(), "Depth");
    ZControl* clear = Find(settings.get(), "Clear");
    // These two make sense only with a sample and are switched on and off together. The "Load"
    // button is not among them, as it has to work while there is no sample.
    ASSERT_EQ(settings->CustomSampleControls, (std::vector<ZControl*>{depth, clear}));
    EXPECT_FALSE(depth->IsEnabled());
    EXPECT_FALSE(clear->IsEnabled());

    {
        ModalAnswerer answerer(*headless);
        // The answer is queued before the call, because LoadCustomSample returns only after its
        // file window has been dealt with.
        Pick(answerer, saw, "Load a custom sample");
        settings->LoadCustomSample();
        EXPECT_TRUE(answerer.Done());
    }
    EXPECT_TRUE(generator->sources.customLoaded);
    EXPECT_TRUE(depth->IsEnabled());
    EXPECT_TRUE(clear->IsEnabled());
    EXPECT_EQ(Posted(), 1);
    // Kept as a copy, so that the table can be compared entry by entry after the refused file.
    std::vector<float> loaded(generator->sources.customTable, generator->sources.customTable + 8192);
    // A rising saw: the middle of its single cycle lies above its start.
    EXPECT_GT(loaded[6000], loaded[1000]);

    // A file cut short is reported by its path and keeps the sample in use.
    {
        const std::string bad = disk.Sub("cut.wav");
        ModalAnswerer answerer(*headless);
        Pick(answerer, bad, "Load a custom sample");
        std::string error;
        // Queued after the pick, in the order in which the two windows appear. The text of the
        // error window is stored in the string.
        AnswerError(answerer, &error);
        settings->LoadCustomSample();
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(error, "Error loading file \"" + bad + "\".");
        EXPECT_TRUE(generator->sources.customLoaded);
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), generator->sources.customTable));
        // A refused file changes nothing, so no change notice goes out either.
        EXPECT_EQ(Posted(), 0);
    }
    // Cancelled: nothing changes.
    {
        ModalAnswerer answerer(*headless);
        // Ends the file window with the result for cancelling, without picking a file.
        answerer.End("File_AudioFileAnalysis", 2);
        settings->LoadCustomSample();
        EXPECT_TRUE(answerer.Done());
        EXPECT_TRUE(generator->sources.customLoaded);
    }

    // Input right after a window hid is dropped.
    headless->AdvanceTime(ModalAnswerer::kReactionMs);
    // The click goes through the input path and not straight to the handler, so it also needs the
    // button to be enabled, as it is while a sample is loaded.
    testsupport::TestInput(*headless, settings.get()).ClickControl(clear);
    // A button's click is posted; its handler posts the window's change.
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_FALSE(generator->sources.customLoaded);
    EXPECT_FALSE(depth->IsEnabled());
    EXPECT_FALSE(clear->IsEnabled());
    // The run above handled the click, and the notice posted by its handler was left for the next
    // run. That is why it is still counted here.
    EXPECT_EQ(Posted(), 1);
}

TEST_F(AdvancedSettingsTest, PresetsHoldTheAdvancedSettingsAlone) {
    Open();
    generator->target.skew = 0.3;
    generator->target.postEnable = true;
    generator->target.harmonicAmplitude[2] = -0.4;
    ZXMLItem preset;
    // Saved while the window's settings differ from the defaults, so that a load which did nothing
    // could not pass.
    ASSERT_TRUE(settings->SavePreset(preset, 1, settings.get(), true, ZString("Mine")));

    // Elsewhere: other advanced settings, and the shape, depths and mode moved on.
    generator->target.skew = 0;
    generator->target.postEnable = false;
    generator->target.harmonicAmplitude[2] = 0;
    // The next four belong to the generator but not to this window's presets. They get values of
    // their own, so that a preset which held more than it should would show by overwriting them.
    generator->target.position = 13;
    generator->target.envelopeDepth = 0.6;
    generator->target.stepDepth = 0.7;
    generator->mode = ZSignalGenerator::kModeHarmonics;
    windowChanges.count = 0;

    ASSERT_TRUE(settings->LoadPreset(preset));
    EXPECT_DOUBLE_EQ(generator->target.skew, 0.3);
    EXPECT_TRUE(generator->target.postEnable);
    EXPECT_DOUBLE_EQ(generator->target.harmonicAmplitude[2], -0.4);
    EXPECT_DOUBLE_EQ(generator->current.skew, 0.3); // committed
    EXPECT_DOUBLE_EQ(generator->target.position, 13);
    EXPECT_DOUBLE_EQ(generator->target.envelopeDepth, 0.6);
    EXPECT_DOUBLE_EQ(generator->target.stepDepth, 0.7);
    EXPECT_EQ(generator->mode, ZSignalGenerator::kModeHarmonics);
    // The controls show it.
    EXPECT_EQ(ZCaptions::GetText(Value("Skew")->GetCaption()).ToStdString(),
              Value("Skew")->GetValue()->GetText().ToStdString());
    // The enabled state of the inner controls has to follow the loaded flag, just as it does when
    // the command is run by hand.
    EXPECT_TRUE(Find(settings.get(), "PostProcessing")->flags.enabledSubControls);
    // The load is announced once as a whole, not once for each setting it brings.
    EXPECT_EQ(Posted(), 1);
}

} // namespace
} // namespace generatortest
