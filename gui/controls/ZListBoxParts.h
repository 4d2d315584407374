#pragma once
// Small helpers the list box, its items and the popup menus share: reading
// optional attributes and rectangle arithmetic.

#include <algorithm>
#include <cstdint>

#include "base/ZGeometry.h"
#include "io/ZXMLItem.h"

namespace listboxparts {

// Caption content placed left and centred vertically.
constexpr int32_t kLeftCentred = 1;
// The cursors of lists and menus.
constexpr int32_t kCursorHand = 4, kCursorNo = 5, kCursorMove = 9;

// Each true when the attribute was present (and then read into out).
inline bool ReadFlag(ZXMLItem& element, const char* name, bool& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToBool();
    return true;
}
inline bool ReadNumber(ZXMLItem& element, const char* name, int32_t& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToInt();
    return true;
}

inline ZRect IntersectRects(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}
inline bool RectContains(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace listboxparts
