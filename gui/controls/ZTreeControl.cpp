/*
 * Builds a tree from a layout element and supplies the helpers that tree instances share.
 * ReadProperties lets the template read its attributes, makes a fresh root, has the root read the
 * nested items, then restores the current item and applies the control-wide switches. Those
 * switches come last, so they act on a finished tree.
 */
#include "gui/controls/ZTreeControl.h"

#include <memory>

#include "graphics/ZFont.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"

namespace {

const ZHashedName kCheckBoxes("checkboxes");
const ZHashedName kShowRootName("showroot");
const ZHashedName kOpenAll("open");

const char* const kHelpLines[] = {
    "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
    "checked/unchecked.",
    "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
    "<control>Page Up</control> and <control> Page Down</control> move the selection.",
    "<control>Enter</control> opens/closes the selected item.",
    "<control>Space</control> checks or unchecks the selected item.",
    "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
};

} // namespace

// The 0 given without a style reaches the row height and check box size, so callers must cope with
// empty sizes; Paint, for one, stops at a row height below 1.
int32_t ztree::StyleMetric(ZControl& control, const char* name) {
    ZStyle* style = control.GetScaledStyle();
    return style ? style->GetMetric(GetStyleMetricIndex(ZString::FromNarrow(name))) : 0;
}

int32_t ztree::FontHeight(ZControl& control) {
    ZFont* font = control.GetFont();
    return font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
}

void ztree::WriteTreeHelp(ZXMLItem& element) {
    element.SetAttribute(ZHashedName("controlname"), ZVariant(ZString("Tree-control")));
    for (const char* line : kHelpLines)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(line)));
}

ZTreeControlItem* ZTreeControl::NewRoot() {
    auto made = std::make_unique<ZTreeControlItem>();
    ZTreeControlItem* item = made.get();
    SetRoot(made.release());
    return item;
}

void ZTreeControl::ReadProperties(ZXMLItem& element) {
    ZTreeControlT<ZTreeControlItem>::ReadProperties(element);
    ZTreeControlItem* top = NewRoot();
    options |= ztree::kOwnsRoot;
    // The result is the item marked as selected, or null when none is.
    ZTreeControlItem* selected = top->ReadItem(*element.GetOrAddSubItem(ZString("item")));
    Actualise();
    RestoreCurrentItem(selected);
    if (const ZXMLAttribute* a = element.FindAttribute(kCheckBoxes)) itemChecks = a->value.ToBool();
    if (const ZXMLAttribute* a = element.FindAttribute(kShowRootName)) {
        if (a->value.ToBool())
            options |= ztree::kShowRoot;
        else
            options &= (uint8_t)~ztree::kShowRoot;
    }
    if (const ZXMLAttribute* a = element.FindAttribute(kOpenAll)) {
        // Applied after the items were read, so it overrides their own "open" attributes; without
        // the attribute each item keeps its own state.
        const bool open = a->value.ToBool();
        SetSubtreeOpen(root, open);
        OpenParents(root, open, true);
    }
}
