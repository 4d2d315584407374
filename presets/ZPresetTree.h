#pragma once
// Names and walks of presets trees shared by the preset manager's sources.

#include "io/ZXMLItem.h"

namespace preset_tree {

inline const ZHashedName kName("name");
inline const ZHashedName kInfo("info");
inline const ZHashedName kCompressed("compressed");
inline const ZHashedName kFavourite("Favourite");
inline const ZHashedName kExchangeIndex("ExchangeIndex");
inline const ZHashedName kFolderName("Name");

inline bool IsPreset(const ZXMLItem& item) {
    return item.GetName().CompareNoCase(ZTextRef("preset")) == 0;
}

inline bool IsFolder(const ZXMLItem& item) {
    return item.GetName().CompareNoCase(ZTextRef("Directory")) == 0;
}

// The item after this one in a pre-order walk of root's tree, entering the
// item's own sub-items only when asked; null at the end. No recursion, so
// the depth of a tree never matters.
inline ZXMLItem* NextInTree(ZXMLItem* item, const ZXMLItem* root, bool descend) {
    if (descend && item->GetFirstSubItem()) return item->GetFirstSubItem();
    while (item != root) {
        if (item->GetNext()) return item->GetNext();
        item = item->GetParent();
    }
    return nullptr;
}

// The window manager's "SecretFeatures": the randomiser folders show and
// the bar offers Save.
bool SecretFeaturesOn();

// NormalizePresetNames on both trees, then ZPresetManager::MergePresets, for
// two trees that are thrown away afterwards (the source is left in pieces):
// the source's items move instead of being copied, and each tree is walked
// once less.
int32_t NormalizeAndMergeThrowaway(ZXMLItem& destination, ZXMLItem& source, int32_t exchangeIndex,
                                   int32_t mode, bool keywordFolders, bool contentKeys);

} // namespace preset_tree
