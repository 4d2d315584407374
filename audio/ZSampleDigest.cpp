/*
 * Computes an MD5 piece by piece, with the block functions chosen once at construction or, without
 * them, through ZMD5Stream. With block functions, byte writes and sample pairs share one state,
 * one byte count and one partial block, so they can be mixed: input first completes the partial
 * block, whole 64-byte blocks are digested where they lie, and the rest waits. Finish sends its
 * padding through Write and therefore has to be the last call.
 */
#include "audio/ZSampleDigest.h"

#include <cstring>

#include "base/ZProcessorLevel.h"

namespace {

// AMD's processors take two cycles for a vector rotation (one for the
// general registers' rotation), which puts the vector body's step a cycle
// behind the general registers' one there.
bool RotatesSlowlyInVectors() {
    const ZCPUIDRegisters vendor = GetNativeCPUIDSource().Query(0, 0);
    return vendor.ebx == 0x68747541u && vendor.edx == 0x69746e65u &&
           vendor.ecx == 0x444d4163u; // AuthenticAMD
}

ZSampleDigest::Bodies ProcessorBodies() {
    const int32_t level = GetCPULevel();
    // An AMD processor with AVX-512 fails this test and gets the AVX2 bodies from the next one.
    if (level > 8 && !RotatesSlowlyInVectors())
        return {kernels::avx512::Md5Blocks, kernels::avx512::Md5Stereo16Blocks};
    if (level >= 8) return {kernels::avx2::Md5Blocks, kernels::avx2::Md5Stereo16Blocks};
    return {};
}

// A pair of samples as the digest's four bytes.
void PackPair(uint8_t* out, int32_t left, int32_t right) {
    // The mask keeps the sign bits of a negative left sample out of the right half: -1 and 2 give
    // the bytes FF FF 02 00.
    const uint32_t word = ((uint32_t)left & 0xFFFFu) | ((uint32_t)right << 16);
    std::memcpy(out, &word, 4); // x86-64 is little-endian
}

} // namespace

ZSampleDigest::ZSampleDigest() : ZSampleDigest(ProcessorBodies()) {}

ZSampleDigest::ZSampleDigest(const Bodies& bodies) : bodies_(bodies) {}

void ZSampleDigest::Write(const uint8_t* bytes, int64_t count) {
    if (count <= 0) return;
    if (!TakesWords()) {
        md5_.Write(bytes, count);
        return;
    }
    bytes_ += (uint64_t)count;
    // With 60 bytes pending, a write of 100 completes the block with 4, digests one block of 64
    // directly and keeps 32.
    if (pending_ > 0) {
        const int64_t room = 64 - pending_;
        const int64_t take = count < room ? count : room;
        std::memcpy(block_ + pending_, bytes, (size_t)take);
        pending_ += (int32_t)take;
        bytes += take;
        count -= take;
        if (pending_ < 64) return;
        bodies_.blocks(state_, block_, 1);
        pending_ = 0;
    }
    if (count >= 64) {
        bodies_.blocks(state_, bytes, count >> 6);
        bytes += count & ~int64_t(63);
        count &= 63;
    }
    std::memcpy(block_, bytes, (size_t)count);
    pending_ = (int32_t)count;
}

void ZSampleDigest::WriteStereo16(const int32_t* left, const int32_t* right, int64_t count, int32_t shift,
                                  float* leftOut, float* rightOut) {
    int64_t i = 0;
    // A pair is four bytes; after byte writes that left another alignment it would straddle two
    // blocks, so the packing loop below takes over.
    if (TakesWords() && pending_ % 4 == 0) {
        // Whole pairs up to the next block, then whole blocks from the words.
        for (; pending_ > 0 && i < count; ++i) {
            PackPair(block_ + pending_, left[i], right[i]);
            leftOut[i] = ZFlacSampleToFloat(left[i], shift);
            rightOut[i] = ZFlacSampleToFloat(right[i], shift);
            bytes_ += 4;
            pending_ += 4;
            if (pending_ == 64) {
                bodies_.blocks(state_, block_, 1);
                pending_ = 0;
            }
        }
        // With 8 bytes pending, 50 pairs split into 14 that complete the block, two blocks of 16,
        // and 4 left for the packing loop.
        const int64_t blocks = (count - i) >> 4;
        if (blocks > 0) {
            // TakesWords tests only blocks, so bodies that set it must set stereo16 too.
            bodies_.stereo16(state_, left + i, right + i, blocks, shift, leftOut + i, rightOut + i);
            bytes_ += (uint64_t)blocks * 64;
            i += blocks * 16;
        }
    }
    uint8_t packed[256];
    while (i < count) {
        int32_t n = 0;
        for (; n < 64 && i < count; ++n, ++i) {
            PackPair(packed + 4 * n, left[i], right[i]);
            leftOut[i] = ZFlacSampleToFloat(left[i], shift);
            rightOut[i] = ZFlacSampleToFloat(right[i], shift);
        }
        Write(packed, 4 * n);
    }
}

void ZSampleDigest::Finish(uint8_t digest[ZMD5Stream::kDigestSize]) {
    if (!TakesWords()) {
        md5_.Finish();
        md5_.GetDigest(digest);
        return;
    }
    // Taken before the padding, because Write counts the padding bytes as well.
    const uint64_t bits = bytes_ << 3;
    static const uint8_t kPadding[64] = {0x80};
    // Leaves exactly 8 bytes for the length: 10 pending take 46, while 60 pending take 60 and
    // spill into a second block. The longest case, 56 pending, uses all 64 bytes of kPadding.
    Write(kPadding, pending_ < 56 ? 56 - pending_ : 120 - pending_);
    uint8_t length[8];
    std::memcpy(length, &bits, 8);
    Write(length, 8);
    std::memcpy(digest, state_, 16);
}
