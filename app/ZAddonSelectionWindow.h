#pragma once
// ZAddonSelectionWindow: a modal window with one list of addons to check,
// "Ok" and, when asked, "Cancel"; a double click on an entry counts as "Ok".
// The callers fill the list with ZAddonSelectionItem entries, turn its check
// boxes on and read the check states after the modal run: the uninstall
// choice of the addons tab and the addon choice of the offline panel.

#include <cstdint>
#include <functional>

#include "base/ZString.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZListItem.h"
#include "gui/tree/ZControl.h"

// An entry of the list: a plain text, and a check flag that every change of
// the check state is mirrored to. Grayed counts as checked; texts compare
// without regard to case.
class ZAddonSelectionItem : public ZListItem {
public:
    explicit ZAddonSelectionItem(const ZString& text);

    void SetCheck(int32_t state) override;
    ZCaptionPtr GetCaption(ZListBox& list, uint8_t state) override;
    ZString GetText() override { return text; }
    int32_t Compare(ZListItem& other) override;
    int32_t CompareText(const ZString& other) override;

    // Points the mirror at the caller's flag (the item's own by default).
    void BindCheck(bool* flag) { boundCheck = flag ? flag : &ownCheck; }
    bool IsChecked() const { return *boundCheck; }
    bool WasChanged() const { return changed; }

    ZString text;

private:
    bool ownCheck = false;
    bool* boundCheck = &ownCheck;
    bool changed = false;
};

// The list of the window: a double click on an entry ends the window's run.
class ZAddonSelectionList : public ZListBox {
public:
    ZAddonSelectionList(ZControl* parent, const ZString& name);
    bool OnItemDoubleClicked(int32_t index) override;

    std::function<void()> onDoubleClick;
};

class ZAddonSelectionWindow : public ZGenericControl {
public:
    // The rows the list shows at least.
    static constexpr int32_t kVisibleRows = 16;

    // A window of its own over the parent's window; its saved state is kept
    // under the name.
    ZAddonSelectionWindow(ZControl* parent, const ZString& name, const ZString& title, bool withCancel);

    // Ends the modal run with 1, as "Ok" does.
    void OnListDoubleClick();
    // Appends an entry of the text; the list owns it.
    ZAddonSelectionItem& AddItem(const ZString& text);
    // The entry at the index of the list.
    ZAddonSelectionItem& ItemAt(int32_t index) const;
    int32_t ItemCount() const { return list->GetCount(); }
    // The texts of the entries whose check state is not off, in list order.
    ZStringArray CheckedTexts() const;

    ZAddonSelectionList* list = nullptr; // a child, the client control
};
