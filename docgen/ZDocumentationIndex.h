#pragma once
// The documentation page of a window: "index.htm" in a folder named after
// the window, its images in "images" beside it, framed by texts of the text
// table and closed by the "Used controls" section.

#include "base/ZArray.h"
#include "base/ZString.h"

class ZControl;
class ZStream;

// Keys of the text table that an application puts at three points of every
// page (start and end of the body, and after the window); empty by default.
ZStringArray& DocumentationBodyStartKeys();
ZStringArray& DocumentationBodyMiddleKeys();
ZStringArray& DocumentationBodyEndKeys();

// The folder of the documentation folders: with "TestFeatures" the test
// folder, else "Documentations/HTML" in the machine-wide data folder
// (created).
ZString GetDocumentationFolder();
// The folder used while "TestFeatures" is set: "TestDocumentationFolder" of
// the global settings, "TestDocumentations/HTML" in the user's data root
// when that is empty; "Documentation folder \"{0}\" is not absolute." for
// a relative one.
ZString GetTestDocumentationFolder();

// Writes the page of the control (usually a window) and returns its path.
// Throws ZException when a folder or the page cannot be made, the name
// is refused (CheckDocumentationName), or documenting the window fails.
ZString WriteDocumentationIndex(ZControl* control);
// Each key's text from the text table as one line.
void WriteDocumentationTexts(const ZStringArray& keys, ZStream& stream);
