/*
 * Clips a segment in double precision by moving its end points onto the edges they lie beyond.
 * Each division follows a test that the two ends are not both beyond that edge, so its divisor is
 * not zero.
 */
#include "graphics/ZLineClipF.h"

#include <utility>

namespace {

int OutCodeF(const ZRectD& r, const ZPointD& p) {
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) |
           (p.y > r.bottom ? 8 : 0);
}

} // namespace

bool ClipLineToRectF(const ZRectD& r, ZPointD& first, ZPointD& second) {
    // Unlike the integer form, a rectangle with equal edges counts as empty here.
    if (r.left + 1e-10 >= r.right || r.top + 1e-10 >= r.bottom) return false;
    if (first.x > second.x) std::swap(first, second);
    ZPointD& p = first;
    ZPointD& q = second;
    int codeP = OutCodeF(r, p), codeQ = OutCodeF(r, q);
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
    // A side cut assigns the edge value itself to x, so rounding cannot bring a left or right bit
    // back; only y needs a new judgement.
    codeP = OutCodeF(r, p);
    codeQ = OutCodeF(r, q);
    if (codeP & codeQ) return false;
    u = codeP | codeQ;
    if (u & 4) {
        if (p.y < r.top) {
            // With top 0, (4,-2)-(8,6) gives x = 2 * 4 / 8 + 4 = 5.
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
