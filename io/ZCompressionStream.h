#pragma once
// ZCompressionStream: what the zlib and bzip2 streams share. An inner
// stream (the caller's unless the owns flag is set), the direction, the
// number of uncompressed bytes passed and the end of the compressed data.

#include "io/ZStream.h"

// The most that compressed data from outside may expand to in memory where
// its format states no size of its own (compressed ZBX and XML documents,
// compressed variant buffers, merged presets files).
inline constexpr int64_t kZMaxExpandedSize = 64 << 20;

class ZCompressionStream : public ZStream {
public:
    ZCompressionStream(const ZCompressionStream&) = delete;
    ZCompressionStream& operator=(const ZCompressionStream&) = delete;
    // Deletes an owned inner stream (the library state is ended before, by
    // the derived class).
    ~ZCompressionStream() override;

    // When set, the destructor deletes the inner stream. Off by default.
    void SetOwnsInner(bool owns) { ownsInner = owns; }

    ZStream* GetSubstream() override { return inner; }
    int64_t GetPosition() override { return total; }
    // The inner stream's Flush; the compressor is not flushed.
    void Flush() override;
    bool IsEnd() override { return atEnd != 0; }

    // Decompressing: reading past limit bytes in all throws "Compressed data
    // expands beyond {0} bytes." (kZErrExpansion), and no byte past the limit
    // reaches the caller. No limit by default; Open keeps the limit.
    void SetExpansionLimit(int64_t limit) { expansionLimit = limit; }
    int64_t GetExpansionLimit() const { return expansionLimit; }

protected:
    ZCompressionStream() = default;

    // Open's bookkeeping once the old state is closed: an owned inner
    // stream that is replaced is deleted; counters start again.
    void Attach(ZStream* newInner, bool compress);
    // Close's ending: a stream that is not owned is forgotten.
    void Detach();
    // "Could not initialize deflating." / "...inflating." (257).
    [[noreturn]] static void ThrowInitFailed(bool compress);
    // "Source compressed stream has invalid content.": code 0 when the inner
    // stream ran dry, 256 for damaged data.
    [[noreturn]] static void ThrowInvalidContent(int32_t code);
    // "<library> stream has not been terminated." (256).
    [[noreturn]] static void ThrowNotTerminated(const char* library);
    // A read of count within the limit: at most one byte past it, whose
    // arrival proves the data larger. CheckExpansion throws once total is past it.
    int64_t CountWithinLimit(int64_t count) const {
        return count > expansionLimit - total ? expansionLimit - total + 1 : count;
    }
    void CheckExpansion() const {
        if (total > expansionLimit) ThrowExpansion();
    }
    [[noreturn]] void ThrowExpansion() const;

    uint8_t compressing = 0;
    ZStream* inner = nullptr; // the caller's unless ownsInner
    bool ownsInner = false;
    int64_t total = 0;
    uint8_t atEnd = 0;
    int64_t expansionLimit = kNoLimit;
};
