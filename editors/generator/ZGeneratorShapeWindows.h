#pragma once
// The two graph windows of the signal generator editor: the step sequencer
// on the generator's step data, and the custom shape editor on its custom
// shape envelope, read against a grid of beats. Both edit the generator in
// place; their change events reach the editor.

#include "editors/graph/ZEnvelopeEditor.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZStepSequence.h"

class ZSignalGenerator;

class ZStepSequencerEditor : public ZStepSequence {
public:
    // The window "SignalGenerator_StepSequencer" over the editor's window,
    // on the generator's step count, values and types.
    ZStepSequencerEditor(ZControl* editor, ZSignalGenerator* generator);
    ~ZStepSequencerEditor() override;
};

class ZCustomShapeEditor : public ZEnvelopeEditor {
public:
    // The window "SignalGenerator_EnvelopeEditor" on the generator's custom
    // shape; presets of their own class "ZOscillatorCustomShape".
    ZCustomShapeEditor(ZControl* editor, ZSignalGenerator* generator);
    ~ZCustomShapeEditor() override;

    ZSignalGenerator* Generator;
    // Four beats of four sixteenths over the period, then the end.
    ZGraphGrid BeatGrid;
};

// A value with two decimals, for the custom shape's horizontal axis.
void FormatTwoDecimals(ZString& out, ZGraphEditor* editor, double value);
