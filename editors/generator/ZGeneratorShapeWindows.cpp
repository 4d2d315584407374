/*
 * Builds the two windows by handing their base classes the addresses of the generator's own step
 * data and shape envelope, so edits land there without a copy step. The custom shape window also
 * lends its graph a beat grid and an axis formatter, and its destructor takes the grid back.
 */
#include "editors/generator/ZGeneratorShapeWindows.h"

#include "audio/generator/ZSignalGenerator.h"
#include "editors/generator/ZGeneratorWindowSupport.h"

using namespace zgenwin;

ZStepSequencerEditor::ZStepSequencerEditor(ZControl* editor, ZSignalGenerator* generator)
    : ZStepSequence(editor, S("SignalGenerator_StepSequencer"), S("Step sequencer"),
                    &generator->sources.stepCount, generator->target.stepValue, generator, editor) {
    SetHelp(S(
        "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have "
        "various numbers of steps each with a different value and shape. Rectangular shapes are rough; the "
        "<reference>Smoothness</reference> parameter of the editor smooths them at a small CPU cost."));
}

ZStepSequencerEditor::~ZStepSequencerEditor() = default;

void FormatTwoDecimals(ZString& out, ZGraphEditor* editor, double value) {
    (void)editor;
    out = ZString::FromDouble(value, 2);
}

ZCustomShapeEditor::ZCustomShapeEditor(ZControl* editor, ZSignalGenerator* generator)
    : ZEnvelopeEditor(editor, S("SignalGenerator_EnvelopeEditor"), S("Edit the signal shape"),
                      &generator->sources.shapeEnvelope),
      Generator(generator) {
    SetHelp(S(
        "<name>Signal generator custom shape editor</name> controls the custom shape. You can edit virtually "
        "any shape that you can imagine and then blend it with the standard shapes, the step sequencer "
        "etc."));
    // Its own store, apart from the other envelope editors'.
    presets.Setup(S("ZOscillatorCustomShape"), ZString());
    // The generator keeps one rendered table: the period reads as beats 1 to 5.
    if (graphEditor) {
        // The graph keeps a plain pointer to a member of this window. With the axis from 1 to 5,
        // the middle of the period reads as 1 + 0.5 * 4 = 3.
        graphEditor->xGrid = &BeatGrid;
        graphEditor->xFormatter = &FormatTwoDecimals;
        graphEditor->xMin = 1;
        graphEditor->xMax = 5;
    }
}

ZCustomShapeEditor::~ZCustomShapeEditor() {
    // BeatGrid is destroyed before the base class part, so the graph must let go of it first. The
    // comparison leaves a grid set by someone else in place.
    if (graphEditor && graphEditor->xGrid == &BeatGrid) graphEditor->xGrid = nullptr;
}
