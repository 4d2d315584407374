#include "io/ZStreamWriteBuffer.h"

#include <cstring>

ZStreamWriteBuffer::~ZStreamWriteBuffer() {
    if (!target || pending <= 0) return;
    try {
        WritePending();
    } catch (...) {
        // A writer that must know the last bytes arrived calls Flush, which
        // throws; a destructor cannot, as it may run while unwinding.
    }
}

void ZStreamWriteBuffer::Open(ZStream* newTarget, int64_t capacity) {
    target = newTarget;
    buffer = ZBuffer(capacity);
    pending = 0;
}

void ZStreamWriteBuffer::Detach() {
    target = nullptr;
    pending = 0;
}

void ZStreamWriteBuffer::Write(const void* bytes, int64_t count) {
    if (count <= 0) return;
    const uint8_t* in = (const uint8_t*)bytes;
    if (pending + count > buffer.Size()) {
        WritePending();
        // A block larger than the buffer goes straight through.
        if (count >= buffer.Size()) {
            target->Write(in, count);
            return;
        }
    }
    std::memcpy(buffer.Data() + pending, in, (size_t)count);
    pending += count;
}
