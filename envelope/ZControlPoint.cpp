/*
 * Fills envelope segment records and evaluates them. A setup function zeroes the record through
 * Begin, points it at one of the shared shape instances and stores coefficients worked out in
 * advance; the segment's methods then pass the record back to that instance. Single values are
 * computed here, while bulk renders and maps go to the kernels, which read the same slots. A
 * change to a slot's meaning must therefore be made in the setup, in the shape's GetValue and
 * slopes, and in the kernels together.
 */
#include "envelope/ZControlPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "dsp/ZLineSegments.h"
#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZTwoPartShapes.h"
#include "envelope/ZCurves.h"
#include "platform/perf/VectorOps.h"

// The position of a row is the type number that Shape switches on, so rows can't be reordered
// alone. The flags add up: 6 is 2 + 4, a shape that uses c with its handle on the curve, and 3 is
// 1 + 2, one that uses both cx and c.
const ZControlPointTypeInfo ControlPointTypeTable[kControlPointTypeCount] = {
    {"Mode 1", 6, "Fastest, minimal curvature freedom."},
    {"Mode 2", 6, "Fast, average curvature freedom."},
    {"Mode 3", 6, "Very slow, very high curvature freedom."},
    {"Free 1", 3, "Normal speed, curvature adjustable in both axes."},
    {"Double 1", 6, "Double curved shape."},
    {"Double 2", 6, "Double curved shape with high curvature."},
    {"Smooth 1", 4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Smooth 2", 4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {"Stairs", 2, "Stairs-like image, curvature controls the number of stairs."},
    {"Pulses", 2, "Pulses, curvature controls the number of pulses."},
    {"Saw", 2, "Saw, curvature controls the number of saw teeth."},
    {"Triangles", 2, "Triangles, curvature controls the number of triangles."},
    {"Sines", 2, "Sines, curvature controls the number of waves."},
};

double ControlPointRepetitions(double c, bool integral) {
    // Squaring drops the sign of c, which leaves it free to choose the direction of the repeating
    // shapes. For c = 0.5 this gives 16.
    const double n = c * c * 64;
    // For c = 0.1, n is 0.64: integral rounds it to 1, otherwise it stays 0.64. The lower bounds
    // keep c = 0 from giving zero repetitions, which SetRepeating divides by.
    return integral ? std::max(std::floor(n + 0.5), 1.0) : std::max(n, 0.5);
}

double ZControlPoint::GetSlopeLeft(const ZEnvelopeSegment& s, double x) const {
    // The sample at x - 1e-10 uses this segment's own formula even when it lies before the
    // segment's start, so a neighbour's shape never enters the slope.
    return (GetValue(s, x) - GetValue(s, x - 1e-10)) * 1e10;
}

double ZControlPoint::GetSlopeRight(const ZEnvelopeSegment& s, double x) const {
    return (GetValue(s, x + 1e-10) - GetValue(s, x)) * 1e10;
}

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// A class whose bulk operations are four kernels, handed the segment's
// record from `Offset` on (0: from the end, 1: from the first parameter).
template <auto& RangeF, auto& RangeD, auto& MapFn, auto& MapDn, int Offset>
class KernelShape : public ZControlPoint {
public:
    void RenderF(const ZEnvelopeSegment& s, float* out, double start, double step,
                 int32_t count) const override {
        // The count goes through unchecked here, unlike in the constant and two-part shapes, so
        // what happens for zero or less is up to the kernel.
        RangeF(s.values + Offset, out, start, step, count);
    }
    void RenderD(const ZEnvelopeSegment& s, double* out, double start, double step,
                 int32_t count) const override {
        RangeD(s.values + Offset, out, start, step, count);
    }
    void MapF(const ZEnvelopeSegment& s, float* out, const float* in, int32_t count) const override {
        MapFn(s.values + Offset, out, in, count);
    }
    void MapD(const ZEnvelopeSegment& s, double* out, const double* in, int32_t count) const override {
        MapDn(s.values + Offset, out, in, count);
    }
};

class ZControlPointT0 final : public ZControlPoint {
public:
    double GetValue(const ZEnvelopeSegment& s, double) const override { return s.values[1]; }
    void RenderF(const ZEnvelopeSegment& s, float* out, double, double, int32_t count) const override {
        // The value is narrowed to float once and then spread over the output; a count of zero or
        // less leaves the output untouched.
        if (count > 0) platform::VectorSetF((float)s.values[1], out, count);
    }
    void RenderD(const ZEnvelopeSegment& s, double* out, double, double, int32_t count) const override {
        if (count > 0) platform::VectorSetD(s.values[1], out, count);
    }
    void MapF(const ZEnvelopeSegment& s, float* out, const float*, int32_t count) const override {
        if (count > 0) platform::VectorSetF((float)s.values[1], out, count);
    }
    void MapD(const ZEnvelopeSegment& s, double* out, const double*, int32_t count) const override {
        if (count > 0) platform::VectorSetD(s.values[1], out, count);
    }
    double GetSlopeLeft(const ZEnvelopeSegment&, double) const override { return 0; }
    double GetSlopeRight(const ZEnvelopeSegment&, double) const override { return 0; }
    int32_t ShapeClass() const override { return 0; }
};

class ZControlPointT1 final : public KernelShape<ControlPointT1RangeF, ControlPointT1RangeD,
                                                 ControlPointT1MapF, ControlPointT1MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double v = (x + s.values[1]) * s.values[2];
        // The peak, height, lies at x = -a, and at a distance of 1 / k from it the value has
        // fallen to height / e. This is one bell's share alone: a caller that sums bells through
        // GetValue adds them up itself, while the bulk kernels add to the output.
        return s.values[3] * std::exp(-(v * v));
    }
    int32_t ShapeClass() const override { return 1; }
};

