/*
 * Tests the recursive filter kernels: second-order sections, their saturated forms, fourth-order
 * sections, state-variable filters and one-pole filters. Most tests run each body of a kernel, the
 * emulated AVX-512 one included, against the plain one-sample recursion in long double and compare
 * both the outputs and the state left behind. Others use coefficients whose results can be worked
 * out by hand, or compare emulated AVX-512 results with AVX2 results bit for bit. State passes
 * from call to call in a struct that the caller owns, while a section also carries a step table
 * that has to be rebuilt after its coefficients change.
 */
#include "dsp/filters/ZFilterSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "tests/dsp/KernelTestSupport.h"

// The AVX-512 bodies built on the emulation layer (ZFilterSections_avx512_testlib.cpp).
namespace kernels::avx512_emulated {
TZ_FILTER_SECTION_KERNELS(TZ_FILTER_SECTION_BODY)
}

namespace filter_sections_test {

namespace emulated = kernels::avx512_emulated;
using L = long double;

// A stable section with poles of radius r: A1 = 2 r cos(theta), A2 = -r^2.
ZFilterSection RandomSection(std::mt19937& rng, double maxRadius = 0.95) {
    // A radius below 1 makes old outputs die away, so rounding differences fade as well and fixed
    // tolerances hold for long signals.
    std::uniform_real_distribution<double> unit(-1, 1), radius(0.2, maxRadius), angle(0, 3.14159);
    ZFilterSection f;
    const double r = radius(rng), theta = angle(rng);
    // The feedback terms are added, hence the signs: the poles solve z^2 - A1 z - A2 = 0. A radius
    // of 0.5 at 60 degrees gives A1 = 0.5 and A2 = -0.25.
    f.A1 = 2 * r * std::cos(theta), f.A2 = -r * r;
    f.B0 = unit(rng), f.B1 = unit(rng), f.B2 = unit(rng);
    return f;
}

template <class T> std::vector<T> RandomSignal(std::mt19937& rng, int32_t n, double scale = 1) {
    std::uniform_real_distribution<double> unit(-scale, scale);
    // A negative count gives an empty signal instead of a huge size.
    std::vector<T> v((size_t)(n > 0 ? n : 0));
    for (T& e : v)
        e = (T)unit(rng);
    return v;
}

// The one-at-a-time direct-form recursion in long double, outputs limited.
template <class T>
std::vector<L> Reference(const ZFilterSection& f, ZSectionState& s, const std::vector<T>& in, L limit) {
    std::vector<L> out;
    // The history is taken from the caller's state and written back at the end, so the reference
    // can continue across calls just like the kernels.
    L y1 = s.Y1, y2 = s.Y2, x1 = s.X1, x2 = s.X2;
    for (T v : in) {
        const L x = v;
        L y = (L)f.B0 * x + (L)f.B1 * x1 + (L)f.B2 * x2 + (L)f.A1 * y1 + (L)f.A2 * y2;
        // Limited before it is stored, so the recursion feeds back the limited value and not the
        // raw sum.
        y = y > limit ? limit : (y < -limit ? -limit : y);
        // The older values must move first; assigning x1 or y1 before x2 or y2 would lose the
        // previous sample.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out.push_back(y);
    }
    // The members are ordered Y1, X1, Y2, X2, which also governs the brace initializers in the
    // tests below.
    s = ZSectionState{(double)y1, (double)x1, (double)y2, (double)x2};
    return out;
}

template <class F> std::vector<kt::NamedBody<F>> Bodies(const ZKernel<F>& kernel, F* emulatedBody) {
    return kt::AllBodies(kernel, emulatedBody);
}

// Every body of a direct-form kernel against the recursion: counts 1 to 20,
// 67 and 600, in and out of place, within a few double roundings of the
// signal's scale (float outputs: their own rounding on top).
template <class T, class F> void CheckDirectForm(const ZKernel<F>& kernel, F* emulatedBody, double limit) {
    // A fixed seed keeps the sections and signals the same from run to run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    std::vector<int32_t> counts;
    // Every length from 1 to 20 covers each remainder after groups of 4, 8 and 16 samples,
    // including calls too short for a single group.
    for (int32_t n = 1; n <= 20; ++n)
        counts.push_back(n);
    counts.push_back(67);
    counts.push_back(600);
    for (const auto& b : Bodies(kernel, emulatedBody)) {
        for (int32_t n : counts) {
            ZFilterSection f = RandomSection(rng);
            const std::vector<T> in = RandomSignal<T>(rng, n);
            // All four history values are nonzero and different, so a body that drops or swaps one
            // of them already goes wrong in the first outputs.
            ZSectionState start{0.3, -0.2, 0.1, 0.4}, ref = start, got = start;
            const std::vector<L> want = Reference(f, ref, in, limit);
            std::vector<T> out(in.size());
            b.body(&f, &got, in.data(), out.data(), n);
            // 8e-12 for double outputs and 8e-6 for float ones, applied as a mix of absolute and
            // relative error.
            const double tolerance = (sizeof(T) == 4 ? 1e-6 : 1e-12) * 8;
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(out[i], (double)want[i], tolerance * (1 + std::fabs((double)want[i])))
                    << kernel.Name() << " " << b.label << " n=" << n << " i=" << i;
            // As tight for the float kernels as for the double ones, so the fed-back outputs must
            // be kept in double and not be taken from the rounded float results.
            EXPECT_NEAR(got.Y1, ref.Y1, 1e-11) << b.label << " n=" << n;
            EXPECT_NEAR(got.Y2, ref.Y2, 1e-11) << b.label << " n=" << n;
            // The input history is copied and not computed, so it must match exactly. For n = 1
            // this includes X2, which is the old X1.
            EXPECT_EQ(got.X1, ref.X1);
            EXPECT_EQ(got.X2, ref.X2);
            // In place gives the same.
            std::vector<T> inPlace = in;
            // Starts from the same state as the first run, so the results must be equal to the
            // bit. A body that wrote an output before reading the inputs it still needs would
            // differ here.
            ZSectionState again = start;
            b.body(&f, &again, inPlace.data(), inPlace.data(), n);
            EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), out), -1) << b.label << " in place n=" << n;
        }
    }
}

