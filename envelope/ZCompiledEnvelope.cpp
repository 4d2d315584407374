/*
 * Compiles an envelope's control points into a row of segments ordered by their end x, then
 * evaluates that row for single values, evenly spaced ranges or arbitrary inputs. Build copies the
 * points under the envelope's lock and lays out the segments; the smoothing jobs then fill the
 * pairs that depend on their neighbours, and corner rounding comes last because it reads finished
 * segments. Bells mode works differently: a straight line plus a sum of bells, with no search for
 * a segment. The field position is shared by both modes, as the line's intercept in Bells mode and
 * as the last x otherwise, so code that moves it must check the mode.
 */
#include "envelope/ZCompiledEnvelope.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "dsp/ZRamps.h"
#include "dsp/filters/ZControlPoints.h"
#include "envelope/ZEnvelope.h"
#include "platform/perf/VectorOps.h"

namespace {

// The end of the last segment, and of a join not yet built (negated).
constexpr double kFar = 1.7e308;

[[noreturn]] void ThrowInvalidType() {
    throw ZException(ZString(), ZString("Invalid control point type."), 0);
}

ZPointD At(const ZEnvelopePoint& p) {
    return {p.x, p.y};
}

// The mean of the chord slopes into and out of p1, or 0 at a local minimum
// and where a gap is below 1e-6.
double MeanChordSlope(ZPointD p0, ZPointD p1, ZPointD p2) {
    const double gap1 = p1.x - p0.x, gap2 = p2.x - p1.x;
    // The negated comparison also gives 0 when p1.y is not a number. For (0,0), (1,1), (2,4) the
    // chord slopes are 1 and 3, so the result is 2.
    if (gap1 < 1e-6 || gap2 < 1e-6 || !(p1.y - 1e-10 > std::min(p0.y, p2.y))) return 0;
    return ((p1.y - p0.y) / gap1 + (p2.y - p1.y) / gap2) / 2;
}

// How many of the remaining elements fall below the end: decided in double,
// so that any step gives a defined count (0 when none or not a number).
int32_t RunLength(double end, double start, double step, int32_t remaining) {
    // An element exactly at the end belongs to the next segment: from 0 to 1 in steps of 0.25 the
    // count is 4, the last element lying at 0.75. The comparison with remaining comes before the
    // cast, so an infinite or huge quotient never reaches int32_t.
    const double m = std::ceil((end - start) / step);
    if (m >= (double)remaining) return remaining;
    if (!(m > 0)) return 0;
    return (int32_t)m;
}

// These overload pairs let the templates RenderBells and RenderRange serve float and double output
// with the same code.
void Fill(float* out, int32_t count, double value) {
    if (count > 0) platform::VectorSetF((float)value, out, count);
}
void Fill(double* out, int32_t count, double value) {
    if (count > 0) platform::VectorSetD(value, out, count);
}
void Ramp(float* out, int32_t count, double start, double step) {
    RampF(out, count, start, step);
}
void Ramp(double* out, int32_t count, double start, double step) {
    RampD(out, count, start, step);
}
void RenderSegment(const ZEnvelopeSegment& s, float* out, double start, double step, int32_t count) {
    s.RenderF(out, start, step, count);
}
void RenderSegment(const ZEnvelopeSegment& s, double* out, double start, double step, int32_t count) {
    s.RenderD(out, start, step, count);
}

} // namespace

ZCompiledEnvelope::ZCompiledEnvelope(const ZEnvelope& envelope) {
    Build(envelope, false);
}

