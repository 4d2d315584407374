/*
 * Mixes a style colour, an optional custom colour and an alpha factor into one colour; the
 * overload with an index looks up the style colour and passes it on.
 */
#include "gui/styles/ZGraphColor.h"

#include <algorithm>

#include "graphics/ZDrawer.h"
#include "graphics/ZDrawerServices.h"

namespace {

// min(v, 255) clamped below at 0 and truncated; NaN gives 0.
int32_t ClampAlpha(double v) {
    if (!(v > 0)) return 0;
    return (int32_t)std::min(v, 255.0);
}

} // namespace

ZColor ResolveGraphColor(ZColor style, ZColor custom, float factor) {
    ZColor out;
    int32_t alpha;
    if (custom.A() != 0) {
        out = custom;
        const int32_t t = ClampAlpha((double)custom.A() * factor);
        // Adding 1 lets t = 255 keep the style's alpha exactly; t = 127 with alpha 255 gives 128 *
        // 255 / 256 = 127.
        alpha = (t + 1) * style.A() / 256;
    } else {
        out = style;
        alpha = ClampAlpha((double)style.A() * factor);
    }
    out.SetA((uint8_t)std::max(alpha, 1));
    return out;
}

ZColor ResolveGraphColor(ZDrawer* drawer, int32_t colorIndex, ZColor custom, float factor) {
    if (colorIndex < 0 || colorIndex >= kStyleColorCount) return ZColor(0);
    const ZColor style = drawer ? drawer->GetColor(colorIndex) : ZColor(0xFF000000u);
    return ResolveGraphColor(style, custom, factor);
}
