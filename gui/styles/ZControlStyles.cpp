#include "gui/styles/ZControlStyles.h"

#include <algorithm>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZStyleElementHost.h"
#include "io/ZXMLItem.h"

using zstyle::ReadInt;

namespace {

void ReadChild(ZStyleElement& target, ZXMLItem& element, const char* name, ZStyleElementHost& host,
               int32_t mode) {
    target.Read(*element.GetOrAddSubItem(ZString::FromNarrow(name)), host, mode);
}

} // namespace

void ZButtonStyle::Read(ZXMLItem& x, ZStyleElementHost& host) {
    ReadChild(element, x, "image", host, 0);
    contentMoveX = ReadInt(x, "contentmovex", 0);
    contentMoveY = ReadInt(x, "contentmovey", 0);
}

void ZCheckBoxStyle::Reset() {
    image.Reset();
    on.Reset();
    off.Reset();
    grayed.Reset();
}

void ZCheckBoxStyle::Read(ZXMLItem& x, ZStyleElementHost& host) {
    ReadChild(image, x, "image", host, 0);
    ReadChild(on, x, "on", host, 1);
    ReadChild(off, x, "off", host, 1);
    ReadChild(grayed, x, "grayed", host, 1);
    contentSpace = ReadInt(x, "contentspace", 2);
}

void ZScrollBarStyle::Reset() {
    image.Reset();
    locator.Reset();
    imageDark.Reset();
    locatorDark.Reset();
}

void ZScrollBarStyle::Read(ZXMLItem& x, ZStyleElementHost& host) {
    ReadChild(image, x, "image", host, 1);
    ReadChild(locator, x, "locator", host, 1);
    if (ZXMLItem* dark = x.FindSubItem(ZString("imagedark")))
        imageDark.Read(*dark, host, 1);
    else
        imageDark = image;
    if (ZXMLItem* dark = x.FindSubItem(ZString("locatordark")))
        locatorDark.Read(*dark, host, 1);
    else
        locatorDark = locator;
    const int32_t arrow = ReadInt(x, "arrowsize", 16);
    arrowSize = ZSize{host.ScaleX(arrow), host.ScaleY(arrow)};
    scrollBarSize = host.ScaleX(ReadInt(x, "scrollbarsize", 12));
    ZSize size;
    if (const ZStyleImage* first = locator.FirstNormalImage()) size = first->bitmap.GetSize();
    minimumLocator = ZSize{host.ScaleX(std::max(size.width, 16)), host.ScaleY(std::max(size.height, 16))};
}

void ZTabBarStyle::Reset() {
    image.Reset();
    item.Reset();
    selectedItem.Reset();
}

void ZTabBarStyle::Read(ZXMLItem& x, ZStyleElementHost& host) {
    ReadChild(image, x, "image", host, 0);
    ReadChild(item, x, "item", host, 0);
    ReadChild(selectedItem, x, "selecteditem", host, 0);
}
