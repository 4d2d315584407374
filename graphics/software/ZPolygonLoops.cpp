#include "graphics/software/ZPolygonLoops.h"

#include <algorithm>

namespace zpolygon {

namespace {

constexpr double kLeftmost = -32768, kRightmost = 32767;

// The part of the closed outline on one side of a line x = bound or y =
// bound (keeping the lower side when below is set), corners added where the
// outline crosses it. Winding numbers on the kept side stay as they were.
Outline CutAt(const Outline& in, bool onX, double bound, bool below) {
    Outline out;
    const size_t n = in.size();
    auto coordinate = [&](const ZPointD& p) { return onX ? p.x : p.y; };
    auto kept = [&](const ZPointD& p) { return below ? coordinate(p) <= bound : coordinate(p) >= bound; };
    auto crossing = [&](const ZPointD& a, const ZPointD& b) {
        const double t = (bound - coordinate(a)) / (coordinate(b) - coordinate(a));
        ZPointD c{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        (onX ? c.x : c.y) = bound;
        return c;
    };
    for (size_t i = 0; i < n; ++i) {
        const ZPointD& previous = in[(i + n - 1) % n];
        const ZPointD& current = in[i];
        if (kept(current)) {
            if (!kept(previous)) out.push_back(crossing(previous, current));
            out.push_back(current);
        } else if (kept(previous)) {
            out.push_back(crossing(previous, current));
        }
    }
    return out;
}

} // namespace

bool FitsFixedPoint(const ZPoint* vertices, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (vertices[i].x < kLeftmost || vertices[i].x > kRightmost) return false;
    return true;
}

void BuildEdges(ZPolygonEdgeList& edges, const ZPoint* vertices, int32_t count) {
    if (count <= 0) return;
    ZPoint previous = vertices[count - 1];
    for (int32_t i = 0; i < count; ++i) {
        AddPolygonEdge(edges, previous, vertices[i]);
        previous = vertices[i];
    }
}

void BuildEdges(ZPolygonEdgeList& edges, const Outline& outline) {
    bool fits = true;
    for (const ZPointD& p : outline)
        fits = fits && p.x >= kLeftmost && p.x <= kRightmost && p.y >= INT32_MIN && p.y <= INT32_MAX;
    Outline cut = outline;
    if (!fits) {
        cut = CutAt(cut, true, kLeftmost, false);
        cut = CutAt(cut, true, kRightmost, true);
        cut = CutAt(cut, false, INT32_MIN, false);
        cut = CutAt(cut, false, INT32_MAX, true);
    }
    std::vector<ZPoint> vertices;
    vertices.reserve(cut.size());
    for (const ZPointD& p : cut)
        vertices.push_back({zpixel::TruncToInt(p.x), zpixel::TruncToInt(p.y)});
    BuildEdges(edges, vertices.data(), (int32_t)vertices.size());
}

void BuildEdges(ZPolygonEdgeList& edges, const ZPointArray& points, const ZPoint& offset) {
    std::vector<ZPoint> moved;
    bool fits = true;
    for (const ZPoint& p : points) {
        const int64_t x = (int64_t)p.x + offset.x, y = (int64_t)p.y + offset.y;
        fits = fits && x >= -32768 && x <= 32767 && y >= INT32_MIN && y <= INT32_MAX;
        moved.push_back({(int32_t)x, (int32_t)y});
    }
    if (fits) {
        BuildEdges(edges, moved.data(), (int32_t)moved.size());
        return;
    }
    Outline outline;
    for (const ZPoint& p : points)
        outline.push_back({(double)((int64_t)p.x + offset.x), (double)((int64_t)p.y + offset.y)});
    BuildEdges(edges, outline);
}

void BuildEdges(ZPolygonEdgeList& edges, const ZPointDArray& points, const ZPoint& offset) {
    Outline outline;
    for (const ZPointD& p : points) {
        const double x = std::trunc(p.x + offset.x), y = std::trunc(p.y + offset.y);
        if (!(x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)) return;
        outline.push_back({x, y});
    }
    BuildEdges(edges, outline);
}

bool ColumnGraphTops(const ZPointDArray& points, const ZPoint& offset, std::vector<int32_t>& tops,
                     int32_t& x0, int32_t& baseline, bool& below, bool& touches) {
    const int32_t m = points.Count();
    if (m < 4) return false;
    // As BuildEdges takes them: truncated after the offset, inside the band.
    auto vertex = [&](const ZPointD& p, ZPoint& v) {
        const double x = std::trunc(p.x + offset.x), y = std::trunc(p.y + offset.y);
        if (!(x >= kLeftmost && x <= kRightmost && y >= INT32_MIN && y <= INT32_MAX)) return false;
        v = ZPoint{(int32_t)x, (int32_t)y};
        return true;
    };
    ZPoint right, left, v;
    if (!vertex(points[m - 2], right) || !vertex(points[m - 1], left) || right.y != left.y) return false;
    const int32_t n = m - 2;
    tops.resize((size_t)n);
    if (!vertex(points[0], v)) return false;
    x0 = v.x;
    // The same test as vertex's, on the sums: trunc(s) lies in [lo, hi]
    // exactly when lo - 1 < s < hi + 1, which a sum that is not a number
    // fails, and inside it the conversion truncates as trunc does.
    const double dx = offset.x, dy = offset.y;
    int32_t* const out = tops.data();
    int32_t high = INT32_MIN, low = INT32_MAX;
    for (int32_t k = 0; k < n; ++k) {
        const double x = points[k].x + dx, y = points[k].y + dy;
        if (!(x > kLeftmost - 1 && x < kRightmost + 1 && y > INT32_MIN - 1.0 && y < INT32_MAX + 1.0))
            return false;
        if ((int32_t)x != (int64_t)x0 + k) return false;
        const int32_t top = (int32_t)y;
        out[k] = top;
        high = std::max(high, top), low = std::min(low, top);
    }
    const bool above = high <= left.y, under = low >= left.y;
    // With every top on one side, one on the baseline is that side's end.
    touches = high == left.y || low == left.y;
    if (left.x != x0 || right.x != (int64_t)x0 + n - 1 || !(above || under)) return false;
    baseline = left.y;
    below = !above;
    return true;
}

} // namespace zpolygon