TEST(FilterSections, DirectFormKernelsFollowTheRecursionInEveryBody) {
    // The reference limits with the same constant as the kernel under test: 1e5 for the normal
    // kernels and 10 for the narrow ones, as the tests further down show.
    CheckDirectForm<double>(ProcessSectionD, &emulated::ProcessSectionD, kSectionLimit);
    CheckDirectForm<float>(ProcessSectionF, &emulated::ProcessSectionF, kSectionLimit);
    CheckDirectForm<double>(ProcessSectionNarrowD, &emulated::ProcessSectionNarrowD, kSectionNarrowLimit);
    CheckDirectForm<float>(ProcessSectionNarrowF, &emulated::ProcessSectionNarrowF, kSectionNarrowLimit);
}

// Work buffers: an aligned output and whole groups of four.
TEST(FilterSections, WorkBufferKernelsTouchNothingBeforeTheInput) {
    std::mt19937 rng(3);
    for (auto* kernel : {&ProcessSectionBlocksD, &ProcessSectionNarrowBlocksD}) {
        // The two kernels share a type and differ in their limit, so the kernel's address selects
        // the limit and, below, the matching emulated body.
        const double limit = kernel == &ProcessSectionBlocksD ? kSectionLimit : kSectionNarrowLimit;
        for (const auto& b :
             Bodies(*kernel, kernel == &ProcessSectionBlocksD ? &emulated::ProcessSectionBlocksD
                                                              : &emulated::ProcessSectionNarrowBlocksD)) {
            // All multiples of four, as these kernels require.
            for (int32_t n : {4, 8, 12, 256, 1000}) {
                // The input starts right after an inaccessible page.
                kt::GuardedRegion inRegion(sizeof(double) * n), outRegion(sizeof(double) * n);
                // A body that fetched the two previous inputs with loads reaching before the
                // buffer would fault here; they have to come from the state.
                double* in = inRegion.Place<double>(n, false);
                double* out = outRegion.Place<double>(n, false);
                ZFilterSection f = RandomSection(rng);
                const std::vector<double> signal = RandomSignal<double>(rng, n, 0.3);
                std::copy(signal.begin(), signal.end(), in);
                ZSectionState ref{0.5, 0.25, -0.5, 1}, got = ref;
                const std::vector<L> want = Reference(f, ref, signal, limit);
                b.body(&f, &got, in, out, n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], (double)want[i], 1e-11 * (1 + std::fabs((double)want[i])))
                        << b.label << " n=" << n << " i=" << i;
                // The input buffer belongs to the caller, and the kernel must not use it as
                // scratch space.
                EXPECT_EQ(std::memcmp(in, signal.data(), sizeof(double) * n), 0) << "the input changed";
                EXPECT_EQ(got.X1, ref.X1);
                EXPECT_EQ(got.X2, ref.X2);
            }
        }
    }
}

