#pragma once
// ZSizeStream: a window of fixed length over another stream. It counts the
// bytes that pass and stops at its limit.

#include "io/ZStream.h"

class ZSizeStream : public ZStream {
public:
    ZSizeStream() = default;
    ZSizeStream(const ZSizeStream&) = delete;
    ZSizeStream& operator=(const ZSizeStream&) = delete;
    ~ZSizeStream() override;

    // A seekable window starts at the target's current position. An owned
    // target is deleted by ReleaseTarget.
    void Attach(ZStream* target, int64_t limit, bool seekable, bool owned);
    void ReleaseTarget();

    ZStream* GetSubstream() override { return target; }
    // Writes what fits; when count exceeded the room, then throws.
    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Returns the new position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return position == limit; }
    int64_t GetSize() override { return limit; }
    bool IsOpen() override { return target != nullptr; }

private:
    ZStream* target = nullptr; // deleted by ReleaseTarget when owned
    bool owned = false;
    bool seekable = false;
    int64_t windowStart = 0;
    int64_t position = 0;
    int64_t limit = 0;
};
