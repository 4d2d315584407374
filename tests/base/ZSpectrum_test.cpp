/*
 * Compares ZFFT's forward transform with a directly summed DFT, then checks the round trip with
 * and without scaling, then sizes and release. SetSize comes before a transform because it fixes
 * the length worked on. The spectrum of n real samples fits into n floats: slots 0 and 1 hold the
 * real parts of bins 0 and n / 2, and the pairs after them hold bins 1 to n / 2 - 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "base/ZException.h"
#include "base/ZFFT.h"

namespace {

std::vector<std::complex<double>> NaiveDft(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    // Taking j * k modulo n keeps the angle below one turn without changing the term: n = 8, j =
    // 3, k = 5 gives 7/8 of a turn instead of 15/8.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += (double)x[j] * std::polar(1.0, -2 * M_PI * (double)(j * k % n) / n);
    return out;
}

TEST(ZFFT, ForwardMatchesTheDftInThePackedLayout) {
    for (int order = 1; order <= 10; ++order) {
        const int n = 1 << order;
        std::vector<float> x(n);
        uint32_t seed = 12345;
        for (auto& v : x) {
            seed = seed * 1103515245 + 12345;
            // The remainder runs from 0 to 2000, so the samples lie between -1 and 1.
            v = (float)((seed >> 8) % 2001) / 1000.0f - 1.0f;
        }
        const auto want = NaiveDft(x);
        ZFFT fft;
        fft.SetSize(n);
        ASSERT_EQ(fft.GetOrder(), order);
        std::vector<float> packed(x);
        fft.Forward(packed.data(), packed.data());
        const double tol = 1e-4 * n;
        // For real input bins 0 and n / 2 have no imaginary part, which is why two real parts can
        // share the first pair. With n = 2 the loop below does not run.
        EXPECT_NEAR(packed[0], want[0].real(), tol);
        EXPECT_NEAR(packed[1], want[n / 2].real(), tol);
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(packed[2 * k], want[k].real(), tol) << n << " " << k;
            EXPECT_NEAR(packed[2 * k + 1], want[k].imag(), tol) << n << " " << k;
        }
    }
}

TEST(ZFFT, InverseScalesOnlyWhenAsked) {
    const int n = 64;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.3f * i) + 0.25f * (i % 5);
    for (bool normalize : {false, true}) {
        ZFFT fft(normalize);
        fft.SetSize(n);
        std::vector<float> spectrum(n), back(n);
        fft.Forward(x.data(), spectrum.data());
        fft.Inverse(spectrum.data(), back.data());
        // Without normalizing, the round trip multiplies the samples by n, here 64.
        const double scale = normalize ? 1.0 : n;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], x[i] * scale, 1e-4 * scale) << i;
    }
}

TEST(ZFFT, SizesAndRelease) {
    ZFFT fft;
    EXPECT_EQ(fft.GetLength(), 0);
    // The length is the largest power of two that fits, 2^9 = 512, while GetSize still gives the
    // requested 1000.
    fft.SetSize(1000);
    EXPECT_EQ(fft.GetSize(), 1000);
    EXPECT_EQ(fft.GetOrder(), 9);
    EXPECT_EQ(fft.GetLength(), 512);
    fft.SetSize(1);
    EXPECT_EQ(fft.GetOrder(), 0);
    float one = 3.5f;
    fft.Forward(&one, &one);
    EXPECT_EQ(one, 3.5f);
    fft.SetSize(2);
    float two[2] = {3, 1};
    fft.Forward(two, two);
    EXPECT_EQ(two[0], 4);
    EXPECT_EQ(two[1], 2);
    // After a release the same size builds a new plan instead of running
    // without one.
    fft.Release();
    EXPECT_EQ(fft.GetLength(), 0);
    fft.SetSize(2);
    EXPECT_EQ(fft.GetLength(), 2);
}

} // namespace
