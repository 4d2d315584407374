/*
 * Writes a live window as nested HTML. DocumentWindow records the name, prepares the window, takes
 * its screenshot and calls WriteControlPage, which writes the control's section, then its
 * commands, then its children by calling itself. Controls and command handlers receive the run and
 * may call DocumentWindow again, so Depth, HeadingLevel, InSubwindow and Screenshot describe the
 * innermost page and are put back as each one ends. Output must be set before the first call.
 * ControlTypes fills up along the way and is complete only after the outermost call returns.
 */
#include "docgen/ZDocumentationGenerator.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "docgen/ZDocumentationScreenshots.h"
#include "docgen/ZHelpMarkup.h"
#include "graphics/ZBitmap.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "io/ZStream.h"
#include "io/ZXMLItem.h"

namespace {

// Attributes read from the help item that ZControl::WriteHelp fills.
const ZHashedName kInfo("info");
const ZHashedName kControlName("controlname");
const ZHashedName kControlUsage("control");

// Control types whose controls are sections: "window", "panel", "control", "menu".
bool IsSectionType(int32_t type) {
    return type == 2 || type == 3 || type == 4 || type == 23;
}

// Callers require at least 8 for a large screenshot. Using the larger side lets a thin bar of 300
// by 4 pass, while 7 by 7 does not.
int32_t LargerSide(const ZControl* control) {
    const ZSize size = control->GetEffectiveSize();
    return std::max(size.width, size.height);
}

// The text between the first "<name>" and the first "</name>"; empty
// without both.
ZString NameElement(const ZString& text) {
    const int32_t open = text.FindNoCase(ZString("<name>"));
    if (open < 0) return ZString();
    const int32_t close = text.FindNoCase(ZString("</name>"));
    if (close < 0) return ZString();
    // The 6 is the length of "<name>". For "<name>Gain</name>" open is 0 and close is 10, so 4
    // characters are taken from position 6: "Gain".
    return text.Mid(open + 6, close - open - 6);
}

// Replaces the icon images of a heading by the image the attributes give;
// true when one was replaced. An icon tag without its ">" takes the rest
// of the heading.
template <class MakeImage> bool ReplaceHeadingIcons(ZString& heading, MakeImage makeImage) {
    bool replaced = false;
    // Searches from the start again after each replacement, because the edit has moved the text
    // behind it. makeImage is called once for each icon.
    for (int32_t at = FindIconTag(heading); at >= 0; at = FindIconTag(heading)) {
        const int32_t end = heading.FindChar('>', at);
        if (end < 0) {
            // Leaves replaced as it was: if this was the only icon, the result is false and the
            // caller puts an image before the heading itself.
            heading.Remove(at, heading.Length() - at);
            break;
        }
        heading.Remove(at, end - at + 1);
        ZString image("<img");
        image.Append(makeImage());
        image.Append(ZString("/>"));
        heading.Insert(at, image);
        replaced = true;
    }
    return replaced;
}

// The heading line of a large section: LF, <hN>, the heading, </hN>, LF.
ZString HeadingLine(const ZString& n, const ZString& heading) {
    return JoinTexts({ZString("\n<h"), n, ZString(">"), heading, ZString("</h"), n, ZString(">\n")});
}

// Falls back to the global window system when the control has none. The result may still be null,
// so callers test it.
ZWindowSystem* WindowSystemOf(ZControl* control) {
    ZWindowSystem* system = control->GetWindowSystem();
    return system ? system : ZWindows::GetWindowSystemOrNull();
}

// Sets the exclusive window for a scope and restores the former one on every way out.
class ExclusiveWindow {
public:
    // saved_ is initialized before the body overwrites the global. Nested DocumentWindow calls
    // therefore unwind in reverse order, each restoring the window of the call around it.
    explicit ExclusiveWindow(ZControl* window) : saved_(ZExclusiveWindow) { ZExclusiveWindow = window; }
    ~ExclusiveWindow() { ZExclusiveWindow = saved_; }
    ExclusiveWindow(const ExclusiveWindow&) = delete;
    ExclusiveWindow& operator=(const ExclusiveWindow&) = delete;

private:
    ZControl* saved_;
};

// Lends the run a screenshot for a scope and gives the former one back.
class ScreenshotScope {
public:
    // The saved pointer refers to a bitmap on the stack of an outer DocumentWindow call, which is
    // still running while this scope exists, so it stays valid.
    ScreenshotScope(ZDocumentationGenerator& run, ZBitmap* shot) : run_(run), saved_(run.Screenshot) {
        run.Screenshot = shot;
    }
    ~ScreenshotScope() { run_.Screenshot = saved_; }
    ScreenshotScope(const ScreenshotScope&) = delete;
    ScreenshotScope& operator=(const ScreenshotScope&) = delete;

private:
    ZDocumentationGenerator& run_;
    ZBitmap* saved_;
};

// Brings the window into the state the documentation shows: everything
// expanded and enabled, sizes recomputed, and what the program hooks in.
void PrepareWindow(ZControl* control) {
    ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    control->ResetToDefaultState();
    window->RefreshMinimumSize(false);
    window->Repaint();
    if (ZWindows* manager = ZWindows::Get()) {
        ZNotifyEventArgs args;
        args.sender = control;
        manager->documentationEvent.ExecuteImmediately(args);
    }
    // Reset a second time, because the handlers of the event above may have changed the control's
    // state.
    control->ResetToDefaultState();
    window->Invalidate();
    // Painted at once rather than later, since DocumentWindow takes the screenshot soon after this
    // function returns.
    window->PaintNow();
}

} // namespace

