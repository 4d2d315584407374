#pragma once
// ZParameterControl: the value control the user works like a physical
// parameter. Vertical dragging changes the value with an accuracy that does
// not depend on the control's size: the pointer is put back after every
// step (and hidden), so a drag goes on without limit. The wheel and the
// arrow keys step the value, Home and End jump to the ends, Escape or
// Backspace undoes a drag, Shift with a click or a double click opens typed
// entry or the menu of all values, the right button resets or opens the
// default menu, and Alt with a press and release taps a duration.

#include <cstdint>

#include "gui/controls/ZValueControl.h"

class ZParameterControl : public ZValueControl {
public:
    // The drag divisor follows the value's step count here and only here.
    ZParameterControl(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue);

    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    // True when a left press at the point (control coordinates) opens typed
    // entry instead of starting a drag.
    virtual bool IsEntryArea(ZPoint point);
    virtual void EndDrag() { dragging = false; }

    bool IsDragging() const { return dragging; }

    ZPoint anchor;
    int32_t dragDivisor = 1;   // quarter-pixel units to one fine unit, at least 1
    int32_t dragRemainder = 0; // units left over by earlier steps
    double dragStartPosition = 0;

protected:
    // The typed entry, or the menu of steps for a discrete value with few
    // enough steps to pick from.
    void MenuOrEntry();
    void StartDrag(ZPoint point);
    void DragStep(const ZInputEvent& event, ZPoint point);
    bool OnKeyPressed(const ZInputEvent& event);

    bool dragging = false;
};
