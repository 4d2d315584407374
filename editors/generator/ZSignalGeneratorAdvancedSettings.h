#pragma once
// ZSignalGeneratorAdvancedSettings: the window "SignalGenerator_AdvancedSettings"
// ("Advanced settings") of the signal generator editor. It edits the
// generator's advanced settings in place: normalisation, inversion,
// crossfading, the position indicator, the wrap-around interpolation, the
// custom sample, the shape transformations, seven added harmonics, the
// post-processing and the two transformation envelopes. Its change event is
// its output to the editor; presets of their own class hold the advanced
// settings alone.

#include <cstdint>
#include <vector>

#include "editors/generator/ZGeneratorWindowSupport.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"

class ZCommand;
class ZEnvelopeEditorPanel;
class ZSignalGenerator;

class ZSignalGeneratorAdvancedSettings : public ZControl {
public:
    // A window of its own owned by the owner's window (the editor's).
    ZSignalGeneratorAdvancedSettings(ZSignalGenerator* generator, ZControl* owner);
    ~ZSignalGeneratorAdvancedSettings() override;

    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override;

    // The edited settings become the ones in use and the table is rendered.
    void ApplySettings();
    // Commit, render, the custom-sample controls by whether a sample is
    // loaded, repaint, and the window's change posted.
    void RefreshGenerator();
    // "Load sample": a file into a fresh buffer, which becomes the custom
    // sample only when it loaded; the previous one stays otherwise.
    void LoadCustomSample();
    void ClearCustomSample();

    ZSignalGenerator* Generator;
    ZEnvelopeEditorPanel* ShapeTransformEditor = nullptr;
    ZEnvelopeEditorPanel* AmplitudeTransformEditor = nullptr;
    std::vector<ZControl*> CustomSampleControls;
    ZPresetManager Presets;

    // Owned by the tree; kept for the handlers and the tests.
    ZControl* TransformationsPanel = nullptr;
    ZControl* CloseButton = nullptr;

private:
    void BuildSettingsPanel(ZControl* left);
    void BuildCustomSamplePanel(ZControl* left);
    void BuildShapePanel(ZControl* left);
    void BuildHarmonicsPanel(ZControl* right);
    void BuildPostProcessingPanel(ZControl* right);
    void BuildTransformations();
    ZEnvelopeEditorPanel* AddTransformEditor(ZControl* panel, const ZString& name, const ZString& caption,
                                             ZEnvelope* envelope, bool* enable, const ZString& help);
    // A control's change goes on to the window's change event.
    void Forward(ZControl* control);
    void ForwardCommand(ZCommand* command);

    void OnForwardedChange(ZNotifyEventArgs& args);
    void OnApplyChange(ZNotifyEventArgs& args);
    void OnPositionChange(ZNotifyEventArgs& args);
    void OnCommandExecuted(ZCommandEventArgs& args);
    // The harmonic rows carry 2k (level) and 2k + 1 (phase) under tag 0.
    void ForwardHarmonicChange(ZNotifyEventArgs& args);
    void OnLoadClicked(ZControlEventArgs& args);
    void OnClearClicked(ZControlEventArgs& args);
    void OnGeneratorRefresh(ZSignalGeneratorEventArgs& args);

    ZGeneratorForwarders forwarders_;
    uint8_t showPosition_ = 0; // the box's byte; the setting is process-wide
};
