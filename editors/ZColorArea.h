#pragma once
// ZColorArea: the picking area of the colour editor. A 256 x 256 field shows
// two of hue, saturation and value over x and y (the larger values at the
// right and at the top), and a strip to its right shows the third, the one
// the mode names. Dragging with the left button over the field sets the two
// components, over the strip (and its markers) the third; every change is
// posted as OnChange. The bytes follow the colour model of RGBToHSV.

#include <cstdint>

#include "base/ZColor.h"
#include "graphics/ZBitmap.h"
#include "gui/tree/ZControl.h"

// The colour of three bytes of RGBToHSV's model, with the alpha.
ZColor ColorFromHSV(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t alpha = 255);

class ZColorArea : public ZControl {
public:
    // Which component the strip shows.
    enum Mode : int32_t { kHueStrip = 0, kSaturationStrip = 1, kValueStrip = 2 };
    static constexpr int32_t kSide = 256;      // the field, and the strip's height
    static constexpr int32_t kStripWidth = 24; // the strip's bitmap
    static constexpr int32_t kStripLeft = 272; // where the strip is drawn
    static constexpr int32_t kStripFrom = 264; // presses from here on set the strip component
    static constexpr int32_t kContentWidth = 312;
    static constexpr int32_t kMarkerRadius = 4;

    ZColorArea(ZControl* parent, const ZString& name);
    ~ZColorArea() override;

    // Unscaled: the bitmaps are drawn pixel for pixel.
    void MeasureContent(int32_t& width, int32_t& height) override;
    void Paint(ZDrawer* drawer) override;
    int32_t OnEvent(ZInputEvent& event) override;

    // Takes the colour's value, its saturation unless it is black and its hue
    // unless it is a grey (so those stay where the user left them), then
    // renders both bitmaps again and repaints.
    void SetColor(ZColor color);
    // A new mode, rendered and repainted; other values than 0..2 are kept out.
    void SetMode(int32_t newMode);
    // The strip: row 255 - i shows the mode's component at i.
    void RenderStrip();
    // The field: pixel (x, 255 - y) shows the two other components x and y.
    void RenderField();

    // The components the field shows over x and y, and the strip's.
    uint8_t FieldX() const;
    uint8_t FieldY() const;
    uint8_t StripComponent() const;

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = kHueStrip;
    ZBitmap field;
    ZBitmap strip;

private:
    uint8_t& FieldXRef();
    uint8_t& FieldYRef();
    uint8_t& StripRef();
    // The pressed point's effect; dx and dy relative to the control's origin.
    void TakePoint(int32_t dx, int32_t dy);
};
