/*
 * Computes the wave tables, step shapes and names into one process-wide object and hands out
 * access to them. The accessors go through Built(), whose static initialiser runs Build() once, so
 * callers need no set order of calls. Build() zero-fills each wave table before the builders run,
 * because the symmetric ones leave two samples unwritten. FormatShapeMix turns a shape position
 * into text from the same names, while ZFastPeriodicTable is a separate constant table that shares
 * none of this state.
 */
#include "audio/generator/ZSignalShapes.h"

#include <cmath>
#include <vector>

#include "base/ZFFT.h"
#include "base/ZFormatter.h"
#include "dsp/ZFastPeriodicArrays.h"

namespace {

// The position in this list is the key: entry 16 + m names step shape m. Texts repeat ("Saw" is
// both 13 and 33), so a name cannot identify a shape.
const char* const kNames[kSignalShapeNameCount] = {
    "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw",
    "Noise", "Mess",
    // Step shapes.
    "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down", "SqrRoot up",
    "SqrRoot down", "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth", "Step right smooth",
    "Step left", "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down", "Wobble 1", "Wobble 2",
    "Wobble 3", "Wobble 4", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror", "Wobble 1 mirror", "Wobble 2 mirror",
    "Wobble 3 mirror", "Wobble 4 mirror"};

struct Shapes {
    std::vector<float> waves[kSignalShapeCount];
    std::vector<float> steps[kStepShapeCount];
    ZString names[kSignalShapeNameCount];
    ZFFT fft;
};

// Returns the object without building it. Build() must use this and not Built(), which would
// re-enter its own static initialiser.
Shapes& Storage() {
    static Shapes shapes;
    return shapes;
}

using Table = std::vector<float>;

// T[i] = T[4096 - i] = f(i), T[4096 + i] = T[8192 - i] = -f(i) for i = 1..2048.
template <class F> void HalfWaveSymmetric(Table& t, F f) {
    // Samples 0 and 4096 are never written and keep the zero from Build(), which gives the zero
    // crossings. At i = 2048 both targets of each pair coincide, at 2048 and 6144.
    for (int32_t i = 1; i <= 2048; ++i) {
        const auto v = (float)f(i);
        t[i] = t[4096 - i] = v;
        t[4096 + i] = t[8192 - i] = -v;
    }
}

// For i = 1..2048 this is a quarter cycle rising to 1, never negative, so the roots taken of it
// are defined.
double S(int32_t i) {
    return std::sin(2 * M_PI * i / kSignalLength);
}

void BuildSymmetricWaves(Table* w) {
    HalfWaveSymmetric(w[0], [](int32_t i) { return std::pow(i / 2048.0, 4); });
    HalfWaveSymmetric(w[1], [](int32_t i) { return i / 2048.0; });
    HalfWaveSymmetric(w[2], [](int32_t i) { return std::pow(S(i), 8); });
    HalfWaveSymmetric(w[3], [](int32_t i) { return std::pow(S(i), 4); });
    HalfWaveSymmetric(w[4], [](int32_t i) { return S(i) * S(i); });
    HalfWaveSymmetric(w[5], [](int32_t i) { return S(i); });
    HalfWaveSymmetric(w[9], [](int32_t i) { return std::sqrt(S(i)); });
    HalfWaveSymmetric(w[10], [](int32_t i) { return std::pow(S(i), 0.2); });
}

void BuildHarmonicWaves(Table* w) {
    for (int32_t n = 0; n < kSignalLength; ++n) {
        const double t = 2 * M_PI * n / kSignalLength;
        w[6][n] = (float)(0.5 * std::sin(t) + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t));
        // Builds on the sample of table 6 just written, so the two lines must keep their order.
        w[7][n] = (float)(w[6][n] + 0.05 * std::sin(8 * t) + 0.02 * std::sin(16 * t));
        w[8][n] =
            (float)(0.3 * std::sin(t) + 0.2 * (std::sin(1.1 * t) + std::sin(1.2 * t) + std::sin(1.3 * t)) +
                    0.1 * std::sin(1.4 * t));
    }
    // Disharmonics fades in and out over 1024 samples.
    for (int32_t g = 0; g < 1024; ++g) {
        // The partials at 1.1 to 1.4 cycles do not close after one table length; fading both ends
        // to 0 lets the table repeat without a jump.
        const float fade = (float)g / 1023.0f;
        w[8][g] *= fade;
        w[8][8191 - g] *= fade;
    }
}

