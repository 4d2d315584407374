/*
 * Evaluates numbered curve types from a block b of double coefficients, either at stepped
 * positions (the Range forms) or at positions read from an array (the Map forms). Each function
 * picks its coefficients out of b, then passes a per-sample formula to one of two shared loops or
 * a whole array to an Ops function. Type 1 adds to what out already holds, so its buffer must be
 * filled beforehand. No state outlives a call. The macros at the end paste a type and a form into
 * a ControlPoint function that forwards to the member of the same name in Shapes, which the
 * including unit must declare.
 */
#pragma once
// The loops and formulas of the segment-shape kernels, shared by the generic
// and the wide units: each unit instantiates them with its own operations
// (`Ops`: fused or separate multiply-add, floor, exp, sqrt, truncation, and
// the array functions of its level). Everything here has internal linkage,
// so no unit can pick up another unit's copy (see dsp/ZKernel.h). Include
// nothing here that brings inline functions with external linkage.
//
// Ops provides: Fma(a, b, c) for float and double, kFusedQuartic, Floor, Exp,
// Sqrt, Truncate (float and double), RampF, RampD, SetF, SetD, MulAddScalarF,
// and the six array functions Stairs/SineSegment/PowerCurve with F and D.

#include <cstdint>

#include "dsp/filters/ZSegmentArrays.h"
#include "dsp/filters/ZTwoPartShapes.h"

namespace {

// The meaning of a slot in b depends on the type: b[1] is the origin of types 3 to 5 but the
// constant term of type 7. A slot can't be reordered for one type without checking the others.
template <class Ops> struct ZControlPointShapes {
    // Positions start, start + step, ... by repeated addition in double.
    template <class Out, class Value>
    static void Range(Out* out, double start, double step, int32_t count, Value value) {
        // Each addition rounds, and the error carries on: from 0 with step 0.1, ten additions give
        // 0.9999999999999999 rather than 1. Computing start + i * step instead would shift samples
        // slightly and could flip the level at a pulse edge.
        double x = start;
        for (int32_t i = 0; i < count; ++i) {
            out[i] = (Out)value(x);
            x = x + step;
        }
    }
    // Element i is read before it is written and not used again, so out may be the same array as
    // in.
    template <class Out, class Value> static void Map(Out* out, const Out* in, int32_t count, Value value) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = (Out)value(in[i]);
    }

    // Type 1 adds; the float forms add the bump rounded to float in float.
    static double Bump(const double* b, double x) {
        // The result is exp(-v^2), with its peak of 1 at x = -b[1], since b[1] is added. With b[1]
        // = -0.5 and b[2] = 4, x = 0.75 gives v = 1 and about 0.368.
        const double v = (x + b[1]) * b[2];
        return Ops::Exp(v * -v);
    }
    // Type 1 has its own loops because the new value depends on out[i] as well as on the position,
    // which the callbacks of Range and Map don't receive.
    static void T1RangeF(const double* b, float* out, double start, double step, int32_t count) {
        double x = start;
        for (int32_t i = 0; i < count; ++i) {
            out[i] = out[i] + (float)(b[3] * Bump(b, x));
            x = x + step;
        }
    }
    static void T1RangeD(const double* b, double* out, double start, double step, int32_t count) {
        double x = start;
        for (int32_t i = 0; i < count; ++i) {
            // The double form leaves the scaled bump unrounded before the addition when Ops::Fma
            // is fused, unlike the float form, which always rounds the bump first.
            out[i] = Ops::Fma(b[3], Bump(b, x), out[i]);
            x = x + step;
        }
    }
    static void T1MapF(const double* b, float* out, const float* in, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = out[i] + (float)(b[3] * Bump(b, (double)in[i]));
    }
    static void T1MapD(const double* b, double* out, const double* in, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = Ops::Fma(b[3], Bump(b, in[i]), out[i]);
    }

