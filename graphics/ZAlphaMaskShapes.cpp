// Soft-edged round shapes rasterised into a mask: the corners and discs the
// OpenGL drawer draws as textures.

#include <algorithm>
#include <cmath>

#include "graphics/ZAlphaMask.h"

namespace {

// value x coverage of the pixel at offsets (x, d) from an arc centre.
uint8_t CoverageValue(int32_t radius, int32_t x, int32_t d, uint8_t value) {
    // Coverage is 1 up to distance radius from the centre and falls to 0 at radius + 1. With
    // radius 10, offsets (7, 8) lie 10.63 away, so c is 0.37 and c255 is 94; a value of 128 then
    // gives 94 * 129 >> 8 = 47.
    const double c = std::min(1.0, std::max(0.0, radius - std::sqrt((double)x * x + (double)d * d) + 1));
    const int32_t c255 = (int32_t)std::nearbyint(c * 255) & 0xFF;
    return (uint8_t)((c255 * (value + 1)) >> 8);
}

// Put replaces the byte instead of adding to it, so a faint rim pixel lowers stronger coverage
// beneath. Its clip test is the only bounds check, as At has none.
struct MaskWriter {
    ZAlphaMask& mask;
    void Put(int32_t x, int32_t y, uint8_t v) const {
        const ZRect& c = mask.GetClipRect();
        if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) mask.At(x, y) = v;
    }
};

} // namespace

void ZAlphaMask::FillRoundRectangle(const ZRect& rect, int32_t radius, uint8_t value) {
    if (!GetCoverage()) return;
    const MaskWriter w{*this};
    const int32_t L = rect.left, T = rect.top, Rt = rect.right, B = rect.bottom;
    // At most half of either side, so opposite corners cannot overlap. For edges 0 and 9 with
    // radius 3, R stays 3, xL is 3 and xR is 6.
    const int32_t R = std::min({(Rt - L) / 2, (B - T) / 2, radius});
    const uint8_t full = (uint8_t)((value * 255 + 255) >> 8);
    for (int32_t y = T; y <= T + R - 1; ++y)
        for (int32_t x = L + R; x <= Rt - R - 1; ++x)
            w.Put(x, y, full);
    for (int32_t y = B - R; y <= B; ++y)
        for (int32_t x = L + R; x <= Rt - R - 1; ++x)
            w.Put(x, y, full);
    for (int32_t y = T + R; y <= B - R - 1; ++y)
        for (int32_t x = L; x <= Rt; ++x)
            w.Put(x, y, full);
    // The arcs need R of at least 1: with 0 the square root in halfWidth would get a negative
    // argument.
    if (R <= 0) return;
    const int32_t xL = L + R, xR = Rt - R;
    auto halfWidth = [&](int32_t d) {
        return (int32_t)(std::sqrt((double)R * R - (std::abs(d) - 0.5) * (std::abs(d) - 0.5)) + 0.99);
    };
    // The rows at the very top and bottom hold rim pixels only.
    auto edgeRow = [&](int32_t y, int32_t d) {
        const int32_t n = halfWidth(d);
        for (int32_t x = -n; x <= -1; ++x)
            w.Put(xL + x, y, CoverageValue(R, x, d, value));
        for (int32_t x = 0; x <= n; ++x)
            w.Put(xR + x, y, CoverageValue(R, x, d, value));
    };
    // Only the outermost pixel on each side is computed; the ones inside it take the full value.
    // The right half starts at xR itself, the column the straight bands above leave out.
    auto spanRow = [&](int32_t y, int32_t d) {
        const int32_t n = halfWidth(d);
        w.Put(xL - n, y, CoverageValue(R, -n, d, value));
        for (int32_t x = xL - n + 1; x <= xL - 1; ++x)
            w.Put(x, y, full);
        for (int32_t x = xR; x <= xR + n - 1; ++x)
            w.Put(x, y, full);
        w.Put(xR + n, y, CoverageValue(R, n, d, value));
    };
    edgeRow(T, -R);
    for (int32_t d = 1 - R; d <= -1; ++d)
        spanRow(T + R + d, d);
    for (int32_t d = 0; d <= R - 1; ++d)
        spanRow(B - R + d, d);
    edgeRow(B, R);
}

void ZAlphaMask::FillCircle(ZPoint centre, int32_t radius, uint8_t value) {
    if (!GetCoverage()) return;
    const ZRect& c = GetClipRect();
    const int32_t cx = centre.x, cy = centre.y, R = radius;
    if (cx + R < c.left || cx - R > c.right || cy + R < c.top || cy - R > c.bottom) return;
    const uint8_t full = (uint8_t)(((value + 1) * 255) >> 8);
    const int32_t d0 = std::max(-R, c.top - cy), dEnd = std::min(R, c.bottom - cy);
    auto columns = [&](int32_t d, int32_t& xa, int32_t& xb) {
        const int32_t n =
            (int32_t)(std::sqrt((double)R * R - (std::abs(d) - 0.5) * (std::abs(d) - 0.5)) + 0.5);
        // Offsets are clamped to the clip here and d is clamped by d0 and dEnd, which is why the
        // disc writes through At directly. A clamped end inside the disc still gets the full value
        // from CoverageValue.
        xa = std::max(-n, c.left - cx);
        xb = std::min(n, c.right - cx);
    };
    auto coverageRow = [&](int32_t d) {
        int32_t xa, xb;
        columns(d, xa, xb);
        for (int32_t x = xa; x <= xb; ++x)
            At(cx + x, cy + d) = CoverageValue(R, x, d, value);
    };
    int32_t d = d0;
    if (d0 < 0) coverageRow(d++);
    for (; d <= dEnd - 1; ++d) {
        int32_t xa, xb;
        columns(d, xa, xb);
        if (xb < xa) continue;
        At(cx + xa, cy + d) = CoverageValue(R, xa, d, value);
        for (int32_t x = xa + 1; x <= xb - 1; ++x)
            At(cx + x, cy + d) = full;
        if (xb > xa) At(cx + xb, cy + d) = CoverageValue(R, xb, d, value);
    }
    // Skipped when the first row was also the last, since d has then moved past dEnd.
    if (d <= dEnd) coverageRow(dEnd);
}
