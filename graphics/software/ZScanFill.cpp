#include "graphics/software/ZScanFill.h"

void AddPolygonEdge(ZPolygonEdgeList& edges, ZPoint a, ZPoint b) {
    if (a.y == b.y) return;
    const bool down = a.y < b.y;
    const ZPoint top = down ? a : b, bottom = down ? b : a;
    ZPolygonEdge edge;
    edge.topX = top.x;
    edge.topY = top.y;
    edge.bottomX = bottom.x;
    edge.bottomY = bottom.y;
    edge.direction = down ? 1 : -1;
    edge.x = (int32_t)((uint32_t)top.x << 16);
    edges.Add(edge);
}

namespace zscan {

int32_t EdgeXAtRow(const ZPolygonEdge& edge, int64_t y) {
    const __int128 run = (__int128)((int64_t)edge.bottomX - edge.topX) * (y - edge.topY) * 65536;
    const int64_t x = (int64_t)edge.topX * 65536 + (int64_t)(run / ((int64_t)edge.bottomY - edge.topY));
    // Kept as 32 bits, as the 16.16 form holds it.
    return (int32_t)(uint32_t)x;
}

namespace {

int32_t Weight(const ZPolygonEdge& edge, int64_t y) {
    return y == edge.topY || y == edge.bottomY ? edge.direction : 2 * edge.direction;
}

void SortByX(ZPolygonEdgeList& list) {
    list.Sort([](const ZPolygonEdge& a, const ZPolygonEdge& b) { return a.x < b.x; });
}

} // namespace

ScanConverter::ScanConverter(ZPolygonEdgeList& edges, const ZRect& clip) : edges(edges), clip(clip) {
    edges.Sort([](const ZPolygonEdge& a, const ZPolygonEdge& b) {
        if (a.topY != b.topY) return a.topY < b.topY;
        if (a.x != b.x) return a.x < b.x;
        if (a.bottomX != b.bottomX) return a.bottomX < b.bottomX;
        return a.topX < b.topX;
    });
    if (edges.Count() > 0) row = edges[0].topY;
}

void ScanConverter::StartAt(int64_t y) {
    // Rows above the clip paint nothing, and x comes from the end points on
    // every row: start at the first visible row without walking the others.
    row = std::max<int64_t>(y, clip.top);
    active.Clear();
    next = 0;
    for (; next < edges.Count() && edges[next].topY <= row; ++next) {
        ZPolygonEdge edge = edges[next];
        if (edge.bottomY < row) continue;
        edge.x = EdgeXAtRow(edge, row);
        active.Add(edge);
    }
    SortByX(active);
}

void ScanConverter::Spans(int64_t y) {
    spans.Clear();
    const int32_t n = active.Count();
    int64_t lower = clip.left;
    for (int32_t k = 0; k < n;) {
        const int64_t left = std::max(lower, ((int64_t)active[k].x + 0xFFFF) >> 16);
        if (left > clip.right) return;
        int32_t sum = Weight(active[k], y), m = k + 1;
        for (; m < n; ++m) {
            sum += Weight(active[m], y);
            if (sum == 0) break;
        }
        // An outline that is not closed has no closing edge: the row ends.
        if (m >= n) return;
        const int64_t right = (int64_t)active[m].x >> 16;
        if (right >= clip.left) {
            const int64_t end = std::max(left, std::min<int64_t>(right, clip.right));
            spans.Add((int32_t)left);
            spans.Add((int32_t)end);
            lower = end + 1;
        } else {
            lower = left;
        }
        k = m + 1;
    }
}

void ScanConverter::Advance(int64_t y) {
    int32_t kept = 0;
    for (int32_t i = 0; i < active.Count(); ++i) {
        if (y >= active[i].bottomY) continue;
        active[kept] = active[i];
        active[kept].x = EdgeXAtRow(active[kept], y + 1);
        ++kept;
    }
    active.SetCount(kept);
    for (; next < edges.Count() && edges[next].topY == y + 1; ++next) {
        ZPolygonEdge edge = edges[next];
        edge.x = EdgeXAtRow(edge, y + 1);
        active.Add(edge);
    }
    SortByX(active);
}

} // namespace zscan

void VerticalLineOfMode(int32_t mode, ZBitmap& target, int32_t x, int32_t y1, int32_t y2,
                        const ZColor& color) {
    static constexpr auto table = ZModeTable<zscan::VerticalRun>;
    if (IsDrawingMode(mode) && table[mode - 1](target, x, y1, y2, color)) target.SetChanged();
}

void HorizontalLineDecContrast(ZBitmap& target, int32_t x1, int32_t y, int32_t x2, const ZColor& color) {
    const ZRect& clip = target.GetClipRect();
    if (!zscan::IsDrawable(target) || y < clip.top || y > clip.bottom) return;
    const int32_t first = std::max(std::min(x1, x2), clip.left);
    const int32_t last = std::min(std::max(x1, x2), clip.right);
    if (first > last) return;
    ZColor* row = target.GetRow(y);
    for (int32_t x = first; x <= last; ++x)
        BlendDecContrast(row[x], color, color.A());
    target.SetChanged();
}

void ScanFillPolygonOfMode(int32_t mode, ZBitmap& target, ZPolygonEdgeList& edges, const ZColor& color) {
    static constexpr auto table = ZModeTable<zscan::ScanFill>;
    if (IsDrawingMode(mode)) table[mode - 1](target, edges, color);
}
