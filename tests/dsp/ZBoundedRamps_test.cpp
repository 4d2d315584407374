/*
 * Checks ramps that write a start value and then keep adding a step, under a limit that is low for
 * a falling ramp and high for others. Clamp forms hold the sum at the limit; until forms stop once
 * a sum passes it and store where they stopped. Both return the value that would have come next.
 * Fixed cases compare whole marked arrays through RampInto and Marked, and CompareRamp then runs
 * random ramps against guard pages, holding each body to the generic one's elements, result and
 * stored index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZBoundedRamps.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

constexpr float kUnwritten = -12345.0f;

// Runs one body into an array of 10 marked elements; the elements come back.
template <class T, class F, class... A>
std::vector<T> RampInto(F* body, int32_t count, auto& result, A... args) {
    // The count must not exceed 10. Elements the body leaves alone keep the mark, so comparing all
    // 10 also catches writes past the count or past a stop.
    std::vector<T> values(10, (T)kUnwritten);
    result = body(values.data(), count, args...);
    return values;
}

std::vector<float> Marked(std::vector<float> head) {
    // Pads the expected elements with the same mark, so a case lists only what the body should
    // write.
    head.resize(10, kUnwritten);
    return head;
}

TEST(BoundedRamps, ClampFormsOnEveryBody) {
    for (auto& b : kt::AllBodies(RampClampHighF)) {
        double r;
        EXPECT_EQ(RampInto<float>(b.body, 8, r, 0.0, 0.25, 1.0), Marked({0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1}))
            << b.label;
        // The result is the next value after clamping, not the last element written.
        EXPECT_EQ(r, 1);
        // A falling ramp is not held by high.
        EXPECT_EQ(RampInto<float>(b.body, 3, r, 0.0, -1.0, 1.0), Marked({0, -1, -2})) << b.label;
        EXPECT_EQ(r, -3);
    }
    for (auto& b : kt::AllBodies(RampClampF)) {
        double r;
        EXPECT_EQ(RampInto<float>(b.body, 5, r, 5.0, -2.0, 0.0, 10.0), Marked({5, 3, 1, 0, 0})) << b.label;
        EXPECT_EQ(r, 0);
        EXPECT_EQ(RampInto<float>(b.body, 3, r, 5.0, 0.0, 0.0, 10.0), Marked({5, 5, 5})) << b.label;
        EXPECT_EQ(r, 5);
        // -0.0 rises: high is in force, and never reached.
        EXPECT_EQ(RampInto<float>(b.body, 2, r, -3.0, -0.0, 0.0, 10.0), Marked({-3, -3})) << b.label;
        // A sum that is not a number becomes the limit.
        const double inf = std::numeric_limits<double>::infinity();
        // The step is negative, so the limit in force is low, and inf - inf becomes -1. The
        // infinite start itself is written unclamped.
        EXPECT_EQ(RampInto<float>(b.body, 3, r, inf, -inf, -1.0, 1.0), Marked({INFINITY, -1, -1})) << b.label;
    }
    for (auto& b : kt::AllBodies(RampClampHighD)) {
        std::vector<double> values(3);
        // The start 3 already lies above high and is still written as given; only the sums after
        // it are held at 2.
        EXPECT_EQ(b.body(values.data(), 3, 3.0, 1.0, 2.0), 2) << b.label;
        EXPECT_EQ(values, (std::vector<double>{3, 2, 2})) << b.label;
    }
    for (auto& b : kt::AllBodies(IntRampClampHighF)) {
        int64_t r;
        // 2^24 + 1 has no float of its own and rounds to 16777216, while the next value, 16777218,
        // is exact. The sum must therefore stay an integer and be converted for each element; a
        // float sum would stay stuck at 16777216.
        const int64_t big = (int64_t(1) << 24) + 1;
        auto values = RampInto<float>(b.body, 2, r, big, int64_t(1), int64_t(1) << 40);
        EXPECT_EQ(values[0], 16777216.0f) << b.label; // to nearest, ties to even
        EXPECT_EQ(values[1], 16777218.0f) << b.label;
        EXPECT_EQ(r, big + 2);
    }
    for (auto& b : kt::AllBodies(IntRampClampD)) {
        std::vector<double> values(4);
        // 10, 6, then 2 is raised to 3; from there 3 - 4 = -1 is raised to 3 again, which is also
        // the result.
        EXPECT_EQ(b.body(values.data(), 4, 10, -4, 3, 100), 3) << b.label;
        EXPECT_EQ(values, (std::vector<double>{10, 6, 3, 3})) << b.label;
    }
}

TEST(BoundedRamps, UntilFormsStoreTheIndexOfTheLastElementWritten) {
    struct Case {
        const char* name;
        double start, step, low, high;
        int32_t count;
        std::vector<float> written;
        // The index of the last element written if the ramp stopped, or the count itself if it ran
        // out. With limit 2.5 the sum 3 stops it after 0, 1, 2, so 2 is stored; four elements that
        // never pass store 4, and count -3 stores -3.
        int32_t stored;
        double result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"passes 2.5", 0, 1, -100, 2.5, 10, {0, 1, 2}, 2, 3},
        {"reaching the limit does not stop", 0, 1, -100, 2, 10, {0, 1, 2}, 2, 3},
        {"start beyond the limit", 12, 1, 0, 10, 4, {12}, 0, 13},
        {"never passes", 0, 1, -100, 100, 4, {0, 1, 2, 3}, 4, 4},
        {"falling to low", 5, -2, 0, 100, 10, {5, 3, 1}, 2, -1},
        {"NaN stops a falling ramp", INFINITY, -INFINITY, 0, 100, 10, {INFINITY}, 0, nan},
        {"count 0", 7, 1, 0, 10, 0, {}, 0, 7},
        {"count -3", 7, 1, 0, 10, -3, {}, -3, 7},
    };
    for (const Case& c : cases) {
        for (auto& b : kt::AllBodies(RampUntilF)) {
            // A value no case expects, so a body that fails to store anything for an empty count
            // is caught.
            int32_t stored = 99;
            double r;
            EXPECT_EQ(RampInto<float>(b.body, c.count, r, c.start, c.step, c.low, c.high, &stored),
                      Marked(c.written))
                << c.name << " " << b.label;
            EXPECT_EQ(stored, c.stored) << c.name << " " << b.label;
            // Identical is used because one case returns NaN, which would not compare equal to
            // itself.
            EXPECT_TRUE(kt::Identical(r, c.result)) << c.name << " " << b.label << " " << r;
        }
    }
    // Rising: a NaN never stops, so the ramp runs out.
    for (auto& b : kt::AllBodies(RampUntilHighD)) {
        std::vector<double> values(3);
        int32_t stored = 0;
        EXPECT_TRUE(std::isnan(b.body(values.data(), 3, 0.0, nan, 1.0, &stored))) << b.label;
        EXPECT_EQ(stored, 3) << b.label;
        // The later elements are NaN, so only the first can be compared by value.
        EXPECT_EQ(values[0], 0) << b.label;
    }
    for (auto& b : kt::AllBodies(IntRampUntilF)) {
        int32_t stored = 0;
        int64_t r;
        // After 5, 3, 1 the next sum, -1, is below low 1: the ramp stops at index 2 and returns
        // the sum that passed the limit, not the limit.
        EXPECT_EQ(RampInto<float>(b.body, 10, r, int64_t(5), int64_t(-2), int64_t(1), int64_t(100), &stored),
                  Marked({5, 3, 1}));
        EXPECT_EQ(stored, 2) << b.label;
        EXPECT_EQ(r, -1) << b.label;
        EXPECT_EQ(RampInto<float>(b.body, 10, r, int64_t(0), int64_t(1), int64_t(-5), int64_t(2), &stored),
                  Marked({0, 1, 2}));
        EXPECT_EQ(stored, 2) << b.label;
        EXPECT_EQ(r, 3) << b.label;
    }
}

TEST(BoundedRamps, IntegerRampsWrapAtTheEndOfTheRange) {
    // Two's complement, without undefined behaviour (the sanitizer build checks).
    const int64_t top = std::numeric_limits<int64_t>::max();
    for (auto& b : kt::AllBodies(IntRampClampHighD)) {
        std::vector<double> values(3);
        // The wrapped sum lies below high and is taken.
        EXPECT_EQ(b.body(values.data(), 1, top - 1, 1, top), top) << b.label; // held at high
        // One step further, top + 1 wraps to the smallest integer, which is not above high, so it
        // is returned unclamped.
        EXPECT_EQ(b.body(values.data(), 2, top - 1, 1, top), std::numeric_limits<int64_t>::min()) << b.label;
    }
    for (auto& b : kt::AllBodies(IntRampUntilHighF)) {
        std::vector<float> values(4);
        int32_t stored = 0;
        // No integer exceeds top, so the ramp cannot stop: it writes top, min, min + 1 and min +
        // 2, returns min + 3 and stores the full count.
        EXPECT_EQ(b.body(values.data(), 4, top, 1, top, &stored), std::numeric_limits<int64_t>::min() + 3)
            << b.label;
        EXPECT_EQ(stored, 4) << b.label;
    }
}

// Every body against the generic one: elements, results and stored counts.
template <class T, class A, class F> void CompareRamp(const ZKernel<F>& kernel, bool until) {
    // T is the element type and A the type the ramp is summed in, double or int64_t.
    kt::GuardedRegion region(sizeof(T) * kt::kMaxCount);
    std::mt19937 rng(21);
    for (int32_t count : kt::ComparisonCounts()) {
        for (int round = 0; round < 4; ++round) {
            A start, step, low, high;
            if constexpr (std::is_same_v<A, double>) {
                start = kt::AwkwardValue<double>(rng, 5);
                step =
                    (rng() % 2 ? 1 : -1) * std::ldexp(1.0 + (rng() % 1000) / 1000.0, (int)(rng() % 10) - 5);
                // The limits lie at most 39 steps from the start, so many ramps meet theirs within
                // the counts tried. Start 1, step -0.5 and a draw of 4 give low = -1, reached
                // after four steps.
                low = start - std::fabs(step) * (rng() % 40);
                high = start + std::fabs(step) * (rng() % 40);
            } else {
                start = (int64_t)(rng() % 2000) - 1000;
                // Steps run from -20 to 20 and include 0, a constant ramp.
                step = (int64_t)(rng() % 41) - 20;
                low = start - (int64_t)(rng() % 400);
                high = start + (int64_t)(rng() % 400);
            }
            std::vector<T> ref;
            A refResult{};
            int32_t refStored = 0;
            // AllBodies lists the generic body first, and its run against the back guard comes
            // first of all, so the reference is filled before anything is compared with it.
            for (auto& b : kt::AllBodies(kernel)) {
                for (bool againstEnd : {true, false}) {
                    T* values = region.Place<T>(count, againstEnd);
                    // Without a fresh fill, elements a body failed to write could still hold the
                    // previous body's correct values. The fill also shows writes past the stop of
                    // an until form, since the reference keeps it there.
                    if (count > 0) std::memset(values, 0x7F, sizeof(T) * (size_t)count);
                    int32_t stored = -77;
                    A result;
                    // Picks the call that fits the kernel's parameters. Two of the forms take six
                    // arguments and differ in the last: a pointer for the stored index or a number
                    // for high.
                    if constexpr (requires { b.body(values, count, start, step, low, high, &stored); }) {
                        result = b.body(values, count, start, step, low, high, &stored);
                    } else if constexpr (requires { b.body(values, count, start, step, high, &stored); }) {
                        result = b.body(values, count, start, step, high, &stored);
                    } else if constexpr (requires { b.body(values, count, start, step, low, high); }) {
                        result = b.body(values, count, start, step, low, high);
                    } else {
                        result = b.body(values, count, start, step, high);
                    }
                    std::vector<T> got(values, values + (count > 0 ? count : 0));
                    if (b.label == "generic" && againstEnd) {
                        ref = got;
                        refResult = result;
                        refStored = stored;
                    }
                    EXPECT_EQ(kt::FirstDifferenceAt(values, ref), -1)
                        << kernel.Name() << " " << b.label << " " << count;
                    // Integer results here stay within about 21000 in size, so the conversion to
                    // double loses nothing.
                    EXPECT_TRUE(kt::Identical((double)result, (double)refResult))
                        << kernel.Name() << " " << b.label;
                    // Clamp forms take no index pointer and leave the -77 in place, so there is
                    // nothing to compare for them.
                    if (until) {
                        EXPECT_EQ(stored, refStored) << kernel.Name() << " " << b.label;
                    }
                }
            }
        }
    }
}

TEST(BoundedRamps, AllBodiesAgreeWithTheGenericBody) {
    // The flag must be true for until kernels; with false their stored index would go unchecked.
    CompareRamp<float, double>(RampClampHighF, false);
    CompareRamp<double, double>(RampClampHighD, false);
    CompareRamp<float, double>(RampUntilHighF, true);
    CompareRamp<double, double>(RampUntilHighD, true);
    CompareRamp<float, double>(RampClampF, false);
    CompareRamp<double, double>(RampClampD, false);
    CompareRamp<float, double>(RampUntilF, true);
    CompareRamp<double, double>(RampUntilD, true);
    CompareRamp<float, int64_t>(IntRampClampHighF, false);
    CompareRamp<double, int64_t>(IntRampClampHighD, false);
    CompareRamp<float, int64_t>(IntRampUntilHighF, true);
    CompareRamp<double, int64_t>(IntRampUntilHighD, true);
    CompareRamp<float, int64_t>(IntRampClampF, false);
    CompareRamp<double, int64_t>(IntRampClampD, false);
    CompareRamp<float, int64_t>(IntRampUntilF, true);
    CompareRamp<double, int64_t>(IntRampUntilD, true);
}

} // namespace
