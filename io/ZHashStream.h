#pragma once
// ZHashStream: a write-only stream that digests everything written to it.
// ZMD5Stream computes the MD5 digest of RFC 1321; it verifies downloaded
// packages against their ".md5" files and the definitions of large resource
// libraries.
//
// Use: Write any number of times, Finish once, then WriteDigest or
// GetDigestHex. Finish does not restart: call Reset (Start for MD5) first.

#include <cstdint>
#include <memory>

#include "io/ZStream.h"

class ZHashStream : public ZStream {
public:
    ZHashStream() = default;
    ZHashStream(const ZHashStream&) = delete;
    ZHashStream& operator=(const ZHashStream&) = delete;
    ~ZHashStream() override;

    // Collects bytes into blocks of the block size and hands each full block
    // to ProcessBlock. Throws "Cryptographic hash stream has not been
    // initialized." (0) while no block size is set.
    void Write(const void* bytes, int64_t count) override;

    // Empties the pending block.
    virtual void Reset();
    // Pads a pending partial block with zero bytes and processes it.
    virtual void Finish();
    // Writes the digest bytes to the target.
    virtual void WriteDigest(ZStream& target) = 0;
    virtual int GetDigestSize() = 0;
    // Digests one full block of the block size.
    virtual void ProcessBlock(const uint8_t* block);

    // The digest as two uppercase hexadecimal digits per byte.
    ZString GetDigestHex();
    // A new block size drops the pending bytes; n <= 0 frees the block.
    void SetBlockSize(int64_t n);
    int64_t GetBlockSize() const { return blockSize; }

private:
    int64_t blockSize = 0;
    int64_t pending = 0;
    std::unique_ptr<uint8_t[]> block; // blockSize bytes
};

class ZMD5Stream : public ZHashStream {
public:
    static constexpr int kDigestSize = 16;

    // Ready for writing: runs Start.
    ZMD5Stream();

    // Bit count 0 and the initial state words.
    void Start();

    // The MD5 update. The state lives inside the object; nothing is allocated.
    void Write(const void* bytes, int64_t count) override;
    void Reset() override { Start(); }
    // The padding and the last transform.
    void Finish() override;
    // A, B, C, D, each little-endian.
    void WriteDigest(ZStream& target) override;
    int GetDigestSize() override { return kDigestSize; }
    void ProcessBlock(const uint8_t*) override {}

    // The 16 digest bytes after Finish.
    void GetDigest(uint8_t out[kDigestSize]) const;

    // The state words A, B, C, D as they stand.
    void GetState(uint32_t words[4]) const;
    // Goes on from state words that have digested `bytes` bytes, a multiple
    // of 64, elsewhere (MD5Lanes of dsp/ZDigestLanes.h).
    void Resume(const uint32_t words[4], uint64_t bytes);

private:
    // The four rounds of 16 steps over nblocks consecutive 64-byte blocks.
    void Transform(const uint8_t* blocks, int64_t nblocks);

    uint64_t bitCount = 0;
    uint8_t buffer[64];
    uint32_t state[4];
};
