// The step sequencer: its controls with and without a generator, the
// "Off" quantization, quantised and fine (Ctrl) drags, right-click resets,
// the random draws, Cancel, the bars, and the preset keys with what comes
// from outside held to its ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZRandom.h"
#include "editors/graph/ZStepSequence.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZKnob.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/editors/graph/GraphTestSupport.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/support/TestInput.h"

namespace stepsequencetest {

using testsupport::FindControl;

// Open builds the sequencer either on the fixture's own count and values or on the fields of a
// ZSignalGenerator. StepPoint and Values go through the layer, so the same test code works for
// both bindings.
class StepSequenceTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        GlobalSettings().enableOpenGL = 0;
        GlobalSettings().rightClickDefault = false;
        // A fixed seed makes the random draws repeatable. RandomValuesFollowTheSharedState starts
        // its own copy of the state from the same 12345, so the two numbers must stay equal.
        RandomState = 12345;
    }
    void TearDown() override {
        // The sequence holds pointers into the generator, so it has to go first. Both are released
        // before the base TearDown instead of waiting for the member destructors, which run only
        // after it.
        sequence.reset();
        generator.reset();
        GlobalSettings().rightClickDefault = false;
        ControlTest::TearDown();
    }
    void Open(bool withGenerator) {
        if (withGenerator) {
            // A generator that a test has already made is kept with its settings. That is how the
            // Cancel test gets its shapes and values in place before the sequence opens. A new one
            // gets 8 steps, the same as count below.
            if (!generator) {
                generator = std::make_unique<ZSignalGenerator>();
                generator->sources.stepCount = 8;
            }
            sequence = std::make_unique<ZStepSequence>(
                window.get(), ZString("SignalGenerator_StepSequencer"), ZString("Step sequencer"),
                &generator->sources.stepCount, generator->target.stepValue, generator.get());
        } else {
            // Without a generator the sequence edits the fixture's members directly, so a test can
            // read count and values without going through the layer.
            sequence = std::make_unique<ZStepSequence>(window.get(), ZString("EnvelopeStepSequencerEditor"),
                                                       ZString("Step sequencer"), &count, values);
        }
        sequence->Size = ZPoint{700, 560};
        Show(sequence.get());
        // StepPoint asks the layer for pixels straight after Open, so the mapping from axis to
        // plot has to be current here and not only after a first paint.
        sequence->layer.UpdateMapping(sequence->graph);
    }
    // The window point over step i at the value-axis fraction.
    ZPoint StepPoint(int32_t i, double fraction) {
        // The x is the centre of the step, so rounding to a whole pixel can't slip into a
        // neighbour: step 2 of 8 lies at 2.5 / 8 = 0.3125 of the plot. A fraction of 0 is the
        // bottom of the value axis and 1 the top, and adding the graph's Origin turns graph pixels
        // into window points.
        ZStepGraph& layer = sequence->layer;
        const int32_t n = layer.StepCount();
        ZGraphEditor* g = sequence->graph;
        return ZPoint{g->Origin.x + (int32_t)std::lround(layer.ToPixelX((i + 0.5) / n)),
                      g->Origin.y + (int32_t)std::lround(layer.ToPixelY(fraction))};
    }
    testsupport::TestInput In() { return testsupport::TestInput(*headless, sequence.get()); }
    // The array the layer is bound to: the fixture's values or the generator's target.stepValue,
    // depending on how Open was called.
    double* Values() { return sequence->layer.values; }

    int32_t count = 8;
    double values[32] = {};
    // Declared before the sequence so that it is also destroyed after it, should the members be
    // cleaned up without TearDown.
    std::unique_ptr<ZSignalGenerator> generator;
    std::unique_ptr<ZStepSequence> sequence;
};

