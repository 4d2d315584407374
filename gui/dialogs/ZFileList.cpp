#include "gui/dialogs/ZFileList.h"

#include <memory>
#include <vector>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "graphics/ZFileIcon.h"
#include "graphics/ZListItemSource.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/dialogs/ZToolButtons.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLText.h"

namespace {

constexpr int32_t kFileCaptionLayout = kTextCenterV | kTextSingleLine;
constexpr int32_t kFolderIcon = 42; // "directory"
constexpr int32_t kIconRowHeight = 18;

// The icon of a listed entry; an icon that cannot be made leaves the entry
// without. A file's icon follows its extension: the listing already told it
// is no folder, so the file system is not asked again for each file.
const ZBitmap* LookUpIcon(const ZString& path, bool folder) {
    try {
        return folder ? GetFileIcon(path) : GetFileIconOfFile(path);
    } catch (const ZException&) {
        return nullptr;
    }
}

int32_t CompareNames(const ZString& a, const ZString& b) {
    return a.CompareNatural(0, b, 0, 2147483647);
}

// A new name that stays a plain entry of the same folder: not empty, not a
// step ("." or ".."), no separator.
bool IsAcceptableNewName(const ZString& name) {
    return !name.IsEmpty() && !name.Equals(ZString(".")) && !name.Equals(ZString("..")) &&
           name.FindChar('/') < 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Items

ZFileListItem::ZFileListItem(const ZString& itemName, const ZString& shown, bool folder, const ZBitmap* image)
    : flags(folder ? kFolder : 0), displayName(shown), name(itemName), icon(image) {
    UpdateCaption();
}

ZFileListItem::~ZFileListItem() = default;

void ZFileListItem::UpdateCaption() {
    ZCaptionPtr made(displayName, kFileCaptionLayout);
    if (icon)
        ZCaptions::SetBitmap(made.Edit(), icon);
    else if (IsFolder())
        ZCaptions::SetStdIcon(made.Edit(), kFolderIcon);
    ZCaptions::SetAlignment(made.Edit(), listboxparts::kLeftCentred);
    caption = made;
}

void ZFileListItem::SetNames(const ZString& newName, const ZString& newDisplayName) {
    name = newName;
    displayName = newDisplayName;
    UpdateCaption();
}

ZCaptionPtr ZFileListItem::GetCaption(ZListBox& list, uint8_t state) {
    (void)list, (void)state;
    return caption;
}

int32_t ZFileListItem::CompareText(const ZString& text) {
    return CompareNames(name, text);
}

int32_t ZFileListItem::CompareForOrder(const ZFileListItem& other) const {
    if (IsFolder() != other.IsFolder()) return IsFolder() ? 1 : -1;
    const int32_t natural = CompareNames(displayName, other.displayName);
    if (natural != 0) return natural;
    // "a.wav" and "A.wav" keep one order, not the listing's.
    const int32_t shown = displayName.Compare(0, other.displayName, 0, 2147483647);
    return shown != 0 ? shown : name.Compare(0, other.name, 0, 2147483647);
}

// ---------------------------------------------------------------------------
// The list

ZFileList::ZFileList(ZControl* parent, const ZString& listName, bool withFolders, bool withIcons)
    : ZListBox(parent, listName, kOwnItemList), showFolders(withFolders), icons(withIcons) {
    SetFlag(kComputeColumnCount, true);
    if (icons && itemHeight < kIconRowHeight) itemHeight = kIconRowHeight;
    if (Window && Window->flags.windowLaidOut) Actualise();
}

ZFileList::~ZFileList() = default;

int32_t ZFileList::OnEvent(ZInputEvent& event) {
    if (event.code == EventKeyDown && event.key == kKeyDelete && GetCount() == 0)
        return OnDeleteKey() ? 1 : 0;
    return ZListBox::OnEvent(event);
}

bool ZFileList::OnDeleteKey() {
    DeleteSelected();
    return true;
}

bool ZFileList::HasOneExtension() const {
    return filter && filter->GetExtensionCount() == 1;
}

ZString ZFileList::GetDisplayName(const ZString& entryName, bool folder) const {
    if (folder || !HasOneExtension()) return entryName;
    return GetFileNameWithoutExtension(entryName);
}

void ZFileList::Add(const ZString& entryName, bool folder, bool withIcon) {
    const ZBitmap* image = withIcon ? LookUpIcon(CombinePath(path, entryName), folder) : nullptr;
    AddItem(std::make_unique<ZFileListItem>(entryName, GetDisplayName(entryName, folder), folder, image));
}

void ZFileList::SetPath(const ZString& folder, const ZFileFilter* fileFilter) {
    path = folder;
    filter = fileFilter;
    if (ZListItemArray* items = GetItemArray(); items && items->GetArray()) items->GetArray()->Clear();
    // Listing failures are silent: the list shows what could be read.
    try {
        ZDirectoryLister lister(path, false, true, filter);
        ZDirectoryEntry entry;
        while (lister.Next(entry))
            Add(entry.name, false, icons);
    } catch (const ZException&) {
    }
    if (showFolders) {
        try {
            ZDirectoryLister lister(path, true, false);
            ZDirectoryEntry entry;
            while (lister.Next(entry))
                Add(entry.name, true, true);
        } catch (const ZException&) {
        }
    }
    SortEntries();
    Actualise();
}

void ZFileList::SortEntries() {
    ZListItemArray* items = GetItemArray();
    if (!items || !items->GetArray()) return;
    ZListItemPointers& array = *items->GetArray();
    const int32_t n = array.Count();
    // The items lie apart in memory and each comparison would read two of
    // them: the sort reads copies of the display names in one block instead,
    // and an item only for names that are the same.
    struct Key {
        ZFileListItem* item;
        int32_t index;
        bool folder;
    };
    std::vector<ZString> shown;
    std::vector<Key> keys;
    shown.reserve((size_t)n);
    keys.reserve((size_t)n);
    for (int32_t i = 0; i < n; ++i) {
        auto* item = static_cast<ZFileListItem*>(array.Data()[i]);
        shown.push_back(item->GetDisplayName());
        keys.push_back({item, i, item->IsFolder()});
    }
    ZMergeSort(keys.data(), n, [&](const Key& left, const Key& right) {
        if (left.folder != right.folder) return left.folder;
        const ZString &a = shown[(size_t)left.index], &b = shown[(size_t)right.index];
        const int32_t natural = CompareNames(a, b);
        if (natural != 0) return natural > 0;
        return left.item->CompareForOrder(*right.item) > 0;
    });
    for (int32_t i = 0; i < n; ++i)
        array.Data()[i] = keys[(size_t)i].item;
}

ZFileListItem* ZFileList::GetCurrentFileItem() const {
    const int32_t c = GetCurrent();
    return c >= 0 && c < GetCount() ? GetFileItem(c) : nullptr;
}

ZString ZFileList::GetSelectedFileName() const {
    const ZFileListItem* item = GetCurrentFileItem();
    return item && !item->IsFolder() ? item->GetName() : ZString();
}

ZString ZFileList::GetSelectedFilePath() const {
    const ZString selected = GetSelectedFileName();
    return selected.IsEmpty() ? ZString() : CombinePath(path, selected);
}

ZString ZFileList::GetCurrentDisplayName() const {
    const ZFileListItem* item = GetCurrentFileItem();
    return item ? item->GetDisplayName() : ZString();
}

int32_t ZFileList::FindItem(const ZString& text) const {
    const int32_t n = GetCount();
    // "a" and "A" may both be there: the exact name wins.
    for (int32_t i = 0; i < n; ++i)
        if (GetFileItem(i)->GetName().Equals(text)) return i;
    for (int32_t i = 0; i < n; ++i)
        if (GetFileItem(i)->CompareText(text) == 0) return i;
    return -1;
}

void ZFileList::SelectItemByName(const ZString& text, bool notify) {
    const int32_t found = FindItem(text);
    if (found >= 0) SelectItemOnly(found, notify);
}

// ---------------------------------------------------------------------------
// Tool buttons and their operations

void ZFileList::AddToolButtons(ZControl* container, bool withoutBackground) {
    ZLayout* row = container ? nullptr : ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZControl* owner = container ? container : this;
    AddToolButton(owner, row, ZString("rename"), ToolButtonCaption("Rename"), withoutBackground)
        ->OnClick.Attach(this, &ZFileList::OnRenameClicked);
    AddToolButton(owner, row, ZString("delete"), ToolButtonCaption("Delete"), withoutBackground)
        ->OnClick.Attach(this, &ZFileList::OnDeleteClicked);
}

void ZFileList::DeleteSelected() {
    const ZString file = GetSelectedFilePath();
    if (file.IsEmpty()) return;
    // A name on disk may hold '<', '>' and '&': it is shown as text, not read as markup.
    const ZString question =
        ZFormatter("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>")
            .Arg(EscapeXMLText(GetCurrentDisplayName()))
            .ToString();
    if (AskQuestion(this, ZCaptions::FromStml(question))) {
        try {
            ZFile::Delete(file);
            if (ZListItemArray* items = GetItemArray(); items && items->GetArray())
                items->GetArray()->RemoveAt(GetCurrent());
        } catch (const ZException& e) {
            ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kFileCaptionLayout));
        }
    }
    Actualise();
}

