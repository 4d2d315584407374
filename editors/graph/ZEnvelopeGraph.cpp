// The envelope graph layer: ownership, notification, mapping, hit tests,
// the point edits and strokes, presets and state.

#include "editors/graph/ZEnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editors/graph/ZGraphEditor.h"
#include "envelope/ZControlPoint.h"
#include "io/ZXMLItem.h"

namespace {

// HitPoint compares with the whole mask, because a point fixed in one axis can still move in the
// other. kKeepsPoint is tested for a single bit instead, so being fixed in either axis is enough
// to prevent removal.
constexpr uint32_t kGraphFixedBoth = ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY;
// Points a stroke or a double click may remove: fixed in neither axis, not locked.
constexpr uint32_t kKeepsPoint = kGraphFixedBoth | ZEnvelopePoint::kLocked;

int32_t TruncPixel(double v) {
    return TruncateToInt32(v);
}

// A type outside the table yields no flags, which keeps the lookup in bounds and makes such a
// segment one without a curvature dot for the hit test.
int32_t SegmentTypeFlags(int32_t type) {
    return type >= 0 && type < kControlPointTypeCount ? ControlPointTypeTable[type].flags : 0;
}

} // namespace

// --- Smoothing controllers ---

void GetSmoothingBounds(const ZEnvelope& envelope, int32_t i, double& lo, double& hi) {
    const int32_t n = envelope.Count();
    const ZEnvelopePoint& p = envelope[i];
    const double x = p.x;
    // In bell mode the neighbours don't matter: the span reaches a fifth of the range to both
    // sides, so x = 0.5 in a range of 0 to 1 gives 0.3 to 0.7.
    if (envelope.mode == ZEnvelope::kModeBells) {
        const double h = 0.2 * (envelope.MaxX - envelope.MinX);
        lo = x - h, hi = x + h;
        return;
    }
    const bool hasPrevious = i > 0, hasNext = i < n - 1;
    // Without the proportional flag each side reaches halfway to its own neighbour: for x = 0.5
    // between 0.2 and 0.9 the span is 0.35 to 0.7. An end point mirrors its one real side, so x =
    // 0 with a next point at 0.4 gives -0.2 to 0.2. A lone point gets an empty span at x.
    if (!(p.flags & ZEnvelopePoint::kProportional)) {
        lo = hasPrevious ? (envelope[i - 1].x + x) / 2 : x;
        hi = hasNext ? (x + envelope[i + 1].x) / 2 : x;
        if (!hasPrevious) lo = 2 * x - hi;
        if (!hasNext) hi = 2 * x - lo;
        return;
    }
    // The proportional span is symmetric and uses the smaller half distance, so the same 0.5
    // between 0.2 and 0.9 gives min(0.15, 0.2) and thus 0.35 to 0.65. With one neighbour that
    // distance counts alone, and with none it stays 0.
    double h = 0;
    bool any = false;
    if (hasPrevious) h = (x - envelope[i - 1].x) / 2, any = true;
    if (hasNext) {
        const double right = (envelope[i + 1].x - x) / 2;
        h = any ? std::min(h, right) : right;
    }
    lo = x - h, hi = x + h;
}

void GetSmoothingHandles(const ZEnvelope& envelope, int32_t i, double& left, double& right) {
    double lo, hi;
    GetSmoothingBounds(envelope, i, lo, hi);
    const ZEnvelopePoint& p = envelope[i];
    left = p.x + (lo - p.x) * p.SmoothX1;
    // Bells and points with locked sides use SmoothX1 for the right side too. With x = 0.5, a span
    // of 0.35 to 0.7, SmoothX1 = 0.5 and SmoothX2 = 1, the handles lie at 0.425 and 0.7, or at
    // 0.425 and 0.6 when the sides are locked.
    const bool both = envelope.mode == ZEnvelope::kModeBells || (p.flags & ZEnvelopePoint::kLockSides);
    right = p.x + (hi - p.x) * (both ? p.SmoothX1 : p.SmoothX2);
}

// --- Presets on the host ---

