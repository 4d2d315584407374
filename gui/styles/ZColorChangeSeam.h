#pragma once
// ZColorChangeSeam: how strongly the style's main colours and a control's
// colorize tint recolour an element state, an image or a knob text, with
// its reader. The textured style base's own colour-change record takes its
// place once the base carries it; until then the element records read and
// apply this one.

#include <cstdint>

#include "base/ZColor.h"
#include "base/ZString.h"

class ZStyleElementHost;
class ZXMLItem;

struct ZColorChangeSeam {
    uint8_t mainAmounts[5] = {};       // "changecolortomain" 0..4
    uint8_t rectMainAmounts[5] = {};   // "changerectcolortomain" 0..4
    int32_t colorizeAmount = 0;        // "changecolorbycolorize"
    int32_t rectColorizeAmount = 0;    // "changerectcolorbycolorize"
    uint8_t useTintSaturation = 0;     // "colorizewithsaturation", for the main colours
    uint8_t tintUseTintSaturation = 0; // the same, toggled by "colorizewithsaturation2", for the tint
    uint8_t adjustValue = 0;           // "colorizewithbrightness"
    int32_t algorithm = 0;             // "colorizationalgorithm", a ZColorizeBrightnessMode

    // Both saturation flags and the brightness flag set: where elements,
    // states, images and knob texts start.
    static ZColorChangeSeam Defaults();

    // The colour recoloured by the main colours 0 to 4 in turn, with the
    // main amounts (selector 0) or the rectangle amounts (selector 1).
    ZColor ApplyMainColors(ZColor color, ZStyleElementHost& host, int32_t selector) const;
};

// Reads the record from the element's attributes, each name behind the
// prefix; a missing attribute keeps the defaults' value, except the two
// colorize amounts, which then follow the largest main amount 0 to 3.
void ReadColorChangeSeam(ZColorChangeSeam& record, ZXMLItem& element, const ZColorChangeSeam& defaults,
                         const char* prefix);
