#pragma once
// ZTracker: the horizontal slider. A press on the track moves the value to
// the pressed point at once and dragging follows the mouse along it; Ctrl
// or the middle button give the fine relative drag of the knobs. With a
// second value bound it is the interval tracker: the left button works on
// the lower limit, the right button on the upper one.

#include <cstdint>

#include "gui/controls/ZValueControl.h"

class ZTracker : public ZValueControl {
public:
    ZTracker(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue,
             ZParameterValue* maxValue = nullptr, bool ownsMaxValue = false);

    uint8_t GetResizable(uint8_t* bits) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    bool IsDragging() const { return dragging; }
    bool IsPositioning() const { return positioning; }

    ZPoint anchor;
    double startPosition = 0;    // value's position when the last left press began
    double maxStartPosition = 0; // maxValue's at the last press of either button

private:
    // The normalised position of an x coordinate on the track.
    double PositionAt(int32_t x);
    bool InTextArea(ZPoint point);
    // A left press without Alt; a right press without Alt only.
    void LeftPress(const ZInputEvent& event, ZPoint point);
    void RightPress(const ZInputEvent& event, ZPoint point);
    void RelativeStep(const ZInputEvent& event, ZPoint point);
    bool OnKeyPressed(const ZInputEvent& event);
    // The value keys and the relative drag work on: maxValue with Alt.
    bool OnMaxWith(const ZInputEvent& event) const { return (event.buttons & kModifierAlt) && maxValue; }

    bool dragging = false;
    bool positioning = false;
    bool positioningMax = false; // the right button positions the upper limit
};
