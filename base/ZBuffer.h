#pragma once
// ZBuffer: a plain block of bytes that either owns its memory or borrows
// memory that belongs to someone else (a string's units, program data).

#include <cstddef>
#include <cstdint>

class ZBuffer {
public:
    ZBuffer() = default;
    // An owned block of size bytes, zero-filled.
    explicit ZBuffer(int64_t size);
    // An owned copy of size bytes.
    ZBuffer(const void* bytes, int64_t size);
    // Copying always makes a new owned block.
    ZBuffer(const ZBuffer& other);
    ZBuffer(ZBuffer&& other) noexcept;
    ZBuffer& operator=(const ZBuffer& other);
    ZBuffer& operator=(ZBuffer&& other) noexcept;
    ~ZBuffer();

    // Buffer records held by pointer come from the buffer-record pool (base/ZPool.h).
    static void* operator new(size_t size);
    static void operator delete(void* record, size_t size);

    void Clear();
    void TakeFrom(ZBuffer& other);
    void Borrow(const void* bytes, int64_t size);
    // Takes ownership of a block from malloc/realloc.
    void Adopt(void* bytes, int64_t size);
    // Reallocates an owned block (a borrowed one is first copied into an owned block).
    void Resize(int64_t size);
    int Compare(const ZBuffer& other) const;
    int32_t GetStringLength(int64_t pos) const;

    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    int64_t Size() const { return size; }
    bool IsBorrowed() const { return borrowed != 0; }
    bool IsEmpty() const { return size == 0; }

    uint8_t* data = nullptr;
    int64_t size = 0;
    uint8_t borrowed = 0;
};
