/*
 * Hands out scratch blocks from free lists, each with its own lock. Allocate picks a list by size
 * and takes a free block or makes one; Free uses the block's sizeClass to find the same list
 * again. A block is on a list only while nobody holds it, so the release functions never touch
 * blocks in use.
 */
#include "base/ZBlockPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
void* AllocatePoolBlock(int32_t n) {
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 33 bytes become 64, and
    // 0 or less becomes 32.
    size_t bytes = ((size_t)(n > 0 ? n : 1) + 31) & ~(size_t)31;
    void* p = std::aligned_alloc(32, bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

// Finds the smallest class that holds n: 1000 passes 256 and stops at 1024, class 1. Zero and
// negative sizes land in class 0.
int32_t ClassOf(int32_t n) {
    int32_t c = 0;
    int32_t size = 256;
    while (c < ZBlockPool::kClassCount - 1 && size < n) {
        ++c;
        size *= 4;
    }
    return c;
}
} // namespace

ZBlockPool& ZBlockPool::Instance() {
    static ZBlockPool pool;
    return pool;
}

ZBlockPool::~ZBlockPool() {
    for (int32_t c = kClassCount - 1; c >= 0; --c)
        FreeList(classes_[c]);
    FreeList(large_);
}

void ZBlockPool::FreeList(List& list) {
    AcquireLock guard(list.lock);
    for (ZPoolBlock* block = list.first; block;) {
        // The link is read first because the record holding it is deleted below.
        ZPoolBlock* next = block->next;
        std::free(block->data);
        delete block;
        block = next;
    }
    list.Forget();
}

ZPoolBlock* ZBlockPool::Allocate(int32_t n) {
    ZBlockPool& pool = Instance();
    if (n > kLargestClassSize) {
        List& list = pool.large_;
        AcquireLock guard(list.lock);
        // A new large block is made only when none is free; otherwise a free one is reused or
        // grown, which keeps the number of large blocks down.
        if (!list.first) {
            auto* block = new ZPoolBlock;
            block->data = AllocatePoolBlock(n);
            block->sizeClass = -1;
            block->size = n;
            return block;
        }
        ZPoolBlock* best = nullptr;
        for (ZPoolBlock* block = list.first; block; block = block->next) {
            if (block->size >= n) {
                list.Unlink(block);
                return block;
            }
            // Reached only for blocks smaller than n. With 70,000 and 80,000 free and 100,000
            // wanted, the 80,000 one is grown.
            if (!best || block->size > best->size) best = block;
        }
        // Grow the largest smaller block; large blocks never shrink.
        void* data = AllocatePoolBlock(n);
        std::memcpy(data, best->data, (size_t)best->size);
        // Unlinking waits until the new memory exists, so a failed allocation leaves the block
        // listed and intact.
        list.Unlink(best);
        std::free(best->data);
        best->data = data;
        best->size = n;
        return best;
    }
    int32_t c = ClassOf(n);
    List& list = pool.classes_[c];
    {
        // The lock covers only the list access; a new block is allocated after it is released.
        AcquireLock guard(list.lock);
        if (ZPoolBlock* block = list.first) {
            list.Unlink(block);
            return block;
        }
    }
    auto* block = new ZPoolBlock;
    block->sizeClass = c;
    // Must match the sizes ClassOf steps through: class 2 gives 256 << 4, or 4096.
    block->size = 256 << (2 * c);
    block->data = AllocatePoolBlock(block->size);
    return block;
}

void ZBlockPool::Free(ZPoolBlock* block) {
    if (!block) return;
    List& list = Instance().ListOf(block->sizeClass);
    AcquireLock guard(list.lock);
    list.PushFront(block);
}

void ZBlockPool::ReleaseAll() {
    ZBlockPool& pool = Instance();
    for (List& list : pool.classes_)
        FreeList(list);
    FreeList(pool.large_);
}

int32_t ZBlockPool::FreeCount(int32_t sizeClass) {
    List& list = Instance().ListOf(sizeClass);
    AcquireLock guard(list.lock);
    return list.count;
}