// The counter is shared by all compiled envelopes, so no two builds get the same number, and 0 is
// left for one that has none yet. Relaxed order is enough because just the uniqueness of the
// number matters.
void ZCompiledEnvelope::NewGeneration() {
    static std::atomic<uint64_t> last{0};
    generation = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The returned reference holds until the next insertion, which may move the elements. The
// generation changes here too, so an insertion outside a build also marks earlier renders as
// stale.
ZEnvelopeSegment& ZCompiledEnvelope::InsertSegment(int32_t index) {
    NewGeneration();
    return segments[segments.Insert(index, ZEnvelopeSegment{})];
}

bool ZCompiledEnvelope::Build(const ZEnvelope& envelope, bool force) {
    AcquireOptionalLock guard(envelope.GetLock(), true, 0);
    MinX = envelope.MinX;
    MaxX = envelope.MaxX;
    // Here mode is still that of the previous build. In Bells mode position is the line's
    // intercept, and rewinding it would shift the values of a build that is then kept.
    if (mode != ZEnvelope::kModeBells) {
        cursor = 0;
        position = MinX;
    }
    const int32_t counter = envelope.GetChangeCounter();
    if (!force && &envelope == builtFrom) {
        if (counter != 0 && counter == builtCounter) return false;
        // An unknown counter rebuilds; the points of the last build give back
        // the segments it made, without the work.
        if (counter == 0 && SameAsBuilt(envelope)) return true;
    }
    // Until the build succeeds the envelope counts as unbuilt.
    NewGeneration();
    // If the build throws, builtFrom stays null and the next call can't take either shortcut
    // above.
    builtCounter = -1;
    builtFrom = nullptr;
    builtPoints = 0;
    mode = envelope.mode;
    segments.Clear();
    const int32_t n = envelope.Count();
    if (n < 2) {
        // A single segment covers all x. Without points its value is the middle of the y range, so
        // 0 to 1 gives 0.5; with one point it is that point's y.
        ZControlPointSetup::Constant(InsertSegment(0), kFar,
                                     n == 0 ? (envelope.MinY + envelope.MaxY) / 2 : envelope[0].y);
        mode = ZEnvelope::kModeNormal;
    } else {
        // The build works from this copy, and SameAsBuilt later compares the envelope against it.
        points.Clear();
        points.Reserve(n);
        for (const ZEnvelopePoint* p : envelope.points)
            points.Add(*p);
        try {
            if (mode == ZEnvelope::kModeBells)
                BuildBells();
            else
                BuildSegments();
        } catch (...) {
            // Nothing half-built is evaluated: an empty row gives 0.
            segments.Clear();
            jobs.Clear();
            // In Bells mode evaluation would go to the line and never reach the test for an empty
            // row.
            mode = ZEnvelope::kModeNormal;
            cursor = 0;
            throw;
        }
    }
    builtCounter = counter;
    builtFrom = &envelope;
    builtPoints = n;
    builtMinX = MinX, builtMaxX = MaxX;
    return true;
}

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bit for bit, so that a -0 or a NaN counts as a change.
bool SamePoint(const ZEnvelopePoint& a, const ZEnvelopePoint& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && a.flags == b.flags && SameBits(a.cx, b.cx) &&
           SameBits(a.c, b.c) && SameBits(a.SmoothX1, b.SmoothX1) && SameBits(a.SmoothX2, b.SmoothX2) &&
           a.type == b.type && a.smoothingType == b.smoothingType;
}

} // namespace

bool ZCompiledEnvelope::SameAsBuilt(const ZEnvelope& envelope) const {
    const int32_t n = envelope.Count();
    // A build from fewer than two points doesn't refill the copy and replaces the mode, so there
    // is nothing valid to compare with. After a failed build builtPoints is 0, which is refused
    // here as well.
    if (n < 2 || builtPoints != n || points.Count() != n || mode != envelope.mode) return false;
    // Build has already overwritten MinX and MaxX by now, which is why the range of the last build
    // is kept separately.
    if (!SameBits(builtMinX, envelope.MinX) || !SameBits(builtMaxX, envelope.MaxX)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!SamePoint(points[i], envelope[i])) return false;
    return true;
}