void ZFileList::RenameSelected() {
    const ZString file = GetSelectedFilePath();
    if (file.IsEmpty()) return;
    const ZString shown = GetCurrentDisplayName();
    ZString entered = shown;
    if (!RunEditDialog(this, ZFormatter("Rename file \"{0}\" to").Arg(shown).ToString(), entered)) return;
    entered.TrimLeft();
    entered.TrimRight();
    ZString newName = entered;
    // The shown name had the filter's one extension taken off: it goes back on.
    if (HasOneExtension()) newName = newName + ZString(".") + filter->GetDefaultExtension();
    const ZString renamed = CombinePath(GetFileDirectory(file), newName);
    try {
        // One plain name of this folder: no step elsewhere, and no hidden ".wav" from an empty name.
        if (!IsAcceptableNewName(entered))
            throw ZException(
                ZFormatter("Could not rename file \"{0}\" to \"{1}\".").Arg(file).Arg(renamed).ToString());
        ZFile::Rename(file, renamed);
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kFileCaptionLayout));
        return;
    }
    GetCurrentFileItem()->SetNames(newName, GetDisplayName(newName, false));
    SortEntries();
    SelectItemByName(newName, false);
    Actualise();
}

void InstallFileList() {
    ZGuiTypeRegistry::BindElementCreator(ZString("filelistbox"), [](ZControl* parent) -> ZControl* {
        return new ZFileList(parent, ZString(), false, true);
    });
}
