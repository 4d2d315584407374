#include "dsp/filters/ZShaping.h"

#include <xmmintrin.h>

#include <cmath>

// The generic bodies: the reference. Every product and sum is rounded by
// itself; the blocks of 4 take each lane alone, calling the maths library per
// lane where a curve needs it, and differ from the one-at-a-time remainder
// only where the curve's arithmetic says so (the order of the mix terms, the
// cubic's form, the reciprocal estimate of the rational curves, the knee-fold
// factor).
namespace kernels::generic {
namespace {
namespace shaping {

// The record's fields and the values formed from them once per call.
struct Record {
    float W, K, S, O, C, I, A, F;
    float oneMinusW, oneMinusK, P, Q;
};

Record Load(const ZShapingParameters& p) {
    Record r{p.WetAmount,
             p.KneeLevel,
             p.SquareWeight,
             p.OutputScale,
             p.CeilingLevel,
             p.InputScale,
             p.CurveAmplitude,
             p.FoldScale,
             0,
             0,
             0,
             0};
    r.oneMinusW = 1.0f - r.W;
    r.oneMinusK = 1.0f - r.K;
    r.P = r.A * r.O;
    r.Q = r.I * r.oneMinusK;
    return r;
}

// The processor's truncation, defined where a C++ cast is not (NaN, 2^31
// and beyond give -2^31, an even number).
int32_t Truncate(float v) {
    return _mm_cvtt_ss2si(_mm_set_ss(v));
}

float TriangleFold(float u) {
    const float f = u - std::trunc(u);
    return (Truncate(u) & 1) ? 1.0f - f : f;
}

// The processor's reciprocal estimate (relative error at most 1.5 * 2^-12).
float Reciprocal(float v) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v)));
}

// A negative zero counts as not negative.
float Signed(float x, float g) {
    return x < 0 ? -g : g;
}

// min(|y|, |y - x|): the first when it is smaller, else the second.
float SquareBase(float x, float y) {
    const float a = std::fabs(y), b = std::fabs(y - x);
    return a < b ? a : b;
}

template <bool square> float MixBlock(const Record& r, float x, float y) {
    if constexpr (square) {
        const float m = SquareBase(x, y);
        return x * r.oneMinusW + r.W * (y + r.S * (m * m));
    } else {
        return x * r.oneMinusW + r.W * y;
    }
}

template <bool square> float MixTail(const Record& r, float x, float y) {
    if constexpr (square) {
        const float m = SquareBase(x, y);
        return x + r.W * ((y - x) + r.S * (m * m));
    } else {
        return x + r.W * (y - x);
    }
}

// A curve group's magnitude g(a) for a form, in the blocks (block = true)
// or in the remainder. Magnitudes of 1 or less are never folded.
template <class Group, ZShapingForm form> float Magnitude(const Record& r, float a, bool block) {
    if constexpr (form == kShapingClip) {
        return a < 1.0f ? Group::Plain(r, a, block) : r.C;
    } else if constexpr (form == kShapingFold) {
        return Group::Plain(r, a > 1.0f ? TriangleFold(a) : a, block);
    } else if constexpr (form == kShapingKneeClip) {
        if (a < r.K) return r.O * a;
        return a < 1.0f ? Group::Knee(r, a - r.K, block) : r.C;
    } else {
        if (a < r.K) return r.O * a;
        const float d = a - r.K;
        return a > 1.0f ? Group::KneeFolded(r, TriangleFold(d * r.F), block) : Group::Knee(r, d, block);
    }
}

template <class Group, ZShapingForm form, bool square>
void Kernel(const ZShapingParameters& parameters, float* out, const float* in, int32_t count) {
    const Record r = Load(parameters);
    int32_t i = 0;
    for (; count - i >= 4; i += 4) {
        float x[4], y[4];
        for (int k = 0; k < 4; ++k)
            x[k] = in[i + k];
        for (int k = 0; k < 4; ++k)
            y[k] = MixBlock<square>(r, x[k], Signed(x[k], Magnitude<Group, form>(r, std::fabs(x[k]), true)));
        for (int k = 0; k < 4; ++k)
            out[i + k] = y[k];
    }
    for (; i < count; ++i) {
        const float x = in[i];
        out[i] = MixTail<square>(r, x, Signed(x, Magnitude<Group, form>(r, std::fabs(x), false)));
    }
}

