#pragma once
// ZCompiledEnvelope: the evaluation form of a ZEnvelope. A build turns the
// points into a row of segments (envelope/ZControlPoint.h), one per
// stretch of x plus the joins of rounded corners, and is redone only when
// the envelope's change counter moved. Values come one at a time through a
// forward-moving cursor, or as whole ranges and arrays through the segment
// kernels. One thread uses a compiled envelope at a time; evaluation needs
// no lock.

#include <cstdint>

#include "base/ZArray.h"
#include "envelope/ZControlPoint.h"
#include "envelope/ZEnvelopePoint.h"

class ZEnvelope;

class ZCompiledEnvelope {
public:
    // A pending join of a "Smooth 1" or "Smooth 2" pair during a build.
    struct SmoothingJob {
        int32_t segment;
        int32_t type;
        ZPointD p0, p1, p2, p3;
    };

    explicit ZCompiledEnvelope(const ZEnvelope& envelope);
    ZCompiledEnvelope(const ZCompiledEnvelope&) = delete;
    ZCompiledEnvelope& operator=(const ZCompiledEnvelope&) = delete;

    // Rebuilds when forced, when the counter is 0 or moved, or for another
    // envelope; true when it rebuilt. With a counter of 0 and the points,
    // mode and x range of the last build, that build's segments are kept
    // (they are what the rebuild would make). Every call rewinds the
    // cursor. Takes the envelope's lock shared. "Invalid control point type." leaves the
    // envelope unbuilt (it evaluates to 0 until the next build).
    bool Build(const ZEnvelope& envelope, bool force = false);

    // Changes with every build that remakes the segments, never with one the
    // counter or the points show needless, and differs between compiled
    // envelopes: values rendered under one generation are what a render
    // would give again.
    uint64_t Generation() const { return generation; }
    // Leaves the evaluation where a render ending at end leaves it, for a
    // caller that keeps the values it rendered under this generation.
    void SkipRenderTo(double end);

    // The value at x; between builds, x must not decrease.
    double GetValue(double x);
    // out[i] = the value at start + i step. A step of 0 gives the value at
    // start everywhere; a negative or non-finite one is defined but not
    // meaningful.
    void RenderF(float* out, double start, double step, int32_t count);
    void RenderD(double* out, double start, double step, int32_t count);
    // out[i] = the value at in[i], in any order.
    void MapF(float* out, const float* in, int32_t count);
    // For a caller that steps back: outside Bells mode, when x lies before
    // the last evaluated x, moves the cursor back to the segment holding x
    // and makes x the last x.
    void MoveBackTo(double x);

    // The corner span of point i: a and b, by halves of the gaps.
    void GetCornerBounds(int32_t i, double& a, double& b) const;
    // Where the smoothing of point i starts and ends.
    void GetSmoothingSpan(int32_t i, double& xa, double& xb) const;
    // Opens a slot at index (clamped to 0..count), moving the later segments up.
    ZEnvelopeSegment& InsertSegment(int32_t index);

    int32_t GetMode() const { return mode; }
    int32_t SegmentCount() const { return segments.Count(); }
    const ZEnvelopeSegment& Segment(int32_t i) const { return segments[i]; }
    // Bells mode: the base line; otherwise the x after the last evaluation.
    double GetPosition() const { return position; }
    int32_t GetCursor() const { return cursor; }
    // Whether points, jobs and segments all fit their inline elements.
    bool UsesInlineStorage() const {
        return points.Capacity() <= 8 && jobs.Capacity() <= 8 && segments.Capacity() <= 8;
    }

private:
    // Whether the last build was made from these points, mode and x range.
    bool SameAsBuilt(const ZEnvelope& envelope) const;
    void BuildSegments();
    void AppendPairSegment(int32_t i);
    void RunSmoothingJobs();
    void SmoothCorners();
    // The smoothing segment of point i's corner, the segment before it cut
    // where it starts; false when the corner stays sharp.
    bool SmoothCorner(int32_t i, ZEnvelopeSegment& join);
    void BuildBells();
    // The index of the segment holding x, moving at most to the last one.
    int32_t SegmentFrom(int32_t index, double x) const;
    template <class T> void RenderBells(T* out, double start, double step, int32_t count);
    template <class T> void RenderRange(T* out, double start, double step, int32_t count);
    void NewGeneration();

    ZSmallArray<ZEnvelopePoint, 8, true> points;
    ZSmallArray<SmoothingJob, 8, true> jobs;
    ZSmallArray<ZEnvelopeSegment, 8, true> segments;
    int32_t mode = 0;
    int32_t builtCounter = -1;
    const ZEnvelope* builtFrom = nullptr; // compared only, never followed outside a build
    int32_t builtPoints = 0;              // the point count of the last build, 0 while unbuilt
    double builtMinX = 0, builtMaxX = 0;  // the x range of the last build
    double position = 0;                  // Bells: the line's intercept
    double slope = 0;                     // Bells: the line's slope
    int32_t cursor = 0;
    double MinX = 0, MaxX = 1;
    uint64_t generation = 0;
};
