#pragma once
// ZCaptionElementGroup: how the textured style draws a captioned control
// type (window, panel, control, display, editor, edit, menu): the body
// element and one caption element per caption type, each with the metrics
// of its caption strip and caption panel.

#include <cstdint>

#include "gui/styles/ZStyleElement.h"

class ZTexturedStyle;

class ZCaptionElement : public ZStyleElement {
public:
    // Reads the states (every image scaled when the body is oversampled)
    // and the metrics, scaled piece by piece below an oversampling of 2 and
    // scaled then divided by it from 2 on.
    void ReadCaption(ZXMLItem& element, ZTexturedStyleBase& style, int32_t bodyOversampling);

    uint8_t textColorBW = 1;         // "captiontextcolorbw"
    int32_t captionFont = 0;         // "captionfont", a standard font index
    int32_t captionHeight = 0;       // "captionheight"
    int32_t topBorder = 0;           // "topborder"
    int32_t captionImageHeight = 0;  // "captionimageheight"
    int32_t contentTopBorder = 0;    // "contenttopborder"
    int32_t contentBottomBorder = 0; // "contentbottomborder"
    int32_t contentLeftBorder = 0;   // "contentleftborder"
    int32_t contentRightBorder = 0;  // "contentrightborder"
    int32_t textOffset = 0;          // "captiontextoffset", unscaled
    uint8_t backgroundUnderCaption = 0;
    uint8_t paintHighCaption = 1;
    uint8_t centerText = 1;

private:
    void ScalePiecewise(ZXMLItem& element, ZTexturedStyleBase& style, int32_t readImageHeight);
};

class ZCaptionElementGroup {
public:
    // The body from "image" (only oversampled images scaled), then the small,
    // normal and large captions; missing sub-elements are added empty.
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);
    void Reset();
    // Caption type 1 to 3, or none.
    ZCaptionElement* GetCaption(int32_t captionType);
    // Paints a control of the group: the body, and with a caption type the
    // caption element over the caption strip and the caption text.
    void PaintControl(ZControl* control, ZDrawer& drawer, ZTexturedStyle& style, ZRect rect, uint8_t state);

    ZStyleElement body;
    ZCaptionElement small, normal, large;
};
