#pragma once
// What the signal generator's windows share: the numbers of the generator's
// events that editors raise and listen to, the host rule, the detection mode
// value of the harmonics generator, and small builders for knobs, value
// buttons and the forwarding of a control's change to a generator event.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "gui/tree/ZControl.h"
#include "values/ZEnumValue.h"
#include "values/ZNumericValue.h"

class ZKnob;
class ZValueButton;
class ZParameterValue;

// The generator's events (ZSignalGenerator::Event) by what they announce.
// The generator posts only kChangedEvent and kTableRenderedEvent itself;
// the editors raise the others for every view of the same generator.
namespace zgenevent {
enum : int32_t {
    kShape = 0,
    kCustomDepth = 1, // the custom shape's depth ("EnvelopeDepth")
    kStepDepth = 2,
    kSmoothness = 3,
    kPhase = 4,
    kSkew = 5,
    kFullSkew = 6,
    kHalve = 7,
    kInvert = 8,
    kCustomSampleDepth = 9,
    kPostScale = 10,
    kPostAdd = 11,
    kStepValue = 12,
    kStepType = 13,
    kHarmonicLevel = 14, // argument: the row of the added harmonic
    kHarmonicPhase = 15,
    kHarmonicsGenerator = 16, // the harmonics generator's settings
    kMagnitudes = 17,
    kPhases = 18,
    kShapeSettings = 19, // the three settings blocks
    kAdvancedSettings = 20,
    kHarmonicsSettings = 21,
    kStepRefresh = 30, // the step sequence changed elsewhere
};
} // namespace zgenevent

// True when a host applies the generator's edits: the generator has one and
// its "Assignable" is on. The editors then post the change and commit nothing.
inline bool DefersToHost(const ZSignalGenerator& generator) {
    return generator.editorData != nullptr && generator.assignable;
}

namespace zgenwin {
constexpr int32_t kCaptionSmall = 1, kCaptionNormal = 2;
inline ZString S(const char* text) {
    return ZString::FromNarrow(text);
}
} // namespace zgenwin

// Raises the generator's event at once with the argument in the first word.
void RaiseGeneratorEvent(ZSignalGenerator& generator, int32_t index, int64_t argument = 0);

// The pitch detection mode of the sample analysis: "Quick", "Accurate by
// detection", "Accurate by pitch"; an empty or unknown name reads as the
// last, which is also the default.
class ZDetectionModeValue : public ZNamedEnumValue {
public:
    // Clamps the bound integer into 0..2.
    explicit ZDetectionModeValue(const ZValueRef<int32_t>& ref = ZValueRef<int32_t>(2));

    static const ZNameList& Names();
};

// Raises a generator event whenever a control changes; the window keeps it.
class ZGeneratorEventForwarder : public ZEventReceiver {
public:
    ZGeneratorEventForwarder(ZSignalGenerator* generator, int32_t index)
        : generator(generator), index(index) {}
    void OnControlChange(ZNotifyEventArgs& args);

    ZSignalGenerator* generator;
    int32_t index;
};

// A window's forwarders, made as the controls are connected.
class ZGeneratorForwarders {
public:
    void Connect(ZControl* control, ZSignalGenerator* generator, int32_t index);
    void Connect(ZEvent<ZNotifyEventArgs>& event, ZSignalGenerator* generator, int32_t index);

private:
    std::vector<std::unique_ptr<ZGeneratorEventForwarder>> forwarders_;
};

// A double setting shown as a knob or a value button: range, default and,
// for bipolar values, the centre the bar starts from (a fraction 0..1; a
// negative one leaves the value's own).
struct ZKnobSpec {
    double min, max, defaultValue;
    double centre = -1;
};
// Applies the range, default and centre to a floating value.
void ConfigureValue(ZNumericValue<double>& value, const ZKnobSpec& spec);

// A knob of the parent's last layout (or of a new top side layout when it
// has none), owning its value, labelled with the caption.
ZKnob* AddKnob(ZControl* parent, const ZString& name, const ZString& caption, ZParameterValue* value);
// A value button owning its value, not yet placed.
ZValueButton* AddValueButton(ZControl* parent, const ZString& name, ZParameterValue* value);
// Puts the control into the parent's last layout, making a top side layout
// when there is none.
void PlaceInLastLayout(ZControl* parent, ZControl* control);
// Every control below the window reads its setting again, and the enable
// commands follow their state.
void ActualiseControls(ZControl* window);