// The line runs through the first and last points, and the points between them become bells, so
// two points give the line alone. With ends (0, 0.2) and (2, 0.6) the slope is 0.2 and the
// intercept 0.2. The lower limits of 1e-10 keep both divisions away from zero.
void ZCompiledEnvelope::BuildBells() {
    const int32_t n = points.Count();
    const ZEnvelopePoint& first = points[0];
    const ZEnvelopePoint& last = points[n - 1];
    slope = (last.y - first.y) / std::max(last.x - first.x, 1e-10);
    position = first.y - slope * first.x;
    const double range = std::max(MaxX - MinX, 1e-10);
    for (int32_t i = 1; i < n - 1; ++i) {
        const ZEnvelopePoint& p = points[i];
        // SmoothX1 sets the bell's k on an exponential scale: 1 gives 1 / range and 0 gives about
        // 256 / range.
        const double k = std::exp(5.545177444479562 * (1 - p.SmoothX1)) / range;
        ZControlPointSetup::Bell(InsertSegment(segments.Count()), -p.x, k, p.y - first.y);
    }
}

// Segment 0 holds the first y up to the first point, segment i covers points i - 1 to i, and
// segment n holds the last y onwards, so three points give four segments. The later steps rely on
// this numbering.
void ZCompiledEnvelope::BuildSegments() {
    const int32_t n = points.Count();
    jobs.Clear();
    ZControlPointSetup::Constant(InsertSegment(0), points[0].x, points[0].y);
    for (int32_t i = 1; i < n; ++i)
        AppendPairSegment(i);
    ZControlPointSetup::Constant(InsertSegment(n), kFar, points[n - 1].y);
    // Must wait until the row is complete, since a job may read the segment on either side of its
    // own, and must precede the corners, which read the finished curves.
    RunSmoothingJobs();
    SmoothCorners();
}

void ZCompiledEnvelope::AppendPairSegment(int32_t i) {
    const ZEnvelopePoint& L = points[i - 1];
    const ZEnvelopePoint& R = points[i];
    ZEnvelopeSegment& s = InsertSegment(i);
    const int32_t type = L.type;
    // The type of the left point shapes the pair. This test comes first, so a pair with almost no
    // width never reaches the curve setups or the type check.
    if (std::fabs(R.x - L.x) <= 1e-8) {
        ZControlPointSetup::Constant(s, R.x, L.y); // a vertical step
    } else if (type == 8) {
        if (ControlPointRepetitions(L.c, (L.flags & ZEnvelopePoint::kIntegral) != 0) <= 1)
            ZControlPointSetup::Constant(s, R.x, L.y);
        else
            ZControlPointSetup::Shape(s, type, L, R);
    } else if (type >= 9 && type <= 12) {
        ZControlPointSetup::Shape(s, type, L, R);
    } else if (type >= 0 && type <= 5) {
        const int32_t uses = ControlPointTypeTable[type].flags;
        // Bit 1 of the flags says the type uses cx and bit 2 that it uses c. A parameter the type
        // doesn't use can't make it curved: with flags 2, cx 0.7 and c 0 the pair is still a line.
        const bool straight =
            (!(uses & 1) || std::fabs(L.cx) < 1e-10) && (!(uses & 2) || std::fabs(L.c) < 1e-10);
        if (std::fabs(L.y - R.y) < 1e-10)
            ZControlPointSetup::Constant(s, R.x, L.y);
        else if (straight)
            ZControlPointSetup::Line(s, At(L), At(R));
        else
            ZControlPointSetup::Shape(s, type, L, R);
    } else if (type == 6 || type == 7) {
        const int32_t n = points.Count();
        // At the ends of the row the missing neighbour is replaced by the nearest point. For i =
        // 1, p0 equals p1, so the gap is 0 and MeanChordSlope returns 0.
        jobs.Add(SmoothingJob{i, type, At(points[std::max(i, 2) - 2]), At(L), At(R),
                              At(points[std::min(i + 1, n - 1)])});
        // The end of -kFar also tells RunSmoothingJobs that this segment has no curve yet.
        ZControlPointSetup::Constant(s, -kFar, L.y); // filled by its job
    } else {
        ThrowInvalidType();
    }
}