// An AVX-512 body is the AVX2 body's computation: the same bits.
TEST(FilterSections, Avx512BodiesGiveTheAvx2Bits) {
    if (GetCPULevel() < 8) GTEST_SKIP() << "no AVX2 body to compare with";
    std::mt19937 rng(11);
    // 603 is 37 groups of 16 and 11 more, so the tail code is compared along with the blocks.
    const int32_t n = 603;
    const std::vector<float> in = RandomSignal<float>(rng, n);
    // The same samples widened to double, which is exact.
    const std::vector<double> inD(in.begin(), in.end());
    ZFilterSection f = RandomSection(rng);
    ZStateVariableCoefficients sv{0.6, 0.3, 0.2, 0.5, -0.4, 0.9};
    // run(0, ...) fills the result of the AVX2 body and run(1, ...) that of the emulated one. Each
    // appends its final state to the samples, so a difference in the state fails as well.
    auto same = [&](const char* name, auto run) {
        std::vector<double> a, b;
        run(0, a);
        run(1, b);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_TRUE(kt::Identical(a[i], b[i])) << name << " at " << i;
    };
    auto sectionF = [&](auto* avx2, auto* avx512) {
        // The two body pointers are captured by value because they are parameters of the outer
        // lambda, which has returned by the time the inner one runs.
        return [&, avx2, avx512](int which, std::vector<double>& result) {
            // Each run works on its own copy of the section, so whatever the first run does to its
            // step table or Changed flag cannot help the second.
            ZFilterSection g = f;
            ZSectionState s{0.1, 0.2, 0.3, 0.4};
            std::vector<float> out(n);
            (which ? avx512 : avx2)(&g, &s, in.data(), out.data(), n);
            result.assign(out.begin(), out.end());
            // The state is appended after the samples and so goes through the same exact
            // comparison.
            result.insert(result.end(), {s.Y1, s.X1, s.Y2, s.X2});
        };
    };
    same("ProcessSectionF", sectionF(&kernels::avx2::ProcessSectionF, &emulated::ProcessSectionF));
    same("ProcessSectionNarrowF",
         sectionF(&kernels::avx2::ProcessSectionNarrowF, &emulated::ProcessSectionNarrowF));
    same("ProcessSectionSaturatedD", [&](int which, std::vector<double>& result) {
        ZFilterSection g = f;
        ZSectionState s;
        result.assign(n, 0);
        (which ? emulated::ProcessSectionSaturatedD
               : kernels::avx2::ProcessSectionSaturatedD)(&g, &s, inD.data(), result.data(), n, 0.7);
        result.insert(result.end(), {s.Y1, s.X1, s.Y2, s.X2});
    });
    same("ProcessStateVariableSaturatedF", [&](int which, std::vector<double>& result) {
        ZStateVariableState s;
        std::vector<float> out(n);
        (which ? emulated::ProcessStateVariableSaturatedF
               : kernels::avx2::ProcessStateVariableSaturatedF)(&sv, &s, in.data(), out.data(), n, 0.6);
        result.assign(out.begin(), out.end());
        result.insert(result.end(), {s.W1, s.W2, s.W3, s.Ic1, s.Ic2});
    });
    same("ProcessOnePoleBlocksF", [&](int which, std::vector<double>& result) {
        std::vector<float> out(n);
        // This kernel takes its state as the last argument and returns the new one, which is
        // appended to the result.
        const double y = (which ? emulated::ProcessOnePoleBlocksF : kernels::avx2::ProcessOnePoleBlocksF)(
            out.data(), in.data(), n, 0.3, 0.7, 0.5);
        result.assign(out.begin(), out.end());
        result.push_back(y);
    });
    const ZFilterSection second = RandomSection(rng);
    same("ProcessFourthOrderD", [&](int which, std::vector<double>& result) {
        ZFourthOrderSection c;
        // Both runs combine the two sections with the generic body, so a difference can come only
        // from the fourth-order processing itself.
        kernels::generic::CombineSecondOrderSections(&c, &f, &second);
        ZFourthOrderState s;
        result.assign(n, 0);
        (which ? emulated::ProcessFourthOrderD : kernels::avx2::ProcessFourthOrderD)(&c, &s, inD.data(),
                                                                                     result.data(), n);
        result.insert(result.end(), {s.X1, s.X4, s.Y1, s.Y2, s.Y3, s.Y4});
    });
}

