#pragma once
// ZPositionMarkerLayer: one double of its owner shown as a vertical line
// across a graph editor's plot, which the user drags: coarsely by the
// pointer, or finely with Ctrl (0.0002 of the range's unit per pixel, the
// pointer held still). The line can carry a name tag; while it is dragged
// the editor's value label shows the value. Each drag step fires Changed at
// once.

#include <cstdint>

#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "editors/graph/ZGraphLayer.h"

// A value layer with a change event of its own, fired with the layer as
// sender.
class ZNotifyingGraphLayer : public ZValueGraphLayer {
public:
    ~ZNotifyingGraphLayer() override;

    ZEvent<ZNotifyEventArgs> Changed;
};

class ZPositionMarkerLayer : public ZNotifyingGraphLayer {
public:
    // Values of LabelSide besides "to the right" (any other value).
    enum : uint8_t { kLabelCentred = 0, kLabelLeft = 255, kLabelRight = 1 };
    // Cursor kinds: the horizontal size arrows, and the still pointer of a fine drag.
    enum : int32_t { kCursorDrag = 12, kCursorFineDrag = 13 };
    static constexpr double kFineStep = 0.0002;

    ZPositionMarkerLayer();
    ~ZPositionMarkerLayer() override;

    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;
    int32_t OnEvent(ZGraphEditor* editor, ZInputEvent& event) override;
    int32_t GetCursorAt(ZGraphEditor* editor, ZPoint point, ZControl* window) override;

    // The horizontal data position of a value, and back; identities here.
    virtual double ValueToPosition(double value) { return value; }
    virtual double PositionToValue(double position) { return position; }
    // The text of a value through the editor's horizontal formatter.
    virtual ZString FormatValue(ZGraphEditor* editor, double value);

    // On the tag, or within Scale(8) pixels of the line (editor coordinates).
    bool HitTest(ZGraphEditor* editor, ZPoint point);
    // The line's pixel column for the bound value.
    double LineColumn() const;
    bool IsDragging() const { return DragPointer != -1; }
    // Binds the value (null: the marker is inactive).
    void Bind(double* value) { Value = value; }

    ZRect LabelBox{0, 0, -1, -1};
    int32_t DragPointer = -1;
    double* Value = nullptr;
    bool ShowValueLabel = true;
    double LabelPosition = 0; // 0 top, 1 bottom, between: proportionally
    uint8_t LabelSide = kLabelCentred;
    bool Thick = false;
    ZPoint PressPoint;
    int32_t GrabOffset = 0;

protected:
    void PaintLabel(ZGraphEditor* editor, ZDrawer* drawer, const ZRect& line);
};
