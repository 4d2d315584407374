#pragma once
// The filled triangle and polygons of the software drawer: each only builds
// the edge list of its outline and hands it to the scan fill of its mode
// (ZScanFill.h), one template over the mode for every family.
//
// The scan fill keeps an edge's x in 16.16 fixed point, so columns outside
// -32768..32767 would wrap: an outline reaching beyond them is first cut in
// double precision to that band (and to the 32-bit rows), which leaves the
// pixels inside a bitmap as they were but for one pixel along edges that
// leave the band.

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZPixelMath.h"
#include "graphics/software/ZScanFill.h"

namespace zpolygon {

// Vertices of a closed outline, offset already added.
using Outline = std::vector<ZPointD>;

// Builds the edges of the closed outline, last vertex to first, then first
// to second and on, each vertex truncated toward zero; cuts the outline to
// the band first when it reaches beyond it.
void BuildEdges(ZPolygonEdgeList& edges, const Outline& outline);

// The outline's edges from integer vertices that need no cut.
void BuildEdges(ZPolygonEdgeList& edges, const ZPoint* vertices, int32_t count);

// True when every vertex lies in the band the 16.16 x holds.
bool FitsFixedPoint(const ZPoint* vertices, int32_t count);

// The edges of a polygon's outline, each vertex moved by the offset (sums in
// 64 bits). Double vertices are truncated toward zero; one that is not finite
// or whose sum leaves the 32-bit range gives no edges, so nothing is filled.
// Both drawers fill polygons from these, so they cover the same pixels.
void BuildEdges(ZPolygonEdgeList& edges, const ZPointArray& points, const ZPoint& offset);
void BuildEdges(ZPolygonEdgeList& edges, const ZPointDArray& points, const ZPoint& offset);

} // namespace zpolygon

// Fills the triangle of the three points through the mode's scan fill.
template <int32_t M> struct FillTriangleLoop {
    static void Run(ZBitmap& target, const ZPoint (&points)[3], const ZColor& color) {
        // The sides third to first, first to second, second to third.
        ZPolygonEdgeList edges;
        if (zpolygon::FitsFixedPoint(points, 3)) {
            zpolygon::BuildEdges(edges, points, 3);
        } else {
            zpolygon::Outline outline;
            for (const ZPoint& p : points)
                outline.push_back({(double)p.x, (double)p.y});
            zpolygon::BuildEdges(edges, outline);
        }
        ScanFillPolygon<M>(target, edges, color);
    }
};

// The polygon of the points moved by the offset, through the mode's scan fill.
template <int32_t M> struct FillPolygonLoop {
    static void Run(ZBitmap& target, const ZPointArray& points, const ZPoint& offset, const ZColor& color) {
        ZPolygonEdgeList edges;
        zpolygon::BuildEdges(edges, points, offset);
        ScanFillPolygon<M>(target, edges, color);
    }
};

namespace zpolygon {

// The tops of a horizontal graph's outline that ZScanFill's ColumnGraphSpans
// fills: vertices (after the offset and truncation) one a column, then the
// last column and the first on one row, every top on one side of that row or
// on it (touches set when one is), nothing the band would cut. False for any
// other outline.
bool ColumnGraphTops(const ZPointDArray& points, const ZPoint& offset, std::vector<int32_t>& tops,
                     int32_t& x0, int32_t& baseline, bool& below, bool& touches);

} // namespace zpolygon

template <int32_t M> struct FillPolygonFLoop {
    static void Run(ZBitmap& target, const ZPointDArray& points, const ZPoint& offset, const ZColor& color) {
        // A graph of one value a column (the envelope's and other filled
        // curves) takes its rows' spans from the columns, not a scan of edges.
        thread_local std::vector<int32_t> tops;
        int32_t x0 = 0, baseline = 0;
        bool below = false, touches = false;
        if (zscan::IsDrawable(target) &&
            zpolygon::ColumnGraphTops(points, offset, tops, x0, baseline, below, touches)) {
            bool wrote = false;
            auto paint = [&](int32_t y, int32_t left, int32_t right) {
                BlendSolidRow<M>(target.GetRow(y) + left, right - left + 1, color);
                wrote = true;
            };
            auto paintRow = [&](int32_t y, const int32_t* ends, int32_t count) {
                BlendSolidSpans<M>(target.GetRow(y), ends, count, color);
                wrote = true;
            };
            const ZRect& clip = target.GetClipRect();
            zscan::ColumnGraphSpans(clip, x0, tops.data(), (int32_t)tops.size(), baseline, below, !touches,
                                    paintRow);
            // A top on the baseline leaves that row's spans to the edges
            // that end there (a run of such tops is not all covered).
            if (touches && baseline >= clip.top && baseline <= clip.bottom) {
                ZPolygonEdgeList edges;
                zpolygon::BuildEdges(edges, points, offset);
                zscan::ScanConverter(edges, ZRect{clip.left, baseline, clip.right, baseline}).Run(paint);
            }
            if (wrote) target.SetChanged();
            return;
        }
        ZPolygonEdgeList edges;
        zpolygon::BuildEdges(edges, points, offset);
        ScanFillPolygon<M>(target, edges, color);
    }
};
