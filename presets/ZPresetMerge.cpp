// The merges of ZPresetManager: one presets tree into another, and a shipped
// presets file into the user's file at installation.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZStringMap.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZStream.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetNames.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// Lookup tables of the merge: keys compare without regard to the case of A-Z.
using ZItemTable = ZStringMap<ZXMLItem*>;

// The preset keys of one destination folder. A key is found exactly when a
// ZStringMap of 32 buckets would find it (CompareNoCase within the bucket of
// the key's HashNoCase), but with one probe of an open table instead of a
// search through a sorted bucket. When two keys of the folder fall together,
// which of them a lookup yields is the ZStringMap's choice, so the folder's
// keys then go into one. The keys' units lie one after the other in one
// array, so that the lookups of a merge touch little memory.
class PresetKeyTable {
public:
    void Add(const ZTextRef& key, ZXMLItem* item) {
        size_t start = units.size();
        units.resize(start + (size_t)key.length);
        for (int32_t i = 0; i < key.length; ++i)
            units[start + (size_t)i] = key.At(i);
        entries.push_back(Entry{start, key.length, Hashes(key), item});
    }

    // The key GetPresetNameKey gives for this "name" value.
    void AddName(const ZVariant& name, ZXMLItem* item) {
        if (name.GetType() == ZVariant::kText)
            Add(name.GetText().Ref(), item);
        else
            Add(name.ToString().Ref(), item);
    }

    // After the last Add.
    void Build() {
        size_t size = 16;
        while (size < entries.size() * 2)
            size *= 2;
        slots.assign(size, Slot{0, -1});
        for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
            const Entry& entry = entries[(size_t)i];
            Slot* slot = Probe(entry.hashes, KeyOf(entry), true);
            if (slot->entry >= 0) {
                BuildMap();
                return;
            }
            *slot = Slot{entry.hashes.hash, i};
        }
    }

    ZXMLItem* Find(const ZTextRef& key) const {
        if (map) {
            ZString text;
            text.Append(key);
            ZXMLItem** found = map->Find(text);
            return found ? *found : nullptr;
        }
        const Slot* slot = Probe(Hashes(key), key, true);
        return slot->entry >= 0 ? entries[(size_t)slot->entry].item : nullptr;
    }

    // Most likely what Find would give, for fetching ahead: keys are not compared.
    ZXMLItem* Guess(const ZTextRef& key) const {
        if (map) return nullptr;
        const Slot* slot = Probe(Hashes(key), key, false);
        return slot->entry >= 0 ? entries[(size_t)slot->entry].item : nullptr;
    }

    ZXMLItem* FindName(const ZVariant& name) const {
        if (name.GetType() == ZVariant::kText) return Find(name.GetText().Ref());
        return Find(name.ToString().Ref());
    }

private:
    struct KeyHashes {
        uint32_t bucket; // of the ZStringMap
        uint32_t hash;   // of the table, the bucket included
    };
    struct Entry {
        size_t start; // in units
        int32_t length;
        KeyHashes hashes;
        ZXMLItem* item;
    };
    struct Slot {
        uint32_t hash;
        int32_t entry; // -1: empty
    };

    static constexpr uint32_t kMapBuckets = ZItemTable::kDefaultBuckets;

    // CompareNoCase sees the characters up to the first zero, accents removed
    // and A-Z folded; the ZStringMap's bucket comes from HashNoCase. Both in
    // one pass over the key.
    template <class Unit> static KeyHashes HashUnits(const Unit* units, int32_t length) {
        uint32_t noCase = 0;
        uint32_t hash = 2166136261u;
        bool ended = false;
        for (int32_t i = 0; i < length; ++i) {
            ZChar c = (ZChar)units[i];
            noCase = zstring_detail::HashNoCaseStep(noCase, c);
            if (ended) continue;
            if (c == 0) {
                ended = true;
                continue;
            }
            if (c >= 192) c = RemoveDiacritic(c);
            if (c >= 'A' && c <= 'Z') c += 32;
            hash = (hash ^ c) * 16777619u;
        }
        uint32_t bucket = zstring_detail::HashNoCaseFinish(noCase) & (kMapBuckets - 1);
        return KeyHashes{bucket, (hash ^ (hash >> 15)) * 0x9E3779B1u + bucket};
    }

    static KeyHashes Hashes(const ZTextRef& key) {
        return key.narrow ? HashUnits((const uint8_t*)key.Bytes(), key.length)
                          : HashUnits(key.Units(), key.length);
    }

    ZTextRef KeyOf(const Entry& entry) const { return ZTextRef(units.data() + entry.start, entry.length); }

    // The slot of an equal key (unless not compared: of equal hashes), else
    // the empty slot where it would go.
    Slot* Probe(const KeyHashes& hashes, const ZTextRef& key, bool compare) const {
        size_t mask = slots.size() - 1;
        for (size_t i = hashes.hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (slot.entry < 0) return const_cast<Slot*>(&slot);
            const Entry& entry = entries[(size_t)slot.entry];
            if (slot.hash == hashes.hash && entry.hashes.bucket == hashes.bucket &&
                (!compare || zstring_detail::Compare(KeyOf(entry), 0, key, 0, 2147483647, true) == 0))
                return const_cast<Slot*>(&slot);
        }
    }

    void BuildMap() {
        map = std::make_unique<ZItemTable>();
        for (const Entry& entry : entries)
            map->Add(ZString::FromWideCount(units.data() + entry.start, entry.length), entry.item);
    }

    std::vector<ZChar> units;
    std::vector<Entry> entries;
    std::vector<Slot> slots;
    std::unique_ptr<ZItemTable> map;
};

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

