#pragma once
// The corrupt-file question of the install-time merge, asked in a message
// box with Yes, No and Ignore ("No" the default). It may be asked from the
// install engine's worker: the box runs on the GUI thread and the worker
// waits. A box closed without a button answers No, which keeps the user's
// file. Where no box can be shown (no window module, no display) the
// question goes to the log and the answer is No, as before the boxes.

#include "presets/ZPresetManager.h"

class ZPresetQuestionBox : public ZPresetQuestion {
public:
    ZPresetAnswer AskCorruptFile(ZWindow* parent, const ZString& text) override;
};
