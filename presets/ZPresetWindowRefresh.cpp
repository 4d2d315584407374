// The preset window's refresh: the listing of the selected folder (search,
// favourites, names made unique, sorting), the folder captions with their
// counts, the enabling of the buttons, the rebuild of the folder items, the
// two-phase loading of the saved state and the manager's current preset.

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/ZFormatter.h"
#include "base/ZSearchPattern.h"
#include "graphics/ZDrawer.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZListItemSort.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLText.h"
#include "presets/ZPresetManagerWindow.h"
#include "presets/ZPresetTree.h"
#include "values/ZNameLists.h"

using namespace preset_tree;

namespace {

// Rebuilds what the window shows from the store, with Actualise at the centre: it drops the rows,
// settles the listed folder, parses the search, recounts the folder captions, fills the list and
// then updates row, buttons and information. Rows and tree items hold plain pointers to store
// elements, so they must be rebuilt when elements go. RefreshTree remakes the folder items and
// ends in Actualise. SelectPreset and LoadState call Actualise before they choose a row, because
// the rows of a folder exist only after it.
constexpr int32_t kColumnGap = 10;
constexpr int32_t kUniqueNameTries = 100;
constexpr int32_t kSingleLineFlag = 0x10;
constexpr int32_t kAlignLeft = 1;

// Orders names without regard to case, so "Pad" and "pad" count as the same name and the second
// one listed gets renamed.
struct NoCaseLess {
    bool operator()(const ZString& a, const ZString& b) const { return a.CompareNoCase(b) < 0; }
};
using NameSet = std::set<ZString, NoCaseLess>;

// Makes the name unique among those listed so far: an empty name becomes
// "X", a last capital A-Y steps to the next letter, anything else gets " A".
// True when it changed; the final name joins the set.
bool MakeUnique(ZString& name, NameSet& listed) {
    bool changed = false;
    // Each round changes the name until it is free. With "Pad" and "Pad A" listed, another "Pad"
    // first becomes "Pad A" and then "Pad B". A final Z is not stepped: "BUZZ" becomes "BUZZ A".
    // The limit ends the loop even if the name is still taken.
    for (int32_t i = 0; i < kUniqueNameTries && listed.count(name); ++i) {
        // An empty name has no last character to read, hence the 0.
        const ZChar last = name.IsEmpty() ? 0 : name.CharAt(name.Length() - 1);
        if (name.IsEmpty())
            name = ZString("X");
        else if (last >= 'A' && last <= 'Y') {
            name = name.Left(name.Length() - 1);
            name.AppendChar((ZChar)(last + 1));
        } else
            name.Append(ZString(" A"));
        changed = true;
    }
    listed.insert(name);
    return changed;
}

bool IsRandomizerName(const ZString& name) {
    return name.EqualsNoCase(ZString("Randomizer")) || name.EqualsNoCase(ZString("Randomizer Multi"));
}

// The space keeps the end of the name and the start of the information from running together into
// a false match.
ZString SearchText(const ZXMLItem& preset) {
    ZString text = preset.GetAttributeText(kName);
    text.AppendChar(' ');
    text.Append(preset.GetAttributeText(kInfo));
    return text;
}

struct Counts {
    int32_t total = 0;
    int32_t shown = 0;
};

// The presets below every element of the store, counted in one walk: each
// preset counts for its parent, each folder's sums for its parent in turn,
// so a chain of folders thousands deep costs no more than a flat store.
std::unordered_map<const ZXMLItem*, Counts> CountAllPresets(ZXMLItem& root, const ZSearchFilter* filter) {
    std::vector<ZXMLItem*> order;
    for (ZXMLItem* item = &root; item; item = NextInTree(item, &root, true))
        order.push_back(item);
    std::unordered_map<const ZXMLItem*, Counts> counts;
    // Going backwards relies on the walk giving a parent before its sub-items: a folder's sums are
    // then complete when they are added to its parent. If A holds 2 presets and a folder B with 3,
    // B reaches 3 first and A ends at 5.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ZXMLItem* item = *it;
        ZXMLItem* parent = item->GetParent();
        if (item == &root || !parent) continue;
        Counts& up = counts[parent];
        if (IsPreset(*item)) {
            ++up.total;
            if (!filter || filter->Matches(SearchText(*item))) ++up.shown;
        }
        if (auto own = counts.find(item); own != counts.end()) {
            up.total += own->second.total;
            up.shown += own->second.shown;
        }
    }
    return counts;
}