void ZCompiledEnvelope::RunSmoothingJobs() {
    for (const SmoothingJob& job : jobs) {
        double s1, s2;
        // Type 6 takes its end slopes from the neighbouring segments. Jobs run from left to right,
        // so the segment before is finished, but the one after may still be waiting; its slope
        // then counts as 0, and its own job later picks up the slope this one ends with.
        if (job.type == 6) {
            s1 = segments[job.segment - 1].GetSlopeLeft(job.p1.x);
            const ZEnvelopeSegment& after = segments[job.segment + 1];
            s2 = after.End() != -kFar ? after.GetSlopeRight(job.p2.x) : 0;
        } else if (job.type == 7) {
            // Type 7 uses the points alone. Two adjacent type 7 pairs compute the slope at their
            // common point from the same three points, so they meet without a kink.
            s1 = MeanChordSlope(job.p0, job.p1, job.p2);
            s2 = MeanChordSlope(job.p1, job.p2, job.p3);
        } else {
            ThrowInvalidType();
        }
        ZControlPointSetup::Cubic(segments[job.segment], job.p1, s1, job.p2, s2);
    }
}

void ZCompiledEnvelope::SmoothCorners() {
    // From the last point back, as each corner reads the segments beside it
    // after the later corners cut them. The joins go in after the walk, in
    // one pass: opening a slot per corner moved the whole tail each time.
    const int32_t n = points.Count();
    ZSmallArray<ZEnvelopeSegment, 8, true> joins;
    ZSmallArray<int32_t, 8, true> after; // the segment each join follows, last first
    for (int32_t i = n - 1; i >= 0; --i) {
        ZEnvelopeSegment join;
        if (!SmoothCorner(i, join)) continue;
        joins.Add(std::move(join));
        after.Add(i);
    }
    if (joins.Count() == 0) return;
    ZSmallArray<ZEnvelopeSegment, 8, true> merged;
    merged.Reserve(segments.Count() + joins.Count());
    // The list runs from the last corner to the first, so reading it backwards matches the rising
    // k. With joins after segments 2 and 0, next starts at the entry for 0, and each join lands
    // between segments i and i + 1.
    int32_t next = joins.Count() - 1;
    for (int32_t k = 0; k < segments.Count(); ++k) {
        merged.Add(std::move(segments[k]));
        for (; next >= 0 && after[next] == k; --next)
            merged.Add(std::move(joins[next]));
    }
    segments = std::move(merged);
}

bool ZCompiledEnvelope::SmoothCorner(int32_t i, ZEnvelopeSegment& join) {
    const int32_t n = points.Count();
    const ZEnvelopePoint& p = points[i];
    // A corner beside a vertical step stays sharp, as there is no room to round it on that side.
    if ((i < n - 1 && std::fabs(points[i + 1].x - p.x) <= 1e-8) ||
        (i > 0 && std::fabs(points[i - 1].x - p.x) <= 1e-8))
        return false;
    if (!(std::fabs(p.SmoothX2) >= 1e-5 || std::fabs(p.SmoothX1) >= 1e-5)) return false;
    double xa, xb;
    GetSmoothingSpan(i, xa, xb);
    const double ya = segments[i].GetValue(xa);
    const double yb = segments[i + 1].GetValue(xb);
    // When both ends of the span are level with each other and with the point, the curve is
    // already flat there and needs no join.
    if (!(std::fabs(ya - yb) >= 1e-10 || std::fabs(ya - p.y) >= 1e-10)) return false;
    const double s1 = segments[i].GetSlopeLeft(xa);
    const double s2 = segments[i + 1].GetSlopeRight(xb);
    bool bezier = false;
    // Parallel tangents leave w at kFar, which fails the range test below and selects the cubic.
    double w = kFar;
    if (p.smoothingType != 1) {
        // Where the two tangents meet, measured from xa.
        if (std::fabs(s1 - s2) >= 1e-10) w = ((ya - yb) + (xb - xa) * s2) / (s2 - s1);
        // The tangents must meet inside the span for a Bezier. Ends (0,0) with slope 1 and (2,0)
        // with slope -1 give w = 1 and the middle point (1,1).
        bezier = w >= 1e-10 && w <= (xb - 1e-10) - xa;
    }
    if (bezier)
        ZControlPointSetup::Bezier(join, {xa, ya}, {xa + w, ya + s1 * w}, {xb, yb});
    else
        ZControlPointSetup::Cubic(join, {xa, ya}, s1, {xb, yb}, s2);
    // The segment after the corner needs no cut: the join stands before it in the row, so x below
    // xb finds the join first.
    segments[i].SetEnd(xa);
    return true;
}