class ZControlPointT2 final : public KernelShape<ControlPointT2RangeF, ControlPointT2RangeD,
                                                 ControlPointT2MapF, ControlPointT2MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* v = s.values;
        // With x1 = 0, y1 = 0, 1 / dx = 4 and dy = 0.25, x = 0.6 gives trunc(2.4) = 2 and the
        // level 0.5. A plain cast would be undefined for NaN or huge quotients; TruncateToInt32
        // gives INT32_MIN for them.
        return v[2] + TruncateToInt32((x - v[1]) * v[4]) * v[5];
    }
    // The treads are flat. The inherited difference quotient would turn a jump of 0.25 between its
    // two samples into a slope of 2.5e9.
    double GetSlopeLeft(const ZEnvelopeSegment&, double) const override { return 0; }
    double GetSlopeRight(const ZEnvelopeSegment&, double) const override { return 0; }
    int32_t ShapeClass() const override { return 2; }
};

class ZControlPointT3 final : public KernelShape<ControlPointT3RangeF, ControlPointT3RangeD,
                                                 ControlPointT3MapF, ControlPointT3MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* v = s.values;
        // The low bit of the half-period's number picks the level: even gives the first, odd the
        // second. With 1 / p = 4 and x 0.3 past x1, trunc(1.2) = 1 gives the second. NaN and
        // overflow become INT32_MIN, which is even, so they give the first.
        return (TruncateToInt32((x - v[1]) * v[5]) & 1) ? v[3] : v[2];
    }
    double GetSlopeLeft(const ZEnvelopeSegment&, double) const override { return 0; }
    double GetSlopeRight(const ZEnvelopeSegment&, double) const override { return 0; }
    int32_t ShapeClass() const override { return 3; }
};

class ZControlPointT4 final : public KernelShape<ControlPointT4RangeF, ControlPointT4RangeD,
                                                 ControlPointT4MapF, ControlPointT4MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* v = s.values;
        const double t = (x - v[1]) * v[4];
        // The fraction falls back to 0 at each whole t, where the next tooth starts at the base.
        // With k = 2 and x 0.75 past x1, t = 1.5 and the value is base + amp / 2.
        return v[2] + v[3] * (t - std::floor(t));
    }
    int32_t ShapeClass() const override { return 4; }
};

