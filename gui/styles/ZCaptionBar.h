#pragma once
// ZCaptionBar: the strip at the top of a captioned control (a window, or a
// panel, control, display, editor, edit or menu with a caption type) that
// shows the caption text and a row of caption buttons: one per command of
// the control, then Help, Collapse, Minimize, Maximize and Close. The
// textured style keeps one per control under "CCDE" and refreshes it each
// time the control's style or minimum size is updated; buttons are made
// once and afterwards only shown or hidden.

#include <cstdint>

#include "base/ZCommand.h"
#include "base/ZEvent.h"
#include "gui/tree/ZControl.h"

class ZCaptionElement;
class ZCaptionTitle;

constexpr int32_t kCaptionBarTag = ZAttachmentTable<16>::Tag("CCDE");
// A command shown in a caption bar keeps its link under this tag.
constexpr int32_t kCommandButtonLinkTag = ZAttachmentTable<16>::Tag("CSBC");
// What a caption button keeps: its spacer (not owned), and the bits of its
// command that the bar hands on unread (the first flag byte's bits 2, 6
// and 7, the second byte's bit 3 moved to bit 11).
constexpr int32_t kCaptionButtonSpacerTag = ZAttachmentTable<16>::Tag("CSPC");
constexpr int32_t kCaptionButtonBitsTag = ZAttachmentTable<16>::Tag("CCBB");

// The caption panel: placed by the bar (an overlay child of the captioned
// control), laid out in one horizontal row.
class ZCaptionPanel : public ZControl {
public:
    ZCaptionPanel(ZControl* control, ZCaptionElement* element);

    void AdjustMinimumSize(ZSize* size) override;
    // A left double click runs OnDoubleClick at once and is taken.
    int32_t OnEvent(ZInputEvent& event) override;
    // Collapses or expands a collapsable control; maximizes or restores a
    // window that can be maximized (with Ctrl: restores it and shrinks it to
    // its minimum size, as a window that cannot be maximized).
    void HandleDoubleClick(ZControlEventArgs& args);

    ZCaptionElement* element;
    ZCaptionTitle* title = nullptr;
};

// The first control of the panel's row: its rectangle is the area the
// caption text is painted in, its width the text's plus 8.
class ZCaptionTitle : public ZControl {
public:
    ZCaptionTitle(ZControl* panel, ZCaptionElement* element);

    void MeasureContent(int32_t& width, int32_t& height) override;
    void UpdateStyle() override;

    ZCaptionElement* element;
};

// What a command keeps of its caption button; removing it from the
// command's slots removes the button.
class ZCommandButtonLink : public ZTaggedObject, public ZEventReceiver {
public:
    explicit ZCommandButtonLink(ZCommand* command) : command(command) {}
    ~ZCommandButtonLink() override;

    void SetButton(ZControl* shown);
    // Hands every input event of the button to the command; the value
    // carries the address of the input record, so a handler can consume it.
    void RelayInput(ZInputEventArgs& args);
    void OnButtonDestroyed(ZNotifyEventArgs& args);

    ZCommand* command;
    ZControl* button = nullptr;
};

class ZCaptionBar : public ZEventReceiver {
public:
    // Makes the panel and its title under the control.
    ZCaptionBar(ZControl* control, ZCaptionElement* element);
    ~ZCaptionBar() override;
    ZCaptionBar(const ZCaptionBar&) = delete;
    ZCaptionBar& operator=(const ZCaptionBar&) = delete;

    // Refreshes the bar from the control's present state and commands; with
    // no caption element (or caption type none) only hides the panel.
    void Update(ZCaptionElement* element);
    // Makes, shows or hides one button and adds it to the panel's row;
    // true when it was made now.
    bool UpdateButton(ZControl*& button, bool wanted, const ZString& name, const ZCaptionPtr& caption,
                      const ZEventHandler* click, const ZEventHandler* rightClick, bool spacer,
                      ZCommand* command);
    // Deletes every command's link with its button, then the panel.
    void Remove();

    // The bar of a control, or none; the link of a command, or none.
    static ZCaptionBar* Of(ZControl* control);
    static ZCommandButtonLink* LinkOf(ZCommand* command);

    ZControl* control;
    ZCaptionPanel* panel;
    ZControl* close = nullptr;
    ZControl* minimize = nullptr;
    ZControl* maximize = nullptr;
    ZControl* help = nullptr;
    ZControl* collapse = nullptr;
    int32_t buttonCount = 0;

private:
    void UpdateCommandButton(ZCommand* command);
    void UpdateStandardButtons();
    void ApplyCommand(ZControl* button, ZCommand* command);
    void SetStripFont(ZControl* button) const;

    // The standard buttons' commands, run on the captioned control.
    void OnHelp(ZControlEventArgs& args);
    void OnCollapse(ZControlEventArgs& args);
    void OnMinimize(ZControlEventArgs& args);
    void OnMaximize(ZControlEventArgs& args);
    void OnClose(ZControlEventArgs& args);
    void OnDocumentationShortcut(ZControlEventArgs& args);
};
