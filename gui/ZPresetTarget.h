#pragma once
// What the preset manager asks of an object whose settings it stores as
// presets. Controls implement it; so do the editors that keep presets of an
// inner object.

#include "base/ZString.h"

class ZXMLItem;

class ZPresetTarget {
public:
    virtual ~ZPresetTarget() = default;
    // An extension interface; none by default.
    virtual void* GetExtension() { return nullptr; }
    // The name a preset element carries.
    virtual void ReadPresetName(ZString& presetName, ZXMLItem& presetElement) = 0;
    virtual bool SavePreset(ZXMLItem& presetElement, void* context) = 0;
    virtual bool LoadPreset(ZXMLItem& presetElement) = 0;
    // Called after a random preset was applied.
    virtual void PostProcessRandomPreset() {}
};
