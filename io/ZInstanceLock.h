#pragma once
// ZInstanceLock: one process at a time on a lock file. The lock is the
// system's advisory lock on the open file, which the system drops when the
// process ends, however it ends: a crashed run never leaves it behind. Two
// locks of one process on the same file exclude each other as well.

#include <cstdint>

#include "base/ZString.h"

class ZInstanceLock {
public:
    ZInstanceLock() = default;
    ~ZInstanceLock();
    ZInstanceLock(const ZInstanceLock&) = delete;
    ZInstanceLock& operator=(const ZInstanceLock&) = delete;

    // Takes the lock on the file (made when missing) without waiting and
    // writes this process's id into it. False when another holder has it;
    // holder then gets its process id, or 0 when the file does not say.
    // A file that cannot be opened, a link, or a file of another user
    // throws ZException (257) with the reason. The file is made readable by
    // its owner only.
    bool TryAcquire(const ZString& path, int64_t* holder = nullptr);
    void Release();
    bool IsHeld() const { return fd >= 0; }

private:
    int fd = -1;
};
