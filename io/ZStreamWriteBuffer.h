#pragma once
// ZStreamWriteBuffer: collects small writes in a byte buffer before they
// reach a stream. Flush or destroy it for the last bytes to arrive.

#include "base/ZTextCodec.h"
#include "io/ZStream.h"

class ZStreamWriteBuffer : public ZTextSink {
public:
    ZStreamWriteBuffer() = default;
    ZStreamWriteBuffer(ZStream* target, int64_t capacity) { Open(target, capacity); }
    ZStreamWriteBuffer(const ZStreamWriteBuffer&) = delete;
    ZStreamWriteBuffer& operator=(const ZStreamWriteBuffer&) = delete;
    // Writes pending bytes; never throws (bytes that cannot be written are lost).
    ~ZStreamWriteBuffer() override;

    // A target (not owned) and an empty buffer of the given capacity.
    void Open(ZStream* newTarget, int64_t capacity);
    // Forgets the target; pending bytes are dropped.
    void Detach();

    void Write(const void* bytes, int64_t count);
    void WriteByte(uint8_t byte) {
        if (pending >= buffer.Size()) WritePending();
        buffer.Data()[pending++] = byte;
    }
    // The pending bytes to the target in one write (the target is not flushed).
    void Flush() { WritePending(); }

    void WriteTarget(const void* bytes, int64_t count) override { target->Write(bytes, count); }

    ZStream* GetTarget() const { return target; }

private:
    ZStream* target = nullptr;
};