// The keys and folders directly in one destination folder, gathered ahead
// by the walk that normalises the destination's names.
struct FolderPlan {
    PresetKeyTable keys;
    std::vector<ZXMLItem*> folders;
    bool keysFailed = false; // a key threw: the merge makes them itself, and throws where it would
};
using FolderPlans = std::unordered_map<const ZXMLItem*, FolderPlan>;

struct MergeOptions {
    int32_t exchangeIndex;
    int32_t mode;
    bool keywordFolders;
    // Both trees are thrown away afterwards: the source's items move instead
    // of being copied, and the source's names are normalised as they are reached.
    bool throwaway;
    // Gathered for the first merge into each destination folder; null when not gathered.
    FolderPlans* plans;
};

// Takes an item out of the source and appends it to the folder, as a deep copy would.
ZXMLItem* MoveInto(ZXMLItem& folder, ZXMLItem& item) {
    item.GetParent()->subItems.Remove(&item, true);
    folder.AppendSubItem(&item);
    return &item;
}

// The first "name", "compressed" and "ExchangeIndex" of a preset, each as
// FindAttribute would find it, from one walk over its attributes.
struct PresetAttributes {
    ZXMLAttribute* name = nullptr;
    ZXMLAttribute* compressed = nullptr;
    ZXMLAttribute* exchange = nullptr;
};

bool IsNamed(const ZXMLAttribute& node, const ZHashedName& name) {
    return node.name.hash == name.hash && node.name.name.CompareNoCase(name.name) == 0;
}

// Without the name, "name" is not sought.
PresetAttributes FindPresetAttributes(const ZXMLItem& preset, bool withName = true) {
    PresetAttributes found;
    for (ZXMLAttribute* node = preset.GetFirstAttribute(); node; node = node->next) {
        if (withName && !found.name && IsNamed(*node, kName))
            found.name = node;
        else if (!found.compressed && IsNamed(*node, kCompressed))
            found.compressed = node;
        else if (!found.exchange && IsNamed(*node, kExchangeIndex))
            found.exchange = node;
    }
    return found;
}

// SetAttribute of the exchange mark, with the preset's own mark already found (or null).
void SetExchangeMark(ZXMLItem& preset, ZXMLAttribute* exchange, int32_t exchangeIndex) {
    if (exchangeIndex < 0) return;
    if (exchange)
        exchange->value = ZVariant::FromInt32(exchangeIndex);
    else
        preset.attributes.Add(kExchangeIndex, ZVariant::FromInt32(exchangeIndex));
}

// The key of a preset as GetPresetNameKey or GetPresetContentKey gives it,
// looked up or added without a copy of a name.
ZXMLItem* FindPreset(const PresetKeyTable& keys, ZXMLItem& preset, ZXMLAttribute* name, bool contentKeys) {
    if (contentKeys || !name) return keys.Find(ZPresetManager::GetPresetContentKey(preset).Ref());
    return keys.FindName(name->value);
}

void AddPreset(PresetKeyTable& keys, ZXMLItem& preset, ZXMLAttribute* name, bool contentKeys) {
    if (contentKeys || !name)
        keys.Add(ZPresetManager::GetPresetContentKey(preset).Ref(), &preset);
    else
        keys.AddName(name->value, &preset);
}

// The merge waits on memory: its items and attribute nodes lie spread over
// the node pools, and each preset costs a chain of misses (item, each
// attribute in turn, then the same for the preset it replaces). Ahead of a
// run of presets their chains are followed one link at a time for all of
// them together, so that their misses overlap. Only reads: nothing here
// decides anything.
constexpr int32_t kFetchAhead = 32;
constexpr int32_t kFetchAttributes = 4; // a packed preset has three or four