void ZCompiledEnvelope::GetCornerBounds(int32_t i, double& a, double& b) const {
    const int32_t n = points.Count();
    const double x = points[i].x;
    if (points[i].flags & ZEnvelopePoint::kProportional) {
        // A proportional corner reaches equally far on both sides, by the smaller half gap. For x
        // = 4 between 0 and 6 that is 1, giving 3 to 5; without the flag the bounds are 2 and 5.
        double h = kFar;
        if (i > 0) h = std::min(h, (x - points[i - 1].x) / 2);
        if (i < n - 1) h = std::min(h, (points[i + 1].x - x) / 2);
        a = x - h;
        b = x + h;
        return;
    }
    if (i < n - 1) b = (x + points[i + 1].x) / 2;
    if (i > 0) a = (points[i - 1].x + x) / 2;
    // An end point has one neighbour, so its outer bound mirrors the inner one, which must be set
    // first. Point 0 at x = 2 with the next at 6 gives b = 4 and a = 0.
    if (i == 0) a = 2 * x - b;
    if (i == n - 1) b = 2 * x - a;
}

void ZCompiledEnvelope::GetSmoothingSpan(int32_t i, double& xa, double& xb) const {
    const ZEnvelopePoint& p = points[i];
    double a = p.x, b = p.x;
    GetCornerBounds(i, a, b);
    const double s1 = p.SmoothX1;
    const double s2 = (p.flags & ZEnvelopePoint::kLockSides) ? p.SmoothX1 : p.SmoothX2;
    // An amount of 0 leaves the edge at the point and 1 moves it to the bound. Since the bounds go
    // no further than the middle of a gap, amounts from 0 to 1 keep neighbouring corners from
    // overlapping.
    xa = p.x + (a - p.x) * s1;
    xb = p.x + (b - p.x) * s2;
}

int32_t ZCompiledEnvelope::SegmentFrom(int32_t index, double x) const {
    const int32_t last = segments.Count() - 1;
    // An end is exclusive: x equal to it belongs to the next segment. The search goes forward and
    // stops at the last segment, whatever x is.
    while (index < last && x >= segments[index].End())
        ++index;
    return index;
}

double ZCompiledEnvelope::GetValue(double x) {
    if (mode == ZEnvelope::kModeBells) {
        double value = slope * x + position;
        for (const ZEnvelopeSegment& bell : segments)
            value += bell.GetValue(x);
        return value;
    }
    if (segments.IsEmpty()) return 0;
    // The search resumes at the cursor, so rising x values don't scan the row again. For a smaller
    // x, MoveBackTo has to run first.
    cursor = SegmentFrom(cursor, x);
    position = x;
    return segments[cursor].GetValue(x);
}

template <class T> void ZCompiledEnvelope::RenderBells(T* out, double start, double step, int32_t count) {
    // The line is written first because the bells then go onto the same elements, matching the sum
    // in GetValue. position stays untouched, being part of the line.
    const double first = slope * start + position;
    if (std::fabs(slope * step) >= 1e-10)
        Ramp(out, count, first, slope * step);
    else
        Fill(out, count, first);
    for (const ZEnvelopeSegment& bell : segments)
        RenderSegment(bell, out, start, step, count);
}