// The state of one page while it is written.
struct ZDocumentationGenerator::Page {
    bool container = false; // a "container" division was opened
    // HeadingLevel on entry. WriteSection may raise the level for the commands and children below;
    // restoring it keeps the raise from reaching the siblings that follow.
    int32_t savedLevel = 1;
};

ZString JoinTexts(std::initializer_list<ZString> parts) {
    ZString out;
    for (const ZString& part : parts)
        out.Append(part);
    return out;
}

int32_t GetDocumentationMode() {
    ZWindows* manager = ZWindows::Get();
    return manager ? manager->documentationMode : 0;
}

// The control's own help text does not count. The search goes depth first and stops at the first
// text found.
bool HasDescendantHelp(const ZControl* control) {
    for (const ZControl* child : control->GetChildren())
        if (!child->HelpText.IsEmpty() || HasDescendantHelp(child)) return true;
    return false;
}

ZString EscapeHtml(const ZString& text) {
    ZString out = text;
    // The ampersand has to go first: replaced after "<", it would turn the new "&lt;" into
    // "&amp;lt;".
    out.Replace(ZTextRef("&"), ZTextRef("&amp;"));
    out.Replace(ZTextRef("<"), ZTextRef("&lt;"));
    out.Replace(ZTextRef(">"), ZTextRef("&gt;"));
    out.Replace(ZTextRef("\""), ZTextRef("&quot;"));
    return out;
}

ZString WithoutMakerName(ZString name) {
    name.Replace(ZTextRef("Corvimont "), ZTextRef(""), false);
    return name;
}

void CheckDocumentationName(const ZString& name) {
    // The dots are refused only as the whole name, so "a..b" passes.
    if (name.IsEmpty() || name == ZString(".") || name == ZString("..") || name.FindChar('/') >= 0)
        throw ZException(ZFormatter(ZString("Invalid documentation name \"{0}\".")).Arg(name));
}

ZString ZDocumentationGenerator::Level() const {
    // Only the written number is capped: at HeadingLevel 7 this gives "5", while HeadingLevel goes
    // on counting so that raises and restores stay balanced.
    return ZString::FromSignedInteger(std::min(HeadingLevel, 5));
}

