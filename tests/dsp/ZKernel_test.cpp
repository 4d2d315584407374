/*
 * Tests how a kernel object picks one of its bodies and binds it on the first call. A kernel
 * starts out pointing at its resolver; the first call goes through it, chooses the body for the
 * processor level, and leaves that body as the current target. Stand-alone bodies with
 * recognisable results check the binding and the forwarded arguments, also under racing first
 * calls. The choice by level is then checked for made-up body sets and for real kernels.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/ZKernel.h"
#include "dsp/ZPowers.h"
#include "dsp/ZRamps.h"
#include "dsp/ZScaling.h"

namespace {

// A kernel with more arguments than fit in registers, of every class, so
// that forwarding through the resolver is seen to keep each one.
using WideKernel = double(int32_t a, double b, const char* c, int64_t d, float e, int32_t f, double g,
                          int8_t h, uint64_t i, double j, double k, double l, double m, double n, double o,
                          float p, int16_t q);

double Mix(int32_t a, double b, const char* c, int64_t d, float e, int32_t f, double g, int8_t h, uint64_t i,
           double j, double k, double l, double m, double n, double o, float p, int16_t q) {
    return a + 2 * b + c[0] + 3.0 * d + 5 * e + 7 * f + 11 * g + 13 * h + 17.0 * i + 19 * j + 23 * k +
           29 * l + 31 * m + 37 * n + 41 * o + 43 * p + 47 * q;
}

// Bodies that tell themselves apart by an offset.
double GenericBody(int32_t a, double b, const char* c, int64_t d, float e, int32_t f, double g, int8_t h,
                   uint64_t i, double j, double k, double l, double m, double n, double o, float p,
                   int16_t q) {
    return Mix(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q);
}
double Avx2Body(int32_t a, double b, const char* c, int64_t d, float e, int32_t f, double g, int8_t h,
                uint64_t i, double j, double k, double l, double m, double n, double o, float p, int16_t q) {
    return 1e6 + Mix(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q);
}
double Avx512Body(int32_t a, double b, const char* c, int64_t d, float e, int32_t f, double g, int8_t h,
                  uint64_t i, double j, double k, double l, double m, double n, double o, float p,
                  int16_t q) {
    return 2e6 + Mix(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q);
}

// Fresh, never-called kernels, one per N.
template <int N>
constinit ZKernel<WideKernel> gWide{
    "Wide", &ZKernel<WideKernel>::Resolve<gWide<N>>, {&GenericBody, &Avx2Body, &Avx512Body}};

double CallWide(const ZKernel<WideKernel>& kernel, int seed) {
    return kernel(seed, 0.5, "x", -3, 0.25f, 7, -1.5, -2, 9, 1.0, 2.0, 3.0, 4.0, 5.0, 6.5, 7.5f, -8);
}

// Calls the body directly, without the kernel. The literals must stay the same as in CallWide, or
// the two results differ for reasons unrelated to forwarding.
double Expected(WideKernel* body, int seed) {
    return body(seed, 0.5, "x", -3, 0.25f, 7, -1.5, -2, 9, 1.0, 2.0, 3.0, 4.0, 5.0, 6.5, 7.5f, -8);
}

TEST(ZKernel, FirstCallBindsTheBodyOfTheLevelAndKeepsEveryArgument) {
    // Binding lasts for the life of the program, so this instance must not be called by another
    // test; the check for the resolver holds only before the first call.
    ZKernel<WideKernel>& kernel = gWide<0>;
    EXPECT_EQ(kernel.Current(), kernel.Resolver());

    WideKernel* body = kernel.BodyForLevel(GetCPULevel());
    EXPECT_EQ(CallWide(kernel, 1), Expected(body, 1));
    EXPECT_EQ(kernel.Current(), body);
    EXPECT_EQ(CallWide(kernel, 2), Expected(body, 2));
    EXPECT_EQ(kernel.Current(), body);
}

TEST(ZKernel, ConcurrentFirstCallsAreAllCorrect) {
    auto race = [](ZKernel<WideKernel>& kernel) {
        // The threads spin on this flag until all have been created, which makes their first calls
        // likely to overlap. Without it the earliest thread could finish binding before the next
        // one starts.
        std::atomic<bool> go{false};
        std::vector<double> results(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // t is captured by value because the loop goes on changing it. Each thread writes only
            // its own element of a vector that is already full size, so the results need no lock.
            threads.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                results[t] = CallWide(kernel, t);
            });
        }
        go = true;
        for (auto& th : threads)
            th.join();
        WideKernel* body = kernel.BodyForLevel(GetCPULevel());
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(results[t], Expected(body, t));
        EXPECT_EQ(kernel.Current(), body);
    };
    // A kernel has just one unresolved state to race for, so each further attempt needs a fresh
    // instance.
    race(gWide<1>);
    race(gWide<2>);
    race(gWide<3>);
    race(gWide<4>);
}

TEST(ZKernel, BodyChoiceByLevel) {
    const ZKernelBodies<WideKernel> three{&GenericBody, &Avx2Body, &Avx512Body};
    const ZKernelBodies<WideKernel> two{&GenericBody, &Avx2Body, nullptr};
    const ZKernelBodies<WideKernel> one{&GenericBody, nullptr, nullptr};
    for (int32_t level = 0; level <= 9; ++level) {
        // Level 8 selects AVX2 and 9 selects AVX-512. A missing body falls back to the next lower
        // one present: at level 9 the set of two gives AVX2 and the set of one gives the generic
        // body.
        WideKernel* wide = level >= 9 ? &Avx512Body : level == 8 ? &Avx2Body : &GenericBody;
        EXPECT_EQ(ChooseKernelBody(three, level), wide) << level;
        EXPECT_EQ(ChooseKernelBody(two, level), level >= 8 ? &Avx2Body : &GenericBody) << level;
        EXPECT_EQ(ChooseKernelBody(one, level), &GenericBody) << level;
    }
}

// The loop compares addresses without running the bodies, so it can ask for levels this processor
// does not reach.
TEST(ZKernel, RealKernelsBindTheBodiesTheirFamiliesHave) {
    for (int32_t level = 0; level <= 9; ++level) {
        // Two bodies: the AVX2 body serves AVX-512 processors too.
        EXPECT_EQ(RampF.BodyForLevel(level), level >= 8 ? &kernels::avx2::RampF : &kernels::generic::RampF);
        EXPECT_EQ(MixTwoD.BodyForLevel(level),
                  level >= 8 ? &kernels::avx2::MixTwoD : &kernels::generic::MixTwoD);
        EXPECT_EQ(PowerOf4F.BodyForLevel(level),
                  level >= 8 ? &kernels::avx2::PowerOf4F : &kernels::generic::PowerOf4F);
        // Three bodies.
        ZPowerFKernel* root = level >= 9   ? &kernels::avx512::SignedSqrtF
                              : level == 8 ? &kernels::avx2::SignedSqrtF
                                           : &kernels::generic::SignedSqrtF;
        EXPECT_EQ(SignedSqrtF.BodyForLevel(level), root) << level;
    }
    EXPECT_STREQ(SqrtPositiveD.Name(), "SqrtPositiveD");

    float values[3];
    // The ramp covers 1.0, 1.5 and 2.0 and returns the next value, 2.5. This call is also what
    // binds the kernel for the check that follows.
    EXPECT_EQ(RampCountLastF(values, 1.0, 0.5, 3), 2.5);
    EXPECT_EQ(RampCountLastF.Current(), RampCountLastF.BodyForLevel(GetCPULevel()));
}

} // namespace