class ZControlPointT5 final : public KernelShape<ControlPointT5RangeF, ControlPointT5RangeD,
                                                 ControlPointT5MapF, ControlPointT5MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* v = s.values;
        const double t = (x - v[1]) * v[5];
        // Folds the fraction of t into a tent: 0 at whole t, 1 at the half. A fraction of 0.25
        // gives 1 - |0.5 - 1| = 0.5, halfway up.
        return v[2] + v[3] * (1 - std::fabs(2 * (t - std::floor(t)) - 1));
    }
    int32_t ShapeClass() const override { return 5; }
};

class ZControlPointT6 final : public KernelShape<ControlPointT6RangeF, ControlPointT6RangeD,
                                                 ControlPointT6MapF, ControlPointT6MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* v = s.values;
        // The quarter-turn shift starts the wave at its trough, mid - amp, when x = x1, so the
        // segment begins at the base level and not in the middle.
        return v[2] + v[3] * std::sin((x - v[1]) * v[5] - kHalfPi);
    }
    int32_t ShapeClass() const override { return 6; }
};

// The line's double range kernel returns its count; the class returns nothing.
void LineRangeD(const double* b, double* out, double start, double step, int32_t count) {
    ControlPointT7RangeD(b, out, start, step, count);
}
void ParabolaRangeD(const double* b, double* out, double start, double step, int32_t count) {
    ControlPointT8RangeD(b, out, start, step, count);
}

class ZControlPointT7 final
    : public KernelShape<ControlPointT7RangeF, LineRangeD, ControlPointT7MapF, ControlPointT7MapD, 0> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        // The intercept belongs to x = 0, not to the segment's start, so x is used as it is,
        // without subtracting the left point.
        return s.values[2] * x + s.values[1];
    }
    double GetSlopeLeft(const ZEnvelopeSegment& s, double) const override { return s.values[2]; }
    double GetSlopeRight(const ZEnvelopeSegment& s, double) const override { return s.values[2]; }
    int32_t ShapeClass() const override { return 7; }
};

double Parabola(const double* b, double x) {
    return (b[0] * x + b[1]) * x + b[2];
}

class ZControlPointT8 final
    : public KernelShape<ControlPointT8RangeF, ParabolaRangeD, ControlPointT8MapF, ControlPointT8MapD, 1> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override { return Parabola(s.Block(), x); }
    double GetSlopeLeft(const ZEnvelopeSegment& s, double x) const override {
        // The exact derivative, 2 A x + B. A parabola has no corners, so GetSlopeRight can share
        // it.
        return 2 * s.Block()[0] * x + s.Block()[1];
    }
    double GetSlopeRight(const ZEnvelopeSegment& s, double x) const override { return GetSlopeLeft(s, x); }
    int32_t ShapeClass() const override { return 8; }
};

// The quartic part of a block at x, with the rounding of the two-part shapes.
double Quartic(const double* p, double x) {
    // p[0] holds the negated left x, so u is the distance from the start of the block.
    const double u = x + p[0];
    const double u2 = u * u;
    // Adds the low terms and u2 times the high ones, not a plain Horner chain. The grouping sets
    // the rounding; regrouping it can change the last bits against the two-part shapes.
    return (u * p[4] + p[5]) + u2 * (u * p[2] + (p[3] + u2 * p[1]));
}

double QuarticSlope(const double* p, double x) {
    const double u = x + p[0];
    // The derivative in u of the same block: 4 q4 u^3 + 3 q3 u^2 + 2 q2 u + q1. The constant p[5]
    // drops out.
    return ((4 * p[1] * u + 3 * p[2]) * u + 2 * p[3]) * u + p[4];
}

