/*
 * Writes the index.htm of one control into a folder named after its title. WriteDocumentationIndex
 * sets up the folders and the run, writes the head and the opening texts, lets
 * ZDocumentationGenerator write the body, then adds the list of used controls and the closing
 * texts. That list has to come after DocumentWindow, which collects the control types it prints.
 * The framing texts are looked up by key in the library state; the three body key lists are shared
 * by the whole program, so other code can add to them before a page is written.
 */
#include "docgen/ZDocumentationIndex.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "docgen/ZDocumentationGenerator.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLibraryState.h"
#include "io/ZLog.h"
#include "io/ZModule.h"

namespace {

constexpr char kUsedControlsText[] =
    "<p>Here we discuss the general properties of all application controls. As a most important rule you "
    "should note, that you can always use any question mark button or F1 (or Ctrl+F1 or Ctrl+H) key with the "
    "mouse cursor over a specified control to get detailed information about what it does and how to use "
    "it.</p>";

// Opening and closing keys of the page by documentation mode and main-window flag.
struct FramingKeys {
    ZStringArray opening, closing;
};

// For a main window, mode 1 opens with DBEGIN and DBEGINMAIN and closes with DENDMAIN and DEND;
// mode 2 opens with DBEGIN alone and closes with nothing; mode 0 has closing keys only. Without
// the main-window flag, DBEGIN in a mode other than 0 is the only key. The order in each list is
// the order on the page.
FramingKeys FramingFor(int32_t mode, bool mainWindow) {
    FramingKeys keys;
    auto add = [](ZStringArray& list, std::initializer_list<const char*> names) {
        for (const char* name : names)
            list.Add(ZString::FromNarrow(name));
    };
    if (mode != 0) add(keys.opening, {"DBEGIN"});
    if (mode == 1 && mainWindow) add(keys.opening, {"DBEGINMAIN"});
    if (mode == 0 && mainWindow) add(keys.closing, {"DBEGINMAIN", "DENDMAIN", "DEND"});
    if (mode != 0 && mode != 2 && mainWindow) add(keys.closing, {"DENDMAIN", "DEND"});
    return keys;
}

// The page's title: the window's name, or a control's title text; without
// the maker's name and outer blanks.
ZString PageTitle(ZControl* control) {
    ZString title = control->name;
    if (!control->IsWindow() && !control->GetTitle().IsEmpty()) title = control->GetTitle();
    title = WithoutMakerName(title);
    // Trimmed last, since removing the name may leave blanks at the ends. The result also serves
    // as a folder name.
    title.TrimLeft();
    title.TrimRight();
    return title;
}

// Old images go; a folder that cannot be renewed leaves the images where
// they are and the page is written all the same.
void RenewImagesFolder(const ZString& folder) {
    // Two separate attempts: when the old folder cannot be deleted, the second still makes sure
    // that one exists.
    try {
        ZFile::DeleteFolder(folder);
    } catch (const ZException& e) {
        WriteLogLine(JoinTexts({ZString("\nDocumentation images not deleted: "), e.message}));
    }
    try {
        CreatePath(folder);
    } catch (const ZException& e) {
        WriteLogLine(JoinTexts({ZString("\nDocumentation images folder not created: "), e.message}));
    }
}

void WriteHead(ZStream& page, const ZString& title) {
    page.WriteLine(ZString("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
    page.WriteLine(ZString("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html "
                           "xmlns=\"http://www.w3.org/1999/xhtml\">"));
    page.WriteLine(ZString("<head>"));
    // The title is plain text and may hold "&" or "<", so it is escaped; the DTAGS text is written
    // as it stands.
    page.WriteLine(JoinTexts({ZString("<title>"), EscapeHtml(title), ZString("</title>")}));
    page.WriteLine(GetLibraryState().GetText(ZString("DTAGS")));
    page.WriteLine(ZString("</head>"));
    page.WriteLine(ZString("<body>"));
}

void WriteUsedControls(ZStream& page, const ZDocumentationGenerator& run) {
    for (int i = 0; i < 4; ++i)
        page.WriteLine(ZString());
    page.WriteLine(ZString("<div class=\"container1\"><h2>Used controls</h2>"));
    page.WriteLine(ZString());
    page.WriteLine(ZString(kUsedControlsText));
    // Entries come out in the order of the map's buckets, neither alphabetical nor in the order
    // met. The values are finished HTML from CollectControlType.
    for (int32_t b = 0; b < run.ControlTypes.BucketCount(); ++b) {
        const auto& bucket = run.ControlTypes.GetBucket(b);
        for (int32_t i = 0; i < bucket.Count(); ++i) {
            page.WriteLine(bucket[i].value);
            page.WriteLine(ZString());
            page.WriteLine(ZString());
        }
    }
    page.WriteLine(ZString("</div>"));
}

} // namespace

// A static inside the function is built on first use, so keys can be added even while other
// globals are being initialized. The reference gives callers the list itself; the next two
// functions work the same way.
ZStringArray& DocumentationBodyStartKeys() {
    static ZStringArray keys;
    return keys;
}

ZStringArray& DocumentationBodyMiddleKeys() {
    static ZStringArray keys;
    return keys;
}

ZStringArray& DocumentationBodyEndKeys() {
    static ZStringArray keys;
    return keys;
}

ZString GetTestDocumentationFolder() {
    const ZString& folder = GlobalSettings().testDocumentationFolder;
    if (folder.IsEmpty())
        return CombinePath(GetSystemPath(kSystemPathUserData), ZString("TestDocumentations/HTML"));
    // A relative folder would depend on where the program was started.
    if (folder[0] != '/')
        throw ZException(ZFormatter(ZString("Documentation folder \"{0}\" is not absolute.")).Arg(folder));
    return folder;
}

ZString GetDocumentationFolder() {
    ZWindows* manager = ZWindows::Get();
    // Without a window manager the normal folder is used.
    if (manager && manager->testFeatures != 0) return GetTestDocumentationFolder();
    return ZModule::GetDataPath_Global(ZString("Documentations/HTML"));
}

// One line for each key, in list order; an empty list writes nothing.
void WriteDocumentationTexts(const ZStringArray& keys, ZStream& stream) {
    for (int32_t i = 0; i < keys.Count(); ++i)
        stream.WriteLine(GetLibraryState().GetText(keys[i]));
}

ZString WriteDocumentationIndex(ZControl* control) {
    const ZString title = PageTitle(control);
    // Checked before the title becomes part of a path, so a title that is empty after trimming
    // throws before any folder is created.
    CheckDocumentationName(title);
    const ZString folder = CombinePath(GetDocumentationFolder(), title);
    CreatePath(folder);
    const ZString path = CombinePath(folder, ZString("index.htm"));
    ZFileStream page(path, kZFileWrite | kZFileCreate);

    ZDocumentationGenerator run;
    // Borrowed: page is declared before run and so outlives it.
    run.Output = &page;
    run.ImagesFolder = CombinePath(GetFileDirectory(path), ZString("images"));
    // Has to come before DocumentWindow, which saves the new images; later it would delete them.
    RenewImagesFolder(run.ImagesFolder);

    const int32_t mode = GetDocumentationMode();
    const FramingKeys framing = FramingFor(mode, control->flags.mainWindow);
    WriteHead(page, title);
    WriteDocumentationTexts(framing.opening, page);
    WriteDocumentationTexts(DocumentationBodyStartKeys(), page);
    // The empty name stands for the control's own. Depth is still 0, so -1 writes a page of its
    // own, and without force a control lacking help gets no large screenshot.
    run.DocumentWindow(control, ZString(), -1, false);
    WriteDocumentationTexts(DocumentationBodyMiddleKeys(), page);
    ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    // Left out in mode 2 and for windows with an owner, whose control types were not collected
    // either.
    if (mode != 2 && !window->WindowFields().OwnerWindow) WriteUsedControls(page, run);
    WriteDocumentationTexts(DocumentationBodyEndKeys(), page);
    WriteDocumentationTexts(framing.closing, page);
    page.WriteLine(ZString("</body>"));
    // Closed before the path is returned, so the caller gets the name of a finished file.
    page.Close();
    return path;
}
