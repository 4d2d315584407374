// The preset window's handlers of single presets: loading and stepping,
// favourites, new presets from the owner's settings, renaming, replacing,
// deleting, sorting, the information text, the drag reorder, and the
// authors report of a folder.

#include <functional>
#include <vector>

#include "base/ZFormatter.h"
#include "base/ZRandom.h"
#include "base/ZStringMap.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZMessageBox.h"
#include "io/ZClipboard.h"
#include "io/ZXMLText.h"
#include "presets/ZPresetManagerWindow.h"
#include "presets/ZPresetNames.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// The handlers act on the list's current row or on the tree's selected folder, and return quietly
// when there is none. Small edits go through ChangeCurrentPreset, which saves and refreshes only
// if its callback reports a change. Adding and replacing let the owner write its settings into an
// element, make that preset the manager's current one and end the window with kClosedByChange
// instead of refreshing it. Stepping and the random choice just pick a row and hand over to
// OnLoad.
constexpr int32_t kClosedByChange = 2;

// Climbs to the topmost element, whose marks OnReplace sets around the owner's save. An element
// without a parent is its own root.
ZXMLItem& StoreRoot(ZXMLItem& item) {
    ZXMLItem* root = &item;
    while (root->GetParent())
        root = root->GetParent();
    return *root;
}

// "... <cred>name</cred> ?" with the preset's name as plain text, or the
// question without a name.
ZCaptionPtr QuestionAbout(const char* withName, const char* withoutName, bool named, const ZXMLItem& preset) {
    if (!named) return MessageText(ZString::FromNarrow(withoutName));
    const ZString name = EscapeXMLText(PlainTextOf(preset.GetAttributeText(kName)));
    return MessageMarkup(ZFormatter(ZString::FromNarrow(withName)).Arg(name).Text());
}

} // namespace

// --- Loading and stepping ---

void ZPresetManagerWindow::OnLoad() {
    Showing([&] {
        ZXMLItem* preset = GetCurrentListPreset();
        if (!preset) return;
        manager->LoadPreset(*preset, this);
        SetCurrentPreset(*preset);
    });
}

void ZPresetManagerWindow::OnRandomPreset() {
    const int32_t count = list->GetCount();
    if (count < 1) return;
    // The remainder is taken unsigned, so the row cannot come out negative: with 5 rows a random
    // 13 gives row 3. The row that is already current may be drawn again.
    list->BindSelected((int32_t)(NextRandom() % (uint32_t)count), true);
    list->ScrollToItem(list->GetCurrent());
    OnLoad();
}

void ZPresetManagerWindow::OnPreviousPreset() {
    const int32_t count = list->GetCount();
    if (count < 1) return;
    // Adding the count first keeps the sum from going negative at the top: with 5 rows, row 0
    // gives (5 + 0 - 1) % 5 = 4, the last row.
    list->BindSelected((count + list->GetCurrent() - 1) % count, true);
    list->ScrollToItem(list->GetCurrent());
    OnLoad();
}

void ZPresetManagerWindow::OnNextPreset() {
    const int32_t count = list->GetCount();
    if (count < 1) return;
    // Wraps at the end: with 5 rows, row 4 gives 5 % 5 = 0.
    list->BindSelected((list->GetCurrent() + 1) % count, true);
    list->ScrollToItem(list->GetCurrent());
    OnLoad();
}

// --- Changing single presets ---

void ZPresetManagerWindow::OnPresetMoved(int32_t from, int32_t to) {
    Changing([&] {
        Item* folder = GetSelectedFolder();
        if (!folder || !folder->folder) return;
        ZXMLItemList& items = folder->folder->subItems;
        // Folders sort before presets ("Directory" < "preset"), so the
        // presets stand together after them, in their stored order.
        items.SortByName();
        // The rows count presets only, while MoveItem counts every sub-item, so the leading
        // folders are added to both positions. With 2 folders, dragging row 0 to row 3 moves
        // element 2 to 5. This needs rows in stored order, which is why Actualise turns dragging
        // off for searched, sorted or favourites-only views.
        int32_t first = 0;
        for (ZXMLItem* item = items.First(); item && !IsPreset(*item); item = item->GetNext())
            ++first;
        items.MoveItem(first + from, first + to);
        manager->Save();
        Actualise();
    });
}