bool ZEnvelopeHost::SaveEnvelopePreset(ZXMLItem& presetElement) {
    ZEnvelope* envelope = GetEnvelope();
    // Having no envelope counts as success, so the preset is still written, only without a curve.
    if (!envelope) return true;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &presetElement};
    envelope->Serialize(context);
    presetElement.SetAttribute(ZHashedName("minx"), ZVariant::FromDouble(envelope->MinX));
    presetElement.SetAttribute(ZHashedName("maxx"), ZVariant::FromDouble(envelope->MaxX));
    presetElement.SetAttribute(ZHashedName("miny"), ZVariant::FromDouble(envelope->MinY));
    presetElement.SetAttribute(ZHashedName("maxy"), ZVariant::FromDouble(envelope->MaxY));
    return true;
}

bool ZEnvelopeHost::LoadEnvelopePreset(ZXMLItem& presetElement) {
    ZEnvelope* envelope = GetEnvelope();
    if (!envelope) return true;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZXMLSerializeContext context{0, &presetElement};
        envelope->Serialize(context);
    }
    NotifyEnvelopeChanged();
    return true;
}

// --- Construction and ownership ---

ZEnvelopeGraph::ZEnvelopeGraph() {
    xUnitGrid.BuildInteger(0, 10, 1);
    yUnitGrid.BuildInteger(0, 10, 1);
    // The compiled envelope is built from a reference to the envelope, so one must exist first.
    CreateOwnEnvelope();
    compiled = std::make_unique<ZCompiledEnvelope>(*envelope);
}

ZEnvelopeGraph::~ZEnvelopeGraph() {
    // The editor may outlive the layer: take back what was lent to it.
    if (editor) {
        // Only what is really this layer's is withdrawn: UpdateMapping leaves a lock alone that
        // the editor already had, and another layer may have put in its own grids.
        if (editor->lock == &layerLock) editor->lock = nullptr;
        if (editor->xUnitGrid == &xUnitGrid) editor->xUnitGrid = nullptr;
        if (editor->leftUnitGrid == &yUnitGrid) editor->leftUnitGrid = nullptr;
    }
    if ((layerFlags & kOwnsEnvelope) && envelope) delete envelope;
    envelope = nullptr;
}

void ZEnvelopeGraph::CreateOwnEnvelope() {
    // The first call comes from the constructor, where the initial flags already claim ownership
    // but the pointer is still null, so nothing is deleted then.
    if ((layerFlags & kOwnsEnvelope) && envelope) delete envelope;
    envelope = new ZEnvelope();
    layerFlags |= kOwnsEnvelope;
}

void ZEnvelopeGraph::SetEnvelope(ZEnvelope* newEnvelope, bool owned) {
    // For the same envelope only the ownership bit may change, because going on would delete an
    // owned envelope and then keep the dead pointer.
    if (newEnvelope == envelope) {
        layerFlags = owned ? (layerFlags | kOwnsEnvelope) : (layerFlags & ~kOwnsEnvelope);
        return;
    }
    // An owned envelope dies here, so event connections and pointers to it must be dropped
    // beforehand. The mapping is not refreshed either; a caller with an attached editor runs
    // UpdateMapping afterwards.
    if ((layerFlags & kOwnsEnvelope) && envelope) delete envelope;
    envelope = newEnvelope;
    layerFlags = owned ? (layerFlags | kOwnsEnvelope) : (layerFlags & ~kOwnsEnvelope);
}

void ZEnvelopeGraph::GetDefaultRange(double& x0, double& x1, double& y0, double& y1) {
    if (!envelope) return ZGraphLayer::GetDefaultRange(x0, x1, y0, y1);
    x0 = envelope->MinX, x1 = envelope->MaxX, y0 = envelope->MinY, y1 = envelope->MaxY;
}

// --- Notification ---

void ZEnvelopeGraph::NotifyPointChanged(int32_t index) {
    if (!envelope) return;
    // The counter moves before the event fires, so a handler that compares counters already sees
    // the change.
    envelope->AdvanceChangeCounter();
    ZEnvelopeEventArgs args;
    args.sender = static_cast<ZGraphLayer*>(this);
    args.index = index;
    envelope->changeEvent.ExecuteImmediately(args);
}

