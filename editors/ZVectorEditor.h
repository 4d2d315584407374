#pragma once
// ZVectorEditor: a small control for a 2D direction, a circle with a line
// from its centre; clicking and dragging with the left button points the
// line. The value is a unit vector (or the zero vector), held by the control
// or bound to an outside point, which is normalised in place. The y axis
// points down, as the screen's.

#include <cstdint>

#include "base/ZGeometry.h"
#include "gui/tree/ZControl.h"
#include "values/ZValue.h"

class ZVectorEditor : public ZControl {
public:
    // Coordinates closer than this count as unchanged.
    static constexpr double kTolerance = 1e-10;
    static constexpr int32_t kSide = 64;
    static constexpr int32_t kCentreRadius = 3;

    // A bound reference stays bound; an own vector is taken when valid.
    // Without one the control points right, (1, 0), until a value arrives.
    // Either way the vector is normalised at once.
    ZVectorEditor(ZControl* parent, const ZString& name, const ZValueRef<ZPointD>& vectorRef);
    ~ZVectorEditor() override;

    // The control's attributes, then "value": "x,y", or "x;y" where the
    // comma is the decimal point.
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    void Paint(ZDrawer* drawer) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    // The state "x" and "y"; a loaded vector is normalised.
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Shares, takes or drops a vector by the binding rule; the vector then in
    // use is normalised and the control repainted. A vector within the
    // tolerance of the current one changes nothing. Posts nothing.
    void SetValue(const ZValueRef<ZPointD>& reference);
    // The direction from the centre to a point in window coordinates
    // (the zero vector at the centre); posts OnChange.
    void SetFromPoint(ZPoint point);
    ZPointD GetValue() const { return vector.Get(); }

    ZValueRef<ZPointD> vector;

private:
    // The centre of the content rectangle, in control coordinates.
    ZPoint Centre() const;
};
