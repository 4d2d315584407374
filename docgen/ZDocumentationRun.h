#pragma once
// A documentation run: the page of a window, converted to PDF by
// wkhtmltopdf and opened in the desktop's viewer, with a progress window
// meanwhile; and the service through which the control base reaches the
// documentation generator.

#include "base/ZString.h"

class ZControl;

// The folder that holds the documentation folders' folder: where the PDF goes.
ZString GetDocumentationPdfFolder();
// Writes the page, converts it, opens the PDF; every failure is shown in an
// error box over the control.
void GenerateDocumentation(ZControl* control);
// Runs "wkhtmltopdf --zoom 2 --allow <page folder> <page file> <pdf>" in
// the page folder and waits for it. "Could not execute file
// \"wkhtmltopdf\". <reason>" when it cannot be started; its exit code is
// only logged: the PDF it leaves is what counts.
void ConvertPageToPdf(const ZString& pageFolder, const ZString& pageFile, const ZString& pdfPath);

// Installs the documentation generator as the control base's documentation
// service (the program does it at start-up; tests do it themselves).
void InstallDocumentationGenerator();