void ZDocumentationGenerator::DocumentWindow(ZControl* control, const ZString& name, int32_t placement,
                                             bool force) {
    ZString documentedName = name;
    // "#" skips both the lookup and the recording, so such a window never blocks a later one.
    if (name.CompareNoCase(ZTextRef("#")) != 0) {
        if (documentedName.IsEmpty()) documentedName = control->name;
        if (DocumentedNames.FindSorted(0, DocumentedNames.Count() - 1, documentedName) >= 0) return;
        // Recorded before anything is written, so a window that is reached again from its own
        // controls is not documented a second time. The sorted insert keeps the order that
        // FindSorted depends on.
        DocumentedNames.InsertSorted(documentedName);
    }
    ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    ExclusiveWindow exclusive(window);
    // In mode 0 the window is documented in the state it is in.
    if (GetDocumentationMode() != 0) PrepareWindow(control);

    ZBitmap shot;
    ScreenshotScope scope(*this, &shot);
    // Tested after PrepareWindow, because hooks run there and may close the window. The two scope
    // objects restore the former window and screenshot when this throws.
    if (!control->IsDisplayed())
        throw ZException(ZString(), ZString("Window has been unexpectedly closed."), 0);
    if (ZWindowSystem* system = WindowSystemOf(window)) system->GetScreenShot(window, shot);

    // With placement -1 the outermost call, at Depth 0, takes this branch, while a call made
    // during the writing of a page is nested. Only this branch passes the name on; nested sections
    // take their heading from the help, the title or the control.
    if (placement == 0 || (placement < 0 && Depth == 0)) {
        WriteControlPage(control, documentedName, force);
    } else if (control->IsWindow()) {
        // Windows of type 2 stay at the current heading level; others go one deeper for the length
        // of this call.
        const bool raise = control->ControlType != 2;
        if (raise) ++HeadingLevel;
        Output->WriteLine(ZString("<div class=\"subwindow\">"));
        // Tells WriteSection that the "subwindow" division already encloses the section, so it
        // opens no "container" of its own.
        InSubwindow = true;
        WriteControlPage(control, ZString(), force);
        InSubwindow = false;
        Output->WriteLine(ZString("</div>"));
        if (raise) --HeadingLevel;
    } else {
        ++HeadingLevel;
        WriteControlPage(control, ZString(), force);
        --HeadingLevel;
    }
}

void ZDocumentationGenerator::WriteControlPage(ZControl* control, const ZString& name, bool force) {
    ++Depth;
    Page page;
    page.savedLevel = HeadingLevel;
    ZXMLItem help(ZString("help"));
    // Filled once and used twice: for the section and for the entry in ControlTypes.
    control->WriteHelp(help);
    WriteSection(control, help, name, force, page);
    // Only the first section belongs directly to the "subwindow" division. Cleared before the
    // children are written, so that large ones open their own containers again.
    InSubwindow = false;

    WriteCommands(control);
    // Types are collected only from windows without an owner, the same condition under which
    // WriteDocumentationIndex prints them.
    if (control->GetWindow() && !control->GetWindow()->WindowFields().OwnerWindow)
        CollectControlType(control, help);
    WriteChildren(control);

    // Closes what WriteSection or WriteMainScreenshotBlock opened. Doing it only here keeps the
    // commands and children inside the division.
    if (page.container) Output->WriteString(ZString("</div>"));
    HeadingLevel = page.savedLevel;
    --Depth;
    // Runs after Depth is lowered. For the outermost control Depth is 0 again, so a window it
    // documents with a negative placement is written as a page of its own; for a child it is
    // nested.
    if (GetDocumentationMode() != 0) control->Document(this);
}

