/*
 * Runs the information viewer as a modal window, either for a longer message or for a control's
 * help, and reduces its modal result to a bool. Both functions hand a callback that builds and
 * shows the window to RunInformationViewer, which decides whether anyone can see it, finds the
 * owner and moves the work to the GUI thread. InstallDialogs registers the service object through
 * which other layers reach the help window.
 */
#include "gui/dialogs/ZDialogs.h"

#include <functional>

#include "base/ZFormatter.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZScrollerContainer.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLog.h"

namespace {

// Must differ from the viewer's own results, 1 and 2, so that the browser button can be told from
// its other buttons.
constexpr int32_t kHelpModalBrowser = 3;
constexpr int32_t kHelpBrowserLayout = kTextCenterV | kTextSingleLine;
// The help bit of a window's caption buttons.
constexpr uint8_t kHelpCaptionButton = 0x08;

const char* const kHelpBrowserText =
    "<name>Display in web browser</name> button generates the documentation as an HTML page and opens it in "
    "your web browser. That way it may be easier for you to read and you can browse it offline without "
    "having the software open, on your mobile device for instance.";

// Runs the window on the GUI thread over the parent (or the window in
// front); where nobody would see it, logs it and answers the fallback.
bool RunInformationViewer(ZControl* parent, const ZString& title, const ZCaptionPtr& text, bool fallback,
                          const std::function<bool(ZControl* owner)>& show) {
    // Used at two points: before any window work when message boxes cannot be shown, and inside
    // the GUI call when no owner is found.
    const auto unattended = [&] {
        WriteLogLine(ZFormatter(ZString("\n{0}: {1}"))
                         .Arg(title.IsEmpty() ? ZString("Information") : title)
                         .Arg(CaptionLogText(text))
                         .Text());
        return fallback;
    };
    if (!CanShowMessageBoxes()) return unattended();
    bool result = fallback;
    // The callback captures locals by reference and result is read right afterwards, so it has to
    // finish before Run returns.
    ZGuiRequests::Run([&] {
        ZControl* owner = parent ? parent : FindMessageBoxOwner();
        result = owner ? show(owner) : unattended();
    });
    return result;
}

} // namespace

bool ShowInformationWindow(ZControl* parent, const ZCaptionPtr& text, const ZString& title, bool withCancel,
                           const ZCaptionPtr& firstCaption, const ZCaptionPtr& secondCaption) {
    // Unattended, an Ok and Cancel window is cancelled and a Close window closed.
    return RunInformationViewer(parent, title, text, !withCancel, [&](ZControl* owner) {
        ZInformationViewer window(owner, ZString("help"), text, title, withCancel, firstCaption,
                                  secondCaption);
        // Declared after the window it points to, so it is destroyed first.
        ZWaitCursorSuspender suspender(&window);
        window.MinClientSize = ZPoint{500, 250};
        window.flags.autoSaveState = false;
        return window.ShowModal() == kModalOk;
    });
}

bool ShowHelpWindow(ZControl* parent, const ZCaptionPtr& text, const ZString& title, bool withoutHelpButton) {
    // The fallback is false, so an unattended call does not count as a wish for the browser.
    // Nothing here creates the page; true only tells the caller that the button was pressed.
    return RunInformationViewer(parent, title, text, false, [&](ZControl* owner) {
        ZInformationViewer window(owner, ZString("help"), text, title, false);
        ZWaitCursorSuspender suspender(&window);
        window.MinClientSize.x = 400;
        window.flags.autoSaveState = false;
        if (withoutHelpButton) window.HelpFlags &= (uint8_t)~kHelpCaptionButton;
        // Owned by the window from here on.
        auto* browser = new ZButton(&window, ZString("Generate"),
                                    ZCaptionPtr(ZString("Display in web browser"), kHelpBrowserLayout));
        // Pressing the button ends ShowModal with this value, which the return statement below
        // compares.
        browser->modalValue = kHelpModalBrowser;
        browser->SetHelp(ZString::FromNarrow(kHelpBrowserText));
        browser->MinClientSize.y = window.okButton->MinClientSize.y;
        // Index 0 puts the button ahead of okButton in the same row.
        if (ZLayout* row = window.okButton->OwnerLayout) row->InsertAt(0, browser);
        return window.ShowModal() == kHelpModalBrowser;
    });
}

bool ZDialogs::ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title,
                           bool withoutHelpButton) {
    return ShowHelpWindow(parent, caption, title, withoutHelpButton);
}

void InstallDialogs() {
    // The service keeps a pointer to this object, so it has to outlive the call; as a
    // function-local static it is built once, and a repeated call sets the same pointer.
    static ZDialogs dialogs;
    ZDialogService::Set(&dialogs);
    InstallDirectoryTree();
    InstallFileList();
    InstallFileSelector();
}
