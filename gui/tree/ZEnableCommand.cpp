#include "gui/tree/ZEnableCommand.h"

#include "gui/tree/ZControl.h"

ZEnableCommand::ZEnableCommand(const ZBoolBinding& state, ZControl* target, int32_t mode,
                               const ZCaptionPtr& caption)
    : ZCommand(ZString("Enable"), caption, true, state), target(target), mode(mode) {
    OnChange.Connect(this, &ZEnableCommand::OnStateChange);
    Synchronise();
}

void ZEnableCommand::OnStateChange(ZCommandEventArgs& args) {
    (void)args;
    Synchronise();
}

void ZEnableCommand::Synchronise() {
    if (!target) return;
    const bool enabled = IsChecked();
    // Only a change repaints: the repaint applies the style again, which
    // updates the commands of the target, this one among them when the target
    // registered it.
    if (mode == kEnableContents) {
        if (target->flags.enabledSubControls == enabled) return;
        target->flags.enabledSubControls = enabled;
    } else {
        if ((bool)target->flags.enabled == enabled) return;
        target->SetEnabled(enabled);
    }
    target->Repaint();
}
