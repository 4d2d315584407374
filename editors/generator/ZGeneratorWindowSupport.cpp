/*
 * Supplies the plumbing between the generator's controls and its events. A control's change runs
 * through a forwarder into RaiseGeneratorEvent, which makes the generator the sender, so views
 * need to listen only to the generator. The builders set ranges and place controls, and
 * ActualiseControls brings a window back in step with its settings.
 */
#include "editors/generator/ZGeneratorWindowSupport.h"

#include "gui/controls/ZKnob.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZEnableCommand.h"
#include "gui/tree/ZLayout.h"

void RaiseGeneratorEvent(ZSignalGenerator& generator, int32_t index, int64_t argument) {
    ZSignalGeneratorEventArgs args;
    args.sender = &generator;
    args.words[0] = argument;
    // The arguments live on this stack frame, which suits an event carried out before the call
    // returns.
    generator.Event(index).ExecuteImmediately(args);
}

// --- The detection mode ---

const ZNameList& ZDetectionModeValue::Names() {
    // Both objects are static because the list refers to the array and callers get a reference to
    // the list.
    static const char* const names[3] = {GetPitchDetectionModeName(0), GetPitchDetectionModeName(1),
                                         GetPitchDetectionModeName(2)};
    static const ZNameList list{"pitchdetectionmode", names, 3, 2, &GetPitchDetectionModeIndex};
    return list;
}

ZDetectionModeValue::ZDetectionModeValue(const ZValueRef<int32_t>& ref) : ZNamedEnumValue(ref, Names()) {}

// --- Forwarding ---

void ZGeneratorEventForwarder::OnControlChange(ZNotifyEventArgs& args) {
    RaiseGeneratorEvent(*generator, index, args.argument);
}

void ZGeneratorForwarders::Connect(ZControl* control, ZSignalGenerator* generator, int32_t index) {
    Connect(control->OnChange(), generator, index);
}

void ZGeneratorForwarders::Connect(ZEvent<ZNotifyEventArgs>& event, ZSignalGenerator* generator,
                                   int32_t index) {
    // The event is given the forwarder's address. Holding it by unique_ptr keeps that address
    // fixed when the vector grows.
    auto forwarder = std::make_unique<ZGeneratorEventForwarder>(generator, index);
    event.Connect(forwarder.get(), &ZGeneratorEventForwarder::OnControlChange);
    forwarders_.push_back(std::move(forwarder));
}

// --- Builders ---

void ConfigureValue(ZNumericValue<double>& value, const ZKnobSpec& spec) {
    value.SetRange(spec.min, spec.max);
    value.defaultValue = spec.defaultValue;
    // A centre of 0 is a real setting, so only negative values, such as the default -1, leave the
    // origin untouched.
    if (spec.centre >= 0) value.origin = spec.centre;
}

void PlaceInLastLayout(ZControl* parent, ZControl* control) {
    // Placement follows the order of building: a control joins whichever layout the parent added
    // last.
    ZLayout* layout = parent->Layouts.empty() ? ZLayout::Make<ZSideLayout>(parent, ZSideLayout::kTop)
                                              : parent->Layouts.back().get();
    layout->InsertControl(control);
}

ZKnob* AddKnob(ZControl* parent, const ZString& name, const ZString& caption, ZParameterValue* value) {
    auto* knob = new ZKnob(parent, name, value, true);
    knob->SetLabel(ZCaptionPtr(caption));
    PlaceInLastLayout(parent, knob);
    return knob;
}

ZValueButton* AddValueButton(ZControl* parent, const ZString& name, ZParameterValue* value) {
    return new ZValueButton(parent, name, value, true);
}

void ActualiseControls(ZControl* window) {
    // Works depth first, so a child's descendants and commands are updated before the child
    // itself. The window passed in is not actualised, but its own enable commands are
    // synchronised.
    for (ZControl* child : window->GetChildren()) {
        ActualiseControls(child);
        child->Actualise();
    }
    for (const auto& command : window->Commands())
        if (auto* enable = dynamic_cast<ZEnableCommand*>(command.get())) enable->Synchronise();
}