void BuildEdgyWaves(Table* w) {
    for (int32_t n = 0; n < kSignalLength; ++n) {
        w[11][n] = n < 4096 ? 1.0f : -1.0f;
        // Holds 1 up to n = 2048, falls through 0 at 4096 and holds -1 from 6144 on.
        w[12][n] = (float)std::fmin(std::fmax(2 - n / 2048.0, -1.0), 1.0);
        w[13][n] = (float)(1 - n / 4096.0);
    }
    for (int32_t j = 0; j < 16; ++j) {
        // Replaces the hard edges with 16-sample ramps: j = 0 gives 0 and j = 15 gives full level,
        // on both sides of each half.
        w[11][j] = w[11][4095 - j] = (float)(j / 15.0);
        w[11][4096 + j] = w[11][8191 - j] = (float)(-j / 15.0);
    }
    // The noises start from the same state in every build.
    uint32_t s = 0;
    for (int32_t n = 0; n < kSignalLength; ++n) {
        s = s * 214013u + 2531011u;
        uint32_t r = (s >> 16) & 0x7FFF;
        // Folding 32767 to 0 keeps r at 32766 or less, so the sample stays below 1. The first step
        // gives s = 2531011, r = 38 and a sample of about -0.9977.
        if (r == 32767) r = 0;
        w[14][n] = (float)(r * (2.0 / 32767) - 1);
        // Depends on n alone, with no running state; the unsigned product wraps by definition.
        const uint32_t a = (uint32_t)n * 1111917978u;
        w[15][n] = (float)(((a ^ 0xCCDD1122u) % 1000000u) * 2e-6 - 1);
    }
}

double Frac(double v) {
    return v - std::floor(v);
}

// Step shape m from its formula at n (x = n / 1023).
double StepFormula(int32_t m, int32_t n) {
    const double x = n / 1023.0;
    switch (m) {
    case 1:
        return x;
    case 3:
        return x * x;
    case 5:
        return std::pow(x, 4);
    case 7:
        return std::sqrt(x);
    case 9:
        return std::pow(x, 0.25);
    case 11:
        return 0.5 + 0.5 * std::sin(n * M_PI / 1023 - M_PI / 2);
    case 13:
        return std::pow(0.5 + 0.5 * std::cos(n * M_PI / 1023 - M_PI / 2), 8);
    case 15:
        return n < 512 ? 0 : 1;
    case 17:
        return 1 - std::fabs(2.0 * n / 1023 - 1);
    case 18:
        return 1 - StepFormula(17, n);
    case 19:
        return 0.5 + 0.5 * std::sin(2 * M_PI * n / 1023 - M_PI / 2);
    case 20:
        return 1 - StepFormula(19, n);
    case 21:
        return std::pow(x, 1.6);
    case 25:
        return std::pow(x, 0.625);
    default:
        break;
    }
    // Repeats the curve m - 20 times (2 to 4) under a level rising from 0.8 to 1. Frac keeps the
    // base of the power within 0..1.
    if (m >= 22 && m <= 24) return (0.8 + 0.2 * x) * std::pow(Frac((m - 20) * x), 1.6);
    if (m >= 26 && m <= 28) return (0.8 + 0.2 * x) * std::pow(Frac((m - 24) * x), 0.625);
    return 1.0; // shape 0
}

// The shape a mirrored step shape mirrors, or -1.
int32_t MirrorOf(int32_t m) {
    // Even shapes 2..16 mirror the odd one before them, and 29..36 mirror 21..28. StepFormula has
    // no case for these, so they must be caught here.
    if (m >= 2 && m <= 16 && m % 2 == 0) return m - 1;
    if (m >= 29 && m <= 36) return m - 8;
    return -1;
}

