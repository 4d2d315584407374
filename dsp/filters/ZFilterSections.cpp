/*
 * Holds the scalar filter loops, the code that prepares step tables, and the logic that joins two
 * second-order sections into a fourth-order one. GetCascadeState prepares both sections' tables,
 * multiplies their transfer functions together and leaves the result marked Changed;
 * RefreshFourthOrderStepTable later rebuilds that table under the lock. The scalar loops here read
 * coefficients directly and need no table. The direct-form and fourth-order loops work on a local
 * copy of the state and store it after the last sample, so one state must not be run by two calls
 * at once.
 */
#include "dsp/filters/ZFilterSections.h"

#include <mutex>

// The reference bodies: every product and sum rounded by itself.

double FourthOrderStep(const ZFourthOrderSection* c, ZFourthOrderState* s, double x) {
    // The parentheses fix the order in which the sums are rounded; regrouping them can change the
    // last bits of the output.
    const double y = (((s->Y1 * c->A1 + s->X1 * c->N1) + (s->X3 * c->N3 + s->Y3 * c->A3)) +
                      ((s->X4 * c->N4 + x * c->N0) + (s->X2 * c->N2 + s->Y2 * c->A2))) +
                     c->A4 * s->Y4;
    // Oldest first: each value moves on before its slot is overwritten. In the reverse order x
    // would spread through all four inputs.
    s->X4 = s->X3, s->X3 = s->X2, s->X2 = s->X1, s->X1 = x;
    s->Y4 = s->Y3, s->Y3 = s->Y2, s->Y2 = s->Y1, s->Y1 = y;
    return y;
}

// Expects t >= 0; Saturate strips the sign first. Below 2.65 this is a polynomial of degree six
// without a constant term, so 0 gives 0 and 1 gives about 0.762.
double SoftSaturation(double t) {
    // The line keeps rising, so the result is not bounded by 1: t = 10 gives about 1.11.
    if (t >= 2.65) return 0.016643047382363805 * t + 0.9461024711289657;
    const double t2 = t * t;
    const double high = (0.3059115174837643 + -0.07531478194505326 * t) + 0.006991251452063807 * t2;
    const double low = 0.04239076087833382 + -0.5168815521901706 * t;
    return 0.9987566805102688 * t + t2 * (low + t2 * high);
}

void RefreshFourthOrderStepTable(ZFourthOrderSection* c) {
    // The lock comes before the test, so a caller that had to wait sees the finished table and a
    // cleared Changed, and skips the rebuild.
    std::unique_lock<std::shared_mutex> guard(c->Lock);
    if (c->Changed || !c->StepTable) PrepareFourthOrderStepTable(c);
}