// The range is 1 to 100 and the word stands in for 1 alone. Items count from the minimum, so item
// 0 is the value 1 and reads "Off", while item 1 is the value 2. The normalized ends 0 and 1 map
// to 1 and 100 in the same way.
TEST(SpecialIntegerValueTest, TheSpecialValueReadsAsItsWord) {
    int32_t q = 1;
    ZSpecialIntegerValue value(ZValueRef<int32_t>::Share(&q), 1, 100, 1, ZString("Off"));
    EXPECT_EQ(value.GetText().ToStdString(), "Off");
    EXPECT_EQ(graphtest::Text(value.GetItemCaption(0)), "Off");
    EXPECT_EQ(graphtest::Text(value.GetItemCaption(1)), "2");
    q = 7;
    EXPECT_EQ(value.GetText().ToStdString(), "7");
    EXPECT_EQ(value.NormalizedToText(0).ToStdString(), "Off");
    EXPECT_EQ(value.NormalizedToText(1).ToStdString(), "100");
}

// The bare sequence is checked first, then the one with a generator, because the type buttons, the
// quantization and the random commands must exist only in the second.
TEST_F(StepSequenceTest, ControlsWithoutAndWithAGenerator) {
    Open(false);
    EXPECT_EQ(sequence->GetTitle().ToStdString(), "Step sequencer");
    EXPECT_EQ(sequence->ClientControl, sequence->graph);
    EXPECT_EQ(sequence->graph->MinClientSize, (ZControl::Pair{300, 200}));
    EXPECT_EQ(sequence->graph->xSubdivisions, 0);
    EXPECT_EQ(sequence->graph->viewFlags & (ZGraphEditor::kShowZoomerX | ZGraphEditor::kShowZoomerY), 0);
    ASSERT_NE(FindControl(sequence.get(), "Count"), nullptr);
    EXPECT_EQ(sequence->countValue->min, 2);
    EXPECT_EQ(sequence->countValue->max, 32);
    EXPECT_EQ(FindControl(sequence.get(), "Quantization"), nullptr);
    EXPECT_EQ(FindControl(sequence.get(), "Types"), nullptr);
    EXPECT_EQ(FindControl(sequence.get(), "RandomValues"), nullptr);
    EXPECT_TRUE(sequence->presets.GetClassName().Equals(ZString("ZStepSequence")));
    // Steps numbered from 1 at their boundaries; percent from -100 to 100.
    EXPECT_EQ(sequence->stepGrid.GetTickCount(), 9);
    // Eight steps have nine boundaries, so the last caption is 9 although there is no ninth step:
    // it marks the end of step eight.
    EXPECT_EQ(graphtest::Text(sequence->stepGrid.GetTick(0).caption), "1");
    EXPECT_EQ(graphtest::Text(sequence->stepGrid.GetTick(8).caption), "9");
    EXPECT_EQ(sequence->graph->leftGrid, &sequence->percentGrid);
    EXPECT_EQ(graphtest::Text(sequence->percentGrid.GetTick(0).caption), "-100%");
    EXPECT_DOUBLE_EQ(sequence->graph->leftMin, -1);
    EXPECT_DOUBLE_EQ(sequence->layer.minimumValue, -1);
    EXPECT_DOUBLE_EQ(sequence->layer.maximumValue, 1);
    // Open builds the new sequence before the assignment drops the old one. Without this reset
    // both would be alive on the same window for a moment.
    sequence.reset();

    Open(true);
    // Shapes run from 0 to 36. Each needs a button and an icon, and the missing "Type37" below
    // fixes the upper end.
    for (int32_t shape = 0; shape < 37; ++shape) {
        const std::string name = "Type" + std::to_string(shape);
        ASSERT_NE(FindControl(sequence.get(), name.c_str()), nullptr) << name;
        ASSERT_NE(sequence->icons[shape], nullptr);
    }
    EXPECT_EQ(FindControl(sequence.get(), "Type37"), nullptr);
    ASSERT_NE(FindControl(sequence.get(), "Quantization"), nullptr);
    ASSERT_NE(FindControl(sequence.get(), "RandomValues"), nullptr);
    ASSERT_NE(FindControl(sequence.get(), "RandomShapes"), nullptr);
    // The command is searched for by name, so its place in the list is free to change.
    bool base = false;
    for (const auto& command : sequence->Commands())
        base |= command->name.Equals(ZString("StepBaseLowest"));
    EXPECT_TRUE(base);
    // The generator's base-on-lowest flag is on by default: the axis starts at 0.
    EXPECT_DOUBLE_EQ(sequence->graph->leftMin, 0);
    EXPECT_EQ(graphtest::Text(sequence->percentGrid.GetTick(0).caption), "0%");
    // Shape 0 is constant 1: a full column, the same for every pixel.
    const ZBitmap& icon = *sequence->icons[0];
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);
}

