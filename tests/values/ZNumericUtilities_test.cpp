/*
 * Tests small helpers that stand apart from one another: contrast colours, decibel labels, arrays
 * that keep a few elements inside themselves, logarithmic frequency points, FIR kernel preparation
 * and an array of caption holders. Each test builds its own objects, so their order does not
 * matter. The kernel transform is checked against known values for a three-tap low-pass and,
 * through a text file handed to a Python script, against numpy; without numpy that second test is
 * skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "values/ZCaptionPtrArray.h"
#include "values/ZColorPair.h"
#include "values/ZDoubleArray.h"
#include "values/ZLogFrequencyGrid.h"
#include "values/ZPeriodicFIR.h"

namespace {

// A colour whose largest channel is 128 turns black, while a darker one is scaled until that
// channel reaches 255. So (100, 50, 0) times 2.55 gives (255, 127, 0), with 127.5 cut down, and
// (1, 2, 3) times 85 gives (85, 170, 255).
TEST(ZColorPair, ContrastingColours) {
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0x80800000, 0x80000000}, // red at 128: black, alpha kept
        {0xFF643200, 0xFFFF7F00}, // (100, 50, 0): brightened, hue kept
        {0x12000000, 0x12FFFFFF}, // black: white
        {0x00010203, 0x0055AAFF}, {0xFF7F7F7F, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        ZColor color(c.in);
        GetContrastingColor(color);
        EXPECT_EQ(color.value, c.out) << std::hex << c.in;
    }
    ZColorPair pair(ZColor(0x80FF0000), ZColor(0xFF00FF00));
    EXPECT_FALSE(pair.IsUniform());
    // The first alpha becomes 128 * 1.5 = 192, or 0xC0; the second is already 255 and stays there.
    pair.ScaleAlpha(1.5f);
    EXPECT_EQ(pair.GetFirstColor().value, 0xC0FF0000u);
    EXPECT_EQ(pair.GetSecondColor().value, 0xFF00FF00u);
    pair.ScaleAlpha(-1.0f);
    EXPECT_EQ(pair.GetFirstColor().A(), 0);
    ZColorPair nan(ZColor(0x80FFFFFF), ZColor(0x80FFFFFF));
    EXPECT_TRUE(nan.IsUniform());
    nan.ScaleAlpha(std::nanf(""));
    EXPECT_EQ(nan.first.value, 0x00FFFFFFu);
}

TEST(FormatDecibelLabel, SignAndTwoDecimals) {
    EXPECT_EQ(FormatDecibelLabel(3).ToStdString(), "+3.00 dB");
    EXPECT_EQ(FormatDecibelLabel(-6.0206).ToStdString(), "-6.02 dB");
    EXPECT_EQ(FormatDecibelLabel(0).ToStdString(), "0.00 dB");
}

TEST(ZDoubleArray, SortsStablyWithinTheTolerance) {
    ZDoubleArray a;
    for (double v : {0.3, 0.1, 0.2})
        a.Add(v);
    a.Sort();
    EXPECT_EQ(std::vector<double>(a.Data(), a.Data() + 3), (std::vector<double>{0.1, 0.2, 0.3}));

    // Values 1e-12 apart keep the order they came in, values further apart sort.
    ZDoubleArray b;
    for (double v : {1.0 + 1e-12, 1.0, 0.5, 1.0 + 2e-12, 1.0 - 1e-12, 2.0, 1.0 - 1e-9})
        b.Add(v);
    b.Sort();
    const double expected[] = {0.5, 1.0 - 1e-9, 1.0 + 1e-12, 1.0, 1.0 + 2e-12, 1.0 - 1e-12, 2.0};
    for (int32_t i = 0; i < b.Count(); ++i)
        EXPECT_EQ(b[i], expected[i]) << i;

    // Many values, in and beyond the inner storage.
    ZDoubleArray big;
    std::vector<double> reference;
    for (int32_t i = 0; i < 30000; ++i) {
        // 10007 is prime and does not divide 7919, so the values run through 0 to 10006 in
        // scattered order about three times. Duplicates are identical, so the unstable std::sort
        // gives a valid reference.
        const double v = std::fmod(i * 7919.0, 10007.0);
        big.Add(v);
        reference.push_back(v);
    }
    big.Sort();
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(std::vector<double>(big.Data(), big.Data() + big.Count()), reference);
}

TEST(ZInlineArray, MovesBetweenInnerAndHeapStorage) {
    ZDoubleArray a;
    EXPECT_EQ(a.Capacity(), 0);
    // Inside the object a reservation is taken as asked. The ninth value exceeds the eight inner
    // places, and heap capacity then goes up to a power of two: 9 to 16, 40 to 64.
    a.Reserve(5);
    EXPECT_EQ(a.Capacity(), 5);
    EXPECT_TRUE(a.IsInner());
    for (int i = 0; i < 9; ++i)
        a.Add(i);
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_FALSE(a.IsInner());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Data()) % 32, 0u);
    a.Reserve(40);
    EXPECT_EQ(a.Capacity(), 64);
    EXPECT_EQ(a[8], 8.0);
    a.SetCapacity(8); // back inside, the first 8 kept
    EXPECT_TRUE(a.IsInner());
    EXPECT_EQ(a.Count(), 8);
    EXPECT_EQ(a[7], 7.0);
    a.SetCapacity(0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Count(), 0);

    ZChannelPointerArray channels;
    float left = 0, right = 0, extra = 0;
    channels.Add(&left);
    channels.Add(&right);
    EXPECT_TRUE(channels.IsInner());
    // Only two pointers fit inside, so the third moves them to the heap.
    channels.Add(&extra);
    EXPECT_EQ(channels.Capacity(), 4);
    channels.Resize(2);
    channels.Compact();
    EXPECT_TRUE(channels.IsInner());
    EXPECT_EQ(channels.Capacity(), 2);
    EXPECT_EQ(channels[1], &right);
}

// Neighbouring points differ by an equal ratio, so the middle one is 20 * sqrt(1000), about
// 632.46. The density is points over decades, 3 / 3 = 1, not gaps over decades.
TEST(ZLogFrequencyGrid, SpacesPointsEvenlyInLog) {
    ZLogFrequencyGrid grid;
    grid.Set(3, 20, 20000);
    // ASSERT ends the test on a wrong size, before the indexing below could run past the end.
    ASSERT_EQ(grid.points.size(), 3u);
    EXPECT_FLOAT_EQ(grid.points[0], 20);
    EXPECT_NEAR(grid.points[1], 632.46, 0.01);
    EXPECT_FLOAT_EQ(grid.points[2], 20000);
    EXPECT_DOUBLE_EQ(grid.pointsPerDecade, 1.0);
    // The 0 is a marker that a rebuild would overwrite; it survives because a difference of 1e-11
    // counts as no change.
    grid.points[1] = 0; // an unchanged set keeps everything
    grid.Set(3, 20 + 1e-11, 20000);
    EXPECT_EQ(grid.points[1], 0);

    grid.Set(1, 100, 1000);
    ASSERT_EQ(grid.points.size(), 1u);
    EXPECT_EQ(grid.points[0], 100.0f);
    grid.Set(0, 100, 1000);
    EXPECT_TRUE(grid.points.empty());
    grid.Set(-5, 100, 1000);
    EXPECT_TRUE(grid.points.empty());
    EXPECT_EQ(grid.count, 0);
}

TEST(ZPeriodicFIR, PreparesTheWorkingLength) {
    const float taps[] = {0.25f, 0.5f, 0.25f};
    ZPeriodicFIR fir;
    fir.SetKernel(taps, 1);
    // The working length is the block plus the half length on both sides, 10 + 2 * 1 = 12; with a
    // transform it goes up to the next power of two, 16. transformLength stays 0 until a transform
    // is asked for.
    EXPECT_EQ(fir.PrepareBlock(10, false), 12);
    EXPECT_EQ(fir.transformLength, 0);
    EXPECT_EQ(fir.PrepareBlock(10, true), 16);
    EXPECT_EQ(fir.transformLength, 16);
    EXPECT_GE(fir.work.size(), 16u);
    // The transform of a low-pass: DC gain 1, Nyquist gain 0.
    EXPECT_FLOAT_EQ(fir.kernelTransform[0], 1.0f);
    // Element 1 holds the Nyquist value, 0.25 - 0.5 + 0.25 = 0, next to the DC sum in element 0.
    EXPECT_NEAR(fir.kernelTransform[1], 0.0f, 1e-7);
    ZPeriodicFIR unit;
    const float one[] = {1.0f};
    unit.SetKernel(one, 0);
    EXPECT_EQ(unit.PrepareBlock(1, true), 1);
    EXPECT_EQ(unit.PrepareBlock(2, true), 2);
    EXPECT_EQ(unit.PrepareBlock(3, true), 4);
}

// Debian's interpreter, which sees python3-numpy, before any other on the path.
std::string Python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// The kernel transform against numpy's real FFT of the zero-padded taps.
TEST(ZPeriodicFIR, KernelTransformMatchesNumpy) {
    if (std::system((Python() + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy missing";
    testsupport::TempFolder folder;
    for (int32_t half : {0, 3, 20}) {
        std::vector<float> taps;
        // The longer kernels are not symmetric, so reversed taps would show up in the transform.
        for (int32_t i = 0; i < 2 * half + 1; ++i)
            taps.push_back(std::cos(0.3f * i) / (1.0f + i));
        ZPeriodicFIR fir;
        fir.SetKernel(taps.data(), half);
        const int32_t length = fir.PrepareBlock(50, true);
        std::ostringstream text;
        // Nine significant digits carry a float through text unchanged. The file holds three
        // lines: length, taps, transform.
        text.precision(9);
        text << length << "\n";
        for (float t : taps)
            text << t << " ";
        text << "\n";
        for (int32_t i = 0; i < length; ++i)
            text << fir.kernelTransform[i] << " ";
        text << "\n";
        const std::string file = folder.WriteFile("transform" + std::to_string(half) + ".txt", text.str());
        const std::string command =
            Python() + " '" + TESSARAY_SOURCE_DIR + "/tests/values/fir_transform_check.py' '" + file + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << "half length " << half;
    }
}

TEST(ZCaptionPtrArray, ClearDestroysOrDetaches) {
    ZCaptionPtr shared(ZString("shared"));
    ZCaptionPtrArray owned;
    owned.Add(std::make_unique<ZCaptionPtr>(shared));
    owned.Add(std::make_unique<ZCaptionPtr>(shared));
    EXPECT_EQ(shared.ShareCount(), 3);
    // Both holders are destroyed, leaving one share, but the array keeps its storage.
    owned.Clear(false, false);
    EXPECT_EQ(shared.ShareCount(), 1);
    EXPECT_EQ(owned.Count(), 0);
    EXPECT_GT(owned.Capacity(), 0);

    auto keeper = std::make_unique<ZCaptionPtr>(shared);
    ZCaptionPtrArray borrowed;
    // Two unique_ptrs now own the same holder, so the Clear that follows must let go of it without
    // deleting; otherwise keeper would delete it a second time.
    borrowed.Add(std::unique_ptr<ZCaptionPtr>(keeper.get()));
    borrowed.Clear(true, true);
    EXPECT_EQ(borrowed.Count(), 0);
    EXPECT_EQ(borrowed.Capacity(), 0);
    EXPECT_EQ(shared.ShareCount(), 2); // the detached holder lives on with its owner
    EXPECT_EQ(keeper->Get().text.ToStdString(), "shared");
}

} // namespace