class ZControlPointT9 final : public KernelShape<ControlPointT9RangeF, ControlPointT9RangeD,
                                                 ControlPointT9MapF, ControlPointT9MapD, 1> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override { return Quartic(s.Block(), x); }
    double GetSlopeLeft(const ZEnvelopeSegment& s, double x) const override {
        return QuarticSlope(s.Block(), x);
    }
    double GetSlopeRight(const ZEnvelopeSegment& s, double x) const override {
        return QuarticSlope(s.Block(), x);
    }
    int32_t ShapeClass() const override { return 9; }
};

// How many of count elements from start lie below the split: the first
// part's share, decided in double so that any step gives a defined count.
int32_t FirstPartCount(double split, double start, double step, int32_t count) {
    // Written as a negation so that a NaN start also gives 0 and the whole range goes to the
    // second part.
    if (!(start < split)) return 0;
    // With split 0.5, start 0 and step 0.2 the quotient 2.5 truncates to 2, and adding the start
    // element gives 3: 0, 0.2 and 0.4. An element exactly on the split is counted here too; the
    // halves that Shape builds meet at that point.
    const double share = std::trunc((split - start) / step) + 1;
    if (!(share > 0)) return 0;
    // The comparison has to come before the cast, because converting a double beyond int32 is
    // undefined. A step of 0 makes the share infinite and so returns count.
    return share >= (double)count ? count : (int32_t)share;
}

// The two-part classes: the Range forms split the range at the split and
// run the single-part kernel on each half.
template <auto& RangeF, auto& RangeD, auto& MapFn, auto& MapDn, double (*Evaluate)(const double*, double),
          int Class>
class TwoPartShape final : public ZControlPoint {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override { return Evaluate(s.Block(), x); }
    void RenderF(const ZEnvelopeSegment& s, float* out, double start, double step,
                 int32_t count) const override {
        Split(s, out, start, step, count, RangeF);
    }
    void RenderD(const ZEnvelopeSegment& s, double* out, double start, double step,
                 int32_t count) const override {
        Split(s, out, start, step, count, RangeD);
    }
    void MapF(const ZEnvelopeSegment& s, float* out, const float* in, int32_t count) const override {
        // Mapped inputs can come in any order, so no index separates the halves. The kernel gets
        // the whole block, split included, instead of one half at a time.
        MapFn(s.Block(), out, in, count);
    }
    void MapD(const ZEnvelopeSegment& s, double* out, const double* in, int32_t count) const override {
        MapDn(s.Block(), out, in, count);
    }
    int32_t ShapeClass() const override { return Class; }

private:
    template <class T, class Kernel>
    static void Split(const ZEnvelopeSegment& s, T* out, double start, double step, int32_t count,
                      Kernel& kernel) {
        if (count <= 0) return;
        const double* block = s.Block();
        // The halves take block[0..5] and block[6..11], and the split follows at 12. With the end
        // in front that fills all 14 values of the record.
        const int32_t first = FirstPartCount(block[12], start, step, count);
        if (first > 0) kernel(block, out, start, step, first);
        // The second start is computed from the index, not by adding up steps, so it fits the
        // element at out + first: with start 0, step 0.2 and first 3 it is 0.6.
        if (first < count) kernel(block + 6, out + first, start + first * step, step, count - first);
    }
};

using ZControlPointT10 = TwoPartShape<ControlPointT9RangeF, ControlPointT9RangeD, ControlPointT10MapF,
                                      ControlPointT10MapD, EvaluateTwoPartPolynomial, 10>;
using ZControlPointT11 = TwoPartShape<ControlPointT12RangeF, ControlPointT12RangeD, ControlPointT11MapF,
                                      ControlPointT11MapD, EvaluateTwoPartPowerCurve, 11>;

double PowerCurve(const double* p, double x) {
    // The base is the position across the segment, 0 to 1. With exponent 2 at 0.6 the difference
    // is 0.64, its root 0.8, and the result lies 0.2 of the height above the left level.
    const double difference = 1 - std::pow((x + p[0]) * p[1], p[4]);
    // Past the right end the power exceeds 1 and the difference turns negative; taking 0 there
    // holds the curve at the right level, p[2] + p[3], instead of raising a negative number to a
    // fraction.
    const double w = difference > 0 ? difference : 0; // NaN counts as 0
    return p[2] + (1 - std::pow(w, p[5])) * p[3];
}

