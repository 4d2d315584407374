/*
 * Checks the kernels that negate, subtract from one, and separate or reapply signs, by running the
 * same input through the bodies that kt::AllBodies lists. Small literal cases pin down the results
 * at -0.0, 0 and NaN, and bit comparisons cover what == cannot see. The template helpers near the
 * end take the generic body's output as the reference for the others, on arrays placed against
 * guard pages. Split and apply are also tested as a pair, the flags and magnitudes of one feeding
 * the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/ZSigns.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// ZApplySignFKernel is a function type, so this line declares a function and defines no variable.
// Its address is later handed to kt::AllBodies as an extra body.
ZApplySignFKernel ApplySignFlagsF;
ZApplySignDKernel ApplySignFlagsD;
} // namespace kernels::avx512_emulated

namespace {

// A quiet NaN with a payload of its own, and its negation's bits.
float PayloadNaN(bool negative) {
    // The two patterns differ in the top bit alone. They are copied in with memcpy because the
    // payload 0x1234 has to survive as raw bits.
    const uint32_t bits = (negative ? 0xFFC01234u : 0x7FC01234u);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

TEST(Signs, ExamplesOnEveryBody) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> src = {-1, -0.0f, 0, 2, nan};
    for (auto& b : kt::AllBodies(SignFlagsF)) {
        uint8_t flags[5];
        b.body(flags, src.data(), 5);
        // A flag means strictly below zero here: -1 gives 1, while -0.0, 0 and NaN give 0.
        EXPECT_EQ(std::vector<uint8_t>(flags, flags + 5), (std::vector<uint8_t>{1, 0, 0, 0, 0})) << b.label;
    }
    for (auto& b : kt::AllBodies(SplitSignMagnitudeF)) {
        uint8_t flags[5];
        float magnitudes[5];
        b.body(flags, magnitudes, src.data(), 5);
        // Split uses another rule than SignFlagsF: both zeros are flagged too, and NaN still is
        // not. The flag is therefore 1 for x <= 0.
        EXPECT_EQ(std::vector<uint8_t>(flags, flags + 5), (std::vector<uint8_t>{1, 1, 1, 0, 0})) << b.label;
        EXPECT_EQ(magnitudes[0], 1);
        // A zero keeps its own sign in the magnitude, so -0.0 stays -0.0. Since == treats both
        // zeros as equal, the bits are compared.
        EXPECT_TRUE(kt::SameBits(magnitudes[1], -0.0f)) << b.label;
        EXPECT_TRUE(kt::SameBits(magnitudes[2], 0.0f)) << b.label;
        EXPECT_EQ(magnitudes[3], 2);
        EXPECT_TRUE(std::isnan(magnitudes[4]));
    }
    for (auto& b : kt::AllBodies(OneMinusInPlaceD)) {
        double values[3] = {0.25, 1, -2};
        b.body(values, 3);
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0.75, 0, 3})) << b.label;
        // Subtracting from one twice restores these inputs exactly, as 0.25, 1 and -2 lose nothing
        // to rounding: 0.25 becomes 0.75 and then 0.25 again.
        b.body(values, 3);
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0.25, 1, -2})) << b.label;
    }
}

TEST(Signs, NegationFlipsTheSignBitOnlyAndTwiceRestoresEveryBit) {
    std::mt19937 rng(3);
    // 67 is 4 * 16 + 3, so a body working on 4, 8 or 16 floats at a time is left with a remainder
    // of 3.
    std::vector<float> original(67);
    for (auto& v : original)
        v = kt::AwkwardValue<float>(rng);
    original[5] = PayloadNaN(false);
    original[40] = PayloadNaN(true);
    for (auto& b : kt::AllBodies(NegateInPlaceF)) {
        std::vector<float> values = original;
        b.body(values.data(), 67);
        // NaN never equals itself, so the payload and the flipped sign can only be checked as
        // bits: 0x7FC01234 must become 0xFFC01234.
        EXPECT_TRUE(kt::SameBits(values[5], PayloadNaN(true))) << b.label;
        EXPECT_TRUE(kt::SameBits(values[40], PayloadNaN(false))) << b.label;
        b.body(values.data(), 67);
        EXPECT_EQ(std::memcmp(values.data(), original.data(), 67 * 4), 0) << b.label;
    }
    for (auto& b : kt::AllBodies(NegateF)) {
        std::vector<float> out(67);
        b.body(out.data(), original.data(), 67);
        for (int i = 0; i < 67; ++i) {
            uint32_t x, y;
            std::memcpy(&x, &original[(size_t)i], 4);
            std::memcpy(&y, &out[(size_t)i], 4);
            // The XOR of input and output shows which bits changed, and it must be the sign bit
            // alone, for NaNs and zeros as well.
            EXPECT_EQ(x ^ y, 0x80000000u) << b.label << " " << i;
        }
    }
}

TEST(Signs, SplitThenApplyRestoresAllButZeros) {
    std::mt19937 rng(4);
    std::vector<double> src(67);
    for (auto& v : src)
        v = kt::AwkwardValue<double>(rng);
    // Zeros of both signs are planted so that the exception tested below occurs whatever the
    // generator returns.
    src[3] = 0;
    src[4] = -0.0;
    std::vector<uint8_t> flags(67);
    std::vector<double> magnitudes(67), back(67);
    // Split runs once, outside the loop, so that each apply body starts from the same flags and
    // magnitudes.
    SplitSignMagnitudeD(flags.data(), magnitudes.data(), src.data(), 67);
    for (auto& b : kt::AllBodies(ApplySignFlagsD, &kernels::avx512_emulated::ApplySignFlagsD)) {
        b.body(back.data(), magnitudes.data(), flags.data(), 67);
        for (size_t i = 0; i < src.size(); ++i) {
            // This matches both zeros. Split flags them but leaves their sign in the magnitude, so
            // apply flips it: 0 comes back as -0.0 and -0.0 as 0. NaN fails the test and must
            // return with its bits intact.
            if (src[i] == 0) {
                EXPECT_TRUE(kt::SameBits(back[i], -src[i])) << b.label << " " << i;
            } else {
                EXPECT_TRUE(kt::SameBits(back[i], src[i])) << b.label << " " << i;
            }
        }
    }
}

// There are no expectations here: zero elements are placed at the end of a guarded region, so
// touching even one element faults and ends the test.
TEST(Signs, CountOfZeroOrBelowTouchesNothing) {
    kt::GuardedRegion region(64);
    float* f = region.Place<float>(0, true);
    double* d = region.Place<double>(0, true);
    auto* flags = region.Place<uint8_t>(0, true);
    for (int32_t count : {0, -1}) {
        NegateInPlaceF(f, count);
        NegateD(d, d, count);
        OneMinusF(f, f, count);
        SignFlagsD(flags, d, count);
        SplitSignMagnitudeF(flags, f, f, count);
        ApplySignFlagsF(f, f, flags, count);
        ApplySignFlagsD(d, d, flags, count);
    }
}

template <class T>
void CompareSignBodies(const ZKernel<void(T*, int32_t)>& negateInPlace,
                       const ZKernel<void(T*, const T*, int32_t)>& negate,
                       const ZKernel<void(T*, int32_t)>& oneMinusInPlace,
                       const ZKernel<void(T*, const T*, int32_t)>& oneMinus) {
    // These adapters give kernels with different parameters the one call shape kt::CompareBodies
    // uses. The in-place form works on dst alone, hence 0 sources below, and the unary form reads
    // src[0].
    auto inPlace = [](auto* body, T* dst, T* const*, int32_t n, const T*) { body(dst, n); };
    auto unary = [](auto* body, T* dst, T* const* src, int32_t n, const T*) { body(dst, src[0], n); };
    kt::CompareBodies<T>(negateInPlace, nullptr, 0, inPlace, kt::Exact());
    kt::CompareBodies<T>(negate, nullptr, 1, unary, kt::Exact());
    kt::CompareBodies<T>(oneMinusInPlace, nullptr, 0, inPlace, kt::Exact());
    kt::CompareBodies<T>(oneMinus, nullptr, 1, unary, kt::Exact());
}

// The flag kernels: flags and elements of every body against the generic
// one, arrays against guard pages on either side.
template <class T>
void CompareFlagBodies(const ZKernel<void(uint8_t*, const T*, int32_t)>& signFlags,
                       const ZKernel<void(uint8_t*, T*, const T*, int32_t)>& split,
                       const ZKernel<void(T*, const T*, const uint8_t*, int32_t)>& apply,
                       void (*emulatedApply)(T*, const T*, const uint8_t*, int32_t)) {
    // Each array has its own region because all four must touch a guard page at the same time.
    kt::GuardedRegion flagRegion(kt::kMaxCount), elementRegion(sizeof(T) * kt::kMaxCount),
        srcRegion(sizeof(T) * kt::kMaxCount), inFlagRegion(kt::kMaxCount);
    for (int32_t count : kt::ComparisonCounts()) {
        const kt::Inputs<T> in = kt::MakeInputs<T>(count, 1, 9);
        // Sizes and copies use n, clamped to 0, while the bodies still receive the raw count, so
        // values of 0 or below reach them.
        const int32_t n = count > 0 ? count : 0;
        std::mt19937 rng((uint32_t)n);
        std::vector<uint8_t> inFlags((size_t)n);
        // About a third of the flags are 0, half are 1 and the rest are drawn from 1 to 255, so
        // the bodies must also agree on set flags other than 1.
        for (auto& f : inFlags)
            f = (rng() % 3 == 0) ? 0 : (uint8_t)(rng() % 4 == 0 ? 1 + rng() % 255 : 1);
        for (bool againstEnd : {true, false}) {
            uint8_t* flags = flagRegion.Place<uint8_t>(n, againstEnd);
            T* elements = elementRegion.Place<T>(n, againstEnd);
            T* src = srcRegion.Place<T>(n, againstEnd);
            uint8_t* given = inFlagRegion.Place<uint8_t>(n, againstEnd);
            if (n > 0) {
                std::memcpy(src, in.sources[0].data(), sizeof(T) * (size_t)n);
                std::memcpy(given, inFlags.data(), (size_t)n);
            }
            // The references are filled when the body labelled generic runs. It must come first in
            // kt::AllBodies, or earlier bodies would be compared with empty vectors.
            std::vector<uint8_t> refFlags, refSplitFlags;
            std::vector<T> refMagnitudes, refApplied;
            for (auto& b : kt::AllBodies(signFlags)) {
                b.body(flags, src, count);
                std::vector<uint8_t> got(flags, flags + n);
                if (b.label == "generic") refFlags = got;
                EXPECT_EQ(got, refFlags) << signFlags.Name() << " " << b.label << " count " << count;
            }
            for (auto& b : kt::AllBodies(split)) {
                b.body(flags, elements, src, count);
                std::vector<uint8_t> got(flags, flags + n);
                std::vector<T> magnitudes(elements, elements + n);
                if (b.label == "generic") {
                    refSplitFlags = got;
                    refMagnitudes = magnitudes;
                }
                EXPECT_EQ(got, refSplitFlags) << split.Name() << " " << b.label << " count " << count;
                EXPECT_EQ(kt::FirstDifferenceAt(elements, refMagnitudes), -1)
                    << split.Name() << " " << b.label;
            }
            for (auto& b : kt::AllBodies(apply, emulatedApply)) {
                // Apply gets the raw source values here, not magnitudes, so set flags also meet
                // elements that are already negative.
                b.body(elements, src, given, count);
                if (b.label == "generic") refApplied.assign(elements, elements + n);
                EXPECT_EQ(kt::FirstDifferenceAt(elements, refApplied), -1)
                    << apply.Name() << " " << b.label << " count " << count;
            }
        }
    }
}

TEST(Signs, AllBodiesAgreeWithTheGenericBody) {
    CompareSignBodies<float>(NegateInPlaceF, NegateF, OneMinusInPlaceF, OneMinusF);
    CompareSignBodies<double>(NegateInPlaceD, NegateD, OneMinusInPlaceD, OneMinusD);
    CompareFlagBodies<float>(SignFlagsF, SplitSignMagnitudeF, ApplySignFlagsF,
                             &kernels::avx512_emulated::ApplySignFlagsF);
    CompareFlagBodies<double>(SignFlagsD, SplitSignMagnitudeD, ApplySignFlagsD,
                              &kernels::avx512_emulated::ApplySignFlagsD);
}

} // namespace
