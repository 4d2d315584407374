#pragma once
// ZColorEditor: one colour, alpha included, edited in several linked ways at
// once: a palette of fixed colours, the hue/saturation/value area, sliders
// for red, green, blue, alpha, hue, saturation and value, an eight-digit hex
// field, the current and the previous colour, two random commands and the
// presets bar of the class "zcolor". Every way goes through SetColor, which
// brings every view up to date; the user's changes are posted as OnChange.
// The colour is the editor's own or an outside variable it is bound to.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZColor.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZPanel.h"
#include "values/ZIntegerValue.h"
#include "values/ZValue.h"

class ZBitmap;
class ZColorArea;
class ZColorBox;
class ZColorSelectButton;
class ZEdit;
class ZPresetManager;
class ZTracker;
struct ZCommandEventArgs;

class ZColorEditor : public ZPanel {
public:
    // The preset picture, before the style's scale.
    static constexpr int32_t kPresetPictureWidth = 48;
    static constexpr int32_t kPresetPictureHeight = 24;

    // Builds the children; a bound reference stays bound.
    ZColorEditor(ZControl* parent, const ZString& name, const ZValueRef<ZColor>& colorRef);
    ~ZColorEditor() override;

    // --- Presets: the colour as "value", eight hex digits RGBA ---
    bool NeedsFullPresetForCaption() override { return true; }
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    // A preset without "value" is opaque black.
    bool LoadPreset(ZXMLItem& presetElement) override;
    // The caption of a preset: its name with a swatch of its colour.
    ZCaptionPtr MakePresetCaption(ZXMLItem& presetElement, const ZCaptionPtr& caption);
    bool AddPresetPicture(ZXMLItem& presetElement, ZCaptionPtr& caption, ZControl* parent) override {
        (void)parent;
        caption = MakePresetCaption(presetElement, caption);
        return true;
    }

    // --- Control ---
    // The panel's attributes, then "color" as the colour from outside.
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    // The state always carries "color"; loading takes it, and the mode of
    // the area, only while the sub-control state is switched on.
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Every source of change ends here: the colour is assigned by the binding
    // rule and every view follows. Black keeps the hue and the saturation, a
    // grey keeps the hue. With updatePrevious the previous colour is this one.
    // Posts nothing.
    void SetColor(const ZValueRef<ZColor>& reference, bool updateArea, bool updatePrevious);
    // The colour of the red, green, blue and alpha values.
    ZColor GetColor() const;

    ZColorArea* GetArea() const { return area; }
    ZEdit* GetHexEdit() const { return hexEdit; }
    ZColorBox* GetColorBox() const { return colorBox; }
    ZColorBox* GetPreviousBox() const { return previousBox; }
    const std::vector<ZTracker*>& GetTrackers() const { return trackers; }
    const std::vector<ZColorSelectButton*>& GetPalette() const { return palette; }
    ZPresetManager& GetPresets() const { return *presets; }

    ZIntegerValue red, green, blue, alpha;
    ZIntegerValue hue, saturation, value;
    ZValueRef<ZColor> color;
    ZCheckBoxGroup modeGroup;

private:
    void AddCommands();
    void AddPresetsBar();
    void BuildPalette();
    ZColorSelectButton* AddPaletteButton(ZColor shown);
    void BuildSliders();
    void AddTracker(ZIntegerValue& component, const char* name);
    void BuildColorBoxes(ZColor shown);

    // A colour from a source, then OnChange.
    void TakeColor(ZColor newColor, bool updateArea);
    void OnRandom(ZCommandEventArgs& args);
    void OnRandomWithAlpha(ZCommandEventArgs& args);
    void OnPaletteClick(ZControlEventArgs& args);
    void OnAreaChange(ZNotifyEventArgs& args);
    void OnRGBAChange(ZNotifyEventArgs& args);
    void OnHSVChange(ZNotifyEventArgs& args);
    void OnHexEnter(ZNotifyEventArgs& args);
    void OnPreviousClick(ZControlEventArgs& args);
    void OnModeChange(ZNotifyEventArgs& args);
    void OnPresetLoaded(ZEventArgs& args);
    // The index attached to the checked radio box; the area's mode without one.
    int32_t CheckedMode() const;

    ZColorArea* area = nullptr;
    ZEdit* hexEdit = nullptr;
    ZColorBox* colorBox = nullptr;
    ZColorBox* previousBox = nullptr;
    std::vector<ZTracker*> trackers;          // children, refreshed after every change
    std::vector<ZColorSelectButton*> palette; // children
    std::unique_ptr<ZPresetManager> presets;
};