// Two levels over the range -1 to 1 leave just the two ends, so whatever a click or a random draw
// gives must land on one of them.
TEST_F(StepSequenceTest, QuantizationTwoMakesEveryValueAnEnd) {
    Open(true);
    generator->sources.stepQuantization = 2;
    // The field is written past the controls, so UpdateGrids has to carry it over: it copies the
    // quantization to the layer and swaps the percent grid for the level grid.
    sequence->UpdateGrids();
    EXPECT_EQ(sequence->layer.quantization, 2);
    EXPECT_EQ(sequence->graph->leftGrid, &sequence->levelGrid);
    ASSERT_EQ(sequence->levelGrid.GetTickCount(), 2);
    EXPECT_EQ(graphtest::Text(sequence->levelGrid.GetTick(1).caption), "1");
    // Base on 0% changes nothing of the value range, only the axis.
    generator->sources.stepBaseLowest = false;
    sequence->UpdateGrids();
    // The value axis has just changed, so the mapping is refreshed before StepPoint turns
    // fractions into pixels.
    sequence->layer.UpdateMapping(sequence->graph);

    // 0.45 and 0.55 lie close to the middle on either side. Unquantized they would give about -0.1
    // and 0.1, so they show that the snapping works there and not just near the ends.
    for (double fraction : {0.1, 0.45, 0.55, 0.9}) {
        In().Click(StepPoint(2, fraction));
        const double v = Values()[2];
        EXPECT_TRUE(v == -1 || v == 1) << fraction << " gave " << v;
    }
    // The draws must pass through the same quantization as the clicks.
    sequence->RandomValues();
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(Values()[i] == -1 || Values()[i] == 1) << i;

    // A quantization of 1 means none. The fraction 0.6 then gives -1 + 0.6 * 2 = 0.2, and the
    // tolerance takes up the rounding of the click to a whole pixel.
    generator->sources.stepQuantization = 1;
    sequence->UpdateGrids();
    EXPECT_EQ(sequence->quantizationValue->GetText().ToStdString(), "Off");
    In().Click(StepPoint(2, 0.6));
    EXPECT_NEAR(Values()[2], 0.2, 0.02);
    EXPECT_NE(Values()[2], 1);
}

// The test repeats the draw with its own state and expects equal bits, so a change to the formula,
// the order of the draws or their number shows up here.
TEST_F(StepSequenceTest, RandomValuesFollowTheSharedState) {
    Open(false);
    uint64_t state = 12345;
    sequence->RandomValues();
    for (int32_t i = 0; i < 8; ++i) {
        // StepRandom advances the state it is given, so calling it once per step keeps this copy
        // in line with the shared one.
        const uint32_t r = StepRandom(state);
        // The largest draw is sent to 0, since dividing it would give exactly 1. That keeps u at 0
        // or above and below 1 before it is spread over -1 to 1.
        const double u = r == 0xFFFFFFFFu ? 0.0 : r / 4294967295.0;
        // The value passes through float before it is stored as a double. The comparison is exact,
        // so it would fail on the lost digits without the same cast.
        EXPECT_EQ(Values()[i], (double)(float)(u * 2 - 1)) << i;
    }
    EXPECT_EQ(Values()[8], 0); // only the steps in use
    // Equal states mean that eight numbers were drawn, one for each step in use, and nothing else
    // took from the generator.
    EXPECT_EQ(RandomState.load(), state);
}