    // Types 2, 6 and 12: positions first, then the array function in place.
    template <class T> static void Positions(T* out, double start, double step, int32_t count) {
        // Only the position fill is skipped here; the calling Range function still passes the same
        // count on to its array function.
        if (count <= 0) return;
        const double magnitude = step < 0 ? -step : step;
        // A step smaller than 1e-10 either way, or NaN, is dropped and the whole array gets start.
        // With step 1e-11 over 1,000 samples the ignored drift is about 1e-8.
        if (magnitude >= 1e-10) { // false for NaN
            if constexpr (sizeof(T) == 4) {
                Ops::RampF(out, count, start, step);
            } else {
                Ops::RampD(out, count, start, step);
            }
        } else if constexpr (sizeof(T) == 4) {
            Ops::SetF((float)start, out, count);
        } else {
            Ops::SetD(start, out, count);
        }
    }
    // The values fill the parameter record by position, so this order must follow the record's
    // fields, not the slots of b; b[0] and b[3] are not used. The casts are needed because braces
    // reject a narrowing from double to float.
    template <class T> static ZStairsParams<T> Stairs(const double* b) {
        return {(T)b[1], (T)b[4], (T)b[2], (T)b[5]};
    }
    // Again by position: b[5] comes second, and b[0] and b[4] are not used.
    template <class T> static ZSineSegmentParams<T> Sine(const double* b) {
        return {(T)b[1], (T)b[5], (T)b[2], (T)b[3]};
    }
    // Here all six slots go over in their own order.
    template <class T> static ZPowerCurveParams<T> Power(const double* b) {
        return {(T)b[0], (T)b[1], (T)b[2], (T)b[3], (T)b[4], (T)b[5]};
    }
    // The positions written to out become the input of the Map form, which gets out twice. The
    // array functions of types 2, 6 and 12 must therefore accept input and output in one array.
    static void T2RangeF(const double* b, float* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T2MapF(b, out, out, count);
    }
    static void T2RangeD(const double* b, double* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T2MapD(b, out, out, count);
    }
    static void T2MapF(const double* b, float* out, const float* in, int32_t count) {
        const StairsParamsF p = Stairs<float>(b);
        Ops::StairsArrayF(&p, out, in, count);
    }
    static void T2MapD(const double* b, double* out, const double* in, int32_t count) {
        const StairsParamsD p = Stairs<double>(b);
        Ops::StairsArrayD(&p, out, in, count);
    }
    static void T6RangeF(const double* b, float* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T6MapF(b, out, out, count);
    }
    static void T6RangeD(const double* b, double* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T6MapD(b, out, out, count);
    }
    static void T6MapF(const double* b, float* out, const float* in, int32_t count) {
        const SineSegmentParamsF p = Sine<float>(b);
        Ops::SineSegmentArrayF(&p, out, in, count);
    }
    static void T6MapD(const double* b, double* out, const double* in, int32_t count) {
        const SineSegmentParamsD p = Sine<double>(b);
        Ops::SineSegmentArrayD(&p, out, in, count);
    }
    static void T12RangeF(const double* b, float* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T12MapF(b, out, out, count);
    }
    static void T12RangeD(const double* b, double* out, double start, double step, int32_t count) {
        Positions(out, start, step, count);
        T12MapD(b, out, out, count);
    }
    static void T12MapF(const double* b, float* out, const float* in, int32_t count) {
        const PowerCurveParamsF p = Power<float>(b);
        Ops::PowerCurveArrayF(&p, out, in, count);
    }
    static void T12MapD(const double* b, double* out, const double* in, int32_t count) {
        const PowerCurveParamsD p = Power<double>(b);
        Ops::PowerCurveArrayD(&p, out, in, count);
    }

