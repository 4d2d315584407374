#pragma once
// What the control base asks of the classes built above it: the standard
// controls run popup menus, the help window shows a control's help, the
// documentation generator documents windows and the state files remember
// windows when they are hidden. Each service has a default that does
// nothing (the popup menu records what it was asked and answers 0) until
// the program installs the real one.

#include <cstdint>
#include <vector>

#include "base/ZString.h"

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

    // A push button under the parent whose click ends its window's modal
    // run with the result. The default makes a generic control of the
    // button type with the caption.
    virtual ZControl* MakeButton(ZControl* parent, const ZString& name, const ZString& caption,
                                 int32_t result);
    // Makes the button a default button of its window (Enter clicks it).
    // The default does the window's side of it.
    virtual void SetDefault(ZControl* button);

    // The installed service; the recording default when none is.
    static ZStandardControls& Get();
    // Installs a service (none restores the default); the caller keeps it alive.
    static void Set(ZStandardControls* controls);

    // What the default was asked, newest last.
    struct ButtonRequest {
        ZControl* button;
        ZString name;
        ZString caption;
        int32_t result;
    };
    std::vector<std::vector<ZPopupMenuItem>> menus;
    std::vector<ButtonRequest> buttons;
    std::vector<ZControl*> defaults;
};

class ZDocumentationService {
public:
    virtual ~ZDocumentationService() = default;
    // Writes the documentation of a shown window under the path.
    virtual void DocumentWindow(ZControl* window, const ZString& path, int32_t option) {
        (void)window, (void)path, (void)option;
    }
    // Writes the documentation of the program's windows and converts it.
    virtual void GenerateDocumentation(ZControl* control) { (void)control; }
    // Writes the documentation of the control's window; the path of its
    // index page, empty when nothing was written.
    virtual ZString WriteDocumentationIndex(ZControl* control) {
        (void)control;
        return ZString();
    }
    // Saves a screenshot of the control's window.
    virtual void SaveWindowScreenshot(ZControl* control) { (void)control; }
    static ZDocumentationService& Get();
    static void Set(ZDocumentationService* service);
};

// Shows the help window of the control (F1, Ctrl+H, the "Help" entry).
void ShowControlHelp(ZControl* control);
using ZControlHelpHook = void (*)(ZControl* control);
void SetControlHelpHook(ZControlHelpHook hook);

// Writes the state file of a window that is being hidden.
void SaveWindowStateFile(ZControl* window);
using ZWindowStateHook = void (*)(ZControl* window);
void SetWindowStateHook(ZWindowStateHook hook);
