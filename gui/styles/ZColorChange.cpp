#include "gui/styles/ZColorChange.h"

#include <algorithm>

#include "graphics/ZBitmap.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZXMLItem.h"

namespace {

ZHashedName Named(const ZString& prefix, const char* name) {
    return ZHashedName(prefix + ZString::FromNarrow(name));
}

ZHashedName NamedDigit(const ZString& prefix, const char* name, int32_t digit) {
    return ZHashedName(prefix + ZString::FromNarrow(name) + ZString::FromInteger(digit));
}

int32_t LargestMainAmount(const uint8_t amounts[5]) {
    return *std::max_element(amounts, amounts + 4);
}

} // namespace

ZColorChange ZColorChange::Defaults() {
    ZColorChange change;
    change.useTintSaturation = 1;
    change.tintUseTintSaturation = 1;
    change.adjustValue = 1;
    return change;
}

void ReadColorChange(ZColorChange& out, ZXMLItem& element, const ZColorChange& defaults,
                     const ZString& prefix) {
    for (int32_t i = 0; i < 5; ++i) {
        out.mainAmounts[i] = (uint8_t)ReadStyleInt(element, NamedDigit(prefix, "changecolortomain", i),
                                                   defaults.mainAmounts[i]);
        out.rectMainAmounts[i] = (uint8_t)ReadStyleInt(
            element, NamedDigit(prefix, "changerectcolortomain", i), defaults.rectMainAmounts[i]);
    }
    out.colorizeAmount = ReadStyleInt(element, Named(prefix, "changecolorbycolorize"), -1);
    if (out.colorizeAmount < 0) out.colorizeAmount = LargestMainAmount(out.mainAmounts);
    out.rectColorizeAmount = ReadStyleInt(element, Named(prefix, "changerectcolorbycolorize"), -1);
    if (out.rectColorizeAmount < 0) out.rectColorizeAmount = LargestMainAmount(out.rectMainAmounts);

    const bool saturation =
        ReadStyleInt(element, Named(prefix, "colorizewithsaturation"), defaults.useTintSaturation) != 0;
    out.useTintSaturation = saturation;
    out.tintUseTintSaturation = saturation;
    if (ReadStyleInt(element, Named(prefix, "colorizewithsaturation2"), 0) != 0)
        out.tintUseTintSaturation = !out.tintUseTintSaturation;
    out.adjustValue =
        ReadStyleInt(element, Named(prefix, "colorizewithbrightness"), defaults.adjustValue) != 0;
    const ZHashedName algorithm = Named(prefix, "colorizationalgorithm");
    out.algorithm = element.HasAttribute(algorithm)
                        ? ColorizeBrightnessModeFromName(element.GetAttribute().ToString())
                        : defaults.algorithm;
}

ZColor ZColorChange::ApplyMainColors(ZColor color, const ZTexturedStyleBase& style, int32_t selector) const {
    const uint8_t* amounts = selector == 1 ? rectMainAmounts : mainAmounts;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t a = amounts[i];
        if (a == 0) continue;
        ZColor tint = style.effectiveMainColors[i];
        tint.SetA((uint8_t)(((tint.A() + 1) * a) >> 8));
        ColorizeColor(color, tint, useTintSaturation != 0, adjustValue != 0, algorithm);
    }
    return color;
}

ZColor AdjustLightness(ZColor color, int32_t amount) {
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    HSVToRGB(color, h, s, (uint8_t)std::clamp<int64_t>((int64_t)v + amount, 0, 255));
    return color;
}
