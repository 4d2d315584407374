#pragma once
// The solid-colour loops that the rectangle, circle and polygon operations
// call, one instance a blend mode (ZBlendPixels.h says how they are built):
// vertical runs, the horizontal DecContrast run, and the scan-line fill of a
// polygon under the non-zero rule. All clip to the target's clip rectangle,
// draw nothing into a target without 32-bit pixels, and set the target's
// changed flag once when they write.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/ZArray.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"

// One non-horizontal edge of a polygon.
struct ZPolygonEdge {
    int32_t x = 0;         // at the current row, 16.16 fixed point
    int32_t topX = 0;      // the upper end point
    int32_t topY = 0;      // the first row of the edge
    int32_t bottomX = 0;   // the lower end point
    int32_t bottomY = 0;   // the last row (greater than topY)
    int32_t direction = 0; // +1 when the outline runs down along the edge, -1 up
};

using ZPolygonEdgeList = ZAlignedArray<ZPolygonEdge>;

// Adds the edge from a to b unless it is horizontal (x set to its top x).
void AddPolygonEdge(ZPolygonEdgeList& edges, ZPoint a, ZPoint b);

namespace zscan {

// A target the loops can draw into: 32-bit pixels and a size.
inline bool IsDrawable(const ZBitmap& target) {
    return !target.IsEmpty() && target.GetPixels() != nullptr;
}

// Column x from y1 to y2 (either order), clipped. True when it wrote.
template <int32_t M> struct VerticalRun {
    static bool Run(ZBitmap& target, int32_t x, int32_t y1, int32_t y2, const ZColor& color) {
        const ZRect& clip = target.GetClipRect();
        if (!IsDrawable(target) || x < clip.left || x > clip.right) return false;
        const int32_t first = std::max(std::min(y1, y2), clip.top);
        const int32_t last = std::min(std::max(y1, y2), clip.bottom);
        if constexpr (M == kBlendOverlay) {
            // The bitmap has Overlay's run among its own operations.
            target.BlendVerticalSpan(x, y1, y2, color);
            return first <= last;
        }
        const int32_t e = (color.A() * 255 + 255) >> 8;
        for (int32_t y = first; y <= last; ++y)
            BlendMode<M>(target.At(x, y), color, e);
        return first <= last;
    }
};

// The x of an edge on row y (16.16), from its end points.
int32_t EdgeXAtRow(const ZPolygonEdge& edge, int64_t y);

// The scan conversion shared by every mode: calls paint(y, left, right) for
// every span of every visible row, both ends included and clipped.
class ScanConverter {
public:
    // Sorts the edges in place (top y, then x, bottom x, top x).
    ScanConverter(ZPolygonEdgeList& edges, const ZRect& clip);
    template <class Paint> void Run(Paint&& paint);

private:
    // The active edges of the first visible row.
    void StartAt(int64_t y);
    // Spans of row y into `spans` (pairs of columns).
    void Spans(int64_t y);
    void Advance(int64_t y);

    ZPolygonEdgeList& edges;
    ZRect clip;
    ZPolygonEdgeList active;
    int32_t next = 0; // the first edge of the sorted list not yet active
    int64_t row = 0;
    std::vector<int32_t> spans; // kept across rows, so it grows once
};

template <class Paint> void ScanConverter::Run(Paint&& paint) {
    if (edges.Count() <= 0) return;
    StartAt(row);
    while (!active.IsEmpty() && row <= clip.bottom) {
        Spans(row);
        for (size_t i = 0; i + 1 < spans.size(); i += 2)
            paint((int32_t)row, spans[i], spans[i + 1]);
        Advance(row);
        ++row;
    }
}

template <int32_t M> struct ScanFill {
    static void Run(ZBitmap& target, ZPolygonEdgeList& edges, const ZColor& color) {
        if (!IsDrawable(target) || edges.Count() <= 0) return;
        ScanConverter converter(edges, target.GetClipRect());
        bool wrote = false;
        converter.Run([&](int32_t y, int32_t left, int32_t right) {
            BlendSolidRow<M>(target.GetRow(y) + left, right - left + 1, color);
            wrote = true;
        });
        if (wrote) target.SetChanged();
    }
};

// The rows' spans of the thread's last column graph, kept with what made
// them: a graph painted again without a change replays them.
struct ColumnGraphMade {
    bool Same(const ZRect& clip, int32_t x0, const int32_t* tops, int32_t n, int32_t baseline, bool below,
              bool withBaseline) const {
        return valid && clip == madeClip && x0 == madeX0 && baseline == madeBaseline && below == madeBelow &&
               withBaseline == madeWithBaseline && (size_t)n == madeTops.size() &&
               std::memcmp(tops, madeTops.data(), sizeof(int32_t) * (size_t)n) == 0;
    }

