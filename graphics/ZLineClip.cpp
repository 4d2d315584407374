/*
 * Cuts a segment in place, first at the left and right edges, then at the top and bottom. Outcodes
 * reject a segment with both ends beyond one edge, and that same rejection keeps every divisor in
 * the later cuts from being zero.
 */
#include "graphics/ZLineClip.h"

#include <cstdint>
#include <utility>

namespace {

int32_t Outcode(const ZRect& r, const ZPoint& p) {
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) |
           (p.y > r.bottom ? 8 : 0);
}

// (factor1 * factor2) / divisor, truncated toward zero. The quotient itself
// may pass 32 bits (a point 2^31 beyond an edge); the cut point it leads to
// lies between the two points.
int64_t Cut(int64_t factor1, int64_t factor2, int64_t divisor) {
    // Each factor is a difference of two 32-bit coordinates, so the product can come near 2^64,
    // too much for int64_t.
    return (int64_t)((__int128)factor1 * factor2 / divisor);
}

} // namespace

bool ClipLineToRect(const ZRect& r, ZPoint& a, ZPoint& b) {
    if (r.right < r.left || r.bottom < r.top) return false;
    if (a.x > b.x) std::swap(a, b);
    ZPoint& p = a;
    ZPoint& q = b;
    if (Outcode(r, p) & Outcode(r, q)) return false;
    const int32_t across = Outcode(r, p) | Outcode(r, q);
    // After the swap only a can be left of the rectangle. With left 0, (-5,0)-(5,10) gives y = 0 +
    // 10 * 5 / 10 = 5.
    if (across & 1) {
        p.y = (int32_t)(p.y + Cut((int64_t)q.y - p.y, (int64_t)r.left - p.x, (int64_t)q.x - p.x));
        p.x = r.left;
    }
    if (across & 2) {
        q.y = (int32_t)(q.y - Cut((int64_t)q.y - p.y, (int64_t)q.x - r.right, (int64_t)q.x - p.x));
        q.x = r.right;
    }
    // The side cuts changed y, so both ends may now be above or below: in 0..10, (-10,5)-(10,25)
    // becomes (0,15)-(10,25).
    if (Outcode(r, p) & Outcode(r, q)) return false;
    const int32_t down = Outcode(r, p) | Outcode(r, q);
    if (down & 4) {
        if (p.y < r.top) {
            p.x = (int32_t)(p.x + Cut((int64_t)r.top - p.y, (int64_t)q.x - p.x, (int64_t)q.y - p.y));
            p.y = r.top;
        } else {
            q.x = (int32_t)(q.x + Cut((int64_t)q.x - p.x, (int64_t)r.top - q.y, (int64_t)q.y - p.y));
            q.y = r.top;
        }
    }
    if (down & 8) {
        if (p.y > r.bottom) {
            // Here q.y - p.y is negative, so the subtraction moves p.x towards q.x.
            p.x = (int32_t)(p.x - Cut((int64_t)q.x - p.x, (int64_t)p.y - r.bottom, (int64_t)q.y - p.y));
            p.y = r.bottom;
        } else {
            q.x = (int32_t)(q.x - Cut((int64_t)q.x - p.x, (int64_t)q.y - r.bottom, (int64_t)q.y - p.y));
            q.y = r.bottom;
        }
    }
    return true;
}