ZCaptionPtr FolderCaption(const ZString& label, const Counts& counts, bool filtered) {
    // With a search, 3 hits among 12 presets read "Bass (3 of 12)". Without one each preset counts
    // as shown, so the single number is the total.
    const ZString format = filtered ? ZString("<p singleline=1>{0} <alpha value=120><i>({1} of {2})")
                                    : ZString("<p singleline=1>{0} <alpha value=120><i>({1})");
    ZFormatter text(format);
    // Folder names are the user's text, not markup.
    text.Arg(EscapeXMLText(label)).Arg(counts.shown);
    if (filtered) text.Arg(counts.total);
    ZCaptionPtr caption;
    ZCaption& edit = caption.Edit();
    edit.textAlignment |= kSingleLineFlag;
    ZCaptions::SetStml(edit, text.Text());
    ZCaptions::SetAlignment(edit, kAlignLeft);
    return caption;
}

} // namespace

// --- The refresh ---

void ZPresetManagerWindow::UpdateStyle() {
    ZGenericControl::UpdateStyle();
    Actualise();
}

ZPresetManagerWindow::Item* ZPresetManagerWindow::GetSelectedFolder() const {
    return tree ? tree->GetCurrentItem() : nullptr;
}

// Null when there is no list or no valid current row, which callers must check before use.
ZXMLItem* ZPresetManagerWindow::GetCurrentListPreset() const {
    return list && list->HasValidCurrent() ? list->GetPreset(list->GetCurrent()) : nullptr;
}

void ZPresetManagerWindow::MakeTreeCurrent(Item* item) {
    tree->RestoreCurrentItem(item);
}

void ZPresetManagerWindow::Actualise() {
    // RefreshTree holds rootFolder at null while it deletes the items, and a refresh arriving in
    // that gap must stop here.
    if (!list || !tree || !rootFolder) return;
    Invalidate();
    // Taken before the rows are cleared and bound again below. It is a row number and not a
    // preset, so after a deletion the following preset moves into the current row.
    const int32_t remembered = list->GetCurrent();
    if (ZListItemArray* rows = list->GetItemArray()) rows->GetArray()->Clear();
    tree->SetAutoOpen(autoOpen);
    listedFolder = tree->GetCurrentItem();
    if (!listedFolder) {
        MakeTreeCurrent(rootFolder);
        listedFolder = rootFolder;
    }

    ZSearchFilter filter;
    const bool filtered = searchField && !searchField->GetText().IsEmpty();
    if (filtered) {
        ZString words = searchField->GetText();
        // A search for "warm pad" is parsed as "warm&pad".
        words.Replace(ZTextRef(" "), ZTextRef("&"));
        filter.Parse(words);
    }
    UpdateFolderCaptions(rootFolder, filtered ? &filter : nullptr);

    bool subFolders = false;
    int32_t renamed = 0;
    ZXMLItem& folder = *listedFolder->folder;
    // A search looks through the sub-folders as well, and so does automatic opening, except at the
    // root, which then lists just its own presets.
    if ((autoOpen && listedFolder != rootFolder) || filtered) {
        renamed = FillPresetList(folder, true, filtered ? &filter : nullptr);
        subFolders = folder.FindSubItem(ZString("Directory")) != nullptr;
    } else {
        renamed = FillPresetList(folder, false, nullptr);
    }
    // Making names unique writes to the store's elements, so even a mere refresh may have to save.
    if (renamed > 0) manager->Save();

    list->SetFlag(ZListBox::kComputeColumnCount, true);
    list->BindSelected(remembered, false);
    // Dragged rows land in the folder's stored order, so only a view of
    // exactly that order may be rearranged.
    list->SetFlag(ZListBox::kItemsMovable, !subFolders && !filtered && !showFavouritesOnly && !sortedView);
    list->Actualise();
    EnableButtons(subFolders);
    ShowPresetInfo();
}

