/*
 * Keeps a stream's bytes in one block whose size is the capacity, while the stream's own size
 * counts the valid bytes and never exceeds it. Reading and seeking work on the block directly,
 * owned or borrowed. Writing first turns a borrowed block into an own copy, then grows it through
 * Reserve. DetachAsBuffer hands the block on and leaves the stream empty.
 */
#include "io/ZMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/ZException.h"

namespace {
// The growth step: n itself below 3, else the smallest power of two >= n.
int64_t GrownCapacity(int64_t n) {
    if (n < 3) return n;
    // For n = 5, p goes from 4 to 8 and 8 is returned; n = 4 stays 4.
    int64_t p = 4;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

ZMemoryStream::~ZMemoryStream() {
    Clear();
}

void ZMemoryStream::MakeOwn(int64_t n) {
    ZBuffer own(std::max(n, block.Size()));
    if (size > 0) std::memcpy(own.Data(), block.Data(), (size_t)size);
    block.TakeFrom(own);
}

// Besides growing, this cuts size and position to n. An empty stream asked for 5 gets exactly 5,
// and then 6 gives 8. Asking for 3 afterwards keeps the 8 bytes of capacity but leaves at most 3
// valid.
void ZMemoryStream::Reserve(int64_t n) {
    int64_t capacity = block.Size();
    if (n == capacity) return;
    int64_t grown = capacity == 0 ? n : std::max(capacity, GrownCapacity(n));
    if (grown != capacity) {
        if (block.IsBorrowed() || grown <= 0) {
            // A borrowed block is never reallocated: Resize copies it into an own one.
            block.Resize(grown);
        } else {
            // Bytes gained stay uncleared: untouched pages of a large block
            // then cost nothing until they are written.
            void* p = std::realloc(block.data, (size_t)grown);
            // A failed realloc leaves the old memory intact and the block still owns it, so the
            // stream is unchanged.
            if (!p) throw std::bad_alloc();
            block.data = (uint8_t*)p;
            block.size = grown;
        }
    }
    if (size > n) size = n;
    if (position > n) position = n;
}

void ZMemoryStream::Write(const void* bytes, int64_t count) {
    if (count < 0) throw ZException(ZString("Trying to write a block of negative size."), kZErrGeneral);
    if (count == 0) return;
    // Overwriting inside the stream must not shorten it: with size 10 and position 4, writing 3
    // bytes needs 10, not 7.
    int64_t needed = std::max(size, position + count);
    // The memory of a borrowed block is someone else's (often read-only
    // program data): write into a copy of our own.
    if (block.IsBorrowed()) MakeOwn(needed);
    if (block.Size() < needed) Reserve(needed);
    std::memcpy(block.Data() + position, bytes, (size_t)count);
    position += count;
    if (position > size) size = position;
}

int64_t ZMemoryStream::Read(void* buffer, int64_t count) {
    if (count < 0) throw ZException(ZString("Trying to read a block of negative size."), kZErrGeneral);
    int64_t n = std::min(count, size - position);
    if (n <= 0) return 0;
    std::memcpy(buffer, block.Data() + position, (size_t)n);
    position += n;
    return n;
}

// Carriage returns are dropped wherever they stand. With room 4, "abc" and a line end fit and
// count as a whole line, while "abcd" gives "abc" and kZLineBufferFull, with the position left on
// "d" for the next call. A last line without a line end is returned as a normal one.
int32_t ZMemoryStream::ReadLine(char* buffer, int64_t room) {
    if (room < 0) throw ZException(ZString("Trying to read a string of negative size."), kZErrGeneral);
    if (room == 0) return kZLineRead;
    if (position >= size) {
        buffer[0] = 0;
        return kZLineEnd;
    }
    const uint8_t* data = block.Data();
    int64_t stored = 0;
    int64_t at = position;
    for (; at < size; ++at) {
        uint8_t byte = data[at];
        if (byte == '\r') continue;
        if (byte == '\n') {
            ++at;
            break;
        }
        if (stored == room - 1) {
            buffer[stored] = 0;
            position = at;
            return kZLineBufferFull;
        }
        buffer[stored++] = (char)byte;
    }
    buffer[stored] = 0;
    position = at;
    return kZLineRead;
}

int64_t ZMemoryStream::Seek(int64_t offset, int32_t origin) {
    int64_t target;
    switch (origin) {
    case kZSeekStart:
        target = offset;
        break;
    case kZSeekCurrent:
        target = position + offset;
        break;
    case kZSeekEnd:
        target = size + offset;
        break;
    default:
        throw ZException(ZString("Invalid seek origin."), kZErrInvalidArgument);
    }
    position = std::clamp<int64_t>(target, 0, size);
    return position;
}

void ZMemoryStream::Attach(const void* memory, int64_t length) {
    Clear();
    block.Borrow(memory, length);
    size = block.Size();
}

void ZMemoryStream::Clear() {
    block.Clear();
    size = 0;
    position = 0;
}

// Reserve can only lower the size, so the new size is set after it. A smaller n keeps the
// capacity.
void ZMemoryStream::SetSize(int64_t n) {
    if (n != block.Size()) Reserve(n);
    size = n;
    if (position > n) position = n;
}

std::unique_ptr<ZBuffer> ZMemoryStream::DetachAsBuffer() {
    auto record = std::make_unique<ZBuffer>();
    if (!block.IsBorrowed() && block.Size() != size) block.Resize(size);
    record->TakeFrom(block);
    // A borrowed block cut by SetSize still spans its full length, so only the record's size is
    // lowered; the memory is neither copied nor resized.
    if (record->IsBorrowed()) record->size = size;
    Clear();
    return record;
}
