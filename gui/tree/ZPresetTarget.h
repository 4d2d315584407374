#pragma once
// What the preset manager asks of an object whose settings it stores as
// presets. Controls implement it; so do the editors that keep presets of an
// inner object.

#include "base/ZCaption.h"
#include "base/ZString.h"

#include <cstdint>

class ZControl;
class ZXMLItem;

class ZPresetTarget {
public:
    virtual ~ZPresetTarget() = default;
    // An extension interface; none by default.
    virtual void* GetExtension() { return nullptr; }
    // True when the presets menu must unpack a packed preset before asking
    // for its caption.
    virtual bool NeedsFullPresetForCaption() { return false; }
    // The caption of a preset element: its "name", "Unnamed preset" when that
    // is empty; false (caption unchanged) when the element has no "name".
    virtual bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) = 0;
    // Gives the caption of a preset's entry in the preset lists a picture of
    // the preset (an envelope's curve, a colour); false, and the caption
    // unchanged, for targets without pictures.
    virtual bool AddPresetPicture(ZXMLItem& presetElement, ZCaptionPtr& caption, ZControl* parent) {
        (void)presetElement, (void)caption, (void)parent;
        return false;
    }
    // Names the preset (WritePresetNameAndInfo) and writes the settings into
    // it; false when the naming was cancelled, and then nothing is written.
    virtual bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                            const ZString& proposedName) = 0;
    virtual bool LoadPreset(ZXMLItem& presetElement) = 0;
    // Called after a random preset was applied.
    virtual void PostProcessRandomPreset() {}
};

// The rule every target's ReadPresetName follows.
bool ReadPresetNameAttribute(ZXMLItem& presetElement, ZString& caption);

// The naming step every SavePreset runs first. Silent: true, nothing written.
// Otherwise the name prompt runs (again while it is confirmed with an empty
// name); confirmed: "name" and "info" are written and the answer is true;
// cancelled: false and the element is unchanged.
bool WritePresetNameAndInfo(ZPresetTarget& target, ZXMLItem& presetElement, int32_t number, ZControl* parent,
                            bool silent, const ZString& proposedName);

// The dialog that asks for a preset's name and information: fills name and
// info, answers false when cancelled. Installed by the dialogs; without one
// the proposed name and the element's information are taken as confirmed.
using ZPresetNamePrompt = bool (*)(ZControl* parent, const ZString& prompt, ZString& name,
                                   const ZString& infoLabel, ZString& info);
void SetPresetNamePrompt(ZPresetNamePrompt prompt);