int32_t ZPresetManagerWindow::FillPresetList(ZXMLItem& folder, bool deep, const ZSearchFilter* filter) {
    // Given how Actualise calls this, names are made unique only when a single folder is listed
    // without its sub-folders. Equal names in different folders are left alone, and presets hidden
    // by the favourites view take no part in the comparison.
    const bool unique = namedPresets && !filter && !autoOpen;
    NameSet listed;
    int32_t renamed = 0;
    int32_t widest = 0;
    const int32_t heart = GetStdIconIndex(ZString("heartfull"));
    ZListBox::MeasuringPass pass(*list);
    ZDrawer& drawer = list->GetMeasuringDrawer();
    ZXMLItem* item = deep ? NextInTree(&folder, &folder, true) : folder.GetFirstSubItem();
    for (; item; item = deep ? NextInTree(item, &folder, true) : item->GetNext()) {
        if (!IsPreset(*item)) continue;
        if (showFavouritesOnly && !item->FindAttribute(kFavourite)) continue;
        if (namedPresets) {
            ZString name = item->GetAttributeText(kName);
            if (filter && !filter->Matches(SearchText(*item))) continue;
            if (unique && MakeUnique(name, listed)) {
                item->SetAttribute(kName, ZVariant(name));
                ++renamed;
            }
        }
        ZString text;
        std::optional<ZCaptionPtr> picture;
        if (!manager->ReadPresetCaption(*item, text, this, &picture)) continue;
        ZCaptionPtr caption = picture ? *picture : ZCaptionPtr(text);
        if (namedPresets && item->FindAttribute(kFavourite)) ZCaptions::SetStdIcon(caption.Edit(), heart);
        int32_t width = 0, height = 0;
        ZCaptions::Measure(caption, drawer, width, height);
        widest = std::max(widest, width);
        list->AddItem(std::make_unique<ZPresetListItem>(caption, item));
    }
    // All rows share the width of the widest caption plus the gap: 120 gives 130. An empty list is
    // left with the gap alone.
    list->columnWidth = widest + kColumnGap;
    // Only the rows are sorted, so the stored order survives and returns when the sorted view is
    // switched off.
    if (sortedView)
        if (ZListItemArray* rows = list->GetItemArray()) SortListItems(*rows);
    return renamed;
}

