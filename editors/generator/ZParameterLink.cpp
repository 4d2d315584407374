#include "editors/generator/ZParameterLink.h"

#include <algorithm>

#include "base/ZException.h"
#include "gui/controls/ZValueControl.h"

// One control linked with the parameter: actualises the control when the
// parameter changes, and undoes the link when the control goes first.
class ZHostParameter::ControlLink : public ZEventReceiver {
public:
    ControlLink(ZHostParameter* parameter, ZControl* control) : parameter(parameter), control(control) {}
    void OnParameterChange(ZNotifyEventArgs& args) {
        (void)args;
        control->Actualise();
    }
    // Deletes this link.
    void OnControlDestroy(ZNotifyEventArgs& args) {
        (void)args;
        parameter->Unlink(control);
    }

    ZHostParameter* const parameter;
    ZControl* const control;
};

namespace {

// The parameter the control holds under the tag: the link only ever
// borrows, so an object owned there is none.
ZHostParameter* HeldParameter(const ZControl* control) {
    const ZAttachmentTable<16>& table = control->attachments;
    const int32_t k = table.Find(ZHostParameter::kTag);
    if (k < 0) return nullptr;
    const auto& slot = table.At(k);
    return slot.kind == ZAttachmentTable<16>::kObject && !slot.owned
               ? static_cast<ZHostParameter*>(slot.object)
               : nullptr;
}

bool HasRoomForTag(const ZAttachmentTable<16>& table, int32_t tag) {
    if (table.Has(tag)) return true;
    for (int32_t i = 0; i < 16; ++i)
        if (table.At(i).tag == ZAttachmentTable<16>::kFree) return true;
    return false;
}

} // namespace

ZHostParameter::ZHostParameter() = default;

ZHostParameter::~ZHostParameter() {
    // No control keeps reaching or holding a parameter that is gone.
    while (!links_.empty())
        Unlink(links_.back()->control);
    DisconnectAll();
}

void ZHostParameter::Unlink(ZControl* control) {
    const auto it =
        std::find_if(links_.begin(), links_.end(), [control](const std::unique_ptr<ControlLink>& link) {
            return link->control == control;
        });
    if (it == links_.end()) return;
    control->OnChange().Disconnect(this);
    control->OnInput().Disconnect(this);
    if (HeldParameter(control) == this) control->attachments.Remove(kTag);
    // The link may be running its own handler: it is not touched after this.
    const std::unique_ptr<ControlLink> link = std::move(*it);
    links_.erase(it);
}

void ZHostParameter::OnControlChange(ZNotifyEventArgs& args) {
    if (auto* control = dynamic_cast<ZValueControl*>(static_cast<ZControl*>(args.sender)))
        if (ZParameterValue* value = control->GetValue()) position = value->GetPosition();
    ZNotifyEventArgs changed;
    changed.sender = this;
    changed.argument = args.argument;
    ChangeEvent.ExecuteImmediately(changed);
    UpdateEvent.PostOnce(&ZPendingEventQueue::Global(), changed);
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
    // All or nothing: a full table is refused before anything is connected.
    if (!HasRoomForTag(control->attachments, ZHostParameter::kTag))
        throw ZException("No free attachment slot.", kZErrGeneral);
    UnlinkParameterControl(control);
    control->attachments.SetObject(ZHostParameter::kTag, parameter, false);
    if (parameter->flags & ZHostParameter::kTakesChanges)
        control->OnChange().Connect(parameter, &ZHostParameter::OnControlChange);
    if (parameter->flags & ZHostParameter::kTakesInput)
        control->OnInput().Connect(parameter, &ZHostParameter::OnControlInput);
    auto* link = new ZHostParameter::ControlLink(parameter, control);
    parameter->links_.emplace_back(link);
    parameter->ChangeEvent.Connect(link, &ZHostParameter::ControlLink::OnParameterChange);
    control->OnDestroy().Connect(link, &ZHostParameter::ControlLink::OnControlDestroy);
}

void UnlinkParameterControl(ZControl* control) {
    if (!control) return;
    if (ZHostParameter* linked = HeldParameter(control)) linked->Unlink(control);
}

ZHostParameter* GetLinkedParameter(const ZControl* control) {
    return control ? HeldParameter(control) : nullptr;
}
