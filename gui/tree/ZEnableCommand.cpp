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
    if (mode == kEnableContents)
        target->flags.enabledSubControls = enabled;
    else
        target->SetEnabled(enabled);
    target->Repaint();
}