void ZPresetManagerWindow::UpdateFolderCaptions(Item* start, const ZSearchFilter* filter) {
    if (!start) return;
    // The counts cover the whole store even when start lies deeper, because one walk yields the
    // numbers of every folder.
    const auto counts = CountAllPresets(*rootFolder->folder, filter);
    auto countsOf = [&](const ZXMLItem* folder) {
        auto it = counts.find(folder);
        return it == counts.end() ? Counts() : it->second;
    };
    // A stack in place of recursion, so that deeply nested folders cannot exhaust the call stack.
    std::vector<Item*> pending{start};
    while (!pending.empty()) {
        Item* item = pending.back();
        pending.pop_back();
        Counts shown = countsOf(item->folder);
        // Only the store's root is corrected. With 50 presets, 8 of them in a "Randomizer" folder
        // directly below, the root shows 42, while that folder still shows its own 8.
        if (!item->folder->GetParent()) {
            // The randomiser folders feed the randomiser, not the user's count.
            for (ZXMLItem* sub = item->folder->GetFirstSubItem(); sub; sub = sub->GetNext()) {
                if (!IsFolder(*sub) || !IsRandomizerName(sub->GetAttributeText(kFolderName))) continue;
                const Counts hidden = countsOf(sub);
                shown.total -= hidden.total;
                shown.shown -= hidden.shown;
            }
        }
        item->caption = FolderCaption(item->parent ? item->name : ZString("Root"), shown, filter != nullptr);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void ZPresetManagerWindow::EnableButtons(bool subFolders) {
    const bool atRoot = listedFolder == rootFolder;
    const bool exchange = !atRoot && listedFolder->name.EqualsNoCase(ZString("ONLINE EXCHANGE"));
    const bool rows = list->GetCount() > 0;
    // The permanent sort is off while presets of sub-folders are listed too, since OnSort reorders
    // the sub-items of the selected folder alone.
    const struct {
        ButtonSlot slot;
        bool enabled;
    } table[] = {
        {kFolderAdd, !exchange},
        {kImport, !exchange},
        {kFolderRename, !atRoot},
        {kFolderDelete, !atRoot},
        {kLoad, rows},
        {kPresetRename, rows},
        {kReplace, rows},
        {kPresetDelete, rows},
        {kSubmit, rows},
        {kPermanentSort, rows && !subFolders},
    };
    for (const auto& entry : table)
        if (ZButton* button = buttons[entry.slot]) button->SetEnabled(entry.enabled);
}

void ZPresetManagerWindow::ShowPresetInfo() {
    // The check for a valid row also protects the unchecked use of the preset below. Without a
    // current row the field keeps its text.
    if (!infoField || !list->GetItemArray() || !list->HasValidCurrent()) return;
    try {
        infoField->SetText(GetCurrentListPreset()->GetAttributeText(kInfo));
    } catch (const ZException& e) {
        ShowErrorMessage(this, MessageText(e.GetMessage()));
    }
}

// --- The folder items ---

void ZPresetManagerWindow::RefreshTree() {
    if (rootFolder && tree->GetCurrentItem() != rootFolder) MakeTreeCurrent(rootFolder);
    // Both point at items that are about to be deleted, so they are cleared before DeleteAllItems.
    listedFolder = nullptr;
    rootFolder = nullptr;
    tree->DeleteAllItems();
    ZXMLItem& store = manager->GetPresets();
    rootFolder = new Item(nullptr, ZString(), &store);
    tree->SetRoot(rootFolder);
    Item::AddFolderItems(*rootFolder, store);
    if (autoOpen)
        for (const auto& child : rootFolder->children)
            child->SetOpen(false);
    tree->Actualise();
    Actualise();
}

void ZPresetManagerWindow::OnListDragFinished() {
    // The tree's current folder may have changed during the drag. Actualise lists that folder, so
    // the one whose rows were shown is made current again first.
    if (listedFolder && listedFolder != tree->GetCurrentItem()) MakeTreeCurrent(listedFolder);
    Actualise();
}

void ZPresetManagerWindow::MovePresetToFolder(Item* item) {
    ZXMLItem* preset = GetCurrentListPreset();
    if (!preset || !item) return;
    // The rows are not rebuilt here, so the list keeps showing the preset in its old folder until
    // the next Actualise.
    if (item->folder) preset->MoveTo(*item->folder);
    manager->Save();
}

// --- The current preset ---

void ZPresetManagerWindow::SetCurrentPreset(ZXMLItem& preset) {
    ZPresetManager::PresetList presets;
    // The id is worked out against the presets of the whole store, so they are collected afresh on
    // each call.
    ZPresetManager::CollectPresets(manager->GetPresets(), presets, true);
    ZCurrentPreset& current = manager->GetCurrentPreset();
    current.id = ZPresetManager::GetPresetID(preset, presets);
    current.name = preset.GetAttributeText(kName);
    manager->RefreshPresetsButton();
}

void ZPresetManagerWindow::SelectPreset(ZXMLItem& preset) {
    ZXMLItem* folder = preset.GetParent();
    // Climbs to the nearest folder, or to the topmost element if there is none on the way. A
    // preset without a parent, or a folder without a tree item, falls back to the root below.
    while (folder && folder->GetParent() && !IsFolder(*folder))
        folder = folder->GetParent();
    Item* item = folder ? rootFolder->FindItem(folder) : nullptr;
    if (!item) item = rootFolder;
    if (item != tree->GetCurrentItem()) MakeTreeCurrent(item);
    tree->EnsureItemVisible(item);
    Actualise();
    // The row is found by the element's address, as names may repeat. A preset hidden by the
    // search or the favourites view has no row, and the selection then stays as Actualise left it.
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetPreset(i) == &preset) {
            list->BindSelected(i, false);
            break;
        }
}

// --- Saved state ---

void ZPresetManagerWindow::LoadState(ZXMLItem& element) {
    // The list's row belongs to the folder the tree restores: the tree
    // first, the list's rows made for its folder, then the list.
    list->flags.enableSaveState = false;
    ZGenericControl::LoadState(element);
    list->flags.enableSaveState = true;
    Actualise();
    tree->flags.enableSaveState = false;
    ZGenericControl::LoadState(element);
    tree->flags.enableSaveState = true;
    // A preset chosen beforehand wins over the saved row. It is cleared first, so it applies once
    // and a later load follows the saved state again.
    if (currentPreset) {
        ZXMLItem* preset = currentPreset;
        currentPreset = nullptr;
        SelectPreset(*preset);
    }
}
