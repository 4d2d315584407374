#pragma once
// ZBlockPool: the process-wide pool of 32-byte-aligned scratch blocks in five
// size classes (256 bytes times a power of four, up to 65,536) and a list of
// large blocks. Freed blocks are handed out again last-in, first-out and go
// back to the system only through ReleaseAll or at process exit.

#include <cstdint>

#include "base/ZIntrusiveList.h"
#include "base/ZLock.h"

struct ZPoolBlock {
    ZPoolBlock* previous = nullptr;
    ZPoolBlock* next = nullptr;
    void* data = nullptr;   // aligned to 32 bytes
    int32_t sizeClass = -1; // 0 to 4, or -1 for a large block
    int32_t size = 0;       // bytes
};

class ZBlockPool {
public:
    static constexpr int32_t kClassCount = 5;
    static constexpr int32_t kLargestClassSize = 65536;

    // A block of at least n bytes: a size-class block for n up to 65,536, else
    // a large block of at least n bytes (a too small one is grown).
    static ZPoolBlock* Allocate(int32_t n);
    // Gives a block back for reuse; null does nothing.
    static void Free(ZPoolBlock* block);
    // Frees every pooled block.
    static void ReleaseAll();
    // Number of free blocks in a class list (-1: the large list).
    static int32_t FreeCount(int32_t sizeClass);

    ~ZBlockPool();

private:
    struct List : ZIntrusiveList<ZPoolBlock> { // guarded by lock
        ZCriticalSection lock;
    };
    static ZBlockPool& Instance();
    List& ListOf(int32_t sizeClass) { return sizeClass < 0 ? large_ : classes_[sizeClass]; }
    static void FreeList(List& list);

    List classes_[kClassCount];
    List large_;
};
