#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/ZDigestLanes.h"
#include "io/ZHashStream.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
ZMD5LanesKernel MD5Lanes;
} // namespace kernels::avx512_emulated

namespace {

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = (uint8_t)rng();
    return bytes;
}

// Lanes start at scattered, unaligned places of one buffer (some overlap) and
// from scattered states; a group boundary is crossed, and the widest group
// is filled in part.
TEST(DigestLanes, EachLaneIsItsOwnRunThroughTheOneRunTransform) {
    struct Case {
        int32_t lanes;
        int64_t chunks;
    };
    const Case cases[] = {{1, 1}, {3, 0}, {5, 7}, {8, 33}, {9, 2}, {13, 1}, {16, 65}};
    const std::vector<uint8_t> bytes = RandomBytes(80 * 64 + 4096, 7);
    for (auto& body : kt::AllBodies(MD5Lanes, &kernels::avx512_emulated::MD5Lanes)) {
        for (const Case& c : cases) {
            std::mt19937 rng((uint32_t)(c.lanes * 131 + c.chunks));
            std::vector<uint32_t> states(4 * (size_t)c.lanes), expected;
            std::vector<const uint8_t*> data;
            for (int32_t lane = 0; lane < c.lanes; ++lane) {
                for (int32_t w = 0; w < 4; ++w)
                    states[4 * (size_t)lane + (size_t)w] = rng();
                data.push_back(bytes.data() + rng() % 4096);
            }
            for (int32_t lane = 0; lane < c.lanes; ++lane) {
                ZMD5Stream md5;
                md5.Resume(&states[4 * (size_t)lane], 0);
                md5.Write(data[(size_t)lane], c.chunks * 64);
                uint32_t words[4];
                md5.GetState(words);
                expected.insert(expected.end(), words, words + 4);
            }
            body.body(states.data(), data.data(), c.lanes, c.chunks);
            EXPECT_EQ(states, expected)
                << body.label << ": " << c.lanes << " lanes of " << c.chunks << " chunks";
        }
    }
}

// What the download does: a block's whole chunks in a lane beside others,
// the rest and the padding by the stream, against the stream alone.
TEST(DigestLanes, BlocksOfAnyLengthFinishedAfterTheirLanesGiveTheirDigests) {
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 127, 1000, 4095, 4096, 20001, (1u << 20) + 17};
    constexpr int32_t kLanes = sizeof(lengths) / sizeof(lengths[0]);
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::string> expected;
    for (int32_t i = 0; i < kLanes; ++i) {
        blocks.push_back(RandomBytes(lengths[i], 100 + (uint32_t)i));
        ZMD5Stream md5;
        md5.Write(blocks.back().data(), (int64_t)lengths[i]);
        md5.Finish();
        expected.push_back(md5.GetDigestHex().ToStdString());
    }
    for (auto& body : kt::AllBodies(MD5Lanes, &kernels::avx512_emulated::MD5Lanes)) {
        // Lanes of equal length go together, as the download groups them:
        // here each length is a group of two copies of its block.
        for (int32_t i = 0; i < kLanes; ++i) {
            const int64_t chunks = (int64_t)(lengths[i] / 64);
            const uint8_t* data[2] = {blocks[(size_t)i].data(), blocks[(size_t)i].data()};
            ZMD5Stream start;
            uint32_t states[8];
            start.GetState(states);
            start.GetState(states + 4);
            body.body(states, data, 2, chunks);
            for (int32_t lane = 0; lane < 2; ++lane) {
                ZMD5Stream md5;
                md5.Resume(states + 4 * lane, (uint64_t)chunks * 64);
                md5.Write(data[lane] + chunks * 64, (int64_t)lengths[i] - chunks * 64);
                md5.Finish();
                EXPECT_EQ(md5.GetDigestHex().ToStdString(), expected[(size_t)i])
                    << body.label << ": " << lengths[i] << " bytes, lane " << lane;
            }
        }
    }
}

} // namespace