    // Each row with spans: its y, where its ends start in ends, its count.
    std::vector<int32_t> rows, ends;
    std::vector<int32_t> madeTops;
    ZRect madeClip;
    int32_t madeX0 = 0, madeBaseline = 0;
    bool madeBelow = false, madeWithBaseline = false, valid = false;
};

// Works out the rows' spans into made (see ColumnGraphSpans).
void MakeColumnGraphSpans(ColumnGraphMade& made, const ZRect& clip, int32_t x0, const int32_t* tops,
                          int32_t n, int32_t baseline, bool below, bool withBaseline);

// The polygon of a horizontal graph sampled once a column: tops[k] at
// column x0 + k for k below n (n at least 2), closed through (x0 + n - 1,
// baseline) and (x0, baseline), every top on one side of the baseline or on
// it. Above and below the baseline's row the scan fill covers column x0 + k
// exactly from tops[k] towards the baseline (an edge between two columns
// crosses a row strictly between them, an upright side on its column, and
// every vertex pixel lies in a span), so each row's spans come from the
// columns that reached it: paintRow(y, ends, count) for each row with spans,
// ends holding count pairs of columns (both ends included, clipped, left to
// right). The baseline's row is all covered too unless a top lies on it
// (then its spans depend on that top's neighbours): with withBaseline false
// it is left out. Rows are walked from the baseline's far side towards it
// when the tops lie below it, so in either case a column once in stays in.
template <class PaintRow>
void ColumnGraphSpans(const ZRect& clip, int32_t x0, const int32_t* tops, int32_t n, int32_t baseline,
                      bool below, bool withBaseline, PaintRow&& paintRow) {
    thread_local ColumnGraphMade made;
    if (!made.Same(clip, x0, tops, n, baseline, below, withBaseline))
        MakeColumnGraphSpans(made, clip, x0, tops, n, baseline, below, withBaseline);
    const int32_t* const rows = made.rows.data();
    const int32_t* const ends = made.ends.data();
    for (size_t r = 0; r < made.rows.size(); r += 3)
        paintRow(rows[r], ends + rows[r + 1], rows[r + 2]);
}

} // namespace zscan

// --- The names the drawing operations call ---

// A vertical run of one mode; Overlay's is ZBitmap::BlendVerticalSpan.
template <int32_t M>
void VerticalLine(ZBitmap& target, int32_t x, int32_t y1, int32_t y2, const ZColor& color) {
    if (zscan::VerticalRun<M>::Run(target, x, y1, y2, color)) target.SetChanged();
}
// The run of a mode chosen at run time (nothing for modes outside 1..26).
void VerticalLineOfMode(int32_t mode, ZBitmap& target, int32_t x, int32_t y1, int32_t y2,
                        const ZColor& color);

// Row y from x1 to x2 (either order) in mode DecContrast, clipped.
void HorizontalLineDecContrast(ZBitmap& target, int32_t x1, int32_t y, int32_t x2, const ZColor& color);

// Fills the polygon of the edge list (sorted in place) with the colour.
template <int32_t M> void ScanFillPolygon(ZBitmap& target, ZPolygonEdgeList& edges, const ZColor& color) {
    zscan::ScanFill<M>::Run(target, edges, color);
}
void ScanFillPolygonOfMode(int32_t mode, ZBitmap& target, ZPolygonEdgeList& edges, const ZColor& color);
