#pragma once
// ZEnableCommand: a checkable "Enable" command that switches a control on
// and off with its check state.

#include <cstdint>

#include "base/ZCommand.h"

class ZEnableCommand : public ZCommand {
public:
    enum Mode : int32_t {
        kEnableTarget = 0,   // the target itself is enabled or disabled
        kEnableContents = 1, // the target stays as it is; its contents follow the state
    };

    ZEnableCommand(const ZBoolBinding& state, ZControl* target, int32_t mode, const ZCaptionPtr& caption);

    // The owner's style is applied: the target follows the state again.
    void Update() override { Synchronise(); }
    void Synchronise();

    ZControl* target;
    int32_t mode;

private:
    void OnStateChange(ZCommandEventArgs& args);
};
