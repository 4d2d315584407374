#pragma once
// What the style reads of check boxes, scroll bars, progress bars and the
// texts of knobs (controls of a higher layer) to paint them, beside
// ZValueControlView. A control without the view is painted by its type's
// background alone (a knob without its texts).

#include <cstdint>

#include "base/ZGeometry.h"

class ZCaptionPtr;
class ZControl;
class ZCriticalSection;
struct ZInputEvent;

class ZCheckBoxView {
public:
    virtual ~ZCheckBoxView() = default;

    // 0 off, 1 on, 2 grayed.
    virtual int32_t GetCheckState() const = 0;
    // In a radio group, or made a radio button by its property.
    virtual bool IsRadioButton() const = 0;
    // The box's own caption for the state, or none.
    virtual const ZCaptionPtr* GetStateCaption(int32_t state) const = 0;

    static ZCheckBoxView* Of(ZControl* control);
};

class ZScrollBarView {
public:
    virtual ~ZScrollBarView() = default;

    // A press, release or drag with the style's arrow length; true when taken.
    virtual bool HandleMouse(int32_t arrowLength, ZInputEvent& event) = 0;
    // The cursor kind over the point: 9 thumb, 4 arrow zone, 0 track.
    virtual int32_t GetCursorKind(int32_t arrowLength, ZPoint point) = 0;
    // Places the thumb on the track between the arrow zones.
    virtual void UpdateThumb(int32_t arrowLength, int32_t minimumLength) = 0;
    // First and last pixel of the thumb along the bar.
    virtual int32_t GetThumbStart() const = 0;
    virtual int32_t GetThumbEnd() const = 0;

    static ZScrollBarView* Of(ZControl* control);
};

class ZProgressView {
public:
    virtual ~ZProgressView() = default;

    // The value's share of the range; 1.0 for an empty range.
    virtual double GetFraction() const = 0;

    static ZProgressView* Of(ZControl* control);
};

class ZKnobTextView {
public:
    virtual ~ZKnobTextView() = default;

    // Guards the two captions while they are read.
    virtual ZCriticalSection& GetCaptionLock() = 0;
    // Writes the value's text into the value caption.
    virtual void RefreshValueText() = 0;
    virtual const ZCaptionPtr& GetNameCaption() const = 0;
    virtual const ZCaptionPtr& GetValueCaption() const = 0;
    virtual bool ShowsValueText() const = 0;
    // The value text may run beyond its half of the knob.
    virtual bool ValueTextOverflows() const = 0;

    static ZKnobTextView* Of(ZControl* control);
};
