#pragma once
// ZColorChange: how strongly the style's main colours and a control's tint
// recolour an image, a fill or a border colour, as style definitions write it
// on elements, states, images and knob texts (optionally behind a prefix).

#include <cstdint>

#include "base/ZColor.h"
#include "base/ZString.h"

class ZTexturedStyleBase;
class ZXMLItem;

struct ZColorChange {
    uint8_t mainAmounts[5] = {};       // strength of main colour 0..4 on images and fills
    uint8_t rectMainAmounts[5] = {};   // the same on a state's border colour
    int32_t colorizeAmount = 0;        // strength of the control's tint on images and fills
    int32_t rectColorizeAmount = 0;    // the same on the border colour
    uint8_t useTintSaturation = 0;     // main-colour changes take the tint's saturation
    uint8_t tintUseTintSaturation = 0; // the same for changes by the control's tint
    uint8_t adjustValue = 0;           // the brightness changes too, by the algorithm
    int32_t algorithm = 0;             // ZColorizeBrightnessMode

    // Both saturation flags and the brightness flag set: where elements,
    // states, images and knob texts start.
    static ZColorChange Defaults();

    bool operator==(const ZColorChange&) const = default;

    // The colour recoloured by the main colours in turn: selector 0 with the
    // image amounts, 1 with the border amounts.
    ZColor ApplyMainColors(ZColor color, const ZTexturedStyleBase& style, int32_t selector) const;
};

// Reads the record from the element's attributes named prefix + the record's
// names; a missing attribute keeps the defaults' value, except the colorize
// amounts (missing: the largest main-colour amount of 0 to 3) and the tint
// saturation flag (always the saturation flag, then toggled).
void ReadColorChange(ZColorChange& out, ZXMLItem& element, const ZColorChange& defaults,
                     const ZString& prefix);

// While one lives on a thread (the element records' read), the main colours
// the reading recoloured anything with: bit i for colour i, noted by the
// innermost scope only. A record that noted none reads the same for any
// main colours.
class ZMainColorUse {
public:
    ZMainColorUse();
    ~ZMainColorUse();
    ZMainColorUse(const ZMainColorUse&) = delete;
    ZMainColorUse& operator=(const ZMainColorUse&) = delete;

    // Notes colour 0..4 in the scope of this thread, when there is one.
    static void Note(int32_t index);

    uint8_t used = 0;

private:
    ZMainColorUse* outer = nullptr;
};

// The colour's HSV value plus the amount, limited to 0..255; hue, saturation
// and alpha kept.
ZColor AdjustLightness(ZColor color, int32_t amount);
