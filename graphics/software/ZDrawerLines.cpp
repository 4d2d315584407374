// The lines of the software drawer: integer and floating lines, their runs,
// polylines and single pixels.

#include "base/ZException.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZLineLoops.h"

namespace {

// The run counter stops short of overflowing.
void CountRunCall(int32_t& count) {
    // At INT32_MAX the count stays put. One more step would overflow a signed integer, and a
    // negative count would read as the start of a new run in LineTo.
    if (count < INT32_MAX) ++count;
}

} // namespace

// The first call of a run only stores its point on the target; each later call draws, so three
// calls give two segments. The loop is handed just the end point.
void ZDrawerToZBitmap::LineTo(const ZPoint& point, const ZPen& pen) {
    CatchAll("ZDrawerToZBitmap::LineTo", [&] {
        if (lineRunCount <= 0) {
            if (target) target->penPosition = point;
        } else if (ZBitmap* into = DrawableTarget(); into && IsDrawingMode(pen.blendMode)) {
            // Table entries count from 0 and modes from 1, so IsDrawingMode has to pass before the
            // index is formed: mode 0 would read entry -1.
            static constexpr auto loops = ZModeTable<LineToLoop>;
            if (loops[pen.blendMode - 1](*into, point, pen.color)) into->SetChanged();
        }
        // Counted even when there is no target or the mode does not draw, so the next call still
        // continues the run.
        CountRunCall(lineRunCount);
    });
}

void ZDrawerToZBitmap::Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) {
    CatchAll("ZDrawerToZBitmap::Line", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(pen.blendMode)) return;
        static constexpr auto loops = ZModeTable<LineLoop>;
        if (loops[pen.blendMode - 1](*into, from, to, pen.color)) into->SetChanged();
    });
}

// Shares lineRunCount with LineTo but stores its start in penPositionF, so one count governs two
// separate positions.
void ZDrawerToZBitmap::LineToF(ZPointD point, const ZPen& pen) {
    CatchAll("ZDrawerToZBitmap::LineToF", [&] {
        if (lineRunCount <= 0) {
            if (target) target->penPositionF = point;
        } else if (ZBitmap* into = DrawableTarget(); into && IsDrawingMode(pen.blendMode)) {
            static constexpr auto loops = ZModeTable<LineToFLoop>;
            if (loops[pen.blendMode - 1](*into, point, pen.color)) into->SetChanged();
        }
        CountRunCall(lineRunCount);
    });
}

void ZDrawerToZBitmap::LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs,
                                   const ZPen& pen) {
    ZBitmap* into = DrawableTarget();
    // With nothing to draw here the base class gets the arguments unchanged, and the early return
    // skips the reset of lineRunCount below.
    if (runs <= 0 || !into || !IsDrawingMode(pen.blendMode)) {
        ZDrawer::LineToFRuns(points, ends, runs, pen);
        return;
    }
    CatchAll("ZDrawerToZBitmap::LineToFRuns", [&] {
        static constexpr auto loops = ZModeTable<LineToFRunsLoop>;
        // lineRunCount > 0 tells the loop whether a run was already open when the batch came in.
        if (loops[pen.blendMode - 1](*into, points, ends, runs, lineRunCount > 0, pen.color))
            into->SetChanged();
    });
    // Closes the run: the next LineTo or LineToF stores a start instead of drawing a segment from
    // this batch.
    lineRunCount = 0;
}

void ZDrawerToZBitmap::LineF(ZPointD from, ZPointD to, const ZPen& pen) {
    CatchAll("ZDrawerToZBitmap::Line", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(pen.blendMode)) return;
        static constexpr auto loops = ZModeTable<LineFLoop>;
        if (loops[pen.blendMode - 1](*into, from, to, pen.color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::PolyLine", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(pen.blendMode)) return;
        static constexpr auto loops = ZModeTable<PolyLineLoop>;
        if (loops[pen.blendMode - 1](*into, points, offset, pen.color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) {
    CatchAll("ZDrawerToZBitmap::PolyLine", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(pen.blendMode)) return;
        static constexpr auto loops = ZModeTable<PolyLineFLoop>;
        if (loops[pen.blendMode - 1](*into, points, offset, pen.color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen,
                                               const ZPoint& offset) {
    PolyLineF(points, pen, offset);
}

// Stores the colour as given, alpha included, without blending. A point outside the clip returns
// before At is reached and leaves the target unmarked.
void ZDrawerToZBitmap::SetPixel(const ZPoint& point, ZColor color) {
    ZBitmap* into = DrawableTarget();
    if (!into || !InsideClip(into->GetClipRect(), point.x, point.y)) return;
    into->At(point.x, point.y) = color;
    into->SetChanged();
}
