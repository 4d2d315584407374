#include "gui/controls/ZStandardControls.h"

#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/tree/ZGuiTypeRegistry.h"

namespace {

constexpr int32_t kOneCentredLine = kTextCenterV | kTextSingleLine;

// The element creators: each builds its control with an empty name; the
// registry gives it the element's settings and places it.
struct ElementBinding {
    const char* name;
    ZControlMaker make;
};

const ElementBinding kBindings[] = {
    {"static",
     [](ZControl* parent) -> ZControl* {
         return new ZStatic(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine), false);
     }},
    {"label",
     [](ZControl* parent) -> ZControl* {
         return new ZLabel(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine), false);
     }},
    {"multilinestatic",
     [](ZControl* parent) -> ZControl* {
         return new ZMultiLineStatic(parent, ZString(), ZString(), kTextCenterV);
     }},
    {"button", [](ZControl* parent) -> ZControl* { return new ZButton(parent, ZString(), ZCaptionPtr()); }},
    {"repeaterbutton",
     [](ZControl* parent) -> ZControl* {
         return new ZRepeaterButton(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine));
     }},
};

} // namespace

ZControl* ZStandardControlsService::MakeButton(ZControl* parent, const ZString& name,
                                               const ZCaptionPtr& caption, int32_t result) {
    // Owned by the parent from here on.
    auto* button = new ZButton(parent, name, caption);
    button->modalValue = result;
    return button;
}

void ZStandardControlsService::SetDefault(ZControl* button) {
    if (auto* real = dynamic_cast<ZButton*>(button))
        real->SetDefault();
    else
        ZStandardControls::SetDefault(button);
}

ZStandardControlsService& GetStandardControlsService() {
    static ZStandardControlsService service;
    return service;
}

void InstallStandardControls() {
    for (const ElementBinding& binding : kBindings)
        ZGuiTypeRegistry::BindElementCreator(ZString::FromNarrow(binding.name), binding.make);
    ZStandardControls::Set(&GetStandardControlsService());
}
