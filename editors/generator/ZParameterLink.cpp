#include "editors/generator/ZParameterLink.h"

#include "gui/controls/ZValueControl.h"

namespace {

// Actualises its control when the parameter changes; the control owns it,
// so it goes (and disconnects) with the control.
class ParameterRefresh : public ZEventReceiver {
public:
    static constexpr int32_t kTag = ZAttachmentTable<16>::Tag("PREF");
    explicit ParameterRefresh(ZControl* control) : control(control) {}
    void OnParameterChange(ZNotifyEventArgs& args) {
        (void)args;
        control->Actualise();
    }
    ZControl* control;
};

} // namespace

ZHostParameter::~ZHostParameter() {
    DisconnectAll();
}

void ZHostParameter::OnControlChange(ZNotifyEventArgs& args) {
    if (auto* control = dynamic_cast<ZValueControl*>(static_cast<ZControl*>(args.sender)))
        if (ZParameterValue* value = control->GetValue()) position = value->GetPosition();
    ZNotifyEventArgs changed;
    changed.sender = this;
    changed.argument = args.argument;
    ChangeEvent.ExecuteImmediately(changed);
}

void ZHostParameter::OnControlInput(ZInputEventArgs& args) {
    InputEvent.ExecuteImmediately(args);
}

void ZHostParameter::NotifyChanged() {
    ZNotifyEventArgs changed;
    changed.sender = this;
    ChangeEvent.ExecuteImmediately(changed);
}

void LinkParameterControl(ZHostParameter* parameter, ZControl* control) {
    if (!parameter || !control) return;
    if (parameter->flags & ZHostParameter::kTakesChanges)
        control->OnChange.Connect(parameter, &ZHostParameter::OnControlChange);
    if (parameter->flags & ZHostParameter::kTakesInput)
        control->OnInput.Connect(parameter, &ZHostParameter::OnControlInput);
    auto* refresh = new ParameterRefresh(control);
    control->attachments.SetObject(ParameterRefresh::kTag, refresh, true);
    parameter->ChangeEvent.Connect(refresh, &ParameterRefresh::OnParameterChange);
    control->attachments.SetObject(ZHostParameter::kTag, parameter, false);
}

ZHostParameter* GetLinkedParameter(const ZControl* control) {
    return control ? static_cast<ZHostParameter*>(control->attachments.GetObject(ZHostParameter::kTag))
                   : nullptr;
}