TEST(FilterSections, PassThroughCopiesAndHoldsTheLimits) {
    ZFilterSection f;
    f.B0 = 1;
    // Values on both sides of both limits: 12 passes the 1e5 limit but becomes 10 in the narrow
    // kernel, 99999.5 and 1e5 pass the wide one unchanged, and 250000 is cut by both. Eleven
    // samples leave a tail after the groups of four.
    const std::vector<double> in = {0.5, -3, 12, 250000, -1e9, 7, 99999.5, 1e5, -2, 0.25, 11};
    for (auto [kernel, emulatedBody, limit] :
         {std::tuple{&ProcessSectionD, &emulated::ProcessSectionD, kSectionLimit},
          std::tuple{&ProcessSectionNarrowD, &emulated::ProcessSectionNarrowD, kSectionNarrowLimit}}) {
        for (const auto& b : Bodies(*kernel, emulatedBody)) {
            ZSectionState s;
            std::vector<double> out(in.size());
            b.body(&f, &s, in.data(), out.data(), (int32_t)in.size());
            for (size_t i = 0; i < in.size(); ++i)
                EXPECT_EQ(out[i], std::clamp(in[i], -limit, limit)) << b.label << " " << i;
            // The state holds the last two inputs and outputs.
            EXPECT_EQ(s.X1, 11);
            // The input history is stored as it came, so X1 is 11 even in the narrow kernel, where
            // the output history holds the limited 10.
            EXPECT_EQ(s.X2, 0.25);
            EXPECT_EQ(s.Y1, std::min(11.0, limit));
            EXPECT_EQ(s.Y2, 0.25);
        }
    }
}

// A1 = 1 and a constant input: the output grows by one a sample until the
// limit, where it stays (in the pairs and blocks too).
TEST(FilterSections, RunawaySectionStopsAtTheLimit) {
    ZFilterSection f;
    f.B0 = 1, f.A1 = 1;
    for (const auto& b : Bodies(ProcessSectionNarrowF, &emulated::ProcessSectionNarrowF)) {
        ZSectionState s;
        // The outputs are 1, 2, 3 and so on up to 10 and then stay there. All are small whole
        // numbers, so float holds them exactly and the test can ask for equality.
        const std::vector<float> in(40, 1.0f);
        std::vector<float> out(in.size());
        b.body(&f, &s, in.data(), out.data(), (int32_t)in.size());
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], std::min((float)(i + 1), 10.0f)) << b.label << " " << i;
    }
    for (const auto& b : Bodies(ProcessSectionD, &emulated::ProcessSectionD)) {
        // Y1 = 99990 and Y2 = 99989 put the state just below the limit: the first output is 99991,
        // and the tenth reaches 1e5.
        ZSectionState s{99990, 0, 99989, 0};
        const std::vector<double> in(25, 1.0);
        std::vector<double> out(in.size());
        b.body(&f, &s, in.data(), out.data(), (int32_t)in.size());
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], std::min(99991.0 + (double)i, 1e5)) << b.label << " " << i;
        EXPECT_EQ(s.Y1, 1e5);
    }
}

