#pragma once
// ZBZip2Stream: compresses what is written to it into an inner stream, or
// decompresses what is read from one, in the bzip2 format.

#include <memory>

#include "io/ZStream.h"

struct ZBZip2State;

class ZBZip2Stream : public ZStream {
public:
    ZBZip2Stream();
    // Runs Open.
    ZBZip2Stream(ZStream* inner, bool compress, int32_t quality = 100);
    ZBZip2Stream(const ZBZip2Stream&) = delete;
    ZBZip2Stream& operator=(const ZBZip2Stream&) = delete;
    // Never throws. An unfinished compressing stream is discarded (the inner
    // stream gets no trailer); an owned inner stream is deleted.
    ~ZBZip2Stream() override;

    // Attaches to an inner stream. quality 1..100 gives the block size
    // (quality-1)/10 within 1..9. Throws "Could not initialize deflating." /
    // "...inflating." (257).
    void Open(ZStream* inner, bool compress, int32_t quality = 100);
    // Ends the library state; throws "BZIP2 stream has not been terminated."
    // (256) for a compressing stream that was not finished.
    virtual void Close();
    // Writes the rest of the compressed data and ends the compressor.
    virtual void Finish();

    // When set, the destructor deletes the inner stream. Off by default.
    void SetOwnsInner(bool owns) { ownsInner = owns; }

    ZStream* GetSubstream() override { return inner; }
    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t GetPosition() override { return total; }
    // The inner stream's Flush; the compressor is not flushed.
    void Flush() override;
    bool IsEnd() override { return atEnd != 0; }

private:
    void EndState();

    uint8_t compressing = 0;
    ZStream* inner = nullptr; // the caller's unless ownsInner
    std::unique_ptr<ZBZip2State> state;
    bool ownsInner = false;
    uint8_t input[4096];
    uint8_t output[16384];
    int64_t total = 0;
    uint8_t atEnd = 0;
};
