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
    uint64_t bits = bitCount;
    for (int i = 0; i < 8; ++i)
        length[i] = (uint8_t)(bits >> (8 * i));
    static const uint8_t kPadding[64] = {0x80};
    int64_t index = (int64_t)((bitCount >> 3) & 63);
    Write(kPadding, index < 56 ? 56 - index : 120 - index);
    Write(length, 8);
}

void ZMD5Stream::GetDigest(uint8_t out[kDigestSize]) const {
    for (int i = 0; i < 4; ++i)
        Store32LE(out + 4 * i, state[i]);
}

void ZMD5Stream::WriteDigest(ZStream& target) {
    uint8_t digest[kDigestSize];
    GetDigest(digest);
    target.Write(digest, kDigestSize);
}

// The auxiliary functions in forms that shorten the dependency chains: G adds
// its two disjoint halves so the half that does not depend on b starts early.
#define MD5_STEP_F(a, b, c, d, x, t, s)                                                                      \
    a += (d ^ (b & (c ^ d))) + x + t;                                                                        \
    a = Rotl(a, s) + b;
#define MD5_STEP_G(a, b, c, d, x, t, s)                                                                      \
    a += x + t + (c & ~d);                                                                                   \
    a += b & d;                                                                                              \
    a = Rotl(a, s) + b;
#define MD5_STEP_H(a, b, c, d, x, t, s)                                                                      \
    a += (b ^ c ^ d) + x + t;                                                                                \
    a = Rotl(a, s) + b;
#define MD5_STEP_I(a, b, c, d, x, t, s)                                                                      \
    a += (c ^ (b | ~d)) + x + t;                                                                             \
    a = Rotl(a, s) + b;

void ZMD5Stream::Transform(const uint8_t* blocks, int64_t nblocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; nblocks > 0; --nblocks, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = Load32LE(blocks + 4 * i);
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        MD5_STEP_F(a, b, c, d, x[0], 0xd76aa478u, 7)
        MD5_STEP_F(d, a, b, c, x[1], 0xe8c7b756u, 12)
        MD5_STEP_F(c, d, a, b, x[2], 0x242070dbu, 17)
        MD5_STEP_F(b, c, d, a, x[3], 0xc1bdceeeu, 22)
        MD5_STEP_F(a, b, c, d, x[4], 0xf57c0fafu, 7)
        MD5_STEP_F(d, a, b, c, x[5], 0x4787c62au, 12)
        MD5_STEP_F(c, d, a, b, x[6], 0xa8304613u, 17)
        MD5_STEP_F(b, c, d, a, x[7], 0xfd469501u, 22)
        MD5_STEP_F(a, b, c, d, x[8], 0x698098d8u, 7)
        MD5_STEP_F(d, a, b, c, x[9], 0x8b44f7afu, 12)
        MD5_STEP_F(c, d, a, b, x[10], 0xffff5bb1u, 17)
        MD5_STEP_F(b, c, d, a, x[11], 0x895cd7beu, 22)
        MD5_STEP_F(a, b, c, d, x[12], 0x6b901122u, 7)
        MD5_STEP_F(d, a, b, c, x[13], 0xfd987193u, 12)
        MD5_STEP_F(c, d, a, b, x[14], 0xa679438eu, 17)
        MD5_STEP_F(b, c, d, a, x[15], 0x49b40821u, 22)

        MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562u, 5)
        MD5_STEP_G(d, a, b, c, x[6], 0xc040b340u, 9)
        MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51u, 14)
        MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aau, 20)
        MD5_STEP_G(a, b, c, d, x[5], 0xd62f105du, 5)
        MD5_STEP_G(d, a, b, c, x[10], 0x02441453u, 9)
        MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681u, 14)
        MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8u, 20)
        MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6u, 5)
        MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6u, 9)
        MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87u, 14)
        MD5_STEP_G(b, c, d, a, x[8], 0x455a14edu, 20)
        MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905u, 5)
        MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8u, 9)
        MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9u, 14)
        MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8au, 20)

        MD5_STEP_H(a, b, c, d, x[5], 0xfffa3942u, 4)
        MD5_STEP_H(d, a, b, c, x[8], 0x8771f681u, 11)
        MD5_STEP_H(c, d, a, b, x[11], 0x6d9d6122u, 16)
        MD5_STEP_H(b, c, d, a, x[14], 0xfde5380cu, 23)
        MD5_STEP_H(a, b, c, d, x[1], 0xa4beea44u, 4)
        MD5_STEP_H(d, a, b, c, x[4], 0x4bdecfa9u, 11)
        MD5_STEP_H(c, d, a, b, x[7], 0xf6bb4b60u, 16)
        MD5_STEP_H(b, c, d, a, x[10], 0xbebfbc70u, 23)
        MD5_STEP_H(a, b, c, d, x[13], 0x289b7ec6u, 4)
        MD5_STEP_H(d, a, b, c, x[0], 0xeaa127fau, 11)
        MD5_STEP_H(c, d, a, b, x[3], 0xd4ef3085u, 16)
        MD5_STEP_H(b, c, d, a, x[6], 0x04881d05u, 23)
        MD5_STEP_H(a, b, c, d, x[9], 0xd9d4d039u, 4)
        MD5_STEP_H(d, a, b, c, x[12], 0xe6db99e5u, 11)
        MD5_STEP_H(c, d, a, b, x[15], 0x1fa27cf8u, 16)
        MD5_STEP_H(b, c, d, a, x[2], 0xc4ac5665u, 23)

        MD5_STEP_I(a, b, c, d, x[0], 0xf4292244u, 6)
        MD5_STEP_I(d, a, b, c, x[7], 0x432aff97u, 10)
        MD5_STEP_I(c, d, a, b, x[14], 0xab9423a7u, 15)
        MD5_STEP_I(b, c, d, a, x[5], 0xfc93a039u, 21)
        MD5_STEP_I(a, b, c, d, x[12], 0x655b59c3u, 6)
        MD5_STEP_I(d, a, b, c, x[3], 0x8f0ccc92u, 10)
        MD5_STEP_I(c, d, a, b, x[10], 0xffeff47du, 15)
        MD5_STEP_I(b, c, d, a, x[1], 0x85845dd1u, 21)
        MD5_STEP_I(a, b, c, d, x[8], 0x6fa87e4fu, 6)
        MD5_STEP_I(d, a, b, c, x[15], 0xfe2ce6e0u, 10)
        MD5_STEP_I(c, d, a, b, x[6], 0xa3014314u, 15)
        MD5_STEP_I(b, c, d, a, x[13], 0x4e0811a1u, 21)
        MD5_STEP_I(a, b, c, d, x[4], 0xf7537e82u, 6)
        MD5_STEP_I(d, a, b, c, x[11], 0xbd3af235u, 10)
        MD5_STEP_I(c, d, a, b, x[2], 0x2ad7d2bbu, 15)
        MD5_STEP_I(b, c, d, a, x[9], 0xeb86d391u, 21)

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
