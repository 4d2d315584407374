// The colour schemes of the styles kept by the preset manager: the store
// the style settings ask for (installed by InstallPresetMerges).

#include <memory>

#include "base/ZException.h"
#include "gui/styles/ZStyleSettings.h"
#include "presets/ZPresetManager.h"

namespace {

// Lets code that knows only ZPresetStore work with presets held by a ZPresetManager. Each store
// owns its own manager and hands most calls straight to it; only the lookup by index is worked out
// here. A load event from the manager comes back through OnPresetLoaded and goes out again as the
// store's own presetLoaded.
class PresetManagerStore : public ZPresetStore, public ZEventReceiver {
public:
    PresetManagerStore() { manager_.PresetLoaded.Connect(this, &PresetManagerStore::OnPresetLoaded); }
    // The body runs before manager_ is destroyed, so the link to its event is cut while both ends
    // still exist.
    ~PresetManagerStore() override { DisconnectAll(); }

    // The target is where the bar and the preset window load presets into.
    void Setup(ZPresetTarget* owner, const ZString& presetClass) override {
        manager_.Setup(owner, presetClass, nullptr, ZString());
    }
    void LoadPresets() override { manager_.LoadPresets(); }
    // The index counts only "preset" children from zero; a negative or too large one throws.
    void GetPreset(int32_t index, ZXMLItem& out) override {
        int32_t n = 0;
        for (ZXMLItem* item = manager_.GetPresets().GetFirstSubItem(); item && index >= 0;
             item = item->GetNext()) {
            // The name test comes first so that n advances only on presets: with preset, other,
            // preset, index 1 gives the third child.
            if (!item->GetName().Equals(ZString("preset")) || n++ != index) continue;
            ZPresetManager::ExpandPreset(*item, out);
            if (item->FindAttribute(ZHashedName("compressed")))
                ZPresetManager::CopySharedAttributes(*item, out);
            return;
        }
        throw ZException(ZString("Preset hasn't been found."));
    }
    ZControl* GetPresetWindow() override { return manager_.GetPresetWindow(); }
    void AddPresetsBar(ZControl* panel) override { manager_.AddPresetsBar(panel, 1, false, false, true); }

private:
    void OnPresetLoaded(ZEventArgs& args) {
        // Listeners get fresh arguments that carry over only the sender.
        ZEventArgs forwarded;
        forwarded.sender = args.sender;
        presetLoaded.ExecuteImmediately(forwarded);
    }

    ZPresetManager manager_;
};

std::unique_ptr<ZPresetStore> MakePresetManagerStore() {
    return std::make_unique<PresetManagerStore>();
}

} // namespace

// Registers just the function; a store and its manager come into being when the factory is called.
void InstallStyleSchemeStore() {
    SetPresetStoreFactory(&MakePresetManagerStore);
}
