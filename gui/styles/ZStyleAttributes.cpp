/*
 * Reads attributes of an XML element as numbers, text or table indices while a style is being
 * read. The readers ask HasAttribute for the name before they take GetAttribute, which has no name
 * of its own, so the two calls must stay together in that order. The enumerated readers share one
 * helper that gets the table's lookup as a function pointer.
 */
#include "gui/styles/ZStyleAttributes.h"

#include <algorithm>
#include <cmath>

#include "graphics/ZBitmap.h"
#include "graphics/ZImage.h"
#include "gui/markup/ZNameTables.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace zstyle {

int32_t ReadInt(ZXMLItem& element, const ZHashedName& name, int32_t fallback) {
    if (!element.HasAttribute(name)) return fallback;
    // Limits both signs, so 20000000 becomes 16777216.
    return std::clamp(element.GetAttribute().ToInt(), -kLargestNumber, kLargestNumber);
}

double ReadDouble(ZXMLItem& element, const ZHashedName& name, double fallback) {
    if (!element.HasAttribute(name)) return fallback;
    const double value = element.GetAttribute().ToDouble();
    // NaN would pass through std::clamp unchanged, since its comparisons are false, so it is
    // caught first; infinities are left to the clamp.
    if (std::isnan(value)) return fallback;
    return std::clamp(value, -(double)kLargestNumber, (double)kLargestNumber);
}

bool ReadText(ZXMLItem& element, const ZHashedName& name, ZString& text) {
    // A missing attribute leaves the caller's text untouched.
    if (!element.HasAttribute(name)) return false;
    text = element.GetAttribute().ToString();
    return true;
}

} // namespace zstyle

namespace {

int32_t ReadNamed(ZXMLItem& element, const ZHashedName& name, int32_t absent,
                  int32_t (*lookup)(const ZString&)) {
    ZString text;
    return zstyle::ReadText(element, name, text) ? lookup(text) : absent;
}

} // namespace

int32_t GetBitmapLayoutIndex(const ZString& name) {
    // A negative result means the table has no such name.
    const int32_t layout = FindBitmapLayout(name);
    return layout < 0 ? kLayoutStretch : layout;
}

int32_t ReadGradientType(ZXMLItem& element, const ZHashedName& name, int32_t absent) {
    return ReadNamed(element, name, absent, GetGradientTypeIndex);
}

int32_t ReadCornerType(ZXMLItem& element, const ZHashedName& name, int32_t absent) {
    return ReadNamed(element, name, absent, GetCornerTypeIndex);
}

int32_t ReadInversionMode(ZXMLItem& element, const ZHashedName& name, int32_t absent) {
    return ReadNamed(element, name, absent, GetInversionModeIndex);
}

int32_t ReadColorizationAlgorithm(ZXMLItem& element, const ZHashedName& name, int32_t absent) {
    return ReadNamed(element, name, absent, ColorizeBrightnessModeFromName);
}

int32_t ReadStdFontAttribute(ZXMLItem& element, const ZHashedName& name, int32_t absent) {
    return ReadNamed(element, name, absent, GetStdFontIndex);
}
