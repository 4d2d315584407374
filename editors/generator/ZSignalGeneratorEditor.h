#pragma once
// ZSignalGeneratorEditor: the control (layout element "signalgeneratoreditor")
// that shows and edits the signal generator it owns: in shape mode the Shape,
// Custom, Step and Smooth knobs with the shape buttons and the "Advanced"
// panel; in harmonics mode the count, the "Generator" and "Random" buttons and
// the "Magnitudes" and "Phases" graphs. It opens the advanced settings, the
// harmonics generator, the step sequencer and the custom shape windows, and
// the signal type menu.
//
// Every edit writes the generator's edited settings through a bound value;
// then, when a host applies the generator's settings ("Assignable" on), the
// change is posted to it, otherwise the settings are committed and the table
// rendered at once.

#include <cstdint>
#include <memory>

#include "editors/generator/ZGeneratorWindowSupport.h"
#include "editors/generator/ZHarmonicBarsLayer.h"
#include "editors/graph/ZGraphGrid.h"
#include "envelope/ZEnvelope.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"
#include "values/ZUnitValues.h"

class ZButton;
class ZCustomShapeEditor;
class ZGraphEditor;
class ZHarmonicsGeneratorWindow;
class ZKnob;
class ZPopupMenu;
class ZSignalGenerator;
class ZSignalGeneratorAdvancedSettings;
class ZStepSequencerEditor;
class ZWaveformView;
struct ZSignalGeneratorHost;

class ZSignalGeneratorEditor : public ZControl {
public:
    static constexpr int32_t kShapeCount = 16;

    ZSignalGeneratorEditor(ZControl* parent, const ZString& name);
    // The windows close and go, the last first; then the layers, the values
    // and the generator.
    ~ZSignalGeneratorEditor() override;

    uint8_t GetResizable(uint8_t* bits) override { return *bits = 3; }
    bool HasClassHelp() override { return true; }
    void UpdateStyle() override;
    void Actualise() override;
    void WriteHelp(ZXMLItem& element) override;
    void ResetToDefaultState() override;
    // The documentation pass: the harmonics panel documented too.
    void Document(ZDocumentationGenerator* run) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Builds every panel, control and connection; flat puts the depth knobs
    // and the "Advanced" panel straight into "Trackers".
    void BuildPanels(ZControl* parent, bool flat);

    // The generator is driven by the host from now on (none: by nobody);
    // the four knobs are linked with the host's parameters, a knob whose
    // parameter the host lacks (or without a host) with none.
    void AttachHost(ZSignalGeneratorHost* host);

    // The settings-changed rule, also run by the handlers that follow it.
    void ApplyOrDefer();
    void UpdateMode();
    void UpdateHarmonicsAxis();
    void ToggleAdvancedSettings();
    void ToggleHarmonicsGenerator();
    void ToggleStepSequencer();
    void ToggleCustomShapeEditor();
    void ShowSignalTypeMenu();
    // The chosen shape of the signal type menu (a result below 0 or above
    // 99 changes nothing).
    void ChooseSignalType(int64_t result);
    // The 16 pictures of the signal type menu, drawn once for the editor.
    ZBitmap* SignalTypeIcon(int32_t shape, ZControl* styleSource);
    ZSignalGenerator& GetGenerator() { return *Generator; }

    // --- Members ---
    ZControl* ModePanels[2] = {};
    ZButton* ModeButtons[2] = {};
    std::unique_ptr<ZBitmap> SignalTypeIcons[kShapeCount];
    ZButton* ConvertButton = nullptr;
    ZWaveformView* Viewer = nullptr;
    ZAlphaMask SinMask, RectMask, TriMask, SawMask;
    std::unique_ptr<ZSignalGenerator> Generator;
    ZKnob* ShapeKnob = nullptr;
    ZKnob* CustomKnob = nullptr;
    ZKnob* StepKnob = nullptr;
    ZKnob* SmoothKnob = nullptr;
    std::unique_ptr<ZSignalShapeValue> ShapeValue;
    std::unique_ptr<ZPercentValue> CustomValue, StepValue, SmoothValue;
    ZHarmonicBarsLayer MagnitudesLayer, PhasesLayer;
    ZGraphEditor* MagnitudesEditor = nullptr;
    ZGraphEditor* PhasesEditor = nullptr;
    ZGraphGrid HarmonicsAxis{ZGraphGrid::kEmpty};
    std::unique_ptr<ZSignalGeneratorAdvancedSettings> AdvancedSettings;
    std::unique_ptr<ZCustomShapeEditor> CustomShapeEditor;
    std::unique_ptr<ZStepSequencerEditor> StepSequencer;
    std::unique_ptr<ZHarmonicsGeneratorWindow> HarmonicsGenerator;
    std::unique_ptr<ZPopupMenu> SignalTypeMenu;
    // The generator's presets as the editor offers them.
    ZPresetManager GeneratorPresets;

private:
    ZControl* BuildNormalPanel(bool flat);
    ZControl* BuildHarmonicsPanel();
    ZKnob* AddDepthKnob(ZControl* panel, const char* name, const char* caption, ZParameterValue* value,
                        int32_t event, const char* help);
    ZButton* AddEditButton(ZControl* panel, int32_t icon, const char* help, bool custom);
    ZGraphEditor* AddHarmonicsGraph(ZControl* panel, const char* name, const char* help, const char* label,
                                    ZHarmonicBarsLayer& layer, float* values, int32_t event);
    void AddPresetButtons(ZControl* panel, ZLayout* layout);
    void RefreshFromGenerator();

    void OnSettingsChanged(ZNotifyEventArgs& args);
    void OnModeButton(ZControlEventArgs& args);
    void OnConvertToHarmonics(ZControlEventArgs& args);
    void OnShapeButton(ZControlEventArgs& args);
    void OnPresetLoaded(ZEventArgs& args);
    void OnHarmonicsCountChange(ZNotifyEventArgs& args);
    void OnHarmonicsEdited(ZNotifyEventArgs& args);
    void OnRandomHarmonics(ZControlEventArgs& args);
    void OnShowSignalTypeMenu(ZControlEventArgs& args);
    void OnSignalTypeChosen(ZNotifyEventArgs& args);
    void OnToggleAdvanced(ZControlEventArgs& args);
    void OnToggleHarmonics(ZControlEventArgs& args);
    void OnToggleStep(ZControlEventArgs& args);
    void OnToggleCustom(ZControlEventArgs& args);
    void OnPresetsClicked(ZControlEventArgs& args);
    void OnRandomizeClicked(ZControlEventArgs& args);
    void DocumentAdvancedSettings(ZControlEventArgs& args);
    void DocumentHarmonicsGenerator(ZControlEventArgs& args);
    void DocumentStepSequencer(ZControlEventArgs& args);
    void DocumentCustomShapeEditor(ZControlEventArgs& args);
    void OnGeneratorRefresh(ZSignalGeneratorEventArgs& args);
    void OnEnvelopeRefresh(ZEnvelopeEventArgs& args);

    ZGeneratorForwarders forwarders_;
};

// The creators of the layout elements "filelistbox", "fileselector",
// "grapheditor" (an envelope panel) and "signalgeneratoreditor"; the
// program's start-up and the tests call it; repeated calls change nothing.
void InstallGeneratorEditorControls();
