#include "dsp/ZTableRamps.h"

#include <cstring>

namespace kernels::generic {

namespace {

// x 2^32 truncated toward zero, held inside the int64 range (NaN gives 0).
int64_t ToFixed(double x) {
    const double scaled = x * 4294967296.0;
    if (!(scaled > -9.2233720368547748e18)) return scaled < 0 ? INT64_MIN : 0;
    if (scaled >= 9.2233720368547748e18) return INT64_MAX;
    return (int64_t)scaled;
}

// The fraction of a 32.32 position in single precision (0xFFFFFF80 and up
// round to 1).
float Fraction(int64_t p) {
    return (float)(uint32_t)p * 2.3283064365386963e-10f;
}

// One position, in the order of the single-position path.
float CubicOne(const float* e, float t) {
    const float ym = e[0], y0 = e[1], y1 = e[2], y2 = e[3];
    return ((2 * y1 + ym + 0.5f * (((y2 - ym) + 3 * (y0 - y1)) * t - (y2 + 5 * y0))) * t + 0.5f * (y1 - ym)) *
               t +
           y0;
}

// One position of a group of four, in the order of the grouped path.
float CubicGrouped(const float* e, float t) {
    const float ym = e[0], y0 = e[1], y1 = e[2], y2 = e[3];
    return ((0.5f * t * ((3 * (y0 - y1) - ym) + y2) + ((2 * y1 + ym) - 0.5f * (5 * y0 + y2))) * t +
            0.5f * (y1 - ym)) *
               t +
           y0;
}

} // namespace

void InterpolateTableCubicBlock(float* dst, int32_t count, const float* table, int32_t length, double start,
                                double step) {
    if (count <= 0) return;
    const int64_t s = ToFixed(start), d = ToFixed(step), limit = ToFixed((double)length);
    // The leading positions whose successor stays within the limit, added
    // up in unsigned arithmetic so that no overflow is undefined.
    int32_t n = 0;
    for (uint64_t p = (uint64_t)s; n < count; ++n) {
        const uint64_t next = p + (uint64_t)d;
        if ((int64_t)next > limit) break;
        p = next;
    }
    // One element before the table: the reader's elements k .. k + 3 are
    // table[k - 1] .. table[k + 2].
    const float* base = table - 1;
    uint64_t p = (uint64_t)s;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int32_t j = 0; j < 4; ++j, p += (uint64_t)d)
            dst[i + j] = CubicGrouped(base + (int32_t)((int64_t)p >> 32), Fraction((int64_t)p));
    for (; i < n; ++i, p += (uint64_t)d)
        dst[i] = CubicOne(base + (int32_t)((int64_t)p >> 32), Fraction((int64_t)p));
    if (n < count) std::memset(dst + n, 0, sizeof(float) * (size_t)(count - n));
}

} // namespace kernels::generic

TZ_KERNEL_GENERIC(InterpolateTableCubicBlock);
