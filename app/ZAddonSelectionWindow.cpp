/*
 * Shows a modal list of named entries and hands back the ones the user ticked. The caller adds
 * entries through the window, which builds them and gives them to the list; after the run it reads
 * the checked texts, or the flags the entries mirror their state to. A double click travels from
 * the list through a callback to the window, which ends the run with 1.
 */
#include "app/ZAddonSelectionWindow.h"

#include <memory>

#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptions.h"

namespace {

// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kWindowFlags = 1;
// "Ok" is the default button.
constexpr int32_t kOkIsDefault = 0;
// An entry's text: left, vertically centred.
constexpr int32_t kLeftCentred = 1;

} // namespace

// --- ZAddonSelectionItem ---

ZAddonSelectionItem::ZAddonSelectionItem(const ZString& text) : text(text) {}

// The base stores the state first and the flag is then derived from what GetCheck returns, not
// from the argument. The changed mark is set by every call, even one that repeats the current
// state.
void ZAddonSelectionItem::SetCheck(int32_t state) {
    ZListItem::SetCheck(state);
    changed = true;
    const bool checked = GetCheck() != 0;
    // BindCheck copies nothing, so a newly bound flag keeps its own value until the next SetCheck
    // reaches this line.
    if (*boundCheck != checked) *boundCheck = checked;
}

ZCaptionPtr ZAddonSelectionItem::GetCaption(ZListBox& list, uint8_t state) {
    (void)list, (void)state;
    ZCaptionPtr caption(text, kTextSingleLine | kTextCenterV);
    ZCaptions::SetAlignment(caption.Edit(), kLeftCentred);
    return caption;
}

int32_t ZAddonSelectionItem::Compare(ZListItem& other) {
    return text.CompareNoCase(other.GetText());
}

int32_t ZAddonSelectionItem::CompareText(const ZString& other) {
    return text.CompareNoCase(other);
}

// --- ZAddonSelectionList ---

ZAddonSelectionList::ZAddonSelectionList(ZControl* parent, const ZString& name)
    : ZListBox(parent, name, kOwnItemList) {}

bool ZAddonSelectionList::OnItemDoubleClicked(int32_t index) {
    (void)index;
    // False reports the double click as not handled; that is the result while no callback is set.
    if (!onDoubleClick) return false;
    onDoubleClick();
    return true;
}

// --- ZAddonSelectionWindow ---

ZAddonSelectionWindow::ZAddonSelectionWindow(ZControl* parent, const ZString& name, const ZString& title,
                                             bool withCancel)
    : ZGenericControl(GetWindowRoot(parent), name) {
    // A parent flagged as root has no window to act as owner, so null is passed for it.
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, kWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);
    list = new ZAddonSelectionList(this, ZString("List"));
    list->minVisibleRows = kVisibleRows;
    list->onDoubleClick = [this] { OnListDoubleClick(); };
    SetClientControl(list);
    if (withCancel)
        AddCancelButton(kOkIsDefault);
    else
        AddOkButton();
}

void ZAddonSelectionWindow::OnListDoubleClick() {
    EndModal(1);
}

ZAddonSelectionItem& ZAddonSelectionWindow::AddItem(const ZString& text) {
    auto item = std::make_unique<ZAddonSelectionItem>(text);
    // The reference is taken before the move, because item is null afterwards. The entry itself
    // stays at its place on the heap, so the reference is good for as long as the list keeps the
    // entry.
    ZAddonSelectionItem& added = *item;
    list->AddItem(std::move(item));
    return added;
}

ZAddonSelectionItem& ZAddonSelectionWindow::ItemAt(int32_t index) const {
    // The cast is unchecked: the index must be valid and the list must hold nothing but
    // ZAddonSelectionItem entries, which is what AddItem puts there.
    return *static_cast<ZAddonSelectionItem*>(list->GetItem(index));
}

ZStringArray ZAddonSelectionWindow::CheckedTexts() const {
    ZStringArray texts;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetItem(i)->GetCheck() != 0) texts.Add(list->GetItem(i)->GetText());
    return texts;
}
