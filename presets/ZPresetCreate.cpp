// Adding presets to the store and writing the owner's settings over one.

#include "base/ZException.h"
#include "gui/tree/ZPresetTarget.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetNames.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

// The element is added to the folder first and filled in place; when the owner refuses or throws,
// it is taken out again. Nothing is written to the file here, so the caller has to Save.
ZXMLItem* ZPresetManager::AddOwnersPreset(ZXMLItem& folder, ZControl* parent, bool silent,
                                          const ZString& proposal) {
    ZXMLItem* preset = folder.AddSubItem(ZString("preset"));
    bool taken = false;
    try {
        taken = owner->SavePreset(*preset, 0, parent, silent, proposal);
    } catch (...) {
        preset->Delete(); // no half-made preset is left for a later save
        throw;
    }
    if (taken) return preset;
    preset->Delete();
    return nullptr;
}

void ZPresetManager::CreatePreset(ZControl* parent, const ZString& name, bool folderPath, bool save) {
    if (!HasStore() || !owner) return;
    LoadPresets();
    ZXMLItem* folder = &presets;
    ZString presetName = name;
    if (folderPath) {
        ZStringArray parts;
        name.Split('/', parts);
        if (parts.Count() == 0) throw ZException(ZString("Cannot create a preset without any name."));
        // "Bass/Deep/Warm" gives three parts: i runs over 0 and 1, finding or making the folders
        // Bass and Deep, and the last part, Warm, is the preset's name.
        for (int32_t i = 0; i + 1 < parts.Count(); ++i)
            folder = folder->GetOrAddSubItemWithAttribute(ZString("Directory"), kFolderName,
                                                          ZVariant(parts.At(i)));
        presetName = parts.At(parts.Count() - 1);
    }
    ZXMLItem* preset = AddOwnersPreset(*folder, parent, true, presetName);
    if (!preset) return;
    // Set after the owner has filled the element, so this name replaces one the owner may have
    // written.
    preset->SetAttribute(kName, ZVariant(presetName));
    if (save) Save();
}

void ZPresetManager::NewPreset(ZControl* parent, const ZString& proposal) {
    if (!HasStore() || !owner) return;
    LoadPresets();
    if (AddOwnersPreset(presets, parent, false, proposal)) Save();
}

bool ZPresetManager::StoreCurrentPreset(ZControl* parent, bool normalizeName) {
    if (!HasStore() || !owner) return false;
    LoadPresets();
    PresetList list;
    CollectPresets(presets, list, false);
    if (list.Count() == 0) return false;
    const int32_t index = FindPresetIndex(presets, list, current->id);
    if (index < 0) throw ZException(ZString("No preset is selected."));
    ZXMLItem& preset = *list.At(index);
    // The old content has to go before the owner writes: a kCompressed left on the element would
    // make LoadPreset take its value for packed data and unpack it. Other attributes are not
    // cleared here, among them the name the ID is built from.
    preset.ClearSubItems();
    preset.SetValue(ZVariant(ZString()));
    preset.RemoveAttribute(kCompressed);
    owner->SavePreset(preset, list.Count(), parent, true, ZString());
    if (normalizeName && preset.FindAttribute(kName))
        preset.SetAttribute(kName, ZVariant(NormalizePresetName(preset.GetAttributeText(kName))));
    Save();
    return true;
}
