#pragma once
// The step sequencer: a modal window that edits a host's step sequence of
// up to 32 values (and, for a signal generator, a shape per step) in a graph
// editor. The window owns nothing of the sequence: every edit goes straight
// into the host's arrays, so a generator hears each change at once, and a
// copy taken at opening goes back on "Cancel".
//
// ZStepGraph is the layer that shows the steps as bars and edits them with
// the mouse; ZStepWaveformGraph paints a generator's rendered steps instead.

#include <cstdint>
#include <memory>

#include "audio/generator/ZSignalShapes.h"
#include "base/ZArray.h"
#include "base/ZEvent.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZGraphLayer.h"
#include "envelope/ZXMLSerializeContext.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"
#include "values/ZIntegerValue.h"

class ZKnob;
struct ZCommandEventArgs;
struct ZSignalGeneratorEventArgs;
class ZSignalGenerator;

// An integer value with one value that reads as a word ("Off" for 1).
class ZSpecialIntegerValue : public ZIntegerValue {
public:
    ZSpecialIntegerValue(const ZValueRef<int32_t>& ref, int32_t min, int32_t max, int32_t special,
                         const ZString& text);
    ZString FormatValue() const override;
    // Option lists ask by position; the special value's option shows the word too.
    ZString NormalizedToText(double position) const override;

    int32_t specialValue;
    ZString specialText;
};

class ZStepGraph : public ZValueGraphLayer {
public:
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kPointerCount = 16;
    // Orientation bits.
    enum : uint8_t {
        kStepsAlongX = 0x01,
        kPlainBarAlpha = 0x02,
    };
    struct PointerState {
        bool leftDrag = false;
        bool rightPress = false;
        int32_t lockedStep = -1;
    };

    ZStepGraph();
    ~ZStepGraph() override;

    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;
    int32_t OnEvent(ZGraphEditor* editor, ZInputEvent& event) override;
    int32_t GetCursorAt(ZGraphEditor* editor, ZPoint point, ZControl* window) override;

    // The host's count limited to 0..32 (0 without a host).
    int32_t StepCount() const;
    // With a generator and a selected type, the step takes that type first
    // (and the generator hears it); the value is kept at float precision.
    void SetStepValue(int32_t step, double value);
    void ResetStep(ZGraphEditor* editor, int32_t step);
    // The step under the point (editor coordinates), or -1.
    int32_t StepAt(ZPoint at) const;
    // The value at the point: clamped to the range, on a level when quantised.
    double ValueAt(ZPoint at) const;
    double Quantize(double value) const;
    // The fraction of the range a value takes (0 for an empty range).
    double ValueFraction(double value) const;
    // Fires the change event at once with the step's index.
    void NotifyStepChanged(int32_t step);

    double* values = nullptr;              // the host's 32 values
    int32_t* count = nullptr;              // the host's step count
    ZSignalGenerator* generator = nullptr; // none for a plain sequence
    ZControl* owner = nullptr;
    int32_t selectedType = -1;
    double minimumValue = 0, maximumValue = 1, defaultValue = 0;
    int32_t quantization = 1;
    int32_t secondColorIndex = 4;
    uint8_t barAlphaFactor = 220;
    PointerState pointers[kPointerCount];
    ZPoint lastPosition;
    ZEvent<ZNotifyEventArgs> changeEvent; // argument: the step index
    uint8_t orientation = kStepsAlongX | kPlainBarAlpha;

protected:
    void PaintBars(ZGraphEditor* editor, ZDrawer* drawer);

private:
    // Fractions of the view along the step and the value axis.
    double StepFraction(ZPoint at) const;
    double ValueAxisFraction(ZPoint at) const;
    int32_t OnRightPath(ZGraphEditor* editor, ZInputEvent& event, ZPoint at);
    int32_t OnDrag(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at);
};

class ZStepWaveformGraph : public ZStepGraph {
public:
    ZStepWaveformGraph();
    ~ZStepWaveformGraph() override;
    // Bars without a generator; with one its rendered steps.
    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;

    std::unique_ptr<float[]> buffer;
    ZPointDArray points;
};

// The step-sequence preset keys: "Count", "Quantization" (when not 1),
// "Item0" to "Item31" always, and with types "Types" + i where not 0.
// Reading holds the count to 2..32, the quantization to 1..100 and types to
// 0..36, and reads a value that is no number as 0.
void SerializeStepSequence(ZXMLSerializeContext& context, int32_t& count, double* values,
                           int32_t& quantization, int32_t* types);

class ZStepSequence : public ZControl {
public:
    static constexpr int32_t kMaxSteps = ZStepGraph::kMaxSteps;

    // The count and the 32 values are the host's; with a generator its step
    // types, quantization and base flag are edited too.
    ZStepSequence(ZControl* parent, const ZString& name, const ZString& caption, int32_t* count,
                  double* values, ZSignalGenerator* generator = nullptr, ZControl* generatorEditor = nullptr);
    ~ZStepSequence() override;

    // --- ZPresetTarget ---
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override;
    // The step-sequence keys; reading clamps what came from outside.
    void Serialize(ZXMLSerializeContext& context);

    // After every change through the window's controls.
    void Apply();
    void UpdateGrids();
    // Random values (on the quantization levels) and, with a generator,
    // random shapes; then Apply.
    void RandomValues();
    void RandomShapes();
    // Puts the copy taken at opening back, then Apply.
    void RestoreBackup();

    ZPresetManager presets;
    double backupValues[kMaxSteps] = {};
    int32_t backupTypes[kMaxSteps] = {};
    int32_t backupCount = 0;
    ZGraphEditor* graph = nullptr;    // owned by the tree
    ZKnob* countKnob = nullptr;       // owned by the tree
    ZControl* cancelButton = nullptr; // owned by the tree
    std::unique_ptr<ZIntegerValue> countValue;
    ZGraphGrid stepGrid, percentGrid, levelGrid;
    std::unique_ptr<ZBitmap> icons[kStepShapeCount];
    int32_t ownQuantization = 1;
    std::unique_ptr<ZSpecialIntegerValue> quantizationValue;
    ZKnob* quantizationKnob = nullptr; // with a generator; owned by the tree
    ZStepWaveformGraph layer;

private:
    int32_t* Types() const;
    bool BaseOnLowest() const;
    void BuildTypeButtons();
    void BuildTypeIcon(int32_t shape);
    void OnLayerChange(ZNotifyEventArgs& args);
    void OnCountChange(ZNotifyEventArgs& args);
    void OnQuantizationChange(ZNotifyEventArgs& args);
    void OnBaseChange(ZCommandEventArgs& args);
    void OnTypeClicked(ZControlEventArgs& args);
    void OnRandomValuesClicked(ZControlEventArgs& args);
    void OnRandomShapesClicked(ZControlEventArgs& args);
    void OnCancelClicked(ZControlEventArgs& args);
    void OnGeneratorRefresh(ZSignalGeneratorEventArgs& args);
};
