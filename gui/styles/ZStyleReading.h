#pragma once
// Attribute reads of the style's readers: the value of a named attribute of
// an item, or the default when the item has none.

#include <cstdint>

#include "base/ZString.h"
#include "io/ZXMLItem.h"

inline int32_t ReadStyleInt(ZXMLItem& item, const ZHashedName& name, int32_t fallback) {
    return item.HasAttribute(name) ? item.GetAttribute().ToInt() : fallback;
}

inline double ReadStyleDouble(ZXMLItem& item, const ZHashedName& name, double fallback) {
    return item.HasAttribute(name) ? item.GetAttribute().ToDouble() : fallback;
}

inline ZString ReadStyleText(ZXMLItem& item, const ZHashedName& name) {
    return item.HasAttribute(name) ? item.GetAttribute().ToString() : ZString();
}

// "MainColor" followed by the digit.
inline ZHashedName MainColorName(int32_t index) {
    return ZHashedName(ZString("MainColor") + ZString::FromInteger(index));
}