// The callback returns false when nothing is to be kept, for instance after a cancelled dialog.
// That skips the save and the refresh but undoes nothing, so a callback must decide before it
// writes to the preset.
void ZPresetManagerWindow::ChangeCurrentPreset(const std::function<bool(ZXMLItem&)>& change) {
    Changing([&] {
        ZXMLItem* preset = GetCurrentListPreset();
        if (!preset || !change(*preset)) return;
        manager->Save();
        Actualise();
    });
}

void ZPresetManagerWindow::OnFavourite() {
    ChangeCurrentPreset([](ZXMLItem& preset) {
        // The attribute's presence is the flag: the listing tests only whether it exists, so
        // switching off has to remove it instead of storing 0.
        if (preset.FindAttribute(kFavourite))
            preset.RemoveAttribute(kFavourite);
        else
            preset.SetAttribute(kFavourite, ZVariant::FromInt8(1));
        return true;
    });
}

void ZPresetManagerWindow::AddNewPreset(bool randomName) {
    Changing([&] {
        Item* folder = GetSelectedFolder();
        ZPresetTarget* owner = manager->GetOwner();
        if (!folder || !owner) return;
        ZXMLItem& root = manager->GetPresets();
        const ZXMLItem* selected = GetCurrentListPreset();
        // The selected preset's name is offered as a starting point only when the preset is not to
        // get a random name.
        const ZString proposal = selected && !randomName ? selected->GetAttributeText(kName) : ZString();
        ZXMLItem* preset = folder->folder->AddSubItem(ZString("preset"));
        // The owner names the preset (asking the user) unless it gets a random name.
        if (!randomName) root.marks |= ZPresetManager::kPresetMark;
        // The element was added before the owner was asked, so a refusal has to take it out again.
        // The return also skips the save and keeps the window open.
        if (!owner->SavePreset(*preset, list->GetCount(), this, randomName, proposal)) {
            preset->Delete();
            return;
        }
        if (randomName)
            preset->SetAttribute(kName, ZVariant(ZPresetManager::MakeRandomPresetName()));
        else
            root.marks &= (uint8_t)~ZPresetManager::kPresetMark;
        manager->Save();
        // SetCurrentPreset looks the preset up among those of the store and copies its name, so
        // the element must be in place and carry its final name by now.
        SetCurrentPreset(*preset);
        EndModal(kClosedByChange);
    });
}

void ZPresetManagerWindow::OnAdd() {
    AddNewPreset(false);
}

void ZPresetManagerWindow::OnAddRandom() {
    AddNewPreset(true);
}

void ZPresetManagerWindow::OnRandomRename() {
    ChangeCurrentPreset([](ZXMLItem& preset) {
        preset.SetAttribute(kName, ZVariant(ZPresetManager::MakeRandomPresetName()));
        return true;
    });
}

void ZPresetManagerWindow::OnRename() {
    ChangeCurrentPreset([this](ZXMLItem& preset) {
        ZString name = preset.GetAttributeText(kName);
        ZString info = preset.GetAttributeText(kInfo);
        if (!RunEditDialogWithInfo(this, ZString("Rename preset"), name, ZString("Information"), info))
            return false;
        preset.SetAttribute(kName, ZVariant(name));
        // An emptied field keeps the information there was.
        if (!info.IsEmpty()) preset.SetAttribute(kInfo, ZVariant(info));
        return true;
    });
}

void ZPresetManagerWindow::OnEditInfo() {
    ChangeCurrentPreset([this](ZXMLItem& preset) {
        ZString info = preset.GetAttributeText(kInfo);
        if (!RunMultiLineEditDialog(this, ZString("Edit preset information"), info)) return false;
        // Unlike OnRename, this writes an emptied text too, so it is the way to clear a preset's
        // information.
        preset.SetAttribute(kInfo, ZVariant(info));
        return true;
    });
}

