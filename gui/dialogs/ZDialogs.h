#pragma once
// The dialogs that show a longer text in the information viewer instead of
// a message box, and InstallDialogs, which hands the dialogs of this folder
// to the layers below. Both windows run like the message boxes: built in
// the function's frame, run modally over the parent's window, destroyed on
// return. Where nobody can answer (no display) nothing is shown: the text
// goes to the log and the call gets the safe answer.

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "gui/controls/ZMessageBox.h"

class ZControl;

// The viewer's rows: "Ok" (1, default) and "Cancel" (2) with cancel, else
// "Close" (1, default); a caption that is not empty replaces its button's.
// True when the window ended with 1. An empty title reads "Information".
bool ShowInformationWindow(ZControl* parent, const ZCaptionPtr& text, const ZString& title = ZString(),
                           bool withCancel = false, const ZCaptionPtr& firstCaption = ZCaptionPtr(),
                           const ZCaptionPtr& secondCaption = ZCaptionPtr());

// A control's help with "Display in web browser" left of "Close"; true when
// that button ended it. The flag takes the help button off the caption bar.
bool ShowHelpWindow(ZControl* parent, const ZCaptionPtr& text, const ZString& title = ZString(),
                    bool withoutHelpButton = false);

// The dialog service of the layers below: the message boxes, and the help
// window for the help box.
class ZDialogs : public ZMessageBoxDialogs {
public:
    bool ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title,
                     bool withoutHelpButton = false) override;
};

// Installs the dialogs of this folder; the program's start-up calls it after
// InstallStandardControls. Repeated calls change nothing.
void InstallDialogs();
