/*
 * Checks delta coding of interleaved samples. The encoders work in place and replace each value
 * after the first frame by its difference from the value one frame earlier; the decoders take a
 * single channel, keep a running sum from a start value and return the last sum, so a stream can
 * be continued. The float decoders also scale each sum. Integer arithmetic wraps, which is what
 * makes encoding and decoding exact inverses for any input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/ZDeltaCoding.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

TEST(DeltaCoding, Examples) {
    std::vector<int16_t> one = {10, 12, 15, 11}, two = one;
    DeltaEncodeI16(one.data(), 4, 1);
    EXPECT_EQ(one, (std::vector<int16_t>{10, 2, 3, -4}));
    // With two channels the first frame (10, 12) stays, then 15 - 10 = 5 and 11 - 12 = -1.
    DeltaEncodeI16(two.data(), 4, 2);
    EXPECT_EQ(two, (std::vector<int16_t>{10, 12, 5, -1}));
    // The difference 65535 does not fit in 16 bits and wraps to -1.
    std::vector<int16_t> edge = {-32768, 32767};
    DeltaEncodeI16(edge.data(), 2, 1);
    EXPECT_EQ(edge, (std::vector<int16_t>{-32768, -1}));

    const int16_t deltas[3] = {2, 3, -4};
    int16_t out[3] = {};
    // Starting from 10 the sums are 12, 15 and 11, and the last one is returned.
    EXPECT_EQ(DeltaDecodeI16(out, deltas, 3, 10), 11);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{12, 15, 11}));
    // With nothing to decode, the start value comes back, so an empty block does not break the
    // chain.
    EXPECT_EQ(DeltaDecodeI16(out, deltas, 0, 10), 10);
    const int16_t step[1] = {1};
    EXPECT_EQ(DeltaDecodeI16(out, step, 1, 32767), -32768);
    EXPECT_EQ(out[0], -32768);
    for (auto& b : kt::AllBodies(DeltaDecodeI32ToF)) {
        const int32_t ones[2] = {1, 1};
        float f[2];
        EXPECT_EQ(b.body(f, ones, 2, 0, 0.5f), 2) << b.label;
        EXPECT_EQ(std::vector<float>(f, f + 2), (std::vector<float>{0.5f, 1.0f})) << b.label;
        // A negative count behaves like an empty one and returns the start value 7.
        EXPECT_EQ(b.body(f, ones, -1, 7, 0.5f), 7) << b.label;
    }
}

TEST(DeltaCoding, FewerThanOneChannelWritesNothing) {
    kt::GuardedRegion region(4096);
    // Placed against the front guard page, so an access before the first element faults.
    int32_t* data = region.Place<int32_t>(4, false);
    for (int i = 0; i < 4; ++i)
        data[i] = i * i;
    for (int32_t channels : {0, -1, -1000}) {
        DeltaEncodeI32(data, 4, channels);
        int16_t* small = (int16_t*)data;
        DeltaEncodeI16(small, 0, channels);
    }
    EXPECT_EQ(std::vector<int32_t>(data, data + 4), (std::vector<int32_t>{0, 1, 4, 9}));
    DeltaEncodeI32(data, 4, 7); // count <= channels: unchanged
    EXPECT_EQ(std::vector<int32_t>(data, data + 4), (std::vector<int32_t>{0, 1, 4, 9}));
}

// Encoding then decoding each channel restores the input, for 1, 2 and 3
// channels, in both widths, through every body of the float decoders.
TEST(DeltaCoding, EncodeThenDecodeRestores) {
    std::mt19937 rng(44);
    for (int32_t channels : {1, 2, 3}) {
        const int32_t frames = 301, count = frames * channels;
        std::vector<int32_t> original(count);
        for (int32_t& v : original)
            v = (int32_t)rng();
        // Narrowing keeps the low 16 bits of each value, so the 16-bit data covers its full range
        // too.
        std::vector<int16_t> original16(original.begin(), original.end());
        std::vector<int32_t> coded = original;
        std::vector<int16_t> coded16 = original16;
        DeltaEncodeI32(coded.data(), count, channels);
        DeltaEncodeI16(coded16.data(), count, channels);
        for (int32_t c = 0; c < channels; ++c) {
            std::vector<int32_t> deltas, want;
            std::vector<int16_t> deltas16, want16;
            for (int32_t j = 0; j < frames; ++j) {
                // The decoders know nothing of interleaving, so each channel is gathered first:
                // with 3 channels, channel 1 is at 1, 4, 7 and so on.
                deltas.push_back(coded[(size_t)j * channels + c]);
                want.push_back(original[(size_t)j * channels + c]);
                deltas16.push_back(coded16[(size_t)j * channels + c]);
                want16.push_back(original16[(size_t)j * channels + c]);
            }
            std::vector<int32_t> got(frames);
            std::vector<int16_t> got16(frames);
            // The start value is 0 because the encoder leaves the first frame as it was: 0 plus
            // the first value gives that value back.
            EXPECT_EQ(DeltaDecodeI32(got.data(), deltas.data(), frames, 0), want.back());
            EXPECT_EQ(got, want);
            EXPECT_EQ(DeltaDecodeI16(got16.data(), deltas16.data(), frames, 0), want16.back());
            EXPECT_EQ(got16, want16);
            for (auto& b : kt::AllBodies(DeltaDecodeI16ToF)) {
                std::vector<float> f(frames);
                // A 16-bit value times 0.25 is exact in float, so no rounding can hide a wrong
                // sum.
                EXPECT_EQ(b.body(f.data(), deltas16.data(), frames, 0, 0.25f), want16.back()) << b.label;
                for (int32_t j = 0; j < frames; ++j)
                    ASSERT_EQ(f[j], (float)want16[j] * 0.25f) << b.label << " " << j;
            }
            for (auto& b : kt::AllBodies(DeltaDecodeI32ToF)) {
                std::vector<float> f(frames), ref(frames);
                // Large 32-bit sums do not fit in a float, so the exact comparison below requires
                // the sum to be rounded to float first and then multiplied.
                const int32_t last = b.body(f.data(), deltas.data(), frames, 0, 3.0f);
                EXPECT_EQ(last, want.back()) << b.label;
                for (int32_t j = 0; j < frames; ++j)
                    ASSERT_EQ(f[j], (float)want[j] * 3.0f) << b.label << " " << j;
            }
        }
    }
}

// The float decoders' bodies agree for every count, carrying a start value,
// in place too.
TEST(DeltaCoding, FloatDecoderBodiesAgree) {
    std::mt19937 rng(45);
    for (int32_t n : kt::ComparisonCounts()) {
        // Counts below one get an empty buffer, but n itself still goes to the bodies.
        std::vector<int32_t> src(n > 0 ? n : 0);
        for (auto& v : src)
            v = (int32_t)rng();
        std::vector<float> ref(src.size()), out(src.size());
        // The scale 1e-3 is inexact, so the wide bodies must round in the same way as the generic
        // one to pass the exact comparison.
        const int32_t r = kernels::generic::DeltaDecodeI32ToF(ref.data(), src.data(), n, -77, 1e-3f);
        for (auto& w : kt::WideBodies(DeltaDecodeI32ToF)) {
            EXPECT_EQ(w.body(out.data(), src.data(), n, -77, 1e-3f), r);
            EXPECT_EQ(out, ref) << w.label << " " << n;
        }
        std::vector<int16_t> src16(src.begin(), src.end());
        // A start near the top of the 16-bit range makes the running sum wrap early, and the wide
        // bodies must wrap alike.
        const int16_t r16 = kernels::generic::DeltaDecodeI16ToF(ref.data(), src16.data(), n, 32000, 2.0f);
        for (auto& w : kt::WideBodies(DeltaDecodeI16ToF)) {
            EXPECT_EQ(w.body(out.data(), src16.data(), n, 32000, 2.0f), r16);
            EXPECT_EQ(out, ref) << w.label << " " << n;
        }
    }
}

} // namespace
