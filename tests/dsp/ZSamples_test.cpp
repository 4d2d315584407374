/*
 * Checks the kernels that turn float samples into 16- and 32-bit integers, from one channel or
 * interleaved from several, on the bodies that kt::AllBodies lists for a kernel. Fixed examples
 * come first, then interleaved output is compared with a generic conversion of each channel, which
 * shows agreement only. Last, thousands of values go through temporary files to a numpy model in a
 * separate process, which judges the conversions independently of the kernels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dsp/ZSamples.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

const float kNaNSample = std::numeric_limits<float>::quiet_NaN();

TEST(Samples, ExamplesOnEveryBody) {
    for (auto& b : kt::AllBodies(ConvertToI16SamplesF)) {
        const float src[5] = {1, -1, 2, 0.5f, -0.5f};
        int16_t dst[5];
        b.body(dst, src, 5, true, 1.0f);
        // The values fit a factor of 32765 with the fraction dropped: 0.5 gives 16382.5 and so
        // 16382. The clamp first limits 2 to 1.
        EXPECT_EQ(std::vector<int16_t>(dst, dst + 5),
                  (std::vector<int16_t>{32765, -32765, 32765, 16382, -16382}))
            << b.label;
        const float loud[1] = {1.5f};
        // With the clamp off, 1.5 gives 49147.5, cut to 49147. Keeping 16 bits leaves 49147 -
        // 65536 = -16389, so a body that saturates here fails.
        b.body(dst, loud, 1, false, 1.0f);
        EXPECT_EQ(dst[0], -16389) << b.label; // 49147 in 16 bits
    }
    for (auto& b : kt::AllBodies(ConvertToI32SamplesF)) {
        const float src[4] = {0.5f, -1, 1, kNaNSample};
        int32_t dst[4];
        // The factor is 2^31, so 0.5 gives 1073741824 and 1 gives one more than int32_t can hold.
        // NaN has to become 0.
        b.body(dst, src, 4, true, 1.0f);
        // Full scale saturates instead of wrapping to the most negative sample.
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 4),
                  (std::vector<int32_t>{1073741824, INT32_MIN, INT32_MAX, 0}))
            << b.label;
        const float beyond[3] = {3, -3, std::numeric_limits<float>::infinity()};
        // Unlike the 16-bit kernel, this one saturates even with the clamp off.
        b.body(dst, beyond, 3, false, 1.0f);
        EXPECT_EQ(std::vector<int32_t>(dst, dst + 3), (std::vector<int32_t>{INT32_MAX, INT32_MIN, INT32_MAX}))
            << b.label;
    }
    const float a[2] = {0.25f, 0.5f}, bb[2] = {-0.25f, -0.5f};
    const float* channels[2] = {a, bb};
    for (auto& b : kt::AllBodies(InterleaveToI16SamplesF)) {
        int16_t dst[4];
        b.body(dst, channels, 2, 2, true, 1.0f, 0);
        EXPECT_EQ(std::vector<int16_t>(dst, dst + 4), (std::vector<int16_t>{8191, -8191, 16382, -16382}))
            << b.label;
        // The last argument is the first frame to read: one frame from index 1 takes a[1] and
        // bb[1], written side by side.
        b.body(dst, channels, 1, 2, true, 1.0f, 1);
        EXPECT_EQ(std::vector<int16_t>(dst, dst + 2), (std::vector<int16_t>{16382, -16382})) << b.label;
        // A zero or negative frame or channel count must leave the destination alone.
        for (auto [frames, count] : {std::pair{0, 2}, {-1, 2}, {2, 0}, {2, -3}}) {
            int16_t untouched[4] = {7, 7, 7, 7};
            b.body(untouched, channels, frames, count, true, 1.0f, 0);
            EXPECT_EQ(untouched[0], 7) << b.label;
        }
    }
}

// The interleaving kernels' one-, two- and many-channel paths agree with
// converting each channel alone, at every body, for frames across the blocks.
template <class D, class F, class G>
void SmCompareInterleave(const ZKernel<F>& interleave, const ZKernel<G>& convert) {
    // Channels hold 80 samples because the longest run reads 70 frames from index 3, so up to
    // index 72.
    std::mt19937 rng(12);
    std::vector<std::vector<float>> data(5, std::vector<float>(80));
    for (auto& channel : data)
        for (float& v : channel)
            v = (float)((int)(rng() % 4001) - 2000) / 1000.0f;
    // Index 3 is where the kernels start reading, so the NaN is in frame 0 of channel 1 and even
    // the one-frame runs with two or more channels meet it.
    data[1][3] = kNaNSample;
    std::vector<const float*> channels;
    for (auto& channel : data)
        channels.push_back(channel.data());
    for (auto& b : kt::AllBodies(interleave)) {
        for (int32_t channelCount : {1, 2, 3, 5}) {
            for (int32_t frames : {1, 7, 8, 9, 17, 70}) {
                for (bool clamp : {true, false}) {
                    std::vector<D> out((size_t)frames * channelCount);
                    b.body(out.data(), channels.data(), frames, channelCount, clamp, 0.8f, 3);
                    for (int32_t c = 0; c < channelCount; ++c) {
                        std::vector<D> alone(frames);
                        // Advancing the pointer by 3 stands for the start frame 3 passed to the
                        // interleaving body.
                        convert.Bodies().generic(alone.data(), data[c].data() + 3, frames, clamp, 0.8f);
                        for (int32_t j = 0; j < frames; ++j)
                            ASSERT_EQ(out[(size_t)j * channelCount + c], alone[j])
                                << b.label << " channels " << channelCount << " frames " << frames;
                    }
                }
            }
        }
    }
}

TEST(Samples, InterleavingPathsEqualTheGeneralOne) {
    SmCompareInterleave<int16_t>(InterleaveToI16SamplesF, ConvertToI16SamplesF);
    SmCompareInterleave<int32_t>(InterleaveToI32SamplesF, ConvertToI32SamplesF);
}

std::string SmPython() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Random and edge data through every body against the numpy model of
// tests/dsp/sample_conversion_check.py.
TEST(Samples, EveryBodyMatchesTheNumpyModel) {
    // A failing import also covers a missing interpreter; either one skips the test instead of
    // failing it.
    if (std::system((SmPython() + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy missing";
    testsupport::TempFolder folder;
    std::mt19937 rng(30);
    std::vector<float> x;
    const float edges[] = {0,          -0.0f,    1,         -1,        1.0000001f, -1.0000001f, 0.99999994f,
                           2,          -2,       16,        65536,     -65537,     1e10f,       -1e10f,
                           kNaNSample, INFINITY, -INFINITY, 0x1p-149f, 0.5f,       -0.5f};
    x.assign(std::begin(edges), std::end(edges));
    for (int i = 0; i < 3000; ++i)
        x.push_back(kt::AwkwardValue<float>(rng, 10) * ((rng() & 1) ? 1e-6f : 1.0f));
    // The quotient lies between -1 and 1, so the factor 1.5 puts about a third of these values
    // beyond full scale, where clamping matters.
    for (int i = 0; i < 3000; ++i)
        x.push_back((float)((double)(int32_t)rng() / 2147483648.0) * 1.5f);
    const std::string inputs = folder.WriteFile("in.f32", std::string((const char*)x.data(), 4 * x.size()));
    const int32_t n = (int32_t)x.size();
    // Hands one body's output to the script, whose exit status is the verdict: zero means that it
    // accepts the samples.
    auto check = [&](const std::string& label, const void* out, size_t bytes, int width, bool clamp,
                     float scale) {
        const std::string outputs = folder.WriteFile("out.bin", std::string((const char*)out, bytes));
        char scaleText[64];
        // Nine significant digits bring a float back exactly, so the model can scale by the same
        // value as the kernel.
        std::snprintf(scaleText, sizeof scaleText, "%.9g", scale);
        const std::string command =
            SmPython() + " '" + TESSARAY_SOURCE_DIR + "/tests/dsp/sample_conversion_check.py' '" + inputs +
            "' '" + outputs + "' " + std::to_string(width) + " " + (clamp ? "1" : "0") + " " + scaleText;
        EXPECT_EQ(std::system(command.c_str()), 0) << label << " clamp " << clamp << " scale " << scale;
    };
    for (bool clamp : {true, false}) {
        for (float scale : {1.0f, 0.5f, 1.7f}) {
            for (auto& b : kt::AllBodies(ConvertToI16SamplesF)) {
                std::vector<int16_t> out(n);
                b.body(out.data(), x.data(), n, clamp, scale);
                check("16 " + b.label, out.data(), 2 * out.size(), 16, clamp, scale);
            }
            for (auto& b : kt::AllBodies(ConvertToI32SamplesF)) {
                std::vector<int32_t> out(n);
                b.body(out.data(), x.data(), n, clamp, scale);
                check("32 " + b.label, out.data(), 4 * out.size(), 32, clamp, scale);
            }
        }
    }
}

} // namespace
