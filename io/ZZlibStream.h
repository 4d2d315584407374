#pragma once
// ZZlibStream: compresses what is written to it into an inner stream, or
// decompresses what is read from one, in the zlib format (RFC 1950).

#include <memory>

#include "io/ZCompressionStream.h"

struct z_stream_s;

// The program's one routine that every buffer of compressed bytes of a
// flagged stream passes through, in place; state is the stream's own byte.
// Writing and reading cut the bytes into buffers differently, so the result
// must not depend on where one buffer ends and the next begins.
using ZZlibTransformHook = void (*)(uint8_t* bytes, int64_t count, uint8_t* state);
// Installs the routine and the start value of a stream's transform state.
// Without a routine the transform flag has no effect.
void SetZlibTransformHook(ZZlibTransformHook hook, uint8_t startState);

class ZZlibStream : public ZCompressionStream {
public:
    ZZlibStream();
    // Runs Open.
    ZZlibStream(ZStream* inner, bool compress, int32_t quality = 100);
    // Never throws. An unfinished compressing stream is discarded (the inner
    // stream gets no trailer); an owned inner stream is deleted.
    ~ZZlibStream() override;

    // Attaches to an inner stream. quality 1..100 gives level (quality-1)/10.
    // Throws "Could not initialize deflating." / "...inflating." (257).
    void Open(ZStream* inner, bool compress, int32_t quality = 100);
    // Ends the library state; throws "ZLIB stream has not been terminated."
    // (256) for a compressing stream that was not finished.
    void Close();
    // Writes the rest of the compressed data and ends the compressor.
    virtual void Finish();

    // Passes every buffer of compressed bytes through the transform hook.
    void SetTransform(bool on) { transform = on ? 1 : 0; }

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Seek(0, 0) of a decompressing stream rewinds it; anything else is the
    // forward seek by reading.
    int64_t Seek(int64_t offset, int32_t origin) override;

private:
    void EndState();
    void Transform(uint8_t* bytes, int64_t count);
    void WriteOut(int64_t count);

    std::unique_ptr<z_stream_s> state;
    uint8_t transformState = 0;
    uint8_t transform = 0;
    // Compressed bytes on their way from or to the inner stream, allocated
    // by the first Open that needs one and kept: a stream made for every
    // entry of a package but never opened costs no buffers. 64 KiB pieces
    // keep the library's per-call costs (its window copy on every return)
    // small next to the work.
    static constexpr int64_t kBufferSize = 65536;
    std::unique_ptr<uint8_t[]> input;
    std::unique_ptr<uint8_t[]> output;
};
