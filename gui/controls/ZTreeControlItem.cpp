/*
 * Holds the items of the general tree: each links to its parent and siblings and owns its children
 * through an array. ReadItem fills one item from its element and recurses through AddChild, which
 * sets the links and depth before the child reads anything. Deleting an item runs down the same
 * structure, as its child array deletes the items it holds.
 */
#include "gui/controls/ZTreeControlItem.h"

#include <memory>

#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"

namespace {

const ZHashedName kCheck("check");
const ZHashedName kHasCheckBox("hascheckbox");
const ZHashedName kEnabled("enabled");
const ZHashedName kOpen("open");
const ZHashedName kSelected("selected");

// "left,center" among the caption alignments.
constexpr int32_t kLeftCentred = 1;

void SetBit(uint32_t& state, uint32_t bit, bool on) {
    state = on ? state | bit : state & ~bit;
}

} // namespace

ZTreeControlItemArray::~ZTreeControlItemArray() {
    Clear(false, true);
}

void ZTreeControlItemArray::Clear(bool detachOnly, bool freeStorage) noexcept {
    for (int32_t i = 0; i < Count(); ++i) {
        ZTreeControlItem* item = (*this)[i];
        (*this)[i] = nullptr;
        if (!detachOnly) delete item;
    }
    // The slots are all null by now, so the base has only the count and, if asked, the storage to
    // deal with.
    ZObjectArray<ZTreeControlItem>::Clear(true, freeStorage);
}

ZTreeControlItem::ZTreeControlItem() : caption(ZString(), kTextCenterV | kTextSingleLine) {
    ZCaptions::SetAlignment(caption.Edit(), kLeftCentred);
}

ZTreeControlItem::~ZTreeControlItem() {
    // This runs before the members are destroyed, so an owned object goes while the item's
    // children still exist.
    if (objectKind == kObjectOwned && ownsObject) delete object;
}

ZString ZTreeControlItem::GetIdentifyingText() const {
    return ZCaptions::GetText(caption);
}

void ZTreeControlItem::AttachObject(ZTreeItemObject* attached, bool owned) {
    // Attaching the same object again must not delete it; then only the ownership changes.
    if (objectKind == kObjectOwned && ownsObject && object != attached) delete object;
    object = attached;
    objectKind = attached ? kObjectOwned : kObjectNone;
    ownsObject = attached && owned;
}

ZTreeControlItem* ZTreeControlItem::AddChild() {
    auto child = std::make_unique<ZTreeControlItem>();
    ZTreeControlItem* made = child.get();
    made->parent = this;
    made->depth = depth + 1;
    // The links are set before Add, while Last() is still the old last child; afterwards it would
    // be the new item itself.
    if (children.Count() > 0) {
        made->previous = children.Last();
        children.Last()->next = made;
    }
    children.Add(std::move(child));
    return made;
}

void ZTreeControlItem::ClearChildren() noexcept {
    children.Clear(false, true);
}

ZTreeControlItem* ZTreeControlItem::ReadItem(ZXMLItem& element) {
    // Edit() copies a shared caption first, so that only this item changes.
    ZCaptions::ReadProperties(caption.Edit(), element);
    // Only the two low bits are replaced: a new item's 0x34 becomes 0x35 with "check" 1, and a
    // value of 6 is cut to 2. An absent attribute leaves the state as it was.
    if (const ZXMLAttribute* a = element.FindAttribute(kCheck))
        state = (state & ~3u) | ((uint32_t)a->value.ToInt() & 3u);
    if (const ZXMLAttribute* a = element.FindAttribute(kHasCheckBox)) SetBit(state, 0x20, a->value.ToBool());
    if (const ZXMLAttribute* a = element.FindAttribute(kEnabled)) SetBit(state, 0x04, a->value.ToBool());
    if (const ZXMLAttribute* a = element.FindAttribute(kOpen)) SetBit(state, 0x10, a->value.ToBool());
    const ZXMLAttribute* selected = element.FindAttribute(kSelected);
    ZTreeControlItem* result = selected && selected->value.ToInt() != 0 ? this : nullptr;
    for (ZXMLItem* sub = element.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(ZTextRef("item")) != 0) continue;
        // A marked descendant replaces an earlier result, this item included, so the last mark
        // wins.
        if (ZTreeControlItem* marked = AddChild()->ReadItem(*sub)) result = marked;
    }
    return result;
}