TEST(FilterSections, SplitCallsGiveOneCallsResult) {
    std::mt19937 rng(21);
    for (const auto& b : Bodies(ProcessSectionF, &emulated::ProcessSectionF)) {
        ZFilterSection f = RandomSection(rng);
        const std::vector<float> in = RandomSignal<float>(rng, 600);
        // Two separate states, so the split run carries nothing over from the whole one except
        // through the section they share.
        ZSectionState whole, split;
        std::vector<float> one(600), two(600);
        b.body(&f, &whole, in.data(), one.data(), 600);
        // Splits on block boundaries of every body: the same bits.
        b.body(&f, &split, in.data(), two.data(), 256);
        // 256 is a multiple of 4, 8 and 16, so the second call groups the samples exactly as the
        // single call did.
        b.body(&f, &split, in.data() + 256, two.data() + 256, 344);
        EXPECT_EQ(kt::FirstDifferenceAt(two.data(), one), -1) << b.label;
        // Elsewhere within rounding.
        ZSectionState odd;
        // 13 samples end inside a group, so later samples are grouped differently and their sums
        // are rounded differently. The filter is the same, hence a tolerance instead of equality.
        b.body(&f, &odd, in.data(), two.data(), 13);
        b.body(&f, &odd, in.data() + 13, two.data() + 13, 587);
        for (int i = 0; i < 600; ++i)
            ASSERT_NEAR(two[i], one[i], 1e-6 * (1 + std::fabs(one[i]))) << b.label << " " << i;
    }
}

TEST(FilterSections, NewCoefficientsReachEveryBlockOnceChangedIsSet) {
    std::mt19937 rng(9);
    for (const auto& b : Bodies(ProcessSectionD, &emulated::ProcessSectionD)) {
        ZFilterSection f = RandomSection(rng);
        const std::vector<double> in = RandomSignal<double>(rng, 64);
        std::vector<double> out(64);
        ZSectionState s;
        // The first call processes with the old coefficients, so a step table made from them can
        // exist when the new ones arrive.
        b.body(&f, &s, in.data(), out.data(), 64);
        const ZFilterSection g = RandomSection(rng);
        // The coefficients are copied one by one and not as a whole struct, which would also
        // replace f's step table pointer with g's.
        f.B0 = g.B0, f.B1 = g.B1, f.B2 = g.B2, f.A1 = g.A1, f.A2 = g.A2;
        // Changed marks the step table as out of date; PrepareSectionStepTable clears it once the
        // table has been rebuilt.
        f.Changed = 1;
        // A fresh state, so the expected output depends on the new coefficients alone and not on
        // samples filtered before.
        ZSectionState fresh, ref;
        b.body(&f, &fresh, in.data(), out.data(), 64);
        const std::vector<L> want = Reference(f, ref, in, kSectionLimit);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR(out[i], (double)want[i], 1e-12) << b.label << " " << i;
    }
}

TEST(FilterSections, StepTableHoldsTheBlockResponses) {
    ZFilterSection f;
    f.A1 = 0.5, f.A2 = -0.25, f.Changed = 1;
    for (const auto& b : Bodies(PrepareSectionStepTable, &emulated::PrepareSectionStepTable)) {
        // Without this reset the second body would find a finished table and a cleared flag, and
        // the test would look at the first body's work.
        f.StepTable = nullptr, f.Changed = 1;
        b.body(&f);
        EXPECT_EQ(f.Changed, 0);
        ASSERT_NE(f.StepTable, nullptr);
        // The table must suit aligned loads of four doubles.
        EXPECT_EQ((uintptr_t)f.StepTable % 32, 0u);
        const double* t = f.StepTable;
        // How much each of the next four outputs gets from Y1 = 1 with no input: 0.5, then 0.5 *
        // 0.5 - 0.25 = 0, then 0.5 * 0 - 0.25 * 0.5 = -0.125, then 0.5 * -0.125 - 0.25 * 0 =
        // -0.0625. These are sums of powers of two, so equality is exact.
        const double y1[4] = {0.5, 0, -0.125, -0.0625};
        // The same for Y2 = 1, which enters the first output through A2 alone and reaches the
        // later ones through the recursion.
        const double y2[4] = {-0.25, -0.125, 0, 0.03125};
        const double u0[4] = {1, 0.5, 0, -0.125};
        for (int k = 0; k < 4; ++k) {
            // The table is made of groups of four doubles, one value for each sample of a block:
            // Y2 at 0, Y1 at 4, u0 at 8, and u3 at 20. The last sample's term u3 cannot affect
            // earlier outputs, so its group is 0, 0, 0, 1.
            EXPECT_EQ(t[k], y2[k]) << b.label << " Y2 " << k;
            EXPECT_EQ(t[4 + k], y1[k]) << b.label << " Y1 " << k;
            EXPECT_EQ(t[8 + k], u0[k]) << b.label << " u0 " << k;
            EXPECT_EQ(t[20 + k], k == 3 ? 1 : 0) << b.label << " u3 " << k;
        }
    }
}

