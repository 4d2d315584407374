#pragma once
// ZValueEntryDialog: the modeless dialog a value control opens to have its
// value typed: the single-line edit dialog prefilled with the value's text,
// whose strip below the edit is the assistant area the value's entry extras
// fill (a note-to-frequency panel, a tempo-sync panel).

#include "gui/controls/ZEditDialog.h"

class ZCharSet;
class ZPanel;

class ZValueEntryDialog : public ZEditDialog {
public:
    // The window "ValueByText", with "Ok" and "Cancel".
    ZValueEntryDialog(ZControl* parent, const ZString& title, const ZString& text, const ZCharSet* filter);

    ZPanel* GetAssistantArea() const { return extraPanel; }
};