namespace kernels::generic {

namespace {

// A NaN fails both comparisons and is returned as it is.
double Limit(double y, double limit) {
    return y > limit ? limit : (y < -limit ? -limit : y);
}

// sign(v) * S(|v|), blended into v by mix.
double Saturate(double v, double mix) {
    // A mix of 0 keeps v and 1 takes the saturated value. For v = -1 and mix = 0.5, s is about
    // 0.762 and the result about -0.881.
    const double s = SoftSaturation(v < 0 ? -v : v);
    return v + mix * ((v < 0 ? -s : s) - v);
}

// One direct-form step, unlimited.
double DirectStep(const ZFilterSection& f, const ZSectionState& s, double x) {
    return ((s.Y1 * f.A1 + s.X1 * f.B1) + (s.X2 * f.B2 + f.B0 * x)) + s.Y2 * f.A2;
}

// Two samples per step: the second straight from the state and both inputs
// through the two-step recursion, so the pair has no dependency inside it.
template <class T>
void DirectPairs(ZFilterSection* f, ZSectionState* state, const T* in, T* out, int32_t count, double limit) {
    // An empty block returns before the state is touched.
    if (count <= 0) return;
    const double b0 = f->B0, b1 = f->B1, b2 = f->B2, a1 = f->A1, a2 = f->A2;
    // These come from putting the formula for y0 into the one for y1 and collecting terms: c1
    // weighs x0, c2 and c3 the stored inputs X1 and X2, d1 and d2 the stored outputs Y1 and Y2.
    // With a1 = 1 and a2 = -0.5, d1 is 0.5: a stored Y1 of 1 alone gives y0 = 1, then y1 = 1 - 0.5
    // = 0.5.
    const double c1 = b1 + a1 * b0, c2 = b2 + a1 * b1, c3 = a1 * b2, d1 = a1 * a1 + a2, d2 = a1 * a2;
    ZSectionState s = *state;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        // Both inputs are read before either output is written, so in and out may be the same
        // array.
        const double x0 = in[i], x1 = in[i + 1];
        const double y0 = ((s.Y1 * a1 + s.X1 * b1) + (s.X2 * b2 + b0 * x0)) + s.Y2 * a2;
        // Works from the unlimited y0. With b0 = 1, a1 = 0.5, the rest 0, a limit of 10 and inputs
        // 30, 0 from rest, y1 is 15 and is limited to 10, whereas two single steps would give 5.
        const double y1 = (((b0 * x1 + c1 * x0) + (c2 * s.X1 + c3 * s.X2)) + d1 * s.Y1) + d2 * s.Y2;
        s.X2 = x0, s.X1 = x1;
        s.Y2 = Limit(y0, limit), s.Y1 = Limit(y1, limit);
        out[i] = (T)s.Y2;
        out[i + 1] = (T)s.Y1;
    }
    // An odd count leaves one sample, which takes a single step: a count of 5 runs two pairs and
    // then index 4.
    if (i < count) {
        const double x = in[i];
        const double y = Limit(DirectStep(*f, s, x), limit);
        s.X2 = s.X1, s.X1 = x, s.Y2 = s.Y1, s.Y1 = y;
        out[i] = (T)y;
    }
    *state = s;
}

template <class T>
void Saturated(ZFilterSection* f, ZSectionState* state, const T* in, T* out, int32_t count, double mix) {
    // The fed-back value passes through a nonlinear function, so the two-step recursion of
    // DirectPairs does not apply and samples run one by one.
    ZSectionState s = *state;
    for (int32_t i = 0; i < count; ++i) {
        const double x = in[i];
        const double y = Limit(DirectStep(*f, s, x), kSectionLimit);
        // Only the fed-back output is saturated; the caller receives y as limited, before
        // saturation.
        s.X2 = s.X1, s.X1 = x, s.Y2 = s.Y1, s.Y1 = Saturate(y, mix);
        out[i] = (T)y;
    }
    if (count > 0) *state = s;
}

template <bool kSaturated>
void StateVariable(const ZStateVariableCoefficients* c, ZStateVariableState* state, const float* in,
                   float* out, int32_t count, double mix) {
    // The return also protects W1 to W3, which would otherwise be overwritten with the zeros set
    // below.
    if (count <= 0) return;
    double ic1 = state->Ic1, ic2 = state->Ic2, w1 = 0, w2 = 0, w3 = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = in[i];
        w3 = x - ic2;
        // Saturating here acts inside the loop, since w1, w2 and both integrators follow from w3.
        // The second saturation, on y, shapes the output alone and is not fed back.
        if (kSaturated) w3 = Saturate(w3, mix);
        w1 = c->A1 * ic1 + c->A2 * w3;
        w2 = (ic2 + c->A2 * ic1) + c->A3 * w3;
        double y = (c->M0 * x + c->M1 * w1) + c->M2 * w2;
        if (kSaturated) y = Saturate(y, mix);
        out[i] = (float)y;
        // Trapezoidal update: w1 is the midpoint between the old and new integrator values, so an
        // ic1 of 0.5 with w1 = 0.6 becomes 0.7. The outputs above need the old values, so this
        // comes last.
        ic1 = (w1 + w1) - ic1;
        ic2 = (w2 + w2) - ic2;
    }
    state->W1 = w1, state->W2 = w2, state->W3 = w3, state->Ic1 = ic1, state->Ic2 = ic2;
}

