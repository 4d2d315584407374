// The diagnostic dump of a control tree.

#include "base/ZFormatter.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"

namespace {
ZVariant PairText(ZPoint p) {
    return ZVariant(ZFormatter(ZString("{0.6},{1.6}")).Arg(p.x).Arg(p.y).Text());
}
ZVariant Flag(bool value) {
    return ZVariant::FromInt8(value ? 1 : 0);
}
} // namespace

// Describes this control in its element and recurses into one new element per child. Most yes or
// no attributes appear just when they differ from the usual state, which keeps the dump short.
void ZControl::WriteStructure(ZXMLItem& element) {
    auto set = [&](const char* key, const ZVariant& value) {
        element.SetAttribute(ZHashedName::FromNarrow(key), value);
    };
    set("ID", ZVariant(name));
    set("SUBCONTROLS", ZVariant::FromInt32(CountDescendants()));
    // The size in use, so a collapsed control is listed with its collapsed height.
    const ZSize size = GetEffectiveSize();
    // Tells whether the control can be seen at all, counting hidden parents and an empty size;
    // "VisibleControl" below reports its own flag alone. A visible control in a hidden panel
    // therefore gets the first but not the second.
    if (!IsDisplayed() || size.width <= 0 || size.height <= 0) set("Visible", Flag(false));
    if (!flags.visible) set("VisibleControl", Flag(false));
    if (!IsEnabled()) set("Enabled", Flag(false));
    if (flags.plastic) set("Plastic", Flag(true));
    if (flags.useParentHelp) set("UseParentHelp", Flag(true));
    if (flags.helpRoot) set("HelpRoot", Flag(true));
    if (!flags.showSubControlHelp) set("ShowSubControlHelp", Flag(false));
    if (!flags.enabledSubControls) set("EnabledSubControls", Flag(false));
    if (IsCollapsed()) set("Collapsed", Flag(true));
    uint8_t resizable = 0;
    GetResizable(&resizable);
    // Bit 1 stands for the width and bit 2 for the height.
    if (!(resizable & 1)) set("ResizableX", Flag(false));
    if (!(resizable & 2)) set("ResizableY", Flag(false));
    set("Pos", PairText(Position));
    set("MinSize", PairText(MinimumSize));
    set("Size", PairText(ZPoint{size.width, size.height}));
    set("TotalPos", PairText(Origin));
    set("LayoutRatio", PairText(LayoutRatio));
    if (ClientControl) set("ClientLayout", ZVariant(ClientControl->name));
    for (const auto& layout : Layouts) {
        ZString names;
        for (int32_t i = 0; i < layout->Count(); ++i) {
            names.Append(layout->At(i)->name);
            // Follows the last name as well, so two controls give "a, b, ".
            names.Append(ZString(", "));
        }
        element.AddSubItem(ZString("layout"))->SetValue(ZVariant(names));
    }
    for (ZControl* child : Children)
        child->WriteStructure(*element.AddSubItem(ZString("control")));
}