// Groups whose curve is A c(I t) for a function c of one argument: the plain
// forms take c(I t) P, the knee forms (c(I d) A + K) O, and the knee-fold
// forms fold t into c(t Q) in the blocks, c((t (1 - K)) I) in the remainder.
template <class Curve> struct ScaledCurve {
    static float Plain(const Record& r, float t, bool block) { return Curve::Value(r.I * t, block) * r.P; }
    static float Knee(const Record& r, float d, bool block) {
        return (Curve::Value(r.I * d, block) * r.A + r.K) * r.O;
    }
    static float KneeFolded(const Record& r, float t, bool block) {
        const float v = block ? t * r.Q : (t * r.oneMinusK) * r.I;
        return (Curve::Value(v, block) * r.A + r.K) * r.O;
    }
};

struct SineCurve {
    static float Value(float u, bool) { return std::sin(u); }
};
// u - 0.15 u^2 - 0.15 u^3.
struct CubicCurve {
    static float Value(float u, bool block) {
        if (block) {
            const float p = (u * u) * -0.15f;
            return p * u + (p + u);
        }
        const float q = (u * u) * 0.15f;
        return u - (q * u + q);
    }
};
struct TanhCurve {
    static float Value(float u, bool) { return std::tanh(u); }
};
struct AtanCurve {
    static float Value(float u, bool) { return std::atan(u); }
};

// Each group: its kernels' curve, and for the antialiased form the input
// constant k, the antiderivative within |x| <= 1 (Inner, of s) and the
// straight piece beyond (Line, of |s|).
struct T0 : ScaledCurve<SineCurve> {
    static constexpr double kInputConstant = 1.5707963267948966;
    static double Inner(double s) { return 1.0 - std::cos(s); }
    static double Line(double as) { return as - 0.5707963267948966; }
};

struct T1 : ScaledCurve<CubicCurve> {
    static constexpr double kInputConstant = 1.1941918983186133;
    static double Inner(double s) {
        const double s2 = s * s;
        return ((s2 * -0.0375 + 0.5) + std::fabs(s) * -0.05) * s2;
    }
    static double Line(double as) { return as * 0.7248232177119183 + -0.31394781631824953; }
};

struct T4 : ScaledCurve<TanhCurve> {
    static constexpr double kInputConstant = 3.141592653589793;
    static double Inner(double s) { return std::log(std::cosh(std::fabs(s))); }
    static double Line(double as) { return 0.99627207622075 * as - 0.6795698613736127; }
};

struct T6 : ScaledCurve<AtanCurve> {
    static constexpr double kInputConstant = 6.283185307179586;
    static double Inner(double s) {
        const double as = std::fabs(s);
        return std::atan(as) * as + -0.5 * std::log(s * s + 1.0);
    }
    static double Line(double as) { return as * 1.4129651365067377 - 1.8503844667068492; }
};

// 1 - (u - 1)^2 with u = I t.
struct T2 {
    static constexpr double kInputConstant = 1.0;
    static double Inner(double x) {
        const double x2 = x * x;
        return (std::fabs(x) * -0.3333333333333333) * x2 + x2;
    }
    static double Line(double ax) { return ax + -0.33333333333333326; }

    static float Plain(const Record& r, float t, bool) {
        const float e = r.I * t - 1.0f;
        return (1.0f - e * e) * r.P;
    }
    static float KneeOf(const Record& r, float e) { return ((1.0f - e * e) * r.A + r.K) * r.O; }
    static float Knee(const Record& r, float d, bool) { return KneeOf(r, d * r.I - 1.0f); }
    static float KneeFolded(const Record& r, float t, bool block) {
        return KneeOf(r, (block ? t * r.Q : (t * r.oneMinusK) * r.I) - 1.0f);
    }
};

