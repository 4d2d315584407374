#pragma once
// The standard controls as the layers below see them: the element creators
// of this folder and the ZStandardControls service of gui/tree, built with
// the real buttons. The program's start-up and the tests call
// InstallStandardControls once; later control kinds add theirs here.

#include "gui/tree/ZGuiServices.h"

class ZStandardControlsService : public ZStandardControls {
public:
    ZControl* MakeButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                         int32_t result) override;
    void SetDefault(ZControl* button) override;
};

// Binds the element names of this folder to their classes and installs the
// service. Repeated calls change nothing.
void InstallStandardControls();
// The installed service (the one InstallStandardControls installs).
ZStandardControlsService& GetStandardControlsService();
