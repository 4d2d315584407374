#include "gui/styles/ZValueStyles.h"

#include <algorithm>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"

using zstyle::ReadDouble;
using zstyle::ReadInt;

namespace {

bool IsBound(const ZStyleElement& element) {
    return element.states[kStateNormal].value != nullptr;
}

// A value button narrower than 60 style units is widened to them.
void WidenValueButton(ZStyleElement& button, ZTexturedStyleBase& style) {
    ZElementState& normal = button.states[kStateNormal];
    if (normal.images.Count() > 0) {
        ZImageLayout& first = normal.images[0]->layout;
        first.minWidth = style.ScaleX(std::max(first.minWidth, 60));
    }
    normal.rect.width = style.ScaleX(std::max(normal.rect.width, 60));
}

} // namespace

ZSize GetDisplaySize(const ZStyleElement& element) {
    const ZRectangleSettings& r = element.states[kStateNormal].rect;
    return ZSize{r.width, IsBound(element) ? r.width : r.height};
}

ZSize GetFirstImageDisplaySize(const ZStyleElement& element) {
    const ZStyleImage* image = element.FirstNormalImage();
    if (!image) return ZSize();
    const ZSize size = image->bitmap.GetSize();
    return ZSize{size.width, IsBound(element) ? size.width : size.height};
}

ZSize FitSize(ZSize size, ZSize box) {
    if (box.width <= 0 || box.height <= 0 || size.width == 0 || size.height == 0) return size;
    const double f = 1 / std::max((double)size.width / box.width, (double)size.height / box.height);
    return ZSize{(int32_t)(size.width * f), (int32_t)(size.height * f)};
}

// --- Knobs ---

void ZKnobStyle::Reset() {
    image.Reset();
    centerImage.Reset();
    selector.Reset();
    valueButton.Reset();
}

void ZKnobStyle::Read(ZXMLItem& element, ZTexturedStyleBase& style, bool rotator) {
    hasCenterImage = 0;
    if (ZXMLItem* sub = element.FindSubItem(ZString("image"))) {
        image.Read(*sub, style, -1);
        ZXMLItem* center = element.FindSubItem(ZString("imagecenter"));
        if (ReadInt(element, "hascenterimage", 0) != 0 && center) {
            centerImage.Read(*center, style, -1);
            hasCenterImage = 1;
        }
    }
    if (ZXMLItem* sub = element.FindSubItem(ZString("selector"))) selector.Read(*sub, style, -1);
    enabled = (uint8_t)ReadInt(element, "enabled", 0);
    hasArc = (uint8_t)ReadInt(element, "hasarc", 0);
    if (hasArc) arc.Read(*element.GetOrAddSubItem(ZString("imagearc")), style, 1);
    hasBackground = (uint8_t)ReadInt(element, "hasbackground", 0);
    if (hasBackground) background.Read(*element.GetOrAddSubItem(ZString("imagebackground")), style, 1);
    baseAngle = ReadDouble(element, "baseangle", std::numbers::pi / 4);
    selectorRatio = ReadDouble(element, "selectorratio", 0.5);
    hasValueButton = (uint8_t)ReadInt(element, "enablevaluebutton", 0);
    hasPointer = (uint8_t)ReadInt(element, "enablepointer", 0);
    multiImage = (uint8_t)ReadInt(element, "enablemultiimage", 0);
    const bool rotation = ReadInt(element, "enablerotation", 0) != 0;

    value = origin = 0;
    image.BindValue(&value, &origin, rotation, false, baseAngle);
    if (hasCenterImage) centerImage.BindValue(&value, &origin, rotation, false, baseAngle);
    if (hasArc) arc.BindValue(&value, &origin, false, true, baseAngle);
    FitImageSizes(image, style);
    if (hasCenterImage) FitImageSizes(centerImage, style);

    centerText = (uint8_t)ReadInt(element, "centertext", 1);
    upperCaseName = (uint8_t)ReadInt(element, "uppercasename", 1);
    valueButtonOffsetX = ReadInt(element, "valuebuttonoffsetx", 0);
    valueButtonOffsetY = ReadInt(element, "valuebuttonoffsety", 0);
    nameFont = ReadStdFontAttribute(element, "fontlabel", rotator ? 4 : 1);
    valueFont = ReadStdFontAttribute(element, "fontunits", 0);
    const ZColorChange defaults = ColorChangeStart();
    ReadColorChange(nameColors, element, defaults, ZString("label"));
    ReadColorChange(valueColors, element, defaults, ZString("units"));
    valueAlpha = ReadInt(element, "valuealpha", 255);
    valueLightness = ReadInt(element, "valuelightness", 0);
    if (hasValueButton) {
        valueButton.Read(*element.GetOrAddSubItem(ZString("valuebutton")), style, 0);
        WidenValueButton(valueButton, style);
    }
}

