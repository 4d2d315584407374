#pragma once
// ZHarmonicsGeneratorWindow: the window "SignalGenerator_Harmonics_Generator"
// ("Harmonics generator") of the signal generator editor. It edits the
// settings from which the generator makes its 256 harmonics: the seeded
// generator, the post-processor and the sample analyzer, which extracts
// harmonics from one period of an audio file at a position the user drags.
// The analysed file and its period are the generator's buffers; the window
// shows them. Presets of their own class hold the harmonics generator's
// settings alone.

#include <cstdint>

#include "editors/generator/ZGeneratorWindowSupport.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZPositionMarkerLayer.h"
#include "editors/graph/ZSampleGraphLayer.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"

class ZAudioSamples;
class ZEdit;
class ZGraphEditor;
class ZKnob;
class ZSignalGenerator;
class ZSwitcher;

class ZHarmonicsGeneratorWindow : public ZControl {
public:
    // A window of its own owned by the editor's window; the editor hears
    // every regeneration through its change event.
    ZHarmonicsGeneratorWindow(ZSignalGenerator* generator, ZControl* editor);
    ~ZHarmonicsGeneratorWindow() override;

    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override;
    void PostProcessRandomPreset() override;

    // The harmonics made again and the change posted; with apply the edited
    // settings are committed as well.
    void Regenerate(bool apply);
    // A new seed from the shared random generator; always committed.
    void NewSeed();
    // The loaded sample analysed again at the marker's position.
    void Reanalyse();
    // "Load file": the chosen file becomes the analysed sample only when it
    // loaded; a failing one keeps the previous sample.
    void AnalyseAudioFile();
    // The sample named by "SampleFilePath" loaded again, silently: a path
    // that is empty or fails to load leaves the buffer empty.
    void ReloadAnalysisSample();
    // The analyzer's controls follow whether a sample is loaded.
    void UpdateSampleControls();
    // After the randomiser applied a random preset: all generator settings
    // random and no sample.
    void RandomizeAfterPreset();
    bool SampleLoaded() const;

    ZSignalGenerator* Generator;
    ZControl* Owner;
    ZSampleGraphLayer SampleLayer, PeriodLayer;
    ZGraphEditor* SampleGraph = nullptr; // owned by the tree, as the controls below
    ZGraphEditor* PeriodGraph = nullptr;
    ZEdit* LogEdit = nullptr;
    ZKnob* SampleRatioKnob = nullptr;
    ZKnob* AveragingKnob = nullptr;
    ZSwitcher* DetectionModeSwitcher = nullptr;
    ZAudioSamples* AnalysedSample;
    ZAudioSamples* AnalysedPeriod;
    ZPositionMarkerLayer PositionMark;
    ZGraphGrid AmplitudeGrid;
    ZPresetManager Presets;
    ZControl* CloseButton = nullptr;

private:
    void BuildGeneratorPanels();
    void BuildSampleAnalyzer();
    ZGraphEditor* AddSampleGraph(ZControl* panel, const char* name, const char* caption, const char* help);

    void OnGeneratorChange(ZNotifyEventArgs& args);
    void OnAnalysisChange(ZNotifyEventArgs& args);
    void OnNewSeedClicked(ZControlEventArgs& args);
    void OnLoadFileClicked(ZControlEventArgs& args);
    void OnGeneratorRefresh(ZSignalGeneratorEventArgs& args);

    ZGeneratorForwarders forwarders_;
};
