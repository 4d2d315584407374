#pragma once
// ZSampleDigest: the MD5 of a decoded stream's sample bytes, as a FLAC stream
// declares it. On a processor with AVX-512 each of the four round functions
// is one ternary-logic step in a vector register, which takes an operation
// off every step's dependency chain, and two 16-bit channels are digested
// from the decoder's words without packing them into bytes first. Where a
// vector rotation is slow (AMD) or AVX-512 is missing, the steps run in
// general registers with AVX2's BMI, the words and floats made in vectors;
// below AVX2 it is ZMD5Stream over the same bytes. The FLAC reader's
// conversion of the same samples to float runs in the digest's loop, where
// the steps' chain leaves the processor idle enough to take it for nothing.

#include <cstdint>

#include "audio/ZSampleDigestBodies.h"
#include "io/ZHashStream.h"

// A sample shifted left in 32 bits (the bits above its width wrap there),
// scaled to -1 .. 1 by an exact power of two.
inline float ZFlacSampleToFloat(int32_t sample, int32_t shift) {
    return (float)(int32_t)((uint32_t)sample << shift) * 0x1p-31f;
}

class ZSampleDigest {
public:
    struct Bodies {
        ZMd5BlocksBody* blocks = nullptr;
        ZMd5Stereo16BlocksBody* stereo16 = nullptr;
    };
    // The wide bodies where the processor has them.
    ZSampleDigest();
    // Null bodies digest through ZMD5Stream.
    explicit ZSampleDigest(const Bodies& bodies);
    ZSampleDigest(const ZSampleDigest&) = delete;
    ZSampleDigest& operator=(const ZSampleDigest&) = delete;

    // True when WriteStereo16 saves packing the bytes first.
    bool TakesWords() const { return bodies_.blocks != nullptr; }
    void Write(const uint8_t* bytes, int64_t count);
    // count sample pairs, the low 16 bits of each sample: left, right, left...;
    // each sample is also stored to leftOut or rightOut as ZFlacSampleToFloat
    // gives it.
    void WriteStereo16(const int32_t* left, const int32_t* right, int64_t count, int32_t shift,
                       float* leftOut, float* rightOut);
    // The padding and the digest; nothing may be written after it.
    void Finish(uint8_t digest[ZMD5Stream::kDigestSize]);

private:
    Bodies bodies_;
    ZMD5Stream md5_; // without wide bodies
    uint32_t state_[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint64_t bytes_ = 0;
    int32_t pending_ = 0;
    uint8_t block_[64];
};