template <class T> void ZCompiledEnvelope::RenderRange(T* out, double start, double step, int32_t count) {
    if (count <= 0) return;
    if (mode == ZEnvelope::kModeBells) return RenderBells(out, start, step, count);
    if (segments.IsEmpty()) return Fill(out, count, 0);
    const int32_t last = segments.Count() - 1;
    // A range searches from the first segment and leaves the cursor alone, so start may lie before
    // the last evaluated x.
    int32_t index = SegmentFrom(0, start);
    int32_t remaining = count;
    // With a plain positive step, a segment ending at or before the next
    // position holds none and one ending within a step of it holds one, the
    // counts RunLength gives, without its division. A paint has about one
    // of each a column.
    const bool plain = step >= 1e-300 && step <= 1e300;
    while (remaining > 0) {
        const ZEnvelopeSegment& segment = segments[index];
        int32_t m = remaining;
        // The last segment takes everything that remains, which guarantees that the loop ends.
        if (index != last) {
            // With an end at 1.0, start at 0.95 and step 0.1, ahead is 0.05, so this segment gets
            // one element and the next begins at 1.05.
            const double ahead = segment.End() - start;
            if (plain && !(ahead > 0))
                m = 0;
            else if (plain && ahead >= 1e-20 && ahead <= step)
                m = 1;
            else
                m = RunLength(segment.End(), start, step, remaining);
        }
        if (m > 0) {
            RenderSegment(segment, out, start, step, m);
            start += m * step;
            out += m;
            remaining -= m;
        }
        if (remaining > 0) ++index;
    }
    // This is the x after the last element, the state SkipRenderTo reproduces for a caller that
    // skips the render.
    position = start;
}

void ZCompiledEnvelope::RenderF(float* out, double start, double step, int32_t count) {
    RenderRange(out, start, step, count);
}

void ZCompiledEnvelope::RenderD(double* out, double start, double step, int32_t count) {
    RenderRange(out, start, step, count);
}

void ZCompiledEnvelope::MapF(float* out, const float* in, int32_t count) {
    if (count <= 0) return;
    if (mode == ZEnvelope::kModeBells) {
        // The line overwrites out before the bells read in, so the two arrays must not overlap.
        for (int32_t i = 0; i < count; ++i)
            out[i] = (float)(in[i] * slope + position);
        for (const ZEnvelopeSegment& bell : segments)
            bell.MapF(out, in, count);
        return;
    }
    if (segments.IsEmpty()) return Fill(out, count, 0);
    int32_t index = 0;
    for (int32_t j = 0; j < count;) {
        const double x = in[j];
        // Stepping back first and then forward finds the segment from any earlier index, and costs
        // little when consecutive inputs lie close together.
        while (index > 0 && x < segments[index - 1].End())
            --index;
        index = SegmentFrom(index, x);
        const double low = index > 0 ? segments[index - 1].End() : -INFINITY;
        const double high = segments[index].End();
        const bool last = index == segments.Count() - 1;
        // Neighbouring inputs in the same segment share one kernel call: with ends at 1 and 2,
        // inputs 0.2, 0.5, 1.5 make a run of two and a run of one. Starting at 1 moves j forward
        // even for an input that is not a number.
        int32_t run = 1;
        while (j + run < count) {
            const double next = in[j + run];
            if (!(next >= low || index == 0) || !(next < high || last)) break;
            ++run;
        }
        segments[index].MapF(out + j, in + j, run);
        j += run;
    }
}

void ZCompiledEnvelope::SkipRenderTo(double end) {
    if (mode != ZEnvelope::kModeBells) position = end;
}

void ZCompiledEnvelope::MoveBackTo(double x) {
    if (mode == ZEnvelope::kModeBells || !(x < position)) return;
    // Stops at the first segment whose predecessor ends at or before x. With ends 1, 2 and kFar,
    // cursor 2 and x = 0.5, it goes back to 0.
    while (cursor > 0 && x < segments[cursor - 1].End())
        --cursor;
    position = x;
}
