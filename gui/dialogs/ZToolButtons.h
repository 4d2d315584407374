#pragma once
// The small buttons that the folder tree and the file list put beside
// themselves: rename, delete, create, the quick paths.

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/tree/ZLayout.h"

// A button of the owner, out of the Tab order, with its background unless
// asked otherwise, added to the row when there is one.
inline ZButton* AddToolButton(ZControl* owner, ZLayout* row, const ZString& name, const ZCaptionPtr& caption,
                              bool withoutBackground) {
    auto* button = new ZButton(owner, name, caption);
    button->flags.tabStop = false;
    button->ShowBackground(!withoutBackground);
    if (row) row->AddControl(button);
    return button;
}

// A one-line caption centred vertically, the caption of the tool buttons.
inline ZCaptionPtr ToolButtonCaption(const char* text) {
    return ZCaptionPtr(ZString::FromNarrow(text), kTextCenterV | kTextSingleLine);
}
