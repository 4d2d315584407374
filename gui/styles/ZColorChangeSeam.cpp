/*
 * Reads a colour-change record from prefixed attributes and recolours a colour through the element
 * host's main colours. The names are put together and hashed anew at each read. The main amounts
 * are read before the colorize amounts and the main saturation flag before the tint's, because the
 * later values are derived from the earlier ones.
 */
#include "gui/styles/ZColorChangeSeam.h"

#include <algorithm>
#include <string>

#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZStyleElementHost.h"
#include "io/ZXMLItem.h"

namespace {

ZHashedName Prefixed(const char* prefix, const char* name) {
    return ZHashedName::FromNarrow((std::string(prefix) + name).c_str());
}

// Appends a single digit, so i must stay within 0 to 9: prefix "label" and index 2 give
// "labelchangecolortomain2".
ZHashedName Indexed(const char* prefix, const char* name, int32_t i) {
    return ZHashedName::FromNarrow((std::string(prefix) + name + (char)('0' + i)).c_str());
}

// Index 4 lies outside the searched range: 0, 60, 20, 0, 90 gives 60.
int32_t LargestOfFirstFour(const uint8_t amounts[5]) {
    return *std::max_element(amounts, amounts + 4);
}

} // namespace

void ReadColorChangeSeam(ZColorChangeSeam& record, ZXMLItem& element, const ZColorChangeSeam& defaults,
                         const char* prefix) {
    using zstyle::ReadInt;
    for (int32_t i = 0; i < 5; ++i) {
        record.mainAmounts[i] =
            (uint8_t)ReadInt(element, Indexed(prefix, "changecolortomain", i), defaults.mainAmounts[i]);
        record.rectMainAmounts[i] = (uint8_t)ReadInt(element, Indexed(prefix, "changerectcolortomain", i),
                                                     defaults.rectMainAmounts[i]);
    }
    // A negative result means missing and falls back to the amounts read above; a written 0 is
    // kept as it is.
    record.colorizeAmount = ReadInt(element, Prefixed(prefix, "changecolorbycolorize"), -1);
    if (record.colorizeAmount < 0) record.colorizeAmount = LargestOfFirstFour(record.mainAmounts);
    record.rectColorizeAmount = ReadInt(element, Prefixed(prefix, "changerectcolorbycolorize"), -1);
    if (record.rectColorizeAmount < 0) record.rectColorizeAmount = LargestOfFirstFour(record.rectMainAmounts);
    record.useTintSaturation =
        (uint8_t)ReadInt(element, Prefixed(prefix, "colorizewithsaturation"), defaults.useTintSaturation);
    // Copied first and toggled after, so the defaults' own tint flag has no effect.
    record.tintUseTintSaturation = record.useTintSaturation;
    if (ReadInt(element, Prefixed(prefix, "colorizewithsaturation2"), 0) != 0)
        record.tintUseTintSaturation = record.tintUseTintSaturation ? 0 : 1;
    record.adjustValue =
        (uint8_t)ReadInt(element, Prefixed(prefix, "colorizewithbrightness"), defaults.adjustValue);
    record.algorithm =
        ReadColorizationAlgorithm(element, Prefixed(prefix, "colorizationalgorithm"), defaults.algorithm);
}

ZColorChangeSeam ZColorChangeSeam::Defaults() {
    ZColorChangeSeam record;
    record.useTintSaturation = record.tintUseTintSaturation = record.adjustValue = 1;
    return record;
}

ZColor ZColorChangeSeam::ApplyMainColors(ZColor color, ZStyleElementHost& host, int32_t selector) const {
    const uint8_t* amounts = selector == 0 ? mainAmounts : rectMainAmounts;
    for (int32_t i = 0; i < 5; ++i) {
        // A colour with amount 0 is not even asked of the host.
        if (amounts[i] == 0) continue;
        ZColor tint = host.GetMainColor(i);
        // The amount weakens the colour's own alpha: alpha 127 and amount 64 give 128 * 64 >> 8 =
        // 32.
        tint.SetA((uint8_t)(((tint.A() + 1) * amounts[i]) >> 8));
        ColorizeColor(color, tint, useTintSaturation != 0, adjustValue != 0, algorithm);
    }
    return color;
}
