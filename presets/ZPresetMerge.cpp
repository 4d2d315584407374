// The merges of ZPresetManager: one presets tree into another, and a shipped
// presets file into the user's file at installation.

#include <memory>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZStringMap.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZSiblingAddons.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// Lookup tables of the merge: keys compare without regard to the case of A-Z.
using ZItemTable = ZStringMap<ZXMLItem*>;

struct KeywordFolder {
    const char* keyword;
    const char* folder;
};

// Tested in this order; the first keyword found anywhere in a folder's name wins.
constexpr KeywordFolder kKeywordFolders[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

ZString KeywordFolderName(const ZString& name) {
    for (const KeywordFolder& row : kKeywordFolders)
        if (name.ContainsNoCase(ZString::FromNarrow(row.keyword))) return ZString::FromNarrow(row.folder);
    return name;
}

void FillFrom(ZXMLItem& target, const ZXMLItem& source) {
    target.SetName(source.GetName());
    target.SetValue(source.GetValue());
    target.attributes.CopyFrom(source.attributes);
}

// Makes target a deep copy of source without recursion: trees from packages
// and downloads may nest folders thousands deep.
void CopyTreeInto(ZXMLItem& target, const ZXMLItem& source) {
    uint8_t marks = target.marks;
    target.Clear();
    target.marks = marks;
    FillFrom(target, source);
    std::vector<std::pair<const ZXMLItem*, ZXMLItem*>> todo{{&source, &target}};
    while (!todo.empty()) {
        auto [from, to] = todo.back();
        todo.pop_back();
        for (const ZXMLItem* child = from->GetFirstSubItem(); child; child = child->GetNext()) {
            ZXMLItem* copy = to->AddSubItem(child->GetName());
            FillFrom(*copy, *child);
            if (child->GetFirstSubItem()) todo.emplace_back(child, copy);
        }
    }
}

ZXMLItem* AppendCopy(ZXMLItem& folder, const ZXMLItem& source) {
    ZXMLItem* copy = folder.AddSubItem(source.GetName());
    CopyTreeInto(*copy, source);
    return copy;
}

// "preset" items anywhere below the item, counted without recursion.
int32_t CountPresets(const ZXMLItem& root) {
    int32_t count = 0;
    std::vector<const ZXMLItem*> todo{&root};
    while (!todo.empty()) {
        const ZXMLItem* item = todo.back();
        todo.pop_back();
        for (const ZXMLItem* child = item->GetFirstSubItem(); child; child = child->GetNext()) {
            if (IsPreset(*child)) ++count;
            if (child->GetFirstSubItem()) todo.push_back(child);
        }
    }
    return count;
}

void MarkExchangeIndex(ZXMLItem& preset, int32_t exchangeIndex) {
    if (exchangeIndex >= 0) preset.SetAttribute(kExchangeIndex, ZVariant::FromInt32(exchangeIndex));
}

struct MergeOptions {
    int32_t exchangeIndex;
    int32_t mode;
    bool keywordFolders;
};

// Mode 1: the destination preset takes the source's content. A packed source
// gives only its packed value, so the destination keeps its own name and marks.
void ReplacePreset(ZXMLItem& target, const ZXMLItem& source) {
    if (source.FindAttribute(kCompressed)) {
        target.ClearSubItems();
        target.SetAttribute(kCompressed, ZVariant::FromInt8(1));
        target.SetValue(source.GetValue());
    } else {
        CopyTreeInto(target, source);
    }
}

// The presets directly in source merged into destination.
int32_t MergeFolderPresets(ZXMLItem& destination, ZXMLItem& source, const MergeOptions& options,
                           bool contentKeys) {
    auto keyOf = [contentKeys](ZXMLItem& preset) {
        return contentKeys ? ZPresetManager::GetPresetContentKey(preset)
                           : ZPresetManager::GetPresetNameKey(preset);
    };
    ZItemTable keys;
    for (ZXMLItem* item = destination.GetFirstSubItem(); item; item = item->GetNext())
        if (IsPreset(*item)) keys.Add(keyOf(*item), item);
    int32_t count = 0;
    // Counted up front, so that a tree merged into itself ends.
    int32_t n = source.GetSubItemCount();
    ZXMLItem* item = source.GetFirstSubItem();
    for (int32_t i = 0; i < n && item; ++i, item = item->GetNext()) {
        if (!IsPreset(*item)) continue;
        ZXMLItem** found = options.mode == 2 ? nullptr : keys.Find(keyOf(*item));
        if (found) {
            if (options.mode != 1) continue;
            ReplacePreset(**found, *item);
            MarkExchangeIndex(**found, options.exchangeIndex);
        } else {
            MarkExchangeIndex(*AppendCopy(destination, *item), options.exchangeIndex);
        }
        ++count;
    }
    return count;
}

// One pair of folders being merged: the presets are merged when it is made,
// then its source folders one at a time.
struct MergeFrame {
    ZXMLItem* destination;
    ZXMLItem* nextFolder; // the source's next sub-item to look at
    int32_t remaining;    // of the source's sub-items at the start
    std::unique_ptr<ZItemTable> folders;
};

MergeFrame StartFrame(ZXMLItem& destination, ZXMLItem& source, const MergeOptions& options, bool contentKeys,
                      int32_t& count) {
    count += MergeFolderPresets(destination, source, options, contentKeys);
    MergeFrame frame{&destination, source.GetFirstSubItem(), source.GetSubItemCount(),
                     std::make_unique<ZItemTable>()};
    for (ZXMLItem* item = destination.GetFirstSubItem(); item; item = item->GetNext())
        if (IsFolder(*item)) frame.folders->Add(item->GetRequiredAttribute(kFolderName).ToString(), item);
    return frame;
}

// A folder the destination lacks: copied whole, its presets marked with the index as text.
int32_t CopyNewFolder(ZXMLItem& destination, const ZXMLItem& folder, const MergeOptions& options) {
    ZXMLItem* copy = AppendCopy(destination, folder);
    if (options.exchangeIndex < 0) return CountPresets(*copy);
    return ZPresetManager::SetExchangeIndex(*copy, true, ZString::FromSignedInteger(options.exchangeIndex));
}

} // namespace

