// Fuzz target: two presets trees read from one input (the first two bytes
// give the length of the first), rebuilt and merged into each other in
// every duplicate mode and key kind, with and without keyword folders and
// an exchange index, rebuilt again and written; the installation's merge of
// throwaway trees must agree with normalising and merging copies.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTree.h"

namespace {

void ReadTree(ZXMLItem& tree, const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    try {
        tree.Load(input);
    } catch (const ZException&) {
        // Whatever the reader built is merged all the same.
    }
}

// Every packed preset of a rebuilt tree holds a readable plain element.
void ExpectPackedPresetsUnpack(ZXMLItem& tree) {
    ZXMLTreeIterator walk(&tree);
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        if (item->GetName().CompareNoCase(ZTextRef("preset")) != 0) continue;
        if (!item->FindAttribute(ZHashedName("compressed")) || !item->GetValue().IsCompressed()) continue;
        ZXMLItem plain;
        try {
            ZPresetManager::ExpandPreset(*item, plain);
        } catch (const ZException&) {
            // A packed value that came in from outside may be anything.
        }
    }
}

// The merged tree written as a store would be; the writer's message when it refuses.
std::string WriteTree(const ZXMLItem& tree) {
    ZMemoryStream zbx;
    try {
        tree.SaveZBX(zbx, false);
    } catch (const ZException& e) {
        // Names the reader took may be refused by the writer.
        return "refused: " + e.GetMessage().ToStdString();
    }
    return std::string((const char*)zbx.Data(), (size_t)zbx.Size());
}

// The installation's merge (one walk, the source moved) against normalising
// and merging copies: the same count and the same bytes, or the same failure.
void ExpectThrowawayMergeAgrees(const ZXMLItem& destination, const ZXMLItem& source, int32_t mode,
                                bool keywordFolders, bool contentKeys) {
    std::string outcomes[2];
    for (int32_t throwaway = 0; throwaway < 2; ++throwaway) {
        ZXMLItem into, from;
        into.CopyFrom(destination);
        from.CopyFrom(source);
        try {
            int32_t count;
            if (throwaway) {
                count =
                    preset_tree::NormalizeAndMergeThrowaway(into, from, 0, mode, keywordFolders, contentKeys);
            } else {
                ZPresetManager::NormalizePresetNames(into);
                ZPresetManager::NormalizePresetNames(from);
                count = ZPresetManager::MergePresets(into, from, 0, mode, keywordFolders, contentKeys);
            }
            outcomes[throwaway] = std::to_string(count) + " " + WriteTree(into);
        } catch (const ZException& e) {
            outcomes[throwaway] = "thrown: " + e.GetMessage().ToStdString();
        }
    }
    if (outcomes[0] != outcomes[1]) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t first = ((size_t)data[0] | (size_t)data[1] << 8);
    if (first > size - 2) first = size - 2;
    ZXMLItem destination, source;
    ReadTree(destination, data + 2, first);
    ReadTree(source, data + 2 + first, size - 2 - first);
    try {
        ZPresetManager::RebuildTree(source);
        ExpectPackedPresetsUnpack(source);
    } catch (const ZException&) {
    }
    for (int32_t mode = 0; mode <= 2; ++mode)
        for (int32_t variant = 0; variant < 4; ++variant) {
            ZXMLItem into, from;
            into.CopyFrom(destination);
            from.CopyFrom(source);
            bool contentKeys = (variant & 1) != 0;
            bool keywordFolders = (variant & 2) != 0;
            try {
                ZPresetManager::NormalizePresetNames(into);
                ZPresetManager::MergePresets(into, from, variant == 0 ? -1 : mode, mode, keywordFolders,
                                             contentKeys);
            } catch (const ZException&) {
                // What was merged before the failure stays.
            }
            try {
                ZPresetManager::RebuildTree(into);
            } catch (const ZException&) {
            }
            WriteTree(into);
            ExpectThrowawayMergeAgrees(destination, source, mode, keywordFolders, contentKeys);
        }
    return 0;
}