void FetchLines(const void* record, size_t size) {
    for (size_t at = 0; at < size; at += 64)
        __builtin_prefetch((const char*)record + at);
}

// Fetches the first attributes of each list, then the next of each, and so on.
void FetchAttributeChains(ZXMLAttribute** nodes, int32_t count) {
    for (int32_t level = 0; level < kFetchAttributes; ++level) {
        for (int32_t k = 0; k < count; ++k) {
            if (!nodes[k]) continue;
            if (level > 0) nodes[k] = nodes[k]->next;
            if (nodes[k]) FetchLines(nodes[k], sizeof(ZXMLAttribute));
        }
    }
}

// Fetches up to kFetchAhead items from this one on, and their first
// attributes; returns the item after them.
ZXMLItem* FetchSiblings(ZXMLItem* item) {
    for (int32_t k = 0; k < kFetchAhead && item; ++k, item = item->GetNext()) {
        FetchLines(item, sizeof(ZXMLItem));
        if (ZXMLAttribute* first = item->GetFirstAttribute()) FetchLines(first, sizeof(ZXMLAttribute));
    }
    return item;
}

void FetchAhead(ZXMLItem* first, int32_t count, const PresetKeyTable& keys, bool replacing) {
    ZXMLItem* items[kFetchAhead];
    ZXMLAttribute* nodes[kFetchAhead];
    int32_t n = 0;
    for (ZXMLItem* item = first; item && n < count; item = item->GetNext()) {
        FetchLines(item, sizeof(ZXMLItem));
        items[n] = item;
        nodes[n++] = item->GetFirstAttribute();
    }
    FetchAttributeChains(nodes, n);
    if (!replacing) return;
    // The presets they would replace, by their names as they stand.
    int32_t targets = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Usually the first attribute; a guess needs no comparison of names.
        ZXMLAttribute* name = items[k]->GetFirstAttribute();
        if (!name || name->name.hash != kName.hash || name->value.GetType() != ZVariant::kText) continue;
        if (ZXMLItem* found = keys.Guess(name->value.GetText().Ref())) {
            FetchLines(found, sizeof(ZXMLItem));
            items[targets++] = found;
        }
    }
    for (int32_t k = 0; k < targets; ++k)
        nodes[k] = items[k]->GetFirstAttribute();
    FetchAttributeChains(nodes, targets);
}

// Mode 1: the destination preset takes the source's content. A packed source
// gives only its packed value, so the destination keeps its own name and marks.
// Then the exchange mark: as two SetAttribute calls, in one walk over the
// destination's attributes.
void ReplacePreset(ZXMLItem& target, ZXMLItem& source, bool sourcePacked, const MergeOptions& options) {
    if (sourcePacked) {
        target.ClearSubItems();
        PresetAttributes own = FindPresetAttributes(target, false);
        if (own.compressed)
            own.compressed->value = ZVariant::FromInt8(1);
        else
            target.attributes.Add(kCompressed, ZVariant::FromInt8(1));
        if (options.throwaway)
            target.GetValue() = std::move(source.GetValue());
        else
            target.SetValue(source.GetValue());
        if (options.throwaway && !own.exchange && options.exchangeIndex >= 0) {
            // The source's nodes go with it: one of them, at hand, becomes the mark.
            ZXMLAttribute* node = source.attributes.Last();
            source.attributes.Remove(node, true);
            node->name = kExchangeIndex;
            node->value = ZVariant::FromInt32(options.exchangeIndex);
            target.attributes.Append(node);
        } else {
            SetExchangeMark(target, own.exchange, options.exchangeIndex);
        }
    } else {
        CopyTreeInto(target, source);
        MarkExchangeIndex(target, options.exchangeIndex);
    }
}