// The press picks the step, and from then on only the vertical movement counts, at a thousandth of
// the value range per pixel.
TEST_F(StepSequenceTest, CtrlDragKeepsEditingTheFirstStepAtATenthOfAPercentPerPixel) {
    Open(false);
    for (int32_t i = 0; i < 8; ++i)
        values[i] = 0;
    const ZPoint from = StepPoint(0, 0.5);
    In().Press(from, kModifierCtrl);
    EXPECT_EQ(values[0], 0); // no movement yet
    // The pointer ends over step 3 but only 10 pixels higher, which separates the two questions:
    // which step is edited, and by how much.
    ZPoint to = StepPoint(3, 0.5);
    to.y = from.y - 10;
    In().MoveTo(to, (uint8_t)(kButtonLeft | kModifierCtrl));
    In().Release(to, kModifierCtrl);
    // Ten pixels at 0.001 each, times the range of 2 from -1 to 1, give 0.02.
    EXPECT_NEAR(values[0], 10 * 0.001 * 2, 1e-6);
    EXPECT_EQ(values[3], 0);
    // The locked step keeps its number after the release, so leftDrag is the one that tells
    // whether a drag is still going on.
    EXPECT_EQ(sequence->layer.pointers[0].lockedStep, 0);
    EXPECT_FALSE(sequence->layer.pointers[0].leftDrag);

    // Without Ctrl the step under the pointer takes the absolute value.
    In().Click(StepPoint(5, 1.0));
    EXPECT_DOUBLE_EQ(values[5], 1);
}

// The same click does two things depending on rightClickDefault: it opens a menu with one item, or
// it resets the step at once. Either way the value becomes 0, whatever the height of the click.
TEST_F(StepSequenceTest, RightClickResetsOrOffersTheDefaultMenu) {
    Open(false);
    values[4] = 0.75;
    // RightClickDefault off: the plain right click opens the menu.
    controltest::RecordingMenus menus;
    // The recorder is a local object installed for the whole program, so the standard service is
    // put back once the menu part is done.
    ZStandardControls::Set(&menus);
    // An answer of 0 stands for a menu closed without a choice, which must leave the value alone.
    // An answer of 1 picks the first item.
    menus.answer = 0;
    In().RightClick(StepPoint(4, 0.2));
    ASSERT_EQ(menus.listed.size(), 1u);
    EXPECT_EQ(menus.listed[0][0].caption.ToStdString(), "Default value");
    EXPECT_EQ(menus.listed[0].size(), 1u); // no help text on the graph
    EXPECT_EQ(values[4], 0.75);
    menus.answer = 1;
    In().RightClick(StepPoint(4, 0.2));
    EXPECT_EQ(values[4], 0);
    ZStandardControls::Set(&GetStandardControlsService());

    // On: at once, and Ctrl opens the menu instead.
    GlobalSettings().rightClickDefault = true;
    values[6] = -0.5;
    // A height of 0.9 would mean 0.8 if the click set a value, so the 0 shows that it is a reset.
    In().RightClick(StepPoint(6, 0.9));
    EXPECT_EQ(values[6], 0);
}

