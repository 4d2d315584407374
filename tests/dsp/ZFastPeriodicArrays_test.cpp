/*
 * Checks twelve periodic waveform kernels, with float and double phases, against their polynomial
 * coefficients, hand-worked values and their generic bodies. The tests index kWaveforms by
 * waveform number to reach a kernel and its emulated body. Values runs one body over a list of
 * phases and returns float outputs for both phase types. Poly supplies expected values in double,
 * while TermSize and RoundingScale turn a phase into the error allowed. CompareWithGeneric does
 * the broad comparison on random phases beside guard pages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZFastPeriodicArrays.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
TZ_FAST_PERIODIC_WIDE_LIST(TZ_FAST_PERIODIC_DECLARE)
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;
namespace Polys = ZFastPeriodicPolys;

struct Waveform {
    const ZKernel<ZFastPeriodicFKernel>* f;
    const ZKernel<ZFastPeriodicDKernel>* d;
    ZFastPeriodicFKernel* emulatedF;
    ZFastPeriodicDKernel* emulatedD;
};

#define TZ_WAVEFORM_ENTRY(k)                                                                                 \
    {&FastPeriodicArrayF##k, &FastPeriodicArrayD##k, emulated::FastPeriodicArrayF##k,                        \
     emulated::FastPeriodicArrayD##k},
// A row's position is the waveform number k that c0, half and the switch in RoundingScale rely on,
// so the order of the rows must not change. Each macro entry ends in a comma, which lets the row
// for waveform 11, with null for both emulated bodies, follow directly.
const Waveform kWaveforms[12] = {TZ_FAST_PERIODIC_WIDE_LIST(TZ_WAVEFORM_ENTRY){
    &FastPeriodicArrayF11, &FastPeriodicArrayD11, nullptr, nullptr}};
#undef TZ_WAVEFORM_ENTRY

// The values of waveform k at phases x in every body of the F or D kernel.
template <class T> struct Bodies;
template <> struct Bodies<float> {
    static auto All(int k) { return kt::AllBodies(*kWaveforms[k].f, kWaveforms[k].emulatedF); }
};
template <> struct Bodies<double> {
    static auto All(int k) { return kt::AllBodies(*kWaveforms[k].d, kWaveforms[k].emulatedD); }
};

template <class T, class F> std::vector<float> Values(F* body, const std::vector<T>& x) {
    // The outputs start at 12345, far from the waveform values, so an element the body leaves
    // unwritten fails the comparison that follows.
    std::vector<float> y(x.size(), 12345.0f);
    body(x.data(), y.data(), (int32_t)x.size());
    return y;
}

// Horner from the highest coefficient down, with c[0] the constant term. For c = {1, 2, 3} and b =
// 0.5, p goes 3, 3.5, 2.75.
template <int N> double Poly(const double (&c)[N], double b) {
    double p = c[N - 1];
    for (int k = N - 2; k >= 0; --k)
        p = p * b + c[k];
    return p;
}

// The largest rounding a Horner evaluation of waveform k can pick up at
// phase x in precision T, from the size of the polynomial's terms there.
template <int N> double TermSize(const double (&c)[N], double b) {
    // Terms that cancel still count in full: {1, -2} at 0.5 gives 2 where Poly gives 0. Only the
    // coefficient is made absolute, so b must not be negative.
    double m = 0, power = 1;
    for (int i = 0; i < N; ++i, power *= b)
        m += std::fabs(c[i]) * power;
    return m;
}

double RoundingScale(int k, double x) {
    // floor, unlike truncation, keeps a between 0 and 1 for negative phases: x = -0.25 gives a =
    // 0.75, and then mirrored and shifted are both 0.25. A NaN or infinite x makes a NaN, and with
    // it every polynomial scale below.
    const double a = x - std::floor(x);
    const double mirrored = a < 0.5 ? a : 1 - a, shifted = a < 0.5 ? a : a - 0.5;
    switch (k) {
    case 0:
    case 9:
        return TermSize(Polys::P0, a);
    case 1:
        return TermSize(Polys::P1, mirrored);
    case 2:
        return TermSize(Polys::P2, mirrored);
    case 3:
        return TermSize(Polys::P3, shifted);
    case 4:
        return TermSize(Polys::P4, shifted);
    case 5:
        return TermSize(Polys::P5, shifted);
    case 7:
        return TermSize(Polys::P7, shifted);
    default:
        return 8;
    }
}

TEST(FastPeriodicArrays, SpotValuesAtPhaseZeroHalfAndQuarter) {
    const double c0[12] = {Polys::P0[0],
                           Polys::P1[0],
                           Polys::P2[0],
                           Polys::P3[0],
                           Polys::P4[0],
                           Polys::P5[0],
                           0,
                           Polys::P7[0],
                           1,
                           Polys::P0[0],
                           1,
                           -1};
    // At a = 0.5 the mirrored waveforms 1 and 2 evaluate at 1 - 0.5 = 0.5 with the sign flipped.
    // The shifted ones, 3, 4, 5 and 7, are back at 0, which leaves only their constant term,
    // negated.
    const double half[12] = {Poly(Polys::P0, 0.5),
                             -Poly(Polys::P1, 0.5),
                             -Poly(Polys::P2, 0.5),
                             -Polys::P3[0],
                             -Polys::P4[0],
                             -Polys::P5[0],
                             0,
                             -Polys::P7[0],
                             -0.5,
                             -1,
                             -1,
                             0};
    for (int k = 0; k < 12; ++k) {
        for (auto& b : Bodies<float>::All(k)) {
            const auto y = Values(b.body, std::vector<float>{0.0f, 0.5f, 0.25f});
            EXPECT_NEAR(y[0], c0[k], 1e-7) << "F" << k << " " << b.label;
            EXPECT_NEAR(y[1], half[k], 4 * 0x1p-23 * RoundingScale(k, 0.5) + 1e-7)
                << "F" << k << " " << b.label;
            if (k == 0) {
                EXPECT_NEAR(y[2], 1.0000079, 2e-6) << b.label;
            }
            if (k == 7) {
                EXPECT_NEAR(y[2], 1.0014715, 2e-4) << b.label;
            }
        }
        for (auto& b : Bodies<double>::All(k)) {
            const auto y = Values(b.body, std::vector<double>{0.0, 0.5, 0.25, 1e6 + 0.25});
            EXPECT_EQ(y[0], (float)c0[k]) << "D" << k << " " << b.label;
            EXPECT_NEAR(y[1], half[k], 6e-8) << "D" << k << " " << b.label;
            // Far from 0 the double kernels keep the fraction.
            EXPECT_EQ(y[3], y[2]) << "D" << k << " " << b.label;
            if (k == 0) {
                EXPECT_NEAR(y[2], 1.0000079, 1e-6) << b.label;
            }
            if (k == 7) {
                EXPECT_NEAR(y[2], 1.0014715, 1e-6) << b.label;
            }
        }
    }
}

TEST(FastPeriodicArrays, PeriodicAcrossCyclesAndNegativePhases) {
    // Phases whose fractions are exact in float: the same fraction, the same value.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11}) {
        for (auto& b : Bodies<float>::All(k)) {
            const auto y = Values(b.body, std::vector<float>{0.25f, 1.25f, -0.75f, 0.625f, 3.625f, -2.375f});
            // The fraction is taken from the floor: -0.75 + 1 = 0.25, and on the next line -2.375
            // + 3 = 0.625. The equality is exact, and a NaN output would fail it too.
            EXPECT_TRUE(y[0] == y[1] && y[0] == y[2]) << "F" << k << " " << b.label;
            EXPECT_TRUE(y[3] == y[4] && y[3] == y[5]) << "F" << k << " " << b.label;
        }
        for (auto& b : Bodies<double>::All(k)) {
            const auto y = Values(b.body, std::vector<double>{0.25, 1.25, -0.75, 0.625, 3.625, -2.375});
            EXPECT_TRUE(y[0] == y[1] && y[0] == y[2]) << "D" << k << " " << b.label;
            EXPECT_TRUE(y[3] == y[4] && y[3] == y[5]) << "D" << k << " " << b.label;
        }
    }
}

// Waveforms 9 and 10 take the half from the conversion of 2x toward zero:
// not periodic across 0, and the processor's lowest integer (even) for NaN
// and beyond the integer range; the double square converts to 64 bits.
TEST(FastPeriodicArrays, HalfSineAndSquareTruncateTowardZero) {
    const double p0 = Poly(Polys::P0, 0.75);
    for (auto& b : Bodies<float>::All(9)) {
        // 2x truncates to 0 for -0.25, which is even and gives P0 at the fraction 0.75, and to -1
        // for -0.75 and -0.5, which is odd and gives -1. 3e9 counts as even with fraction 0,
        // leaving P0[0]. NaN lands on the even side too, but passes through the polynomial and
        // stays NaN.
        const auto y = Values(b.body, std::vector<float>{-0.25f, -0.75f, -0.5f, 3e9f, NAN, 0.75f});
        EXPECT_NEAR(y[0], p0, 1e-5) << b.label;
        EXPECT_EQ(y[1], -1.0f) << b.label;
        EXPECT_EQ(y[2], -1.0f) << b.label;
        EXPECT_NEAR(y[3], Polys::P0[0], 1e-7) << b.label;
        EXPECT_TRUE(std::isnan(y[4])) << b.label;
        EXPECT_EQ(y[5], -1.0f) << b.label;
    }
    for (auto& b : Bodies<float>::All(10)) {
        const auto y =
            Values(b.body, std::vector<float>{-0.25f, -0.75f, -0.5f, 3e9f, NAN, 0.75f, 1e30f, 0.1f});
        // The square uses only the parity, so NaN gives 1 here. For 0.1, 2x = 0.2 truncates to 0,
        // hence 1.
        const std::vector<float> expected = {1, -1, -1, 1, 1, -1, 1, 1};
        EXPECT_EQ(y, expected) << b.label;
    }
    // 2x = 2^40 + 1 is odd in 64 bits but out of the 32-bit range.
    const double odd40 = 0x1p39 + 0.5;
    for (auto& b : Bodies<double>::All(10)) {
        // odd40 + 0.5 doubles to the even 2^40 + 2. 1e20 and -1e20 exceed even 64 bits and take
        // the lowest integer, hence 1. 2^52 + 1 doubles to the even 2^53 + 2 and 2^51 + 0.5 to the
        // odd 2^52 + 1, so the parity is still exact at that size.
        const auto y = Values(b.body, std::vector<double>{-0.25, -0.75, odd40, odd40 + 0.5, 1e20, -1e20, NAN,
                                                          -INFINITY, 0x1p52 + 1.0, 0x1p51 + 0.5});
        const std::vector<float> expected = {1, -1, -1, 1, 1, 1, 1, 1, 1, -1};
        EXPECT_EQ(y, expected) << b.label;
    }
    for (auto& b : Bodies<double>::All(9)) {
        const auto y = Values(b.body, std::vector<double>{-0.25, -0.75, odd40, 1e20});
        EXPECT_NEAR(y[0], p0, 1e-6) << b.label;
        EXPECT_EQ(y[1], -1.0f) << b.label;
        // Out of the 32-bit range: the even side, P0 of the fraction.
        EXPECT_NEAR(y[2], Poly(Polys::P0, 0.5), 1e-7) << b.label;
        EXPECT_NEAR(y[3], Polys::P0[0], 1e-7) << b.label;
    }
}

TEST(FastPeriodicArrays, CountsAndInPlace) {
    for (int k = 0; k < 12; ++k) {
        for (auto& b : Bodies<float>::All(k)) {
            std::vector<float> x(40);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 0.37f * (float)i - 5;
            std::vector<float> untouched(x.size(), 7.0f);
            b.body(x.data(), untouched.data(), 0);
            b.body(x.data(), untouched.data(), -3);
            EXPECT_EQ(untouched, std::vector<float>(x.size(), 7.0f)) << b.label;
            // Taken before the in-place call, which overwrites the phases in x.
            const auto expected = Values(b.body, x);
            b.body(x.data(), x.data(), (int32_t)x.size());
            EXPECT_EQ(x, expected) << "F" << k << " " << b.label;
        }
    }
}

// Every wide body against the generic one: awkward phases (NaN, infinities,
// huge and tiny values) and a dense grid, all counts around the vector
// widths, arrays against guard pages.
template <class T, class F>
void CompareWithGeneric(int k, const ZKernel<F>& kernel, std::type_identity_t<F>* emulatedBody) {
    kt::GuardedRegion phases(sizeof(T) * kt::kMaxCount), outs(sizeof(float) * kt::kMaxCount);
    std::mt19937 rng(17 + k);
    std::uniform_real_distribution<double> grid(-4, 4);
    const double eps = std::numeric_limits<T>::epsilon();
    // Shared by all bodies, counts and placements of one call. After five mismatches the output
    // loop stops, while the check on the inputs goes on.
    int failures = 0;
    for (const auto& wide : kt::WideBodies(kernel, emulatedBody)) {
        for (int32_t count : kt::ComparisonCounts()) {
            const int32_t n = count > 0 ? count : 0;
            std::vector<T> x((size_t)n);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = i % 3 == 0 ? kt::AwkwardValue<T>(rng) : (T)grid(rng);
            for (bool againstEnd : {true, false}) {
                T* in = phases.Place<T>(n, againstEnd);
                float* out = outs.Place<float>(n, againstEnd);
                std::copy(x.begin(), x.end(), in);
                kernel.Bodies().generic(in, out, count);
                // Copied out first, since the wide body writes to the same block.
                const std::vector<float> ref(out, out + n);
                wide.body(in, out, count);
                for (int32_t i = 0; i < n && failures < 5; ++i) {
                    // Allows 4 eps of T on the term size for rounding inside the polynomial, plus
                    // 2^-23 of the result for its rounding to float. Where the scale is NaN the
                    // comparison below is false, and only Identical can accept the pair.
                    const double tolerance = 4 * eps * RoundingScale(k, (double)x[(size_t)i]) +
                                             0x1p-23 * std::fabs((double)ref[(size_t)i]);
                    const bool same = kt::Identical(ref[(size_t)i], out[i]) ||
                                      std::fabs((double)ref[(size_t)i] - out[i]) <= tolerance;
                    if (!same) {
                        ++failures;
                        ADD_FAILURE() << kernel.Name() << " " << wide.label << " count " << count << " x "
                                      << x[(size_t)i] << ": generic " << ref[(size_t)i] << ", " << out[i];
                    }
                }
                // Neither body may change its input. Bits are compared because a NaN phase is not
                // equal to itself.
                EXPECT_TRUE(std::equal(x.begin(), x.end(), in, [](T a, T b) { return kt::SameBits(a, b); }));
            }
        }
    }
}

TEST(FastPeriodicArrays, WideBodiesMatchGeneric) {
    for (int k = 0; k < 12; ++k) {
        CompareWithGeneric<float>(k, *kWaveforms[k].f, kWaveforms[k].emulatedF);
        CompareWithGeneric<double>(k, *kWaveforms[k].d, kWaveforms[k].emulatedD);
    }
}

} // namespace
