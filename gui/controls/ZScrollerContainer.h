#pragma once
// ZScrollerContainer shows a content panel that may be larger than the
// container: a horizontal and a vertical scroll bar, whose ranges are in
// pixels, move the content, and the wheel scrolls it. Owners put their
// controls into GetContent(). The text form wraps a caption in a scrolling
// block that can size itself to a proportion like the screen's.
//
// ZInformationViewer is a window that shows such a text block above an
// "Ok"/"Cancel" or a "Close" button row; the information and help windows
// are built on it.

#include <cstdint>

#include "base/ZCaption.h"
#include "gui/tree/ZControl.h"

class ZCornerLayout;
class ZPanel;
class ZScrollBar;
class ZStatic;

class ZScrollerContainer : public ZControl {
public:
    enum Directions : uint8_t { kScrollHorizontally = 1, kScrollVertically = 2 };

    // Directions: bit 1 horizontally, bit 2 vertically.
    ZScrollerContainer(ZControl* parent, const ZString& name, uint8_t directions, int32_t controlType);
    // The text form: a vertical scroller of type "panel" holding the caption,
    // wrapped; with sizeToText its minimum client size follows half the
    // work area's proportion.
    ZScrollerContainer(ZControl* parent, const ZString& name, const ZCaptionPtr& caption, bool sizeToText);

    // "hscrollbar" and "vscrollbar" show or hide a bar until the next layout.
    void ReadProperties(ZXMLItem& element) override;
    // A scrolled direction reports nothing: the container may be smaller
    // than its content there.
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    void UpdateStyle() override;
    void Actualise() override;
    int32_t OnEvent(ZInputEvent& event) override;

    ZPanel* GetContent() const { return content; }
    // The text block of the text form, else none.
    ZStatic* GetText() const { return text; }

    uint8_t directions;
    ZScrollBar* verticalBar;   // a child, owned through the tree
    ZScrollBar* horizontalBar; // a child, owned through the tree
    ZPanel* content;           // a child, owned through the tree
    bool scrolling = true;     // off: the content simply fills the container
    bool restyleContent = false;
    bool wheelWithoutModifier = false;

private:
    void ShowBars();
    void PlaceContent();
    void OnBarMoved(ZNotifyEventArgs& args);
    void SizeToText();

    ZCornerLayout* corners_;
    ZStatic* text = nullptr;
};

class ZInformationViewer : public ZGenericControl {
public:
    // A window owned by the owner's window, titled "Information" when the
    // title is empty. A caption that is not empty replaces the text of its
    // button: Ok and Cancel with okAndCancel, else the first one on Close.
    ZInformationViewer(ZControl* owner, const ZString& name, const ZCaptionPtr& text, const ZString& title,
                       bool okAndCancel, const ZCaptionPtr& firstCaption = ZCaptionPtr(),
                       const ZCaptionPtr& secondCaption = ZCaptionPtr());

    ZScrollerContainer* viewer = nullptr;
    ZControl* okButton = nullptr; // "Ok", or "Close" without Cancel
    ZControl* cancelButton = nullptr;
};