// The presets directly in source merged into destination; the folders
// directly in destination as they were before, for the folder table.
int32_t MergeFolderPresets(ZXMLItem& destination, ZXMLItem& source, const MergeOptions& options,
                           bool contentKeys, std::vector<ZXMLItem*>& folders) {
    PresetKeyTable own;
    PresetKeyTable* keys = &own;
    FolderPlans::node_type plan;
    // Only the first merge into a folder finds it as it was when the plan was made.
    if (options.plans) plan = options.plans->extract(&destination);
    if (plan && !plan.mapped().keysFailed) {
        keys = &plan.mapped().keys;
        folders = std::move(plan.mapped().folders);
    } else {
        for (ZXMLItem* item = destination.GetFirstSubItem(); item; item = item->GetNext()) {
            if (IsPreset(*item))
                AddPreset(own, *item, contentKeys ? nullptr : item->FindAttribute(kName), contentKeys);
            else if (IsFolder(*item))
                folders.push_back(item);
        }
    }
    keys->Build();
    int32_t count = 0;
    // Counted up front, so that a tree merged into itself ends.
    int32_t n = source.GetSubItemCount();
    ZXMLItem* next = source.GetFirstSubItem();
    for (int32_t i = 0; i < n && next; ++i) {
        if (i % kFetchAhead == 0) FetchAhead(next, std::min(kFetchAhead, n - i), *keys, options.mode == 1);
        ZXMLItem* item = next;
        next = item->GetNext();
        if (!IsPreset(*item)) continue;
        // Normalising changes the name's value only, never which nodes these are.
        PresetAttributes attributes = FindPresetAttributes(*item);
        if (options.throwaway) {
            if (item->GetFirstSubItem())
                NormalizePresetNames(*item);
            else if (attributes.name)
                NormalizePresetNameAttribute(*attributes.name);
        }
        ZXMLItem* found =
            options.mode == 2 ? nullptr : FindPreset(*keys, *item, attributes.name, contentKeys);
        if (found) {
            if (options.mode != 1) continue;
            ReplacePreset(*found, *item, attributes.compressed != nullptr, options);
        } else if (options.throwaway) {
            MoveInto(destination, *item);
            SetExchangeMark(*item, attributes.exchange, options.exchangeIndex);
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
    // Merging presets adds no folder, so the folders seen before it are all of them.
    std::vector<ZXMLItem*> folders;
    count += MergeFolderPresets(destination, source, options, contentKeys, folders);
    MergeFrame frame{&destination, source.GetFirstSubItem(), source.GetSubItemCount(),
                     std::make_unique<ZItemTable>()};
    for (ZXMLItem* item : folders)
        frame.folders->Add(item->GetRequiredAttribute(kFolderName).ToString(), item);
    return frame;
}

// A folder the destination lacks: copied whole, its presets marked with the index as text.
int32_t CopyNewFolder(ZXMLItem& destination, ZXMLItem& folder, const MergeOptions& options) {
    ZXMLItem* copy = options.throwaway ? MoveInto(destination, folder) : AppendCopy(destination, folder);
    if (options.throwaway) NormalizePresetNames(*copy);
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

namespace {
int32_t MergeTrees(ZXMLItem& destination, ZXMLItem& source, const MergeOptions& options, bool contentKeys);
} // namespace

int32_t ZPresetManager::MergePresets(ZXMLItem& destination, ZXMLItem& source, int32_t exchangeIndex,
                                     int32_t mode, bool keywordFolders, bool contentKeys) {
    return MergeTrees(destination, source, MergeOptions{exchangeIndex, mode, keywordFolders, false, nullptr},
                      contentKeys);
}

int32_t preset_tree::NormalizeAndMergeThrowaway(ZXMLItem& destination, ZXMLItem& source,
                                                int32_t exchangeIndex, int32_t mode, bool keywordFolders,
                                                bool contentKeys) {
    if (&destination == &source) {
        NormalizePresetNames(destination);
        return ZPresetManager::MergePresets(destination, source, exchangeIndex, mode, keywordFolders,
                                            contentKeys);
    }
    // One walk normalises the destination's names and gathers what the
    // merge would walk the destination's folders again for.
    FolderPlans plans;
    const ZXMLItem* parent = nullptr;
    FolderPlan* plan = nullptr;
    ZXMLItem* fetchEnd = nullptr;
    for (ZXMLItem* item = &destination; item; item = NextInTree(item, &destination, true)) {
        if (item != &destination && (!item->GetPrev() || item == fetchEnd)) fetchEnd = FetchSiblings(item);
        if (item != &destination && item->GetParent() != parent) {
            parent = item->GetParent();
            plan = parent == &destination || IsFolder(*parent) ? &plans[parent] : nullptr;
        }
        if (item == &destination || !plan || !IsPreset(*item)) {
            NormalizePresetNameBlanks(*item);
            if (item != &destination && plan && IsFolder(*item)) plan->folders.push_back(item);
            continue;
        }
        // A preset of a gathered folder: one lookup of its name normalises and keys it.
        ZXMLAttribute* name = item->FindAttribute(kName);
        if (name) NormalizePresetNameAttribute(*name);
        if (plan->keysFailed) continue;
        try {
            AddPreset(plan->keys, *item, name, contentKeys && parent == &destination);
        } catch (const ZException&) {
            plan->keysFailed = true;
        }
    }
    return MergeTrees(destination, source, MergeOptions{exchangeIndex, mode, keywordFolders, true, &plans},
                      contentKeys);
}

namespace {

int32_t MergeTrees(ZXMLItem& destination, ZXMLItem& source, const MergeOptions& options, bool contentKeys) {
    bool keywordFolders = options.keywordFolders;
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

} // namespace
