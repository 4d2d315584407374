/*
 * Checks the swap kernels and the square matrix products for float, double and 32- and 64-bit
 * integers. The float and double tests run each body of a kernel in turn and hold it to one
 * expected result, with the label naming the body that failed. Matrices are row-major, with
 * element (i, j) at i * n + j. Buffers carry over from one call to the next inside a loop, so the
 * order of calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/ZMatrix.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

// Compares bits, since == would take -0.0 for 0.0 and would call equal NaNs different. An empty
// vector may have a null data pointer, which memcmp must not be given even for zero bytes.
bool SameWords(const std::vector<float>& u, const std::vector<float>& v) {
    return u.size() == v.size() && (u.empty() || std::memcmp(u.data(), v.data(), 4 * u.size()) == 0);
}

TEST(Matrix, SwapsMoveRawWords) {
    for (auto& b : kt::AllBodies(SwapF)) {
        for (int32_t n : {0, 1, 7, 8, 19}) {
            std::mt19937 rng((uint32_t)n);
            std::vector<float> x((size_t)n), y((size_t)n);
            for (size_t i = 0; i < x.size(); ++i) {
                x[i] = kt::AwkwardValue<float>(rng, 50);
                y[i] = kt::AwkwardValue<float>(rng, 50);
            }
            // Ensures a negative zero in every non-empty run; a swap that lost its sign would
            // still pass a comparison with ==.
            if (n > 0) x[0] = -0.0f;
            std::vector<float> x0 = x, y0 = y;
            b.body(x.data(), y.data(), n);
            EXPECT_TRUE(SameWords(x, y0)) << b.label << " " << n;
            EXPECT_TRUE(SameWords(y, x0)) << b.label << " " << n;
            b.body(x.data(), x.data(), n); // with itself: unchanged
            EXPECT_TRUE(SameWords(x, y0)) << b.label << " " << n;
        }
    }
    std::vector<double> p = {1, -0.0, 3}, q = {4, 5, std::numeric_limits<double>::quiet_NaN()};
    for (auto& b : kt::AllBodies(SwapD)) {
        b.body(p.data(), q.data(), 3);
        EXPECT_TRUE(std::isnan(p[2]) && std::signbit(q[1])) << b.label;
        // Swaps back, so that the next body starts from the same p and q; without it p[2] would
        // end as 3 and not as NaN.
        b.body(p.data(), q.data(), 3);
    }
    int32_t i1[2] = {1, 2}, i2[2] = {3, 4};
    SwapI32(i1, i2, 2);
    EXPECT_EQ(i1[0], 3);
    EXPECT_EQ(i2[1], 2);
    SwapI32(i1, i2, -1);
    EXPECT_EQ(i1[0], 3);
}

TEST(Matrix, ProductsOnEveryBody) {
    const int32_t n = 11;
    std::mt19937 rng(2);
    std::vector<double> a(n * n), identity(n * n, 0.0), out(n * n);
    // Multiples of 1/16 from -6 to 6.4375, so products with 0 and 1 and their sums are exact, and
    // fused and unfused bodies must both return a itself.
    for (auto& v : a)
        v = (double)(int)(rng() % 200) / 16 - 6;
    for (int32_t i = 0; i < n; ++i)
        identity[(size_t)(i * n + i)] = 1;
    for (auto& b : kt::AllBodies(MatrixMultiplyD)) {
        b.body(out.data(), a.data(), identity.data(), n);
        EXPECT_EQ(out, a) << b.label;
        b.body(out.data(), identity.data(), a.data(), n);
        EXPECT_EQ(out, a) << b.label;
        const double x[1] = {3}, y[1] = {-2};
        b.body(out.data(), x, y, 1);
        EXPECT_EQ(out[0], -6) << b.label;
        // A destination with no elements beside a guard page: an order of 0 or -3 must not write
        // even one value.
        kt::GuardedRegion region(64);
        b.body(region.Place<double>(0, true), x, y, 0);
        b.body(region.Place<double>(0, true), x, y, -3);
    }
    // 2 x 2 by hand, and integers that wrap.
    const float fa[4] = {1, 2, 3, 4}, fb[4] = {5, 6, 7, 8};
    for (auto& b : kt::AllBodies(MatrixMultiplyF)) {
        float fo[4];
        b.body(fo, fa, fb, 2);
        EXPECT_EQ(std::vector<float>(fo, fo + 4), (std::vector<float>{19, 22, 43, 50})) << b.label;
    }
    // 65536 * 65536 is 2^32, which leaves 0 in the low 32 bits.
    const int32_t big[1] = {65536};
    int32_t io[1];
    MatrixMultiplyI32(io, big, big, 1);
    EXPECT_EQ(io[0], 0);
}

// Per element: the generic body rounds each product, the wide body fuses.
template <class T, class F> void CompareProducts(const ZKernel<F>& kernel) {
    for (int32_t n : {2, 3, 7, 8, 9, 17}) {
        std::mt19937 rng((uint32_t)n);
        std::uniform_real_distribution<double> uniform(-1, 1);
        std::vector<T> a((size_t)(n * n)), b((size_t)(n * n)), ref(a.size()), out(a.size());
        for (auto& v : a)
            v = (T)uniform(rng);
        for (auto& v : b)
            v = (T)uniform(rng);
        kernel.Bodies().generic(ref.data(), a.data(), b.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) {
                // Two running sums over the same k: plain rounds the product and then the sum,
                // fused rounds once per step. Addition of floats depends on order, so exact
                // equality holds a body to k = 0, 1, 2 and so on.
                T plain = 0, fused = 0;
                for (int32_t k = 0; k < n; ++k) {
                    const T product = a[(size_t)(i * n + k)] * b[(size_t)(k * n + j)];
                    plain = plain + product;
                    fused = std::fma(a[(size_t)(i * n + k)], b[(size_t)(k * n + j)], fused);
                }
                ASSERT_EQ(ref[(size_t)(i * n + j)], plain) << n;
                for (auto& w : kt::WideBodies(kernel)) {
                    w.body(out.data(), a.data(), b.data(), n);
                    ASSERT_EQ(out[(size_t)(i * n + j)], fused) << w.label << " " << n;
                }
            }
        }
    }
}

TEST(Matrix, EachBodyAccumulatesInIncreasingOrder) {
    CompareProducts<float>(MatrixMultiplyF);
    CompareProducts<double>(MatrixMultiplyD);
}

TEST(Matrix, SixtyFourBitMembersWrap) {
    int64_t a[2] = {1, INT64_MIN}, b[2] = {-0, 7};
    SwapI64(a, b, 2);
    EXPECT_EQ(a[1], 7);
    EXPECT_EQ(b[1], INT64_MIN);
    SwapI64(a, a, 2);
    EXPECT_EQ(a[1], 7);
    // 2^32 needs the upper half of the word: a product built from the low 32 bits alone would give
    // 0 for 2^32 * 3.
    const int64_t big[1] = {int64_t(1) << 32}, three[1] = {3};
    int64_t out[1];
    MatrixMultiplyI64(out, big, big, 1); // 2^64 wraps to 0
    EXPECT_EQ(out[0], 0);
    MatrixMultiplyI64(out, big, three, 1);
    EXPECT_EQ(out[0], int64_t(3) << 32);
    const int64_t m[4] = {1, 2, 3, 4}, identity[4] = {1, 0, 0, 1};
    int64_t product[4];
    MatrixMultiplyI64(product, m, identity, 2);
    EXPECT_EQ(std::vector<int64_t>(product, product + 4), std::vector<int64_t>(m, m + 4));
    // First row times m: 1 * 1 + 2 * 3 = 7 and 1 * 2 + 2 * 4 = 10. The call with order 0 below
    // must leave that 7 in place.
    MatrixMultiplyI64(product, m, m, 2);
    EXPECT_EQ(std::vector<int64_t>(product, product + 4), (std::vector<int64_t>{7, 10, 15, 22}));
    MatrixMultiplyI64(product, m, m, 0);
    EXPECT_EQ(product[0], 7);
}

} // namespace
