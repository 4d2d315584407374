// The circles, triangle, polygons and horizontal graphs of the software
// drawer.

#include "base/ZException.h"
#include "graphics/ZPixelMath.h"
#include "graphics/software/ZCircleLoops.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZPolygonLoops.h"
#include "graphics/software/ZShapeDevice.h"
#include "graphics/software/ZShapeStamps.h"

namespace {

// The device's ellipse around the centre, its box held inside 32 bits; false
// when the device failed.
bool DeviceCircle(ZBitmap& target, ZPoint c, int32_t r, const ZColor& color, ZShapeBrush brush) {
    return DrawShapeThroughDevice(target, color, brush, [&](ZDeviceContext& dc) {
        // The sums are formed in 64 bits and then clamped, because 32-bit ones could wrap: centre
        // 2147483600 with radius 100 gives 2147483700, which is held at 2147483647.
        dc.Ellipse(zpixel::ClampToInt32((int64_t)c.x - r), zpixel::ClampToInt32((int64_t)c.y - r),
                   zpixel::ClampToInt32((int64_t)c.x + r), zpixel::ClampToInt32((int64_t)c.y + r));
    });
}

// Gives a curve back with the count it had, whatever happens while it is
// extended.
class CurveRestorer {
public:
    // Has to be built before the first point is appended, since the count taken here is the length
    // the curve returns to. The curve is held by reference and must outlive this object.
    explicit CurveRestorer(ZPointDArray& curve) : curve(curve), count(curve.Count()) {}
    ~CurveRestorer() {
        // Points leave from the end, so the caller's own points keep their places and values.
        while (curve.Count() > count)
            curve.RemoveAt(curve.Count() - 1);
        // A destructor that lets an exception out ends the program, so a failure to shrink stops
        // here.
        try {
            curve.FitCapacity();
        } catch (...) {
            // Keeping the larger storage is harmless.
        }
    }
    CurveRestorer(const CurveRestorer&) = delete;
    CurveRestorer& operator=(const CurveRestorer&) = delete;

private:
    ZPointDArray& curve;
    int32_t count;
};

void AppendPoint(ZPointDArray& curve, ZPointD point) {
    curve.Reserve(curve.Count() + 1);
    curve.Add(point);
}

} // namespace

// Tries the cheapest way first: a ring already made, the device's ellipse when system curves are
// on, a ring stamp, and last the pixel loop. Each way that handles the circle returns, so it is
// never blended twice.
void ZDrawerToZBitmap::Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::Circle", [&] {
        // Markers: the ring of their radius as made before, first.
        if (mode == kBlendAlphaBlend && !useSystemCurves && target &&
            zstamp::PaintMadeRing(*target, centre, radius, color))
            return;
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        // A device failure gives false and falls through, so the circle is still drawn by the
        // stamp or the loop.
        if (useSystemCurves && ShapeTakesDevicePath(mode, color, *into) &&
            DeviceCircle(*into, centre, radius, color, ZShapeBrush::kHollow))
            return;
        // Stamps serve only circles whose whole square is inside the clip. One that crosses the
        // edge goes on to the loop, which tests each pixel against the clip.
        if (mode == kBlendAlphaBlend && zscan::IsDrawable(*into) &&
            zstamp::SquareInsideClip(into->GetClipRect(), centre, radius)) {
            if (const zstamp::RingStamp* stamp = zstamp::GetRingStamp(radius)) {
                // Returns even when PaintRing painted nothing: the stamp has settled the matter
                // and only the changed mark depends on the result.
                if (zstamp::PaintRing(*into, *stamp, centre, color)) into->SetChanged();
                return;
            }
        }
        static constexpr auto loops = ZModeTable<CircleLoop>;
        if (loops[mode - 1](*into, centre, radius, color)) into->SetChanged();
    });
}