class ZControlPointT12 final : public KernelShape<ControlPointT12RangeF, ControlPointT12RangeD,
                                                  ControlPointT12MapF, ControlPointT12MapD, 1> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override { return PowerCurve(s.Block(), x); }
    int32_t ShapeClass() const override { return 12; }
};

int32_t LinearFlag(const ZEnvelopeSegment& s) {
    int32_t flag;
    // The slot is declared double but holds the bytes of an int32 that Bezier put there. Copying
    // them avoids an aliasing violation, and reading the slot as a number would give a meaningless
    // value.
    std::memcpy(&flag, &s.Block()[3], sizeof flag);
    return flag;
}

double BezierValue(const double* p, double x) {
    // Solves x(t) for t, then evaluates y at t. With x running 0, 0.25, 1 through start, control
    // and end, f = 0.5, e = 0.0625 and d = -0.5; x = 1 gives sqrt(0.5625) / 0.5 - 0.5 = 1, the
    // curve's end.
    const double inner = x * p[7] + p[6];
    // Rounding can push the radicand slightly below 0 near the curve's turning point in x; the
    // clamp keeps the root from becoming NaN.
    const double t = std::sqrt(inner > 0 ? inner : 0) * p[8] + p[5];
    return (p[0] * t + p[1]) * t + p[2];
}

class ZControlPointT13 final : public ZControlPoint {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        // A linear block holds its parabola in x in the same three slots as T8, so the T8 code
        // serves it. All operations must test the flag the same way, since otherwise the slots are
        // coefficients in t.
        return LinearFlag(s) ? Parabola(s.Block(), x) : BezierValue(s.Block(), x);
    }
    void RenderF(const ZEnvelopeSegment& s, float* out, double start, double step,
                 int32_t count) const override {
        if (LinearFlag(s))
            ControlPointT8RangeF(s.Block(), out, start, step, count);
        else
            ControlPointT13RangeFB(s.Block(), out, start, step, count);
    }
    void RenderD(const ZEnvelopeSegment& s, double* out, double start, double step,
                 int32_t count) const override {
        if (LinearFlag(s))
            ControlPointT8RangeD(s.Block(), out, start, step, count);
        else
            ControlPointT13RangeDB(s.Block(), out, start, step, count);
    }
    void MapF(const ZEnvelopeSegment& s, float* out, const float* in, int32_t count) const override {
        if (LinearFlag(s))
            ControlPointT8MapF(s.Block(), out, in, count);
        else
            ControlPointT13MapFB(s.Block(), out, in, count);
    }
    void MapD(const ZEnvelopeSegment& s, double* out, const double* in, int32_t count) const override {
        if (LinearFlag(s))
            ControlPointT8MapD(s.Block(), out, in, count);
        else
            ControlPointT13MapDB(s.Block(), out, in, count);
    }
    int32_t ShapeClass() const override { return 13; }
};

class ZControlPointT14 final : public KernelShape<ControlPointT14RangeF, ControlPointT14RangeD,
                                                  ControlPointT14MapF, ControlPointT14MapD, 1> {
public:
    double GetValue(const ZEnvelopeSegment& s, double x) const override {
        const double* p = s.Block();
        return ((p[0] * x + p[1]) * x + p[2]) * x + p[3];
    }
    double GetSlopeLeft(const ZEnvelopeSegment& s, double x) const override {
        const double* p = s.Block();
        // The coefficients are for x itself, not for the distance from the start, so the
        // derivative is taken directly in x.
        return (3 * p[0] * x + 2 * p[1]) * x + p[2];
    }
    double GetSlopeRight(const ZEnvelopeSegment& s, double x) const override { return GetSlopeLeft(s, x); }
    int32_t ShapeClass() const override { return 14; }
};

