// The step sequencer and custom shape windows on a generator: names,
// captions, helps, the generator's data edited in place with the change
// reaching the window's listeners, the custom shape's own preset class and
// its beat grid of 17 ticks read as beats 1 to 5.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editors/generator/ZGeneratorShapeWindows.h"
#include "gui/markup/ZCaptions.h"
#include "tests/editors/generator/GeneratorWindowFixture.h"

namespace generatortest {
namespace {

class ShapeWindowsTest : public GeneratorWindowTest {};

TEST_F(ShapeWindowsTest, StepSequencerEditsTheGeneratorsSteps) {
    generator->sources.stepCount = 12;
    auto steps = std::make_unique<ZStepSequencerEditor>(owner, generator.get());
    NotifyCounter changes;
    steps->OnChange().Connect(&changes, &NotifyCounter::On);
    GeneratorEventCounter stepEvents;
    generator->Event(12).Connect(&stepEvents, &GeneratorEventCounter::On);
    steps->Size = ZPoint{600, 500};
    Show(steps.get());

    EXPECT_EQ(steps->name.ToStdString(), "SignalGenerator_StepSequencer");
    EXPECT_EQ(steps->GetTitle().ToStdString(), "Step sequencer");
    EXPECT_EQ(steps->HelpText.ToStdString().rfind(
                  "<name>Signal generator step sequencer editor</name> controls the "
                  "step sequencer shape.",
                  0),
              0u);
    EXPECT_EQ(steps->layer.values, generator->target.stepValue);
    EXPECT_EQ(steps->layer.count, &generator->sources.stepCount);
    EXPECT_EQ(steps->layer.generator, generator.get());
    EXPECT_EQ(steps->layer.owner, owner);
    ASSERT_NE(steps->countValue, nullptr);
    EXPECT_EQ(steps->countValue->Get(), 12);
    EXPECT_EQ(steps->countValue->min, 2);
    EXPECT_EQ(steps->countValue->max, 32);

    // An edit goes straight into the generator's target and on to the listeners.
    steps->layer.SetStepValue(3, 0.5);
    steps->layer.NotifyStepChanged(3);
    EXPECT_FLOAT_EQ((float)generator->target.stepValue[3], 0.5f);
    EXPECT_EQ(stepEvents.count, 1);
    EXPECT_EQ(stepEvents.last, 3);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ShapeWindowsTest, CustomShapeEditorOnTheEnvelopeWithItsBeatGrid) {
    auto shape = std::make_unique<ZCustomShapeEditor>(owner, generator.get());
    shape->Size = ZPoint{600, 600};
    Show(shape.get());
    EXPECT_EQ(shape->name.ToStdString(), "SignalGenerator_EnvelopeEditor");
    EXPECT_EQ(shape->GetTitle().ToStdString(), "Edit the signal shape");
    EXPECT_EQ(shape->HelpText.ToStdString().rfind(
                  "<name>Signal generator custom shape editor</name> controls the custom shape.", 0),
              0u);
    EXPECT_EQ(shape->Generator, generator.get());
    EXPECT_EQ(shape->layer.GetEnvelope(), &generator->sources.shapeEnvelope);
    // Its own preset store; the presets still go to the envelope layer.
    EXPECT_EQ(shape->presets.GetClassName().ToStdString(), "ZOscillatorCustomShape");
    EXPECT_EQ(shape->presets.GetOwner(), &shape->layer);

    ZGraphEditor* graph = shape->graphEditor;
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->xGrid, &shape->BeatGrid);
    EXPECT_DOUBLE_EQ(graph->xMin, 1);
    EXPECT_DOUBLE_EQ(graph->xMax, 5);
    ZString text;
    ASSERT_NE(graph->xFormatter, nullptr);
    graph->xFormatter(text, graph, 2.126);
    EXPECT_EQ(text.ToStdString(), "2.13");
    graph->xFormatter(text, graph, 1);
    EXPECT_EQ(text.ToStdString(), "1.00");

    // 16 ticks a sixteenth apart from 0, then the end at 1.
    const ZGraphGrid& grid = shape->BeatGrid;
    ASSERT_EQ(grid.GetTickCount(), 17);
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(grid.GetTick(i).value, i * 0.0625);
        const std::string label = ZCaptions::GetText(grid.GetTick(i).caption).ToStdString();
        const std::string beat = std::to_string(i / 4 + 1);
        EXPECT_EQ(label, i % 4 == 0 ? beat : beat + "." + std::to_string(i % 4 + 1));
    }
    EXPECT_DOUBLE_EQ(grid.GetTick(16).value, 1);
    EXPECT_EQ(ZCaptions::GetText(grid.GetTick(16).caption).ToStdString(), "");

    // An edit of the envelope reaches the window's listeners.
    NotifyCounter changes;
    shape->OnChange().Connect(&changes, &NotifyCounter::On);
    shape->layer.NotifyPointChanged(1);
    EXPECT_EQ(changes.count, 1);
    shape.reset();
}

} // namespace
} // namespace generatortest
