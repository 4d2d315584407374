#pragma once
// ZPool: a locked pool of records of one size. Records are carved one after
// the other from blocks of memory and handed out again last-freed first;
// blocks go back to the system only when the pool is destroyed.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZBuffer.h"
#include "base/ZLock.h"

class ZPool {
public:
    explicit ZPool(int32_t recordSize, int32_t blockSize = 4096);
    ZPool(const ZPool&) = delete;
    ZPool& operator=(const ZPool&) = delete;
    ~ZPool();

    // A record of the pool's size (aligned to 16 bytes). Throws "Could not
    // acquire lock." when the lock refuses.
    void* Allocate();
    // Gives a record back; null does nothing.
    void Free(void* record);

    int32_t GetRecordSize() const { return recordSize; }

private:
    void* blocks = nullptr;   // each block's first word links to the block taken before it; guarded by lock
    uint8_t* next = nullptr;  // next free place in the current block; guarded by lock
    uint8_t* end = nullptr;   // end of the current block; guarded by lock
    void* freeList = nullptr; // each free record's first word links to the next; guarded by lock
    ZCriticalSection lock;
    int32_t recordSize;
    int32_t blockSize;
};

// The pool of ZBuffer records (ZBuffer's operator new and delete take from
// and give back to it). It is never destroyed, so records may outlive every
// other static object.
ZPool& GetBufferRecordPool();

// Pooled buffer records, owned: clearing or removing releases each buffer's
// data (unless borrowed) and returns its record to the pool.
using ZBufferArray = ZObjectArray<ZBuffer>;
