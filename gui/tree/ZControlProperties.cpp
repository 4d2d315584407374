// A control from its element of a layout description, and the children of
// an element through the element registry.

#include <bit>
#include <cstdint>

#include "base/ZColor.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {

// The attributes in the order they are read: later ones may override what
// earlier ones set ("captiontype" after "caption", "useparenthelp" after "help").
enum Attribute {
    kId,
    kVisible,
    kControlType,
    kEnabled,
    kTabStop,
    kFont,
    kColorize,
    kPosX,
    kPosY,
    kSizeX,
    kSizeY,
    kMinClientSizeX,
    kMinClientSizeY,
    kAutoDetectMinimalSize,
    kOverlayControl,
    kPlastic,
    kPlasticAdaptSize,
    kCollapsable,
    kCollapsed,
    kLayoutRatioX,
    kLayoutRatioY,
    kLayoutBorderX,
    kLayoutBorderY,
    kClientLayout,
    kLayoutPlacement,
    kLayoutSaveRatioX,
    kLayoutSaveRatioY,
    kCaption,
    kCaptionType,
    kShowHelp,
    kHelp,
    kUseParentHelp,
    kCloseOnEscape,
    kMoveToScreenCenter,
    kAutoSaveState,
    kSaveWindowPos,
    kSaveWindowSize,
    kEnableSaveState,
    kSaveSubControlState,
    // Sizes the name table and must not pass 64, as ReadProperties keeps one bit per attribute in
    // a 64-bit word.
    kAttributeCount
};

// Paired with the enum by position: a new attribute needs its name at the same place here, or the
// names after it would set the wrong properties.
const ZHashedName kNames[kAttributeCount] = {
    "id",
    "visible",
    "controltype",
    "enabled",
    "tabstop",
    "font",
    "colorize",
    "posx",
    "posy",
    "sizex",
    "sizey",
    "minclientsizex",
    "minclientsizey",
    "autodetectminimalsize",
    "overlaycontrol",
    "plastic",
    "plasticadaptsize",
    "collapsable",
    "collapsed",
    "layoutratiox",
    "layoutratioy",
    "layoutborderx",
    "layoutbordery",
    "clientlayout",
    "layoutplacement",
    "layoutsaveratiox",
    "layoutsaveratioy",
    "caption",
    "captiontype",
    "showhelp",
    "help",
    "useparenthelp",
    "closeonescape",
    "movetoscreencenter",
    "autosavestate",
    "savewindowpos",
    "savewindowsize",
    "enablesavestate",
    "savesubcontrolstate",
};

constexpr uint8_t kShowsHelpBit = 0x08;

// The hash sorts out most mismatches cheaply, and the comparison without regard to case settles
// names that share a hash. The result is -1 for an attribute the table does not know, which
// ReadProperties skips.
int32_t AttributeIndex(const ZHashedName& name) {
    for (int32_t i = 0; i < kAttributeCount; ++i)
        if (kNames[i].hash == name.hash && kNames[i].name.CompareNoCase(name.name) == 0) return i;
    return -1;
}