template <class In, class Out>
void FourthOrderSteps(const ZFourthOrderSection* c, ZFourthOrderState* state, const In* in, Out* out,
                      int32_t count) {
    ZFourthOrderState s = *state;
    for (int32_t i = 0; i < count; ++i)
        out[i] = (Out)FourthOrderStep(c, &s, in[i]);
    if (count > 0) *state = s;
}

} // namespace

void ProcessSectionD(ZFilterSection* f, ZSectionState* s, const double* in, double* out, int32_t count) {
    DirectPairs(f, s, in, out, count, kSectionLimit);
}
// This body takes any count and alignment, but callers must still meet the rules for Blocks
// kernels, because dispatch may select a wide body.
void ProcessSectionBlocksD(ZFilterSection* f, ZSectionState* s, const double* in, double* out,
                           int32_t count) {
    ProcessSectionD(f, s, in, out, count);
}
void ProcessSectionF(ZFilterSection* f, ZSectionState* s, const float* in, float* out, int32_t count) {
    DirectPairs(f, s, in, out, count, kSectionLimit);
}
void ProcessSectionNarrowD(ZFilterSection* f, ZSectionState* s, const double* in, double* out,
                           int32_t count) {
    DirectPairs(f, s, in, out, count, kSectionNarrowLimit);
}
void ProcessSectionNarrowBlocksD(ZFilterSection* f, ZSectionState* s, const double* in, double* out,
                                 int32_t count) {
    ProcessSectionNarrowD(f, s, in, out, count);
}
void ProcessSectionNarrowF(ZFilterSection* f, ZSectionState* s, const float* in, float* out, int32_t count) {
    DirectPairs(f, s, in, out, count, kSectionNarrowLimit);
}
void ProcessSectionSaturatedD(ZFilterSection* f, ZSectionState* s, const double* in, double* out,
                              int32_t count, double saturation) {
    Saturated(f, s, in, out, count, saturation);
}
void ProcessSectionSaturatedF(ZFilterSection* f, ZSectionState* s, const float* in, float* out, int32_t count,
                              double saturation) {
    Saturated(f, s, in, out, count, saturation);
}
void ProcessStateVariableF(const ZStateVariableCoefficients* c, ZStateVariableState* s, const float* in,
                           float* out, int32_t count) {
    StateVariable<false>(c, s, in, out, count, 0.0);
}
void ProcessStateVariableSaturatedF(const ZStateVariableCoefficients* c, ZStateVariableState* s,
                                    const float* in, float* out, int32_t count, double saturation) {
    StateVariable<true>(c, s, in, out, count, saturation);
}

// The return value is the previous output to pass in for the next block; an empty block hands y
// back unchanged.
double ProcessOnePoleF(float* out, const float* in, int32_t count, double gain, double feedback, double y) {
    for (int32_t i = 0; i < count; ++i) {
        // The recursion carries y in double. Feeding back out[i] instead would bring the float
        // rounding into every later sample.
        y = gain * (double)in[i] + feedback * y;
        out[i] = (float)y;
    }
    return y;
}

double ProcessOnePoleBlocksF(float* out, const float* in, int32_t count, double g, double a, double y) {
    if (count <= 0) return y;
    // Two steps in one: g * x1 + a * (g * x0 + a * y) needs the products a * g and a * a. With g =
    // a = 0.5, y = 0 and inputs 1, 1, the outputs are 0.5 and 0.5 + 0.25 = 0.75.
    const double ag = a * g, aa = a * a;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const double x0 = in[i], x1 = in[i + 1];
        // Must precede the next line, which replaces the y that both outputs start from.
        const double y0 = x0 * g + y * a;
        y = x1 * g + (x0 * ag + y * aa);
        out[i] = (float)y0;
        out[i + 1] = (float)y;
    }
    if (i < count) {
        y = y * a + (double)in[i] * g;
        out[i] = (float)y;
    }
    return y;
}

