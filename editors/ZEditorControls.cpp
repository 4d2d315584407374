/*
 * Binds three markup element names to creators that build the matching editor under the parent
 * they are given, with an empty name. Both colour editors start on an own colour marked not valid,
 * so the held number is only a placeholder until a real colour is assigned.
 */
#include "editors/ZEditorControls.h"

#include "editors/ZColorEditor.h"
#include "editors/ZColorSelectButton.h"
#include "editors/ZValueBinding.h"
#include "editors/ZVectorEditor.h"
#include "gui/tree/ZGuiTypeRegistry.h"

void InstallEditorControls() {
    ZGuiTypeRegistry::BindElementCreator(ZString("coloreditor"), [](ZControl* parent) -> ZControl* {
        return new ZColorEditor(parent, ZString(), InvalidOwn(ZColor(ZColorSelectButton::kNoColor)));
    });
    ZGuiTypeRegistry::BindElementCreator(ZString("colorselectbutton"), [](ZControl* parent) -> ZControl* {
        // The constructor's default kind is kPlain, so kEditing has to be passed for a click to
        // open the editor.
        return new ZColorSelectButton(parent, ZString(), InvalidOwn(ZColor(ZColorSelectButton::kNoColor)),
                                      ZColorSelectButton::kEditing);
    });
    ZGuiTypeRegistry::BindElementCreator(ZString("vector2deditor"), [](ZControl* parent) -> ZControl* {
        return new ZVectorEditor(parent, ZString(), ZValueRef<ZPointD>());
    });
}
