#pragma once
// The current preset of an owner as its saved settings keep it: the preset's
// ID in the store and the name shown for it.

#include "base/ZString.h"

struct ZXMLSerializeContext;

struct ZCurrentPreset {
    ZString name;
    ZString id;
};

// Writing: "CurrentPresetID" when the ID is not empty, nothing else. Reading:
// the ID from "CurrentPresetID" (empty when absent); the name from
// "CurrentPresetName", else the ID after its last '~' (the whole ID without one).
void SerializePresetReference(ZXMLSerializeContext& context, ZCurrentPreset& reference);
