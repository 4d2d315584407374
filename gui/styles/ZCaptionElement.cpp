/*
 * Reads the body and the three caption elements of a captioned control type from a style
 * definition and fits their metrics to the style's scale. The group reads the body first, because
 * the oversampling of its normal state decides how the captions are scaled. Below 2 the borders
 * and heights grow piece by piece; from 2 on each is scaled whole and divided by the oversampling.
 * GetCaption later hands the painting the element for a control's caption type.
 */
#include "gui/styles/ZCaptionElement.h"

#include <algorithm>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZXMLItem.h"

using zstyle::ReadInt;

void ZCaptionElement::ReadCaption(ZXMLItem& element, ZTexturedStyleBase& style, int32_t o) {
    // The states have to be read before the metrics are scaled, since ScalePiecewise takes the
    // insets from the normal state's rectangle.
    Read(element, style, o > 1 ? 1 : 0);
    textColorBW = (uint8_t)ReadInt(element, "captiontextcolorbw", 1);
    captionFont = ReadStdFontAttribute(element, "captionfont", 0);
    captionHeight = ReadInt(element, "captionheight", 0);
    topBorder = ReadInt(element, "topborder", 0);
    captionImageHeight = ReadInt(element, "captionimageheight", captionHeight);
    // Kept unscaled, because ScalePiecewise overwrites captionImageHeight before it needs the
    // difference between the two heights as read.
    const int32_t readImageHeight = captionImageHeight;
    contentTopBorder = ReadInt(element, "contenttopborder", 0);
    contentBottomBorder = ReadInt(element, "contentbottomborder", 0);
    contentLeftBorder = ReadInt(element, "contentleftborder", 0);
    contentRightBorder = ReadInt(element, "contentrightborder", 0);
    if (o < 2) {
        ScalePiecewise(element, style, readImageHeight);
    } else {
        // Scaling comes before the integer division, which drops the remainder: 15 at a doubled
        // scale and an oversampling of 2 is 30 / 2 = 15, while dividing first would give 14.
        captionHeight = style.ScaleY(captionHeight) / o;
        topBorder = style.ScaleY(topBorder) / o;
        captionImageHeight = style.ScaleY(captionImageHeight) / o;
        contentTopBorder = style.ScaleY(contentTopBorder) / o;
        contentBottomBorder = style.ScaleY(contentBottomBorder) / o;
        contentLeftBorder = style.ScaleX(contentLeftBorder) / o;
        contentRightBorder = style.ScaleX(contentRightBorder) / o;
    }
    textOffset = ReadInt(element, "captiontextoffset", 0);
    backgroundUnderCaption = (uint8_t)ReadInt(element, "backgroundundercaption", 0);
    paintHighCaption = (uint8_t)ReadInt(element, "painthighcaption", 1);
    centerText = (uint8_t)ReadInt(element, "centertext", 1);
}

// The parts of a border inside the rectangle's inset stay as drawn; only
// the rest grows with the scale.
void ZCaptionElement::ScalePiecewise(ZXMLItem& element, ZTexturedStyleBase& style, int32_t readImageHeight) {
    // The horizontal offset counts with opposite signs on the two sides: insetX 8 and offsetX 2
    // fix 10 on the left and 6 on the right. A left border of 14 at a doubled scale becomes 10 + 8
    // = 18; one below 10 is left alone.
    const ZRectangleSettings& r = states[kStateNormal].rect;
    if (ReadInt(element, "resizeleftborder", 1) != 0) {
        const int32_t e = r.insetX + r.offsetX;
        if (contentLeftBorder >= e) contentLeftBorder = e + style.ScaleX(contentLeftBorder - e);
    }
    if (ReadInt(element, "resizerightborder", 1) != 0) {
        const int32_t e = r.insetX - r.offsetX;
        if (contentRightBorder >= e) contentRightBorder = e + style.ScaleX(contentRightBorder - e);
    }
    // Only the part between the top and bottom borders grows: height 30 with borders 4 and 6 has k
    // = 20 and doubles to 10 + 40 = 50. This must run before the borders themselves are scaled
    // below.
    const int32_t k = captionImageHeight - contentBottomBorder - contentTopBorder;
    if (k >= 0) captionImageHeight = contentBottomBorder + contentTopBorder + style.ScaleY(k);
    // A caption read as 34 over an image of 30 keeps its surplus of 4, scaled: 50 + 8 = 58. A
    // caption read lower than its image ends up as high as the image.
    captionHeight = captionImageHeight + style.ScaleY(std::max(captionHeight - readImageHeight, 0));
    if (ReadInt(element, "resizetopborder", 0) != 0) {
        const int32_t e = r.insetY + r.offsetY;
        if (contentTopBorder >= e) contentTopBorder = e + style.ScaleY(contentTopBorder - e);
    }
    if (ReadInt(element, "resizebottomborder", 0) != 0)
        contentBottomBorder = style.ScaleY(contentBottomBorder);
    topBorder = style.ScaleY(topBorder);
}

void ZCaptionElementGroup::Read(ZXMLItem& element, ZTexturedStyleBase& style) {
    body.Read(*element.GetOrAddSubItem(ZString("image")), style, 0);
    const int32_t o = body.NormalOversampling();
    small.ReadCaption(*element.GetOrAddSubItem(ZString("smallcaption")), style, o);
    normal.ReadCaption(*element.GetOrAddSubItem(ZString("normalcaption")), style, o);
    large.ReadCaption(*element.GetOrAddSubItem(ZString("largecaption")), style, o);
}

void ZCaptionElementGroup::Reset() {
    body.Reset();
    small.Reset();
    normal.Reset();
    large.Reset();
}

ZCaptionElement* ZCaptionElementGroup::GetCaption(int32_t captionType) {
    switch (captionType) {
    case 1:
        return &small;
    case 2:
        return &normal;
    case 3:
        return &large;
    default:
        return nullptr;
    }
}
