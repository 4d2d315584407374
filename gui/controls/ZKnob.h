#pragma once
// Three parameter controls that differ only in their look (the style draws
// them by control type), their size and where a click opens typed entry:
// - ZKnob, a round dial with the value's text and a label beside it; with
//   the control type "rotator" it is the rotator, another look;
// - ZValueButton, a small field showing the value's text over a value bar;
// - ZVTracker, the vertical slider: a track with a handle and the text below.

#include <cstdint>

#include "gui/controls/ZParameterControl.h"
#include "gui/styles/ZControlViews.h"

class ZKnob : public ZParameterControl, public ZKnobTextView {
public:
    ZKnob(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue);
    ~ZKnob() override;

    // The value control's reading, then "label".
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    // The style draws the whole knob.
    void Paint(ZDrawer* drawer) override { (void)drawer; }
    void WriteHelp(ZXMLItem& element) override;
    void GetOwnName(ZCaptionPtr& out) override;
    // The texts right of the dial, which is as wide as the knob is high.
    bool IsEntryArea(ZPoint point) override;

    // The knob's own name, shown beside the dial.
    void SetLabel(const ZCaptionPtr& newLabel);
    ZCaptionPtr& GetLabelRef() { return label; }

    // --- ZKnobTextView ---
    ZCriticalSection& GetCaptionLock() override { return captionLock; }
    void RefreshValueText() override { RefreshCaption(); }
    const ZCaptionPtr& GetNameCaption() const override { return label; }
    const ZCaptionPtr& GetValueCaption() const override { return caption; }
    bool ShowsValueText() const override { return showValueText; }
    bool ValueTextOverflows() const override { return false; }

    ZCaptionPtr label; // guarded by captionLock
    bool showValueText = true;
};

class ZValueButton : public ZParameterControl {
public:
    ZValueButton(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue);

    uint8_t GetResizable(uint8_t* bits) override;
    void WriteHelp(ZXMLItem& element) override;
};

class ZVTracker : public ZParameterControl {
public:
    ZVTracker(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue);

    uint8_t GetResizable(uint8_t* bits) override;
    void WriteHelp(ZXMLItem& element) override;
    // The text rectangle the style keeps below the track.
    bool IsEntryArea(ZPoint point) override;
};