    // Type 3: the level by the parity of the truncated pulse index.
    template <class T> struct Pulses {
        // The coefficients are converted to T once, when the shape is built, so the float form
        // does its arithmetic wholly in float.
        T x0, scale, first, second;
        explicit Pulses(const double* b) : x0((T)b[1]), scale((T)b[5]), first((T)b[2]), second((T)b[3]) {}
        // With x0 = 0 and scale = 4, x = 0.3 gives 1.2, index 1 and the second level; x = 0.6
        // gives index 2 and the first. Truncation goes toward zero, so indices between -1 and 1
        // all become 0 and the pulse around x0 is twice as wide as the others.
        T operator()(T x) const { return (Ops::Truncate((x - x0) * scale) & 1) ? second : first; }
    };
    // Type 4: saw teeth.
    template <class T> struct Teeth {
        T x0, base, height, scale;
        // The scale is b[4] here, but b[5] in Pulses and Triangles.
        explicit Teeth(const double* b) : x0((T)b[1]), base((T)b[2]), height((T)b[3]), scale((T)b[4]) {}
        T operator()(T x) const {
            const T g = (x - x0) * scale;
            // Floor, unlike truncation, keeps the teeth rising the same way left of x0: g = -0.25
            // gives the fraction 0.75. With base 2 and height 3, g = 2.25 gives 0.25 * 3 + 2 =
            // 2.75. A tiny negative g can round the fraction up to 1 itself.
            return Ops::Fma(g - Ops::Floor(g), height, base);
        }
    };
    // Type 5: triangles.
    template <class T> struct Triangles {
        T x0, base, height, scale;
        explicit Triangles(const double* b) : x0((T)b[1]), base((T)b[2]), height((T)b[3]), scale((T)b[5]) {}
        T operator()(T x) const {
            const T g = (x - x0) * scale;
            const T f = g - Ops::Floor(g);
            // v runs from -1 to 1 over one period, and 1 - |v| folds it into a triangle: base at
            // whole g, base + height halfway. A fraction of 0.25 gives v = -0.5 and half the
            // height.
            const T v = Ops::Fma(f, (T)2, (T)-1); // exactly (f + f) - 1 either way
            return Ops::Fma((T)1 - (v < 0 ? -v : v), height, base);
        }
    };
    // Type 8: a parabola.
    template <class T> struct Parabola {
        T a, b, c;
        explicit Parabola(const double* block) : a((T)block[0]), b((T)block[1]), c((T)block[2]) {}
        // Horner's form with a as the leading coefficient: a = 2, b = 3, c = 1 at x = 2 gives 7
        // inside and 15 in all.
        T operator()(T x) const { return Ops::Fma(x, Ops::Fma(x, a, b), c); }
    };
    // Type 9 at u = x + offset (the caller adds it).
    static double Quartic(const double* p, double u) {
        // Both branches compute p[1] u^4 + p[2] u^3 + p[3] u^2 + p[4] u + p[5]; with all five at 1
        // and u = 2 that is 31. They group the terms differently, so merging them could change the
        // last bits. p[0] is the offset and is not read here.
        const double u2 = u * u;
        if constexpr (Ops::kFusedQuartic) {
            return Ops::Fma(u2, Ops::Fma(u2, p[1], Ops::Fma(u, p[2], p[3])), Ops::Fma(u, p[4], p[5]));
        } else {
            return u2 * (u * p[2] + (p[3] + u2 * p[1])) + (u * p[4] + p[5]);
        }
    }
    // Type 13: a parabola over a square-root axis; max takes 0 for NaN.
    static double Bezier(const double* p, double x) {
        const double s = Ops::Fma(x, p[7], p[6]);
        // Keeps the square root off negative input. Where s is 0 or less, t stays at p[5] and the
        // curve is flat; a NaN position gives that same value instead of spreading.
        const double w = s > 0 ? s : 0;
        const double t = Ops::Fma(Ops::Sqrt(w), p[8], p[5]);
        return Ops::Fma(t, Ops::Fma(t, p[0], p[1]), p[2]);
    }
    // Coefficients run from the highest power down: 1, 2, 3, 4 at x = 2 gives 4, then 11, then 26.
    static double Cubic(const double* p, double x) {
        return Ops::Fma(x, Ops::Fma(x, Ops::Fma(x, p[0], p[1]), p[2]), p[3]);
    }

    // Float kernels of the float-arithmetic types take the position as float.
    template <class Shape>
    static void RangeF(const double* b, float* out, double start, double step, int32_t n) {
        const Shape shape(b);
        // The position is still stepped in double and rounded to float only for the shape, so
        // float rounding does not build up along the block.
        Range(out, start, step, n, [&shape](double x) { return shape((float)x); });
    }
    template <class Shape>
    static void RangeD(const double* b, double* out, double start, double step, int32_t n) {
        const Shape shape(b);
        Range(out, start, step, n, shape);
    }
    // The shape's own type sets the precision of the arithmetic, so callers pair a float shape
    // with float arrays and a double shape with double ones.
    template <class Shape, class T> static void MapAny(const double* b, T* out, const T* in, int32_t n) {
        const Shape shape(b);
        Map(out, in, n, shape);
    }