void ProcessFourthOrderBlocksD(ZFourthOrderSection* c, ZFourthOrderState* s, double* values, int32_t count) {
    FourthOrderSteps(c, s, values, values, count);
}
void ProcessFourthOrderF(ZFourthOrderSection* c, ZFourthOrderState* s, const float* in, float* out,
                         int32_t count) {
    FourthOrderSteps(c, s, in, out, count);
}
void ProcessFourthOrderD(ZFourthOrderSection* c, ZFourthOrderState* s, const double* in, double* out,
                         int32_t count) {
    FourthOrderSteps(c, s, in, out, count);
}

void CombineSecondOrderSections(ZFourthOrderSection* out, const ZFilterSection* s, const ZFilterSection* t) {
    const double b0 = s->B0, g1 = s->A1, b1 = s->B1, g2 = s->A2, b2 = s->B2;
    const double c0 = t->B0, e1 = t->A1, c1 = t->B1, e2 = t->A2, c2 = t->B2;
    // The feed-forward terms are the product of the two numerators: Nk sums the products whose
    // delays add up to k.
    out->N0 = c0 * b0;
    out->N1 = b0 * c1 + c0 * b1;
    out->N2 = b0 * c2 + (c0 * b2 + c1 * b1);
    out->N3 = c1 * b2 + b1 * c2;
    out->N4 = c2 * b2;
    // (1 - g1 z^-1 - g2 z^-2)(1 - e1 z^-1 - e2 z^-2) in the added-sign form.
    out->A1 = e1 + g1;
    // With g1 = e1 = 0.5 and g2 = e2 = -0.25, A1 to A4 come out as 1, -0.75, 0.25 and -0.0625.
    out->A2 = (e2 + g2) - e1 * g1;
    out->A3 = (-g1) * e2 - e1 * g2;
    out->A4 = (-g2) * e2;
    // Any table built earlier belongs to the old coefficients; the flag makes
    // RefreshFourthOrderStepTable rebuild it.
    out->Changed = 1;
}

void PrepareSectionStepTable(ZFilterSection* f) {
    const double a1 = f->A1, a2 = f->A2;
    const double a11 = a1 * a1;
    // h2, h3 and h4 continue the feedback response 1, a1, each being a1 times the one before plus
    // a2 times the one before that. With a1 = 1 and a2 = -0.5 they are 0.5, 0 and -0.25.
    const double h2 = a11 + a2;
    const double h3 = a11 * a1 + (a1 + a1) * a2;
    const double h4 = a11 * a11 + a2 * (3.0 * a11 + a2);
    double* t = f->stepTableArea;
    // The Y2 column is a2 times the u0 column, since Y2 enters through the first sample only. The
    // zeros keep an input from affecting earlier outputs. The B coefficients do not appear: they
    // are already in the feed-forward sums.
    const double table[24] = {a2, a1 * a2, a2 * h2, a2 * h3, a1, h2, h3, h4, 1, a1, h2, h3,
                              0,  1,       a1,      h2,      0,  0,  1,  a1, 0, 0,  0,  1};
    for (int k = 0; k < 24; ++k)
        t[k] = table[k];
    f->StepTable = t;
    f->Changed = 0;
}

