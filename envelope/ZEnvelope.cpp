/*
 * Keeps an envelope's points inside its ranges and in x order, and signals edits through a counter
 * that starts at a random value. Normalize clamps and reorders; Update does the same and then
 * advances the counter. CopyFrom and ResetToLine move the counter themselves, while inserting,
 * removing, sorting and selecting leave it alone, so callers follow those with Update or
 * AdvanceChangeCounter.
 */
#include "envelope/ZEnvelope.h"

#include <algorithm>
#include <cmath>

#include "base/ZGeometry.h"
#include "base/ZRandom.h"

ZEnvelope::ZEnvelope() {
    DrawChangeCounter();
}

void ZEnvelope::DrawChangeCounter() {
    const uint32_t value = NextRandom();
    // Neither this nor AdvanceChangeCounter produces -1: the one random value that would become -1
    // is turned into 0.
    changeCounter = value == 0xFFFFFFFFu ? 0 : (int32_t)value;
}

void ZEnvelope::AdvanceChangeCounter() {
    // The unsigned addition makes overflow well defined: 2147483647 goes to -2147483648, and the
    // next advance gives 0.
    changeCounter = changeCounter < -1 ? 0 : (int32_t)((uint32_t)changeCounter + 1u);
}

void ZEnvelope::CopyFrom(const ZEnvelope& source) {
    if (&source != this) {
        points.Assign(source.points);
        mode = source.mode;
        MinX = source.MinX, MaxX = source.MaxX;
        MinY = source.MinY, MaxY = source.MaxY;
        fillBaseline = source.fillBaseline;
        OverrideUnitsX = source.OverrideUnitsX, OverrideUnitsY = source.OverrideUnitsY;
        SnapToGridX = source.SnapToGridX, SnapToGridY = source.SnapToGridY;
    }
    // Copying an envelope onto itself skips the copy but still reaches these two steps.
    Assignable = true;
    DrawChangeCounter();
}

void ZEnvelope::ResetToLine(double y0, double y1) {
    points.Clear(false, true);
    AdvanceChangeCounter();
    for (const ZPointD p : {ZPointD{MinX, y0}, ZPointD{MaxX, y1}}) {
        auto point = std::make_unique<ZEnvelopePoint>(p.x, p.y, 0.0);
        point->flags = kLineEndFlags;
        points.Add(std::move(point));
    }
    AdvanceChangeCounter();
}

void ZEnvelope::SortPoints() {
    points.SortByPosition();
}

namespace {

bool KeepsX(const ZEnvelopePoint& p) {
    return (p.flags & (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kLocked)) != 0;
}

// The gap a movable point keeps from a fixed or locked neighbour.
double GapBeside(const ZEnvelopePoint& neighbour) {
    return KeepsX(neighbour) ? 1e-10 : 0;
}

} // namespace

void ZEnvelope::Normalize() {
    const int32_t n = points.Count();
    bool unsorted = false;
    for (int32_t i = 0; i < n; ++i) {
        ZEnvelopePoint& p = *points[i];
        p.x = std::max(MinX, std::min(MaxX, p.x));
        p.y = std::max(MinY, std::min(MaxY, p.y));
        // Both x values are already clamped here. The flag must be taken before the passes below,
        // which move points.
        if (i > 0 && p.x < points[i - 1]->x) unsorted = true;
    }
    for (int32_t j = 1; j < n; ++j) {
        ZEnvelopePoint& p = *points[j];
        // Points that keep their x act as walls: the forward pass pushes movable points right of
        // them and the backward pass pulls them left. With a fixed point at 0.5, a movable
        // follower at 0.3 lands at 0.5 + 1e-10.
        if (!KeepsX(p)) p.x = std::max(p.x, points[j - 1]->x + GapBeside(*points[j - 1]));
    }
    for (int32_t k = n - 2; k >= 0; --k) {
        ZEnvelopePoint& p = *points[k];
        if (!KeepsX(p)) p.x = std::min(p.x, points[k + 1]->x - GapBeside(*points[k + 1]));
    }
    if (unsorted) SortPoints();
}

void ZEnvelope::Update() {
    Normalize();
    AdvanceChangeCounter();
}

int32_t ZEnvelope::InsertPoint(int32_t index, const ZEnvelopePoint& point) {
    auto made = std::make_unique<ZEnvelopePoint>(point);
    // The array owns the copy once Insert returns; if Insert throws, the unique_ptr still frees
    // it.
    const int32_t used = points.Insert(index, made.get());
    made.release();
    return used;
}

void ZEnvelope::RemovePoint(int32_t index, bool detachOnly, bool shrink) {
    points.RemoveAt(index, detachOnly, shrink);
}

void ZEnvelope::RemoveDuplicatePositions() {
    for (int32_t i = 1; i < points.Count();) {
        const ZEnvelopePoint& p = *points[i];
        const ZEnvelopePoint& before = *points[i - 1];
        // After a removal i stays, so the next point is compared with the same survivor.
        if (std::fabs(p.x - before.x) < 1e-10 && std::fabs(p.y - before.y) < 1e-10)
            points.RemoveAt(i, false, true);
        else
            ++i;
    }
}

int32_t ZEnvelope::FindPointBefore(double x) const {
    const int32_t n = points.Count();
    if (n == 0) return 0;
    if (x < points[0]->x) return -1;
    for (int32_t i = 1; i < n; ++i)
        if (x < points[i]->x) return i - 1;
    // At or beyond the last point the result is the count, not the last index: for points at 0,
    // 0.5 and 1, x = 0.5 gives 1 but x = 1 gives 3.
    return n;
}

int32_t ZEnvelope::CountSelected() const {
    int32_t selected = 0;
    for (const ZEnvelopePoint* p : points)
        if (p->flags & ZEnvelopePoint::kSelected) ++selected;
    return selected;
}

void ZEnvelope::SelectAll() {
    for (ZEnvelopePoint* p : points)
        p->flags |= ZEnvelopePoint::kSelected;
}

void ZEnvelope::DeselectAll() {
    for (ZEnvelopePoint* p : points)
        p->flags &= ~ZEnvelopePoint::kSelected;
}

void ZEnvelope::DeleteSelected() {
    constexpr uint32_t mask = ZEnvelopePoint::kSelected | ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY;
    // Runs backwards so that a removal does not shift the points still to be visited.
    for (int32_t i = points.Count() - 1; i >= 0; --i)
        if ((points[i]->flags & mask) == ZEnvelopePoint::kSelected) points.RemoveAt(i, false, true);
}

void ZEnvelope::RemoveFollowingDuplicates() {
    for (int32_t i = 0; i < points.Count(); ++i)
        while (i + 1 < points.Count() && points[i + 1]->IsDuplicateOf(*points[i]))
            points.RemoveAt(i + 1, false, true);
}
