#include "graphics/software/ZScanFill.h"

#include <algorithm>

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
    const int64_t dx = (int64_t)edge.bottomX - edge.topX, dy = (int64_t)edge.bottomY - edge.topY;
    int64_t product, run;
    // In 64 bits when the product fits, as it does for any edge of a
    // bitmap's size; else in 128.
    if (!__builtin_mul_overflow(dx, y - edge.topY, &product) && !__builtin_mul_overflow(product, 65536, &run))
        run /= dy;
    else
        run = (int64_t)((__int128)dx * (y - edge.topY) * 65536 / dy);
    const int64_t x = (int64_t)edge.topX * 65536 + run;
    // Kept as 32 bits, as the 16.16 form holds it.
    return (int32_t)(uint32_t)x;
}

void MakeColumnGraphSpans(ColumnGraphMade& made, const ZRect& clip, int32_t x0, const int32_t* tops,
                          int32_t n, int32_t baseline, bool below, bool withBaseline) {
    made.rows.clear(), made.ends.clear();
    made.madeTops.assign(tops, tops + n);
    made.madeClip = clip, made.madeX0 = x0, made.madeBaseline = baseline;
    made.madeBelow = below, made.madeWithBaseline = withBaseline, made.valid = true;
    const int64_t cl = std::max<int64_t>(x0, clip.left),
                  cr = std::min<int64_t>((int64_t)x0 + n - 1, clip.right);
    if (cl > cr) return;
    int64_t far = baseline;
    for (int64_t x = cl; x <= cr; ++x)
        far = below ? std::max<int64_t>(far, tops[x - x0]) : std::min<int64_t>(far, tops[x - x0]);
    // Rows from the first one a column reaches to the baseline, in the clip.
    const int64_t first = below ? std::min<int64_t>(far, clip.bottom) : std::max<int64_t>(far, clip.top);
    const int64_t end = withBaseline ? baseline : below ? (int64_t)baseline + 1 : (int64_t)baseline - 1;
    const int64_t last = below ? std::max<int64_t>(end, clip.top) : std::min<int64_t>(end, clip.bottom);
    if (below ? first < last : first > last) return;
    const int64_t rows = (below ? first - last : last - first) + 1;
    const size_t columns = (size_t)(cr - cl + 1);
    // Each column under the row it comes in at (the first row for those in
    // from the start), in column order. Kept across calls, so a graph
    // painted again allocates nothing.
    thread_local std::vector<int32_t> start, order, at, runs, next;
    start.assign((size_t)rows + 1, 0);
    order.resize(columns);
    auto step = [&](int64_t x) {
        const int64_t t = tops[x - x0];
        return below ? first - std::min<int64_t>(t, first) : std::max<int64_t>(t, first) - first;
    };
    for (int64_t x = cl; x <= cr; ++x)
        if (step(x) < rows) ++start[(size_t)step(x) + 1];
    for (int64_t r = 0; r < rows; ++r)
        start[(size_t)r + 1] += start[(size_t)r];
    at.assign(start.begin(), start.end() - 1);
    for (int64_t x = cl; x <= cr; ++x)
        if (step(x) < rows) order[(size_t)at[(size_t)step(x)]++] = (int32_t)x;
    // The runs of the columns in so far, as pairs of ends, merged with each
    // row's new columns; no more runs than columns. The two buffers take
    // turns through plain pointers: swapping the thread's vectors each row
    // went through memory.
    runs.resize(2 * columns + 2);
    next.resize(2 * columns + 2);
    int32_t* current = runs.data();
    int32_t* other = next.data();
    const int32_t* const starts = start.data();
    const int32_t* const columnsIn = order.data();
    size_t count = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const int32_t* in = columnsIn + starts[r];
        const int32_t* const end = columnsIn + starts[r + 1];
        if (in != end) {
            int32_t* const out = other;
            size_t made = 0;
            auto add = [&](int32_t a, int32_t b) __attribute__((always_inline)) {
                if (made && (int64_t)out[made - 1] + 1 >= a)
                    out[made - 1] = std::max(out[made - 1], b);
                else
                    out[made] = a, out[made + 1] = b, made += 2;
            };
            size_t i = 0;
            for (; in != end; ++in) {
                const int32_t column = *in;
                for (; i < count && current[i] < column; i += 2)
                    add(current[i], current[i + 1]);
                add(column, column);
            }
            for (; i < count; i += 2)
                add(current[i], current[i + 1]);
            std::swap(current, other);
            count = made;
        }
        if (count) {
            made.rows.insert(made.rows.end(), {(int32_t)(below ? first - r : first + r),
                                               (int32_t)made.ends.size(), (int32_t)(count / 2)});
            made.ends.insert(made.ends.end(), current, current + count);
        }
    }
}

namespace {

// Appends without the general insertion's bookkeeping.
void Append(ZPolygonEdgeList& list, const ZPolygonEdge& edge) {
    const int32_t n = list.Count();
    list.SetCount(n + 1);
    list[n] = edge;
}

int32_t Weight(const ZPolygonEdge& edge, int64_t y) {
    return y == edge.topY || y == edge.bottomY ? edge.direction : 2 * edge.direction;
}

// Stable, by x. From one row to the next the active list is nearly in order,
// so an insertion pass does it in about one step an edge; a list whose edges
// cross each other wholesale goes to the merge sort once the pass has moved
// more than a few steps an edge.
void SortByX(ZPolygonEdgeList& list) {
    ZPolygonEdge* e = list.Data();
    const int32_t n = list.Count();
    int64_t budget = 8 * (int64_t)n + 64;
    for (int32_t i = 1; i < n; ++i) {
        if (e[i - 1].x <= e[i].x) continue;
        const ZPolygonEdge moving = e[i];
        int32_t j = i;
        for (; j > 0 && e[j - 1].x > moving.x; --j)
            e[j] = e[j - 1];
        e[j] = moving;
        budget -= i - j;
        if (budget < 0) {
            std::stable_sort(e, e + n,
                             [](const ZPolygonEdge& a, const ZPolygonEdge& b) { return a.x < b.x; });
            return;
        }
    }
}

} // namespace

ScanConverter::ScanConverter(ZPolygonEdgeList& edges, const ZRect& clip) : edges(edges), clip(clip) {
    std::stable_sort(edges.begin(), edges.end(), [](const ZPolygonEdge& a, const ZPolygonEdge& b) {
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
        Append(active, edge);
    }
    SortByX(active);
}

void ScanConverter::Spans(int64_t y) {
    spans.clear();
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
            spans.push_back((int32_t)left);
            spans.push_back((int32_t)end);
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
        Append(active, edge);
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
