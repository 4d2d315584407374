#pragma once
// Colour schemes of a style: presets of one preset class per style, each a
// set of main colours with the inversion and upper-case switches. The preset
// service lives above the styles; it is reached through ZPresetStore, which
// the program installs (without one a style has no schemes).

#include <cstdint>
#include <memory>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZPresetTarget.h"

class ZCaptionPtr;
class ZControl;
class ZTexturedStyleBase;
class ZXMLItem;

// The presets of one class, as the style settings use them.
class ZPresetStore {
public:
    virtual ~ZPresetStore() = default;
    // The target presets are loaded into and saved from, and the class.
    virtual void Setup(ZPresetTarget* owner, const ZString& presetClass) = 0;
    // Brings the presets of the class up to date with their store.
    virtual void LoadPresets() = 0;
    // The index-th top-level "preset" of the class, unpacked into out;
    // "Preset hasn't been found." when there are fewer (or index is negative).
    virtual void GetPreset(int32_t index, ZXMLItem& out) = 0;
    // The window in which presets are picked, while it exists.
    virtual ZControl* GetPresetWindow() { return nullptr; }
    // Adds the bar of the presets (Presets, Previous, Next, Create) to the
    // panel's caption; a store without presets adds nothing.
    virtual void AddPresetsBar(ZControl* panel) { (void)panel; }

    // Raised after a preset was loaded into the owner target.
    ZEvent<ZEventArgs> presetLoaded;
};

// Makes the program's preset store; null goes back to none.
using ZPresetStoreFactory = std::unique_ptr<ZPresetStore> (*)();
void SetPresetStoreFactory(ZPresetStoreFactory factory);
// A new store, or null when none is installed.
std::unique_ptr<ZPresetStore> CreatePresetStore();

// The target the scheme presets are saved from and loaded into.
class ZStyleSettingsTarget : public ZEventReceiver, public ZPresetTarget {
public:
    bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) override;
    // The main colours, inversion and upper case of the style.
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    // Into the style's main colours (as set and as drawn), inversion and
    // upper case; the definition is not read again here.
    bool LoadPreset(ZXMLItem& presetElement) override;
    // The picture of a scheme: five stripes of swatch size in its main colours.
    bool MakePresetCaption(ZXMLItem& presetElement, ZCaptionPtr& caption);
    bool AddPresetPicture(ZXMLItem& presetElement, ZCaptionPtr& caption, ZControl* parent) override {
        (void)parent;
        return MakePresetCaption(presetElement, caption);
    }

    ZTexturedStyleBase* style = nullptr; // not owned
    int32_t swatchWidth = 24;
    int32_t swatchHeight = 24;
};

// The schemes of one style: the preset class "StyleSettings_" and the
// style's name, and the target they are applied through.
class ZStyleSettings {
public:
    ZStyleSettings();
    ZStyleSettings(const ZStyleSettings&) = delete;
    ZStyleSettings& operator=(const ZStyleSettings&) = delete;

    // Keeps only 0-9, A-Z and a-z of the name ("Dark Lumeno 2": "DarkLumeno2").
    void SetStyleName(const ZString& name);
    const ZString& GetPresetClass() const { return presetClass_; }
    // The store, null when the program installed none.
    ZPresetStore* GetStore() const { return store_.get(); }
    // The store's presets; "Preset hasn't been found." without a store.
    void LoadPresets();
    void GetPreset(int32_t index, ZXMLItem& out);

    ZStyleSettingsTarget target;

private:
    std::unique_ptr<ZPresetStore> store_;
    ZString presetClass_;
};