TEST(FilterSections, SaturationActsOnlyInTheFedBackOutput) {
    // The curve at 3, which lies on the straight line that takes over from 2.65 upward; about
    // 0.996.
    const double s3 = 0.016643047382363805 * 3 + 0.9461024711289657;
    ZFilterSection f;
    f.B0 = 1;
    for (const auto& b : Bodies(ProcessSectionSaturatedD, &emulated::ProcessSectionSaturatedD)) {
        ZSectionState s;
        const double in[2] = {3, -3};
        double out[2];
        // One sample per call makes the state visible after each step. A mix of 1 stores the fully
        // saturated value in Y1 while the output stays 3.
        b.body(&f, &s, in, out, 1, 1.0);
        EXPECT_EQ(out[0], 3) << b.label;
        EXPECT_NEAR(s.Y1, s3, 1e-15) << b.label;
        // The curve is odd, so -3 gives -s3, and the previous value moves on to Y2.
        b.body(&f, &s, in + 1, out + 1, 1, 1.0);
        EXPECT_NEAR(s.Y1, -s3, 1e-15) << b.label;
        EXPECT_NEAR(s.Y2, s3, 1e-15) << b.label;
    }
    // Mix 0 is the plain single-sample section, limit included.
    std::mt19937 rng(4);
    for (const auto& b : Bodies(ProcessSectionSaturatedF, &emulated::ProcessSectionSaturatedF)) {
        ZFilterSection g = RandomSection(rng);
        // Amplitudes up to 3e5 go beyond the 1e5 limit, so the limiting is exercised too.
        const std::vector<float> in = RandomSignal<float>(rng, 50, 3e5);
        std::vector<float> out(50);
        ZSectionState s, ref;
        b.body(&g, &s, in.data(), out.data(), 50, 0.0);
        const std::vector<L> want = Reference(g, ref, in, kSectionLimit);
        for (int i = 0; i < 50; ++i)
            ASSERT_NEAR(out[i], (double)want[i], 1e-6 * (1 + std::fabs((double)want[i]))) << b.label;
    }
    // The curve is continuous at 2.65 and close to tanh below it.
    EXPECT_NEAR(SoftSaturation(2.65), 0.99020654669223, 1e-12);
    // The last double below 2.65 uses the other branch; a jump between the two would be heard as a
    // click in the fed-back signal.
    EXPECT_NEAR(SoftSaturation(std::nextafter(2.65, 0)), SoftSaturation(2.65), 1e-12);
    for (double t = 0; t < 2.65; t += 0.01)
        EXPECT_NEAR(SoftSaturation(t), std::tanh(t), 6e-4) << t;
}

