/*
 * Hands out fixed-size records and keeps freed ones in a list threaded through the records
 * themselves. Allocate takes from that list first, then carves the current block, and only then
 * asks the system for a new one. ZBuffer's operator new and delete share one such pool.
 */
#include "base/ZPool.h"

#include <cstdlib>
#include <new>

namespace {
constexpr int32_t kAlign = 16;
int32_t RoundUp(int32_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}
} // namespace

// A record must hold at least a pointer for the free list's link. A size of 40 becomes 48, so a
// 4096-byte block holds (4096 - 16) / 48 = 85 records.
ZPool::ZPool(int32_t size, int32_t block)
    : recordSize(RoundUp(size < (int32_t)sizeof(void*) ? (int32_t)sizeof(void*) : size)),
      blockSize(block < kAlign + recordSize ? kAlign + recordSize : block) {}

ZPool::~ZPool() {
    while (blocks) {
        void* previous = *(void**)blocks;
        std::free(blocks);
        blocks = previous;
    }
}

void* ZPool::Allocate() {
    AcquireOptionalLock guard(&lock);
    if (freeList) {
        void* record = freeList;
        freeList = *(void**)record;
        return record;
    }
    if (!next || end - next < recordSize) {
        void* block = std::aligned_alloc(kAlign, (size_t)RoundUp(blockSize));
        if (!block) throw std::bad_alloc();
        *(void**)block = blocks;
        blocks = block;
        // The first slot holds the link.
        next = (uint8_t*)block + kAlign;
        end = (uint8_t*)block + blockSize;
    }
    void* record = next;
    next += recordSize;
    return record;
}

void ZPool::Free(void* record) {
    if (!record) return;
    AcquireOptionalLock guard(&lock);
    *(void**)record = freeList;
    freeList = record;
}

ZPool& GetBufferRecordPool() {
    static ZPool* pool = new ZPool((int32_t)sizeof(ZBuffer));
    return *pool;
}

void* ZBuffer::operator new(size_t size) {
    // A derived class of another size bypasses the pool; operator delete makes the same size test
    // so that memory goes back to where it came from.
    if (size != sizeof(ZBuffer)) return ::operator new(size);
    return GetBufferRecordPool().Allocate();
}

void ZBuffer::operator delete(void* record, size_t size) {
    if (size != sizeof(ZBuffer)) return ::operator delete(record);
    GetBufferRecordPool().Free(record);
}
