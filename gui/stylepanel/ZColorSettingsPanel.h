#pragma once
// ZColorSettingsPanel: the textured style's configuration window. The user
// picks the style file, the GUI size, the five main colours, inverted colours
// and upper-case labels, and the colour schemes of the style as presets.
// Every change is applied at once to the style and every window that uses
// it; Ok keeps it, Cancel brings back the settings the window opened with.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZColor.h"
#include "base/ZString.h"
#include "gui/styles/ZBaseStyleConfiguration.h"
#include "gui/styles/ZTexturedStyleBase.h"

class ZButton;
class ZCommand;
class ZItemListControl;
class ZPanel;
class ZTexturedStyle;
struct ZCommandEventArgs;

class ZColorSettingsPanel : public ZBaseStyleConfiguration {
public:
    // The GUI sizes offered, in percent, by the size choice's index.
    static constexpr int32_t kSizeCount = 11;
    static const int32_t kSizePercents[kSizeCount];
    static const char* const kSizeNames[kSizeCount];
    // The size choice when the style's "Resize" is above every size offered.
    static constexpr int32_t kFallbackSize = 2;

    // A window under the parent's window module for the style.
    ZColorSettingsPanel(ZControl* parent, ZTexturedStyle* style);
    ~ZColorSettingsPanel() override;

    // The choices (or the colour scheme asked for, or the preset just
    // loaded) into the style, the windows restyled; the panel then shows
    // the scheme's colours.
    void ApplySettings(bool setDefaultColors, bool fromPreset) override;
    // The style name the style list selects; empty without styles.
    ZString GetSelectedStyleName() const;
    // The first size whose percentage reaches the factor (rounded to whole
    // percent), else the fallback.
    static int32_t SizeIndexOf(double resize);

    ZItemListControl* GetStyleList() const { return styleList; }
    ZItemListControl* GetSizeList() const { return sizeList; }
    ZPanel* GetColorPanel() const { return colorPanel; }
    ZButton* GetOkButton() const { return okButton; }
    ZButton* GetCancelButton() const { return cancelButton; }

    ZTexturedStyle* style; // not owned
    ZStringArray styleNames;
    int32_t sizeIndex = kFallbackSize;
    bool invert = false;
    bool upperCase = false;
    ZColor colors[kStyleMainColorCount];

private:
    void BuildStyleList(ZLayout* column);
    void BuildSizePanel(ZLayout* column);
    void BuildColorPanel(ZLayout* column);
    void BuildButtons(ZLayout* row);
    // The style's colours, inversion and upper case into the members.
    void ReadStyleChoices();
    void OnStyleChosen(ZNotifyEventArgs& args);
    void OnCommandChanged(ZCommandEventArgs& args);
    void OnSchemeLoaded(ZEventArgs& args);
    void OnCancelClicked(ZControlEventArgs& args);

    // Children and their commands, owned by the tree.
    ZItemListControl* styleList = nullptr;
    ZItemListControl* sizeList = nullptr;
    ZPanel* colorPanel = nullptr;
    ZButton* okButton = nullptr;
    ZButton* cancelButton = nullptr;
    bool styleListed = false; // the style's own file is among the entries
    bool styleChosen = false; // the user picked an entry
};

// Makes the textured style's settings window this panel (at start-up).
void InstallColorSettingsPanel();
