/*
 * Checks kernels that change, extract or limit the signs and sizes of integer arrays, for 32-bit
 * and 64-bit elements through one set of typed tests. A macro fills the traits that lead from an
 * operation to its kernel for each width. The first test works through edge cases by hand, often
 * reusing one kernel's output as the next one's input or expected value, so the order of its steps
 * matters. The second compares the wide bodies of ZeroNegatives with the generic one, in place and
 * at shifted destinations; the last covers the sign-bit toggle, used here for 32 bits only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZIntSigns.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

template <class T> struct SgTyped : testing::Test {};
using SgTypes = testing::Types<int32_t, int64_t>;
TYPED_TEST_SUITE(SgTyped, SgTypes);

template <class T> struct SgKernels;
// The suffix S is pasted onto each kernel name, so NegateInPlace##S becomes NegateInPlaceI32 or
// NegateInPlaceI64. Both specialisations thus offer the same operations, and a kernel added here
// must exist in both widths.
#define TZ_SG_KERNELS(S)                                                                                     \
    static auto& NegateInPlace() {                                                                           \
        return NegateInPlace##S;                                                                             \
    }                                                                                                        \
    static auto& Negate() {                                                                                  \
        return Negate##S;                                                                                    \
    }                                                                                                        \
    static auto& OneMinusInPlace() {                                                                         \
        return OneMinusInPlace##S;                                                                           \
    }                                                                                                        \
    static auto& OneMinus() {                                                                                \
        return OneMinus##S;                                                                                  \
    }                                                                                                        \
    static auto& SignFlags() {                                                                               \
        return SignFlags##S;                                                                                 \
    }                                                                                                        \
    static auto& Split() {                                                                                   \
        return SplitSignMagnitude##S;                                                                        \
    }                                                                                                        \
    static auto& Apply() {                                                                                   \
        return ApplySignFlags##S;                                                                            \
    }                                                                                                        \
    static auto& Replace() {                                                                                 \
        return ReplaceSmall##S;                                                                              \
    }                                                                                                        \
    static auto& ReplaceInPlace() {                                                                          \
        return ReplaceSmallInPlace##S;                                                                       \
    }                                                                                                        \
    static auto& SubtractFrom() {                                                                            \
        return SubtractFromScalar##S;                                                                        \
    }                                                                                                        \
    static auto& ZeroBelow() {                                                                               \
        return ZeroBelow##S;                                                                                 \
    }                                                                                                        \
    static auto& ZeroNegatives() {                                                                           \
        return ZeroNegatives##S;                                                                             \
    }                                                                                                        \
    static auto& Clamp() {                                                                                   \
        return ClampArray##S;                                                                                \
    }                                                                                                        \
    static auto& Symmetric() {                                                                               \
        return ClampSymmetric##S;                                                                            \
    }                                                                                                        \
    static auto& SymmetricArray() {                                                                          \
        return ClampSymmetricArray##S;                                                                       \
    }
template <> struct SgKernels<int32_t> { TZ_SG_KERNELS(I32) };
template <> struct SgKernels<int64_t> { TZ_SG_KERNELS(I64) };
#undef TZ_SG_KERNELS

TYPED_TEST(SgTyped, EdgeCasesWrapAndKeepTheirOrder) {
    using T = TypeParam;
    using K = SgKernels<T>;
    using V = std::vector<T>;
    const T lowest = std::numeric_limits<T>::min();
    V out(3);
    const V extremes = {lowest, 0, 1};
    // Negating the most negative value wraps back to itself, as its positive counterpart does not
    // fit the type.
    K::Negate()(out.data(), extremes.data(), 3);
    EXPECT_EQ(out, (V{lowest, 0, -1}));
    V values = extremes;
    K::NegateInPlace()(values.data(), 3);
    // out still holds the result of Negate, so this checks that the in-place kernel gives the same
    // values; the OneMinus pair below works the same way.
    EXPECT_EQ(values, out);
    K::OneMinus()(out.data(), extremes.data(), 3);
    EXPECT_EQ(out, (V{(T)(lowest + 1), 1, 0})); // 1 - lowest wraps
    values = extremes;
    K::OneMinusInPlace()(values.data(), 3);
    EXPECT_EQ(values, out);

    const V split = {-3, 0, 4};
    std::vector<uint8_t> flags(3), signs(3);
    V magnitude(3);
    // The two flag kernels differ at zero: Split sets the flag for -3 and 0, while SignFlags sets
    // it only for -3.
    K::Split()(flags.data(), magnitude.data(), split.data(), 3);
    K::SignFlags()(signs.data(), split.data(), 3);
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(magnitude, (V{3, 0, 4}));
    EXPECT_EQ(signs, (std::vector<uint8_t>{1, 0, 0}));
    // Applying the flags undoes the split. The flag on zero does no harm, because negating 0 gives
    // 0.
    K::Apply()(out.data(), magnitude.data(), flags.data(), 3);
    EXPECT_EQ(out, split);
    flags[2] = 7; // any non-zero flag counts
    K::Apply()(out.data(), magnitude.data(), flags.data(), 3);
    EXPECT_EQ(out[2], -4);
    V inPlace = {lowest, -5, 5};
    // The magnitudes go straight back over their source, so each sign must be taken before its
    // element is overwritten. The most negative value again stays as it is.
    K::Split()(flags.data(), inPlace.data(), inPlace.data(), 3);
    EXPECT_EQ(inPlace, (V{lowest, 5, 5}));

    const V small = {-1, 2, -3};
    // Values whose magnitude is below 2 become 9: -1 is replaced, 2 itself is kept, and -3 keeps
    // its sign.
    K::Replace()(out.data(), small.data(), 3, 2, 9);
    EXPECT_EQ(out, (V{9, 2, -3}));
    values = {-1, 2, lowest};
    K::ReplaceInPlace()(values.data(), 3, 2, 9);
    EXPECT_EQ(values, (V{9, 2, 9})); // lowest's magnitude is itself, below 2
    // Each element is taken away from the scalar: 10 - (-1) = 11, 10 - 2 = 8 and 10 - (-3) = 13.
    K::SubtractFrom()(out.data(), small.data(), 3, 10);
    EXPECT_EQ(out, (V{11, 8, 13}));

    const V mixed = {-2, 0, 3, lowest};
    V below(4), zeroed(4);
    // ZeroBelow with a threshold of 0 gives {0, 0, 3, 0}, which serves as the expected result for
    // each body of ZeroNegatives.
    K::ZeroBelow()(below.data(), mixed.data(), 4, 0);
    for (auto& b : kt::AllBodies(K::ZeroNegatives())) {
        b.body(zeroed.data(), mixed.data(), 4);
        EXPECT_EQ(zeroed, below) << b.label;
    }
    // The bounds are crossed, low 5 above high 1, and the low bound wins because it is applied
    // last: -1 stays -1 under the high bound and is then raised to 5. Swapping the two steps would
    // give 1 everywhere.
    K::Clamp()(out.data(), small.data(), 3, 5, 1);
    EXPECT_EQ(out, (V{5, 5, 5}));
    // A negative limit crosses the bounds in the same way: the low bound is -(-2) = 2 and the high
    // one is -2, so each element ends at 2.
    K::Symmetric()(out.data(), small.data(), 3, -2);
    EXPECT_EQ(out, (V{2, 2, 2}));
    K::Symmetric()(out.data(), small.data(), 3, 2);
    EXPECT_EQ(out, (V{-1, 2, -2}));
    // Each element has its own limit: -1 within 0 gives 0, 2 within 1 gives 1, and -3 already lies
    // within 5.
    const V limits = {0, 1, 5};
    K::SymmetricArray()(out.data(), small.data(), 3, limits.data());
    EXPECT_EQ(out, (V{0, 1, -3}));

    // A count of 0 or below writes nothing.
    V untouched = {4, 4, 4};
    for (int32_t count : {0, -2}) {
        K::Negate()(untouched.data(), small.data(), count);
        K::SymmetricArray()(untouched.data(), small.data(), count, limits.data());
        // The threshold of 100 would turn each 4 into 0 if any element were processed.
        K::ReplaceInPlace()(untouched.data(), count, 100, 0);
    }
    EXPECT_EQ(untouched, (V{4, 4, 4}));
}

TYPED_TEST(SgTyped, ZeroNegativesBodiesAgree) {
    using T = TypeParam;
    std::mt19937_64 rng(3);
    for (int32_t n : kt::ComparisonCounts()) {
        // A count of zero or below gives an empty vector, while the bodies still receive the
        // original n.
        std::vector<T> src(n > 0 ? n : 0);
        for (T& v : src)
            v = (T)rng();
        // Random values hardly ever hit the most negative one, so it is planted by hand; the check
        // on n keeps index 1 inside the vector.
        if (n > 2) src[1] = std::numeric_limits<T>::min();
        std::vector<T> ref(src.size(), 5), out(src.size(), 5);
        auto& kernel = SgKernels<T>::ZeroNegatives();
        kernel.Bodies().generic(ref.data(), src.data(), n);
        for (auto& w : kt::WideBodies(kernel)) {
            w.body(out.data(), src.data(), n);
            ASSERT_EQ(out, ref) << w.label << " " << n;
            // Source and destination are the same array here, so a body must not store over
            // elements it still has to load.
            std::vector<T> inPlace = src;
            w.body(inPlace.data(), inPlace.data(), n);
            ASSERT_EQ(inPlace, ref) << w.label << " " << n;
        }
    }
    // A destination at every element offset from a vector boundary, long
    // enough for the unrolled steps: the head runs up to the boundary.
    std::vector<T> src(203), ref(203);
    for (T& v : src)
        v = (T)rng();
    auto& kernel = SgKernels<T>::ZeroNegatives();
    kernel.Bodies().generic(ref.data(), src.data(), 203);
    // The alignment makes offset 0 a 32-byte boundary. The largest offset ends at 7 + 203 = 210,
    // so the element behind the range, which is checked below, still lies inside the 220.
    alignas(32) T out[220];
    // Eight 32-bit elements fill 32 bytes, so these offsets reach each position; for 64-bit
    // elements, 4 to 7 repeat the positions of 0 to 3.
    for (int32_t offset = 0; offset < 8; ++offset)
        for (auto& w : kt::WideBodies(kernel)) {
            // The refill with 5 removes the previous body's output and marks the elements on both
            // sides of the range.
            std::fill(std::begin(out), std::end(out), (T)5);
            w.body(out + offset, src.data(), 203);
            ASSERT_TRUE(std::equal(ref.begin(), ref.end(), out + offset)) << w.label << " " << offset;
            // The elements just behind and just before the range must still be 5, which catches a
            // head or tail step that writes one too many.
            ASSERT_EQ(out[offset + 203], (T)5) << w.label << " " << offset;
            // Offset 0 has no element in front of it to look at.
            if (offset > 0) {
                ASSERT_EQ(out[offset - 1], (T)5) << w.label << " " << offset;
            }
        }
}

TEST(IntSigns, ToggleSignBitFlipsOnlyTheTopBit) {
    std::vector<int32_t> v = {0, -1, INT32_MIN, INT32_MAX, 5};
    ToggleSignBitI32(v.data(), 5);
    // Flipping the top bit swaps 0 with INT32_MIN and -1 with INT32_MAX. The last value is
    // INT32_MIN + 5, written so that no step of the expression overflows.
    EXPECT_EQ(v, (std::vector<int32_t>{INT32_MIN, INT32_MAX, 0, -1, 5 - INT32_MAX - 1}));
    // With a count of 0 the first element keeps its flipped value; a second toggle would bring it
    // back to 0.
    ToggleSignBitI32(v.data(), 0);
    EXPECT_EQ(v[0], INT32_MIN);
}

} // namespace
