#pragma once
// The framework's locks: one small interface, four implementations, the
// guards that take them, the process-wide global lock and the back-off wait.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/ZArray.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Threads.h"

class ZLock {
public:
    // Lock's and Unlock's arguments by name.
    static constexpr bool kWait = true;     // wait until the lock is free
    static constexpr bool kTryOnly = false; // take it only if it is free now
    static constexpr int32_t kShared = 0;
    static constexpr int32_t kExclusive = 1;
    static constexpr bool kSpin = true; // a waiting read-write lock stays on the processor
    static constexpr bool kSleep = false;

    virtual ~ZLock() = default;
    // Takes the lock; without wait it only tries. Mode 0 asks for shared
    // access, any other value for exclusive access where the lock tells them
    // apart. Spin keeps a waiting read-write lock off the scheduler.
    virtual bool Lock(bool wait, int32_t mode, bool spin) = 0;
    // Releases a hold taken with that mode.
    virtual void Unlock(int32_t mode) = 0;
};

// Re-entrant for the owning thread; mode and spin are ignored. Taking a free
// section or one the thread holds is inline, one atomic exchange or none:
// captions and paint state take theirs thousands of times a measure.
class ZCriticalSection final : public ZLock {
public:
    ZCriticalSection() = default;
    ZCriticalSection(const ZCriticalSection&) = delete;
    ZCriticalSection& operator=(const ZCriticalSection&) = delete;
    bool Lock(bool wait, int32_t mode, bool spin) override {
        (void)mode, (void)spin;
        // A free section first: a held one is this thread's again or waited
        // for, both out of the common path.
        int32_t free = 0;
        if (state_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed))
            [[likely]] {
            owner_.store(&threadMark_, std::memory_order_relaxed);
            return true;
        }
        // Only this thread stores its own mark, and clears it before it
        // leaves, so seeing it here means the thread holds the section.
        if (owner_.load(std::memory_order_relaxed) == &threadMark_) {
            ++depth_;
            return true;
        }
        if (!wait || !WaitToEnter()) return false;
        owner_.store(&threadMark_, std::memory_order_relaxed);
        return true;
    }
    void Unlock(int32_t mode) override {
        (void)mode;
        if (depth_ != 0) {
            --depth_;
            return;
        }
        owner_.store(nullptr, std::memory_order_relaxed);
        if (state_.exchange(0, std::memory_order_release) == 2) WakeWaiter();
    }

    // Work the calling thread owes others, done while it waits for a held
    // section: the holder may itself be waiting for this thread (the GUI
    // thread's requests). Returns false when nothing was waiting; null stops.
    using WaitService = bool (*)();
    static void SetWaitService(WaitService service);

private:
    // Until the section is this thread's; the section's state is then held.
    bool WaitToEnter();
    void WakeWaiter();

    static thread_local constinit char threadMark_; // its address names the thread
    std::atomic<const void*> owner_{nullptr};
    std::atomic<int32_t> state_{0}; // 0 free, 1 held, 2 held and someone may sleep on it
    int32_t depth_ = 0;             // the owner's holds past its first, 0 when free; the owner's alone
};

class ZSemaphore : public ZLock {
public:
    explicit ZSemaphore(int32_t initial = 0, int32_t maximum = 0x7FFFFFFF);
    // Takes one unit, waiting without limit or only trying.
    bool Lock(bool wait, int32_t mode, bool spin) override;
    // Gives back one unit.
    void Unlock(int32_t mode) override;
    // Takes one unit within the time; false when none came.
    bool Wait(int64_t timeoutMs) { return semaphore_.Wait(timeoutMs); }
    int32_t KernelCount() { return semaphore_.Count(); }

private:
    platform::Semaphore semaphore_;
};

// A semaphore whose user-space count is consulted first, so the kernel object
// is only touched when a taker must sleep or a sleeper must be woken.
class ZCountingSemaphore : public ZSemaphore {
public:
    explicit ZCountingSemaphore(int32_t initialKernel = 0, int32_t maximum = 65535)
        : ZSemaphore(initialKernel, maximum) {}
    bool Lock(bool wait, int32_t mode, bool spin) override;
    void Unlock(int32_t mode) override;
    int32_t Count() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> count_{0};
};

