/*
 * Checks kernels that work on interleaved (real, imaginary) pairs: products with a conjugate,
 * scaling and mixing by one real per pair, normalisation to unit length and quarter turns. Counts
 * are in pairs, so an array holds twice as many elements. Small worked examples run on the bodies
 * from kt::AllBodies, several of them in place; then random data is sent through each body from
 * the same starting destination and compared with the first body, within a tolerance chosen per
 * kernel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/ZComplexPairs.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(ComplexPairs, ProductsTakeTheConjugate) {
    // The second factor is conjugated: (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 + 2i. The second
    // pair is multiplied by its own conjugate and gives 25 + 0i.
    for (auto& b : kt::AllBodies(ComplexMultiplyF)) {
        std::vector<float> x = {1, 2, 3, 4}, w = {3, 4, 3, 4}, dst(4);
        b.body(dst.data(), x.data(), w.data(), 2);
        EXPECT_EQ(dst, (std::vector<float>{11, 2, 25, 0})) << b.label;
        // One array as all three: the power of every bin.
        b.body(x.data(), x.data(), x.data(), 2);
        EXPECT_EQ(x, (std::vector<float>{5, 0, 25, 0})) << b.label;
    }
    // The same product, added to what dst holds: 0.5 + 11 and -1 + 2.
    for (auto& b : kt::AllBodies(AddComplexMultiplyD)) {
        std::vector<double> x = {1, 2}, w = {3, 4}, dst = {0.5, -1};
        b.body(dst.data(), x.data(), w.data(), 1);
        EXPECT_EQ(dst, (std::vector<double>{11.5, 1})) << b.label;
    }
    for (auto& b : kt::AllBodies(ComplexMixByRealF)) {
        std::vector<float> x = {1, 2, 3, 4}, r = {2, 0.5f}, dst = {10, 20, 30, 40};
        // The first scalar scales the old dst, the second the product of x and r. One real serves
        // both halves of a pair: 10 + 1 * 2 = 12 and 20 + 2 * 2 = 24, then 30 + 3 * 0.5 = 31.5.
        b.body(dst.data(), x.data(), r.data(), 2, 1.0f, 1.0f);
        EXPECT_EQ(dst, (std::vector<float>{12, 24, 31.5f, 42})) << b.label;
        // A first scalar of 0 drops the old dst, leaving 2 * x * r: 2 * 1 * 2 = 4.
        b.body(dst.data(), x.data(), r.data(), 2, 0.0f, 2.0f);
        EXPECT_EQ(dst, (std::vector<float>{4, 8, 3, 4})) << b.label;
    }
    for (auto& b : kt::AllBodies(ComplexScaleByRealD)) {
        std::vector<double> x = {1, -2, 3, 4}, r = {-1, 0.25};
        b.body(x.data(), x.data(), r.data(), 2);
        EXPECT_EQ(x, (std::vector<double>{-1, 2, 0.75, 1})) << b.label;
    }
}

// The double normalisation and quarter turn serve the drawer's polyline
// normals: exact examples, the floor, in place, and zeros.
TEST(ComplexPairs, NormalizeVectorsAndQuarterTurns) {
    for (auto& b : kt::AllBodies(NormalizeVectors2D)) {
        // Six pairs. The squared length s is raised to at least 1e-10 before its root is taken, so
        // the factor never exceeds 1e5 and a zero vector stays zero instead of becoming NaN. The
        // last pair has s = 2e300, still below the largest double.
        const std::vector<double> x = {3, 4, 0, 0, 1e-6, 0, -0.0, -5, 1e-5, 0, 1e150, 1e150};
        std::vector<double> dst(x.size());
        b.body(dst.data(), x.data(), 6);
        EXPECT_DOUBLE_EQ(dst[0], 0.6) << b.label;
        EXPECT_DOUBLE_EQ(dst[1], 0.8) << b.label;
        EXPECT_EQ(dst[2], 0) << b.label;
        EXPECT_EQ(dst[3], 0) << b.label;
        EXPECT_NEAR(dst[4], 0.1, 1e-15) << b.label; // s = 1e-12 raised to 1e-10
        EXPECT_EQ(dst[5], 0) << b.label;
        EXPECT_EQ(dst[7], -1) << b.label;
        EXPECT_NEAR(dst[8], 1, 1e-15) << b.label; // s = 1e-10 exactly at the floor
        EXPECT_NEAR(dst[10], std::sqrt(0.5), 1e-15) << b.label;
        std::vector<double> inPlace = x;
        b.body(inPlace.data(), inPlace.data(), 6);
        // A byte comparison also holds the signs of the zeros, such as the one from -0.0, to the
        // same result in place.
        EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), sizeof(double) * dst.size()), 0) << b.label;
        for (size_t i = 0; i + 1 < dst.size(); i += 2) {
            if (x[i] != 0 || x[i + 1] != 0) {
                // The pair at index 4 is the one below the floor, (1e-6, 0), and comes out with
                // length 1e-6 * 1e5 = 0.1.
                EXPECT_LE(std::fabs(std::hypot(dst[i], dst[i + 1]) - (i == 4 ? 0.1 : 1.0)), 1e-15) << i;
            }
        }
    }
    for (auto& b : kt::AllBodies(NormalizeVectors2F)) {
        // Seeded anew for each body, so they see the same vectors.
        std::mt19937 rng(4);
        std::vector<float> x(2 * 40);
        for (float& v : x)
            v = std::uniform_real_distribution<float>(-100, 100)(rng);
        x[0] = 3;
        x[1] = 4;
        x[2] = x[3] = 0;
        std::vector<float> dst(x.size());
        b.body(dst.data(), x.data(), 40);
        EXPECT_NEAR(dst[0], 0.6f, 1e-6f) << b.label;
        EXPECT_NEAR(dst[1], 0.8f, 1e-6f) << b.label;
        EXPECT_EQ(dst[2], 0) << b.label;
        for (size_t i = 2; i < x.size(); i += 2) {
            // The pair at index 2 is the zero vector set above; it has no direction and its length
            // stays 0.
            if (i == 2) continue;
            EXPECT_NEAR(std::hypot(dst[i], dst[i + 1]), 1.0, 4e-6) << b.label << " " << i;
        }
        b.body(x.data(), x.data(), 40);
        EXPECT_EQ(x, dst) << b.label;
    }
    for (auto& b : kt::AllBodies(RotateComplex90D)) {
        // The turn maps (re, im) to (-im, re), so (1, 2) becomes (-2, 1).
        std::vector<double> x = {1, 2, 0, 0, -3, NAN};
        std::vector<double> dst(6);
        b.body(dst.data(), x.data(), 3);
        EXPECT_EQ(dst[0], -2) << b.label;
        EXPECT_EQ(dst[1], 1) << b.label;
        // The negation has to flip the sign bit: computing 0 - 0 would give +0 here.
        EXPECT_TRUE(std::signbit(dst[2]) && dst[2] == 0) << b.label;
        EXPECT_FALSE(std::signbit(dst[3])) << b.label;
        EXPECT_TRUE(std::isnan(dst[4]) && std::signbit(dst[4])) << b.label; // the NaN's sign flips
        std::vector<double> turned = x;
        // Four quarter turns negate each component twice, so the original bits must return,
        // including those of the NaN and the zeros.
        for (int k = 0; k < 4; ++k)
            b.body(turned.data(), turned.data(), 3);
        EXPECT_EQ(std::memcmp(turned.data(), x.data(), sizeof(double) * 6), 0) << b.label;
    }
    for (auto& b : kt::AllBodies(RotateComplex90F)) {
        std::vector<float> x = {1, 2, 5, -6}, dst(4);
        b.body(dst.data(), x.data(), 2);
        EXPECT_EQ(dst, (std::vector<float>{-2, 1, 6, 5})) << b.label;
    }
}

TEST(ComplexPairs, CountsOfZeroOrBelowWriteNothing) {
    const std::vector<float> x = {1, 2}, r = {3};
    for (int32_t count : {0, -2}) {
        // dst is rebuilt for each count, and six kernels run on it in turn; a single write by one
        // of them shows in the final comparison. The calls go through the kernels themselves, not
        // their separate bodies.
        std::vector<float> dst = {7, 8};
        ComplexScaleByRealF(dst.data(), x.data(), r.data(), count);
        ComplexMixByRealF(dst.data(), x.data(), r.data(), count, 1, 1);
        ComplexMultiplyF(dst.data(), x.data(), x.data(), count);
        AddComplexMultiplyF(dst.data(), x.data(), x.data(), count);
        NormalizeVectors2F(dst.data(), x.data(), count);
        RotateComplex90F(dst.data(), x.data(), count);
        EXPECT_EQ(dst, (std::vector<float>{7, 8}));
    }
}

// Random pairs: the AVX2 bodies against the generic ones within the fused
// roundings (the normalisation within the estimate's error).
TEST(ComplexPairs, WideBodiesAgreeWithTheGenericOne) {
    std::mt19937 rng(9);
    // An odd count that is no multiple of a vector width, 64 + 3, so the remainder code runs too.
    const int32_t count = 67;
    std::vector<double> x(2 * count), w(2 * count), r(count), dst0(2 * count);
    for (auto* v : {&x, &w, &r, &dst0}) {
        for (double& e : *v)
            e = std::uniform_real_distribution<double>(-3, 3)(rng);
    }
    // Takes the first body as the reference. Each call starts from a fresh copy of dst0, because
    // the mixing and adding kernels read their destination and would otherwise build on an earlier
    // result.
    auto check = [&](auto& kernel, auto call, double tolerance) {
        const auto bodies = kt::AllBodies(kernel);
        std::vector<double> ref = dst0;
        call(bodies[0].body, ref);
        for (auto& b : bodies) {
            std::vector<double> out = dst0;
            call(b.body, out);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], ref[i], tolerance) << kernel.Name() << " " << b.label << " " << i;
        }
    };
    check(
        ComplexMixByRealD,
        [&](auto* body, std::vector<double>& d) { body(d.data(), x.data(), r.data(), count, 0.5, 2.0); },
        1e-14);
    check(
        ComplexMultiplyD,
        [&](auto* body, std::vector<double>& d) { body(d.data(), x.data(), w.data(), count); }, 1e-14);
    check(
        AddComplexMultiplyD,
        [&](auto* body, std::vector<double>& d) { body(d.data(), x.data(), w.data(), count); }, 1e-14);
    // A tolerance of 0 asks for equal values: the double normalisation gets no allowance, unlike
    // the float one below.
    check(
        NormalizeVectors2D, [&](auto* body, std::vector<double>& d) { body(d.data(), x.data(), count); }, 0);
    std::vector<float> xf(x.begin(), x.end()), wf(w.begin(), w.end()), rf(r.begin(), r.end());
    auto checkF = [&](auto& kernel, auto call, float tolerance) {
        const auto bodies = kt::AllBodies(kernel);
        std::vector<float> ref(dst0.begin(), dst0.end());
        call(bodies[0].body, ref);
        for (auto& b : bodies) {
            std::vector<float> out(dst0.begin(), dst0.end());
            call(b.body, out);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], ref[i], tolerance) << kernel.Name() << " " << b.label << " " << i;
        }
    };
    // Inputs lie within 3 of zero, so a component can reach 3 * 3 + 3 * 3 = 18, where neighbouring
    // floats are about 1.9e-6 apart. The tolerance is roughly two such steps.
    checkF(
        ComplexMultiplyF,
        [&](auto* body, std::vector<float>& d) { body(d.data(), xf.data(), wf.data(), count); }, 4e-6f);
    checkF(
        NormalizeVectors2F, [&](auto* body, std::vector<float>& d) { body(d.data(), xf.data(), count); },
        1e-6f);
}

} // namespace