// The state-variable recursion in long double.
std::vector<L> StateVariableReference(const ZStateVariableCoefficients& c, ZStateVariableState& st,
                                      const std::vector<float>& in, double mix, bool saturated) {
    auto saturate = [&](L v) {
        // The curve is evaluated on the magnitude and the sign put back afterwards; mix then
        // blends between v at 0 and the curve at 1.
        const L s = SoftSaturation((double)std::fabs(v));
        return v + (L)mix * ((v < 0 ? -s : s) - v);
    };
    std::vector<L> out;
    // Only ic1 and ic2 carry over from sample to sample. w1, w2 and w3 are worked out afresh each
    // time, and their last values are merely reported in the state.
    L ic1 = st.Ic1, ic2 = st.Ic2, w1 = 0, w2 = 0, w3 = 0;
    for (float v : in) {
        const L x = v;
        w3 = x - ic2;
        // Saturating w3 before it is used bends both integrators, so the effect stays in the loop.
        if (saturated) w3 = saturate(w3);
        w1 = (L)c.A1 * ic1 + (L)c.A2 * w3;
        w2 = ic2 + (L)c.A2 * ic1 + (L)c.A3 * w3;
        L y = (L)c.M0 * x + (L)c.M1 * w1 + (L)c.M2 * w2;
        // This second saturation shapes the output alone; y does not enter the next sample.
        if (saturated) y = saturate(y);
        out.push_back(y);
        // Each integrator is reflected about its new value, so w1 and w2 must be computed from the
        // old ic1 and ic2 first.
        ic1 = 2 * w1 - ic1, ic2 = 2 * w2 - ic2;
    }
    st = ZStateVariableState{(double)w1, (double)w2, (double)w3, (double)ic1, (double)ic2};
    return out;
}

TEST(FilterSections, StateVariableKernelsInEveryBodyAndEntryPoint) {
    std::mt19937 rng(17);
    const ZStateVariableCoefficients c{0.7, 0.25, 0.1, 0.3, -0.6, 0.8};
    const std::vector<float> in = RandomSignal<float>(rng, 300, 2);
    for (bool saturated : {false, true}) {
        ZStateVariableState ref;
        const std::vector<L> want = StateVariableReference(c, ref, in, 0.8, saturated);
        // The saturated kernels take a mix and the plain ones do not, so check receives the call
        // as a function and compares the results in one place.
        auto check = [&](const char* label, auto run) {
            ZStateVariableState s;
            std::vector<float> out(in.size());
            run(&s, out.data());
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(out[i], (double)want[i], 2e-6 * (1 + std::fabs((double)want[i])))
                    << label << " " << i;
            EXPECT_NEAR(s.Ic1, ref.Ic1, 1e-10) << label;
            EXPECT_NEAR(s.Ic2, ref.Ic2, 1e-10) << label;
            EXPECT_NEAR(s.W3, ref.W3, 1e-10) << label;
        };
        if (saturated) {
            // Both entry points are compared with the same emulated body and the same reference.
            for (auto* k : {&ProcessStateVariableSaturatedF, &ProcessStateVariableSaturatedF2}) {
                for (const auto& b : Bodies(*k, &emulated::ProcessStateVariableSaturatedF))
                    check(b.label.c_str(), [&](ZStateVariableState* s, float* out) {
                        b.body(&c, s, in.data(), out, (int32_t)in.size(), 0.8);
                    });
                (*k)(&c, nullptr, in.data(), nullptr, 0, 0.8); // a count of 0 touches nothing
            }
        } else {
            for (auto* k : {&ProcessStateVariableF, &ProcessStateVariableF2}) {
                for (const auto& b : Bodies(*k, &emulated::ProcessStateVariableF))
                    check(b.label.c_str(), [&](ZStateVariableState* s, float* out) {
                        b.body(&c, s, in.data(), out, (int32_t)in.size());
                    });
            }
        }
    }
    // M0 = 1 alone passes the input through while the integrators run; G1 = 1
    // alone keeps the integrators' values.
    for (const auto& b : Bodies(ProcessStateVariableF, &emulated::ProcessStateVariableF)) {
        // w1 and w2 have weight 0 in the output, so it equals the input exactly, while a nonzero
        // Ic1 shows that the integrators were still updated.
        const ZStateVariableCoefficients pass{0.5, 0.5, 0.25, 1, 0, 0};
        ZStateVariableState s;
        std::vector<float> out(in.size());
        b.body(&pass, &s, in.data(), out.data(), (int32_t)in.size());
        EXPECT_EQ(kt::FirstDifferenceAt(out.data(), in), -1) << b.label;
        EXPECT_NE(s.Ic1, 0) << b.label;
        // A1 = 1 with A2 and A3 at 0 makes w1 = ic1 and w2 = ic2, so 2 w - ic returns the same
        // values. The output is their sum, 0.75 - 0.5 = 0.25, whatever the input.
        const ZStateVariableCoefficients hold{1, 0, 0, 0, 1, 1};
        ZStateVariableState h{0, 0, 0, 0.75, -0.5};
        b.body(&hold, &h, in.data(), out.data(), 5);
        EXPECT_EQ(h.Ic1, 0.75) << b.label;
        EXPECT_EQ(h.Ic2, -0.5) << b.label;
        EXPECT_EQ(out[4], 0.25f) << b.label;
    }
}