// Takes the same steps as Circle, with disc stamps and a solid brush.
void ZDrawerToZBitmap::FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::FillCircle", [&] {
        if (mode == kBlendAlphaBlend && !useSystemCurves && target &&
            zstamp::PaintMadeDisc(*target, centre, radius, color))
            return;
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        if (useSystemCurves && ShapeTakesDevicePath(mode, color, *into) &&
            DeviceCircle(*into, centre, radius, color, ZShapeBrush::kSolid))
            return;
        // Markers and handles: the disc of their radius from its table.
        if (mode == kBlendAlphaBlend && zscan::IsDrawable(*into) &&
            zstamp::SquareInsideClip(into->GetClipRect(), centre, radius)) {
            if (const zstamp::DiscStamp* stamp = zstamp::GetDiscStamp(radius)) {
                if (zstamp::PaintDisc(*into, *stamp, centre, color)) into->SetChanged();
                return;
            }
        }
        static constexpr auto loops = ZModeTable<FillCircleLoop>;
        // A radius of 0 or less that gets this far paints nothing. For 0, DiscHalfWidth finds 0 -
        // 0.25 below zero and returns -1; for -3 the first row is at least 3 and the last at most
        // -3.
        if (loops[mode - 1](*into, centre, radius, color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::DrawSmallShapes(const ZSmallShape* shapes, int32_t count, ZBlendMode mode) {
    // The made stamps are for alpha blending without system curves, as in Circle; other calls go
    // to the base class whole.
    if (mode != kBlendAlphaBlend || useSystemCurves) {
        ZDrawer::DrawSmallShapes(shapes, count, mode);
        return;
    }
    CatchAll("ZDrawerToZBitmap::DrawSmallShapes", [&] {
        // PaintMadeShapes returns how many shapes it handled from the front, and the base call
        // then takes one more, so every round advances and the drawing order is kept. With five
        // shapes and the third not made yet, it handles two, the base draws the third, and the
        // next round starts at the fourth.
        for (int32_t i = 0; i < count;) {
            if (target) i += zstamp::PaintMadeShapes(*target, shapes + i, count - i);
            // One not made yet (its call makes it) or not in the clip.
            if (i < count) ZDrawer::DrawSmallShapes(shapes + i++, 1, mode);
        }
    });
}

void ZDrawerToZBitmap::FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::FillTriangle", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        const ZPoint points[3] = {a, b, c};
        static constexpr auto loops = ZModeTable<FillTriangleLoop>;
        loops[mode - 1](*into, points, color);
    });
}

void ZDrawerToZBitmap::FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode,
                                   const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::FillPolygon", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<FillPolygonLoop>;
        loops[mode - 1](*into, points, offset, color);
    });
}

// The two graph methods below end in this overload, after extending their curve into a closed
// outline.
void ZDrawerToZBitmap::FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                                   const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::FillPolygon", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<FillPolygonFLoop>;
        loops[mode - 1](*into, points, offset, color);
    });
}

// Fills the area between the curve and the baseline by closing the caller's own array for a
// moment. Points (0, 5), (10, 8) with baseline 20 gain (10, 20) and (0, 20). The whole area gets
// one colour.
void ZDrawerToZBitmap::PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors,
                                            ZBlendMode mode, const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::PaintHorizontalGraph", [&] {
        if (points.Count() < 2) return;
        // Asked before the curve grows, so a throwing source leaves it alone.
        ZColor color;
        colors.GetBaseColor(color, 0.0f);
        // Both ends are copied before anything is appended; afterwards the last element would be a
        // baseline point.
        const ZPointD first = points[0], last = points[points.Count() - 1];
        CurveRestorer restorer(points);
        // The right end goes down first, then the left. The other order would make the outline
        // cross itself.
        AppendPoint(points, {last.x, (double)baseline});
        AppendPoint(points, {first.x, (double)baseline});
        FillPolygon(points, color, mode, offset);
    });
}

// Joins the upper curve forwards to the lower one backwards: u0, u1, u2 with l0, l1 becomes u0,
// u1, u2, l1, l0. An empty lower curve adds nothing, so the upper points alone form the polygon.
void ZDrawerToZBitmap::PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower,
                                                    ZColor color, ZBlendMode mode, const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::PaintHorizontalIntervalGraph", [&] {
        if (upper.Count() < 2) return;
        // The lower curve may be the upper one itself, which grows below.
        const ZPointDArray back = lower;
        // Declared ahead of the appends, so the upper curve is cut back after the fill and also
        // when an append throws halfway.
        CurveRestorer restorer(upper);
        for (int32_t i = back.Count() - 1; i >= 0; --i)
            AppendPoint(upper, back[i]);
        FillPolygon(upper, color, mode, offset);
    });
}
