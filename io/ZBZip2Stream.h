#pragma once
// ZBZip2Stream: compresses what is written to it into an inner stream, or
// decompresses what is read from one, in the bzip2 format.

#include <memory>

#include "io/ZCompressionStream.h"

struct ZBZip2State;

class ZBZip2Stream : public ZCompressionStream {
public:
    ZBZip2Stream();
    // Runs Open.
    ZBZip2Stream(ZStream* inner, bool compress, int32_t quality = 100);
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

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;

private:
    void EndState();

    std::unique_ptr<ZBZip2State> state;
};
