/*
 * Supplies the style interface's fallbacks: the resource folder defaults to the shared data path
 * unless overridden, and cloning throws until a concrete style implements it.
 */
#include "gui/tree/ZStyle.h"

#include "base/ZException.h"
#include "gui/tree/ZControl.h"
#include "io/ZModule.h"

ZStyle::~ZStyle() {
    // Any scaled-style answer kept by a measuring pass may point at this object.
    NoteScaledStylesChanged();
}

ZString& ZStyle::GetStyleFolder(ZString& out) {
    out =
        styleFolderOverride.IsEmpty() ? ZModule::GetDataPath_Global(ZString("ZStyles")) : styleFolderOverride;
    return out;
}

ZStyle* ZStyle::Clone() {
    throw ZException(ZString("Service \"Clone style\" is not implemented."), kZErrNotImplemented);
}

ZControl* ZStyle::AsControl(ZDrawerControl* control) {
    // ZControl is the only tree class deriving from ZDrawerControl, once.
    return control && control->IsTreeControl() ? static_cast<ZControl*>(control) : nullptr;
}
