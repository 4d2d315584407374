/*
 * Supplies the default behaviour of a list row: it packs the row's flags into one state byte,
 * measures and hands out the caption, compares by caption text and reads settings from a layout
 * element. The paint and press hooks answer false, which leaves the work to the list box until a
 * derived item overrides them. A second item type carries a control, linked both ways: the item
 * holds the pointer, and the control's attachment table leads back to the item.
 */
#include "gui/controls/ZListItem.h"

#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"

ZListItem::ZListItem() : caption(ZString(), kTextSingleLine | kTextCenterV) {
    ZCaptions::SetAlignment(caption.Edit(), listboxparts::kLeftCentred);
}

ZListItem::ZListItem(const ZCaptionPtr& shared) : caption(shared) {
    // A caption that already has the flag is not edited.
    if (!(caption->textAlignment & kTextSingleLine)) caption.Edit().textAlignment |= kTextSingleLine;
}

ZListItem::~ZListItem() = default;

// Built from the virtual getters, so a derived item's answers count. Check 2 on an enabled,
// selected item with a box gives 2 + 4 + 8 + 32 = 46.
uint8_t ZListItem::GetState() {
    uint8_t state = (uint8_t)(GetCheck() & kItemCheckMask);
    if (IsEnabled()) state |= kItemEnabled;
    if (IsSelected()) state |= kItemSelected;
    if (HasCheckBox()) state |= kItemHasCheckBox;
    return state;
}

int32_t ZListItem::MeasureHeight(ZListBox& list, int32_t width, bool isCurrent) {
    ZDrawer& drawer = list.GetMeasuringDrawer();
    // The current row is measured as selected, since a derived item may show another caption in
    // that state.
    const ZCaptionPtr shown = GetCaption(list, (uint8_t)(GetState() | (isCurrent ? kItemSelected : 0)));
    if (width <= 0) return ZCaptions::GetTextHeight(shown, drawer);
    return ZCaptions::GetHeightForWidth(shown, drawer, width);
}

ZCaptionPtr ZListItem::GetCaption(ZListBox& list, uint8_t state) {
    (void)list, (void)state;
    return caption;
}

bool ZListItem::GetColors(ZListBox& list, uint8_t state, const ZRect& rect, ZColor& fill, ZColor& frame) {
    (void)list, (void)state, (void)rect, (void)fill, (void)frame;
    return false;
}

bool ZListItem::CustomPaint(ZListBox& list, ZDrawer& drawer, const ZRect& rect, uint8_t drawerState,
                            int32_t index) {
    (void)list, (void)drawer, (void)rect, (void)drawerState, (void)index;
    return false;
}

ZString ZListItem::GetText() {
    return ZCaptions::GetText(caption);
}

bool ZListItem::OnPressed(ZListBox& list) {
    (void)list;
    return false;
}

bool ZListItem::OnDoubleClicked(ZListBox& list) {
    (void)list;
    return false;
}

bool ZListItem::OnRightPressed(ZListBox& list) {
    (void)list;
    return false;
}

int32_t ZListItem::Compare(ZListItem& other) {
    return GetText().CompareNoCase(other.GetText());
}

int32_t ZListItem::CompareText(const ZString& text) {
    return GetText().CompareNoCase(text);
}

void ZListItem::ReadProperties(ZXMLItem& element) {
    ZCaptions::ReadProperties(caption.Edit(), element);
    // SetCheck keeps two bits: a 6 in the element becomes 2.
    if (element.HasAttribute(ZHashedName::FromNarrow("check"))) SetCheck(element.GetAttribute().ToInt());
    bool on = false;
    if (listboxparts::ReadFlag(element, "hascheckbox", on)) SetHasCheckBox(on);
    if (listboxparts::ReadFlag(element, "enabled", on)) SetEnabled(on);
    if (listboxparts::ReadFlag(element, "selected", on)) SetSelected(on);
}

// --- ZControlListItem ---

ZControlListItem::ZControlListItem(const ZCaptionPtr& shared, ZControl* control, bool ownsControl,
                                   int32_t flag)
    : ZListItem(shared), flag(flag), control_(control), ownsControl_(ownsControl) {
    // The table gets a plain back pointer; false means that it does not own the item.
    if (control_) control_->attachments.SetObject(kControlListItemTag, this, false);
}

// An owned control is deleted with the item. A borrowed one loses the tag only if it still leads
// to this item, so a link made later by another item survives.
ZControlListItem::~ZControlListItem() {
    if (!control_) return;
    if (ownsControl_) {
        delete control_;
        return;
    }
    // A control the item does not own outlives it: it must not point back.
    if (control_->attachments.GetObject(kControlListItemTag) == this)
        control_->attachments.Remove(kControlListItemTag);
}

ZControlListItem* ZControlListItem::Of(ZControl* control) {
    return control ? static_cast<ZControlListItem*>(control->attachments.GetObject(kControlListItemTag))
                   : nullptr;
}