void ZEnvelopeGraph::FinishEdit(PointerState& state) {
    if (!envelope) return;
    // In this mode no event is fired yet; the changed mark records that one is still owed.
    if (!(layerFlags & kNotifyDuringDrags)) {
        envelope->AdvanceChangeCounter();
        state.changed = true;
        return;
    }
    // Dragging a segment moves both its ends, so segment 3 announces points 3 and 4.
    if (state.mode == Segment || envelope->CountSelected() < 2) {
        NotifyPointChanged(state.index);
        if (state.mode == Segment) NotifyPointChanged(state.index + 1);
        return;
    }
    // The indices are gathered before the first event, because handlers run at once and could
    // alter the selection or the points during the loop.
    TargetList selected;
    for (int32_t i = 0; i < envelope->Count(); ++i)
        if ((*envelope)[i].flags & ZEnvelopePoint::kSelected) selected.Add(i);
    for (int32_t i : selected)
        NotifyPointChanged(i);
}

// --- Mapping ---

void ZEnvelopeGraph::UpdateMapping(ZGraphEditor* owner) {
    if (!owner) return;
    // The range goes into the layer's fields before the base class maps, so a range that changed
    // since the last call is in place by then.
    if (envelope) minX = envelope->MinX, maxX = envelope->MaxX, minY = envelope->MinY, maxY = envelope->MaxY;
    ZValueGraphLayer::UpdateMapping(owner);
    // The unit grids are swapped under the editor's lock, which its axis
    // painting takes too; the envelope's lock is not held meanwhile.
    if (!owner->lock) owner->lock = &layerLock;
    const int32_t unitsX = envelope ? envelope->OverrideUnitsX : 0;
    const int32_t unitsY = envelope ? envelope->OverrideUnitsY : 0;
    AcquireOptionalLock hold(owner->lock);
    // A unit grid exists only for 3 to 100 units: 12 builds the steps 1 to 12, while 0, also used
    // when there is no envelope, removes the grid.
    if (unitsX >= 3 && unitsX <= 100) {
        xUnitGrid.BuildInteger(1, unitsX, 1);
        owner->xUnitGrid = &xUnitGrid;
    } else {
        owner->xUnitGrid = nullptr;
    }
    if (unitsY >= 3 && unitsY <= 100) {
        yUnitGrid.BuildInteger(1, unitsY, 1);
        owner->leftUnitGrid = &yUnitGrid;
    } else {
        owner->leftUnitGrid = nullptr;
    }
}

double ZEnvelopeGraph::PixelToValueX(ZGraphEditor* owner, double px, bool snap) {
    const double v = ToValueX(px);
    if (!snap || !owner) return v;
    // The editor snaps fractions of the range, not values. In a range of 0 to 4, the value 1.1
    // goes in as 0.275, and if that snaps to 0.25 the result is 1.
    const double t = owner->SnapX((v - minX) * xRangeReciprocal);
    return minX + t * (maxX - minX);
}

double ZEnvelopeGraph::PixelToValueY(ZGraphEditor* owner, double py, bool snap) {
    const double v = ToValueY(py);
    if (!snap || !owner) return v;
    const double t = owner->SnapY((v - minY) * yRangeReciprocal);
    return minY + t * (maxY - minY);
}

double ZEnvelopeGraph::SnapPixelX(ZGraphEditor* owner, double px) {
    return ToPixelX(PixelToValueX(owner, px, true));
}

void ZEnvelopeGraph::GetVisibleRange(ZGraphEditor* owner, double range[4]) const {
    const double w = maxX - minX, h = maxY - minY;
    range[0] = minX, range[2] = maxX, range[1] = minY, range[3] = maxY;
    if (!owner) return;
    // An axis is narrowed only if the layer follows the editor's zoom there. A range of 0 to 10
    // with a start of 0.25 and an end of 0.75 shows 2.5 to 7.5.
    if (flags & kLayerZoomX)
        range[0] = minX + owner->xStart.Get() * w, range[2] = minX + owner->xEnd.Get() * w;
    if (flags & kLayerZoomY)
        range[1] = minY + owner->yStart.Get() * h, range[3] = minY + owner->yEnd.Get() * h;
}

