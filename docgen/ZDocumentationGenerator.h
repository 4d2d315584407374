#pragma once
// ZDocumentationGenerator: one documentation run. It carries the page being
// written, the screenshot of the window being documented (control images
// are cut from it), the images folder, the windows documented so far and the
// control types met, and writes a window and its controls as nested HTML
// sections with images and help texts. Controls receive the run through
// ZControl::Document and the documentation events of their commands, and
// hand it back to DocumentWindow for the windows they open.
//
// GUI thread only; one run at a time, inside WriteDocumentationIndex.

#include <cstdint>
#include <initializer_list>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "base/ZStringMap.h"

class ZBitmap;
class ZControl;
class ZStream;
class ZXMLItem;

class ZDocumentationGenerator {
public:
    // Documents the window (or control) once per name: the empty name is
    // the control's own, "#" documents it every time. Placement 0 writes it
    // as a page of its own, a negative one as a page of its own unless a page
    // is being written, a positive one nested in the current page. Force
    // writes a large screenshot even without help. "Window has been
    // unexpectedly closed." when the control is no longer displayed.
    void DocumentWindow(ZControl* control, const ZString& name, int32_t placement, bool force);
    // The section of one control, then of its commands and children; a
    // name that begins with a capital is its heading.
    void WriteControlPage(ZControl* control, const ZString& name, bool force);

    ZStringArray DocumentedNames;  // kept sorted by CompareNoCase
    ZStream* Output = nullptr;     // the open page, not owned
    ZBitmap* Screenshot = nullptr; // the window being documented, not owned; null between windows
    ZString ImagesFolder;
    ZTextMap ControlTypes; // control type name -> HTML of its "Used controls" entry
    int32_t Depth = 0;     // control pages being written
    int32_t HeadingLevel = 1;
    bool InSubwindow = false; // the first section of a nested window is being written

private:
    struct Page;
    void WriteSection(ZControl* control, ZXMLItem& help, const ZString& name, bool force, Page& page);
    void WriteSection(ZControl* control, const ZString& name, bool force, Page& page);
    void WriteMainScreenshotBlock(ZControl* control, const ZString& heading, Page& page);
    void WriteCommands(ZControl* control);
    void CollectControlType(ZControl* control, ZXMLItem& help);
    void WriteChildren(ZControl* control);
    // The heading level for the next large heading, at most 5.
    ZString Level() const;
};

// The parts one after another.
ZString JoinTexts(std::initializer_list<ZString> parts);
// The documentation mode ("Doc" of the global settings); 0 without a window manager.
int32_t GetDocumentationMode();
// Whether any child at any depth, hidden ones included, has a help text.
bool HasDescendantHelp(const ZControl* control);
// The text with &, <, > and " written as HTML entities.
ZString EscapeHtml(const ZString& text);
// The name with every "Corvimont " removed (A-Z case ignored).
ZString WithoutMakerName(ZString name);
// Refuses a name that would lead out of the folder it names a file or
// folder in: empty, ".", ".." or holding "/"; "Invalid documentation name
// \"{0}\".".
void CheckDocumentationName(const ZString& name);