void ZDocumentationGenerator::WriteSection(ZControl* control, ZXMLItem& help, const ZString& name, bool force,
                                           Page& page) {
    ZString info = help.GetAttributeText(kInfo);
    const bool section = IsSectionType(control->ControlType);
    // A section control without help is still written when something below it has help, so that
    // those entries get a heading.
    if (info.IsEmpty() && !(section && HasDescendantHelp(control))) {
        if (force) WriteMainScreenshotBlock(control, ZString(), page);
        return;
    }

    // Headings from names and titles are text; one from the help's name
    // element is markup and stays so.
    ZString heading;
    bool markupHeading = false;
    // Order of choice: a name with a capital A to Z in front, the module's name for a main window,
    // the help's name element, the title, and last the control's name.
    if (!name.IsEmpty() && name[0] >= 'A' && name[0] <= 'Z')
        heading = name;
    else if (control->flags.mainWindow && control->Module)
        heading = control->Module->GetModuleName();
    else {
        heading = NameElement(info);
        markupHeading = !heading.IsEmpty();
        if (heading.IsEmpty()) heading = control->GetTitle();
        if (heading.IsEmpty()) heading = control->name;
    }
    if (info.IsEmpty() && heading.IsEmpty()) return;
    ZString nameOnly("<name>");
    nameOnly.Append(heading);
    nameOnly.Append(ZString("</name>"));
    // Help that holds nothing but the heading explains nothing and is treated like missing help.
    // "<name>Gain</name>" with the heading "Gain" ends here.
    if (info.CompareNoCase(nameOnly) == 0) {
        if (force) WriteMainScreenshotBlock(control, heading, page);
        return;
    }
    // Escaped only after the comparison above, which needs the heading as it appears in the help.
    if (!markupHeading) heading = EscapeHtml(heading);

    info = ConvertHelpMarkupToHtml(info);
    // When an icon in the heading became the control's image, the small form below leaves out its
    // leading image, which would otherwise appear twice.
    const bool iconReplaced =
        ReplaceHeadingIcons(heading, [&] { return SaveControlScreenshot(control, *this, ZString()); });
    ReplaceIconTags(info);

    const ZString n = Level();
    ZString text;
    // The large form. n was read before the raise: at HeadingLevel 1 this writes "container1" and
    // h1, and the large headings of children become h2. WriteControlPage restores the level.
    if ((section || control->flags.helpRoot) && LargerSide(control) >= 8) {
        ++HeadingLevel;
        if (!InSubwindow) {
            text.Append(ZString("\n\n\n<div class=\"container"));
            text.Append(n);
            text.Append(ZString("\">"));
            page.container = true;
        }
        text.Append(HeadingLine(n, heading));
        text.Append(ZString("<div align=\"center\"><img class=\"mainscreenshot\" "));
        text.Append(SaveControlScreenshot(control, *this, ZString()));
        text.Append(ZString("/></div>\n"));
    } else if (!iconReplaced) {
        text.Append(ZString("\n\n<h6><img"));
        text.Append(SaveControlScreenshot(control, *this, ZString()));
        text.Append(ZString("/>\n"));
        text.Append(heading);
        text.Append(ZString("</h6>"));
    } else {
        text.Append(ZString("\n\n<h6>"));
        text.Append(heading);
        text.Append(ZString("</h6>"));
    }
    if (!info.IsEmpty()) text.Append(JoinTexts({ZString("\n<p>\n"), info, ZString("\n</p>")}));
    Output->WriteString(text);
}

void ZDocumentationGenerator::WriteMainScreenshotBlock(ZControl* control, const ZString& heading,
                                                       Page& page) {
    // Nothing is written and page.container stays false, so no closing tag follows.
    if (LargerSide(control) < 8) return;
    // Unlike the large form in WriteSection, this block leaves HeadingLevel alone, so large
    // children use the same level.
    const ZString n = Level();
    ZString text("<p></p>");
    if (!InSubwindow) {
        text.Append(ZString("\n\n\n<div class=\"container"));
        text.Append(n);
        text.Append(ZString("\">"));
        page.container = true;
    }
    if (!heading.IsEmpty()) text.Append(HeadingLine(n, heading));
    text.Append(ZString("<div align=\"center\"><img class=\"mainscreenshot\" "));
    text.Append(SaveControlScreenshot(control, *this, ZString()));
    text.Append(ZString("/></div>\n"));
    Output->WriteString(text);
}