// Cancel has to bring back the count, all 32 values and all 32 types as they were when the
// sequence opened, not just the steps in use.
TEST_F(StepSequenceTest, CancelAfterRandomShapesRestoresTypesAndValues) {
    // The generator is filled before Open, because the state at opening is what Cancel returns to.
    generator = std::make_unique<ZSignalGenerator>();
    generator->sources.stepCount = 8;
    for (int32_t i = 0; i < 32; ++i) {
        generator->target.stepValue[i] = 0.25;
        generator->sources.stepShapes[i] = i % 3;
    }
    Open(true);
    sequence->RandomShapes();
    sequence->RandomValues();
    bool typesMoved = false;
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_GE(generator->sources.stepShapes[i], 0);
        EXPECT_LT(generator->sources.stepShapes[i], 37);
        // One changed type is enough, as a draw may well hit the old one. With the fixed seed the
        // outcome is the same on every run.
        typesMoved |= generator->sources.stepShapes[i] != i % 3;
    }
    EXPECT_TRUE(typesMoved);
    // The count is changed as well, behind the controls, so that Cancel has to restore it too.
    generator->sources.stepCount = 20;
    testsupport::TestInput in(*headless, sequence.get());
    in.ClickControl(sequence->cancelButton);
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(generator->sources.stepShapes[i], i % 3) << i;
        EXPECT_EQ(generator->target.stepValue[i], 0.25) << i;
    }
    EXPECT_EQ(generator->sources.stepCount, 8);
    // Apply rendered from the restored steps.
    EXPECT_EQ(generator->current.stepValue[0], 0.25);
}

// Painting with a selected type writes the shape along with the value for the steps the drag
// crosses, step 2 in the middle included. The neighbours 0 and 4 keep the default shape 0.
TEST_F(StepSequenceTest, ASelectedTypeGoesWithEveryPaintedStep) {
    Open(true);
    sequence->layer.selectedType = 5;
    In().Drag(StepPoint(1, 0.8), StepPoint(3, 0.8), 8);
    for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(generator->sources.stepShapes[i], 5) << i;
    EXPECT_EQ(generator->sources.stepShapes[0], 0);
    EXPECT_EQ(generator->sources.stepShapes[4], 0);
}

TEST_F(StepSequenceTest, BarsOnePerStepFromTheBaseline) {
    Open(false);
    for (int32_t i = 0; i < 8; ++i)
        values[i] = i % 2 ? 0.5 : -0.5;
    graphtest::RecordingSoftwareDrawer drawer(sequence->graph);
    sequence->layer.Paint(sequence->graph, &drawer);
    ASSERT_EQ(drawer.fills.size(), 8u);
    const ZRect& plot = sequence->graph->plot;
    const int32_t middle = (int32_t)std::lround(sequence->layer.ToPixelY(0.5));
    for (size_t i = 0; i < 8; ++i) {
        const ZRect& bar = drawer.fills[i];
        EXPECT_GE(bar.left, plot.left);
        EXPECT_LE(bar.right, plot.right);
        // Odd steps hold 0.5 and stand on the baseline with their bottom edge. Even steps hold
        // -0.5 and hang from it by their top edge.
        if (i % 2)
            EXPECT_EQ(bar.bottom, middle) << i;
        else
            EXPECT_EQ(bar.top, middle) << i;
        if (i) {
            EXPECT_GT(bar.left, drawer.fills[i - 1].right) << "a gap between bars";
        }
    }
}

TEST_F(StepSequenceTest, WaveformOfAGeneratorFollowsItsSteps) {
    Open(true);
    // All steps have the default shape 0, a constant 1, so the wave simply follows the step
    // values: high for the first half and low for the second. The first point must then lie at the
    // top of the axis and the last at the bottom.
    for (int32_t i = 0; i < 8; ++i)
        generator->target.stepValue[i] = i < 4 ? 1 : -1;
    graphtest::RecordingSoftwareDrawer drawer(sequence->graph);
    sequence->layer.Paint(sequence->graph, &drawer);
    const ZStepWaveformGraph& layer = sequence->layer;
    ASSERT_GT(layer.points.Count(), 10);
    EXPECT_NEAR(layer.points[0].y, layer.ToPixelY(1.0), 1e-9);
    EXPECT_NEAR(layer.points[layer.points.Count() - 1].y, layer.ToPixelY(0.0), 1e-9);
}

