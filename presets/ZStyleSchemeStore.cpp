// The colour schemes of the styles kept by the preset manager: the store
// the style settings ask for (installed by InstallPresetMerges).

#include <memory>

#include "base/ZException.h"
#include "gui/styles/ZStyleSettings.h"
#include "presets/ZPresetManager.h"

namespace {

class PresetManagerStore : public ZPresetStore {
public:
    void Setup(ZPresetTarget* owner, const ZString& presetClass) override {
        // The target matters to the preset window, which loads presets into it.
        (void)owner;
        manager_.Setup(presetClass, ZString());
    }
    void LoadPresets() override { manager_.LoadPresets(); }
    void GetPreset(int32_t index, ZXMLItem& out) override {
        int32_t n = 0;
        for (ZXMLItem* item = manager_.GetPresets().GetFirstSubItem(); item && index >= 0;
             item = item->GetNext()) {
            if (!item->GetName().Equals(ZString("preset")) || n++ != index) continue;
            ZPresetManager::ExpandPreset(*item, out);
            if (item->FindAttribute(ZHashedName("compressed")))
                ZPresetManager::CopySharedAttributes(*item, out);
            return;
        }
        throw ZException(ZString("Preset hasn't been found."));
    }

private:
    ZPresetManager manager_;
};

std::unique_ptr<ZPresetStore> MakePresetManagerStore() {
    return std::make_unique<PresetManagerStore>();
}

} // namespace

void InstallStyleSchemeStore() {
    SetPresetStoreFactory(&MakePresetManagerStore);
}
