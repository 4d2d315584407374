/*
 * Translates blend modes and bitmap layouts to and from names, and cuts rectangles to an image's
 * clip. Each name table is indexed by the enum value, so both directions read the same array. Both
 * cutting methods treat right and bottom as inclusive, and may change the caller's rectangle even
 * when they return true for nothing left.
 */
#include "graphics/ZImage.h"

#include <algorithm>

#include "base/ZStringMap.h"

namespace {

// The position is the ZBlendMode value, so a new mode needs its name at the same place. One name
// too many fails to compile; one too few leaves a null pointer at the end.
const char* const kBlendModeNames[kBlendModeCount] = {
    "None",
    "AlphaBlend",
    "Combine",
    "Modulate",
    "Screen",
    "ModulateScreen",
    "ScreenModulate",
    "Color",
    "ColorWithSaturation",
    "ColorMulSaturation",
    "CopyS",
    "CopyV",
    "Copy",
    "Overlay",
    "Invert",
    "Add",
    "Subtract",
    "Average",
    "Min",
    "Max",
    "Lighten",
    "Darken",
    "Difference",
    "IncContrast",
    "DecContrast",
    "LightenByContrast",
    "DarkenByContrast",
};

const char* const kLayoutNames[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};

template <size_t M> int32_t FindName(const char* const (&names)[M], const ZString& name) {
    for (size_t i = 0; i < M; ++i)
        if (name.CompareNoCase(ZTextRef(names[i], (int32_t)std::strlen(names[i]))) == 0) return (int32_t)i;
    return -1;
}

} // namespace

ZString GetBlendModeName(int32_t mode) {
    if (mode < 0 || mode >= kBlendModeCount) return ZString();
    return ZString::FromNarrow(kBlendModeNames[mode]);
}

int32_t FindBlendMode(const ZString& name) {
    // The one table of blend-mode names; style definitions look modes up through it.
    static const ZNameLookupTable<kBlendModeCount> table(kBlendModeNames);
    return table.Find(name);
}

ZString GetBitmapLayoutName(int32_t layout) {
    if (layout < 0 || layout > kLayoutDisabled) return ZString();
    return ZString::FromNarrow(kLayoutNames[layout]);
}

int32_t FindBitmapLayout(const ZString& name) {
    return FindName(kLayoutNames, name);
}

ZImage::~ZImage() {
    attachments.ReleaseAll();
    texture.reset();
    // An attachment's destructor may have attached something again.
    attachments.ReleaseAll();
}

bool ZImage::IntersectClip(ZRect& r) const {
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    // Equal edges still hold one row or column, so only crossed edges count as empty.
    return r.bottom < r.top || r.right < r.left;
}

namespace {
int32_t ToInt32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}
} // namespace

bool ZImage::ClipBlit(ZRect& rect, const ZImage& source, ZPoint& origin) const {
    if (rect.IsEmpty()) return true;
    // Wide arithmetic: callers may pass rectangles and origins far outside.
    int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    int64_t px = origin.x, py = origin.y;
    if (left < clip.left) {
        px += clip.left - left;
        left = clip.left;
    }
    if (top < clip.top) {
        py += clip.top - top;
        top = clip.top;
    }
    // A negative origin would read before the source's first column, so the rectangle starts that
    // much later. Left only grows here and stays inside the clip.
    if (px < 0) {
        left -= px;
        px = 0;
    }
    if (py < 0) {
        top -= py;
        py = 0;
    }
    right = std::min<int64_t>(right, clip.right);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    // With clip 0..99, rect -10..50, origin 0 and source width 32, left is 0 and px 10 by now;
    // right becomes 0 + 32 - 1 - 10 = 21, reading source columns 10..31.
    if (right - left + px >= source.width) right = left + source.width - 1 - px;
    if (bottom - top + py >= source.height) bottom = top + source.height - 1 - py;
    // The result below is decided on the wide values, so saturating here cannot alter it.
    rect = {ToInt32(left), ToInt32(top), ToInt32(right), ToInt32(bottom)};
    origin = {ToInt32(px), ToInt32(py)};
    return right < left || bottom < top;
}
