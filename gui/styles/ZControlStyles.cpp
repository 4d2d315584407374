/*
 * Fills the style records of buttons, check boxes, scroll bars and tab bars from their XML items.
 * Each Read hands named sub-items to ZStyleElement::Read with the style and a scaling mode, then
 * takes plain numbers through ReadInt, which gets a default for each. ReadChild uses
 * GetOrAddSubItem, so reading can add sub-items to the definition itself.
 */
#include "gui/styles/ZControlStyles.h"

#include <algorithm>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZXMLItem.h"

using zstyle::ReadInt;

namespace {

void ReadChild(ZStyleElement& target, ZXMLItem& element, const char* name, ZTexturedStyleBase& style,
               int32_t mode) {
    target.Read(*element.GetOrAddSubItem(ZString::FromNarrow(name)), style, mode);
}

} // namespace

void ZButtonStyle::Read(ZXMLItem& x, ZTexturedStyleBase& style) {
    ReadChild(element, x, "image", style, 0);
    contentMoveX = ReadInt(x, "contentmovex", 0);
    contentMoveY = ReadInt(x, "contentmovey", 0);
}

void ZCheckBoxStyle::Reset() {
    image.Reset();
    on.Reset();
    off.Reset();
    grayed.Reset();
}

void ZCheckBoxStyle::Read(ZXMLItem& x, ZTexturedStyleBase& style) {
    ReadChild(image, x, "image", style, 0);
    ReadChild(on, x, "on", style, 1);
    ReadChild(off, x, "off", style, 1);
    ReadChild(grayed, x, "grayed", style, 1);
    contentSpace = ReadInt(x, "contentspace", 2);
}

void ZScrollBarStyle::Reset() {
    image.Reset();
    locator.Reset();
    imageDark.Reset();
    locatorDark.Reset();
}

void ZScrollBarStyle::Read(ZXMLItem& x, ZTexturedStyleBase& style) {
    ReadChild(image, x, "image", style, 1);
    ReadChild(locator, x, "locator", style, 1);
    // Looked up with FindSubItem because its absence decides the branch; the copy needs image to
    // have been read already.
    if (ZXMLItem* dark = x.FindSubItem(ZString("imagedark")))
        imageDark.Read(*dark, style, 1);
    else
        imageDark = image;
    if (ZXMLItem* dark = x.FindSubItem(ZString("locatordark")))
        locatorDark.Read(*dark, style, 1);
    else
        locatorDark = locator;
    const int32_t arrow = ReadInt(x, "arrowsize", 16);
    arrowSize = ZSize{style.ScaleX(arrow), style.ScaleY(arrow)};
    scrollBarSize = style.ScaleX(ReadInt(x, "scrollbarsize", 12));
    // The thumb may not shrink below its own image or 16 units each way: a 10 x 40 image gives 16
    // x 40, which is then scaled per axis.
    ZSize size;
    if (const ZStyleImage* first = locator.FirstNormalImage()) size = first->bitmap.GetSize();
    minimumLocator = ZSize{style.ScaleX(std::max(size.width, 16)), style.ScaleY(std::max(size.height, 16))};
}

void ZTabBarStyle::Reset() {
    image.Reset();
    item.Reset();
    selectedItem.Reset();
}

void ZTabBarStyle::Read(ZXMLItem& x, ZTexturedStyleBase& style) {
    ReadChild(image, x, "image", style, 0);
    ReadChild(item, x, "item", style, 0);
    ReadChild(selectedItem, x, "selecteditem", style, 0);
}