// Segments keep the raw address of one of these objects, also after being copied, so the objects
// have to outlive them. They hold no data of their own, which lets many segments share one.
const ZControlPointT0 kT0;
const ZControlPointT1 kT1;
const ZControlPointT2 kT2;
const ZControlPointT3 kT3;
const ZControlPointT4 kT4;
const ZControlPointT5 kT5;
const ZControlPointT6 kT6;
const ZControlPointT7 kT7;
const ZControlPointT8 kT8;
const ZControlPointT9 kT9;
const ZControlPointT10 kT10;
const ZControlPointT11 kT11;
const ZControlPointT12 kT12;
const ZControlPointT13 kT13;
const ZControlPointT14 kT14;

// Starts a segment of a class: every value zero (the unread elements stay so).
double* Begin(ZEnvelopeSegment& s, const ZControlPoint& shape, double end) {
    s = ZEnvelopeSegment{};
    s.shape = &shape;
    s.values[0] = end;
    // Returns the address of the end slot, so parameters start at index 1. Setups whose layout
    // counts from the first parameter add 1 to it.
    return s.values;
}

} // namespace

double ZEnvelopeSegment::GetValue(double x) const {
    return shape->GetValue(*this, x);
}
void ZEnvelopeSegment::RenderF(float* out, double start, double step, int32_t count) const {
    shape->RenderF(*this, out, start, step, count);
}
void ZEnvelopeSegment::RenderD(double* out, double start, double step, int32_t count) const {
    shape->RenderD(*this, out, start, step, count);
}
void ZEnvelopeSegment::MapF(float* out, const float* in, int32_t count) const {
    shape->MapF(*this, out, in, count);
}
void ZEnvelopeSegment::MapD(double* out, const double* in, int32_t count) const {
    shape->MapD(*this, out, in, count);
}
double ZEnvelopeSegment::GetSlopeLeft(double x) const {
    return shape->GetSlopeLeft(*this, x);
}
double ZEnvelopeSegment::GetSlopeRight(double x) const {
    return shape->GetSlopeRight(*this, x);
}
int32_t ZEnvelopeSegment::ShapeClass() const {
    // The other forwarding methods use shape without a test, so a segment needs a setup call
    // before them; the -1 here lets a caller tell an unfilled one.
    return shape ? shape->ShapeClass() : -1;
}