    // In these forwarders o is the output, s the start, d the step and n the count. Their uniform
    // signatures let the macros below call any of them by form.
    static void T3RangeF(const double* b, float* o, double s, double d, int32_t n) {
        RangeF<Pulses<float>>(b, o, s, d, n);
    }
    static void T3RangeD(const double* b, double* o, double s, double d, int32_t n) {
        RangeD<Pulses<double>>(b, o, s, d, n);
    }
    static void T3MapF(const double* b, float* o, const float* in, int32_t n) {
        MapAny<Pulses<float>>(b, o, in, n);
    }
    static void T3MapD(const double* b, double* o, const double* in, int32_t n) {
        MapAny<Pulses<double>>(b, o, in, n);
    }
    static void T4RangeF(const double* b, float* o, double s, double d, int32_t n) {
        RangeF<Teeth<float>>(b, o, s, d, n);
    }
    static void T4RangeD(const double* b, double* o, double s, double d, int32_t n) {
        RangeD<Teeth<double>>(b, o, s, d, n);
    }
    static void T4MapF(const double* b, float* o, const float* in, int32_t n) {
        MapAny<Teeth<float>>(b, o, in, n);
    }
    static void T4MapD(const double* b, double* o, const double* in, int32_t n) {
        MapAny<Teeth<double>>(b, o, in, n);
    }
    static void T5RangeF(const double* b, float* o, double s, double d, int32_t n) {
        RangeF<Triangles<float>>(b, o, s, d, n);
    }
    static void T5RangeD(const double* b, double* o, double s, double d, int32_t n) {
        RangeD<Triangles<double>>(b, o, s, d, n);
    }
    static void T5MapF(const double* b, float* o, const float* in, int32_t n) {
        MapAny<Triangles<float>>(b, o, in, n);
    }
    static void T5MapD(const double* b, double* o, const double* in, int32_t n) {
        MapAny<Triangles<double>>(b, o, in, n);
    }
    static void T8RangeF(const double* b, float* o, double s, double d, int32_t n) {
        RangeF<Parabola<float>>(b, o, s, d, n);
    }
    static void T8MapF(const double* b, float* o, const float* in, int32_t n) {
        MapAny<Parabola<float>>(b, o, in, n);
    }
    static void T8MapD(const double* b, double* o, const double* in, int32_t n) {
        MapAny<Parabola<double>>(b, o, in, n);
    }

    // Type 7 float: the value is carried in double, the product step * m once.
    static void T7RangeF(const double* b, float* out, double start, double step, int32_t count) {
        // The line is stepped by its value, not its position: b[1] = 1, b[2] = 2, start 0.5 and
        // step 0.25 give 2, 2.5, 3. Only the stored copy is rounded to float, never the carried y.
        const double increment = step * b[2];
        double y = Ops::Fma(start, b[2], b[1]);
        for (int32_t i = 0; i < count; ++i) {
            out[i] = (float)y;
            y = y + increment;
        }
    }
    static void T7MapF(const double* b, float* out, const float* in, int32_t count) {
        // The slope b[2] goes before the constant b[1], the reverse of their order in b. Both are
        // rounded to float first, so results may differ slightly from the Range form.
        Ops::MulAddScalarF(out, in, count, (float)b[2], (float)b[1]);
    }

