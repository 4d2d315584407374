/*
 * Fills colour-change records from style attributes and recolours single colours with them. The
 * reading takes a set of hashed names by prefix, shared for the known prefixes and built for the
 * one call otherwise, and derives missing colorize amounts from the main amounts read just before.
 * ApplyMainColors tints with the main colours of nonzero amount in turn and notes them in the
 * thread's innermost ZMainColorUse. Those scopes are chained through g_mainColorUse, so they must
 * end in the reverse order of their beginning.
 */
#include "gui/styles/ZColorChange.h"

#include <algorithm>
#include <memory>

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

// The attribute names of one prefix, hashed once: every image state of a
// style reads them, and building and hashing them dominated the reading.
struct ColorChangeNames {
    explicit ColorChangeNames(const ZString& prefix)
        : colorize(Named(prefix, "changecolorbycolorize")),
          rectColorize(Named(prefix, "changerectcolorbycolorize")),
          saturation(Named(prefix, "colorizewithsaturation")),
          saturation2(Named(prefix, "colorizewithsaturation2")),
          brightness(Named(prefix, "colorizewithbrightness")),
          algorithm(Named(prefix, "colorizationalgorithm")) {
        for (int32_t i = 0; i < 5; ++i) {
            main[i] = NamedDigit(prefix, "changecolortomain", i);
            rectMain[i] = NamedDigit(prefix, "changerectcolortomain", i);
        }
    }
    ZHashedName main[5], rectMain[5];
    ZHashedName colorize, rectColorize, saturation, saturation2, brightness, algorithm;
};

// The sets returned are static and not the caller's to free. Null means that the prefix has no
// shared set and the caller has to build one.
const ColorChangeNames* KnownNames(const ZString& prefix) {
    static const ColorChangeNames plain{ZString()}, label{ZString("label")}, units{ZString("units")};
    if (prefix.IsEmpty()) return &plain;
    if (prefix.Equals(ZString("label"))) return &label;
    if (prefix.Equals(ZString("units"))) return &units;
    return nullptr;
}

thread_local ZMainColorUse* g_mainColorUse = nullptr;

// The end pointer is exclusive, so the fifth amount does not count: 10, 40, 0, 5, 200 gives 40.
int32_t LargestMainAmount(const uint8_t amounts[5]) {
    return *std::max_element(amounts, amounts + 4);
}

} // namespace

ZMainColorUse::ZMainColorUse() : outer(g_mainColorUse) {
    g_mainColorUse = this;
}

ZMainColorUse::~ZMainColorUse() {
    g_mainColorUse = outer;
}

// Colour 3 sets bit 8. Without a scope on this thread the call does nothing.
void ZMainColorUse::Note(int32_t index) {
    if (g_mainColorUse) g_mainColorUse->used |= (uint8_t)(1u << index);
}

ZColorChange ZColorChange::Defaults() {
    ZColorChange change;
    change.useTintSaturation = 1;
    change.tintUseTintSaturation = 1;
    change.adjustValue = 1;
    return change;
}

void ReadColorChange(ZColorChange& out, ZXMLItem& element, const ZColorChange& defaults,
                     const ZString& prefix) {
    const ColorChangeNames* known = KnownNames(prefix);
    std::unique_ptr<ColorChangeNames> made;
    // made owns a set built for an unknown prefix and keeps it alive until the function returns,
    // as names refers into it.
    if (!known) known = (made = std::make_unique<ColorChangeNames>(prefix)).get();
    const ColorChangeNames& names = *known;
    for (int32_t i = 0; i < 5; ++i) {
        out.mainAmounts[i] = (uint8_t)ReadStyleInt(element, names.main[i], defaults.mainAmounts[i]);
        out.rectMainAmounts[i] =
            (uint8_t)ReadStyleInt(element, names.rectMain[i], defaults.rectMainAmounts[i]);
    }
    // The -1 stands for a missing attribute, and a negative value written there is treated alike.
    // A written 0 stays 0 and switches the tint off even where main amounts are set.
    out.colorizeAmount = ReadStyleInt(element, names.colorize, -1);
    if (out.colorizeAmount < 0) out.colorizeAmount = LargestMainAmount(out.mainAmounts);
    out.rectColorizeAmount = ReadStyleInt(element, names.rectColorize, -1);
    if (out.rectColorizeAmount < 0) out.rectColorizeAmount = LargestMainAmount(out.rectMainAmounts);

    const bool saturation = ReadStyleInt(element, names.saturation, defaults.useTintSaturation) != 0;
    out.useTintSaturation = saturation;
    out.tintUseTintSaturation = saturation;
    // The tint's flag starts from the flag just read, not from the defaults' own tint flag: with
    // both attributes at 1 the main colours get true and the tint false.
    if (ReadStyleInt(element, names.saturation2, 0) != 0)
        out.tintUseTintSaturation = !out.tintUseTintSaturation;
    out.adjustValue = ReadStyleInt(element, names.brightness, defaults.adjustValue) != 0;
    // GetAttribute takes no name here and relies on the HasAttribute call before it, so no other
    // lookup may come between them.
    out.algorithm = element.HasAttribute(names.algorithm)
                        ? ColorizeBrightnessModeFromName(element.GetAttribute().ToString())
                        : defaults.algorithm;
}

ZColor ZColorChange::ApplyMainColors(ZColor color, const ZTexturedStyleBase& style, int32_t selector) const {
    const uint8_t* amounts = selector == 1 ? rectMainAmounts : mainAmounts;
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t a = amounts[i];
        // Skipped before the note, so that a colour without influence does not make the record
        // count as dependent on it.
        if (a == 0) continue;
        ZMainColorUse::Note(i);
        ZColor tint = style.effectiveMainColors[i];
        // The + 1 lets an opaque colour pass the amount on unchanged: alpha 255 and amount 128
        // give 256 * 128 >> 8 = 128. Each tint works on the result of the one before, so the order
        // of the colours matters.
        tint.SetA((uint8_t)(((tint.A() + 1) * a) >> 8));
        ColorizeColor(color, tint, useTintSaturation != 0, adjustValue != 0, algorithm);
    }
    return color;
}

ZColor AdjustLightness(ZColor color, int32_t amount) {
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    // Added in 64 bits so that a very large amount cannot overflow before the limit applies: value
    // 200 plus 100 gives 255.
    HSVToRGB(color, h, s, (uint8_t)std::clamp<int64_t>((int64_t)v + amount, 0, 255));
    return color;
}
