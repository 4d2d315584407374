/*
 * Turns a window into a PDF manual page and opens it. GenerateDocumentation hands the control to
 * WriteAndConvert, which writes the HTML page, runs the converter on it and passes the result to
 * the desktop; each step needs the file the one before it left. Failures travel up as ZException
 * and end in GenerateDocumentation's error box. The control base gets here through a service
 * object, which InstallDocumentationGenerator has to set first.
 */
#include "docgen/ZDocumentationRun.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCaption.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "docgen/ZDocumentationGenerator.h"
#include "docgen/ZDocumentationIndex.h"
#include "docgen/ZDocumentationScreenshots.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "platform/shell/Spawn.h"

namespace {

constexpr char kConverter[] = "wkhtmltopdf";

// The reason is appended only when GetErrorText has a text for err; otherwise the message ends
// after the file name.
[[noreturn]] void ThrowNotExecuted(const ZString& file, int err) {
    ZString message = ZFormatter(ZString("Could not execute file \"{0}\".")).Arg(file).Text();
    const ZString reason = GetErrorText(err);
    if (!reason.IsEmpty()) message.Append(JoinTexts({ZString(" "), reason}));
    throw ZException(ZString(), message, 0);
}

// Where the program search finds the converter, for the log; the bare name
// when the search finds nothing.
std::string ResolveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    // The <= also visits an empty entry after the last colon, and makes an unset PATH one empty
    // entry. Empty entries mean the current folder: "/usr/bin::/bin" is tried as /usr/bin, ".",
    // /bin.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = end > start ? list.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

class DocumentationGeneratorService : public ZDocumentationService {
public:
    void DocumentWindow(ZDocumentationGenerator* run, ZControl* window, const ZString& name,
                        int32_t placement, bool force) override {
        if (run) run->DocumentWindow(window, name, placement, force);
    }
    void StepDepth(ZDocumentationGenerator* run, int32_t step) override {
        if (run) run->Depth += step;
    }
    // The :: is needed here and in the next method: inside the class the plain name finds the
    // method itself, which would then call itself without end.
    void GenerateDocumentation(ZControl* control) override { ::GenerateDocumentation(control); }
    ZString WriteDocumentationIndex(ZControl* control) override { return ::WriteDocumentationIndex(control); }
    void WriteScreenshots(ZControl* control) override { SaveWindowScreenshot(control); }
};

// Writes and converts the documentation with the progress window over the control.
void WriteAndConvert(ZControl* control) {
    // The range of 2 is one unit for the page and one for the PDF. As a local of this function the
    // progress window is destroyed by an exception before GenerateDocumentation shows the error
    // box.
    ZProgressDialog progress(control, ZCaptionPtr(ZString("Generating documentation")), 0, 2, 0, false, 1,
                             ZString());
    progress.Show();
    // The PDF's name comes from the window's and may hide no folder; it is
    // refused before anything is written.
    const ZString name = WithoutMakerName(control->name);
    if (name.FindChar('/') >= 0) CheckDocumentationName(name);
    const ZString page = WriteDocumentationIndex(control);
    progress.AddProgress(1);

    const ZString pdfFolder = GetDocumentationPdfFolder();
    CreatePath(pdfFolder);
    // With the name Mixer, mode 2 gives Mixer_intro.pdf and other modes Mixer.pdf, so the two
    // kinds do not overwrite each other.
    const ZString pdfName =
        JoinTexts({name, GetDocumentationMode() == 2 ? ZString("_intro.pdf") : ZString(".pdf")});
    const ZString pdf = CombinePath(pdfFolder, pdfName);

    progress.SetText(ZCaptionPtr(JoinTexts({ZString("Converting output to "), pdf})));
    ConvertPageToPdf(GetFileDirectory(page), GetFileName(page), pdf);
    progress.AddProgress(1);

    // A document is opened by the desktop's viewer, never started.
    int exitCode = 0;
    if (const int err = platform::OpenWithDefaultHandler(pdf.ToStdString(), std::string(), false, exitCode))
        ThrowNotExecuted(pdf, err);
}

} // namespace

ZString GetDocumentationPdfFolder() {
    return GetFileDirectory(GetDocumentationFolder());
}

void ConvertPageToPdf(const ZString& pageFolder, const ZString& pageFile, const ZString& pdfPath) {
    // "--allow" lets the converter load the page's own images, which it
    // blocks otherwise.
    const std::string folder = pageFolder.ToStdString();
    const std::vector<std::string> arguments{
        "--zoom", "2", "--allow", folder, pageFile.ToStdString(), pdfPath.ToStdString()};
    int exitCode = 0;
    // A nonzero err means the converter did not start and ends the run. A nonzero exitCode does
    // not: WriteAndConvert then still goes on to open the PDF.
    const int err = platform::SpawnProgram(kConverter, arguments, folder, true, exitCode);
    if (err) ThrowNotExecuted(ZString(kConverter), err);
    WriteLogLine(ZFormatter(ZString("\nPDF converter {0} ended with exit code {1}."))
                     .Arg(ResolveProgram(kConverter))
                     .Arg(ZString::FromSignedInteger(exitCode))
                     .Text());
}

void GenerateDocumentation(ZControl* control) {
    try {
        WriteAndConvert(control);
    } catch (const ZException& e) {
        ZDialogService::Get().ShowErrorMessage(control, e.message);
    }
}

void InstallDocumentationGenerator() {
    // Static, so that the address handed over stays valid after the return; a second call installs
    // the same object again.
    static DocumentationGeneratorService service;
    ZDocumentationService::Set(&service);
}