// Count and all 32 items are written even though only four steps are in use. A quantization of 1
// and a type of 0 are defaults and are left out, so loading has to supply them again.
TEST_F(StepSequenceTest, PresetsRoundTripWithTheirDefaults) {
    Open(true);
    generator->sources.stepCount = 4;
    for (int32_t i = 0; i < 32; ++i)
        generator->target.stepValue[i] = i / 64.0;
    generator->sources.stepShapes[1] = 7;
    ZXMLItem saved;
    ASSERT_TRUE(sequence->SavePreset(saved, 0, sequence.get(), true, ZString()));
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("Count")).ToStdString(), "4");
    EXPECT_FALSE(saved.HasAttribute(ZHashedName("Quantization")));
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_TRUE(saved.HasAttribute(ZHashedName(ZString("Item") + ZString::FromSignedInteger(i)))) << i;
    EXPECT_FALSE(saved.HasAttribute(ZHashedName("Types0")));
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("Types1")).ToStdString(), "7");

    // Besides checking that 6 is written, this leaves the generator at 6, so the load below has to
    // bring the missing attribute back to 1 and can't pass by leaving it untouched.
    generator->sources.stepQuantization = 6;
    ZXMLItem withQuantization;
    sequence->SavePreset(withQuantization, 0, sequence.get(), true, ZString());
    EXPECT_EQ(withQuantization.GetAttributeText(ZHashedName("Quantization")).ToStdString(), "6");

    // Back into a fresh state: a preset without "Quantization" loads 1.
    generator->sources.stepCount = 9;
    std::memset(generator->target.stepValue, 0, sizeof(generator->target.stepValue));
    std::memset(generator->sources.stepShapes, 0, sizeof(generator->sources.stepShapes));
    ASSERT_TRUE(sequence->LoadPreset(saved));
    EXPECT_EQ(generator->sources.stepCount, 4);
    EXPECT_EQ(generator->sources.stepQuantization, 1);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(generator->target.stepValue[i], i / 64.0) << i;
    EXPECT_EQ(generator->sources.stepShapes[1], 7);
    // Four steps have five boundaries: loading also rebuilds the grid and doesn't only set the
    // count.
    EXPECT_EQ(sequence->stepGrid.GetTickCount(), 5);
}

// Presets come from files and the clipboard: what indexes arrays or builds
// labels is held to its range, and values that are not numbers count as 0.
TEST_F(StepSequenceTest, OutsidePresetsAreHeldToTheirRanges) {
    // Count and quantization are given as text, the form they have in a preset file.
    struct Case {
        const char* count;
        const char* quantization;
        int32_t wantCount, wantQuantization;
    };
    const Case cases[] = {
        {"1000", "5000", 32, 100},
        {"-4", "0", 2, 1},
        {"1", "-70000", 2, 1},
        {"16", "100", 16, 100},
    };
    // Both bindings take the same presets. The generator is reset as well, because Open would
    // otherwise go on using the old one with its values.
    for (bool withGenerator : {false, true}) {
        sequence.reset();
        generator.reset();
        Open(withGenerator);
        for (const Case& c : cases) {
            ZXMLItem preset;
            preset.SetAttribute(ZHashedName("Count"), ZVariant(ZString::FromNarrow(c.count)));
            preset.SetAttribute(ZHashedName("Quantization"), ZVariant(ZString::FromNarrow(c.quantization)));
            preset.SetAttribute(ZHashedName("Item0"), ZVariant(ZString("nan")));
            // A decimal comma is read like a point, so this must give 0.5.
            preset.SetAttribute(ZHashedName("Item1"), ZVariant(ZString("0,5")));
            // A type outside 0 to 36 becomes 0 and isn't moved to the nearest end: 99 gives 0, not
            // 36. The 36 in "Types2" is the last one accepted.
            preset.SetAttribute(ZHashedName("Types0"), ZVariant(ZString("99")));
            preset.SetAttribute(ZHashedName("Types1"), ZVariant(ZString("-3")));
            preset.SetAttribute(ZHashedName("Types2"), ZVariant(ZString("36")));
            sequence->LoadPreset(preset);
            EXPECT_EQ(*sequence->layer.count, c.wantCount) << c.count;
            // The quantization is held to 1 to 100 without a generator too, where there is no
            // control to show it.
            EXPECT_EQ(*sequence->quantizationValue->ref.target, c.wantQuantization) << c.quantization;
            EXPECT_EQ(sequence->layer.quantization, c.wantQuantization);
            EXPECT_EQ(Values()[0], 0);
            EXPECT_EQ(Values()[1], 0.5);
            if (withGenerator) {
                EXPECT_EQ(generator->sources.stepShapes[0], 0);
                EXPECT_EQ(generator->sources.stepShapes[1], 0);
                EXPECT_EQ(generator->sources.stepShapes[2], 36);
            }
        }
    }
}

} // namespace stepsequencetest

