// Control help: the help texts of a control, its parents, commands and parts
// gathered into one markup document for the help box, and the developer
// shortcuts of the help button.

#include <atomic>
#include <cstring>
#include <memory>

#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZSafeFileName.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"

namespace {

// Null selects the built-in help box. A set hook receives the control from ShowControlHelp and
// replaces both the composing and the box.
std::atomic<ZControlHelpHook> helpHook{nullptr};

const ZHashedName kInfo("info");
const ZHashedName kControl("control");

const char* const kParagraph = "<p><s/><left>";
const char* const kTip =
    "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
    "it. If the F1 key is captured by another application, try using Ctrl+F1 or "
    "Ctrl+H.</cgreen></i>";
const char* const kMeaningHeader = "<center invert=1 singleline=1><l2>Control meaning</l2></center><left>";
const char* const kUsageHeader =
    "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>";

ZString Text(const char* narrow) {
    return ZString::FromNarrow(narrow);
}

// The control's window, or the control itself when it has none.
ZControl* WindowOf(ZControl* control) {
    return control->GetWindow() ? control->GetWindow() : control;
}

// The help box says what there is; "Display in web browser" opens the
// documentation of the window, and a failure there is shown over the control.
void ShowHelpText(ZControl* target, const ZString& markup) {
    ZDialogService& dialogs = ZDialogService::Get();
    try {
        auto document = std::make_unique<ZStmlDocument>();
        document->Parse(markup);
        // The box receives the parsed document by move, so it cannot be used here afterwards. A
        // false answer ends the help; a true one goes on to write the documentation index and open
        // it. Parsing sits in the same try, so its ZException ends as a message too.
        if (!dialogs.ShowHelpBox(WindowOf(target), ZCaptions::FromDocument(std::move(document)),
                                 Text("Help")))
            return;
        ZFile::ExecuteWWW(ZDocumentationService::Get().WriteDocumentationIndex(WindowOf(target)));
    } catch (const ZException& e) {
        dialogs.ShowErrorMessage(target, e.message);
    }
}

} // namespace

// --- Help texts ---

void ZControl::SetHelp(const ZString& text) {
    HelpText = text;
    // An empty text replaces the old one but leaves the flags below as they are. A text that is
    // not empty ends the deferring to parents, so the climb in ComposeControlHelp stops at this
    // control.
    if (text.IsEmpty()) return;
    flags.useParentHelp = false;
    HelpFlags |= 0x08;
}

// Gathers the commands' texts first, then those of the visible children in child order. A child
// marked helpRoot adds what it collects itself, not its own info; a child that only contributes
// adds its info, and its children are not visited. The flag test at the top applies at each level
// of the recursion.
ZString ZControl::CollectHelpTexts() {
    ZString texts;
    if (!flags.showSubControlHelp) return texts;
    for (const auto& command : Commands())
        if ((command->flags & ZCommand::kFlagHelp) && !command->helpText.IsEmpty()) {
            texts.Append(Text(kParagraph));
            texts.Append(command->helpText);
        }
    for (ZControl* child : Children) {
        if (!child->flags.visible) continue;
        if (child->flags.helpRoot) {
            texts.Append(child->CollectHelpTexts());
        } else if (child->flags.contributesHelp) {
            // A fresh item for each child keeps one child's info from being taken for the next
            // one's.
            ZXMLItem help;
            child->WriteHelp(help);
            if (help.HasAttribute(kInfo)) {
                texts.Append(Text(kParagraph));
                texts.Append(help.GetAttribute().ToString());
            }
        }
    }
    return texts;
}

