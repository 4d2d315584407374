#pragma once
// Images of the documentation: controls cut from the window screenshot of
// the run and caption commands as their buttons, stored as numbered PNG
// files in the run's images folder; and the window frame's screenshot
// shortcut, which stores a window as a numbered PNG in the user's data.

#include <cstdint>

#include "base/ZString.h"

class ZCommand;
class ZControl;
class ZDocumentationGenerator;

// Saves the control's image (with its label, or the union of its children
// for a control of type "empty") and returns the attributes of its HTML
// image: ` src="images/<file>" width="<w>" `. Empty when the run has no
// screenshot or the rectangle is empty; nothing is saved then.
ZString SaveControlScreenshot(ZControl* control, ZDocumentationGenerator& run, const ZString& prefix);
// Saves the image of a caption command (its caption button, or its caption
// drawn anew) and returns ` src="images/<file>" `; empty as above.
ZString SaveCommandImage(ZControl* control, ZCommand* command, ZDocumentationGenerator& run,
                         const ZString& prefix);
// The width shown for an image: 3/4 of its pixels, halves to even, at most 800.
int32_t DocumentationImageWidth(int32_t pixels);
// Stores a screenshot of the control's window as
// <user data>/SCREENSHOTS/<product>/<product>NN.png (00 to 99, the last one
// overwritten when all exist), under the wait cursor; failures are shown
// in an error box over the control.
void SaveWindowScreenshot(ZControl* control);