void ZPresetManagerWindow::OnReplace() {
    Changing([&] {
        ZXMLItem* preset = GetCurrentListPreset();
        ZPresetTarget* owner = manager->GetOwner();
        if (!preset || !owner) return;
        if (!AskQuestion(this, QuestionAbout("Are you sure you want to replace the selected preset "
                                             "<cred>{0}</cred> ?",
                                             "Are you sure you want to replace the selected preset?",
                                             namedPresets, *preset)))
            return;
        // These three are read before Clear empties the element, since they belong to the user and
        // not to the owner's settings.
        const bool favourite = preset->FindAttribute(kFavourite) != nullptr;
        const ZString name = preset->GetAttributeText(kName);
        const ZString info = preset->GetAttributeText(kInfo);
        preset->Clear();
        ZXMLItem& root = StoreRoot(*preset);
        root.marks |= ZPresetManager::kPresetMark;
        owner->SavePreset(*preset, list->GetCount(), this, true, ZString());
        root.marks &= (uint8_t)~ZPresetManager::kPresetMark;
        // Written after the owner's save, so the old name and information win over anything the
        // owner stored there. The favourite flag below comes back for unnamed presets as well.
        if (namedPresets) {
            preset->SetAttribute(kName, ZVariant(name));
            preset->SetAttribute(kInfo, ZVariant(info));
        }
        if (favourite) preset->SetAttribute(kFavourite, ZVariant::FromInt8(1));
        manager->Save();
        SetCurrentPreset(*preset);
        EndModal(kClosedByChange);
    });
}

void ZPresetManagerWindow::OnDelete() {
    Changing([&] {
        ZXMLItem* preset = GetCurrentListPreset();
        if (!GetSelectedFolder() || !preset) return;
        if (!AskQuestion(this, QuestionAbout("Are you sure you want to delete the selected preset "
                                             "<cred>{0}</cred> ?",
                                             "Are you sure you want to delete the selected preset?",
                                             namedPresets, *preset)))
            return;
        // The row goes first: it points at the element.
        if (ZListItemArray* rows = list->GetItemArray()) rows->GetArray()->RemoveAt(list->GetCurrent());
        // The element is gone after this, so the refresh that follows must not meet a row that
        // still refers to it.
        preset->Delete();
        manager->Save();
        Actualise();
    });
}

void ZPresetManagerWindow::OnSort() {
    Changing([&] {
        Item* folder = GetSelectedFolder();
        if (!folder || !folder->folder) return;
        // Rewrites the stored order for good, whereas the sorted view orders only the list's rows.
        folder->folder->SortSubItemsByAttribute(kName);
        manager->Save();
        Actualise();
    });
}

void ZPresetManagerWindow::OnClearSearch() {
    // The field must be emptied before the refresh, which reads its text to decide whether to
    // filter.
    if (searchField) searchField->SetText(ZString());
    Actualise();
}

// --- Showing a preset ---

ZString ZPresetManagerWindow::MakeAuthorsReport(ZXMLItem& folder) {
    int32_t total = 0, undefined = 0;
    ZStringMap<int32_t> counts;
    std::vector<ZString> authors; // in the order met, each once
    const ZString marker("Author: ");
    for (ZXMLItem* item = NextInTree(&folder, &folder, true); item; item = NextInTree(item, &folder, true)) {
        if (!IsPreset(*item)) continue;
        ++total;
        const ZString info = item->GetAttributeText(kInfo);
        const int32_t at = info.FindNoCase(marker);
        if (at < 0) {
            ++undefined;
            continue;
        }
        // The author is what follows the marker up to the end of that line, or of the text if no
        // line break comes. For "Author: Bob\nDemo" the marker is found at 0 and is 8 long, so
        // start is 8, end is 11 and Mid takes 3 characters.
        const int32_t start = at + marker.Length();
        const int32_t end = info.FindChar('\n', start);
        const ZString author = info.Mid(start, (end < 0 ? info.Length() : end) - start);
        if (int32_t* count = counts.Find(author)) {
            ++*count;
        } else {
            counts.Add(author, 1);
            authors.push_back(author);
        }
    }
    ZStringArray lines;
    for (const ZString& author : authors)
        lines.Add(author + ": " + ZString::FromInteger((uint64_t)*counts.Find(author)));
    lines.Sort();
    // Three presets, two by Bob and one without the marker, give "Total: 3", "Undefined: 1", an
    // empty line and "Bob: 2".
    ZString report = ZFormatter(ZString("Total: {0}\nUndefined: {1}\n")).Arg(total).Arg(undefined).Text();
    report.Append(ZString("\n"));
    report.Append(lines.Join(ZTextRef("\n")));
    return report;
}

void ZPresetManagerWindow::OnAuthors() {
    Showing([&] {
        Item* folder = GetSelectedFolder();
        if (!folder || !folder->folder) return;
        const ZString report = MakeAuthorsReport(*folder->folder);
        // Copied before the message opens, so the report can be pasted elsewhere while the box is
        // still showing.
        SetClipboardText(report);
        ShowInformation(this, MessageText(report));
    });
}
