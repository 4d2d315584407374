/*
 * Tests the shape kernels of types 1 to 14 in two ways: against the shapes' formulas in long
 * double, and AVX-512 bodies against AVX2 bodies bit for bit. A range kernel computes its
 * positions from a start and a step, a map kernel reads them from an array. BlockOf supplies a
 * type's parameters, Reference evaluates the formula, and Checker compares a kernel's output with
 * it; CheckRanges and CheckMaps drive this over hand-written tables of kernels. The bit comparison
 * instead walks the macro list of kernels, so a new kernel reaches it through the list but reaches
 * the formula checks through a table entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/filters/ZControlPoints.h"
#include "dsp/filters/ZTwoPartShapes.h"
#include "tests/dsp/KernelTestSupport.h"

// The AVX-512 bodies built against the emulation layer (ZControlPoints_avx512_testlib.cpp).
#define TZ_DECLARE_EMULATED(type, form, Kernel, wide) Kernel ControlPoint##type##form;
namespace kernels::avx512_emulated {
// Kernel is a function type here, so each expansion declares a function. The wide argument is
// dropped, so a name is declared even for kernels listed without an AVX-512 body; such a name must
// not be used.
TZ_CONTROL_POINT_KERNELS(TZ_DECLARE_EMULATED)
}
#undef TZ_DECLARE_EMULATED

namespace control_points_test {

using L = long double;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One block per type, with shapes whose interesting parts lie in [-1.5, 2.5].
std::vector<double> BlockOf(int type) {
    // The leading 9 in types 1 to 7 is an element that Reference does not read, so a kernel that
    // mixed it into its result would miss the formula. Types 5 and 6 have a second such element,
    // the 0 at index 4.
    switch (type) {
    case 1:
        return {9, -0.5, 2.0, 1.5};
    case 2:
        return {9, -0.25, 0.5, 0.3, 1 / 0.3, 0.75};
    case 3:
        return {9, -0.25, 0.2, -0.7, 0.4, 2.5};
    case 4:
        return {9, -0.1, 0.3, 1.2, 2.5};
    case 5:
        return {9, -0.1, 0.3, 1.2, 0, 1.75};
    case 6:
        return {9, 0.1, 0.4, 0.9, 0, 5.0};
    case 7:
        return {9, 0.3, -1.25};
    case 8:
        return {1.5, -0.5, 0.25};
    case 9:
        return {-0.3, 0.5, -1.0, 0.75, 0.2, -0.1};
    case 10:
        // Two sets of six elements, the second starting at index 6, and then the split position
        // 0.5 at index 12. Type 11 is laid out the same way.
        return {-0.3, 0.5, -1.0, 0.75, 0.2, -0.1, 0.1, -0.2, 0.3, 0.4, -0.5, 0.6, 0.5};
    case 11:
        return {0.5, 0.5, -0.2, 1.3, 1.7, 1.4, -0.5, 1.0, 0.1, 0.8, 2.5, 1.2, 0.5};
    case 12:
        return {0.5, 0.5, -0.2, 1.3, 1.7, 1.4};
    case 13:
        return {0.5, -1, 0.2, 0, 0, 0.1, 0.3, 0.8, 1.1}; // the flag's element is zero
    case 14:
        return {0.7, -0.4, 0.3, -0.05};
    }
    return {};
}

L PowerCurve(const L* p, L x) {
    const L d = 1 - std::pow((x + p[0]) * p[1], p[4]);
    const L w = d > 0 ? d : 0; // NaN counts as 0
    return p[2] + p[3] * (1 - std::pow(w, p[5]));
}

// p[0] shifts x and the coefficients follow from the fourth power down to the constant.
L Quartic(const L* p, L x) {
    const L u = x + p[0];
    return p[1] * u * u * u * u + p[2] * u * u * u + p[3] * u * u + p[4] * u + p[5];
}

L Truncated(L g) {
    // Mirrors the x86 conversion to a 32-bit integer, which gives the smallest integer for NaN and
    // for values that do not fit. The limits are exclusive because truncation comes first:
    // -2147483648.5 still fits. The negated test lets NaN take this path.
    if (!(g > -2147483649.0L && g < 2147483648.0L)) return -2147483648.0L;
    return std::trunc(g);
}

// The shape's value at x from its formula; `b` as the kernel sees it (float
// kernels of the float-arithmetic types see it rounded to float).
L Reference(int type, const std::vector<L>& b, L x) {
    switch (type) {
    case 1:
        // Just the bell itself. The kernels add it to what the output already holds, so Checker
        // adds the baseline.
        return b[3] * std::exp(-((x + b[1]) * b[2]) * ((x + b[1]) * b[2]));
    case 2:
        return Truncated((x - b[1]) * b[4]) * b[5] + b[2];
    case 3:
        // The low bit of the truncated position picks the level. Truncation makes the first level
        // twice as wide around the origin, from -1 to 1, and a position of -1.5 becomes -1, whose
        // low bit is set, so it takes b[3].
        return ((int64_t)Truncated((x - b[1]) * b[5]) & 1) ? b[3] : b[2];
    case 4: {
        // floor rather than truncation keeps the tooth rising left of the origin as well: u =
        // -0.25 gives the fraction 0.75, not -0.25.
        const L u = (x - b[1]) * b[4];
        return (u - std::floor(u)) * b[3] + b[2];
    }
    case 5: {
        const L u = (x - b[1]) * b[5];
        // The fraction of u is folded into a triangle: 0 gives 0, 0.5 gives the peak 1, and 0.75
        // gives 0.5 again.
        return (1 - std::fabs(2 * (u - std::floor(u)) - 1)) * b[3] + b[2];
    }
    case 6:
        // The quarter turn subtracted makes the wave start at its lowest point, b[2] - b[3], when
        // x equals b[1].
        return std::sin((x - b[1]) * b[5] - 1.5707963267948966L) * b[3] + b[2];
    case 7:
        return x * b[2] + b[1];
    case 8:
        return (b[0] * x + b[1]) * x + b[2];
    case 9:
        return Quartic(b.data(), x);
    case 10:
        // The split itself belongs to the second part. NaN fails the comparison and so goes to the
        // first part.
        return x >= b[12] ? Quartic(b.data() + 6, x) : Quartic(b.data(), x);
    case 11:
        return x >= b[12] ? PowerCurve(b.data() + 6, x) : PowerCurve(b.data(), x);
    case 12:
        return PowerCurve(b.data(), x);
    case 13: {
        // The square root's argument is linear in x and is held at 0 when negative; with the block
        // above it is 0.8 x + 0.3, so everything left of x = -0.375 gets the same value.
        const L s = x * b[7] + b[6];
        const L t = std::sqrt(s > 0 ? s : 0) * b[8] + b[5];
        return (b[0] * t + b[1]) * t + b[2];
    }
    case 14:
        return ((b[0] * x + b[1]) * x + b[2]) * x + b[3];
    }
    return 0;
}

bool FloatArithmetic(int type) {
    // For these types the float kernels work on parameters and positions rounded to float, so
    // Checker rounds its own copies likewise. For the other types it keeps the double values even
    // when the output is float.
    return type == 2 || type == 3 || type == 4 || type == 5 || type == 6 || type == 8 || type == 12;
}

// Near a jump of stairs, pulses and teeth the rounding of the position may
// pick either side.
bool NearJump(int type, const std::vector<double>& b, double x) {
    // The index of the element that scales the position, which differs by type, or -1 for shapes
    // without jumps. Type 5 is periodic too but its triangle is continuous where it wraps, so
    // rounding to either side hardly changes the value.
    const int scaleAt = type == 2 ? 4 : type == 3 ? 5 : type == 4 ? 4 : -1;
    if (scaleAt < 0) return false;
    const double g = (x - b[1]) * b[scaleAt];
    // The distance to the nearest whole position, in units of one step, pulse or tooth. Positions
    // this close to a jump are left out of the comparison.
    return std::fabs(g - std::nearbyint(g)) < 1e-3;
}

template <class T> struct Checker {
    // One checker serves a kernel for all its bodies and counts; the name and the `where` text
    // identify a failure.
    int type;
    std::vector<double> block;
    std::string name;

    // Compares out (written at positions xs over `baseline`) with the formula.
    void operator()(const std::vector<double>& xs, const T* out, T baseline, const std::string& where) const {
        std::vector<L> b(block.begin(), block.end());
        const bool narrow = sizeof(T) == 4 && FloatArithmetic(type);
        // The formula must see the same rounded parameters as the kernel, otherwise the comparison
        // would also measure the rounding of the block.
        if (narrow)
            for (L& v : b)
                v = (float)v;
        // Used below as tolerance * (4 + |ref|), so it is absolute near zero and relative for
        // large values: a float result near 1 may be off by 2e-5.
        const L tolerance = sizeof(T) == 4 ? 4e-6L : 2e-13L;
        int failures = 0;
        // Stops after three failures, since a broken body would otherwise report up to a thousand
        // elements.
        for (size_t i = 0; i < xs.size() && failures < 3; ++i) {
            const double x = narrow ? (double)(float)xs[i] : xs[i];
            if (NearJump(type, block, x)) continue;
            // Type 1 adds to the output, so the expected value includes what was there before the
            // call. The other types overwrite it.
            const L ref = Reference(type, b, x) + (type == 1 ? (L)baseline : 0);
            const L got = out[i];
            // Written as a negated <= so that a NaN result counts as a failure; a plain > would be
            // false for NaN and let it pass.
            if (!(std::fabs(got - ref) <= tolerance * (4 + std::fabs(ref)))) {
                ++failures;
                ADD_FAILURE() << name << " " << where << ": element " << i << " at " << x << " gives "
                              << (double)got << ", the formula " << (double)ref;
            }
        }
    }
};

// Pairs a kernel with the type number that selects its block and formula. Holding a reference
// means that building the tables below does not read the kernel objects, so it does not matter
// which source file is initialized first.
template <class F> struct Kernel {
    int type;
    ZKernel<F>& kernel;
};

template <class F> std::vector<kt::NamedBody<F>> AllBodies(const ZKernel<F>& kernel) {
    // The generic body is named explicitly, so it is tested even where a call through the kernel
    // would run a wider one.
    std::vector<kt::NamedBody<F>> bodies = {{"generic", kernel.Bodies().generic}};
    for (auto& wide : kt::WideBodies(kernel))
        bodies.push_back(wide);
    return bodies;
}

// Types 10 and 11 appear in the map tables alone. The number in front must match the kernel's
// type, because it alone decides which parameters and formula are used.
const std::vector<Kernel<ZSegmentRangeFKernel>> kRangeF = {
    {1, ControlPointT1RangeF},   {2, ControlPointT2RangeF},    {3, ControlPointT3RangeF},
    {4, ControlPointT4RangeF},   {5, ControlPointT5RangeF},    {6, ControlPointT6RangeF},
    {7, ControlPointT7RangeF},   {8, ControlPointT8RangeF},    {9, ControlPointT9RangeF},
    {12, ControlPointT12RangeF}, {13, ControlPointT13RangeFB}, {14, ControlPointT14RangeF}};
const std::vector<Kernel<ZSegmentRangeDKernel>> kRangeD = {
    {1, ControlPointT1RangeD},  {2, ControlPointT2RangeD},   {3, ControlPointT3RangeD},
    {4, ControlPointT4RangeD},  {5, ControlPointT5RangeD},   {6, ControlPointT6RangeD},
    {9, ControlPointT9RangeD},  {12, ControlPointT12RangeD}, {13, ControlPointT13RangeDB},
    {14, ControlPointT14RangeD}};
const std::vector<Kernel<ZSegmentMapFKernel>> kMapF = {
    {1, ControlPointT1MapF},    {2, ControlPointT2MapF},   {3, ControlPointT3MapF},
    {4, ControlPointT4MapF},    {5, ControlPointT5MapF},   {6, ControlPointT6MapF},
    {7, ControlPointT7MapF},    {8, ControlPointT8MapF},   {9, ControlPointT9MapF},
    {10, ControlPointT10MapF},  {11, ControlPointT11MapF}, {12, ControlPointT12MapF},
    {13, ControlPointT13MapFB}, {14, ControlPointT14MapF}};
const std::vector<Kernel<ZSegmentMapDKernel>> kMapD = {
    {1, ControlPointT1MapD},    {2, ControlPointT2MapD},   {3, ControlPointT3MapD},
    {4, ControlPointT4MapD},    {5, ControlPointT5MapD},   {6, ControlPointT6MapD},
    {7, ControlPointT7MapD},    {8, ControlPointT8MapD},   {9, ControlPointT9MapD},
    {10, ControlPointT10MapD},  {11, ControlPointT11MapD}, {12, ControlPointT12MapD},
    {13, ControlPointT13MapDB}, {14, ControlPointT14MapD}};
// Separate from kRangeD because these two kernels have another function type: they return a count,
// which the test also checks.
const std::vector<Kernel<ZSegmentRangeCountDKernel>> kRangeCountD = {{7, ControlPointT7RangeD},
                                                                     {8, ControlPointT8RangeD}};

// Positions start, start + step, ... by repeated addition in double; type 9
// carries x + offset, whose formula value is the same up to rounding.
std::vector<double> RangePositions(double start, double step, int32_t count) {
    std::vector<double> xs;
    // Adding the step repeatedly, instead of computing start + i * step, collects the same kind of
    // rounding as the kernels do, which matters at the tight double tolerance.
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step)
        xs.push_back(x);
    return xs;
}

template <class T, class F, class Call> void CheckRanges(const std::vector<Kernel<F>>& kernels, Call call) {
    // Sized for the largest count in doubles, and so large enough for the float kernels as well.
    kt::GuardedRegion region(sizeof(double) * 1000);
    for (const auto& k : kernels) {
        const std::vector<double> block = BlockOf(k.type);
        const Checker<T> check{k.type, block, k.kernel.Name()};
        for (const auto& body : AllBodies(k.kernel)) {
            // The counts lie below, at and just above 4, 8 and 16 elements, so whole vectors,
            // tails and calls with nothing but a tail are all run.
            for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 67, 1000}) {
                // Placing the output against one end of the region and then the other exposes
                // writes past its last element as well as before its first.
                for (bool againstEnd : {true, false}) {
                    T* out = region.Place<T>(count, againstEnd);
                    std::fill(out, out + count, (T)0.5);
                    // Spreads the positions over [-1.5, 2.5), where the blocks have their
                    // features; a count of 16 gives a step of 0.25.
                    const double step = 4.0 / count;
                    call(body.body, block.data(), out, -1.5, step, count);
                    check(RangePositions(-1.5, step, count), out, (T)0.5, body.label);
                }
            }
        }
    }
}

template <class T, class F> void CheckMaps(const std::vector<Kernel<F>>& kernels) {
    // Input and output have regions of their own, so a stray read of the input is caught
    // separately from a stray write to the output.
    kt::GuardedRegion outRegion(sizeof(double) * 1000), inRegion(sizeof(double) * 1000);
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> position(-1.5, 2.5);
    for (const auto& k : kernels) {
        const std::vector<double> block = BlockOf(k.type);
        const Checker<T> check{k.type, block, k.kernel.Name()};
        for (const auto& body : AllBodies(k.kernel)) {
            for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 67, 1000}) {
                std::vector<double> xs(count);
                // Rounded to T when drawn, so the formula is evaluated at exactly the position
                // that the kernel reads.
                for (double& x : xs)
                    x = (T)position(rng);
                for (bool againstEnd : {true, false}) {
                    T* out = outRegion.Place<T>(count, againstEnd);
                    T* in = inRegion.Place<T>(count, againstEnd);
                    for (int32_t i = 0; i < count; ++i)
                        in[i] = (T)xs[i];
                    std::fill(out, out + count, (T)0.5);
                    body.body(block.data(), out, in, count);
                    check(xs, out, (T)0.5, body.label);
                    // In place: the same results.
                    const std::vector<T> separate(out, out + count);
                    // In place, a bell would be added to the position instead of to the 0.5
                    // baseline, so the two results could not agree.
                    if (k.type == 1) {
                        continue; // adds into its input
                    }
                    // Overwrites the input, which is why it comes last; the next placement fills
                    // it again from xs.
                    body.body(block.data(), in, in, count);
                    EXPECT_EQ(kt::FirstDifferenceAt(in, separate), -1) << k.kernel.Name() << " in place";
                }
            }
        }
    }
}

TEST(ControlPoints, RangeFormsFollowTheirFormulas) {
    CheckRanges<float>(kRangeF, [](ZSegmentRangeFKernel* f, const double* b, float* o, double s, double d,
                                   int32_t n) { f(b, o, s, d, n); });
    CheckRanges<double>(kRangeD, [](ZSegmentRangeDKernel* f, const double* b, double* o, double s, double d,
                                    int32_t n) { f(b, o, s, d, n); });
    // These kernels return the number of elements, so the wrapper checks the result against n on
    // each call.
    CheckRanges<double>(kRangeCountD, [](ZSegmentRangeCountDKernel* f, const double* b, double* o, double s,
                                         double d, int32_t n) { EXPECT_EQ(f(b, o, s, d, n), n); });
}

TEST(ControlPoints, MapFormsFollowTheirFormulasAlsoInPlace) {
    CheckMaps<float>(kMapF);
    CheckMaps<double>(kMapD);
}

// Runs every kernel of every form with the given count over a filled output.
void RunAll(int32_t count, double start, double step,
            const std::function<void(const std::string&, const float*, const double*, int type)>& seen) {
    // The counts passed in must not exceed 32. The fill value 7 lets the caller see whether an
    // element was written.
    float f[32];
    double d[32];
    const float inF[32] = {};
    const double inD[32] = {};
    auto reset = [&] {
        std::fill(f, f + 32, 7.0f);
        std::fill(d, d + 32, 7.0);
    };
    for (const auto& k : kRangeF) {
        reset();
        // Calls go through the kernel object, so this runs the body chosen for this processor and
        // not every body. The temporary block lives until the end of the call expression.
        k.kernel(BlockOf(k.type).data(), f, start, step, count);
        seen(k.kernel.Name(), f, nullptr, k.type);
    }
    for (const auto& k : kRangeD) {
        reset();
        k.kernel(BlockOf(k.type).data(), d, start, step, count);
        seen(k.kernel.Name(), nullptr, d, k.type);
    }
    for (const auto& k : kRangeCountD) {
        reset();
        k.kernel(BlockOf(k.type).data(), d, start, step, count);
        seen(k.kernel.Name(), nullptr, d, k.type);
    }
    for (const auto& k : kMapF) {
        reset();
        // The map kernels take no start or step; they read zeros instead.
        k.kernel(BlockOf(k.type).data(), f, inF, count);
        seen(k.kernel.Name(), f, nullptr, k.type);
    }
    for (const auto& k : kMapD) {
        reset();
        k.kernel(BlockOf(k.type).data(), d, inD, count);
        seen(k.kernel.Name(), nullptr, d, k.type);
    }
}

TEST(ControlPoints, CountsOfZeroOrLessWriteNothing) {
    for (int32_t count : {0, -1, -1000}) {
        // Exactly one of f and d is set for each kernel, depending on its output type.
        RunAll(count, 0.25, 0.5, [](const std::string& name, const float* f, const double* d, int) {
            for (int i = 0; i < 32; ++i) {
                if (f) {
                    EXPECT_EQ(f[i], 7.0f) << name;
                }
                if (d) {
                    EXPECT_EQ(d[i], 7.0) << name;
                }
            }
        });
    }
}

TEST(ControlPoints, TinyStepsHoldTheArrayShapesAtStart) {
    // Step 0 holds every shape at start; 0 < |step| < 1e-10 and a NaN step
    // hold stairs, sines and power curves there too.
    for (double step : {0.0, 1e-11, -1e-11, kNaN}) {
        RunAll(32, 0.37, step, [step](const std::string& name, const float* f, const double* d, int type) {
            // With a tiny but nonzero step the remaining types may really advance, so they are
            // checked at step 0 alone. The comparison is with element 0, not with the formula.
            const bool holds = step == 0 || type == 2 || type == 6 || type == 12;
            // Map kernels have no step, so they are told apart by their name and skipped.
            if (!holds || name.find("Map") != std::string::npos) return;
            for (int i = 1; i < 32; ++i) {
                if (f) {
                    EXPECT_TRUE(kt::Identical(f[i], f[0])) << name << " " << step;
                }
                if (d) {
                    EXPECT_TRUE(kt::Identical(d[i], d[0])) << name << " " << step;
                }
            }
        });
    }
}

TEST(ControlPoints, BellsAddAndPulsesTruncateTowardZero) {
    const std::vector<double> bell = BlockOf(1);
    double d[3] = {1, 1, 1};
    // Step 0 keeps all three elements at the centre, x = 0.5. Two calls add the height 1.5 twice,
    // giving 4, which shows that the kernel accumulates.
    ControlPointT1RangeD(bell.data(), d, 0.5, 0, 3);
    ControlPointT1RangeD(bell.data(), d, 0.5, 0, 3);
    EXPECT_DOUBLE_EQ(d[0], 1 + 2 * 1.5); // at the centre the bell is its height
    float f[2] = {0, 0};
    ControlPointT1RangeF(bell.data(), f, 1e6, 1e6, 2); // far from the centre: adds 0
    EXPECT_EQ(f[0], 0.0f);

    // (x - x0) * s in (-1, 1) gives the first level; -1.5 the second.
    const std::vector<double> pulses = {9, 0, 10, 20, 1, 1};
    for (auto* body : {kernels::generic::ControlPointT3MapD, kernels::avx2::ControlPointT3MapD}) {
        // With origin 0 and scale 1 these are the positions themselves. NaN and 3e9 do not fit an
        // integer and become the smallest one, which is even, hence the first level 10.
        const double in[6] = {-0.99, 0.99, -1.5, 1.5, kNaN, 3e9};
        double out[6];
        body(pulses.data(), out, in, 6);
        EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{10, 10, 20, 20, 10, 10}));
    }
    const std::vector<double> stairs = {9, 0, 1, 1, 1, 2};
    // Base 1, scale 1 and rise 2: -0.5 truncates to 0 and gives 1, -1.5 truncates to -1 and gives
    // -1, 2.999 truncates to 2 and gives 5.
    const double in[3] = {-0.5, -1.5, 2.999};
    double out[3];
    ControlPointT2MapD(stairs.data(), out, in, 3);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{1, -1, 5}));
}

TEST(TwoPartShapes, TheSecondPartStartsAtTheSplit) {
    const std::vector<double> poly = BlockOf(10), power = BlockOf(11);
    const std::vector<L> polyL(poly.begin(), poly.end()), powerL(power.begin(), power.end());
    // The neighbouring doubles on both sides of 0.5 pin the comparison to >=; the other two
    // positions lie well inside each part.
    for (double x : {std::nextafter(0.5, 0.0), 0.5, std::nextafter(0.5, 1.0), -1.0, 2.0}) {
        EXPECT_NEAR(EvaluateTwoPartPolynomial(poly.data(), x), (double)Reference(10, polyL, x), 1e-14) << x;
        EXPECT_NEAR(EvaluateTwoPartPowerCurve(power.data(), x), (double)Reference(11, powerL, x), 1e-14) << x;
    }
    // Exactly at the split: the second quartic alone, {0.1, -0.2, ...} at u = 0.6.
    EXPECT_NEAR(EvaluateTwoPartPolynomial(poly.data(), 0.5), (double)Quartic(polyL.data() + 6, 0.5), 1e-15);
    // NaN takes the first part and stays NaN.
    EXPECT_TRUE(std::isnan(EvaluateTwoPartPolynomial(poly.data(), kNaN)));
    // Before the curve's start with a non-integral exponent: base + amplitude.
    EXPECT_DOUBLE_EQ(EvaluateTwoPartPowerCurve(power.data(), -1.2), -0.2 + 1.3);
}

// The AVX-512 bodies (the processor's when it has them, and the emulated
// ones) against the AVX2 bodies, bit for bit, on awkward data: NaN,
// infinities, signed zeros, denormals, guard pages on both sides.
template <class T> int TypeOf(const char* name) {
    // atoi stops at the first character that is not a digit, so ControlPointT12RangeF gives 12.
    // The name must begin with this prefix.
    return std::atoi(name + std::strlen("ControlPointT"));
}

// The sine's fix-up for arguments beyond its octant range looks at a whole
// vector (8 floats in the AVX2 body, 16 in the AVX-512 one), so a block that
// mixes such a finite argument with NaN or an infinity may differ between
// them; the waves are compared on positions that stay within range.
template <class T> void KeepSineArgumentsInRange(kt::Inputs<T>& in) {
    auto ordinary = [](T& v) {
        // The negated comparison also replaces NaN, which would pass a plain test for large
        // values.
        if (!(std::fabs(v) < (T)1e6)) v = (T)0.375;
    };
    for (auto& source : in.sources)
        for (T& v : source)
            ordinary(v);
    // The scalars are the start and the step of the range kernels.
    for (T& v : in.scalars)
        ordinary(v);
    // Range positions by repeated addition stay in range too.
    in.scalars[1] = std::fmod(in.scalars[1], (T)100);
}

template <class T, class F, class Call>
void CompareWithAvx2(const ZKernel<F>& kernel, F* emulated, bool map, Call call) {
    // The skip returns from this helper and not from the test, which goes on to the next kernel
    // and returns here again.
    if (GetCPULevel() < 8) GTEST_SKIP() << "no AVX2";
    ASSERT_NE(kernel.Bodies().avx512, nullptr) << kernel.Name();
    std::vector<kt::NamedBody<F>> bodies = {{"avx512 emulated", emulated}};
    // The emulated body is compared on every machine that gets this far, the processor's own
    // AVX-512 body where the level allows it.
    if (GetCPULevel() >= 9) bodies.push_back({"avx512", kernel.Bodies().avx512});
    const std::vector<double> block = BlockOf(TypeOf<T>(kernel.Name()));
    kt::Arena arena;
    for (int32_t count : kt::ComparisonCounts()) {
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            kt::Inputs<T> in = kt::MakeInputs<T>(count, map ? 1 : 0, seed);
            if (TypeOf<T>(kernel.Name()) == 6) KeepSineArgumentsInRange(in);
            for (bool againstEnd : {true, false}) {
                auto run = [&](F* body) {
                    return kt::Run(
                        arena, body, in, againstEnd, [&](F* b, T* dst, T** src, int32_t n, const T* scalars) {
                            call(b, block.data(), dst, src[0], (double)scalars[0], (double)scalars[1], n);
                        });
                };
                const std::vector<T> ref = run(kernel.Bodies().avx2);
                for (const auto& body : bodies) {
                    const std::vector<T> out = run(body.body);
                    // The data produces NaN and signed zeros, for which == will not do: it is
                    // false for two NaNs and true for 0 against -0.
                    for (size_t i = 0; i < ref.size(); ++i)
                        ASSERT_TRUE(kt::Identical(ref[i], out[i]))
                            << kernel.Name() << " " << body.label << " count " << count << " element " << i
                            << ": avx2 " << ref[i] << ", " << out[i];
                }
            }
        }
    }
}

template <class T, class F> void CompareRange(const ZKernel<F>& kernel, F* emulated) {
    CompareWithAvx2<T>(kernel, emulated, false,
                       [](F* b, const double* block, T* dst, T*, double start, double step, int32_t n) {
                           b(block, dst, start, step, n);
                       });
}

template <class T, class F> void CompareMap(const ZKernel<F>& kernel, F* emulated) {
    CompareWithAvx2<T>(
        kernel, emulated, true,
        [](F* b, const double* block, T* dst, T* src, double, double, int32_t n) { b(block, dst, src, n); });
}

// The overloads let one macro line serve all forms by choosing the element type and the call shape
// from the kernel's function type. There is none for the kernels that return a count, so listing
// one of those with an AVX-512 body would not compile until an overload is added.
void CompareAvx512(const ZKernel<ZSegmentRangeFKernel>& k, ZSegmentRangeFKernel* e) {
    CompareRange<float>(k, e);
}
void CompareAvx512(const ZKernel<ZSegmentRangeDKernel>& k, ZSegmentRangeDKernel* e) {
    CompareRange<double>(k, e);
}
void CompareAvx512(const ZKernel<ZSegmentMapFKernel>& k, ZSegmentMapFKernel* e) {
    CompareMap<float>(k, e);
}
void CompareAvx512(const ZKernel<ZSegmentMapDKernel>& k, ZSegmentMapDKernel* e) {
    CompareMap<double>(k, e);
}

TEST(ControlPoints, Avx512BodiesGiveTheBitsOfTheAvx2Bodies) {
#define TZ_COMPARE_AVX2(type, form)
#define TZ_COMPARE_AVX2_AVX512(type, form)                                                                   \
    CompareAvx512(ControlPoint##type##form, kernels::avx512_emulated::ControlPoint##type##form);
// The list's wide argument is pasted into the macro name: AVX2 expands to nothing, and AVX2_AVX512
// to a comparison.
#define TZ_COMPARE(type, form, Kernel, wide) TZ_COMPARE_##wide(type, form)
    TZ_CONTROL_POINT_KERNELS(TZ_COMPARE)
#undef TZ_COMPARE
#undef TZ_COMPARE_AVX2
#undef TZ_COMPARE_AVX2_AVX512
}

} // namespace control_points_test