double ZEnvelopeGraph::CurveValueAt(double x) {
    // The compiled envelope reads from a moving cursor, so it is stepped back first; this lets
    // callers ask for x values in no particular order.
    compiled->MoveBackTo(x);
    return compiled->GetValue(x);
}

ZPointD ZEnvelopeGraph::GetCurvatureDot(int32_t index) {
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    return CurvatureDotOf(*envelope, index);
}

ZPointD ZEnvelopeGraph::CurvatureDotOf(const ZEnvelope& e, int32_t index) {
    // Reads the following point without a check, so the index must not be that of the last point.
    return CurvatureDotBetween(e[index], e[index + 1], SegmentTypeFlags(e[index].type));
}

void ZEnvelopeGraph::CollectEditTargets(TargetList& list) const {
    list.Clear();
    if (!envelope) return;
    for (int32_t i = 0; i < envelope->Count(); ++i)
        if ((*envelope)[i].flags & ZEnvelopePoint::kSelected) list.Add(i);
    if (list.Count() == 0)
        for (int32_t i = 0; i < envelope->Count(); ++i)
            list.Add(i);
}

bool ZEnvelopeGraph::SelectionContains(const ZEnvelopePoint& point) const {
    // The corners are stored as dragged, so a rectangle pulled left or across the other way has
    // them swapped and they are ordered here.
    const double x1 = std::min(selX1, selX2), x2 = std::max(selX1, selX2);
    const double y1 = std::min(selY1, selY2), y2 = std::max(selY1, selY2);
    return point.x >= x1 - 1e-10 && point.x <= x2 + 1e-10 && point.y >= y1 - 1e-10 && point.y <= y2 + 1e-10;
}

// --- Hit tests ---

int32_t ZEnvelopeGraph::HitPoint(ZGraphEditor* owner, bool touch, ZPoint at, bool skipLocked) {
    if (!envelope || !owner) return -1;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    // Touch doubles the reach because a finger is less exact than a mouse; the other hit tests do
    // the same.
    const int32_t tolerance = owner->Scale(6) * (touch ? 2 : 1);
    const ZEnvelope& e = *envelope;
    const int32_t n = e.Count();
    // The points are sorted by x and the mapping keeps their order, so the
    // ones whose column can lie within the tolerance are one run of them:
    // it starts where a halving search finds it. A column differs from its
    // unrounded place by less than one.
    const bool ordered = xPixelsPerUnit > 0 && std::abs(at.x) < (1 << 30);
    // The extra pixel allows for the truncation. At column 100 with a tolerance of 6, the search
    // skips points up to 93 and the loop ends at 107, so the columns 94 to 106 are covered.
    const double last = (double)at.x + tolerance + 1;
    int32_t i = 0;
    // If the scale is not positive or the position is extreme, the search is skipped and the loop
    // below tests the points from the first one on.
    if (ordered) {
        const double before = (double)at.x - tolerance - 1;
        // Throughout the search, points before i lie at or left of the limit and points from end
        // onward lie right of it, so i ends on the first candidate.
        for (int32_t end = n; i < end;) {
            const int32_t middle = i + (end - i) / 2;
            if (ToPixelX(e[middle].x) <= before)
                i = middle + 1;
            else
                end = middle;
        }
    }
    for (; i < n; ++i) {
        const ZEnvelopePoint& p = e[i];
        const double px = ToPixelX(p.x);
        if (ordered && !(px < last)) break;
        if (skipLocked &&
            ((p.flags & ZEnvelopePoint::kLocked) || (p.flags & kGraphFixedBoth) == kGraphFixedBoth))
            continue;
        // In 64 bits: a place beyond the 32-bit range truncates to its least
        // value, whose distance to a column near 0 does not fit.
        if (std::abs((int64_t)TruncPixel(px) - at.x) <= tolerance &&
            std::abs((int64_t)TruncPixel(ToPixelY(p.y)) - at.y) <= tolerance)
            return i;
    }
    return -1;
}