void ZDocumentationGenerator::WriteCommands(ZControl* control) {
    if (control->CaptionType == 0 || !control->flags.documentsSubControls) return;
    // Both flags are required; a command with only one of them is passed over.
    const uint8_t wanted = ZCommand::kFlagVisible | ZCommand::kFlagDocumented;
    // A copy of the list, so that an OnDocument handler that adds commands does not disturb the
    // loop. The pointers are not owned: each command has to live until its turn.
    std::vector<ZCommand*> commands;
    for (const auto& command : control->Commands())
        commands.push_back(command.get());
    for (ZCommand* command : commands) {
        if ((command->flags & wanted) != wanted) continue;
        if (!command->helpText.IsEmpty()) {
            // A command is documented under its own name element; one
            // without is not given the page's heading as its own.
            ZString heading = NameElement(command->helpText);
            if (heading.IsEmpty()) continue;
            ZString helpText = ConvertHelpMarkupToHtml(command->helpText);
            const bool iconReplaced = ReplaceHeadingIcons(
                heading, [&] { return SaveCommandImage(control, command, *this, ZString()); });
            ReplaceIconTags(helpText);
            ZString text;
            if (!iconReplaced) {
                text.Append(ZString("\n\n<h6><img"));
                text.Append(SaveCommandImage(control, command, *this, ZString()));
                text.Append(ZString("/>\n"));
                text.Append(heading);
                text.Append(ZString("</h6>"));
            } else {
                text.Append(ZString("\n<h6>"));
                text.Append(heading);
                text.Append(ZString("</h6>\n"));
            }
            text.Append(
                JoinTexts({ZString("\n<p>\n"), ConvertHelpMarkupToHtml(helpText), ZString("\n</p>")}));
            Output->WriteString(text);
        }
        // The handler gets the control and the run, so it can call DocumentWindow for a window the
        // command opens; that output lands right after the command's text.
        if (GetDocumentationMode() != 0) {
            ZCommandDocumentArgs args;
            args.sender = command;
            args.control = control;
            args.run = this;
            command->OnDocument.ExecuteImmediately(args);
        }
    }
}

void ZDocumentationGenerator::CollectControlType(ZControl* control, ZXMLItem& help) {
    const ZString type = help.GetAttributeText(kControlName);
    // The first control met of a type supplies the picture and the text; later ones of that type
    // add nothing.
    if (type.IsEmpty() || ControlTypes.Find(type)) return;
    ZString entry = JoinTexts({ZString("<h3>"), type, ZString("</h3>\n\n<div align=\"center\"><img")});
    entry.Append(SaveControlScreenshot(control, *this, ZString("CONTROLS_")));
    entry.Append(ZString("/></div>\n\n<div class=\"controltypeinfo\">"));
    entry.Append(help.GetAttributeText(kControlUsage));
    entry.Append(ZString("</div>\n\n<ul>"));
    ZXMLSubItemIterator items(help, ZString("controlitem"));
    while (items.Next())
        entry.Append(
            JoinTexts({ZString("<li>"), items.GetCurrent()->GetValue().ToString(), ZString("</li>\n")}));
    entry.Append(ZString("</ul>"));
    // The finished entry is converted as a whole, so help markup in the usage text and in the list
    // items is covered by one call.
    ControlTypes.Add(type, ConvertHelpMarkupToHtml(entry));
}

void ZDocumentationGenerator::WriteChildren(ZControl* control) {
    if (!control->flags.documentsSubControls) return;
    // A child's action may change the tree: the list is read afresh each time.
    ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    for (size_t i = 0; i < control->GetChildren().size(); ++i) {
        ZControl* child = control->GetChildren()[i];
        if (child->flags.permanentChild || !child->IsDisplayed()) continue;
        // WriteControlPage ends by calling Document itself, so only children without a section of
        // their own are called here; otherwise their action would run twice.
        if (child->flags.contributesHelp)
            WriteControlPage(child, ZString(), false);
        else if (GetDocumentationMode() != 0)
            child->Document(this);
        // The next images show the window as this child's action left it.
        const ZSize size = child->GetEffectiveSize();
        if (Screenshot && (Screenshot->GetWidth() != size.width || Screenshot->GetHeight() != size.height))
            if (ZWindowSystem* system = WindowSystemOf(window)) system->GetScreenShot(window, *Screenshot);
    }
}