void BuildSteps(Table* steps) {
    for (int32_t m = 0; m < kStepShapeCount; ++m) {
        steps[m].assign(kStepShapeLength, 0.0f);
        // A mirrored shape copies a table of lower index, already filled because m ascends. Shape
        // 2 is shape 1 read backwards, falling from 1 to 0.
        const int32_t of = MirrorOf(m);
        for (int32_t n = 0; n < kStepShapeLength; ++n) {
            if (of >= 0)
                steps[m][1023 - n] = steps[of][n];
            else
                steps[m][n] = (float)StepFormula(m, n);
        }
    }
}

void Build() {
    Shapes& s = Storage();
    s.fft.SetSize(kSignalLength);
    for (Table& t : s.waves)
        t.assign(kSignalLength, 0.0f);
    BuildSymmetricWaves(s.waves);
    BuildHarmonicWaves(s.waves);
    BuildEdgyWaves(s.waves);
    BuildSteps(s.steps);
    for (int32_t i = 0; i < kSignalShapeNameCount; ++i)
        s.names[i] = ZString::FromNarrow(kNames[i]);
}

// The tables, built by the first caller of any thread; the others wait.
Shapes& Built() {
    // Initialisation of a function-local static is thread-safe in C++, which provides both the
    // single build and the waiting.
    static Shapes& shapes = []() -> Shapes& {
        Build();
        return Storage();
    }();
    return shapes;
}

} // namespace

void InitSignalShapes() {
    Built();
}

// The index is not checked. Nothing here resizes the tables after the build, so the pointer may be
// kept.
const float* SignalShapeTable(int32_t k) {
    return Built().waves[k].data();
}

const float* StepShapeTable(int32_t m) {
    return Built().steps[m].data();
}

const ZString& SignalShapeName(int32_t i) {
    return Built().names[i];
}

ZFFT& SignalFFT() {
    return Built().fft;
}

ZString FormatShapeMix(double position) {
    InitSignalShapes();
    const double q = std::isnan(position) ? 15.0 : std::fmin(position, 15.0);
    int32_t lower = 0;
    double fraction = 0;
    if (q >= 15) {
        // Uses 14 with a full fraction, so that lower + 1 stays at 15; index 16 would already be a
        // step shape's name.
        lower = 14;
        fraction = 1;
    } else if (q >= 0) {
        lower = (int32_t)q;
        fraction = q - lower;
    }
    // Rounding comes before the choice of form, so a near-pure mix shows one name: 12.996 gives c
    // = 100 and "Saw". Position 0.125 gives 12.5, rounded to 12, and "88% Exponential, 12%
    // Triangle".
    const double c = std::nearbyint(fraction * 100);
    if (c >= 100) return SignalShapeName(lower + 1);
    if (c <= 0) return SignalShapeName(lower);
    return ZFormatter("{0}% {1}, {2}% {3}")
        .Arg((int32_t)(100 - c))
        .Arg(SignalShapeName(lower))
        .Arg((int32_t)c)
        .Arg(SignalShapeName(lower + 1))
        .ToString();
}

// Each index k gets two plain functions whose signatures match the array pointer fields of
// ZFastPeriodicFunctions.
#define TZ_ARRAY_ENTRY(k)                                                                                    \
    void ArrayD##k(const double* phase, float* out, int32_t count) {                                         \
        FastPeriodicArrayD##k(phase, out, count);                                                            \
    }                                                                                                        \
    void ArrayF##k(const float* phase, float* out, int32_t count) {                                          \
        FastPeriodicArrayF##k(phase, out, count);                                                            \
    }
namespace {
TZ_FAST_PERIODIC_LIST(TZ_ARRAY_ENTRY)
} // namespace
#undef TZ_ARRAY_ENTRY

#define TZ_LIST12(prefix)                                                                                    \
    {                                                                                                        \
        prefix##0, prefix##1, prefix##2, prefix##3, prefix##4, prefix##5, prefix##6, prefix##7, prefix##8,   \
            prefix##9, prefix##10, prefix##11                                                                \
    }
// Entry i of all four arrays belongs to the same function number. The header's extern declaration
// gives this const object external linkage.
const ZFastPeriodicFunctions ZFastPeriodicTable = {TZ_LIST12(FastPeriodicD), TZ_LIST12(FastPeriodicF),
                                                   TZ_LIST12(ArrayD), TZ_LIST12(ArrayF)};
#undef TZ_LIST12
