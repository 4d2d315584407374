// A list box's saved state (the current item, the checked and the selected
// items, named by their texts) and the "listbox" layout element with its
// "item" children.

#include <memory>

#include "gui/controls/ZListBox.h"
#include "gui/controls/ZListBoxParts.h"
#include "io/ZXMLItem.h"

namespace {

const ZHashedName& ListSelectedKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("selected");
    return key;
}
const ZHashedName& ListIdKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("id");
    return key;
}
const ZHashedName& ListCheckKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("check");
    return key;
}

int32_t ListIntAttribute(ZXMLItem& element, const ZHashedName& key) {
    // HasAttribute leaves the attribute it found for GetAttribute to return, so the two calls
    // belong together. A missing attribute reads as 0.
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : 0;
}

} // namespace

// Returns whether the scrolled view or the list wrote something. Items are saved under their
// texts, so one with an empty text is left out, and the first item's HasTextKey answers for the
// whole list.
bool ZListBox::SaveState(ZXMLItem& element) {
    bool wrote = ZScrolledView::SaveState(element);
    const int32_t n = GetCount();
    if (n == 0 || !GetItem(0)->HasTextKey()) return wrote;
    const int32_t c = GetCurrent();
    if (c >= 0 && c < n) {
        const ZString text = GetItem(c)->GetText();
        if (!text.IsEmpty()) {
            element.SetAttribute(ListSelectedKey(), ZVariant(text));
            wrote = true;
        }
    }
    if (!IsMultiSelect() && !itemChecks) return wrote;
    for (int32_t i = 0; i < n; ++i) {
        ZListItem* item = GetItem(i);
        const ZString text = item->GetText();
        if (text.IsEmpty()) continue;
        const int32_t check = itemChecks ? item->GetCheck() : 0;
        const bool selected = IsMultiSelect() && item->IsSelected();
        // Items with neither mark are not written; a selected item with check 1 gives its id,
        // check=1 and selected=1.
        if (check == 0 && !selected) continue;
        ZXMLItem* saved = element.AddSubItem(ZString("item"));
        saved->SetAttribute(ListIdKey(), ZVariant(text));
        if (check != 0) saved->SetAttribute(ListCheckKey(), ZVariant::FromInt32(check));
        if (selected) saved->SetAttribute(ListSelectedKey(), ZVariant::FromInt32(1));
        wrote = true;
    }
    return wrote;
}

void ZListBox::LoadState(ZXMLItem& element) {
    ZScrolledView::LoadState(element);
    // Unmarked items are absent from the saved state, so the states are reset before the saved
    // ones are applied.
    ResetItemStates();
    if (GetCount() == 0 || !GetItem(0)->HasTextKey()) return;
    if (element.HasAttribute(ListSelectedKey())) {
        const int32_t found = FindItemByText(element.GetAttribute().ToString());
        // The current item is bound before the per-item entries are read, so in a
        // multiple-selection list those entries have the last word.
        if (found >= 0) BindSelected(found, true);
    }
    if (!IsMultiSelect() && !itemChecks) return;
    for (ZXMLItem* saved = element.GetFirstSubItem(); saved; saved = saved->GetNext()) {
        if (!saved->GetName().Equals(ZString("item"))) continue;
        const int32_t i = FindItemByText(saved->GetAttributeText(ListIdKey()));
        if (i < 0) continue;
        if (itemChecks && GetItem(i)->HasCheckBox())
            SetItemCheck(i, ListIntAttribute(*saved, ListCheckKey()), true);
        // An entry without the attribute reads as 0 and deselects its item.
        if (IsMultiSelect()) SetItemSelected(i, ListIntAttribute(*saved, ListSelectedKey()) != 0, true);
    }
}

void ZListBox::ReadItems(ZXMLItem& element) {
    // The qualified name runs the list box's own version even for a derived list.
    ZListBox::ReadProperties(element);
    // The items go into an array of the list's own, never into a borrowed one.
    if (!GetItemArray() || !HasFlag(kOwnsSource)) NewItemList();
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        if (!child->GetName().Equals(ZString("item"))) continue;
        auto item = std::make_unique<ZListItem>();
        item->ReadProperties(*child);
        AddItem(std::move(item));
    }
    int32_t selected = 0;
    // The index refers to the items just added, so it is bound after the loop.
    if (listboxparts::ReadNumber(element, "selected", selected)) BindSelected(selected, false);
    int32_t checkBoxes = 0;
    // Bit 0 alone counts: 1 and 3 turn the boxes on, 2 turns them off, and a missing attribute
    // leaves them as they were.
    if (listboxparts::ReadNumber(element, "checkboxes", checkBoxes)) itemChecks = (checkBoxes & 1) != 0;
}
