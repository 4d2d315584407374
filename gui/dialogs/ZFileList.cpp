#include "gui/dialogs/ZFileList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZTextViews.h"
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

// The icon of a listed entry; an icon that cannot be made leaves the entry without.
const ZBitmap* LookUpIcon(const ZString& path, bool folder) {
    try {
        return GetFileIcon(path, folder);
    } catch (const ZException&) {
        return nullptr;
    }
}

int32_t CompareNames(const ZString& a, const ZString& b) {
    return a.CompareNatural(0, b, 0, 2147483647);
}

// A list of thousands of files is sorted with hundreds of thousands of
// comparisons: each name is mapped once into a key, and the keys compare
// step by step as ZString::CompareNatural compares the names (the same
// digit runs, white-space rule and character mapping), with the same sign.
inline bool IsRunUnit(ZChar c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}
inline ZChar RawUnit(uint32_t k) {
    return (ZChar)(k & 0xFFFF);
}
inline ZChar MappedUnit(uint32_t k) {
    return (ZChar)(k >> 16);
}

std::unique_ptr<uint32_t[]> MakeOrderKey(const ZString& text) {
    const int32_t n = text.Length();
    auto key = std::make_unique<uint32_t[]>((size_t)n + 1);
    ztext::WithView(text.Ref(), [&](auto v) {
        for (int32_t i = 0; i < n; ++i) {
            const ZChar c = v[i];
            key[i] = (uint32_t)c | (uint32_t)ztext::FoldAZ(RemoveDiacritic(c)) << 16;
        }
    });
    key[n] = 0; // what CompareNatural reads past the end
    return key;
}

int32_t CompareOrderKeys(const uint32_t* a, const uint32_t* b) {
    int64_t n = 2147483647, pa = 0, pb = 0;
    while (n > 0) {
        if (IsRunUnit(RawUnit(a[pa])) && IsRunUnit(RawUnit(b[pb]))) {
            int64_t va = 0, vb = 0;
            int32_t la = 0, lb = 0;
            for (ZChar c; la < n && IsRunUnit(c = RawUnit(a[pa + la])); ++la)
                va = va * 10 + ((int64_t)c - 48);
            for (ZChar c; lb < n && IsRunUnit(c = RawUnit(b[pb + lb])); ++lb)
                vb = vb * 10 + ((int64_t)c - 48);
            if (va != vb) return va < vb ? -1 : 1;
            const ZChar ca = RawUnit(a[pa + la]), cb = RawUnit(b[pb + lb]);
            if (ca == 0) return -(int32_t)cb;
            if (cb == 0) return 1;
            if (ca <= 32) ++la;
            if (cb <= 32) ++lb;
            pa += la;
            pb += lb;
            n -= std::min(la, lb);
            continue;
        }
        for (;;) {
            const uint32_t ka = a[pa], kb = b[pb];
            const ZChar ma = MappedUnit(ka), mb = MappedUnit(kb);
            if (ma != mb) return (int32_t)ma - (int32_t)mb;
            if (ma == 0) return 0;
            ++pa;
            ++pb;
            if (--n == 0) return 0;
            if (RawUnit(ka) <= 32) break; // a run may start after white space
        }
    }
    return 0;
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
    : name(itemName), displayName(shown), flags(folder ? kFolder : 0), icon(image) {
    UpdateCaption();
}

ZFileListItem::~ZFileListItem() = default;

void ZFileListItem::UpdateCaption() {
    orderKey = MakeOrderKey(displayName);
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
    const int32_t natural = CompareOrderKeys(orderKey.get(), other.orderKey.get());
    return natural != 0 ? natural : CompareEqualInOrder(other);
}

int32_t ZFileListItem::CompareEqualInOrder(const ZFileListItem& other) const {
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
    // A file's icon follows its extension alone: its name is enough.
    const ZBitmap* image =
        withIcon ? LookUpIcon(folder ? CombinePath(path, entryName) : entryName, folder) : nullptr;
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
    // The order of CompareForOrder, sorted over a compact copy of what it
    // reads first, the keys side by side: a list of thousands of items, each
    // far from the next in memory, otherwise costs cache misses in every
    // comparison.
    struct Entry {
        const uint32_t* key;
        ZFileListItem* item;
        bool folder;
    };
    const int32_t n = array.Count();
    size_t units = 0;
    for (int32_t i = 0; i < n; ++i)
        units += (size_t) static_cast<ZFileListItem*>(array[i])->displayName.Length() + 1;
    std::vector<uint32_t> keys(units);
    std::vector<Entry> entries((size_t)n);
    size_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        auto* item = static_cast<ZFileListItem*>(array[i]);
        const size_t length = (size_t)item->displayName.Length() + 1;
        std::copy_n(item->orderKey.get(), length, keys.data() + at);
        entries[(size_t)i] = Entry{keys.data() + at, item, item->IsFolder()};
        at += length;
    }
    ZMergeSort(entries.data(), n, [](const Entry& left, const Entry& right) {
        if (left.folder != right.folder) return left.folder;
        const int32_t natural = CompareOrderKeys(left.key, right.key);
        return (natural != 0 ? natural : left.item->CompareEqualInOrder(*right.item)) > 0;
    });
    for (int32_t i = 0; i < n; ++i)
        array[i] = entries[(size_t)i].item;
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