// Knob images are read unscaled. Unscaled screens draw several images at
// their logical size; otherwise each is brought to the screen once here.
void ZKnobStyle::FitImageSizes(ZStyleElement& element, ZTexturedStyleBase& style) {
    ZElementState& normal = element.states[kStateNormal];
    const bool small = style.ScaleX(100) <= 100;
    if (multiImage && !small) return;
    if (!multiImage && style.ScaleX(100) == 100) return;
    for (int32_t i = 0; i < normal.images.Count(); ++i) {
        ZStyleImage& img = *normal.images[i];
        const int32_t k = std::max(1, img.layout.oversampling);
        const ZSize size = img.bitmap.GetSize();
        if (!multiImage) {
            img.bitmap.Resize(ZSize{style.ScaleX(size.width / k), style.ScaleY(size.height / k)}, 1);
            continue;
        }
        if (k <= 1) continue;
        img.bitmap.Resize(ZSize{size.width / k, size.height / k}, 1);
        img.layout.cornerWidth /= k;
        img.layout.cornerHeight /= k;
        img.layout.minWidth /= k;
        img.layout.minHeight /= k;
        img.layout.oversampling = 1;
        if (i == 0)
            normal.firstImageSize = ZSize{normal.firstImageSize.width / k, normal.firstImageSize.height / k};
    }
}

// The size recorded when the image was read, not its bitmap's: images
// brought to the screen's scale at reading would otherwise be scaled twice.
ZSize ZKnobStyle::ImageSize() const {
    const ZStyleImage* first = image.FirstNormalImage();
    if (!first) return ZSize();
    const int32_t k = std::max(1, first->layout.oversampling);
    const ZSize read = image.states[kStateNormal].firstImageSize;
    const bool bound = image.states[kStateNormal].value != nullptr;
    return ZSize{read.width / k, (bound ? read.width : read.height) / k};
}

int32_t ZKnobStyle::ImageSide() const {
    return ImageSize().height;
}

ZKnobStyle::Geometry ZKnobStyle::GetGeometry(ZStyle& style, ZSize displayed) const {
    Geometry g;
    const ZSize size = ImageSize();
    g.imageWidth = size.width;
    g.imageHeight = size.height;
    g.side = style.ScaleY(g.imageHeight);
    g.top = (displayed.height - g.side) / 2;
    g.centreY = (2 * g.top + g.side - 1) / 2;
    if (hasValueButton) {
        g.left = 0;
        g.right = g.side - 1;
        const int32_t t = style.ScaleY(GetDisplaySize(valueButton).height);
        const int32_t top = g.centreY - t / 2 + valueButtonOffsetY;
        g.valueButton = ZRect{g.side - 1 + valueButtonOffsetX, top, displayed.width - 1, top + t - 1};
    } else {
        g.left = (displayed.width - g.side) / 2;
        g.right = g.left + g.side - 1;
    }
    return g;
}

ZRect ZKnobStyle::GetValueButtonRect(ZTexturedStyleBase& style, ZControl* control) const {
    const int32_t g = style.ScaleY(ImageSide());
    const ZPoint border = style.GetTypeBorder(control->ControlType, 0);
    const int32_t bx = style.ScaleX(border.x), by = style.ScaleY(border.y);
    const ZSize size = control->GetEffectiveSize();
    const int32_t top = (size.height - g) / 2;
    return ZRect{hasValueButton ? bx + g - 1 : bx, top + by, size.width - 1 - bx, top + g - by - 1};
}

