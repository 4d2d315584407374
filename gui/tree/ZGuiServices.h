#pragma once
// What the control base asks of the classes built above it: the standard
// controls run popup menus, the help window shows a control's help, the
// documentation generator documents windows, the dialogs ask questions and
// the state files remember windows when they are hidden. Each service has a
// default that does nothing (the popup menu records what it was asked and
// answers 0) until the program installs the real one.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"

class ZCaptionPtr;

// An entry of a popup menu that the control base builds (the "Help" menu).
struct ZMenuEntry {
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
    virtual int32_t RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries);

    // A button with the caption whose click ends its window with the
    // result; until the buttons are installed a plain control of type
    // "button" that shows the caption.
    virtual ZControl* MakeButton(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                                 int32_t result);
    // Makes the button a default button of its window.
    virtual void SetDefault(ZControl* button);

    // --- Caption buttons of caption bars ---
    // A caption button under the caption panel, showing the caption; it has
    // no click handler yet. Until the buttons are installed a recording
    // control of type "captionbutton" (ZRecordingCaptionButton).
    virtual ZControl* MakeCaptionButton(ZControl* panel, const ZString& name, const ZCaptionPtr& caption);
    // Replaces the caption the button shows normally.
    virtual void SetCaption(ZControl* button, const ZCaptionPtr& caption);
    // The alpha of the button's caption (180 for a command's button unless
    // it asks for full alpha).
    virtual void SetCaptionAlpha(ZControl* button, uint8_t alpha);
    // The caption while switched on; clearing leaves the button without one.
    virtual void SetSwitchedCaption(ZControl* button, const ZCaptionPtr& caption);
    virtual void ClearSwitchedCaption(ZControl* button);
    // The caption while the alternate state is true.
    virtual void SetAlternateCaption(ZControl* button, const ZCaptionPtr& caption);
    // The caption shown instead of the others when there is room for it;
    // setting one also puts it to use.
    virtual void SetLargeCaption(ZControl* button, const ZCaptionPtr& caption);
    // Makes the button a switch button whose switched state is the bound
    // flag; a binding with its own value hands over only that value.
    virtual void BindSwitchState(ZControl* button, const ZBoolBinding& state);
    virtual void BindAlternateState(ZControl* button, const ZBoolBinding& state);
    virtual void SetSwitched(ZControl* button, bool switched);
    // Handlers of the button's click and right click, attached without a
    // check for an equal entry; each gets the button as the record's sender.
    virtual void AttachClickHandler(ZControl* button, const ZEventHandler& handler);
    virtual void AttachRightClickHandler(ZControl* button, const ZEventHandler& handler);

    // The installed service; the recording default when none is.
    static ZStandardControls& Get();
    // Installs a service (none restores the default); the caller keeps it alive.
    static void Set(ZStandardControls* controls);

    // What the default was asked, newest last.
    std::vector<std::vector<ZMenuEntry>> menus;
};

// The caption button keeps the command it shows under this tag (not owned).
constexpr int32_t kCaptionButtonCommandTag = ZAttachmentTable<16>::Tag("CCBI");

// A click handler of a caption button: a member function of a receiver that
// takes the click record.
template <class R> ZEventHandler MakeClickHandler(R* receiver, void (R::*fn)(ZControlEventArgs&)) {
    return ZEventHandler::Make(receiver, fn);
}

// The switched state of a button as the window commands read and set it
// (ZControl::SyncSwitchButton); the caption buttons implement it.
class ZSwitchStateView {
public:
    virtual ~ZSwitchStateView() = default;
    // A radio-group member is switched while the group's number equals its
    // value; another button while its bound flag is true.
    virtual bool IsSwitched() const = 0;
    virtual void SetSwitched(bool switched) = 0;

    // The view of a control, or none.
    static ZSwitchStateView* Of(ZControl* control);
};

// The caption button that ZStandardControls makes until the real buttons are
// installed: it keeps what the caption bar gives it, and a click switches it
// (when switchable) and runs its click handlers at once.
class ZRecordingCaptionButton : public ZGenericControl, public ZSwitchStateView {
public:
    ZRecordingCaptionButton(ZControl* panel, const ZString& name, const ZCaptionPtr& caption);

    bool IsSwitched() const override;
    void SetSwitched(bool value) override;
    // As a press and release with the left button inside the button.
    void Click();

    ZBoolBinding switched;
    ZBoolBinding alternate;
    bool switchable = false;
    int32_t* radioGroup = nullptr; // a radio-group member when set
    int32_t switchedValue = 0;
    uint8_t captionAlpha = 255;
    bool hasSwitchedCaption = false;
    bool largeCaptionEnabled = false;
    std::unique_ptr<ZCaptionPtr> switchedCaption, alternateCaption, largeCaption;
};

// A documentation run (the documentation generator's); the control base
// only hands it on.
class ZDocumentationGenerator;

class ZDocumentationService {
public:
    virtual ~ZDocumentationService() = default;
    // Documents the window into the run, once per name: the empty name
    // stands for the window's own, "#" documents it every time. Placement 0
    // writes a section of its own, a negative one a section of its own
    // unless a section is being written, a positive one nests it; force
    // shows a large screenshot even without a help text.
    virtual void DocumentWindow(ZDocumentationGenerator* run, ZControl* window, const ZString& name,
                                int32_t placement, bool force) {
        (void)run, (void)window, (void)name, (void)placement, (void)force;
    }
    // Adds step to the run's count of pages being written: a control that
    // documents windows of its own counts as one more page around them.
    virtual void StepDepth(ZDocumentationGenerator* run, int32_t step) { (void)run, (void)step; }
    // Writes the documentation of the control and converts it to PDF (the
    // help button in documentation mode).
    virtual void GenerateDocumentation(ZControl* control) { (void)control; }
    // Writes the documentation of the control's window; the path of its
    // index page. The default has none to write and throws.
    virtual ZString WriteDocumentationIndex(ZControl* control);
    // Saves a screenshot of the control's window (Ctrl and Shift on the help button).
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
