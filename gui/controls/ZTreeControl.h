#pragma once
// ZTreeControl: the control of the layout element "treecontrol", a tree of
// ZTreeControlItems built from the element's nested "item" elements. It
// owns its items.

#include "gui/controls/ZTreeControlItem.h"
#include "gui/controls/ZTreeControlT.h"

class ZTreeControl : public ZTreeControlT<ZTreeControlItem> {
public:
    using ZTreeControlT<ZTreeControlItem>::ZTreeControlT;

    // The template's attributes, then the items of the element's first
    // "item" (the root; an empty one is added when there is none), then
    // "checkboxes", "showroot" and "open".
    void ReadProperties(ZXMLItem& element) override;
    // A new empty item as the root.
    ZTreeControlItem* NewRoot();
};
