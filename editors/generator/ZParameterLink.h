#pragma once
// The parameters of a host that drives a signal generator (a plug-in's
// automatable parameters) and their link to the controls that show them:
// the control's changes reach the parameter when it asks for them, the
// control's input events reach the parameter's input event, and the
// parameter's changes actualise the control. The parameter keeps one link
// record per control: whichever of the two goes first, the other is left
// with no pointer to it.

#include <cstdint>
#include <memory>
#include <vector>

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

    ZHostParameter();
    ~ZHostParameter() override;

    // The control's new value into the parameter, then its events; the
    // default keeps the value's position, announces it at once and posts the
    // deferred update.
    virtual void OnControlChange(ZNotifyEventArgs& args);
    // Runs InputEvent at once with the control's input record.
    void OnControlInput(ZInputEventArgs& args);
    // The parameter changed: every linked control actualises.
    void NotifyChanged();

    uint8_t flags = kTakesInput | kTakesChanges;
    double position = 0;
    ZEvent<ZInputEventArgs> InputEvent;
    ZEvent<ZNotifyEventArgs> ChangeEvent;
    // Posted to the global queue by a control's change, once per queue run,
    // for the host to pick the new value up outside the control's handler.
    ZEvent<ZNotifyEventArgs> UpdateEvent;

private:
    class ControlLink;
    friend void LinkParameterControl(ZHostParameter* parameter, ZControl* control);
    friend void UnlinkParameterControl(ZControl* control);
    // Undoes the control's link with this parameter.
    void Unlink(ZControl* control);

    std::vector<std::unique_ptr<ControlLink>> links_;
};

// The parameters of the generator's host that its editor links; editorData
// of a generator with a host points at one.
struct ZSignalGeneratorHost {
    ZHostParameter* shape = nullptr;
    ZHostParameter* customDepth = nullptr;
    ZHostParameter* stepDepth = nullptr;
    ZHostParameter* smoothness = nullptr;
};

// Links the control with the parameter (none: nothing), replacing a link
// with another parameter; the control holds the parameter under kTag,
// borrowed. A ZException, and nothing changed, when the control's
// attachment table has neither a free slot nor one under kTag.
void LinkParameterControl(ZHostParameter* parameter, ZControl* control);
// Undoes the control's link, if any: its changes and input reach the
// parameter no more and it holds nothing under kTag.
void UnlinkParameterControl(ZControl* control);
// The parameter a control was linked with, or none.
ZHostParameter* GetLinkedParameter(const ZControl* control);
