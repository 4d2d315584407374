#pragma once
// The parameters of a host that drives a signal generator (a plug-in's
// automatable parameters) and their link to the controls that show them:
// the control's changes reach the parameter when it asks for them, the
// control's input events reach the parameter's input event, and the
// parameter's changes actualise the control.

#include <cstdint>

#include "base/ZAttachmentTable.h"
#include "base/ZEvent.h"
#include "gui/tree/ZControl.h"

class ZHostParameter : public ZEventReceiver {
public:
    // Bits of flags.
    enum : uint8_t {
        kTakesInput = 0x02,   // the control's input events go to InputEvent
        kTakesChanges = 0x04, // the control's changes go to OnControlChange
    };
    // The attachment tag under which a linked control holds its parameter.
    static constexpr int32_t kTag = ZAttachmentTable<16>::Tag("PARA");

    ~ZHostParameter() override;

    // The control's new value into the parameter, then its events; the
    // default keeps the value's position and announces it.
    virtual void OnControlChange(ZNotifyEventArgs& args);
    // Runs InputEvent at once with the control's input record.
    void OnControlInput(ZInputEventArgs& args);
    // The parameter changed: every linked control actualises.
    void NotifyChanged();

    uint8_t flags = kTakesInput | kTakesChanges;
    double position = 0;
    ZEvent<ZInputEventArgs> InputEvent;
    ZEvent<ZNotifyEventArgs> ChangeEvent;
};

// The parameters of the generator's host that its editor links; editorData
// of a generator with a host points at one.
struct ZSignalGeneratorHost {
    ZHostParameter* shape = nullptr;
    ZHostParameter* customDepth = nullptr;
    ZHostParameter* stepDepth = nullptr;
    ZHostParameter* smoothness = nullptr;
};

// Links the control with the parameter (none: nothing); the control holds
// the parameter under kTag, borrowed.
void LinkParameterControl(ZHostParameter* parameter, ZControl* control);
// The parameter a control was linked with, or none.
ZHostParameter* GetLinkedParameter(const ZControl* control);