// Applies one value to the control. Calls must come in the order of the enum, because several
// cases overwrite or depend on what an earlier one set.
void ReadAttribute(ZControl& c, int32_t which, const ZVariant& v) {
    switch (which) {
    case kId:
        c.name = v.ToString();
        break;
    case kVisible:
        c.SetVisible(v.ToBool());
        break;
    case kControlType:
        c.ControlType = GetControlTypeIndex(v.ToString());
        break;
    case kEnabled:
        c.SetEnabled(v.ToBool());
        break;
    case kTabStop:
        c.flags.tabStop = v.ToBool();
        break;
    case kFont:
        c.FontIndex = GetStdFontIndex(v.ToString());
        break;
    case kColorize:
        c.ColorizeTint = HexTextToColor(v.ToString());
        break;
    case kPosX:
        // Positions and sizes are written straight to the fields, without the minimum, work area
        // and repaint handling of SetSizeRequest and SetRect.
        c.Position.x = ReadLayoutLength(v);
        break;
    case kPosY:
        c.Position.y = ReadLayoutLength(v);
        break;
    case kSizeX:
        c.Size.x = ReadLayoutLength(v);
        break;
    case kSizeY:
        c.Size.y = ReadLayoutLength(v);
        break;
    case kMinClientSizeX:
        c.MinClientSize.x = ReadLayoutLength(v);
        break;
    case kMinClientSizeY:
        c.MinClientSize.y = ReadLayoutLength(v);
        break;
    case kAutoDetectMinimalSize:
        // One attribute switches both directions; the flags themselves are separate.
        c.flags.autoMinimumWidth = c.flags.autoMinimumHeight = v.ToBool();
        break;
    case kOverlayControl:
        c.flags.overlay = v.ToBool();
        break;
    case kPlastic:
        c.flags.plastic = v.ToBool();
        break;
    case kPlasticAdaptSize:
        c.flags.plasticAdaptsSize = v.ToBool();
        break;
    case kCollapsable:
        c.flags.collapsable = v.ToBool();
        break;
    case kCollapsed:
        // Passed as a value of the control's own rather than a binding to something outside. The
        // setter also carries it to the other members of the collapse ring.
        c.SetCollapsed(ZValueRef<bool>(v.ToBool()));
        break;
    case kLayoutRatioX:
        c.LayoutRatio.x = v.ToInt();
        break;
    case kLayoutRatioY:
        c.LayoutRatio.y = v.ToInt();
        break;
    case kLayoutBorderX:
        c.LayoutBorder.x = ReadLayoutLength(v);
        break;
    case kLayoutBorderY:
        c.LayoutBorder.y = ReadLayoutLength(v);
        break;
    case kClientLayout:
        // Needs the parent to be set before the attributes are read. A value of 0 leaves the
        // parent's present client control alone, and of several children asking for the role the
        // last one read gets it.
        if (v.ToInt() != 0 && c.Parent) c.Parent->SetClientControl(&c);
        break;
    // The placement names are those of the caption alignments.
    case kLayoutPlacement:
        c.LayoutPlacement = (uint8_t)GetCaptionAlignmentIndex(v.ToString());
        break;
    case kLayoutSaveRatioX:
        c.flags.saveLayoutRatioX = v.ToBool();
        break;
    case kLayoutSaveRatioY:
        c.flags.saveLayoutRatioY = v.ToBool();
        break;
    case kCaption:
        c.SetCaption(v.ToString(), 2);
        break;
    case kCaptionType:
        c.SetCaptionType(GetCaptionTypeIndex(v.ToString()));
        break;
    case kShowHelp:
        // A 0 leaves the bit as it was. The default for an absent attribute is handled in
        // ReadProperties, as this function runs just for attributes that are given.
        if (v.ToInt() != 0) c.HelpFlags |= kShowsHelpBit;
        break;
    case kHelp:
        c.SetHelp(v.ToString());
        break;
    case kUseParentHelp:
        c.flags.useParentHelp = v.ToBool();
        break;
    case kCloseOnEscape:
        c.flags.closeOnEscape = v.ToBool();
        break;
    case kMoveToScreenCenter:
        c.flags.moveToScreenCentre = v.ToBool();
        break;
    case kAutoSaveState:
        c.flags.autoSaveState = v.ToBool();
        break;
    case kSaveWindowPos:
        c.flags.saveWindowPosition = v.ToBool();
        break;
    case kSaveWindowSize:
        c.flags.saveWindowSize = v.ToBool();
        break;
    case kEnableSaveState:
        c.flags.enableSaveState = v.ToBool();
        break;
    case kSaveSubControlState:
        c.flags.saveSubControlState = v.ToBool();
        break;
    default:
        break;
    }
}

} // namespace

void ZControl::ReadProperties(ZXMLItem& element) {
    // One walk over the element's attributes finds those of the table (the
    // first of a name counts, as for a lookup by name); they are then
    // applied in the table's order.
    static_assert(kAttributeCount <= 64);
    // Left uninitialised: a slot may be read only if its bit in present is set. The slots point
    // into the element, so its attributes must stay unchanged until the values are applied.
    const ZVariant* given[kAttributeCount];
    uint64_t present = 0;
    for (ZXMLAttribute* a = element.GetFirstAttribute(); a; a = a->next) {
        const int32_t which = AttributeIndex(a->name);
        // Shifting binds tighter than the mask, so this tests the bit of this attribute. A bit
        // already set means a repeated name, and the earlier value stays.
        if (which < 0 || (present >> which & 1)) continue;
        // The one must be 64 bits wide, because the table has more than 32 entries and shifting a
        // plain int that far is undefined.
        present |= uint64_t(1) << which;
        given[which] = &a->value;
    }
    // An absent "showhelp" counts as 1.
    if (!(present >> kShowHelp & 1)) HelpFlags |= kShowsHelpBit;
    // Each round takes the lowest set bit and then clears it. For an element giving "sizex" before
    // "id", the bits are 9 and 0, the word is 513: the first round reads "id", 513 & 512 leaves
    // 512, the second reads "sizex", and 512 & 511 ends the loop.
    for (uint64_t rest = present; rest; rest &= rest - 1) {
        const int32_t which = std::countr_zero(rest);
        ReadAttribute(*this, which, *given[which]);
    }
    // Comes last, so that the children are created under a parent whose own attributes are already
    // applied.
    CreateChildren(this, element, false);
}

// Leaves the making of a child to the creator registered for its element. An element without a
// creator is passed over silently, together with what it contains.
void ZControl::CreateChildren(ZControl* parent, ZXMLItem& element, bool intoLayout) {
    const ZGuiTypeRegistry& registry = ZGuiTypeRegistry::Get();
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext())
        if (ZGuiElementCreator* creator = registry.Find(*child)) creator->Create(parent, *child, intoLayout);
}