ZString ComposeControlHelp(ZControl* control, ZControl** shownFor) {
    if (shownFor) *shownFor = control;
    if (!control) return ZString();
    // The parents a control defers to write over it; the last one wins.
    ZXMLItem help;
    ZControl* target = control;
    // The climb ends at a window, at a control that does not defer, or at one without a parent.
    // For a label in a group in a window, both deferring, the label writes first, then the group,
    // then the window, all into the same item.
    while (!target->IsWindow() && target->flags.useParentHelp && target->GetParent()) {
        target->WriteHelp(help);
        target = target->GetParent();
    }
    target->WriteHelp(help);
    if (shownFor) *shownFor = target;

    // The parts come from the control where the climb ended, not from the one asked about.
    const ZString parts = target->CollectHelpTexts();
    ZString markup;
    bool content = false;
    const bool hasInfo = help.HasAttribute(kInfo);
    if (hasInfo) {
        markup = Text("<p><s/>");
        // GetAttribute is called without a name, straight after the test for kInfo; keep the two
        // together.
        markup.Append(help.GetAttribute().ToString());
    }
    if (hasInfo || !parts.IsEmpty()) {
        markup.Append(parts);
        if (!parts.IsEmpty()) markup.Append(Text(kTip));
        content = true;
    }
    const bool hasUsage = help.HasAttribute(kControl);
    ZXMLSubItemIterator items(help, ZString("controlitem"));
    // A separate lookup tells whether there are items, so the iterator still stands before the
    // first one when the loop below starts.
    const bool hasItems = help.FindSubItem(ZString("controlitem")) != nullptr;
    if (hasUsage || hasItems) {
        // Only here is it known that a second section follows, so the first section's header is
        // put in front afterwards. With usage alone there is no such header.
        if (!markup.IsEmpty()) markup.Insert(0, ZTextRef(kMeaningHeader, (int32_t)strlen(kMeaningHeader)));
        if (content) markup.Append(Text("<p/>"));
        markup.Append(Text(kUsageHeader));
        if (hasUsage) markup.Append(help.GetAttributeText(kControl));
        while (items.Next())
            markup.Append(
                ZFormatter(ZString("<li>{0}</li>")).Arg(items.GetCurrent()->GetValue().ToString()).Text());
        markup.Append(Text("</td></tr>"));
        content = true;
    }
    if (!content) return ZString();
    // The style sheet goes in last: earlier, it would make the IsEmpty test above true to no
    // purpose and would end up behind the header inserted at 0.
    markup.Insert(0, ZTextRef(kStmlDefaultStyleSheet, (int32_t)strlen(kStmlDefaultStyleSheet)));
    return markup;
}

void ShowControlHelp(ZControl* control, int32_t mode) {
    if (!control) return;
    // The pointer is loaded once, so the test and the call use the same hook even if it is
    // replaced meanwhile.
    if (ZControlHelpHook hook = helpHook.load()) {
        hook(control);
        return;
    }
    ZControl* target = control;
    const ZString markup = ComposeControlHelp(control, &target);
    if (!markup.IsEmpty())
        ShowHelpText(target, markup);
    else if (mode == 1)
        ZDialogService::Get().ShowHelpBox(
            WindowOf(target), ZCaptionPtr("Sorry, no help is defined for this control."), Text("Help"));
}

void SetControlHelpHook(ZControlHelpHook hook) {
    helpHook = hook;
}

void ZControl::ShowHelpFor(int32_t mode, ZControl* control) {
    ShowControlHelp(control, mode);
}

// --- The help button ---

void ZControl::HelpCommand() {
    const uint8_t all = kModifierCtrl | kModifierAlt | kModifierShift;
    ZWindows* manager = ZWindows::Get();
    // The mask needs Ctrl, Alt and Shift together; with one of them missing, the button shows the
    // ordinary help.
    if (manager && manager->documentationMode != 0 && (GetInputState() & all) == all) {
        ZDocumentationService::Get().GenerateDocumentation(this);
        return;
    }
    ShowControlHelp(this, 1);
}

void ZControl::DocumentationShortcut() {
    if (!Window || !Window->flags.native) return;
    const uint8_t state = GetInputState();
    // Ctrl and Shift must both be down. Alt is left out of this test because it chooses between
    // the two outputs below.
    if ((state & (kModifierCtrl | kModifierShift)) != (kModifierCtrl | kModifierShift)) return;
    if (state & kModifierAlt)
        WriteControlStructure();
    else
        ZDocumentationService::Get().WriteScreenshots(this);
}

void ZControl::WriteControlStructure() {
    ZWaitCursorGuard wait;
    try {
        // The control's name becomes part of a file name, so it goes through SafeFileNamePart
        // first.
        const ZString file =
            ZFormatter(ZString("ControlStructure_{0}.xml")).Arg(SafeFileNamePart(name)).Text();
        ZXMLItem root(ZString("ControlStructure"));
        WriteStructure(root);
        root.SaveXMLFile(CombinePath(GetSystemPath(kSystemPathPrivateTemp), file), false);
    } catch (const ZException& e) {
        ZDialogService::Get().ShowErrorMessage(this, e.message);
    }
}