// Each column by running the recursion over a block of four with that one
// quantity at 1: the table is what the recursion does, whatever the terms.
void PrepareFourthOrderStepTable(ZFourthOrderSection* c) {
    const double n[5] = {c->N0, c->N1, c->N2, c->N3, c->N4};
    // The leading 0 is a filler that lets a[j] match delay j, as n[j] does.
    const double a[5] = {0, c->A1, c->A2, c->A3, c->A4};
    double* t = c->stepTableArea;
    for (int column = 0; column < 12; ++column) {
        // x[-4..3] at x[0..7], y[-4..3] at y[0..7].
        double x[8] = {}, y[8] = {};
        if (column < 4)
            x[3 - column] = 1; // X1..X4: x[-1]..x[-4]
        else if (column < 8)
            x[column] = 1; // x0..x3
        else
            y[3 - (column - 8)] = 1; // Y1..Y4: y[-1]..y[-4]
        for (int k = 0; k < 4; ++k) {
            double v = n[0] * x[4 + k];
            for (int j = 1; j <= 4; ++j)
                v = v + n[j] * x[4 + k - j];
            for (int j = 1; j <= 4; ++j)
                v = v + a[j] * y[4 + k - j];
            // Stored before the next k, because later rows feed back on outputs made within the
            // block. With A1 = 0.5 and all else 0, the Y1 column becomes 0.5, 0.25, 0.125, 0.0625.
            y[4 + k] = v;
            t[column * 4 + k] = v;
        }
    }
    c->StepTable = t;
    c->Changed = 0;
}

} // namespace kernels::generic

#define TZ_FILTER_SECTION_KERNEL(name, Kernel, wide) TZ_KERNEL_GENERIC_##wide(name);
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_KERNEL)

#define TZ_FILTER_SECTION_TWIN(name, of)                                                                     \
    constinit ZKernel<decltype(kernels::generic::of)> name{                                                  \
        #name,                                                                                               \
        &ZKernel<decltype(kernels::generic::of)>::Resolve<name>,                                             \
        {kernels::generic::of, kernels::avx2::of, kernels::avx512::of}};
TZ_FILTER_SECTION_TWINS(TZ_FILTER_SECTION_TWIN)

namespace {

bool SameCoefficients(const ZFourthOrderSection& c, const ZFilterSection& a, const ZFilterSection& b) {
    // The order must match the array from in GetCascadeState, or unchanged pairs would compare as
    // different.
    const double now[10] = {a.B0, a.A1, a.B1, a.A2, a.B2, b.B0, b.A1, b.B1, b.A2, b.B2};
    for (int k = 0; k < 10; ++k) {
        // The comparison is exact. A NaN never equals itself, so a pair containing one is combined
        // again on each call.
        if (!(now[k] == c.combinedFrom[k])) return false;
    }
    return true;
}

void PrepareIfStale(ZFilterSection& f) {
    // Preparing clears Changed, which lets the next GetCascadeState take its early return.
    if (!f.StepTable || f.Changed) PrepareSectionStepTable(&f);
}

} // namespace

ZFourthOrderSection* ZFilterSection::GetCascadeState(ZFilterSection& next, ZSectionState* state,
                                                     ZSectionState* nextState) {
    if (CascadeState && !Changed && !next.Changed && SameCoefficients(*CascadeState, *this, next))
        return CascadeState.get();
    // Combining again later reuses the same object, so pointers handed out earlier stay valid and
    // the channel states are kept. A section that was just assigned to has none and starts again
    // here.
    if (!CascadeState) {
        CascadeState = std::make_unique<ZFourthOrderSection>();
        if (state) *state = ZSectionState{};
        if (nextState) *nextState = ZSectionState{};
    }
    // These must follow the early return's test, since they clear the flags it reads.
    PrepareIfStale(*this);
    PrepareIfStale(next);
    ZFourthOrderSection* c = CascadeState.get();
    CombineSecondOrderSections(c, this, &next);
    // Recorded so that a later coefficient change is noticed even if another caller has already
    // cleared Changed.
    const double from[10] = {B0, A1, B1, A2, B2, next.B0, next.A1, next.B1, next.A2, next.B2};
    for (int k = 0; k < 10; ++k)
        c->combinedFrom[k] = from[k];
    // This section keeps ownership; the pointer dies with it or when another section is assigned
    // to it.
    return c;
}
