/*
 * Tests kernels that convert, scale, add, subtract and split arrays across float, double and
 * integer types. Hand-computed examples come first and show in which precision the arithmetic
 * happens; next come values at the edges of the integer ranges, compared with scalar formulas.
 * CvCompare then feeds awkward random data to a kernel's generic and wide bodies from identical
 * starting memory and requires the same bits. The last tests cover in-place use and the ScaleAlt
 * kernels, which share the bodies of the Scale kernels but not their resolvers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "dsp/ZConversions.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

const float kNaNF = std::numeric_limits<float>::quiet_NaN();
const double kNaND = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Conversions, ExamplesOnEveryBody) {
    // 1 * 32768 is one above the largest int16_t. The low 16 bits are kept without saturation, so
    // it comes out as -32768.
    for (auto& b : kt::AllBodies(ScaleToI16F)) {
        const float src[3] = {0.5f, -1, 1};
        int16_t dst[3];
        b.body(dst, src, 3, 32768.0f);
        EXPECT_EQ(std::vector<int16_t>(dst, dst + 3), (std::vector<int16_t>{16384, -32768, -32768}))
            << b.label;
        const float wraps[1] = {40000};
        b.body(dst, wraps, 1, 1.0f);
        // 40000 - 65536 = -25536.
        EXPECT_EQ(dst[0], -25536) << b.label;
    }
    // Conversion truncates toward zero; rounding would give -3 and 3.
    for (auto& b : kt::AllBodies(ScaleToI32D)) {
        const double src[2] = {-2.7, 2.7};
        int32_t dst[2];
        b.body(dst, src, 2, 1.0);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 2), (std::vector<int32_t>{-2, 2})) << b.label;
    }
    // The result has to fit a float, whose next value above 1 is about 1.2e-7 away, so adding 1e-8
    // leaves 1.
    for (auto& b : kt::AllBodies(AddDIntoF)) {
        float values[1] = {1};
        const double src[1] = {1e-8};
        b.body(values, src, 1);
        EXPECT_EQ(values[0], 1.0f) << b.label;
    }
    for (auto& b : kt::AllBodies(AddFIntoD)) {
        double values[1] = {1};
        const float src[1] = {1e-8f};
        b.body(values, src, 1);
        // The sum is kept in double. The expectation widens 1e-8f rather than writing 1e-8,
        // because the float is not exactly that number.
        EXPECT_EQ(values[0], 1.0 + (double)1e-8f) << b.label;
        EXPECT_NEAR(values[0], 1.00000001, 1e-15) << b.label;
    }
    const float tenth[1] = {0.1f};
    for (auto& b : kt::AllBodies(ScaleFToD)) {
        double dst[1];
        b.body(dst, tenth, 1, 3.0f);
        // The product is rounded to float before widening, so this is the double value of the
        // float nearest 0.3.
        EXPECT_EQ(dst[0], 0.30000001192092896) << b.label;
    }
    for (auto& b : kt::AllBodies(WidenScaleFToD)) {
        double dst[1];
        b.body(dst, tenth, 1, 3.0);
        // Here 0.1f is widened first and multiplied in double, which keeps the error of 0.1f
        // visible: 3 * 0.10000000149 = 0.30000000447. The two kernels are not interchangeable.
        EXPECT_EQ(dst[0], 0.30000000447034836) << b.label;
    }
    for (auto& b : kt::AllBodies(ScaleRampF)) {
        const float src[4] = {2, 2, 2, 2};
        float dst[4];
        // Element i is scaled by start + i * step, and the first element gets the start value
        // itself: gains of 0, 0.5, 1 and 1.5 times 2.
        b.body(dst, src, 4, 0.0f, 0.5f);
        EXPECT_EQ(std::vector<float>(dst, dst + 4), (std::vector<float>{0, 1, 2, 3})) << b.label;
    }
    for (auto& b : kt::AllBodies(SplitIntFracD)) {
        const double src[3] = {3.25, -0.5, -2.75};
        int32_t ints[3];
        double fracs[3];
        // The integer part truncates toward zero and the fraction takes the sign of x, so the two
        // add up to x again: -2 + -0.75 = -2.75.
        b.body(ints, fracs, src, 3);
        EXPECT_EQ(std::vector<int32_t>(ints, ints + 3), (std::vector<int32_t>{3, 0, -2})) << b.label;
        EXPECT_EQ(std::vector<double>(fracs, fracs + 3), (std::vector<double>{0.25, -0.5, -0.75})) << b.label;
    }
    for (auto& b : kt::AllBodies(SubtractDFromF)) {
        float values[2] = {1, 5};
        const double src[2] = {0.25, 5};
        b.body(values, src, 2);
        EXPECT_EQ(std::vector<float>(values, values + 2), (std::vector<float>{0.75f, 0})) << b.label;
    }
}

// Values at and beyond the integer ranges: every body gives the indefinite
// integer (the most negative, 0 in 16 bits) outside them, and the same bits.
TEST(Conversions, RangeEdgesAndNaNGiveTheIndefiniteIntegerInEveryBody) {
    const double edges[] = {
        0x1p31,   -0x1p31,    0x1p31 - 1, 0x1p31 - 0.5, -0x1p31 - 1,    0x1p63,  -0x1p63,  0x1p63 * 2, 0x1p51,
        -0x1p51,  0x1p52 + 3, 1e20,       -1e20,        kInf,           -kInf,   kNaND,    32767.9,    32768,
        -32768.5, 65536,      -65537,     0x1p53 + 2,   -0x1p62 - 1024, 0.99999, -0.99999, -0.0};
    std::vector<double> d(std::begin(edges), std::end(edges));
    // Repeated so that the vector loops see them, not only the remainders.
    for (int k = 0; k < 3; ++k)
        d.insert(d.end(), std::begin(edges), std::end(edges));
    // Narrowing changes some edges: 2^31 - 1 becomes 2^31 as a float and leaves the int32_t range.
    // Expectations are therefore computed from the stored source value, not from the edge list.
    std::vector<float> f(d.begin(), d.end());
    const int32_t n = (int32_t)d.size();
    // Works in two stages: the generic body must match the scalar formula element by element, then
    // each wide body must match the generic output. The scale factor of 1 leaves the conversion
    // alone to be tested.
    auto check = [n](const auto& kernel, const auto* src, auto expect) {
        using Out = decltype(expect(0.0));
        std::vector<Out> ref(n);
        kernel.Bodies().generic(ref.data(), src, n, 1);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(ref[i], expect((double)src[i])) << kernel.Name() << " " << (double)src[i];
        for (auto& w : kt::WideBodies(kernel)) {
            std::vector<Out> out(n);
            w.body(out.data(), src, n, 1);
            EXPECT_EQ(out, ref) << kernel.Name() << " " << w.label;
        }
    };
    auto trunc32 = [](double v) -> int32_t {
        // The range test comes before the cast because casting an out-of-range double or a NaN is
        // undefined in C++. The lower bound is -2^31 - 1, exclusive, since -2147483648.5 still
        // truncates to a valid int32_t. NaN fails both comparisons.
        return (v > -0x1p31 - 1 && v < 0x1p31) ? (int32_t)v : std::numeric_limits<int32_t>::min();
    };
    auto trunc64 = [](double v) -> int64_t {
        // The lower bound is inclusive here: a double cannot hold -2^63 - 1, and no double lies
        // between it and -2^63.
        return (v >= -0x1p63 && v < 0x1p63) ? (int64_t)v : std::numeric_limits<int64_t>::min();
    };
    // The 16-bit kernels go through 32 bits and keep the low half. 65536 gives 0, -65537 gives -1,
    // and the indefinite 0x80000000 gives 0, so a value far out of range looks like a plain zero.
    auto low16 = [trunc32](double v) -> int16_t { return (int16_t)(uint16_t)(uint32_t)trunc32(v); };
    check(ScaleToI32D, d.data(), trunc32);
    check(ScaleToI32F, f.data(), trunc32);
    check(ScaleToI16D, d.data(), low16);
    check(ScaleToI16F, f.data(), low16);
    check(ScaleToI64D, d.data(), trunc64);
    check(ScaleToI64F, f.data(), trunc64);
    // The truncating kernels take no scale argument, so the check lambda cannot call them; the
    // same two stages are repeated here.
    for (auto* k : {&TruncateToI64D}) {
        std::vector<int64_t> ref(n), out(n);
        k->Bodies().generic(ref.data(), d.data(), n);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(ref[i], trunc64(d[i])) << d[i];
        for (auto& w : kt::WideBodies(*k)) {
            w.body(out.data(), d.data(), n);
            EXPECT_EQ(out, ref) << w.label;
        }
    }
    for (auto* k : {&TruncateToI64F}) {
        std::vector<int64_t> ref(n), out(n);
        k->Bodies().generic(ref.data(), f.data(), n);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(ref[i], trunc64(f[i])) << f[i];
        for (auto& w : kt::WideBodies(*k)) {
            w.body(out.data(), f.data(), n);
            EXPECT_EQ(out, ref) << w.label;
        }
    }
}

// The fraction is right for every x: 0 beyond 2^31 where the integer part is
// the indefinite value, NaN for infinities and NaN, the sign of x kept.
TEST(Conversions, SplitGivesExactFractionsEverywhere) {
    struct Case {
        double x;
        int32_t whole;
        double fraction;
    };
    const int32_t indefinite = std::numeric_limits<int32_t>::min();
    // For -0x1p31 the true integer part and the indefinite value are the same number. 0x1p31 - 0.5
    // is the near miss on the other side: it still truncates to 2147483647. A whole number such as
    // -3 leaves +0.0, while -0.0 keeps its sign.
    const Case cases[] = {{3.25, 3, 0.25},
                          {-2.75, -2, -0.75},
                          {-0.5, 0, -0.5},
                          {-0.0, 0, -0.0},
                          {0.0, 0, 0.0},
                          {-3, -3, 0.0},
                          {0x1p31 - 0.5, 2147483647, 0.5},
                          {-0x1p31, indefinite, 0.0},
                          {0x1p31 + 0.5, indefinite, 0.5},
                          {1e10 + 0.25, indefinite, 0.25},
                          {-1e10 - 0.75, indefinite, -0.75},
                          {0x1p60, indefinite, 0.0},
                          {kInf, indefinite, kNaND},
                          {kNaND, indefinite, kNaND}};
    std::vector<double> src;
    for (int k = 0; k < 3; ++k)
        for (const Case& c : cases)
            src.push_back(c.x);
    const int32_t n = (int32_t)src.size();
    for (auto& b : kt::AllBodies(SplitIntFracD)) {
        std::vector<int32_t> ints(n);
        std::vector<double> fracs(n);
        b.body(ints.data(), fracs.data(), src.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            // src repeats the table in order, so the index modulo the table size finds the
            // matching case.
            const Case& c = cases[i % std::size(cases)];
            EXPECT_EQ(ints[i], c.whole) << b.label << " " << c.x;
            EXPECT_TRUE(kt::Identical(fracs[i], c.fraction))
                << b.label << " " << c.x << " gives " << fracs[i];
        }
    }
    std::vector<float> srcF;
    // Keeps only the cases a float represents exactly, which drops 0x1p31 - 0.5 among others. NaN
    // needs its own test, as it never equals itself. With cases missing the table can no longer be
    // indexed by position, so the expectations below are worked out from x.
    for (int k = 0; k < 3; ++k)
        for (const Case& c : cases)
            if ((double)(float)c.x == c.x || std::isnan(c.x)) srcF.push_back((float)c.x);
    const int32_t m = (int32_t)srcF.size();
    for (auto& b : kt::AllBodies(SplitIntFracF)) {
        std::vector<int32_t> ints(m);
        std::vector<float> fracs(m);
        b.body(ints.data(), fracs.data(), srcF.data(), m);
        for (int32_t i = 0; i < m; ++i) {
            const float x = srcF[i];
            const bool fits = x > -0x1p31f && x < 0x1p31f;
            EXPECT_EQ(ints[i], fits ? (int32_t)x : indefinite) << b.label << " " << x;
            // Adding 0.0f turns a truncated -0 into +0. For x = -0 the difference is then -0 - 0 =
            // -0, keeping the sign; without it, -0 - (-0) would be +0.
            const float fraction = std::isfinite(x) ? x - (std::trunc(x) + 0.0f) : kNaNF;
            EXPECT_TRUE(kt::Identical(fracs[i], fraction)) << b.label << " " << x;
        }
    }
}

// Random data of many magnitudes (NaN, infinities and huge values among
// them) through every body of a converting kernel: the same bits.
template <class D, class S, class F, class Call> void CvCompare(const ZKernel<F>& kernel, Call call) {
    // Sized in doubles, the widest element used here, so 1100 elements of the other types fit as
    // well. The counts compared must stay within that.
    kt::GuardedRegion dstRegion(sizeof(double) * 1100), srcRegion(sizeof(double) * 1100);
    for (const auto& w : kt::WideBodies(kernel)) {
        for (int32_t n : kt::ComparisonCounts()) {
            for (uint32_t seed = 1; seed <= 2; ++seed) {
                std::mt19937 rng(seed * 31 + (uint32_t)(n + 1));
                // A count can be negative; it still goes to the bodies as it is, while the buffers
                // get size 0.
                const int32_t m = n > 0 ? n : 0;
                std::vector<S> src(m);
                std::vector<D> prior(m);
                for (auto& v : src)
                    v = kt::AwkwardValue<S>(rng);
                // The destination is filled too, because the adding and subtracting kernels read
                // it.
                for (auto& v : prior)
                    v = (D)kt::AwkwardValue<S>(rng, 0);
                // Placing both arrays once at each end of their regions lets an access just past
                // either end be noticed.
                for (bool againstEnd : {true, false}) {
                    S* s = srcRegion.Place<S>(m, againstEnd);
                    D* d = dstRegion.Place<D>(m, againstEnd);
                    std::copy(src.begin(), src.end(), s);
                    std::copy(prior.begin(), prior.end(), d);
                    call(kernel.Bodies().generic, d, s, n);
                    // The reference is copied out first, because the wide body then runs in the
                    // very same memory, with the same alignment and the restored prior contents.
                    const std::vector<D> ref(d, d + m);
                    std::copy(prior.begin(), prior.end(), d);
                    call(w.body, d, s, n);
                    ASSERT_EQ(kt::FirstDifferenceAt(d, ref), -1)
                        << kernel.Name() << " " << w.label << " count " << n;
                    // The source must come through unchanged. It is compared by bits, since it can
                    // contain NaN.
                    ASSERT_TRUE(
                        std::equal(src.begin(), src.end(), s, [](S a, S b) { return kt::SameBits(a, b); }));
                }
            }
        }
    }
}

TEST(Conversions, AllBodiesGiveTheSameBits) {
    auto plain = [](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n); };
    CvCompare<float, float>(AddF, plain);
    CvCompare<double, float>(AddFIntoD, plain);
    CvCompare<float, double>(AddDIntoF, plain);
    CvCompare<double, double>(AddD, plain);
    CvCompare<float, float>(SubtractF, plain);
    CvCompare<double, float>(SubtractFFromD, plain);
    CvCompare<float, double>(SubtractDFromF, plain);
    CvCompare<double, double>(SubtractD, plain);
    CvCompare<int64_t, float>(TruncateToI64F, plain);
    CvCompare<int64_t, double>(TruncateToI64D, plain);
    // The factors include one that is not exact in binary, -1e-3, and 3e9, which by itself pushes
    // a source of magnitude 1 beyond the int32_t range.
    for (double x : {0.75, 3e9, -1e-3, 65536.0, 1e300}) {
        auto scaled = [x](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, x); };
        CvCompare<float, float>(ScaleF, scaled);
        CvCompare<double, double>(ScaleD, scaled);
        CvCompare<double, float>(ScaleFToD, scaled);
        CvCompare<double, float>(WidenScaleFToD, scaled);
        CvCompare<float, double>(ScaleDToF, scaled);
        CvCompare<float, double>(NarrowScaleDToF, scaled);
        CvCompare<int16_t, float>(ScaleToI16F, scaled);
        CvCompare<int16_t, double>(ScaleToI16D, scaled);
        CvCompare<int32_t, float>(ScaleToI32F, scaled);
        CvCompare<int32_t, double>(ScaleToI32D, scaled);
        CvCompare<int64_t, float>(ScaleToI64F, scaled);
        CvCompare<int64_t, double>(ScaleToI64D, scaled);
    }
    // Pairs of start and step. The second ramp changes sign on the way, from 1 - 2 * 0.37 = 0.26
    // to 1 - 3 * 0.37 = -0.11, and the last one stays at tiny gains.
    for (auto [g, step] : {std::pair{0.0, 1e-3}, {1.0, -0.37}, {-2.5, 1e-7}, {1e-30, 3e-31}}) {
        auto ramp = [g, step](auto* body, auto* d, auto* s, int32_t n) { body(d, s, n, g, step); };
        CvCompare<float, float>(ScaleRampF, ramp);
        CvCompare<double, float>(ScaleRampFToD, ramp);
        CvCompare<float, double>(ScaleRampDToF, ramp);
        CvCompare<double, double>(ScaleRampD, ramp);
    }
    // SplitIntFrac has two outputs while CvCompare knows one destination, so the integers go to a
    // local vector. For 3.25 the odd integer part 3 turns the fraction 0.25 into about 0.251.
    auto split = [](auto* body, auto* d, auto* s, int32_t n) {
        std::vector<int32_t> ints(n > 0 ? n : 0);
        body(ints.data(), d, s, n);
        // The integer parts' low bits folded into the fractions, so that
        // one comparison covers both outputs.
        for (int32_t i = 0; i < n; ++i)
            d[i] += (std::remove_reference_t<decltype(*d)>)(ints[i] & 1) * 1e-3f;
    };
    CvCompare<float, float>(SplitIntFracF, split);
    CvCompare<double, double>(SplitIntFracD, split);
}

TEST(Conversions, InPlaceWhereTheTypesMatch) {
    std::mt19937 rng(4);
    std::vector<float> src(301);
    for (auto& v : src)
        v = kt::AwkwardValue<float>(rng, 5);
    for (auto& b : kt::AllBodies(ScaleRampF)) {
        std::vector<float> ref(src.size()), inPlace = src;
        // The separate destination is filled first and serves as the reference; src itself stays
        // untouched, so each body starts from the same values.
        b.body(ref.data(), src.data(), 301, 0.5f, 0.01f);
        b.body(inPlace.data(), inPlace.data(), 301, 0.5f, 0.01f);
        EXPECT_EQ(kt::FirstDifferenceAt(inPlace.data(), ref), -1) << b.label;
    }
    for (auto& b : kt::AllBodies(SubtractF)) {
        std::vector<float> values = src;
        b.body(values.data(), values.data(), 301);
        // x - x is 0 for a finite value but NaN for an infinity or a NaN, and the source may hold
        // such values.
        for (float v : values)
            EXPECT_TRUE(v == 0 || std::isnan(v)) << b.label;
    }
}

TEST(Conversions, ScaleTwinsRunTheVeryBodiesThroughTheirOwnResolvers) {
    // Equal body pointers show that the twins share code, while the unequal resolvers below show
    // that each is dispatched separately. Giving a twin a body of its own breaks this test even if
    // the results agree.
    EXPECT_EQ(ScaleAltF.Bodies().generic, ScaleF.Bodies().generic);
    EXPECT_EQ(ScaleAltF.Bodies().avx2, ScaleF.Bodies().avx2);
    EXPECT_EQ(ScaleAltD.Bodies().generic, ScaleD.Bodies().generic);
    EXPECT_EQ(ScaleAltD.Bodies().avx2, ScaleD.Bodies().avx2);
    EXPECT_NE(ScaleAltF.Resolver(), ScaleF.Resolver());
    EXPECT_NE(ScaleAltD.Resolver(), ScaleD.Resolver());
    for (int32_t level : {7, 8, 9})
        EXPECT_EQ(ScaleAltF.BodyForLevel(level), ScaleF.BodyForLevel(level)) << level;
    std::mt19937 rng(8);
    std::vector<float> src(99), a(99), b(99);
    for (auto& v : src)
        v = kt::AwkwardValue<float>(rng);
    ScaleAltF(a.data(), src.data(), 99, 1.5f);
    ScaleF(b.data(), src.data(), 99, 1.5f);
    // Compared by bits, as the random floats may include NaN; the doubles below are ordinary
    // numbers, for which == is enough.
    EXPECT_EQ(kt::FirstDifferenceAt(a.data(), b), -1);
    EXPECT_EQ(ScaleAltF.Current(), ScaleF.Current());
    std::vector<double> srcD(33, 0.1), x(33), y(33);
    ScaleAltD(x.data(), srcD.data(), 33, 3.0);
    ScaleD(y.data(), srcD.data(), 33, 3.0);
    EXPECT_EQ(x, y);
}

} // namespace