namespace {

// The normalised quartic of a curvature on the unit square: c u^4 + (1 - c) u
// for positive c, its point mirror for the others.
void SetQuartic(double* p, double c, ZPointD left, ZPointD right) {
    if (c > 0) {
        // The coefficients add up to 1, so the curve runs from (0, 0) to (1, 1). For c = 0.5 at u
        // = 0.5 it gives 0.03125 + 0.25 = 0.28125, below the diagonal.
        p[1] = c, p[2] = 0, p[3] = 0, p[4] = 1 - c;
    } else {
        // This is 1 - f(1 - u) multiplied out, with f the curve above for -c. For c = -0.5 at u =
        // 0.5 it gives 0.71875, which is 1 - 0.28125. For c = 0 just p[4] = 1 remains, a straight
        // line.
        p[1] = c, p[2] = -4 * c, p[3] = 6 * c, p[4] = 1 - 3 * c;
    }
    // Has to come last: it scales the four coefficients in place and fills p[0] and p[5].
    ComputeQuarticCoefficients(p, left, right);
}

void SetPowerCurve(double* p, ZPointD left, ZPointD right, double exponent) {
    p[0] = -left.x;
    // The points must differ in x. The reciprocal, like the one of the exponent below, spares each
    // evaluation a division.
    p[1] = 1 / (right.x - left.x);
    p[2] = left.y;
    p[3] = right.y - left.y;
    p[4] = exponent;
    p[5] = 1 / exponent;
}

// The exponent of a half of the double power curve.
double HalfExponent(double share) {
    constexpr double kLn2 = 0.6931471805599453;
    // Solves share^e = 1/2 for e: a share of 0.5 gives 1, a straight half, and 0.25 gives 0.5. The
    // inner bound keeps a share of 0 out of the division, the outer one keeps a share of 1, whose
    // logarithm is 0, at a huge but finite exponent.
    return kLn2 / std::max(std::log(1 / std::max(share, 1e-10)), 1e-10);
}

// Base and amplitude of the saw, triangles and sines: a negative curvature
// runs them from the right point's level.
void SetBaseAndAmplitude(double* v, double c, double y1, double y2) {
    if (c < -1e-10) {
        // Base plus amplitude is the other point's level in both branches. With y1 = 0.2, y2 = 0.8
        // and c = -0.5 the base is 0.8 and the amplitude -0.6. A c within 1e-10 of zero counts as
        // not negative.
        v[2] = y2, v[3] = y1 - y2;
    } else {
        v[2] = y1, v[3] = y2 - y1;
    }
}

void SetRepeating(ZEnvelopeSegment& s, int32_t type, const ZEnvelopePoint& L, const ZEnvelopePoint& R) {
    const double w = R.x - L.x, h = R.y - L.y;
    const double n = ControlPointRepetitions(L.c, (L.flags & ZEnvelopePoint::kIntegral) != 0);
    static const ZControlPoint* const kClasses[5] = {&kT2, &kT3, &kT4, &kT5, &kT6};
    // The type must be 8 to 12, as it indexes the table directly. Begin clears the record, so it
    // has to run before any parameter is stored.
    double* v = Begin(s, *kClasses[type - 8], R.x);
    v[1] = L.x;
    switch (type) {
    case 8:
        // The treads start at the left level and rise by h / n. With h = 1 and n = 4 they lie at
        // 0, 0.25, 0.5 and 0.75; the right level is not reached before the end.
        v[2] = L.y, v[3] = w / n, v[4] = 1 / v[3], v[5] = h / n;
        break;
    case 9:
        // Here a positive c swaps the levels, while in SetBaseAndAmplitude a negative one does.
        v[2] = L.c > 1e-10 ? R.y : L.y;
        v[3] = L.c > 1e-10 ? L.y : R.y;
        // A repetition has two half-periods, one for each level: w = 1 and n = 4 give a length of
        // 0.125 and eight of them.
        v[4] = w / (2 * n), v[5] = 1 / v[4];
        break;
    case 10:
        SetBaseAndAmplitude(v, L.c, L.y, R.y);
        v[4] = n / w;
        break;
    case 11:
        SetBaseAndAmplitude(v, L.c, L.y, R.y);
        // Half a repetition less makes a whole n end on a peak, at the level opposite the base:
        // for n = 4, t ends at 3.5. The smallest n, 0.5, gives 0 and a flat line at the base.
        v[5] = (n - 0.5) / w;
        break;
    default: {
        SetBaseAndAmplitude(v, L.c, L.y, R.y);
        const double amp = v[3] / 2;
        // Turns base and full height into centre and half height, as the sine swings both ways
        // around its middle.
        v[2] = v[2] + amp, v[3] = amp;
        // The phase covers an odd number of half waves for a whole n, so the wave starts at the
        // base and ends at the opposite level.
        v[5] = (2 * std::numbers::pi * n - std::numbers::pi) / w;
        break;
    }
    }
}

} // namespace