// --- Keys and names ---

ZString ZPresetManager::GetPresetNameKey(ZXMLItem& preset) {
    if (ZXMLAttribute* name = preset.FindAttribute(kName)) return name->value.ToString();
    return GetPresetContentKey(preset);
}

ZString ZPresetManager::GetPresetContentKey(ZXMLItem& preset) {
    if (preset.GetSubItemCount() > 0)
        throw ZException(ZString(), ZString("Cannot merge presets without names."), 0);
    ZXMLAttribute* compressed = preset.FindAttribute(kCompressed);
    if (!preset.GetValue().IsEmpty() && compressed && compressed->value.ToInt() != 0)
        return preset.GetValue().ToString();
    ZString key;
    for (ZXMLAttribute* node = preset.GetFirstAttribute(); node; node = node->next) {
        if (node->name.name.CompareNoCase(ZTextRef("ExchangeIndex")) == 0) continue;
        key.Append(node->name.name);
        key.Append(ZString("="));
        key.Append(node->value.ToString());
        key.Append(ZString(";"));
    }
    return key;
}

void ZPresetManager::NormalizePresetNames(ZXMLItem& root) {
    ::NormalizePresetNames(root);
}

int32_t ZPresetManager::SetExchangeIndex(ZXMLItem& folder, bool overwrite, const ZString& index) {
    int32_t count = 0;
    std::vector<ZXMLItem*> todo{&folder};
    while (!todo.empty()) {
        ZXMLItem* current = todo.back();
        todo.pop_back();
        for (ZXMLItem* item = current->GetFirstSubItem(); item; item = item->GetNext()) {
            if (IsFolder(*item)) {
                todo.push_back(item);
            } else if (IsPreset(*item) && (overwrite || !item->FindAttribute(kExchangeIndex))) {
                item->SetAttribute(kExchangeIndex, ZVariant(index));
                ++count;
            }
        }
    }
    return count;
}

// --- Merging trees ---

int32_t ZPresetManager::MergePresets(ZXMLItem& destination, ZXMLItem& source, int32_t exchangeIndex,
                                     int32_t mode, bool keywordFolders, bool contentKeys) {
    MergeOptions options{exchangeIndex, mode, keywordFolders};
    int32_t count = 0;
    // Folders of the same name merge with name keys, one level at a time on
    // a stack of our own rather than the call stack.
    std::vector<MergeFrame> stack;
    stack.push_back(StartFrame(destination, source, options, contentKeys, count));
    while (!stack.empty()) {
        MergeFrame& frame = stack.back();
        ZXMLItem* folder = frame.nextFolder;
        if (!folder || frame.remaining <= 0) {
            stack.pop_back();
            continue;
        }
        frame.nextFolder = folder->GetNext();
        frame.remaining -= 1;
        if (!IsFolder(*folder)) continue;
        ZString name = folder->GetRequiredAttribute(kFolderName).ToString();
        if (keywordFolders) {
            name = KeywordFolderName(name);
            folder->SetAttribute(kFolderName, ZVariant(name));
        }
        if (ZXMLItem** match = frame.folders->Find(name)) {
            ZXMLItem& into = **match;
            stack.push_back(StartFrame(into, *folder, options, false, count));
        } else {
            count += CopyNewFolder(*frame.destination, *folder, options);
        }
    }
    return count;
}