namespace stepsequencetest {

// A legacy sub-item without its "value" refuses the whole preset: nothing
// of it reaches the sequence, so no type outside 0..36 is left behind.
TEST(StepSequencePresetTest, ARefusedPresetLeavesTheSequenceAlone) {
    // The starting values all differ from those in the preset, so any part that was written before
    // the refusal would show.
    int32_t count = 8, quantization = 3;
    double values[32];
    int32_t types[32];
    for (int32_t i = 0; i < 32; ++i)
        values[i] = 0.5, types[i] = 2;
    ZXMLItem preset(ZString("preset"));
    preset.SetAttribute(ZHashedName("Count"), ZVariant::FromInt32(4));
    preset.SetAttribute(ZHashedName("Item0"), ZVariant::FromDouble(-1));
    preset.SetAttribute(ZHashedName("Types0"), ZVariant::FromInt32(99));
    // An attribute would be the usual form. This sub-item is the legacy one, and it has no
    // "value", which is what makes the read throw.
    preset.AddSubItem(ZString("Types1"));
    ZXMLSerializeContext reading{0, &preset};
    // The count and the first item are valid on their own. That they still don't arrive shows that
    // the results are handed over only after the whole preset has been read.
    EXPECT_THROW(SerializeStepSequence(reading, count, values, quantization, types), ZException);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(quantization, 3);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(types[0], 2);
    // Without types the same document reads.
    SerializeStepSequence(reading, count, values, quantization, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(quantization, 1);
    EXPECT_EQ(values[0], -1);
}

} // namespace stepsequencetest

namespace stepsequencetest {

// One turn of the count knob must rebuild the grid, announce the steps through the generator and
// raise a single change of the window.
TEST_F(StepSequenceTest, TheCountKnobRebuildsTheStepGridAndApplies) {
    Open(true);
    controltest::ChangeCounter windowChanges;
    sequence->OnChange().Connect(&windowChanges, &controltest::ChangeCounter::On);
    int32_t stepEvents = 0;
    struct StepListener : ZEventReceiver {
        int32_t* count;
        void On(ZSignalGeneratorEventArgs&) { ++*count; }
    } listener;
    listener.count = &stepEvents;
    generator->Event(12).Connect(&listener, &StepListener::On);
    // Setting the value through its reference tells nobody, so the knob's change is raised by
    // hand, as a user's turn would do.
    sequence->countValue->ref.Set(5);
    sequence->countKnob->ExecuteOnChange();
    EXPECT_EQ(sequence->stepGrid.GetTickCount(), 6);
    EXPECT_EQ(graphtest::Text(sequence->stepGrid.GetTick(5).caption), "6");
    EXPECT_EQ(stepEvents, 5); // Apply announces every step in use
    // Five step events still make just one change for whoever listens to the window.
    EXPECT_EQ(windowChanges.count, 1);
    // The listener is local to the test while the generator lives on until TearDown, so it is
    // detached here.
    generator->Event(12).Disconnect(&listener);
}

} // namespace stepsequencetest
