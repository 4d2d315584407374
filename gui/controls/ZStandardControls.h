#pragma once
// The standard controls as the layers below see them: the element creators
// of this folder and the ZStandardControls service of gui/tree, built with
// the real buttons. The program's start-up and the tests call
// InstallStandardControls once; later control kinds add theirs here.

#include "gui/tree/ZGuiServices.h"

class ZStandardControlsService : public ZStandardControls {
public:
    // A real popup menu at the mouse, run modally; the chosen entry's
    // result, 0 when nothing was chosen.
    int32_t RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries) override;

    ZControl* MakeButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                         int32_t result) override;
    void SetDefault(ZControl* button) override;

    // Caption buttons are real buttons; a control that is none is handed
    // to the recording default.
    ZControl* MakeCaptionButton(ZControl* panel, const ZString& name, const ZCaptionPtr& caption) override;
    void SetCaption(ZControl* button, const ZCaptionPtr& caption) override;
    void SetCaptionAlpha(ZControl* button, uint8_t alpha) override;
    void SetSwitchedCaption(ZControl* button, const ZCaptionPtr& caption) override;
    void ClearSwitchedCaption(ZControl* button) override;
    void SetAlternateCaption(ZControl* button, const ZCaptionPtr& caption) override;
    void SetLargeCaption(ZControl* button, const ZCaptionPtr& caption) override;
    void BindSwitchState(ZControl* button, const ZBoolBinding& state) override;
    void BindAlternateState(ZControl* button, const ZBoolBinding& state) override;
    void AttachClickHandler(ZControl* button, const ZEventHandler& handler) override;
};

// Binds the element names of this folder to their classes and installs the
// service. Repeated calls change nothing.
void InstallStandardControls();
// The installed service (the one InstallStandardControls installs).
ZStandardControlsService& GetStandardControlsService();
