#pragma once
// Segment shapes of a compiled envelope. A compiled envelope is a row of
// segments; each holds the shape class that evaluates it, the x below which
// it applies (`End`), and the shape's parameter block. The shape classes
// (ZControlPointT0 constant ... ZControlPointT14 cubic) are stateless: one
// instance each serves every segment of its shape, and the segments stay
// plain records that are copied as bytes.
//
// The block layout is the one the segment-shape kernels read
// (dsp/filters/ZControlPoints.h): the classes T1 to T7 hand the kernels the
// record from `End` on, T8 to T14 from their first parameter.
//
// class  values[1..]                                          value at x
//  T0    v                                                    v
//  T1    a, k, height                                         height exp(-((x + a) k)^2), added
//  T2    x1, y1, dx, 1 / dx, dy                               y1 + trunc((x - x1) / dx) dy
//  T3    x1, first, second, p, 1 / p                          first or second by trunc((x - x1) / p)
//  T4    x1, base, amp, k                                     base + amp frac((x - x1) k)
//  T5    x1, base, amp, (0), k                                triangles
//  T6    x1, mid, amp, (0), k                                 mid + amp sin((x - x1) k - pi / 2)
//  T7    b, m                                                 m x + b
//  T8    A, B, C                                              (A x + B) x + C
//  T9    -x1, q4, q3, q2, q1, q0                              quartic in x - x1
//  T10   two T9 blocks, split                                 the second at x >= split
//  T11   two T12 blocks, split                                the second at x >= split
//  T12   -x1, 1 / w, y1, h, e, 1 / e                          y1 + h (1 - max(0, 1 - u^e)^(1/e))
//  T13   A, B, C, int32 linear flag, (0), d, e, f, 1 / f      parabola over t = sqrt(x f + e) / f + d
//  T14   a, b, c, d                                           ((a x + b) x + c) x + d
//
// trunc is the processor's conversion to int32: NaN and values out of its
// range give -2^31, as in the kernels.

#include <cstdint>

#include "base/ZGeometry.h"
#include "envelope/ZEnvelopePoint.h"

class ZControlPoint;

struct ZEnvelopeSegment {
    const ZControlPoint* shape = nullptr;
    // values[0] is the end; the parameter block follows.
    double values[14] = {};

    double End() const { return values[0]; }
    void SetEnd(double end) { values[0] = end; }
    const double* Block() const { return values + 1; }
    double* Block() { return values + 1; }

    // The operations of the segment's shape class.
    double GetValue(double x) const;
    void RenderF(float* out, double start, double step, int32_t count) const;
    void RenderD(double* out, double start, double step, int32_t count) const;
    void MapF(float* out, const float* in, int32_t count) const;
    void MapD(double* out, const double* in, int32_t count) const;
    double GetSlopeLeft(double x) const;
    double GetSlopeRight(double x) const;
    // 0 to 14: the T number of the shape class; -1 without one.
    int32_t ShapeClass() const;
};

// The segment-shape interface. The bulk operations of the bell add to the
// output; every other class writes it.
class ZControlPoint {
public:
    virtual ~ZControlPoint() = default;
    virtual double GetValue(const ZEnvelopeSegment& segment, double x) const = 0;
    virtual void RenderF(const ZEnvelopeSegment& segment, float* out, double start, double step,
                         int32_t count) const = 0;
    virtual void RenderD(const ZEnvelopeSegment& segment, double* out, double start, double step,
                         int32_t count) const = 0;
    virtual void MapF(const ZEnvelopeSegment& segment, float* out, const float* in, int32_t count) const = 0;
    virtual void MapD(const ZEnvelopeSegment& segment, double* out, const double* in,
                      int32_t count) const = 0;
    // (value(x) - value(x - 1e-10)) * 1e10 unless the class knows its slope.
    virtual double GetSlopeLeft(const ZEnvelopeSegment& segment, double x) const;
    // (value(x + 1e-10) - value(x)) * 1e10 unless the class knows its slope.
    virtual double GetSlopeRight(const ZEnvelopeSegment& segment, double x) const;
    virtual int32_t ShapeClass() const = 0;
};

// The point types users pick segment shapes from, indexed by type.
struct ZControlPointTypeInfo {
    const char* name;
    // 1 uses cx, 2 uses c, 4 the curvature handle sits on the curve.
    int32_t flags;
    const char* description;
};
constexpr int32_t kControlPointTypeCount = 13;
extern const ZControlPointTypeInfo ControlPointTypeTable[kControlPointTypeCount];

// The number of repetitions of the repeating shapes (types 8 to 12) for a
// curvature: c^2 64, whole and at least 1 when integral, else at least 0.5.
double ControlPointRepetitions(double c, bool integral);

// The processor's truncation to int32, defined for every double. Inline:
// the envelope graph's paint truncates two places a point.
inline int32_t TruncateToInt32(double value) {
    // The comparisons fail for NaN as well.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return (int32_t)value;
}

// Fill a segment: the shape class, the block and the end.
namespace ZControlPointSetup {
void Constant(ZEnvelopeSegment& segment, double end, double value);
// A bell of Bells mode: offset a, width factor k, height; its end is 0.
void Bell(ZEnvelopeSegment& segment, double a, double k, double height);
void Line(ZEnvelopeSegment& segment, ZPointD left, ZPointD right);
// Types 0 to 5 and 8 to 12 from their two points; the end is the right x.
// The caller has ruled out the constant and line cases.
void Shape(ZEnvelopeSegment& segment, int32_t type, const ZEnvelopePoint& left, const ZEnvelopePoint& right);
// The Hermite cubic through both points with the slopes, ending at end.x.
void Cubic(ZEnvelopeSegment& segment, ZPointD start, double startSlope, ZPointD end, double endSlope);
// The quadratic Bezier from start through the control point to end.
void Bezier(ZEnvelopeSegment& segment, ZPointD start, ZPointD control, ZPointD end);
} // namespace ZControlPointSetup
