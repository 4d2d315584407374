#include "gui/styles/ZCaptionElement.h"

#include <algorithm>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZStyleElementHost.h"
#include "io/ZXMLItem.h"

using zstyle::ReadInt;

void ZCaptionElement::ReadCaption(ZXMLItem& element, ZStyleElementHost& host, int32_t o) {
    Read(element, host, o > 1 ? 1 : 0);
    textColorBW = (uint8_t)ReadInt(element, "captiontextcolorbw", 1);
    captionFont = ReadStdFontAttribute(element, "captionfont", 0);
    captionHeight = ReadInt(element, "captionheight", 0);
    topBorder = ReadInt(element, "topborder", 0);
    captionImageHeight = ReadInt(element, "captionimageheight", captionHeight);
    const int32_t readImageHeight = captionImageHeight;
    contentTopBorder = ReadInt(element, "contenttopborder", 0);
    contentBottomBorder = ReadInt(element, "contentbottomborder", 0);
    contentLeftBorder = ReadInt(element, "contentleftborder", 0);
    contentRightBorder = ReadInt(element, "contentrightborder", 0);
    if (o < 2) {
        ScalePiecewise(element, host, readImageHeight);
    } else {
        captionHeight = host.ScaleY(captionHeight) / o;
        topBorder = host.ScaleY(topBorder) / o;
        captionImageHeight = host.ScaleY(captionImageHeight) / o;
        contentTopBorder = host.ScaleY(contentTopBorder) / o;
        contentBottomBorder = host.ScaleY(contentBottomBorder) / o;
        contentLeftBorder = host.ScaleX(contentLeftBorder) / o;
        contentRightBorder = host.ScaleX(contentRightBorder) / o;
    }
    textOffset = ReadInt(element, "captiontextoffset", 0);
    backgroundUnderCaption = (uint8_t)ReadInt(element, "backgroundundercaption", 0);
    paintHighCaption = (uint8_t)ReadInt(element, "painthighcaption", 1);
    centerText = (uint8_t)ReadInt(element, "centertext", 1);
}

// The parts of a border inside the rectangle's inset stay as drawn; only
// the rest grows with the scale.
void ZCaptionElement::ScalePiecewise(ZXMLItem& element, ZStyleElementHost& host, int32_t readImageHeight) {
    const ZRectangleSettings& r = states[kStateNormal].rect;
    if (ReadInt(element, "resizeleftborder", 1) != 0) {
        const int32_t e = r.insetX + r.offsetX;
        if (contentLeftBorder >= e) contentLeftBorder = e + host.ScaleX(contentLeftBorder - e);
    }
    if (ReadInt(element, "resizerightborder", 1) != 0) {
        const int32_t e = r.insetX - r.offsetX;
        if (contentRightBorder >= e) contentRightBorder = e + host.ScaleX(contentRightBorder - e);
    }
    const int32_t k = captionImageHeight - contentBottomBorder - contentTopBorder;
    if (k >= 0) captionImageHeight = contentBottomBorder + contentTopBorder + host.ScaleY(k);
    captionHeight = captionImageHeight + host.ScaleY(std::max(captionHeight - readImageHeight, 0));
    if (ReadInt(element, "resizetopborder", 0) != 0) {
        const int32_t e = r.insetY + r.offsetY;
        if (contentTopBorder >= e) contentTopBorder = e + host.ScaleY(contentTopBorder - e);
    }
    if (ReadInt(element, "resizebottomborder", 0) != 0)
        contentBottomBorder = host.ScaleY(contentBottomBorder);
    topBorder = host.ScaleY(topBorder);
}

void ZCaptionElementGroup::Read(ZXMLItem& element, ZStyleElementHost& host) {
    body.Read(*element.GetOrAddSubItem(ZString("image")), host, 0);
    const int32_t o = body.NormalOversampling();
    small.ReadCaption(*element.GetOrAddSubItem(ZString("smallcaption")), host, o);
    normal.ReadCaption(*element.GetOrAddSubItem(ZString("normalcaption")), host, o);
    large.ReadCaption(*element.GetOrAddSubItem(ZString("largecaption")), host, o);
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
