/*
 * Makes the PNG images of a documentation page and returns the HTML attributes that show them. The
 * run object carries what the calls share: the window screenshot and the images folder. A
 * control's rectangle comes from ImageRect, is copied out of the screenshot and saved under a free
 * name; a command takes the same path if it has a caption button and is painted afresh if not.
 * SaveWindowScreenshot stands apart: it takes its own picture of a window and needs no run.
 */
#include "docgen/ZDocumentationScreenshots.h"

#include <algorithm>

#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "docgen/ZDocumentationGenerator.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZModule.h"

namespace {

constexpr int32_t kImageNameLimit = 250;
constexpr int32_t kMaxImageNumber = 999;
constexpr int32_t kMaxShownWidth = 800;
constexpr int32_t kMaxWindowShots = 99;

// The control's rectangle in its window, right and bottom inclusive.
ZRect RectInWindow(const ZControl* control) {
    // A control at x 10 with width 20 spans 10 to 29, hence the - 1 on both edges.
    const ZSize size = control->GetEffectiveSize();
    return ZRect{control->Origin.x, control->Origin.y, control->Origin.x + size.width - 1,
                 control->Origin.y + size.height - 1};
}

bool HasArea(const ZControl* control) {
    const ZSize size = control->GetEffectiveSize();
    return size.width > 0 && size.height > 0;
}

ZRect Union(const ZRect& a, const ZRect& b) {
    return ZRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// What the control's image shows: with its label; a control of type
// "empty" as far as its children reach inside it.
ZRect ImageRect(const ZControl* control) {
    const ZRect own = RectInWindow(control);
    if (const ZControl* label = control->Companion) {
        // A control without area is shown by its label alone; a union with its empty rectangle
        // would stretch the image to the control's origin.
        if (!HasArea(control)) return RectInWindow(label);
        return HasArea(label) ? Union(own, RectInWindow(label)) : own;
    }
    const auto& children = control->GetChildren();
    if (control->ControlType != 0 || children.empty()) return own;
    // An empty start rectangle is replaced by the next child, so a child without size does not
    // pull the union toward its origin. With own from 0 to 99 and children at 10 to 29 and 80 to
    // 119, the union is 10 to 119 and the clipping below leaves 10 to 99.
    ZRect r = RectInWindow(children.front());
    for (const ZControl* child : children) {
        if (r.IsEmpty())
            r = RectInWindow(child);
        else if (HasArea(child))
            r = Union(r, RectInWindow(child));
    }
    return ZRect{std::max(r.left, own.left), std::max(r.top, own.top), std::min(r.right, own.right),
                 std::min(r.bottom, own.bottom)};
}

// The control's path name without "/".
ZString CleanPathName(const ZControl* control) {
    ZString name = control->GetPathName(56);
    name.ReplaceCharByText('/', ZTextRef(""));
    return name;
}

// "<base>.png", or the first free "<base><n>.png" with n from 0 to 999
// (999 overwritten when all are taken).
ZString FreeImageName(const ZString& folder, const ZString& base) {
    const ZString plain = JoinTexts({base, ZString(".png")});
    if (!FileExists(CombinePath(folder, plain))) return plain;
    // The loop needs no end condition because the last number returns whether or not its file
    // exists. With Mixer.png and Mixer0.png present the result is Mixer1.png.
    for (int32_t n = 0;; ++n) {
        const ZString numbered = JoinTexts({base, ZString::FromSignedInteger(n), ZString(".png")});
        if (n == kMaxImageNumber || !FileExists(CombinePath(folder, numbered))) return numbered;
    }
}

// Returns the bare file name, without the folder, because the page refers to it as images/ plus
// that name.
ZString SaveImage(ZBitmap& image, ZDocumentationGenerator& run, const ZString& base) {
    const ZString file = FreeImageName(run.ImagesFolder, base);
    image.SavePNGFile(CombinePath(run.ImagesFolder, file));
    return file;
}

bool HasScreenshot(const ZDocumentationGenerator& run) {
    return run.Screenshot && run.Screenshot->GetWidth() > 0 && run.Screenshot->GetHeight() > 0;
}

} // namespace

int32_t DocumentationImageWidth(int32_t pixels) {
    // 0.75 x pixels, a half rounded to the even neighbour.
    const int64_t triple = (int64_t)pixels * 3;
    // 10 pixels give 30, which is 7 rest 2, and the odd 7 goes up to 8; 6 pixels give 18, which is
    // 4 rest 2, and the even 4 stays. The 64-bit product cannot overflow for large widths.
    int64_t shown = triple / 4;
    const int64_t rest = triple % 4;
    if (rest > 2 || (rest == 2 && (shown & 1))) ++shown;
    return (int32_t)std::min<int64_t>(shown, kMaxShownWidth);
}

ZString SaveControlScreenshot(ZControl* control, ZDocumentationGenerator& run, const ZString& prefix) {
    if (!HasScreenshot(run)) return ZString();
    const ZRect rect = ImageRect(control);
    if (rect.IsEmpty()) return ZString();
    ZBitmap image(ZSize{rect.Width(), rect.Height()});
    ZRect target{0, 0, rect.Width() - 1, rect.Height() - 1};
    image.CopyRect(target, *run.Screenshot, ZPoint{rect.left, rect.top});

    ZString base = JoinTexts({prefix, CleanPathName(control)});
    // Shortens the base by the length of the folder: a folder of 100 characters leaves 150. The
    // number and .png come on top of that. Names made equal by the cut are still kept apart by the
    // numbers of FreeImageName.
    base = base.Left(std::max(0, kImageNameLimit - run.ImagesFolder.Length()));
    const ZString file = SaveImage(image, run, base);
    return JoinTexts({ZString(" src=\"images/"), EscapeHtml(file), ZString("\" width=\""),
                      ZString::FromSignedInteger(DocumentationImageWidth(image.GetWidth())), ZString("\" ")});
}

ZString SaveCommandImage(ZControl* control, ZCommand* command, ZDocumentationGenerator& run,
                         const ZString& prefix) {
    if (!HasScreenshot(run)) return ZString();
    ZStyle* style = control->GetScaledStyle();
    // An existing caption button is cut from the screenshot like any other control; the steps
    // below serve commands without one.
    if (ZControl* button = style ? style->GetCommandButton(command) : nullptr)
        return SaveControlScreenshot(button, run, ZString());

    // The command's name becomes part of a file name as it is.
    CheckDocumentationName(command->name);
    ZDrawerToZBitmap drawer(control, style);
    int32_t width = 0, height = 0;
    // Measuring comes first because the bitmap is created in the caption's size before it becomes
    // the drawer's target. A caption without extent saves nothing.
    ZCaptions::Measure(command->caption, drawer, width, height);
    if (width <= 0 || height <= 0) return ZString();
    ZBitmap image(ZSize{width, height});
    drawer.SetTarget(&image);
    ZCaptions::Paint(command->caption, drawer, ZRect{0, 0, width - 1, height - 1}, -1, 255);

    const ZString base = JoinTexts({prefix, CleanPathName(control), ZString("_"), command->name});
    const ZString file = SaveImage(image, run, base);
    return JoinTexts({ZString(" src=\"images/"), EscapeHtml(file), ZString("\" ")});
}

void SaveWindowScreenshot(ZControl* control) {
    try {
        // Declared inside the try block, so the guard is already destroyed when the handler opens
        // the error box.
        ZWaitCursorGuard wait;
        ZString folder = ZModule::GetDataPath_File_User(ZString("SCREENSHOTS"), false);
        ZControl* window = control->GetWindow() ? control->GetWindow() : control;
        ZBitmap shot;
        ZWindowSystem* system = window->GetWindowSystem();
        if (!system || !system->GetScreenShot(window, shot))
            throw ZException(ZString("The window has no picture to save."));
        const ZString product =
            WithoutMakerName(control->Module ? control->Module->GetModuleName() : ZString());
        CheckDocumentationName(product);
        folder = CombinePath(folder, product);
        CreatePath(folder);
        const ZString base = CombinePath(folder, product);
        ZString file;
        // Stops at the first free number: with 00 to 06 present, file keeps the name ending in 07.
        for (int32_t n = 0; n <= kMaxWindowShots; ++n) {
            file = JoinTexts({base, ZString::FromSignedInteger(n, 10, 2, '0'), ZString(".png")});
            if (!FileExists(file)) break;
        }
        shot.SavePNGFile(file);
    } catch (const ZException& e) {
        ZDialogService::Get().ShowErrorMessage(control, e.message);
    }
}
