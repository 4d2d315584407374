// Anti-aliased lines into a mask: the segment is walked in unit steps along
// its longer axis and each position spreads its intensity over the four
// pixels around it.

#include <cmath>
#include <utility>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZLineClipF.h"

namespace {

// The processor's truncation: the walk stays inside the clip rectangle, so
// every position is a small non-negative number.
int32_t TruncPosition(double v) {
    return (int32_t)v;
}

} // namespace

void ZAlphaMask::DrawLine(ZPointD from, ZPointD to, uint8_t intensity) {
    if (!coverage) return;
    const ZRectD box{(double)clip.left, (double)clip.top, (double)clip.right, (double)clip.bottom};
    if (!ClipLineToRectF(box, from, to)) return;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double sx = 1, sy = 0;
    if (length > 0) sx = dx / length, sy = dy / length;
    const int32_t w = intensity + 1;
    const auto plot = [&](double x, double y) {
        const int32_t ix = TruncPosition(x), iy = TruncPosition(y);
        const int32_t fx = TruncPosition((x - ix) * 255) % 256, fy = TruncPosition((y - iy) * 255) % 256;
        const int32_t weights[4] = {(fx + 1) * fy, (fx + 1) * (255 - fy), (256 - fx) * fy,
                                    (256 - fx) * (255 - fy)};
        const ZPoint pixels[4] = {{ix + 1, iy + 1}, {ix + 1, iy}, {ix, iy + 1}, {ix, iy}};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t weight = weights[k];
            if (weight < 256) continue;
            const ZPoint p = pixels[k];
            if (p.x < clip.left || p.x > clip.right || p.y < clip.top || p.y > clip.bottom) continue;
            uint8_t& pixel = At(p.x, p.y);
            const int32_t sum = pixel + ((w * (weight >> 8)) >> 8);
            pixel = (uint8_t)(sum > 255 ? 255 : sum);
        }
    };
    constexpr double kEndSlack = 1.2e-38;
    if (std::fabs(sx) >= 0.001) {
        // Clipping ordered the ends by x.
        double x = from.x, y = from.y;
        while (x <= to.x + kEndSlack) {
            plot(x, y);
            x += sx, y += sy;
        }
        return;
    }
    if (from.y > to.y) std::swap(from, to);
    if (sy < 0) sx = -sx, sy = -sy;
    double x = from.x, y = from.y;
    while (y <= to.y + kEndSlack) {
        plot(x, y);
        x += sx, y += sy;
    }
}

void ZAlphaMask::LineTo(ZPointD point, uint8_t intensity) {
    if (std::fabs(point.x - penPosition.x) < 1e-10 && std::fabs(point.y - penPosition.y) < 1e-10) return;
    DrawLine(penPosition, point, intensity);
    penPosition = point;
}