int32_t ZEnvelopeGraph::HitCurvatureDot(ZGraphEditor* owner, bool touch, ZPoint at, bool skipLocked) {
    if (!envelope || !owner) return -1;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    const int32_t tolerance = owner->Scale(4) * (touch ? 2 : 1);
    for (int32_t i = 0; i + 1 < envelope->Count(); ++i) {
        // Segments whose type has neither of the two lowest flags show no dot to grab.
        if (!(SegmentTypeFlags((*envelope)[i].type) & 3)) continue;
        if (skipLocked && ((*envelope)[i].flags & ZEnvelopePoint::kLocked)) continue;
        // This takes the shared lock a second time on the same thread, so the lock has to allow
        // nested holds.
        const ZPointD dot = GetCurvatureDot(i);
        if (std::abs(TruncPixel(ToPixelX(dot.x)) - at.x) <= tolerance &&
            std::abs(TruncPixel(ToPixelY(dot.y)) - at.y) <= tolerance)
            return i;
    }
    return -1;
}

int32_t ZEnvelopeGraph::HitSegment(ZGraphEditor* owner, bool touch, ZPoint at, bool skipLocked) {
    if (!envelope || !owner) return -1;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    const int32_t tolerance = owner->Scale(2) * (touch ? 2 : 1);
    const double v = PixelToValueX(owner, at.x, false);
    const double f = CurveValueAt(v);
    // Only the vertical distance at the pointer's own column counts, so a steep stretch of curve
    // must be aimed at more exactly sideways than a flat one.
    if (std::abs(TruncPixel(ToPixelY(f)) - at.y) > tolerance) return -1;
    const int32_t i = envelope->FindPointBefore(v);
    // Left of the first point or from the last point on there is no segment, even though the curve
    // still has a value there.
    if (i < 0 || i > envelope->Count() - 2) return -1;
    if (skipLocked && (((*envelope)[i].flags | (*envelope)[i + 1].flags) & ZEnvelopePoint::kLocked))
        return -1;
    return i;
}

int32_t ZEnvelopeGraph::HitSmoothingHandle(ZGraphEditor* owner, bool touch, ZPoint at, bool& leftSide,
                                           bool skipLocked) {
    leftSide = false;
    if (!envelope || !owner) return -1;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    if (envelope->Count() < 2) return -1;
    const int32_t factor = touch ? 2 : 1;
    const int32_t vertical = owner->Scale(6) * factor, horizontal = owner->Scale(8) * factor;
    for (int32_t i = 0; i < envelope->Count(); ++i) {
        const ZEnvelopePoint& p = (*envelope)[i];
        if (skipLocked && (p.flags & ZEnvelopePoint::kLocked)) continue;
        // The row is compared first, which spares the handle computation for points that are out
        // of reach vertically.
        if (std::abs(TruncPixel(ToPixelY(p.y)) - at.y) > vertical) continue;
        double left, right;
        GetSmoothingHandles(*envelope, i, left, right);
        const int32_t px = TruncPixel(ToPixelX(p.x));
        // The point's surroundings count as well as the stretch between the handles, so a
        // controller can be grabbed even when its smoothing is 0 and both handles sit on the
        // point.
        const bool near = std::abs(px - at.x) <= horizontal;
        const bool between = at.x >= TruncPixel(ToPixelX(left)) && at.x <= TruncPixel(ToPixelX(right));
        if (near || between) {
            // The point's own column belongs to the right side: with the point at 100, column 99
            // is left and 100 is right.
            leftSide = at.x < px;
            return i;
        }
    }
    return -1;
}

// --- Edits ---

