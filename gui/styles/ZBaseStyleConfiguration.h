#pragma once
// ZBaseStyleConfiguration: the window in which the user changes the style's
// settings and picks colour schemes. It snapshots the settings when it
// opens, applies each change by loading the settings into the style and
// restyling every window that uses it, and restores the snapshot on Cancel.
// The settings panel that derives from it builds the controls.

#include <cstdint>

#include "gui/styles/ZStyleSettings.h"
#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"

class ZStyle;

class ZBaseStyleConfiguration : public ZControl {
public:
    // A window of the parent's window module, titled "Style configuration",
    // that uses the style as its own.
    ZBaseStyleConfiguration(ZControl* parent, ZStyle* style);

    // Applies the panel's choices (or the colour scheme asked for, or the
    // preset just loaded into the target) to the style.
    virtual void ApplySettings(bool setDefaultColors, bool fromPreset) = 0;
    // The Cancel button: the snapshot back, restyled, and the window ends with 2.
    void OnCancel();
    // Gives the module's default style a private copy when others share it.
    void MakeStyleWritable();
    // The same before settings are loaded; true when loading them and
    // reading the definition again would leave the style as it is: then its
    // windows keep their paint caches, which still show it.
    // Settings that change colours only keep the windows' caption bars
    // through the release; the read in ReapplyStyle releases them after all
    // when it finds sizes or fonts changed.
    bool MakeStyleWritableForSettings(ZXMLItem* settings = nullptr);
    // Reads the window's style again (unless told it is unchanged) and
    // restyles the windows that use it.
    void ReapplyStyle(bool makeWritable, bool readAgain = true);

    uint8_t changed = 0; // a change was applied
    ZStyleSettings styleSettings;
    ZXMLItem snapshot; // the style's settings when the window opened

protected:
    // The handlers the panel connects to its default-colours action and to
    // its other controls.
    void OnDefaultColorsAction(ZNotifyEventArgs& args);
    void OnSettingChanged(ZNotifyEventArgs& args);

private:
    void OnPresetLoaded(ZEventArgs& args);

    bool styleCachesKept_ = false; // by the last MakeStyleWritableForSettings
};