ZSize ZKnobStyle::GetSizeForClient(ZTexturedStyleBase& style, ZControl* control, ZSize client) const {
    const int32_t g = style.ScaleY(ImageSide());
    const ZPoint border = style.GetTypeBorder(control->ControlType, 0);
    const int32_t bx = style.ScaleX(border.x), by = style.ScaleY(border.y);
    const int32_t width = hasValueButton ? g + client.width + 2 * bx : std::max(client.width + 2 * bx, g);
    return ZSize{width, std::max(client.height + 2 * by, g)};
}

// --- Trackers ---

void ZTrackerStyle::Reset() {
    image.Reset();
    selector.Reset();
    valueButton.Reset();
    pointer.Reset();
}

void ZTrackerStyle::Read(ZXMLItem& element, ZTexturedStyleBase& style) {
    image.Read(*element.GetOrAddSubItem(ZString("image")), style, 0);
    selector.Read(*element.GetOrAddSubItem(ZString("selector")), style, 0);
    selectorOverlay = ReadInt(element, "selectoroverlay", 0);
    borderSize = ReadInt(element, "bordersize", 0);
    valueBorderSize = ReadInt(element, "valuebordersize", 0);
    hasValueButton = (uint8_t)ReadInt(element, "enablevaluebutton", 0);
    if (hasValueButton) {
        valueButton.Read(*element.GetOrAddSubItem(ZString("valuebutton")), style, 0);
        WidenValueButton(valueButton, style);
    }
    hasPointer = (uint8_t)ReadInt(element, "enablepointer", 0);
    if (hasPointer) {
        resizePointerX = ReadInt(element, "resizepointerx", 1);
        resizePointerY = ReadInt(element, "resizepointery", 1);
        pointer.Read(*element.GetOrAddSubItem(ZString("pointer")), style, 0);
    }
}

ZTrackerStyle::Layout ZTrackerStyle::GetLayout(ZStyle& style, const ZRect& rect,
                                               bool valueButtonShown) const {
    Layout out;
    ZRect r = rect;
    if (valueButtonShown && hasValueButton) {
        const ZSize vb = GetDisplaySize(valueButton);
        if (vertical) {
            out.valueButton = r;
            out.valueButton.top = r.bottom - std::max(style.ScaleY(16), vb.height);
            r.bottom = out.valueButton.top - 1;
        } else if (vb.width * 1.3 <= r.Width()) {
            out.valueButton = r;
            out.valueButton.left = r.right - vb.width;
            r.right = out.valueButton.left - 1;
        }
    }
    if (vertical) {
        r.top += borderSize;
        r.bottom -= borderSize;
        out.start = r.bottom;
        out.end = r.top;
    } else {
        r.left += borderSize;
        r.right -= borderSize;
        out.start = r.left;
        out.end = r.right;
    }
    if (hasPointer) {
        const ZSize display = GetDisplaySize(pointer);
        int32_t pw = display.width, ph = display.height;
        // A pointer without a width or height has no proportions to keep.
        if (vertical) {
            if (resizePointerX && r.Width() - 1 >= pw && pw > 0) {
                if (resizePointerY) ph = (int32_t)(((int64_t)r.Width() * (ph + 1) - 1) / pw);
                pw = r.Width();
            }
            out.start -= ph / 2;
            out.end += ph / 2;
        } else {
            if (resizePointerY && r.Height() - 1 >= ph && ph > 0) {
                if (resizePointerX) pw = (int32_t)((((int64_t)pw + 1) * r.Height() - 1) / ph);
                ph = r.Height();
            }
            out.start += pw / 2;
            out.end -= pw / 2;
        }
        out.pointer = ZSize{pw, ph};
    }
    if (vertical) {
        out.start -= valueBorderSize;
        out.end += valueBorderSize;
    } else {
        out.start += valueBorderSize;
        out.end -= valueBorderSize;
    }
    out.track = r;
    return out;
}

double ZTrackerStyle::GetValueAt(ZStyle& style, ZSize displayed, bool valueButtonShown,
                                 int32_t coordinate) const {
    const Layout layout =
        GetLayout(style, ZRect{0, 0, displayed.width - 1, displayed.height - 1}, valueButtonShown);
    // A range without length has no positions along it.
    if (layout.end == layout.start) return 0;
    return (double)(coordinate - layout.start) / (layout.end - layout.start);
}
