#pragma once
// What the control base asks of the classes built above it: the standard
// controls run popup menus, the help window shows a control's help, the
// documentation generator documents windows, the dialogs ask questions and
// the state files remember windows when they are hidden. Each service has a
// default that does nothing (the popup menu records what it was asked and
// answers 0) until the program installs the real one.

#include <cstdint>
#include <vector>

#include "base/ZString.h"

class ZCaptionPtr;
class ZControl;

// An entry of a popup menu that the control base builds (the "Help" menu).
struct ZPopupMenuItem {
    ZString caption;
    ZString description;
    int32_t icon = 0;   // a standard icon number
    int32_t result = 0; // what the menu answers when the entry is chosen
};

class ZStandardControls {
public:
    virtual ~ZStandardControls() = default;
    // Runs a popup menu of the entries modally at the mouse; the chosen
    // entry's result, 0 for none.
    virtual int32_t RunPopupMenu(ZControl* owner, const std::vector<ZPopupMenuItem>& entries);

    // A button with the caption whose click ends its window with the
    // result; until the buttons are installed a plain control of type
    // "button" that shows the caption.
    virtual ZControl* MakeButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                                 int32_t result);
    // Makes the button a default button of its window.
    virtual void SetDefault(ZControl* button);

    // The installed service; the recording default when none is.
    static ZStandardControls& Get();
    // Installs a service (none restores the default); the caller keeps it alive.
    static void Set(ZStandardControls* controls);

    // What the default was asked, newest last.
    std::vector<std::vector<ZPopupMenuItem>> menus;
};

class ZDocumentationService {
public:
    virtual ~ZDocumentationService() = default;
    // Writes the documentation of a shown window under the path.
    virtual void DocumentWindow(ZControl* window, const ZString& path, int32_t option) {
        (void)window, (void)path, (void)option;
    }
    // Writes the documentation of the program's windows (the help button in
    // documentation mode).
    virtual void GenerateDocumentation(ZControl* control) { (void)control; }
    // Writes the documentation of the control's window; the path of its
    // index page. The default has none to write and throws.
    virtual ZString WriteDocumentationIndex(ZControl* control);
    // Writes screenshots of the control's window (Ctrl and Shift on the help button).
    virtual void WriteScreenshots(ZControl* control) { (void)control; }
    static ZDocumentationService& Get();
    static void Set(ZDocumentationService* service);
};

// The message and help boxes of the dialogs. Until they are installed, and
// wherever nobody is at a window, each question gets the safe answer (No,
// not the web browser) and leaves a line in the program's log; the default
// also records what it was asked.
class ZDialogService {
public:
    virtual ~ZDialogService() = default;
    // Yes/No box "Question" over the parent; true for Yes.
    virtual bool AskQuestion(ZControl* parent, const ZString& question);
    // Error box (title "Error" when empty) with "Close".
    virtual void ShowErrorMessage(ZControl* parent, const ZString& message, const ZString& title = ZString());
    // Help box with a "Display in web browser" button; true when that was chosen.
    virtual bool ShowHelpBox(ZControl* parent, const ZCaptionPtr& caption, const ZString& title,
                             bool withoutBrowserButton = false);

    static ZDialogService& Get();
    // Installs a service (none restores the default); the caller keeps it alive.
    static void Set(ZDialogService* service);

    // What the default was asked, newest last: "Question: ...", "Error: ...", "Help: <title>".
    std::vector<ZString> asked;
};

// Shows the help of the control (F1, Ctrl+H, the "Help" entry with mode 0,
// the help button with mode 1, which also says when there is none).
void ShowControlHelp(ZControl* control, int32_t mode = 0);
// The markup the help box shows for the control (the style sheet first);
// empty when there is nothing to show. shownFor gets the control whose help
// it is (the control, or the parent it defers to).
ZString ComposeControlHelp(ZControl* control, ZControl** shownFor = nullptr);
// A hook that replaces the help window (tests); none restores it.
using ZControlHelpHook = void (*)(ZControl* control);
void SetControlHelpHook(ZControlHelpHook hook);

// Writes the state file of a window that is being hidden.
void SaveWindowStateFile(ZControl* window);
// A hook that replaces the state file (tests); none restores it.
using ZWindowStateHook = void (*)(ZControl* window);
void SetWindowStateHook(ZWindowStateHook hook);
