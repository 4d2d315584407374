/*
 * Manages a byte block through three fields: data, size and borrowed. Owned memory comes from
 * malloc, so Clear can free it and Resize can realloc it; borrowed memory is only pointed at. The
 * other operations that replace a block go through Clear first, so the old one is released by a
 * single rule.
 */
#include "base/ZBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ZException.h"

namespace {
uint8_t* AllocateBytes(int64_t size) {
    if (size < 0) throw std::bad_alloc();
    // Asks for at least one byte, because malloc(0) may return null without having failed.
    void* p = std::malloc(size > 0 ? (size_t)size : 1);
    if (!p) throw std::bad_alloc();
    return (uint8_t*)p;
}
} // namespace

ZBuffer::ZBuffer(int64_t n) {
    if (n > 0) {
        data = AllocateBytes(n);
        std::memset(data, 0, (size_t)n);
        size = n;
    }
}

ZBuffer::ZBuffer(const void* bytes, int64_t n) {
    if (n > 0) {
        data = AllocateBytes(n);
        std::memcpy(data, bytes, (size_t)n);
        size = n;
    }
}

ZBuffer::ZBuffer(const ZBuffer& other) : ZBuffer(other.data, other.size) {}

ZBuffer::ZBuffer(ZBuffer&& other) noexcept : data(other.data), size(other.size), borrowed(other.borrowed) {
    other.data = nullptr;
    other.size = 0;
    other.borrowed = 0;
}

ZBuffer& ZBuffer::operator=(const ZBuffer& other) {
    if (this != &other) {
        // Copying before the old block is released leaves this buffer unchanged if allocation
        // fails, and is still right when other borrows this buffer's own bytes.
        ZBuffer copy(other);
        TakeFrom(copy);
    }
    return *this;
}

ZBuffer& ZBuffer::operator=(ZBuffer&& other) noexcept {
    TakeFrom(other);
    return *this;
}

ZBuffer::~ZBuffer() {
    Clear();
}

void ZBuffer::Clear() {
    if (data && !borrowed) std::free(data);
    data = nullptr;
    size = 0;
    borrowed = 0;
}

// Moves the block and its borrowed flag over and leaves other empty, so only one buffer frees it.
void ZBuffer::TakeFrom(ZBuffer& other) {
    if (&other == this) return;
    Clear();
    data = other.data;
    size = other.size;
    borrowed = other.borrowed;
    other.data = nullptr;
    other.size = 0;
    other.borrowed = 0;
}

// The memory must outlive this buffer's use of it. The cast drops const, so writing through Data()
// would change the owner's bytes.
void ZBuffer::Borrow(const void* bytes, int64_t n) {
    Clear();
    data = (uint8_t*)bytes;
    size = bytes ? n : 0;
    borrowed = 1;
}

// Clear resets borrowed to 0, and that is what marks the adopted block as owned.
void ZBuffer::Adopt(void* bytes, int64_t n) {
    Clear();
    data = (uint8_t*)bytes;
    size = bytes ? n : 0;
}

void ZBuffer::Resize(int64_t n) {
    if (n <= 0) {
        Clear();
        return;
    }
    // Borrowed memory must not reach realloc, so the part that fits is copied and the original is
    // left alone.
    if (borrowed) {
        uint8_t* p = AllocateBytes(n);
        std::memcpy(p, data, (size_t)(n < size ? n : size));
        data = p;
        borrowed = 0;
    } else {
        // A null data makes realloc act as malloc. On failure the old block stays valid, and data
        // still points to it.
        void* p = std::realloc(data, (size_t)n);
        if (!p) throw std::bad_alloc();
        data = (uint8_t*)p;
    }
    // Compares with the old size, which is why size is set last: growing from 4 to 10 clears bytes
    // 4 to 9.
    if (n > size) std::memset(data + size, 0, (size_t)(n - size));
    size = n;
}

// Length decides before content, so this is not dictionary order: the single byte 9 sorts before
// the two bytes 1, 1.
int ZBuffer::Compare(const ZBuffer& other) const {
    if (size != other.size) return size < other.size ? -1 : 1;
    if (size == 0) return 0;
    int c = std::memcmp(data, other.data, (size_t)size);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Counts the bytes before the first zero at or after pos. In the five bytes "ab\0cd", position 0
// gives 2 and position 3 throws.
int32_t ZBuffer::GetStringLength(int64_t pos) const {
    if (pos < 0 || pos >= size) throw ZException("Invalid buffer GetStringLength call.", 0);
    const void* z = std::memchr(data + pos, 0, (size_t)(size - pos));
    if (!z) throw ZException("Not a terminated string for GetStringLength.", 0);
    return (int32_t)((const uint8_t*)z - (data + pos));
}