// u / (1 + (I u)^2), without CurveAmplitude; the blocks divide through the
// reciprocal estimate and one correction.
struct T3 {
    static constexpr double kInputConstant = 1.0;
    static double Inner(double x) { return std::log(x * x + 1.0) * 0.5; }
    static double Line(double ax) { return ax * 0.5 - 0.15342640972002736; }
    static float Denominator(const Record& r, float u) {
        const float iu = r.I * u;
        return iu * iu + 1.0f;
    }
    static float Plain(const Record& r, float t, bool block) {
        const float n = r.O * t, den = Denominator(r, t);
        if (!block) return n / den;
        const float e = Reciprocal(den), q0 = n * e;
        return (n - den * q0) * e + q0;
    }
    static float Knee(const Record& r, float d, bool block) {
        const float den = Denominator(r, d);
        if (!block) return (d / den + r.K) * r.O;
        const float e = Reciprocal(den), q0 = d * e;
        return ((q0 + r.K) + (d - den * q0) * e) * r.O;
    }
    static float KneeFolded(const Record& r, float t, bool block) { return Knee(r, t * r.oneMinusK, block); }
};

// u (u^2 + 27) / (9 u^2 + 27) with u = I t.
struct T5 {
    static constexpr double kInputConstant = 3.0;
    static double Inner(double s) {
        const double s2 = s * s;
        return (s2 * (1.0 / 18.0) - 4.394449155) + (4.0 / 3.0) * std::log(s2 * 9.0 + 27.0);
    }
    static double Line(double as) { return as - 0.651607518834374; }
    static float Plain(const Record& r, float t, bool block) {
        const float u = r.I * t;
        const float num = (u * r.P) * (u * u + 27.0f), den = (u * u) * 9.0f + 27.0f;
        if (!block) return num / den;
        const float e = Reciprocal(den), q0 = num * e;
        return q0 + e * (num - den * q0);
    }
    static float KneeOf(const Record& r, float u, bool block) {
        const float num = (u * r.A) * (u * u + 27.0f), den = (u * u) * 9.0f + 27.0f;
        if (!block) return (num / den + r.K) * r.O;
        const float e = Reciprocal(den), q0 = num * e;
        return ((q0 + r.K) + e * (num - den * q0)) * r.O;
    }
    static float Knee(const Record& r, float d, bool block) { return KneeOf(r, r.I * d, block); }
    static float KneeFolded(const Record& r, float t, bool block) {
        return KneeOf(r, block ? t * r.Q : (t * r.oneMinusK) * r.I, block);
    }
};

// The antialiased form: the mean of the group's held curve over each step,
// from the antiderivative F at the scaled input s = k x.
template <class Group>
void Antialiased(const ZShapingParameters& p, ZShapingState& state, const float* in, float* out,
                 int32_t count) {
    double previousS = state.PreviousInput, previousF = state.PreviousAntiderivative;
    double ratio = state.PreviousRatio;
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i];
        const double s = Group::kInputConstant * (double)x;
        const double F = std::fabs((double)x) > 1.0 ? Group::Line(std::fabs(s)) : Group::Inner(s);
        const double step = s - previousS;
        if (std::fabs(step) > 1e-10) ratio = (F - previousF) / step;
        const float y = (float)ratio * p.OutputScale;
        const float m = SquareBase(x, y);
        out[i] = ((m * m) * p.SquareWeight + (y - x)) * p.WetAmount + x;
        previousS = s;
        previousF = F;
    }
    state.PreviousInput = previousS;
    state.PreviousAntiderivative = previousF;
    state.PreviousRatio = ratio;
}

void Plain(ZShapingKernel* withSquare, ZShapingKernel* noSquare, const ZShapingParameters* parameters,
           const float* in, float* out, int32_t count) {
    const ZShapingParameters copy = *parameters;
    ((double)copy.SquareWeight > 1e-8 ? withSquare : noSquare)(&copy, out, in, count);
}

} // namespace shaping
} // namespace

#include "dsp/filters/ZShapingEntries.inc"

TZ_SHAPING_DEFINE_BODY()

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(ZFilterKernelTable);