void ZEnvelopeGraph::InsertPointAt(ZGraphEditor* owner, int32_t pointer, int32_t px, int32_t py,
                                   int32_t direction, bool onCurve) {
    if (!envelope || !owner || envelope->Count() >= maximumPoints) return;
    // The mask keeps the slot within the 16 states, so pointer 17 shares slot 1.
    PointerState& state = states[pointer & (kPointerCount - 1)];
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        const double x = PixelToValueX(owner, px, e.SnapToGridX);
        int32_t index = e.Count();
        // Finds the first point strictly to the right, so a new point goes behind those with the
        // same x: 0.5 inserted into 0, 0.5, 1 gets index 2. If none lies to the right, it is
        // appended.
        for (int32_t i = 0; i < e.Count(); ++i)
            if (e[i].x > x) {
                index = i;
                break;
            }
        double y;
        // The curve's own value is used only when y does not snap and the pointer really is on the
        // curve, so that inserting there doesn't shift the new point by the few pixels of hit
        // tolerance.
        if (onCurve && !e.SnapToGridY && HitSegment(owner, pointer > 0, ZPoint{px, py}) >= 0)
            y = CurveValueAt(x);
        else
            y = PixelToValueY(owner, py, e.SnapToGridY);
        ZEnvelopePoint point(x, y, 0);
        if (e.mode == ZEnvelope::kModeBells) point.SmoothX1 = 0.5;
        // The shape comes from the point on the left, or from the first point when the new one
        // goes in front of it.
        if (e.Count() > 0) point.CopyShapeFrom(e[index > 0 ? index - 1 : 0]);
        const int32_t used = e.InsertPoint(index, point);
        // Keeps the point's address, because the update may change its index. IndexOf finds it
        // again, and -1 then leaves the pointer state idle.
        const ZEnvelopePoint* inserted = e.points[used];
        e.Update();
        int32_t i = e.points.IndexOf(inserted);
        state.mode = MovePoint;
        state.index = i;
        if (i < 0) return;
        // Drawing leaves no point within half a pixel of the straight line
        // through its neighbours. Points in one column give no line.
        const double nx = px, ny = py;
        auto pixel = [&](int32_t k) {
            return ZPointD{(double)TruncPixel(ToPixelX(e[k].x)), (double)TruncPixel(ToPixelY(e[k].y))};
        };
        // A negative direction means the stroke runs to the right, so the point just left of the
        // new one is the candidate. Between (100, 50) and a new point at (120, 70), one at (110,
        // 60) is exactly on the line and goes.
        if (direction < 0 && i > 1) {
            const ZPointD a = pixel(i - 2), w = pixel(i - 1);
            const double d = nx - a.x;
            if (d != 0 && std::fabs(a.y + (ny - a.y) * (w.x - a.x) / d - w.y) < 0.5) {
                e.RemovePoint(i - 1, false, true);
                // Removing a point on the left shifts the new one down by one, and the drag state
                // must follow; the removal on the right below needs no such step.
                state.index = --i;
            }
        } else if (direction > 0 && i < e.Count() - 2) {
            const ZPointD w = pixel(i + 1), b = pixel(i + 2);
            const double d = b.x - nx;
            if (d != 0 && std::fabs(ny + (b.y - ny) * (w.x - nx) / d - w.y) < 0.5)
                e.RemovePoint(i + 1, false, true);
        }
    }
    owner->Invalidate();
    FinishEdit(state);
}

bool ZEnvelopeGraph::DeletePointAt(ZGraphEditor* owner, int32_t pointer, int32_t px, int32_t py) {
    if (!envelope || !owner || envelope->Count() <= minimumPoints) return false;
    bool removed = false;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        // The hit test runs inside the exclusive hold, so the index still fits when the point is
        // removed. It asks for the shared lock within that hold, which the lock must permit.
        const int32_t i = HitPoint(owner, pointer > 0, ZPoint{px, py});
        if (i >= 0 && ((*envelope)[i].flags & kKeepsPoint) == 0) {
            envelope->RemovePoint(i, false, true);
            envelope->Update();
            removed = true;
        }
    }
    if (!removed) return false;
    FinishEdit(states[pointer & (kPointerCount - 1)]);
    owner->Invalidate();
    return true;
}