namespace ZControlPointSetup {

void Constant(ZEnvelopeSegment& s, double end, double value) {
    Begin(s, kT0, end)[1] = value;
}

void Bell(ZEnvelopeSegment& s, double a, double k, double height) {
    double* v = Begin(s, kT1, 0);
    v[1] = a, v[2] = k, v[3] = height;
}

void Line(ZEnvelopeSegment& s, ZPointD left, ZPointD right) {
    double* v = Begin(s, kT7, right.x);
    const double m = (right.y - left.y) / (right.x - left.x);
    // Chosen so that the line passes through the left point: (1, 2) to (3, 6) gives m = 2 and b =
    // 0. The points must differ in x, or the slope above is not finite.
    v[1] = left.y - m * left.x;
    v[2] = m;
}

void Cubic(ZEnvelopeSegment& s, ZPointD start, double startSlope, ZPointD end, double endSlope) {
    double* p = Begin(s, kT14, end.x) + 1;
    ZCubicCoefficients k;
    ComputeCubicCoefficients(k, start, startSlope, end, endSlope);
    p[0] = k.A, p[1] = k.B, p[2] = k.C, p[3] = k.D;
}

void Bezier(ZEnvelopeSegment& s, ZPointD start, ZPointD control, ZPointD end) {
    double* p = Begin(s, kT13, end.x) + 1;
    ZQuadraticCurve q;
    ComputeQuadraticCurve(q, start, control, end);
    p[0] = q.y[0], p[1] = q.y[1], p[2] = q.y[2];
    std::memcpy(&p[3], &q.linear, sizeof q.linear);
    // For a linear curve these slots keep the zeros from Begin; they are not read then, because
    // the flag sends evaluation to the parabola.
    if (!q.linear) p[5] = q.solve[0], p[6] = q.solve[1], p[7] = q.solve[2], p[8] = q.solve[3];
}

void Shape(ZEnvelopeSegment& s, int32_t type, const ZEnvelopePoint& L, const ZEnvelopePoint& R) {
    const ZPointD left{L.x, L.y}, right{R.x, R.y};
    const ZPointD middle{(L.x + R.x) / 2, (L.y + R.y) / 2};
    const double w = R.x - L.x, h = R.y - L.y, c = L.c;
    switch (type) {
    case 0: {
        double* p = Begin(s, kT8, R.x) + 1;
        // The slope at the left point. For c = 0 it is that of the straight line, for c = 1 the
        // curve starts flat.
        const double slope = (1 - c) * h / w;
        // The quadratic term makes up what the starting slope misses at the right point. From (0,
        // 0) to (1, 1) with c = 0.5 both slope and A are 0.5, so x = 0.5 gives 0.375.
        const double A = (R.y - (w * slope + L.y)) / (w * w);
        p[0] = A, p[1] = slope - 2 * A * L.x, p[2] = L.y - slope * L.x + A * L.x * L.x;
        return;
    }
    case 1:
        SetQuartic(Begin(s, kT9, R.x) + 1, c, left, right);
        return;
    case 2:
        // The exponential keeps the exponent positive: c = 0 gives 1, a straight line, and
        // opposite curvatures give reciprocal exponents.
        SetPowerCurve(Begin(s, kT12, R.x) + 1, left, right, std::exp(3 * c));
        return;
    case 3:
        // Maps cx and c from -1..1 onto the box between the points. With both 0 the control point
        // is the centre and the curve is a straight line.
        Bezier(s, left, {L.x + (L.cx + 1) / 2 * w, L.y + (c + 1) / 2 * h}, right);
        return;
    case 4: {
        double* p = Begin(s, kT10, R.x) + 1;
        SetQuartic(p, c, left, middle);
        // The opposite sign makes this half the point mirror of the first, and the slopes agree
        // where they meet: for c > 0 both are 1 + 3c times the slope of the straight line.
        SetQuartic(p + 6, -c, middle, right);
        p[12] = middle.x;
        return;
    }
    case 5: {
        double* p = Begin(s, kT11, R.x) + 1;
        // The shares add up to 1, so the halves bend in opposite ways. For c = 0.5 they are 0.75
        // and 0.25, with exponents of about 2.41 and 0.5.
        SetPowerCurve(p, left, middle, HalfExponent(0.5 + c / 2));
        SetPowerCurve(p + 6, middle, right, HalfExponent(0.5 - c / 2));
        p[12] = middle.x;
        return;
    }
    default:
        // Types 6 and 7 must not get here, since they would index the class table below its start.
        SetRepeating(s, type, L, R);
        return;
    }
}

} // namespace ZControlPointSetup
