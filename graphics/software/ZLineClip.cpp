/*
 * Cuts a segment to a rectangle in place, once in exact integer arithmetic and once in doubles, by
 * the same steps. The ends are first put in order of x, then outcodes reject a segment wholly
 * beyond one edge. The side cuts come next and can change y, so the codes are taken again before
 * the top and bottom cuts.
 */
#include "graphics/software/ZLineClip.h"

#include <cstdint>
#include <utility>

namespace {

// a * b / c with the product formed exactly (the factors are differences of
// 32-bit values), truncated toward zero; the callers' results lie between
// two 32-bit coordinates.
int64_t Cut(int64_t a, int64_t b, int64_t c) {
    // Two differences of 32-bit values can multiply to nearly 2^64, beyond int64_t.
    return (int64_t)((__int128)a * b / c);
}

// One bit for each edge crossed, the edges themselves counting as inside. A bit shared by both
// ends means the whole segment lies beyond that edge.
template <class Rect, class Point> int OutCode(const Rect& r, const Point& p) {
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) |
           (p.y > r.bottom ? 8 : 0);
}

} // namespace

bool ClipLineToRect(const ZRect& r, ZPoint& first, ZPoint& second) {
    if (r.right < r.left || r.bottom < r.top) return false;
    if (first.x > second.x) std::swap(first, second);
    ZPoint& p = first;
    ZPoint& q = second;
    int codeP = OutCode(r, p), codeQ = OutCode(r, q);
    if (codeP & codeQ) return false;
    int u = codeP | codeQ;
    if (u & 1) {
        // After the ordering and rejection only p can be left of the rectangle, so q.x - p.x is
        // positive. With left 0, (-10, 0) to (10, 5) gives y = 0 + 5 * 10 / 20 = 2.
        p.y = (int32_t)(p.y + Cut((int64_t)q.y - p.y, (int64_t)r.left - p.x, (int64_t)q.x - p.x));
        p.x = r.left;
    }
    if (u & 2) {
        q.y = (int32_t)(q.y - Cut((int64_t)q.y - p.y, (int64_t)q.x - r.right, (int64_t)q.x - p.x));
        q.x = r.right;
    }
    // A segment may pass outside a corner: in a 0 to 10 square, (-10, 8) to (2, 20) is cut to
    // start at (0, 18), and both ends are then below.
    codeP = OutCode(r, p);
    codeQ = OutCode(r, q);
    if (codeP & codeQ) return false;
    u = codeP | codeQ;
    if (u & 4) {
        if (p.y < r.top) {
            p.x = (int32_t)(p.x + Cut((int64_t)r.top - p.y, (int64_t)q.x - p.x, (int64_t)q.y - p.y));
            p.y = r.top;
        } else {
            q.x = (int32_t)(q.x + Cut((int64_t)q.x - p.x, (int64_t)r.top - q.y, (int64_t)q.y - p.y));
            q.y = r.top;
        }
    }
    if (u & 8) {
        if (p.y > r.bottom) {
            // The divisor is negative here, so subtracting moves x towards q: (0, 20) to (10, 0)
            // with bottom 10 gives 0 - 10 * 10 / -20 = 5.
            p.x = (int32_t)(p.x - Cut((int64_t)q.x - p.x, (int64_t)p.y - r.bottom, (int64_t)q.y - p.y));
            p.y = r.bottom;
        } else {
            q.x = (int32_t)(q.x - Cut((int64_t)q.x - p.x, (int64_t)q.y - r.bottom, (int64_t)q.y - p.y));
            q.y = r.bottom;
        }
    }
    return true;
}

bool ClipLineToRectF(const ZRectD& r, ZPointD& first, ZPointD& second) {
    // Unlike the integer version, a rectangle of zero width or height is empty here.
    if (r.left + 1e-10 >= r.right || r.top + 1e-10 >= r.bottom) return false;
    if (first.x > second.x) std::swap(first, second);
    ZPointD& p = first;
    ZPointD& q = second;
    int codeP = OutCode(r, p), codeQ = OutCode(r, q);
    if (codeP & codeQ) return false;
    int u = codeP | codeQ;
    if (u & 1) {
        p.y = ((q.y - p.y) * (r.left - p.x)) / (q.x - p.x) + p.y;
        p.x = r.left;
    }
    if (u & 2) {
        q.y = ((p.y - q.y) * (q.x - r.right)) / (q.x - p.x) + q.y;
        q.x = r.right;
    }
    codeP = OutCode(r, p);
    codeQ = OutCode(r, q);
    if (codeP & codeQ) return false;
    u = codeP | codeQ;
    if (u & 4) {
        if (p.y < r.top) {
            p.x = ((r.top - p.y) * (q.x - p.x)) / (q.y - p.y) + p.x;
            p.y = r.top;
        } else {
            q.x = ((q.x - p.x) * (r.top - q.y)) / (q.y - p.y) + q.x;
            q.y = r.top;
        }
    }
    if (u & 8) {
        if (p.y > r.bottom) {
            p.x = ((q.x - p.x) * (p.y - r.bottom)) / (p.y - q.y) + p.x;
            p.y = r.bottom;
        } else {
            q.x = ((q.x - p.x) * (q.y - r.bottom)) / (p.y - q.y) + q.x;
            q.y = r.bottom;
        }
    }
    return true;
}