// Shared holds per thread, exclusive holds re-entrant for the owner; waiting
// writers hold off new readers for half of their tries, and a thread that
// reads alone may take exclusive access.
class ZReadWriteLock : public ZLock {
public:
    ZReadWriteLock() = default;
    ZReadWriteLock(const ZReadWriteLock&) = delete;
    ZReadWriteLock& operator=(const ZReadWriteLock&) = delete;
    bool Lock(bool wait, int32_t mode, bool spin) override;
    void Unlock(int32_t mode) override;

    // For tests and diagnostics.
    int32_t WaitingWriters() const { return waitingWriters_.load(); }
    int32_t ExclusiveCount() const { return exclusiveCount_.load(); }
    int32_t ReaderCount();

private:
    struct ReaderHold {
        uint64_t thread;
        int64_t count;
    };
    bool LockExclusive(bool wait, bool spin);
    bool LockShared(bool wait, bool spin);
    // The rest run under mutex_.
    int32_t FindReader(uint64_t thread) const;
    bool OnlyReaderIs(uint64_t thread) const;
    void AddHold(uint64_t thread);

    std::mutex mutex_;                          // short checks of the fields below
    ZSmallArray<ReaderHold, 32, true> readers_; // guarded by mutex_
    std::atomic<int32_t> exclusiveCount_{0};
    std::atomic<int32_t> waitingWriters_{0};
    std::atomic<uint64_t> owner_{0}; // written under mutex_, polled without it
};

// Holds a lock that may be absent; with no lock it guards nothing. Throws
// "Could not acquire lock." when the lock refuses.
class AcquireOptionalLock {
public:
    AcquireOptionalLock(ZLock* lock, bool wait = ZLock::kWait, int32_t mode = ZLock::kExclusive);
    ~AcquireOptionalLock() { Release(); }
    AcquireOptionalLock(const AcquireOptionalLock&) = delete;
    AcquireOptionalLock& operator=(const AcquireOptionalLock&) = delete;
    // Releases early; the end of the scope then does nothing.
    void Release();
    bool IsHeld() const { return lock_ != nullptr; }

private:
    ZLock* lock_ = nullptr;
    int32_t mode_ = 0;
};

// Holds a lock for its scope (waiting, or only trying); throws "Could not
// acquire lock." when the lock refuses. Every guard passes spin = false.
class AcquireLock : public AcquireOptionalLock {
public:
    AcquireLock(ZLock& lock, bool wait = ZLock::kWait, int32_t mode = ZLock::kExclusive)
        : AcquireOptionalLock(&lock, wait, mode) {}
};

// The global lock: a re-entrant lock that is taken only while the library is
// initialised; before and after, entering and leaving do nothing.
void EnterGlobalLock();
void LeaveGlobalLock();
// The library-initialised flag; the library's start-up sets it and its
// shutdown clears it, both on the main thread while no other thread runs.
void SetLibraryInitialized(bool initialized);
bool IsLibraryInitialized();

// Holds the global lock for its scope and leaves it only when it entered, so
// a change of the flag in between cannot unbalance it.
class GlobalLockGuard {
public:
    GlobalLockGuard();
    ~GlobalLockGuard();
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

private:
    bool entered_;
};

// The back-off between polls of a condition: short waits stay in user space
// (polls, then polls after pause instructions) and only after 576 polls the
// time slice is given up; with spin the thread never yields.
template <class Poll> void BackOffWait(bool spin, Poll&& poll) {
    for (;;) {
        for (int i = 0; i < 64; ++i)
            if (poll()) return;
        for (int i = 0; i < 256; ++i) {
            platform::CpuPause();
            if (poll()) return;
        }
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < 4; ++k)
                platform::CpuPause();
            if (poll()) return;
        }
        if (!spin) {
            platform::YieldThread();
        } else {
            for (int i = 0; i < 256; ++i) {
                for (int k = 0; k < 16; ++k)
                    platform::CpuPause();
                if (poll()) return;
            }
        }
    }
}
