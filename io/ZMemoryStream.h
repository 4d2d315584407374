#pragma once
// ZMemoryStream: a stream over a growable block of its own, or over a block
// that belongs to someone else (Attach), which it reads without copying.

#include <memory>

#include "base/ZBuffer.h"
#include "io/ZStream.h"

class ZMemoryStream : public ZStream {
public:
    ZMemoryStream() = default;
    ZMemoryStream(const ZMemoryStream&) = delete;
    ZMemoryStream& operator=(const ZMemoryStream&) = delete;
    ~ZMemoryStream() override;

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int32_t ReadLine(char* buffer, int64_t size) override;
    // Returns the new position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override {}
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }

    // Borrows memory of someone else: capacity = size = length, position 0.
    // The first write copies it into a block of the stream's own.
    void Attach(const void* memory, int64_t length);
    // Frees an own block (a borrowed one is forgotten); everything 0.
    void Clear();
    // Size n, position lowered to n; bytes gained are not cleared.
    void SetSize(int64_t n);
    // Ensures a capacity of n: exact on the first allocation, then powers of two.
    void Reserve(int64_t n);
    // A new pooled buffer record that takes over the storage, shrunk to the
    // size; the stream is left empty.
    std::unique_ptr<ZBuffer> DetachAsBuffer();

    const uint8_t* Data() const { return block.Data(); }
    uint8_t* Data() { return block.Data(); }
    int64_t Size() const { return size; }
    int64_t GetCapacity() const { return block.Size(); }
    bool IsBorrowed() const { return block.IsBorrowed(); }

private:
    // Replaces a borrowed block by an own copy of at least n bytes.
    void MakeOwn(int64_t n);

    ZBuffer block; // data, capacity, borrowed flag
    int64_t size = 0;
    int64_t position = 0;
};
