/*
 * Scales a pair's alpha within 0 to 255 and derives a contrasting colour from a colour's largest
 * channel.
 */
#include "values/ZColorPair.h"

namespace {

uint8_t ScaledAlpha(uint8_t alpha, float factor) {
    const float a = alpha * factor;
    // The negated test also catches NaN, which must not reach the cast.
    if (!(a > 0)) return 0;
    return a >= 255 ? 255 : (uint8_t)a;
}

} // namespace

void ZColorPair::ScaleAlpha(float factor) {
    first.SetA(ScaledAlpha(first.A(), factor));
    second.SetA(ScaledAlpha(second.A(), factor));
}

void GetContrastingColor(ZColor& color) {
    const int32_t r = color.R(), g = color.G(), b = color.B();
    int32_t m = r > g ? r : g;
    if (b > m) m = b;
    if (m == 0) {
        color.SetR(255);
        color.SetG(255);
        color.SetB(255);
    } else if (m >= 128) {
        color.SetR(0);
        color.SetG(0);
        color.SetB(0);
    } else {
        // Stretches the largest channel to 255 in proportion: 100, 50, 25 becomes 255, 127, 63.
        color.SetR((uint8_t)(r * 255 / m));
        color.SetG((uint8_t)(g * 255 / m));
        color.SetB((uint8_t)(b * 255 / m));
    }
}
