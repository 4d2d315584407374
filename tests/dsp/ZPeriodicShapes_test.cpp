/*
 * Checks fast approximations of sine and cosine, with phase counted in cycles, and of tanh, along
 * with the accurate tanh kernels. Selected inputs pin down the approximations' own values,
 * including their small errors, and dense grids then bound the distance to the true functions. The
 * fast tanh follows a curve up to 2.65 and a straight line beyond it. Emulated bodies run beside
 * the others for the fast shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/ZPeriodicShapes.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
ZShapeFKernel FastSine2PiF, FastCosine2PiF, FastTanhF;
ZShapeDKernel FastSine2PiD, FastCosine2PiD, FastTanhD;
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

TEST(PeriodicShapes, IntegersAndFractionsOfACycle) {
    const std::vector<float> x = {0, 1, -3, 7, -0.25f, 0.25f, 1.25f, 0.5f, 0.99999994f};
    for (auto& b : kt::AllBodies(FastSine2PiF, &emulated::FastSine2PiF)) {
        std::vector<float> s(x.size());
        b.body(s.data(), x.data(), (int32_t)x.size());
        // Whole cycles all reduce to the same fraction, so 0, 1, -3 and 7 must give the same
        // value. That value is the approximation's small offset and not 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(s[(size_t)i], 1.948364e-5f, 1e-9f) << b.label << " " << x[(size_t)i];
        EXPECT_NEAR(s[4], -1, 4e-5) << b.label;
        EXPECT_NEAR(s[5], 1, 4e-5) << b.label;
        EXPECT_NEAR(s[6], 1, 4e-5) << b.label;
        EXPECT_NEAR(s[7], 0, 4e-5) << b.label;
        // Just below a whole cycle, within the float rounding of the terms.
        EXPECT_NEAR(s[8], -3.5e-5, 2e-5) << b.label;
    }
    for (auto& b : kt::AllBodies(FastCosine2PiD, &emulated::FastCosine2PiD)) {
        const std::vector<double> xd = {0, 2, -5, 0.5, -0.5, 0.25};
        std::vector<double> c(xd.size());
        b.body(c.data(), xd.data(), (int32_t)xd.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c[(size_t)i], 0.999887407917, 1e-12) << b.label;
        EXPECT_NEAR(c[3], -1, 1.2e-4) << b.label;
        EXPECT_NEAR(c[4], -1, 1.2e-4) << b.label;
        EXPECT_NEAR(c[5], 0, 1.2e-4) << b.label;
    }
}

TEST(PeriodicShapes, FastTanhJoinsItsLineAndKeepsTheSign) {
    for (auto& b : kt::AllBodies(FastTanhF, &emulated::FastTanhF)) {
        // The first two inputs lie on either side of the join at 2.65, so their results must
        // nearly meet.
        const std::vector<float> x = {2.6499f, 2.65f, -3, 10, -0.0f, 0.5f, -0.5f, NAN, -INFINITY};
        std::vector<float> t(x.size());
        b.body(t.data(), x.data(), (int32_t)x.size());
        EXPECT_NEAR(t[0], t[1], 3e-6) << b.label;
        EXPECT_NEAR(t[1], 0.990207, 1e-5) << b.label;
        EXPECT_FLOAT_EQ(t[2], -(0.016643047f * 3 + 0.94610244f)) << b.label;
        // The line keeps rising past 1, unlike tanh: 0.016643 * 10 + 0.946102 is about 1.1125. For
        // the same reason minus infinity gives minus infinity and not -1.
        EXPECT_NEAR(t[3], 1.1125, 1e-4) << b.label;
        // A negative zero comes back as positive zero, unlike in TanhF and TanhD, which must match
        // std::tanh to the bit.
        EXPECT_TRUE(t[4] == 0 && !std::signbit(t[4])) << b.label;
        EXPECT_NEAR(t[5], std::tanh(0.5), 5.7e-4) << b.label;
        EXPECT_EQ(t[6], -t[5]) << b.label;
        EXPECT_TRUE(std::isnan(t[7])) << b.label;
        EXPECT_EQ(t[8], -INFINITY) << b.label;
    }
    for (auto& b : kt::AllBodies(TanhF)) {
        const std::vector<float> x = {-20, -1, -0.0f, 0.3f, 5};
        std::vector<float> t(x.size());
        b.body(t.data(), x.data(), 5);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(kt::SameBits(t[i], std::tanh(x[i]))) << b.label << " " << x[i];
    }
    for (auto& b : kt::AllBodies(TanhD)) {
        const std::vector<double> x = {-20, -1, -0.0, 0.3, 5};
        std::vector<double> t(x.size());
        b.body(t.data(), x.data(), 5);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(kt::SameBits(t[i], std::tanh(x[i]))) << b.label << " " << x[i];
    }
}

// Dense grids over several cycles, every body: within the polynomials'
// errors of the true functions (plus, for floats, the rounding of terms up to
// about 240 in single precision), and the wide bodies within a few roundings
// of the generic one.
template <class T, class F>
void CheckAgainst(const ZKernel<F>& kernel, F* emulatedBody, double (*truth)(double), double bound) {
    // 80001 points from -4 to 4 in steps of 1e-4.
    std::vector<T> x;
    for (int i = -40000; i <= 40000; ++i)
        x.push_back((T)(i * 1e-4));
    std::vector<T> ref(x.size());
    kernel.Bodies().generic(ref.data(), x.data(), (int32_t)x.size());
    for (auto& b : kt::AllBodies(kernel, emulatedBody)) {
        std::vector<T> out(x.size());
        b.body(out.data(), x.data(), (int32_t)x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            // The true function gets the grid value after rounding to T, so the rounding of the
            // grid itself does not count as error.
            ASSERT_NEAR(out[i], truth(x[i]), bound) << kernel.Name() << " " << b.label << " at " << x[i];
            // Tighter than the bound above, since all bodies share the same approximation error
            // and should differ only by rounding.
            ASSERT_NEAR(out[i], ref[i], sizeof(T) == 4 ? 3e-5 : 1e-12) << kernel.Name() << " " << b.label;
        }
    }
}

double Sine2Pi(double x) {
    return std::sin(2 * M_PI * x);
}
double Cosine2Pi(double x) {
    return std::cos(2 * M_PI * x);
}
// Plain tanh over the whole grid, although the kernel leaves it above 2.65: at 4 the line gives
// about 1.0127 against 0.9993.
double TanhBelowThreshold(double x) {
    return std::tanh(x);
}

TEST(PeriodicShapes, FastShapesWithinTheirErrors) {
    // The float bounds of sine and cosine are wider than the double ones to make room for
    // single-precision rounding.
    CheckAgainst<float>(FastSine2PiF, &emulated::FastSine2PiF, Sine2Pi, 6e-5);
    CheckAgainst<double>(FastSine2PiD, &emulated::FastSine2PiD, Sine2Pi, 3.6e-5);
    CheckAgainst<float>(FastCosine2PiF, &emulated::FastCosine2PiF, Cosine2Pi, 1.5e-4);
    CheckAgainst<double>(FastCosine2PiD, &emulated::FastCosine2PiD, Cosine2Pi, 1.2e-4);
    // -4 .. 4 crosses the threshold: the line is no tanh, so the bound here
    // is loose; the Python check holds the polynomial to 5.7e-4.
    CheckAgainst<float>(FastTanhF, &emulated::FastTanhF, TanhBelowThreshold, 0.12);
    CheckAgainst<double>(FastTanhD, &emulated::FastTanhD, TanhBelowThreshold, 0.12);
}

} // namespace
