#include "audio/ZSampleDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"

namespace kernels::avx512_emulated {
ZMd5BlocksBody Md5Blocks;
ZMd5Stereo16BlocksBody Md5Stereo16Blocks;
} // namespace kernels::avx512_emulated

namespace {

std::string Hex(const uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < ZMD5Stream::kDigestSize; ++i) {
        s += kDigits[digest[i] >> 4];
        s += kDigits[digest[i] & 15];
    }
    return s;
}

std::string Md5Of(const std::vector<uint8_t>& bytes) {
    ZMD5Stream md5;
    md5.Write(bytes.data(), (int64_t)bytes.size());
    md5.Finish();
    uint8_t digest[ZMD5Stream::kDigestSize];
    md5.GetDigest(digest);
    return Hex(digest);
}

struct Bodies {
    const char* name;
    ZSampleDigest::Bodies bodies;
};

std::vector<Bodies> EveryBody() {
    std::vector<Bodies> all = {
        {"narrow", {}},
        {"emulated", {kernels::avx512_emulated::Md5Blocks, kernels::avx512_emulated::Md5Stereo16Blocks}}};
    if (GetCPULevel() >= 8)
        all.push_back({"avx2", {kernels::avx2::Md5Blocks, kernels::avx2::Md5Stereo16Blocks}});
    if (GetCPULevel() > 8)
        all.push_back({"avx512", {kernels::avx512::Md5Blocks, kernels::avx512::Md5Stereo16Blocks}});
    return all;
}

uint32_t Next(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

} // namespace

// The RFC's own examples, written in pieces of every length around a block.
TEST(SampleDigest, GivesTheKnownDigests) {
    const std::pair<std::string, std::string> kKnown[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const Bodies& b : EveryBody()) {
        for (const auto& [text, expected] : kKnown) {
            for (size_t piece : {1, 3, 55, 56, 63, 64, 65}) {
                SCOPED_TRACE(std::string(b.name) + " " + std::to_string(piece));
                ZSampleDigest digest(b.bodies);
                for (size_t at = 0; at < text.size(); at += piece)
                    digest.Write(reinterpret_cast<const uint8_t*>(text.data()) + at,
                                 (int64_t)std::min(piece, text.size() - at));
                uint8_t out[ZMD5Stream::kDigestSize];
                digest.Finish(out);
                EXPECT_EQ(Hex(out), expected);
            }
        }
    }
}

// Frames of sample pairs and of packed bytes mixed as a stream may mix them,
// of lengths that leave every offset within a block, give the digest of the
// same bytes (only each sample's low 16 bits count) and every sample's float.
TEST(SampleDigest, PairsAndBytesGiveTheDigestOfTheSameBytes) {
    const std::vector<std::vector<int32_t>> kFrames = {
        {4096, 4096, 1003},      // whole blocks, then a tail
        {1, 16, 15, 17, 4096},   // each start within a block
        {-3, 4096, 16, -2, 31},  // bytes (negative: that many bytes) that move the pairs off the words
        {-3, 100, -1, 4096, 33}, // and back on them
        {0, 5, 0, 64, 1152, 7}}; // empty frames too
    uint32_t seed = 2463534242u;
    for (const Bodies& b : EveryBody()) {
        for (const std::vector<int32_t>& frames : kFrames) {
            SCOPED_TRACE(std::string(b.name) + " " + std::to_string(frames[0]) + "," +
                         std::to_string(frames[1]));
            ZSampleDigest digest(b.bodies);
            std::vector<uint8_t> all;
            int32_t shift = 16;
            for (int32_t frame : frames) {
                if (frame < 0) {
                    std::vector<uint8_t> bytes((size_t)-frame);
                    for (uint8_t& v : bytes)
                        v = (uint8_t)Next(seed);
                    digest.Write(bytes.data(), (int64_t)bytes.size());
                    all.insert(all.end(), bytes.begin(), bytes.end());
                    continue;
                }
                std::vector<int32_t> left((size_t)frame), right((size_t)frame);
                for (int32_t i = 0; i < frame; ++i) {
                    // Sign-extended 16-bit samples, and some with bits above them.
                    left[i] = (int32_t)(int16_t)Next(seed) + (i % 5 == 0 ? (int32_t)(Next(seed) << 16) : 0);
                    right[i] = (int32_t)(int16_t)Next(seed);
                    for (int32_t v : {left[i], right[i]}) {
                        all.push_back((uint8_t)v);
                        all.push_back((uint8_t)(v >> 8));
                    }
                }
                // A guard after each channel shows a store past the frame.
                std::vector<float> leftOut((size_t)frame + 1, 7.0f), rightOut((size_t)frame + 1, 7.0f);
                digest.WriteStereo16(left.data(), right.data(), frame, shift, leftOut.data(),
                                     rightOut.data());
                for (int32_t i = 0; i < frame; ++i) {
                    ASSERT_EQ(leftOut[i], ZFlacSampleToFloat(left[i], shift)) << i;
                    ASSERT_EQ(rightOut[i], ZFlacSampleToFloat(right[i], shift)) << i;
                }
                ASSERT_EQ(leftOut[frame], 7.0f);
                ASSERT_EQ(rightOut[frame], 7.0f);
                shift = shift == 16 ? 20 : 16; // the shift as given, not a fixed one
            }
            uint8_t out[ZMD5Stream::kDigestSize];
            digest.Finish(out);
            EXPECT_EQ(Hex(out), Md5Of(all));
        }
    }
}
