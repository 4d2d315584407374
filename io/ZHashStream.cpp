/*
 * Cuts written bytes into blocks and digests them, with MD5 as the concrete digest. The base class
 * gathers a partial block and passes full ones to ProcessBlock, while the MD5 class overrides
 * Write, keeps its own 64-byte buffer and sends whole blocks to Transform. Its bit count serves
 * both as the message length and as the fill level of that buffer. Finish pads by way of Write, so
 * the digest is valid only afterwards, and Start must run before another message.
 */
#include "io/ZHashStream.h"

#include <cstring>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"

// --- ZHashStream ---

ZHashStream::~ZHashStream() = default;

void ZHashStream::SetBlockSize(int64_t n) {
    if (n != blockSize) {
        blockSize = n;
        block.reset(n > 0 ? new uint8_t[(size_t)n] : nullptr);
    }
    pending = 0;
}

void ZHashStream::Write(const void* bytes, int64_t count) {
    if (blockSize <= 0)
        throw ZException(ZString("Cryptographic hash stream has not been initialized."), kZErrGeneral);
    if (count <= 0) return;
    const uint8_t* at = (const uint8_t*)bytes;
    // Runs also when the bytes fill the block exactly, so pending stays below blockSize. With
    // blockSize 64, pending 60 and count 10, 4 bytes complete the block and 6 stay pending.
    while (count >= blockSize - pending) {
        int64_t n = blockSize - pending;
        std::memcpy(block.get() + pending, at, (size_t)n);
        ProcessBlock(block.get());
        pending = 0;
        at += n;
        count -= n;
    }
    std::memcpy(block.get() + pending, at, (size_t)count);
    pending += count;
}

void ZHashStream::Reset() {
    pending = 0;
}

void ZHashStream::Finish() {
    // A message that ended on a block boundary gets no extra block of zeros.
    if (pending <= 0) return;
    std::memset(block.get() + pending, 0, (size_t)(blockSize - pending));
    ProcessBlock(block.get());
    pending = 0;
}

void ZHashStream::ProcessBlock(const uint8_t*) {}

ZString ZHashStream::GetDigestHex() {
    ZMemoryStream digest;
    WriteDigest(digest);
    return ZStream::ReadAllHex(digest, true);
}

// --- ZMD5Stream ---

namespace {

inline uint32_t Rotl(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

inline uint32_t Load32LE(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4); // x86-64 is little-endian
    return v;
}

inline void Store32LE(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

} // namespace

ZMD5Stream::ZMD5Stream() {
    Start();
}

void ZMD5Stream::Start() {
    bitCount = 0;
    state[0] = 0x67452301u;
    state[1] = 0xefcdab89u;
    state[2] = 0x98badcfeu;
    state[3] = 0x10325476u;
}

void ZMD5Stream::Write(const void* bytes, int64_t count) {
    if (count <= 0) return;
    const uint8_t* at = (const uint8_t*)bytes;
    // The bytes waiting in buffer: after 70 bytes bitCount is 560, and 560 / 8 modulo 64 gives 6.
    int64_t index = (int64_t)((bitCount >> 3) & 63);
    bitCount += (uint64_t)count << 3;
    if (index > 0) {
        int64_t room = 64 - index;
        if (count < room) {
            std::memcpy(buffer + index, at, (size_t)count);
            return;
        }
        std::memcpy(buffer + index, at, (size_t)room);
        Transform(buffer, 1);
        at += room;
        count -= room;
    }
    // Whole blocks are digested where they lie; only the tail is copied.
    if (count >= 64) {
        Transform(at, count >> 6);
        at += count & ~int64_t(63);
        count &= 63;
    }
    if (count > 0) std::memcpy(buffer, at, (size_t)count);
}

void ZMD5Stream::Finish() {
    uint8_t length[8];
    // The length is taken before padding, because writing the padding raises bitCount too.
    uint64_t bits = bitCount;
    for (int i = 0; i < 8; ++i)
        length[i] = (uint8_t)(bits >> (8 * i));
    static const uint8_t kPadding[64] = {0x80};
    int64_t index = (int64_t)((bitCount >> 3) & 63);
    // Pads up to 56 modulo 64, leaving room for the 8 length bytes: index 55 takes 1 byte, index
    // 56 takes 64, all that kPadding holds.
    Write(kPadding, index < 56 ? 56 - index : 120 - index);
    Write(length, 8);
}

void ZMD5Stream::GetDigest(uint8_t out[kDigestSize]) const {
    for (int i = 0; i < 4; ++i)
        Store32LE(out + 4 * i, state[i]);
}

void ZMD5Stream::GetState(uint32_t words[4]) const {
    std::memcpy(words, state, sizeof(state));
}

void ZMD5Stream::Resume(const uint32_t words[4], uint64_t bytes) {
    std::memcpy(state, words, sizeof(state));
    // The buffer is not restored; a multiple of 64 bytes makes the next index 0, so its old
    // content is never used.
    bitCount = bytes << 3;
}

void ZMD5Stream::WriteDigest(ZStream& target) {
    uint8_t digest[kDigestSize];
    GetDigest(digest);
    target.Write(digest, kDigestSize);
}

#include "io/ZMD5StepForms.inc"

void ZMD5Stream::Transform(const uint8_t* blocks, int64_t nblocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; nblocks > 0; --nblocks, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = Load32LE(blocks + 4 * i);
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

#include "io/ZMD5Steps.inc"

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP_F
#undef MD5_STEP_G
#undef MD5_STEP_H
#undef MD5_STEP_I
