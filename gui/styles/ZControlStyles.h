#pragma once
// The looks of buttons, check boxes and radio buttons, scroll bars, tab
// sets and menu bars in the textured style, with their readers.

#include <cstdint>

#include "base/ZGeometry.h"
#include "gui/styles/ZStyleElement.h"

struct ZButtonStyle {
    ZStyleElement element;
    int32_t contentMoveX = 0; // shift of the content while pressed
    int32_t contentMoveY = 0;

    void Reset() { element.Reset(); }
    // "image" (only oversampled images scaled), "contentmovex", "contentmovey".
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);
};

struct ZCheckBoxStyle {
    ZStyleElement image; // the whole control
    ZStyleElement on, off, grayed;
    int32_t contentSpace = 2; // between the box and the caption

    // The four elements; the other fields keep their values until read.
    void Reset();
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);
};

struct ZScrollBarStyle {
    ZStyleElement image, locator;
    ZStyleElement imageDark, locatorDark; // on a parent whose shape colour is dark
    ZSize arrowSize;
    ZSize minimumLocator;
    int32_t scrollBarSize = 0;

    void Reset();
    // Every image at the style's scale; the dark pair copies the plain one
    // when the definition has none.
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);
};

struct ZTabBarStyle {
    ZStyleElement image, item, selectedItem;

    void Reset();
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);
};
