#pragma once
// The modal boxes through which every part of the program reports failures
// and asks the user: a window with a message icon, a wrapped text and a row
// of one to eight buttons, run modally over its parent's window; the modal
// value of the button that ended it is the answer. Escape and a close
// request of the window system end a box with 2 (Cancel).
//
// The box functions may be called from any thread: off the GUI thread the
// box runs there (ZGuiRequests::Run) and the caller waits. Where nobody can
// answer (no window manager, no window system, or the headless system
// standing in for a missing display) nothing is shown: the call goes to the
// log and gets the safe answer (No, Cancel, the Escape value).
//
// ZWaitCursorSuspender lifts the wait cursor of a long operation while a
// box or dialog asks the user something.

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"

class ZButton;
class ZSideLayout;
class ZStatic;

// Standard bitmaps of the style that the boxes show.
enum ZMessageIcon : int32_t {
    kMessageIconYes = 0,
    kMessageIconNo = 1,
    kMessageIconNotice = 2,
    kMessageIconQuestion = 3,
    kMessageIconExclamation = 4,
};

// A box window, hidden until it runs (ShowModal). Its controls belong to its
// control tree: "Info" (the text, the client control), "Image" (the icon),
// "Button0" upwards (left to right, each ending the box with modal value 1
// until given another).
class ZMessageBox : public ZGenericControl {
public:
    static constexpr int32_t kMaxButtons = 8;

    // The window is owned by the parent's window. A button count outside 1..8
    // is clamped; a default index outside the buttons makes none default.
    ZMessageBox(ZControl* parent, const ZString& title, const ZCaptionPtr& text, const ZCaptionPtr& icon,
                int32_t buttonCount, int32_t defaultButton);

    int32_t GetButtonCount() const { return buttonCount_; }
    ZButton* GetButton(int32_t index) const;

    ZStatic* textStatic = nullptr;
    ZStatic* imageStatic = nullptr;
    ZButton* buttons[kMaxButtons] = {};
    // An empty row between the text and the buttons, for extra controls.
    ZSideLayout* extraRow = nullptr;

private:
    int32_t buttonCount_ = 0;
};

// A caption that shows only the standard bitmap, with the image alignment.
ZCaptionPtr CreateMessageIcon(int32_t bitmap, int32_t imageAlignment);

// The text of a box: plain text on one line (text layout flags 24), which
// the box lets wrap; or markup, parsed into a wrapping document (markup
// that does not parse is shown as plain text).
ZCaptionPtr MessageText(const ZString& text);
ZCaptionPtr MessageMarkup(const ZString& markup);
// The text of a caption as one line for the log (markup without its tags).
ZString CaptionLogText(const ZCaptionPtr& text);

// An empty title stands for the function's default ("Error", "Information",
// "Question").
void ShowErrorMessage(ZControl* parent, const ZCaptionPtr& text, const ZString& title = ZString());
void ShowInformation(ZControl* parent, const ZCaptionPtr& text, const ZString& title = ZString());
void ShowInformationOk(ZControl* parent, const ZCaptionPtr& text, const ZString& title = ZString());
// Yes/No; true for Yes. Escape does nothing.
bool AskQuestion(ZControl* parent, const ZCaptionPtr& text, bool defaultYes = true,
                 const ZString& title = ZString());
// Yes/No/Ignore: 1 Yes, 0 No, -1 Ignore; a close request of the window
// system answers 1. Default choice 0 Yes, 1 No, any other Ignore. Escape
// does nothing.
int32_t AskQuestionWithIgnore(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice = 0,
                              const ZString& title = ZString());
// The same box answering its modal value: 3 Yes, 4 No, 1 Ignore, 2 closed
// by the window system (and 4 where nobody can answer).
int32_t RunQuestionWithIgnore(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice,
                              const ZString& title = ZString());
// Yes/No/Cancel: the modal value (3, 4, 2; Escape 2). Default choice 0 No,
// 1 Yes, 2 Cancel, any other none.
int32_t AskQuestionWithCancel(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice = 1,
                              const ZString& title = ZString());
// Three buttons of the captions answering 1, 2 and 3; Escape 2. The default
// index 0 to 2 picks the default button, any other none.
int32_t AskQuestionWithButtons(ZControl* parent, const ZCaptionPtr& text, const ZCaptionPtr& first,
                               const ZCaptionPtr& second, const ZCaptionPtr& third, int32_t defaultButton = 0,
                               const ZString& title = ZString());

// Whether a box would be shown now: a window manager with a window system
// that somebody sees. Any thread.
bool CanShowMessageBoxes();
// The window a box without a parent goes over: the window in front when it
// is shown, else the first shown window; none while no window is shown (a
// silent run's hidden main window), where nobody would see a box and the
// safe answer is logged instead. GUI thread.
ZControl* FindMessageBoxOwner();

// Lifts the window manager's forced cursor for its lifetime and restores the
// one it found; nested suspenders restore in turn, also on the way out of an
// exception.
class ZWaitCursorSuspender {
public:
    explicit ZWaitCursorSuspender(ZControl* window);
    ~ZWaitCursorSuspender();
    ZWaitCursorSuspender(const ZWaitCursorSuspender&) = delete;
    ZWaitCursorSuspender& operator=(const ZWaitCursorSuspender&) = delete;

private:
    int32_t saved_ = -1;
};

// The dialog service of the layers below, answered by the boxes: questions
// default to Yes, texts are plain.
class ZMessageBoxDialogs : public ZDialogService {
public:
    bool AskQuestion(ZControl* parent, const ZString& question) override;
    void ShowErrorMessage(ZControl* parent, const ZString& message,
                          const ZString& title = ZString()) override;
};