    // Double-arithmetic types: float positions are widened, results rounded.
    static void T9RangeF(const double* b, float* o, double s, double d, int32_t n) {
        // The offset is added once to the start and u itself is stepped, whereas the Map forms add
        // it to every position; the two can round differently.
        Range(o, s + b[0], d, n, [b](double u) { return Quartic(b, u); });
    }
    static void T9RangeD(const double* b, double* o, double s, double d, int32_t n) {
        Range(o, s + b[0], d, n, [b](double u) { return Quartic(b, u); });
    }
    static void T9MapF(const double* b, float* o, const float* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Quartic(b, x + b[0]); });
    }
    static void T9MapD(const double* b, double* o, const double* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Quartic(b, x + b[0]); });
    }
    // Types 10 and 11 pass the whole block to an evaluator that is given no Ops, so the choice of
    // fused or separate operations is not handed on to it.
    static void T10MapF(const double* b, float* o, const float* in, int32_t n) {
        Map(o, in, n, [b](double x) { return EvaluateTwoPartPolynomial(b, x); });
    }
    static void T10MapD(const double* b, double* o, const double* in, int32_t n) {
        Map(o, in, n, [b](double x) { return EvaluateTwoPartPolynomial(b, x); });
    }
    static void T11MapF(const double* b, float* o, const float* in, int32_t n) {
        Map(o, in, n, [b](double x) { return EvaluateTwoPartPowerCurve(b, x); });
    }
    static void T11MapD(const double* b, double* o, const double* in, int32_t n) {
        Map(o, in, n, [b](double x) { return EvaluateTwoPartPowerCurve(b, x); });
    }
    // The trailing B belongs to the form name that the macros paste on, so it must stay in step
    // with the FB and DB macros below.
    static void T13RangeFB(const double* b, float* o, double s, double d, int32_t n) {
        Range(o, s, d, n, [b](double x) { return Bezier(b, x); });
    }
    static void T13RangeDB(const double* b, double* o, double s, double d, int32_t n) {
        Range(o, s, d, n, [b](double x) { return Bezier(b, x); });
    }
    static void T13MapFB(const double* b, float* o, const float* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Bezier(b, x); });
    }
    static void T13MapDB(const double* b, double* o, const double* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Bezier(b, x); });
    }
    // The cubic takes the position as it is, without the offset that type 9 applies.
    static void T14RangeF(const double* b, float* o, double s, double d, int32_t n) {
        Range(o, s, d, n, [b](double x) { return Cubic(b, x); });
    }
    static void T14RangeD(const double* b, double* o, double s, double d, int32_t n) {
        Range(o, s, d, n, [b](double x) { return Cubic(b, x); });
    }
    static void T14MapF(const double* b, float* o, const float* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Cubic(b, x); });
    }
    static void T14MapD(const double* b, double* o, const double* in, int32_t n) {
        Map(o, in, n, [b](double x) { return Cubic(b, x); });
    }
};

} // namespace

// Defines every kernel body of the enclosing namespace through `Shapes`.
#define TZ_CONTROL_POINT_DEFINE_RangeF(name)                                                                 \
    void ControlPoint##name(const double* b, float* o, double s, double d, int32_t n) {                      \
        Shapes::name(b, o, s, d, n);                                                                         \
    }
// For type T3 and form RangeD this defines ControlPointT3RangeD, which calls Shapes::T3RangeD.
#define TZ_CONTROL_POINT_DEFINE_RangeD(name)                                                                 \
    void ControlPoint##name(const double* b, double* o, double s, double d, int32_t n) {                     \
        Shapes::name(b, o, s, d, n);                                                                         \
    }
#define TZ_CONTROL_POINT_DEFINE_MapF(name)                                                                   \
    void ControlPoint##name(const double* b, float* o, const float* in, int32_t n) {                         \
        Shapes::name(b, o, in, n);                                                                           \
    }
#define TZ_CONTROL_POINT_DEFINE_MapD(name)                                                                   \
    void ControlPoint##name(const double* b, double* o, const double* in, int32_t n) {                       \
        Shapes::name(b, o, in, n);                                                                           \
    }
// The B forms share the plain signatures. Each alias expands to the other macro's name, which then
// takes the argument list that follows.
#define TZ_CONTROL_POINT_DEFINE_RangeFB TZ_CONTROL_POINT_DEFINE_RangeF
#define TZ_CONTROL_POINT_DEFINE_RangeDB TZ_CONTROL_POINT_DEFINE_RangeD
#define TZ_CONTROL_POINT_DEFINE_MapFB TZ_CONTROL_POINT_DEFINE_MapF
#define TZ_CONTROL_POINT_DEFINE_MapDB TZ_CONTROL_POINT_DEFINE_MapD
// The form selects the signature. Kernel and wide are ignored, so one kernel list can drive this
// macro and the AVX-512 one. Type and form are pasted unexpanded and must be plain tokens.
#define TZ_CONTROL_POINT_DEFINE(type, form, Kernel, wide) TZ_CONTROL_POINT_DEFINE_##form(type##form)
// The same for the kernels that have AVX-512 bodies only.
#define TZ_CONTROL_POINT_DEFINE_IF_AVX2_AVX512(type, form) TZ_CONTROL_POINT_DEFINE_##form(type##form)
// Expands to nothing, so an entry whose wide value is AVX2 gets no body from the AVX-512 macro.
#define TZ_CONTROL_POINT_DEFINE_IF_AVX2(type, form)
// The wide argument must be exactly AVX2 or AVX2_AVX512, since it is pasted to choose one of the
// two macros above.
#define TZ_CONTROL_POINT_DEFINE_AVX512(type, form, Kernel, wide) TZ_CONTROL_POINT_DEFINE_IF_##wide(type, form)