void ZEnvelopeGraph::DrawStroke(ZGraphEditor* owner, int32_t pointer, int32_t px, int32_t py,
                                int32_t previousX) {
    if (!envelope || !owner) return;
    PointerState& state = states[pointer & (kPointerCount - 1)];
    const int32_t t = owner->Scale(3);
    int32_t lo, hi;
    // The band starts just past the previous column, so the step before keeps its result. With a
    // reach of 3, moving from 100 to 110 covers 101 to 113, moving from 100 to 90 covers 87 to 99,
    // and standing at 100 covers 97 to 103.
    if (px > previousX)
        lo = previousX + 1, hi = px + t;
    else if (px == previousX)
        lo = px - t, hi = px + t;
    else
        lo = px - t, hi = previousX - 1;
    const bool snapX = envelope->SnapToGridX;
    // With snapping, the band's ends move to grid columns and widen by a pixel, so that truncation
    // doesn't leave a point on the grid line just outside.
    if (snapX) {
        lo = TruncPixel(SnapPixelX(owner, lo)) - 1;
        hi = TruncPixel(SnapPixelX(owner, hi)) + 1;
    }
    // The ends are limited to the columns of the envelope's range; min and max keep the clamp's
    // bounds in order if the axis runs backwards.
    const int32_t first = (int32_t)std::lround(ToPixelX(minX)), last = (int32_t)std::lround(ToPixelX(maxX));
    lo = std::clamp(lo, std::min(first, last), std::max(first, last));
    hi = std::clamp(hi, std::min(first, last), std::max(first, last));
    bool kept = false;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        for (int32_t i = 0; i < e.Count();) {
            ZEnvelopePoint& p = e[i];
            const int32_t column = TruncPixel(ToPixelX(p.x));
            if (column < lo || column > hi) {
                ++i;
                continue;
            }
            if (!(p.flags & kKeepsPoint) && !snapX) {
                // The next point moves into this index, so i must not advance.
                e.RemovePoint(i, false, true);
                continue;
            }
            // With snapping on x, points in the band are redrawn to the new row instead of being
            // removed. One fixed in y stays where it is but still counts as kept, so no second
            // point is inserted beside it.
            if (!(p.flags & ZEnvelopePoint::kFixedY)) p.y = PixelToValueY(owner, py, e.SnapToGridY);
            kept = true;
            ++i;
        }
        e.Update();
        e.RemoveDuplicatePositions();
    }
    // Runs after the release because InsertPointAt takes the lock and sends its own notification.
    // The direction is the previous column minus the new one, hence negative for a stroke to the
    // right.
    if (!kept && envelope->Count() < maximumPoints) {
        InsertPointAt(owner, pointer, px, py, previousX - px, false);
        // The stroke must not go on as a drag of the inserted point, so the index returns to idle.
        state.index = -1;
    }
    FinishEdit(state);
    owner->Invalidate();
}

void ZEnvelopeGraph::EraseStroke(ZGraphEditor* owner, int32_t pointer, int32_t px, int32_t previousX) {
    if (!envelope || !owner) return;
    const int32_t t = owner->Scale(3);
    int32_t lo, hi;
    // Standing still erases only forward, from the pointer's column: at 100 with a reach of 3 that
    // is 100 to 103, unlike drawing, which reaches to both sides.
    if (px > previousX)
        lo = previousX + 1, hi = px + t;
    else if (px == previousX)
        lo = px, hi = px + t;
    else
        lo = px - t, hi = previousX - 1;
    bool removed = false;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        for (int32_t i = 0; i < e.Count();) {
            const int32_t column = TruncPixel(ToPixelX(e[i].x));
            if (column >= lo && column <= hi && !(e[i].flags & kKeepsPoint)) {
                e.RemovePoint(i, false, true);
                removed = true;
            } else {
                ++i;
            }
        }
        e.Update();
    }
    // Listeners hear of a step only if it removed something, while the repaint follows in either
    // case.
    if (removed) FinishEdit(states[pointer & (kPointerCount - 1)]);
    owner->Invalidate();
}

// --- Presets and state ---

bool ZEnvelopeGraph::ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) {
    (void)parent;
    ReadPresetNameAttribute(presetElement, caption);
    return true;
}

bool ZEnvelopeGraph::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                                const ZString& proposedName) {
    // If the name step reports failure, the preset ends here and no curve is written into the
    // element.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    return SaveEnvelopePreset(presetElement);
}

bool ZEnvelopeGraph::SaveState(ZXMLItem& element) {
    // False tells the caller that nothing was written, unlike the preset path, which reports
    // success without an envelope.
    if (!envelope) return false;
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &element};
    envelope->Serialize(context);
    return true;
}

void ZEnvelopeGraph::LoadState(ZXMLItem& element) {
    if (!envelope) return;
    ZXMLSerializeContext context{0, &element};
    // Fires no change event and leaves the counter alone, unlike LoadEnvelopePreset, so a caller
    // that needs listeners informed must notify them itself.
    envelope->Serialize(context);
}