TEST(FilterSections, OnePoleKernelsCarryTheExactState) {
    std::mt19937 rng(23);
    const std::vector<float> in = RandomSignal<float>(rng, 301);
    // A count of 0 is included: it must return the starting state 0.25 and write nothing.
    for (int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 301}) {
        L y = 0.25;
        std::vector<L> want;
        for (int32_t i = 0; i < n; ++i)
            want.push_back(y = (L)0.4 * in[i] + (L)0.6 * y);
        for (auto* kernel : {&ProcessOnePoleF, &ProcessOnePoleBlocksF}) {
            for (const auto& b :
                 Bodies(*kernel, kernel == &ProcessOnePoleF ? &emulated::ProcessOnePoleF
                                                            : &emulated::ProcessOnePoleBlocksF)) {
                // One element more than the signal, filled with -7, so a write past n shows even
                // for n = 301.
                std::vector<float> out(in.size() + 1, -7.0f);
                const double last = b.body(out.data(), in.data(), n, 0.4, 0.6, 0.25);
                // A tolerance of 1e-14 is far below float precision, so the returned state must be
                // the double value and not the last float output.
                EXPECT_NEAR(last, (double)(n ? want.back() : 0.25), 1e-14) << b.label << " n=" << n;
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], (double)want[i], 1e-7) << b.label << " n=" << n;
                EXPECT_EQ(out[n], -7.0f);
            }
        }
    }
    // Feedback 0, gain 1 copies and returns the last input as a double.
    for (const auto& b : Bodies(ProcessOnePoleBlocksF, &emulated::ProcessOnePoleBlocksF)) {
        std::vector<float> out(in.size());
        // A feedback of 0 removes the starting state 5 from the first sample on. Eleven samples
        // run through groups of four and a tail of three.
        EXPECT_EQ(b.body(out.data(), in.data(), 11, 1.0, 0.0, 5.0), (double)in[10]) << b.label;
        EXPECT_EQ(std::memcmp(out.data(), in.data(), 11 * sizeof(float)), 0) << b.label;
    }
}

} // namespace filter_sections_test

namespace filter_sections_test {

// The second entry points bind the very bodies of their kernels through
// resolvers of their own.
TEST(FilterSections, SecondEntryPointsBindTheSameBodies) {
    // The two entries must share each body pointer, so a test of one covers the code of the other,
    // yet be bound separately, each by its own resolver.
    auto same = [](const auto& twin, const auto& of) {
        EXPECT_EQ(twin.Bodies().generic, of.Bodies().generic) << twin.Name();
        EXPECT_EQ(twin.Bodies().avx2, of.Bodies().avx2) << twin.Name();
        EXPECT_EQ(twin.Bodies().avx512, of.Bodies().avx512) << twin.Name();
        EXPECT_NE(twin.Resolver(), of.Resolver()) << twin.Name();
    };
    same(ProcessSectionSaturatedD2, ProcessSectionSaturatedD);
    same(ProcessSectionSaturatedF2, ProcessSectionSaturatedF);
    same(ProcessStateVariableF2, ProcessStateVariableF);
    same(ProcessStateVariableSaturatedF2, ProcessStateVariableSaturatedF);
    ZFilterSection f;
    f.B0 = 1;
    ZSectionState s;
    const double in[3] = {1, 2, 3};
    double out[3];
    // Without A1 and A2 the saturated history has no way into the output, so the third sample
    // comes out as exactly 3 even at a mix of 0.5.
    ProcessSectionSaturatedD2(&f, &s, in, out, 3, 0.5);
    EXPECT_EQ(out[2], 3);
    // Read after the call above: the entry then points at the body that BodyForLevel picks for
    // this processor's level.
    EXPECT_EQ(ProcessSectionSaturatedD2.Current(), ProcessSectionSaturatedD2.BodyForLevel(GetCPULevel()));
}

} // namespace filter_sections_test
