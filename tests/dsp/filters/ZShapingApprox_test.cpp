#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "tests/dsp/filters/ShapingApproxProbe.h"

namespace shaping_approx_test {

using Function = void(const float* in, float* out, int32_t count);

struct Probe {
    std::string label;
    Function *tanh, *atan;
    int32_t width;
};

// The AVX2 forms where the processor has AVX2, and the AVX-512 forms of
// both block widths on the emulation layer.
std::vector<Probe> Probes() {
    namespace e = shaping_probe::avx512_emulated;
    std::vector<Probe> probes = {{"avx512 blocks of 16 (emulated)", e::TanhWideF, e::AtanWideF, 16},
                                 {"avx512 blocks of 8 (emulated)", e::TanhNarrowF, e::AtanNarrowF, 8}};
    if (GetCPULevel() >= 8) probes.push_back({"avx2", shaping_probe::TanhF, shaping_probe::AtanF, 8});
    return probes;
}

std::vector<float> Apply(Function* f, int32_t width, std::vector<float> in) {
    const size_t n = in.size();
    in.resize((n + (size_t)width - 1) / (size_t)width * (size_t)width, 0.0f);
    std::vector<float> out(in.size());
    f(in.data(), out.data(), (int32_t)in.size());
    out.resize(n);
    return out;
}

// A unit in the last place of a float of the magnitude of v.
double Ulp(double v) {
    const float f = std::fabs((float)v);
    if (f < std::numeric_limits<float>::min()) return std::numeric_limits<float>::denorm_min();
    return (double)std::nextafter(f, std::numeric_limits<float>::infinity()) - (double)f;
}

// Arguments of both signs from 1e-8 to `top` (log-spaced), a dense grid over
// [-10, 10], and the given points with their float neighbours.
std::vector<float> Arguments(float top, std::initializer_list<float> points) {
    std::vector<float> in;
    for (double v = 1e-8; v < top; v *= 1.003) {
        in.push_back((float)v);
        in.push_back((float)-v);
    }
    for (int i = -20000; i <= 20000; ++i)
        in.push_back((float)i / 2000.0f);
    for (float p : points) {
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e30f)}) {
            in.push_back(v);
            in.push_back(-v);
        }
    }
    return in;
}

TEST(ShapingApproximations, TanhIsWithinThreeUnitsInTheLastPlace) {
    // The polynomial's end and the exponential's start; where 2a reaches
    // 87.3 (the exponential's overflow) and the saturation at 44.4.
    const std::vector<float> in = Arguments(60, {0.625f, 0.6251f, 43.65f, 44.0f, 44.4f, 45.0f});
    for (const Probe& p : Probes()) {
        const std::vector<float> out = Apply(p.tanh, p.width, in);
        int failures = 0;
        for (size_t i = 0; i < in.size() && failures < 5; ++i) {
            const double exact = std::tanh((double)in[i]);
            if (std::fabs(out[i] - exact) > 3 * Ulp(exact)) {
                ++failures;
                ADD_FAILURE() << p.label << ": tanh(" << in[i] << ") = " << out[i] << ", exactly " << exact;
            }
        }
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> special =
            Apply(p.tanh, p.width, {44.0f, 45.0f, -45.0f, 1e30f, inf, -inf, 0.0f, -0.0f, NAN, 43.7f});
        for (int k : {0, 1, 3, 4, 9})
            EXPECT_EQ(special[(size_t)k], 1.0f) << p.label << " at " << k;
        EXPECT_EQ(special[2], -1.0f);
        EXPECT_EQ(special[5], -1.0f);
        EXPECT_TRUE(special[6] == 0 && !std::signbit(special[6]));
        EXPECT_TRUE(special[7] == 0 && std::signbit(special[7]));
        EXPECT_TRUE(std::isnan(special[8]));
    }
}

TEST(ShapingApproximations, AtanIsWithinTwoTenMillionths) {
    // Both range thresholds (the floats nearest tan(pi/8) and tan(3 pi/8)).
    const std::vector<float> in = Arguments(1e30f, {0.41421357f, 2.4142137f, 1.0f});
    for (const Probe& p : Probes()) {
        const std::vector<float> out = Apply(p.atan, p.width, in);
        int failures = 0;
        for (size_t i = 0; i < in.size() && failures < 5; ++i) {
            const double exact = std::atan((double)in[i]);
            if (!(std::fabs(out[i] - exact) < 2e-7)) {
                ++failures;
                ADD_FAILURE() << p.label << ": atan(" << in[i] << ") = " << out[i] << ", exactly " << exact;
            }
        }
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> special =
            Apply(p.atan, p.width, {std::numeric_limits<float>::max(), -1e38f, inf, -inf, NAN, 0.0f, -0.0f});
        EXPECT_EQ(special[0], 1.5707964f) << p.label;
        EXPECT_EQ(special[1], -1.5707964f);
        // The Newton step multiplies the zero estimate of 1/inf by infinity.
        EXPECT_TRUE(std::isnan(special[2]) && std::isnan(special[3]) && std::isnan(special[4]));
        EXPECT_TRUE(special[5] == 0 && !std::signbit(special[5]));
        EXPECT_TRUE(special[6] == 0 && std::signbit(special[6]));
    }
}

} // namespace shaping_approx_test
